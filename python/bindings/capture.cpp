// api/capture: raw packet captures and their base, the capture's result
// snapshot with its frames, captured HTTP data, packet dumps (created by the
// server and interface rows), the port's and the HTTP client's rows that
// make them, and the list types. Every object handed out is borrowed (the
// port owns its captures, a capture its snapshot, the snapshot its frames,
// the HTTP client its captured data), except a frame made by
// new_CapturedFrame, which its Python object owns and frees. A handle whose
// object was released (frames after Clear, Start or FilterSet, the results
// of a removed capture, the Buffer of a frame that died) raises
// ReferenceError.
#include <cstdint>
#include <string>
#include <vector>

#include "api/capture/Capture.h"
#include "api/capture/CaptureResultSnapshot.h"
#include "api/capture/CapturedFrame.h"
#include "api/capture/CapturedHTTPData.h"
#include "api/capture/PacketDump.h"
#include "api/http/HTTPClient.h"
#include "api/port/KestrixPort.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;
using API::Capture;
using API::CapturedFrame;
using API::CapturedHTTPData;
using API::CaptureRawPacket;
using API::CaptureResultSnapshot;

// Capture and CaptureRawPacket both name API::Rx and API::AbstractObject, and CaptureRawPacket
// also names Capture. The Capture rows further down bind Start, Stop, FileNameRemoteGet and
// ResultGet a second time on CaptureRawPacket, there with doc texts. CaptureResultSnapshot derives
// from AbstractRefreshableResult like the port's snapshot and history, so it is of the element
// type of AbstractRefreshableResultList.
KX_CLASS(Capture, Capture, API::Rx, API::AbstractObject)
KX_CLASS(CaptureRawPacket, CaptureRawPacket, Capture, API::Rx, API::AbstractObject)
KX_CLASS(CaptureResultSnapshot, CaptureResultSnapshot, API::AbstractRefreshableResult)
KX_CLASS(CapturedFrame, CapturedFrame, API::AbstractObject)
KX_CLASS(CapturedHTTPData, CapturedHTTPData, API::AbstractObject)
KX_CLASS(PacketDump, API::PacketDump, API::AbstractObject)

namespace {
using CaptureRawPacketVector = std::vector<CaptureRawPacket*>;
using CapturedFrameVector = std::vector<CapturedFrame*>;
using ByteVector = std::vector<std::uint8_t>;
}  // namespace

// CaptureRawPacketList is what RxCaptureBasicGet returns and CapturedFrameList what FramesGet
// returns, both as new lists. Unlike most lists of the list types, both are declared with
// KX_VECTOR alone. ByteVector gets no list type: it appears only as the byte argument of the
// CapturedFrame constructor, declared under names::kByteVector.
KX_VECTOR(CaptureRawPacketList, CaptureRawPacketVector)
KX_VECTOR(CapturedFrameList, CapturedFrameVector)

// The port's captures
KX_METHOD(KestrixPort, RxCaptureBasicAdd, kWait,
          "\n\nAdds a raw packet capture to the port: sends \"Capture.Add\" and \"Capture.SetFilter\" with an empty "
          "filter, waiting for each reply. The capture records nothing until it is started. The port keeps it until "
          "it is removed or the port goes." KX_EXAMPLE("capture = port.RxCaptureBasicAdd()")
          "\n\n:rtype: CaptureRawPacket\n" KX_RAISES_UNREACHABLE)
KX_METHOD(KestrixPort, RxCaptureBasicGet, kLocal,
          KX_DOC("Returns the port's raw packet captures in the order they were added, as a new list; sends nothing."
                     KX_EXAMPLE("captures = port.RxCaptureBasicGet()"),
                 "CaptureRawPacketList"))
KX_TYPED(KestrixPort, RxCaptureBasicRemove, kWait,
         "\n\nRemoves a raw packet capture of this port: \"Capture.Destroy\" is sent without waiting for the reply, "
         "and the object must not be used afterwards. An object of another port is ignored."
         KX_EXAMPLE("port.RxCaptureBasicRemove(capture)")
         "\n\n:param capture: the object to remove\n:type capture: CaptureRawPacket\n",
         void(Removed<CaptureRawPacket>))

// The capture base: the capture's own implementation runs.
KX_METHOD(Capture, Start, kWait, nullptr)
KX_METHOD(Capture, Stop, kWait, nullptr)
KX_METHOD(Capture, FileNameRemoteGet, kLocal, nullptr)
KX_METHOD(Capture, ResultGet, kWait, nullptr)

// Raw packet capture
KX_METHOD(CaptureRawPacket, Start, kWait,
          "\n\nStarts capturing on the server; raises nothing while the capture runs. The frames the snapshot "
          "downloaded are dropped, and frame objects obtained before become unusable."
          KX_EXAMPLE("capture.Start()") "\n")
KX_METHOD(CaptureRawPacket, Stop, kWait,
          "\n\nStops capturing on the server; raises nothing while the capture is stopped. The frames "
          "downloaded stay." KX_EXAMPLE("capture.Stop()") "\n")
KX_METHOD(CaptureRawPacket, FileNameRemoteGet, kLocal,
          KX_DOC("Returns the name under which the server keeps the capture's data."
                 KX_EXAMPLE("name = capture.FileNameRemoteGet()"),
                 "str"))
KX_METHOD(CaptureRawPacket, FilterGet, kLocal,
          KX_DOC("Returns the capture's BPF filter." KX_EXAMPLE("text = capture.FilterGet()"), "str"))
KX_METHOD(CaptureRawPacket, FilterSet, kWait,
          "\n\nSets the capture's BPF filter. A new filter resets the counters and invalidates the earlier "
          "history: the frames downloaded are dropped, and frame objects obtained before become unusable."
          KX_EXAMPLE("capture.FilterSet('udp and dst port 9000')")
          "\n\n:param filter: a BPF filter text; the empty text matches every frame\n:type filter: str\n"
          ":raises ConfigError: when the filter is invalid\n")
KX_METHOD(CaptureRawPacket, ResultGet, kWait,
          KX_DOC("Returns the capture's result snapshot; the first call makes it, downloading every frame the "
                 "server holds." KX_EXAMPLE("snapshot = capture.ResultGet()"),
                 "CaptureResultSnapshot"))

// Result snapshot
#define KX_CAPTURE_COUNTER_DOC(Text, Example) \
    "\n\n" Text KX_EXAMPLE(Example) "\n\n:rtype: int\n:raises DomainError: when the counter is unavailable\n"

KX_METHOD(CaptureResultSnapshot, Clear, kWait,
          "\n\nDrops the frames held and clears the capture on the server; frame objects obtained before become "
          "unusable, and the next download starts at the first frame." KX_EXAMPLE("snapshot.Clear()") "\n")
KX_METHOD(CaptureResultSnapshot, PacketCountGet, kLocal,
          KX_CAPTURE_COUNTER_DOC("Returns the number of frames captured.", "n = snapshot.PacketCountGet()"))
KX_METHOD(CaptureResultSnapshot, ByteCountGet, kLocal,
          KX_CAPTURE_COUNTER_DOC("Returns the number of bytes captured.", "n = snapshot.ByteCountGet()"))
KX_METHOD(CaptureResultSnapshot, ErrorCountGet, kLocal,
          KX_CAPTURE_COUNTER_DOC("Returns the number of frames captured with an incorrect CRC.",
                                 "n = snapshot.ErrorCountGet()"))
KX_METHOD(CaptureResultSnapshot, CaptureDurationGet, kLocal,
          KX_CAPTURE_COUNTER_DOC("Returns how long the capture has been active, in nanoseconds.",
                                 "duration = snapshot.CaptureDurationGet()"))
KX_METHOD(CaptureResultSnapshot, StateNameGet, kLocal,
          "\n\nReturns the capture's state: \"unknown\", \"unavailable\", \"inactive\", \"active\", or "
          "\"invalid\" for a state the library does not know." KX_EXAMPLE("state = snapshot.StateNameGet()")
          "\n\n:rtype: str\n:raises DomainError: when the state is unavailable\n")
KX_METHOD(CaptureResultSnapshot, RefreshTimestampGet, kLocal,
          KX_DOC("Returns the server time of the last frame download, in nanoseconds since the epoch; 0 before "
                 "any." KX_EXAMPLE("t = snapshot.RefreshTimestampGet()"),
                 "int"))
KX_METHOD(CaptureResultSnapshot, FramesGet, kLocal,
          KX_DOC("Returns the frames held, in capture order, as a new list. Its frames become unusable when the "
                 "snapshot drops them." KX_EXAMPLE("frames = snapshot.FramesGet()"),
                 "CapturedFrameList"))
KX_TYPED(CaptureResultSnapshot, FramesGetByIndex, kLocal,
         "\n\nReturns a frame held, counted from 0 in capture order." KX_EXAMPLE("frame = snapshot.FramesGetByIndex(0)")
         "\n\n:param index: position\n:type index: int\n:rtype: CapturedFrame\n"
         ":raises ConfigError: at or beyond the number of frames held\n",
         CapturedFrame*(SizeT))
#define KX_PCAP_SAVE_DOC(Unit, Function)                                                                   \
    "\n\nWrites the frames held to a PCAP file with " Unit " time stamps; an existing file is overwritten." \
    KX_EXAMPLE("snapshot." Function "('/tmp/capture.pcap')")                                              \
    "\n\n:param fileName: the local file\n:type fileName: str\n"                                          \
    ":raises ConfigError: when the file cannot be written or the name holds a NUL character\n"
KX_TYPED(CaptureResultSnapshot, PcapSave, kLocal, KX_PCAP_SAVE_DOC("microsecond", "PcapSave"),
         void(ByValue<std::string>))
KX_TYPED(CaptureResultSnapshot, PcapNanoSave, kLocal, KX_PCAP_SAVE_DOC("nanosecond", "PcapNanoSave"),
         void(ByValue<std::string>))
KX_METHOD(CaptureResultSnapshot, PcapLastFileNameGet, kLocal,
          KX_DOC("Returns the file of the last successful save; empty before one."
                 KX_EXAMPLE("name = snapshot.PcapLastFileNameGet()"),
                 "str"))

// Captured frames
KX_OWNED_CONSTRUCTOR(CapturedFrame, CapturedFrame, kLocal, nullptr,
                     &Construct<CapturedFrame, API::AbstractObject&, Int64,
                                Declared<const ByteVector&, names::kByteVector>>)
KX_METHOD(CapturedFrame, TimestampGet, kLocal,
          KX_DOC("Returns when the server captured the frame, in nanoseconds since the epoch."
                 KX_EXAMPLE("t = frame.TimestampGet()"),
                 "int"))
KX_METHOD(CapturedFrame, LengthGet, kLocal,
          KX_DOC("Returns the frame length in bytes, without CRC." KX_EXAMPLE("n = frame.LengthGet()"), "int"))
KX_METHOD(CapturedFrame, BytesGet, kLocal,
          KX_DOC("Returns the frame's bytes as lower-case hexadecimal text, two digits a byte."
                 KX_EXAMPLE("text = frame.BytesGet()"),
                 "str"))
KX_METHOD(CapturedFrame, BufferGet, kLocal | kPart,
          KX_DOC("Returns the frame's own bytes, not a copy: setting an element changes the frame. The Buffer is "
                 "usable only while the frame lives." KX_EXAMPLE("data = frame.BufferGet()"),
                 "Buffer"))

// Captured HTTP data
KX_METHOD(HTTPClient, CaptureGet, kWait,
          KX_DOC("Fetches what the server captured of the HTTP data the client received (\"HTTP.Client.GetCapture\", "
                 "waiting for the reply) and keeps it as a new copy in place of the one before, which is released "
                 "(its handles raise ReferenceError); a failed fetch keeps the one before. Needs CaptureEnable(True) "
                 "before the request." KX_EXAMPLE("data = client.CaptureGet()")
                 "\n\n:raises UnsupportedFeature: when the server does not support HTTP client captures\n"
                 ":raises KestrixServerUnreachable: when the connection to the server has ended",
                 "CapturedHTTPData"))
KX_METHOD(HTTPClient, CaptureClear, kLocal,
          "\n\nReleases the copy of the captured data that CaptureGet fetched (its handles raise ReferenceError); "
          "nothing without one. Sends nothing.\n")

#define KX_HTTP_CAPTURE_COPY                                                                           \
    " It reads the locally cached copy that HTTPClient.CaptureGet fetched, which raises UnsupportedFeature " \
    "when the server does not support HTTP client captures."

KX_METHOD(CapturedHTTPData, HttpSizeGet, kLocal,
          KX_DOC("Returns the number of captured bytes, header and payload." KX_HTTP_CAPTURE_COPY
                 KX_EXAMPLE("n = data.HttpSizeGet()"),
                 "int"))
KX_METHOD(CapturedHTTPData, HttpBytesGet, kLocal,
          KX_DOC("Returns the captured header and payload bytes as text; bytes that are not UTF-8 come back as "
                 "lone surrogates, so encoding the text as UTF-8 with the \"surrogateescape\" handler gives the "
                 "bytes back." KX_HTTP_CAPTURE_COPY KX_EXAMPLE("text = data.HttpBytesGet()"),
                 "str"))
KX_METHOD(CapturedHTTPData, HttpBytesSave, kLocal,
          "\n\nWrites the captured bytes, unchanged, to a local file; an existing file is overwritten."
          KX_HTTP_CAPTURE_COPY KX_EXAMPLE("data.HttpBytesSave('/tmp/page.http')")
          "\n\n:param fileName: the local file\n:type fileName: str\n"
          ":raises ConfigError: when the file cannot be written or the name holds a NUL character\n")

// Packet dumps
KX_METHOD(PacketDump, Start, kWait,
          "\n\nStarts the dump on the server and its download into a local file; an existing file is "
          "overwritten once the server accepted the start. Nothing happens while a download runs."
          KX_EXAMPLE("dump.Start('/tmp/trunk.pcap')")
          "\n\n:param fileName: the local file\n:type fileName: str\n"
          ":raises ConfigError: when the file cannot be opened or the name holds a NUL character\n")
KX_METHOD(PacketDump, Stop, kWait,
          "\n\nStops the download and the dump on the server; returns once the file is complete."
          KX_EXAMPLE("dump.Stop()") "\n")
KX_METHOD(PacketDump, FileNameGet, kLocal,
          KX_DOC("Returns the local file of the last download that started; empty before."
                 KX_EXAMPLE("name = dump.FileNameGet()"),
                 "str"))
KX_METHOD(PacketDump, FileSizeGet, kWait,
          "\n\nReturns the current size of the local file in bytes: what the running download, or the last "
          "one, has written." KX_EXAMPLE("size = dump.FileSizeGet()")
          "\n\n:rtype: int\n:raises ConfigError: when writing the file failed\n")
KX_METHOD(PacketDump, FilterGet, kLocal,
          KX_DOC("Returns the BPF filter of the dump." KX_EXAMPLE("text = dump.FilterGet()"), "str"))
KX_METHOD(PacketDump, FilterSet, kWait,
          "\n\nSets the BPF filter of the dump." KX_EXAMPLE("dump.FilterSet('tcp port 80')")
          "\n\n:param filter: a BPF filter\n:type filter: str\n:raises ConfigError: when the server refuses it\n")
KX_METHOD(PacketDump, SnapshotLengthGet, kLocal,
          KX_DOC("Returns the largest number of bytes kept per packet." KX_EXAMPLE("n = dump.SnapshotLengthGet()"),
                 "int"))
KX_TYPED(PacketDump, SnapshotLengthSet, kWait,
         "\n\nSets the largest number of bytes kept per packet." KX_EXAMPLE("dump.SnapshotLengthSet(128)")
         "\n\n:param length: bytes per packet\n:type length: int\n",
         void(Int32))

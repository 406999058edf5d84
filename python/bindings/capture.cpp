// api/capture: packet dumps (created by the server and interface rows).
#include "api/capture/PacketDump.h"
#include "python/runtime/Rows.h"

using namespace kestrix::py;

KX_CLASS(PacketDump, API::PacketDump, API::AbstractObject)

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

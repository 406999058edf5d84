// A packet dump of all traffic on a logical interface: the server keeps
// the traffic (cut to the snapshot length, through the BPF filter) as one
// growing PCAP byte stream, and a running download appends that stream,
// byte for byte, to a local file.
//
// Created by KestrixInterface::PacketDumpCreate, which owns it: the
// constructor sends "PacketDump.Create" (UnsupportedFeature "PacketDump"
// when the server does not list it) and reads the filter and the snapshot
// length back; when a read fails the dump is destroyed on the server.
// Finalize stops a running download, then sends "PacketDump.Destroy"
// (neither awaited).
//
// Threads: the script's calls run one at a time on its thread. A running
// download owns one thread that asks for the stream part by part over the
// same connection ("PacketDump.DownloadPart", 1 MiB at most, from the
// bytes written so far) and writes each part to the file; after an empty
// part it waits a second, after a failed request it logs a WARNING and
// tries again a second later. A failed write ends the download; the next
// call on the dump that may change it or reads its size stops it and
// raises PrivateExceptions::SystemError "Could not write <file>" (a
// description shows the size and leaves the error for that call); a
// removal through the interface or the server raises it once the dump is
// released, and any other release (of the server, at exit) logs it as a
// WARNING line. A part longer than asked for ends the download too (a
// WARNING line), its bytes unwritten. The
// thread shares only atomics and guarded state with the script's thread,
// and is joined by Stop, Finalize and the destructor.
//
// The file is written without blocking: a write the file cannot take (a
// pipe nobody reads) waits for it in slices, within the bounds below.
//
// Stopping (Stop, Finalize, the destructor): "PacketDump.Stop" goes out;
// once the server answered it (a refusal is logged), the download asks
// for what the server still holds until a part comes empty. A reply the
// server does not give, or bytes the file does not take, within 5 s of
// the stop (or of the wait's start, when later) are given up (a WARNING
// line), and so is the whole fetch 30 s after the stop, also inside a
// wait (PacketDumpTimes.h); the script's thread waits for the download
// running its interrupt check (rpc/WaitScope.h), and one that asks to stop
// gives the wait under way up at once. The file is then closed: cut back
// to its last whole record when it is a regular file holding a PCAP
// stream (a WARNING line says so; other files cannot be cut and get a
// WARNING line instead), and given the stream's 24-byte file header (the
// dump's snapshot length, Ethernet) when nothing of the stream reached it,
// so a regular dump file always ends on a whole record.
#pragma once

#include <cstdint>
#include <string>

#include "api/core/RemoteObject.h"

namespace API {

class KestrixInterface;
class KestrixServer;

namespace Detail {
class PacketDumpState;
}  // namespace Detail

class PacketDump : public RemoteObject<PacketDump, KestrixInterface, AbstractObject, Detail::PacketDumpState> {
public:
    explicit PacketDump(KestrixInterface& interface);
    ~PacketDump() override;

    // Registers "SnapshotLength", "Filter", "Status" ("Active" while a
    // download runs), "Size" and "File".
    bool Initialize() override;
    // Stops a running download (as Stop; an interrupted wait gives the
    // download up and the removal goes on), logs a write error not
    // reported yet as a WARNING line, then sends "PacketDump.Destroy".
    bool Finalize() override;

    // The values last read from or accepted by the server; no request.
    std::int32_t SnapshotLengthGet() const;
    std::string FilterGet() const;
    // Each sends its command and holds the value once the server accepted it.
    void SnapshotLengthSet(std::int32_t length);
    void FilterSet(const std::string& filter);

    // Starts the server's dump and a download into `fileName`; nothing
    // while a download runs. The file is opened (created when missing)
    // before anything is sent and truncated once the server accepted the
    // start, so a refused start leaves an existing file as it was. A file
    // that cannot be opened raises PrivateExceptions::InvalidArgumentException
    // "Could not open <file>", a name with a NUL character "File name with a
    // NUL character"; neither sends anything.
    void Start(const std::string& fileName);
    // Ends a running download as told above (the script's thread waits for
    // the download's end, not for the stop's reply); when an interrupt check ended
    // the wait, its WaitInterrupted passes once the file is closed and the
    // dump is idle. Nothing when no download runs.
    void Stop();

    // The file of the last download that started; "" before.
    std::string FileNameGet() const;
    // Bytes written to the file by the running download, or by the last one
    // (after its stop: up to the file's last whole record, or the file
    // header written then).
    std::int64_t FileSizeGet() const;

    KestrixInterface* GetKestrixInterface() { return &OwnerGet(); }
    KestrixServer* ServerGet();

private:
    friend class KestrixInterface;
    // Stops a running download as Finalize does and takes the write error
    // not reported yet ("" when none).
    std::string StopForRemoval();
};

}  // namespace API

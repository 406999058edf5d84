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
// part it flushes and waits a second, after a failed request it logs a
// WARNING and tries again a second later. A failed write ends the
// download; the next call on the dump that may change it or reads its size
// stops it and raises PrivateExceptions::SystemError "Could not write
// <file>". The thread shares only
// atomics and a guarded error text with the script's thread, and is joined
// by Stop, Finalize and the destructor.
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

    // The values last read from or accepted by the server; no request.
    std::int32_t SnapshotLengthGet() const;
    std::string FilterGet() const;
    // Each sends its command and holds the value once the server accepted it.
    void SnapshotLengthSet(std::int32_t length);
    void FilterSet(const std::string& filter);

    // Starts the server's dump and a download into `fileName` (truncated or
    // created once the server accepted the start); nothing while a download
    // runs. A file that cannot be opened stops the server's dump again and
    // raises PrivateExceptions::InvalidArgumentException "Could not open
    // <file>"; a name with a NUL character is refused before anything is
    // sent.
    void Start(const std::string& fileName);
    // Ends a running download: "PacketDump.Stop" (not awaited), then waits
    // for the download thread and closes the file. Nothing when none runs.
    void Stop();

    // The file of the last download that started; "" before.
    std::string FileNameGet() const;
    // Bytes written to the file by the running download, or by the last one.
    std::int64_t FileSizeGet() const;

    KestrixInterface* GetKestrixInterface() { return &OwnerGet(); }
    KestrixServer* ServerGet();
};

}  // namespace API

// What a raw capture holds: its status counters as last read and every
// frame the server captured since the capture was last cleared.
//
// Made by CaptureRawPacket::ResultGet; the constructor downloads every
// frame the server holds, and the snapshot stays out of its capture's
// child list (refreshing or describing the capture or its port does not
// reach it). Frames are downloaded in order, from the number held on,
// in chunks of at most 1000 ("Capture.GetFrames"; frames a reply holds
// past those asked are left out), and kept as CapturedFrame children, at
// most kFrameLimit of them and kByteLimit bytes of frames, until Clear or
// finalisation; pointers handed out die then. A single refresh also reads
// the status ("Capture.GetStatus") before and after the download;
// API::Kestrix::ResultsRefresh fetches at most 1000 new frames per
// snapshot with one "Capture.GetFrames/Batch" request per server and
// leaves the counters as they are.
//
// Getters never ask the server. A counter the last status lacks raises
// PrivateExceptions::CounterUnavailable naming it ("PacketCount"). One
// thread at a time; no locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "api/core/PrivateImpl.h"
#include "api/core/Proxy.h"
#include "api/results/RefreshableResult.h"
#include "communication/CaptureTypes.h"

namespace API {

class CaptureRawPacket;
class CapturedFrame;

namespace Detail {
enum class PCAPPrecision : int32_t;
}  // namespace Detail

class CaptureResultSnapshot
    : public AbstractRefreshableResult,
      private RefreshableResultImpl<CaptureResultSnapshot, Orvanta::Communication::Capture::GetFrames>,
      public proxy::Proxiable<CaptureResultSnapshot> {
public:
    using Refresher = RefreshableResultImpl<CaptureResultSnapshot, Orvanta::Communication::Capture::GetFrames>;

    // The most frames a snapshot holds.
    static constexpr std::size_t kFrameLimit = 1000000;
    // The most bytes of frames a snapshot holds (1 GiB): the first frame
    // that does not fit, and every later one, is left out.
    static constexpr std::size_t kByteLimit = std::size_t(1) << 30;
    // Tests only: the most frames, or bytes of frames, every snapshot
    // holds from now on.
    static void TEST_FrameLimitSet(std::size_t limit);
    static void TEST_ByteLimitSet(std::size_t limit);

    // Downloads every frame the server holds; its errors leave the
    // constructor.
    explicit CaptureResultSnapshot(CaptureRawPacket& capture);
    // Sends "Capture.Clear" when Finalize did not run; a failure is logged.
    ~CaptureResultSnapshot() override;

    // Registers the counters, "Pcap.LastFileName", "State" and
    // "Refresh.Timestamp".
    bool Initialize() override;
    // Releases the frames and sends "Capture.Clear" (waiting); a failure of
    // the command propagates after the frames are gone.
    bool Finalize() override;

    std::int64_t PacketCountGet() const;
    std::int64_t ByteCountGet() const;
    // Frames captured with a bad CRC.
    std::int64_t ErrorCountGet() const;
    // Nanoseconds the capture has been active.
    std::int64_t CaptureDurationGet() const;
    // "unknown", "unavailable", "inactive", "active", or "invalid" for any
    // other state code.
    std::string StateNameGet() const;

    // The frames held, in capture order; a new list each call.
    std::vector<CapturedFrame*> FramesGet();
    // Frame `index`, counted from 0; PrivateExceptions::OutOfRange at or
    // beyond the number held.
    CapturedFrame* FramesGetByIndex(std::size_t index);
    // Server time of the last frame download taken in, ns since the epoch;
    // 0 before any.
    std::int64_t RefreshTimestampGet() const;

    // Writes the frames held as a PCAP file with microsecond or nanosecond
    // time stamps (no refresh). A file that cannot be written raises
    // PrivateExceptions::SystemError naming it and leaves the last file name.
    void PcapSave(const std::string& fileName);
    void PcapNanoSave(const std::string& fileName);
    // The file of the last successful save; empty before one.
    std::string PcapLastFileNameGet() const;

    // Releases the frames, then sends "Capture.Clear" (waiting) and forgets
    // the counters; the next download starts at frame 0. A failing command
    // propagates after the frames are gone and leaves the counters.
    void Clear();

    // The status, then the missing frames in chunks of at most 1000, then
    // the status again, which replaces the counters. A chunk without frames
    // ends the download, frames past those asked are left out, and so are
    // those past kFrameLimit or kByteLimit (a WARNING line says so). Frames
    // of chunks taken in before a failure stay.
    void RefreshImpl() override;

    // Adds this snapshot's download of the next 1000 frames (fewer when it
    // nears kFrameLimit, none once kByteLimit left a frame out) to a batch.
    void AppendToBatch(Refresher::batch_type& batch) const;
    // Appends the frames of one reply, no more than were asked, and takes
    // its time stamp.
    void AcceptResult(const Orvanta::Communication::Capture::CaptureResult& result);

private:
    struct Impl;
    void Save(const std::string& fileName, Detail::PCAPPrecision precision);
    // Appends the first `asked` frames of the reply at most, up to the
    // first that passes kByteLimit; returns how many.
    std::size_t Append(const Orvanta::Communication::Capture::CaptureResult& result, long long asked);
    // Frames this snapshot may still take in.
    long long Room() const;
    std::int64_t Counter(Orvanta::Communication::Capture::StatusInfoId id) const;

    PrivateImpl<CaptureResultSnapshot, Impl> impl_;
};

}  // namespace API

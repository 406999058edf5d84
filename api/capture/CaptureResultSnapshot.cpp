/*
 * Keeps a local copy of a raw capture's frames and status counters. Downloads fill it, and Clear
 * or finalisation empties it. The constructor runs RefreshImpl once. Later downloads come either
 * from RefreshImpl or from a batch, where AppendToBatch names the offset and count and
 * AcceptResult takes in the reply. Both paths go through Append, which turns reply frames into
 * CapturedFrame children and counts the bytes held, while Room turns the frame limit and the
 * byte-full flag into how many more frames may come. Taking the state out of impl_ lets only one
 * of Finalize and the destructor send the clear.
 */
#include "api/capture/CaptureResultSnapshot.h"

#include <algorithm>
#include <exception>
#include <tuple>
#include <utility>

#include "api/capture/Capture.h"
#include "api/capture/CapturedFrame.h"
#include "api/capture/PCAPWriter.h"
#include "api/core/ChildObject.h"
#include "api/core/Exception.h"
#include "api/results/ResultCounter.h"
#include "rpc/Logger.h"

namespace API {

namespace CaptureCommands = Orvanta::Communication::Capture;

namespace {
constexpr long long kFramesPerRequest = 1000;
// Every snapshot reads these limits at each use, so a test setter changes the limits for snapshots
// that already exist as well.
std::size_t gFrameLimit = CaptureResultSnapshot::kFrameLimit;
std::size_t gByteLimit = CaptureResultSnapshot::kByteLimit;

// `held` is the number of frames kept, so the message gives the index of the first frame left out.
void WarnBytesLeftOut(std::size_t held) {
    ORVANTA_LOG(WARNING) << "CaptureResult: a snapshot keeps " << gByteLimit << " bytes of frames at most; frames from "
                         << held << " on are left out";
}
}  // namespace

void CaptureResultSnapshot::TEST_FrameLimitSet(std::size_t limit) { gFrameLimit = limit; }
void CaptureResultSnapshot::TEST_ByteLimitSet(std::size_t limit) { gByteLimit = limit; }

struct CaptureResultSnapshot::Impl {
    explicit Impl(CaptureRawPacket& owner) : capture(owner) {}
    // Releases the frames from the newest, so each leaves the end of the
    // snapshot's child list.
    ~Impl() { ReleaseFrames(); }

    // Resetting the byte count and the full flag lets a later download fill the snapshot again
    // from nothing.
    void ReleaseFrames() noexcept {
        while (!frames.empty()) frames.pop_back();
        bytes = 0;
        bytesFull = false;
    }
    void SendClear() const {
        capture.getClient().do_send<CaptureCommands::Clear>(std::make_tuple(capture.getRemoteId()));
    }

    CaptureRawPacket& capture;
    std::vector<ChildObject<CapturedFrame>> frames;
    std::size_t bytes = 0;   // of the frames held
    bool bytesFull = false;  // a frame was left out for want of bytes
    CaptureCommands::StatusMap status;
    std::string lastFileName;
    std::int64_t refreshTimestamp = 0;
};

// The download runs before the snapshot leaves the capture's child list, so a failure throws out
// of the constructor while it is still registered.
CaptureResultSnapshot::CaptureResultSnapshot(CaptureRawPacket& capture)
    : AbstractRefreshableResult(capture, "CaptureResult"), impl_(new Impl(capture)) {
    RefreshImpl();
    capture.UnregisterChild(this);
}

CaptureResultSnapshot::~CaptureResultSnapshot() {
    // Take leaves impl_ empty. After Finalize it is already empty, so the clear is sent only once.
    // The frames go when `state` is destroyed, after the clear.
    std::unique_ptr<Impl> state = impl_.Take();
    if (!state) return;
    try {
        state->SendClear();
    } catch (const std::exception& e) {
        ORVANTA_LOG(WARNING) << "CaptureResult: Capture.Clear failed: " << e.what();
    }
}

bool CaptureResultSnapshot::Initialize() {
    RegisterAttribute("PacketCount", [this] { return PacketCountGet(); });
    RegisterAttribute("ByteCount", [this] { return ByteCountGet(); });
    RegisterAttribute("ErrorCount", [this] { return ErrorCountGet(); });
    RegisterAttribute("Active for", [this] { return CaptureDurationGet(); });
    RegisterAttribute("Pcap.LastFileName", [this] { return PcapLastFileNameGet(); });
    RegisterAttribute("State", [this] { return StateNameGet(); });
    RegisterAttribute("Refresh.Timestamp", [this] { return RefreshTimestampGet(); });
    return AbstractObject::Initialize();
}

bool CaptureResultSnapshot::Finalize() {
    {
        // The frames go whether or not the server takes the clear.
        std::unique_ptr<Impl> state = impl_.Take();
        if (state) {
            state->ReleaseFrames();
            state->SendClear();
        }
    }
    return AbstractObject::Finalize();
}

std::int64_t CaptureResultSnapshot::Counter(CaptureCommands::StatusInfoId id) const {
    // Reads the status stored by the last RefreshImpl and never asks the server, so a batch
    // refresh leaves these values as they were.
    return GetCounter(impl_->status, id);
}

std::int64_t CaptureResultSnapshot::PacketCountGet() const { return Counter(CaptureCommands::PacketCount); }
std::int64_t CaptureResultSnapshot::ByteCountGet() const { return Counter(CaptureCommands::ByteCount); }
std::int64_t CaptureResultSnapshot::ErrorCountGet() const { return Counter(CaptureCommands::ErrorCount); }
std::int64_t CaptureResultSnapshot::CaptureDurationGet() const { return Counter(CaptureCommands::Duration); }

std::string CaptureResultSnapshot::StateNameGet() const {
    // For example, state code 3 gives "active" and code 7 gives "invalid".
    switch (Counter(CaptureCommands::State)) {
    case 0: return "unknown";
    case 1: return "unavailable";
    case 2: return "inactive";
    case 3: return "active";
    default: return "invalid";
    }
}

// The pointers belong to the frame children and stop being valid at Clear or Finalize.
std::vector<CapturedFrame*> CaptureResultSnapshot::FramesGet() {
    const Impl& state = *impl_;
    std::vector<CapturedFrame*> frames;
    frames.reserve(state.frames.size());
    for (const ChildObject<CapturedFrame>& frame : state.frames) frames.push_back(frame.Get());
    return frames;
}

CapturedFrame* CaptureResultSnapshot::FramesGetByIndex(std::size_t index) {
    const Impl& state = *impl_;
    if (index >= state.frames.size()) throw PrivateExceptions::OutOfRange();
    return state.frames[index].Get();
}

std::int64_t CaptureResultSnapshot::RefreshTimestampGet() const { return impl_->refreshTimestamp; }

void CaptureResultSnapshot::Save(const std::string& fileName, Detail::PCAPPrecision precision) {
    Detail::WritePCAPFile(fileName, precision, FramesGet());
    // This is set only after the write returns, so a throwing save leaves the previous name.
    impl_->lastFileName = fileName;
}

void CaptureResultSnapshot::PcapSave(const std::string& fileName) {
    Save(fileName, Detail::PCAPPrecision::Microseconds);
}
void CaptureResultSnapshot::PcapNanoSave(const std::string& fileName) {
    Save(fileName, Detail::PCAPPrecision::Nanoseconds);
}

std::string CaptureResultSnapshot::PcapLastFileNameGet() const { return impl_->lastFileName; }

void CaptureResultSnapshot::Clear() {
    Impl& state = *impl_;
    // The frames go before the command is sent, so they are gone even if it throws. The counters
    // are replaced only when it succeeds. With no frames held, the next download offset is 0.
    state.ReleaseFrames();
    state.SendClear();
    state.status = CaptureCommands::StatusMap();
}

std::size_t CaptureResultSnapshot::Append(const CaptureCommands::CaptureResult& result, long long asked) {
    Impl& state = *impl_;
    // A negative `asked` counts as 0. For example, a reply with 1200 frames and asked 1000 gives
    // taken 1000.
    const std::size_t taken = std::min(result.frames.size(), static_cast<std::size_t>(std::max(asked, 0LL)));
    std::size_t appended = 0;
    for (; appended < taken && !state.bytesFull; ++appended) {
        const CaptureCommands::FrameInfo& frame = result.frames[appended];
        // The min keeps the subtraction from wrapping when the bytes held already exceed a lowered
        // limit. For example, limit 100 with 90 held: a 20-byte frame does not fit in the 10 left,
        // so the flag is set and the loop stops.
        if (frame.bytes.size() > gByteLimit - std::min(state.bytes, gByteLimit)) {
            state.bytesFull = true;
            WarnBytesLeftOut(state.frames.size());
            break;
        }
        state.frames.push_back(ChildObject<CapturedFrame>::Create(
            new CapturedFrame(*this, frame.timestamp, std::vector<uint8_t>(frame.bytes.begin(), frame.bytes.end()))));
        state.bytes += frame.bytes.size();
    }
    // The time stamp is taken even when no frame was appended.
    state.refreshTimestamp = result.timestamp;
    return appended;
}

long long CaptureResultSnapshot::Room() const {
    if (impl_->bytesFull) return 0;
    const std::size_t held = impl_->frames.size();
    // The frame count held can exceed a lowered limit, so the subtraction is guarded and gives 0
    // instead.
    return held < gFrameLimit ? static_cast<long long>(gFrameLimit - held) : 0;
}

void CaptureResultSnapshot::RefreshImpl() {
    Impl& state = *impl_;
    const Orvanta::RPC::Client& client = state.capture.getClient();
    const Orvanta::RPC::RemoteId id = state.capture.getRemoteId();
    const CaptureCommands::StatusMap first = client.do_send<CaptureCommands::GetStatus>(std::make_tuple(id));
    // A status without PacketCount counts as 0 frames. If the server holds fewer frames than are
    // kept here, `remaining` is negative and the loop below does not run.
    const long long total = GetCounterOr(first, CaptureCommands::PacketCount, 0LL);
    long long remaining = total - static_cast<long long>(state.frames.size());
    if (remaining > Room()) {
        if (state.bytesFull) {
            WarnBytesLeftOut(state.frames.size());
        } else {
            ORVANTA_LOG(WARNING) << "CaptureResult: the server holds " << total << " frames; a snapshot keeps "
                                 << gFrameLimit << " at most";
        }
        remaining = Room();
    }
    // For example, 2500 frames on the server and none held gives requests of 1000, 1000 and 500 at
    // offsets 0, 1000 and 2000.
    while (remaining > 0) {
        const long long count = std::min(remaining, kFramesPerRequest);
        const std::size_t taken = Append(client.do_send<CaptureCommands::GetFrames>(
                                             std::make_tuple(id, static_cast<long long>(state.frames.size()), count)),
                                         count);
        // A reply without frames makes no progress: the rest waits for the
        // next refresh.
        if (taken == 0) break;
        // Room can drop to 0 in the middle of the download once a frame fails the byte limit, and
        // this ends the loop.
        remaining = std::min(remaining - static_cast<long long>(taken), Room());
    }
    // The second status is read after the frames, so its counters can be ahead of the frames held
    // if the capture is still running.
    state.status = client.do_send<CaptureCommands::GetStatus>(std::make_tuple(id));
}

void CaptureResultSnapshot::AppendToBatch(Refresher::batch_type& batch) const {
    const Impl& state = *impl_;
    // The offset is the number of frames held. The count becomes 0 once Room is 0.
    batch.append(state.capture.getRemoteId(), static_cast<long long>(state.frames.size()),
                 std::min(kFramesPerRequest, Room()));
}

// Nothing changes the frames between the batch and its reply: the count
// asked is the one AppendToBatch put in.
void CaptureResultSnapshot::AcceptResult(const CaptureCommands::CaptureResult& result) {
    Append(result, std::min(kFramesPerRequest, Room()));
}

}  // namespace API

#include "api/capture/PacketDump.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "api/capture/PCAPRecordBounds.h"
#include "api/capture/PacketDumpTimes.h"
#include "api/core/Exception.h"
#include "api/server/KestrixInterface.h"
#include "api/server/KestrixInterfaceImpl.h"
#include "api/server/KestrixServer.h"
#include "api/server/PhysicalInterface.h"
#include "api/units/DataSize.h"
#include "communication/PacketDumpCommands.h"
#include "rpc/Logger.h"
#include "rpc/WaitScope.h"

namespace API {

namespace PacketDumpCommands = Orvanta::Communication::PacketDump;

namespace Detail {

using DumpClock = std::chrono::steady_clock;

namespace {
std::mutex gTimesMutex;
PacketDumpTimes gTimes;

void PutLittle32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(value >> shift);
}
}  // namespace

PacketDumpTimes PacketDumpTimesGet() {
    std::lock_guard<std::mutex> lock(gTimesMutex);
    return gTimes;
}

void PacketDumpTimesSet(const PacketDumpTimes& times) {
    std::lock_guard<std::mutex> lock(gTimesMutex);
    gTimes = times;
}

// One download: its thread, the file it alone writes while it runs, and
// what the script's thread reads of it.
//
// Phases: Running asks part after part (a pause after an empty one);
// Draining, entered once "PacketDump.Stop" went out, waits for the stop's
// reply (so the server has taken in all it will hold), then asks for what
// the server still holds until a part comes empty. Once Draining, every
// wait (for a reply, for the file to take more bytes) ends partLimit after
// it began or after the stop, whichever is later, and all of them
// drainLimit after the stop; Abandoned ends the wait under way at once.
// The thread also ends on a write error and on a part longer than it
// asked for. The file (non-blocking, so that a pipe nobody reads holds no
// write up) is closed by the script's thread after the join: cut back to
// the last whole PCAP record, or given the stream's file header when
// nothing of it was written.
class PacketDumpDownload {
public:
    static constexpr std::int32_t kPartSize = 1048576;

    PacketDumpDownload(const Orvanta::RPC::Client& client, Orvanta::RPC::RemoteId id, int fd, std::string fileName,
                       std::int32_t snapshotLength, PacketDumpTimes times)
        : client_(client), id_(std::move(id)), fd_(fd), fileName_(std::move(fileName)),
          snapshotLength_(snapshotLength), times_(times) {
        thread_ = std::thread([this] { Run(); });
    }
    ~PacketDumpDownload() {
        Abandon();
        Join(false);
    }
    PacketDumpDownload(const PacketDumpDownload&) = delete;
    PacketDumpDownload& operator=(const PacketDumpDownload&) = delete;

    // "PacketDump.Stop" went out (`stopped`: its reply, or none when it
    // could not be sent): fetch what is left once it is answered.
    void Drain(Orvanta::RPC::Future<void> stopped) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopped_ = std::move(stopped);
        }
        Enter(Phase::Draining);
    }
    // Give the wait under way up and end.
    void Abandon() { Enter(Phase::Abandoned); }

    // Waits for the thread to end, then closes the file. With
    // `interruptible` the wait runs this thread's interrupt check
    // (rpc/WaitScope.h) between slices; one that asks to stop abandons the
    // download, and its WaitInterrupted passes once the file is closed.
    void Join(bool interruptible) {
        if (thread_.joinable()) {
            try {
                if (interruptible) AwaitEnd();
            } catch (...) {
                Abandon();
                thread_.join();
                Close();
                throw;
            }
            thread_.join();
        }
        Close();
    }

    // Bytes written to the file (after the close: up to its last whole
    // record, or the file header written then).
    std::int64_t Written() const { return written_.load(); }
    // The write error; "" while none.
    std::string Failure() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return failure_;
    }

private:
    enum class Phase { Running, Draining, Abandoned };
    // How a wait stands against the bounds.
    enum class Bound { Open, Interrupted, PartLimit, DrainLimit };

    void Enter(Phase phase) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (phase <= phase_) return;
            phase_ = phase;
            if (phase == Phase::Draining) drainStart_ = DumpClock::now();
        }
        wake_.notify_all();
    }

    void AwaitEnd() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!ended_) {
            if (wake_.wait_for(lock, Orvanta::RPC::kWaitSlice, [this] { return ended_; })) break;
            lock.unlock();
            Orvanta::RPC::WaitInterruptScope::Poll();
            lock.lock();
        }
    }

    void Run() {
        RunParts();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
        }
        wake_.notify_all();
    }

    void RunParts() {
        for (;;) {
            Phase phase;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                phase = phase_;
                if (phase == Phase::Draining && DumpClock::now() - drainStart_ >= times_.drainLimit) {
                    LogDrainLimit();
                    return;
                }
            }
            if (phase == Phase::Abandoned) return;
            const bool afterStop = phase == Phase::Draining;
            if (afterStop && !AwaitStop()) return;
            const DumpClock::time_point sent = DumpClock::now();
            const std::int64_t offset = Written();
            std::string part;
            try {
                Orvanta::RPC::Future<std::string> reply = client_.do_send_async<PacketDumpCommands::DownloadPart>(
                    std::make_tuple(id_, static_cast<long long>(offset), kPartSize));
                if (!AwaitReply(reply, sent, "the part at " + std::to_string(offset))) return;
                part = reply.get();
            } catch (const std::exception& e) {
                if (Current() != Phase::Running) {
                    ORVANTA_LOG(WARNING) << "PacketDump: part request failed after the stop (" << e.what()
                                         << "); ended at " << offset << " bytes";
                    return;
                }
                ORVANTA_LOG(WARNING) << "PacketDump: part request failed (" << e.what() << "); trying again";
                Pause();
                continue;
            }
            if (part.size() > static_cast<std::size_t>(kPartSize)) {
                ORVANTA_LOG(WARNING) << "PacketDump: the part at " << offset << " holds " << part.size()
                                     << " bytes, more than the " << kPartSize << " asked; refused, ended at "
                                     << offset << " bytes";
                return;
            }
            if (!part.empty()) {
                if (!Write(part)) return;
                continue;
            }
            if (afterStop) return;  // all the server held is in
            Pause();
        }
    }

    // Waits once for the reply of "PacketDump.Stop"; false when it is
    // given up. A refusal is only logged: the parts are asked all the same.
    bool AwaitStop() {
        Orvanta::RPC::Future<void> stopped;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopped = std::move(stopped_);
        }
        if (!stopped.valid()) return true;
        try {
            if (!AwaitReply(stopped, DumpClock::now(), "PacketDump.Stop")) return false;
            stopped.get();
        } catch (const std::exception& e) {
            ORVANTA_LOG(WARNING) << "PacketDump: PacketDump.Stop failed (" << e.what() << ")";
        }
        return true;
    }

    // Where a wait that began at `began` stands; while it is Open, `step`
    // is what is left of it, a slice at most. Under the mutex.
    Bound Check(DumpClock::time_point began, DumpClock::duration& step) const {
        if (phase_ == Phase::Abandoned) return Bound::Interrupted;
        step = Orvanta::RPC::kWaitSlice;
        if (phase_ != Phase::Draining) return Bound::Open;
        const DumpClock::time_point now = DumpClock::now();
        const DumpClock::time_point drainEnd = drainStart_ + times_.drainLimit;
        const DumpClock::time_point partEnd = std::max(began, drainStart_) + times_.partLimit;
        if (now >= drainEnd) return Bound::DrainLimit;
        if (now >= partEnd) return Bound::PartLimit;
        step = std::min(step, std::min(drainEnd, partEnd) - now);
        return Bound::Open;
    }

    // Waits for the reply of `what` in slices; false, after a WARNING line,
    // when it is given up.
    template <class T>
    bool AwaitReply(Orvanta::RPC::Future<T>& reply, DumpClock::time_point sent, const std::string& what) {
        for (;;) {
            DumpClock::duration step{};
            {
                std::lock_guard<std::mutex> lock(mutex_);
                switch (Check(sent, step)) {
                    case Bound::Open:
                        break;
                    case Bound::Interrupted:
                        ORVANTA_LOG(WARNING) << "PacketDump: the wait for " << what << " was interrupted; given up";
                        return false;
                    case Bound::PartLimit:
                        ORVANTA_LOG(WARNING) << "PacketDump: no answer to " << what << " within "
                                             << Seconds(times_.partLimit) << " of the stop; given up";
                        return false;
                    case Bound::DrainLimit:
                        LogDrainLimit();
                        return false;
                }
            }
            if (reply.wait_for(step) == std::future_status::ready) return true;
        }
    }

    // Waits until the file takes more bytes (or has an error for the next
    // write to report); false, after a WARNING line, when it is given up.
    bool AwaitWritable() {
        const DumpClock::time_point began = DumpClock::now();
        for (;;) {
            DumpClock::duration step{};
            {
                std::lock_guard<std::mutex> lock(mutex_);
                switch (Check(began, step)) {
                    case Bound::Open:
                        break;
                    case Bound::Interrupted:
                        ORVANTA_LOG(WARNING) << "PacketDump: the write to " << fileName_
                                             << " was interrupted; given up at " << Written() << " bytes";
                        return false;
                    case Bound::PartLimit:
                        ORVANTA_LOG(WARNING) << "PacketDump: " << fileName_ << " took no more bytes within "
                                             << Seconds(times_.partLimit) << "; given up at " << Written()
                                             << " bytes";
                        return false;
                    case Bound::DrainLimit:
                        LogDrainLimit();
                        return false;
                }
            }
            pollfd ready{fd_, POLLOUT, 0};
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(step).count();
            const int events = ::poll(&ready, 1, static_cast<int>(ms));
            if (events > 0 || (events < 0 && errno != EINTR)) return true;
        }
    }

    // Writes the whole part; false once a write fails (the error is kept)
    // or the file took no more bytes within the bounds.
    bool Write(const std::string& part) {
        const char* data = part.data();
        std::size_t left = part.size();
        while (left > 0) {
            const ssize_t n = ::write(fd_, data, left);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!AwaitWritable()) return false;
                continue;
            }
            if (n <= 0) {
                Fail();
                return false;
            }
            bounds_.Feed(data, static_cast<std::size_t>(n));
            written_.fetch_add(n);
            data += n;
            left -= static_cast<std::size_t>(n);
        }
        return true;
    }

    // Cuts a regular file back to its last whole record, gives a file that
    // holds nothing the stream's file header, then closes it.
    void Close() {
        if (fd_ < 0) return;
        const std::int64_t whole = bounds_.WholeGet();
        struct stat status {};
        const bool regular = ::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode);
        if (whole < Written()) {
            if (!regular) {
                ORVANTA_LOG(WARNING) << "PacketDump: " << fileName_ << " ended inside a record at " << Written()
                                     << " bytes; its last whole record ends at " << whole;
            } else if (::ftruncate(fd_, static_cast<off_t>(whole)) == 0) {
                ORVANTA_LOG(WARNING) << "PacketDump: " << fileName_ << " ended inside a record; cut from "
                                     << Written() << " to " << whole << " bytes";
                written_.store(whole);
            } else {
                Fail();
            }
        }
        if (Written() == 0 && Failure().empty()) WriteFileHeader(regular);
        if (::close(fd_) != 0) Fail();
        fd_ = -1;
    }

    // The file header the server's stream begins with: microsecond time
    // stamps, version 2.4, the dump's snapshot length, Ethernet.
    void WriteFileHeader(bool regular) {
        std::string header;
        PutLittle32(header, 0xa1b2c3d4u);
        header += std::string("\x02\x00\x04\x00", 4);
        PutLittle32(header, 0);
        PutLittle32(header, 0);
        PutLittle32(header, static_cast<std::uint32_t>(snapshotLength_));
        PutLittle32(header, 1);
        ssize_t n;
        do {
            n = regular ? ::pwrite(fd_, header.data(), header.size(), 0) : ::write(fd_, header.data(), header.size());
        } while (n < 0 && errno == EINTR);
        if (n != static_cast<ssize_t>(header.size())) {
            Fail();
            return;
        }
        written_.store(n);
    }

    // Under the mutex.
    void LogDrainLimit() const {
        ORVANTA_LOG(WARNING) << "PacketDump: the fetch after the stop took longer than " << Seconds(times_.drainLimit)
                             << "; ended at " << Written() << " bytes";
    }
    Phase Current() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return phase_;
    }
    // Waits for the pause or the stop, whichever comes first.
    void Pause() {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait_for(lock, times_.pause, [this] { return phase_ != Phase::Running; });
    }
    void Fail() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (failure_.empty()) failure_ = "Could not write " + fileName_;
    }
    static std::string Seconds(std::chrono::milliseconds d) {
        const auto ms = d.count() % 1000;
        std::string fraction = std::to_string(1000 + ms).substr(1);
        while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
        return std::to_string(d.count() / 1000) + (fraction.empty() ? "" : "." + fraction) + " s";
    }

    const Orvanta::RPC::Client& client_;
    const Orvanta::RPC::RemoteId id_;
    int fd_;  // the thread's while it runs, the script thread's after the join
    const std::string fileName_;
    const std::int32_t snapshotLength_;  // for the file header
    const PacketDumpTimes times_;
    PCAPRecordBounds bounds_;  // the thread's while it runs
    std::atomic<std::int64_t> written_{0};
    mutable std::mutex mutex_;  // guards what follows
    std::condition_variable wake_;
    Phase phase_ = Phase::Running;
    DumpClock::time_point drainStart_;
    Orvanta::RPC::Future<void> stopped_;  // the stop's reply, until the thread takes it
    bool ended_ = false;
    std::string failure_;
    std::thread thread_;
};

class PacketDumpState {
public:
    PacketDumpState(const Orvanta::RPC::Client& client, Orvanta::RPC::RemoteId id)
        : client(client), id(std::move(id)) {}
    // A running download is stopped on the server and joined.
    ~PacketDumpState() { StopDownload(false); }

    // Sends "PacketDump.Stop", lets the download fetch what the server
    // still holds and closes the file. The dump is idle afterwards, also
    // when an interrupt check (`interruptible`) ended the wait early, whose
    // WaitInterrupted then passes.
    void StopDownload(bool interruptible) {
        if (!download) return;
        std::unique_ptr<PacketDumpDownload> ending = std::move(download);
        // Deferred, not fire-and-forget: the download's part requests
        // follow it on the connection once its reply is in.
        Orvanta::RPC::Future<void> stopped;
        try {
            stopped = client.do_send_async<PacketDumpCommands::Stop>(std::make_tuple(id));
        } catch (const std::exception& e) {
            ORVANTA_LOG(WARNING) << "PacketDump: PacketDump.Stop failed (" << e.what() << ")";
        } catch (...) {
            ORVANTA_LOG(WARNING) << "PacketDump: PacketDump.Stop failed";
        }
        ending->Drain(std::move(stopped));
        try {
            ending->Join(interruptible);
        } catch (...) {
            Keep(*ending);
            throw;
        }
        Keep(*ending);
    }
    // A download that ended on a write error is stopped, and the error is
    // raised once.
    void RaiseFailure() {
        if (download && !download->Failure().empty()) StopDownload(true);
        const std::string message = TakeFailure();
        if (!message.empty()) throw PrivateExceptions::SystemError(message);
    }
    // Stops a running download for the dump's removal (an interrupted wait
    // gives the download up) and takes the write error not yet reported;
    // "" when none.
    std::string StopForRemoval() {
        try {
            StopDownload(true);
        } catch (const Orvanta::RPC::WaitInterrupted&) {
            // The download is given up; the removal goes on.
        }
        return TakeFailure();
    }
    std::string TakeFailure() {
        std::string message;
        message.swap(failure);
        return message;
    }
    // Bytes written by the running download, or by the last one.
    std::int64_t Size() const { return download ? download->Written() : size; }

    const Orvanta::RPC::Client& client;
    const Orvanta::RPC::RemoteId id;
    std::string filter;
    std::int32_t snapshotLength = 0;
    std::int64_t size = 0;
    std::string fileName;
    std::string failure;
    std::unique_ptr<PacketDumpDownload> download;

private:
    void Keep(const PacketDumpDownload& ended) {
        size = ended.Written();
        if (failure.empty()) failure = ended.Failure();
    }
};

}  // namespace Detail

namespace {
Orvanta::RPC::RemoteId CreateDump(KestrixInterface& interface) {
    const Orvanta::RPC::Client& client = interface.getClient();
    if (!client.hasCommand<PacketDumpCommands::Create>()) throw UnsupportedFeature("PacketDump");
    return client.do_send<PacketDumpCommands::Create>(std::make_tuple(interface.getRemoteId()));
}

// An open file descriptor, closed unless released.
class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};
}  // namespace

PacketDump::PacketDump(KestrixInterface& interface)
    : RemoteObject(interface, "PacketDump", [&interface] { return CreateDump(interface); },
                   &SendDestroy<PacketDumpCommands::Destroy>) {
    auto state = std::make_unique<Detail::PacketDumpState>(getClient(), getRemoteId());
    try {
        const auto args = std::make_tuple(getRemoteId());
        state->filter = getClient().do_send<PacketDumpCommands::GetFilter>(args);
        state->snapshotLength = getClient().do_send<PacketDumpCommands::GetSnapshotLength>(args);
    } catch (...) {
        getClient().send_no_return<PacketDumpCommands::Destroy>(getRemoteId());
        throw;
    }
    ImplReset(state.release());
}

PacketDump::~PacketDump() = default;

bool PacketDump::Initialize() {
    RegisterAttribute("SnapshotLength", &PacketDump::SnapshotLengthGet);
    RegisterAttribute("Filter", &PacketDump::FilterGet);
    RegisterAttribute("Status", [this]() -> std::string { return impl().download ? "Active" : "Inactive"; });
    // Read without raising: a write error stays for the script's next call.
    RegisterAttribute("Size", [this] { return DataSize(impl().Size()); });
    RegisterAttribute("File", &PacketDump::FileNameGet);
    return RemoteObject::Initialize();
}

bool PacketDump::Finalize() {
    if (Detail::PacketDumpState* state = ImplGetIfSet()) {
        // Nobody to raise to: the error goes to the log.
        const std::string failure = state->StopForRemoval();
        if (!failure.empty()) {
            ORVANTA_LOG(WARNING) << "PacketDump: removed after a write error: " << failure;
        }
    }
    return RemoteObject::Finalize();
}

std::string PacketDump::StopForRemoval() {
    Detail::PacketDumpState* state = ImplGetIfSet();
    return state ? state->StopForRemoval() : std::string();
}

std::int32_t PacketDump::SnapshotLengthGet() const { return impl().snapshotLength; }
std::string PacketDump::FilterGet() const { return impl().filter; }

void PacketDump::SnapshotLengthSet(std::int32_t length) {
    impl().RaiseFailure();
    getClient().do_send<PacketDumpCommands::SetSnapshotLength>(std::make_tuple(getRemoteId(), length));
    impl().snapshotLength = length;
}

void PacketDump::FilterSet(const std::string& filter) {
    impl().RaiseFailure();
    getClient().do_send<PacketDumpCommands::SetFilter>(std::make_tuple(getRemoteId(), filter));
    impl().filter = filter;
}

void PacketDump::Start(const std::string& fileName) {
    Detail::PacketDumpState& state = impl();
    state.RaiseFailure();
    if (state.download) return;
    if (fileName.find('\0') != std::string::npos) {
        throw PrivateExceptions::InvalidArgumentException("File name with a NUL character");
    }
    // Opened before the start, truncated only once the server took it.
    OpenFile file(::open(fileName.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (file.get() < 0) throw PrivateExceptions::InvalidArgumentException("Could not open " + fileName);
    // Writes that cannot go on wait in the download's bounds, not in the system.
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
        throw PrivateExceptions::InvalidArgumentException("Could not open " + fileName);
    }
    getClient().do_send<PacketDumpCommands::Start>(std::make_tuple(getRemoteId()));
    struct stat status {};
    if (::fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode) && ::ftruncate(file.get(), 0) != 0) {
        getClient().send_no_return<PacketDumpCommands::Stop>(getRemoteId());
        throw PrivateExceptions::SystemError("Could not write " + fileName);
    }
    state.size = 0;
    state.download = std::make_unique<Detail::PacketDumpDownload>(getClient(), getRemoteId(), file.release(), fileName,
                                                                  state.snapshotLength, Detail::PacketDumpTimesGet());
    state.fileName = fileName;
}

void PacketDump::Stop() {
    impl().StopDownload(true);
    impl().RaiseFailure();
}

std::string PacketDump::FileNameGet() const { return impl().fileName; }

std::int64_t PacketDump::FileSizeGet() const {
    Detail::PacketDumpState& state = impl();
    state.RaiseFailure();
    return state.Size();
}

KestrixServer* PacketDump::ServerGet() { return GetKestrixInterface()->GetPhysicalInterface()->GetKestrixServer(); }

// ---- The packet dumps of an interface and a server -------------------------

PacketDump* KestrixInterface::PacketDumpCreate() { return impl().packetDumps.Add(new PacketDump(*this)); }

PacketDump* KestrixServer::PacketDumpCreate(KestrixInterface& interface) { return interface.PacketDumpCreate(); }

PacketDump* KestrixServer::PacketDumpCreate(const std::string& interfaceName) {
    return InterfaceGetByName(interfaceName)->PacketDumpCreate();
}

// The removal completes; a write error not reported yet is raised after it.
void KestrixInterface::PacketDumpDestroy(PacketDump& dump) {
    std::string failure;
    for (const PacketDump* held : impl().packetDumps.Objects()) {
        if (held == &dump) failure = dump.StopForRemoval();
    }
    impl().packetDumps.Remove(&dump);
    if (!failure.empty()) throw PrivateExceptions::SystemError(failure);
}

void KestrixServer::PacketDumpDestroy(PacketDump& dump) { dump.GetKestrixInterface()->PacketDumpDestroy(dump); }

}  // namespace API

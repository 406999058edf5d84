#include "api/capture/PacketDump.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <utility>

#include "api/core/Exception.h"
#include "api/server/KestrixInterface.h"
#include "api/server/KestrixInterfaceImpl.h"
#include "api/server/KestrixServer.h"
#include "api/server/PhysicalInterface.h"
#include "api/units/DataSize.h"
#include "communication/PacketDumpCommands.h"
#include "rpc/Logger.h"

namespace API {

namespace PacketDumpCommands = Orvanta::Communication::PacketDump;

namespace Detail {

// One download: its thread, the file it alone writes while it runs, and
// what the script's thread reads of it.
class PacketDumpDownload {
public:
    static constexpr std::int32_t kPartSize = 1048576;

    PacketDumpDownload(const Orvanta::RPC::Client& client, Orvanta::RPC::RemoteId id, std::ofstream file,
                       std::string fileName, std::chrono::milliseconds pause)
        : client_(client), id_(std::move(id)), file_(std::move(file)), fileName_(std::move(fileName)), pause_(pause) {
        thread_ = std::thread([this] { Run(); });
    }
    ~PacketDumpDownload() { Join(); }
    PacketDumpDownload(const PacketDumpDownload&) = delete;
    PacketDumpDownload& operator=(const PacketDumpDownload&) = delete;

    // Asks the thread to end after the part under way.
    void RequestStop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
    }
    // Ends the thread and closes the file.
    void Join() {
        RequestStop();
        if (thread_.joinable()) thread_.join();
        if (file_.is_open()) file_.close();
    }

    std::int64_t Written() const { return written_.load(); }
    // The write error that ended the download; "" while none.
    std::string Failure() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return failure_;
    }

private:
    void Run() {
        while (!Stopping()) {
            std::string part;
            try {
                part = client_.do_send<PacketDumpCommands::DownloadPart>(
                    std::make_tuple(id_, static_cast<long long>(written_.load()), kPartSize));
            } catch (const std::exception& e) {
                ORVANTA_LOG(WARNING) << "PacketDump: part request failed (" << e.what() << "); trying again";
                Pause();
                continue;
            }
            if (!part.empty()) {
                file_.write(part.data(), static_cast<std::streamsize>(part.size()));
                if (!file_) return Fail();
                written_.fetch_add(static_cast<std::int64_t>(part.size()));
                continue;
            }
            file_.flush();
            if (!file_) return Fail();
            Pause();
        }
    }
    bool Stopping() {
        std::lock_guard<std::mutex> lock(mutex_);
        return stop_;
    }
    // Waits for the pause or a stop, whichever comes first.
    void Pause() {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait_for(lock, pause_, [this] { return stop_; });
    }
    void Fail() {
        std::lock_guard<std::mutex> lock(mutex_);
        failure_ = "Could not write " + fileName_;
    }

    const Orvanta::RPC::Client& client_;
    const Orvanta::RPC::RemoteId id_;
    std::ofstream file_;
    const std::string fileName_;
    const std::chrono::milliseconds pause_;
    std::atomic<std::int64_t> written_{0};
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::string failure_;
    std::thread thread_;
};

class PacketDumpState {
public:
    PacketDumpState(const Orvanta::RPC::Client& client, Orvanta::RPC::RemoteId id)
        : client(client), id(std::move(id)) {}
    // A running download is stopped on the server and joined.
    ~PacketDumpState() { StopDownload(); }

    void StopDownload() {
        if (!download) return;
        download->RequestStop();
        client.send_no_return<PacketDumpCommands::Stop>(id);
        download->Join();
        size = download->Written();
        failure = download->Failure();
        download.reset();
    }
    // A download that ended on a write error is stopped, and the error is
    // raised once.
    void RaiseFailure() {
        if (download && !download->Failure().empty()) StopDownload();
        if (failure.empty()) return;
        std::string message;
        message.swap(failure);
        throw PrivateExceptions::SystemError(message);
    }

    const Orvanta::RPC::Client& client;
    const Orvanta::RPC::RemoteId id;
    std::string filter;
    std::int32_t snapshotLength = 0;
    std::int64_t size = 0;
    std::string fileName;
    std::string failure;
    std::unique_ptr<PacketDumpDownload> download;
};

}  // namespace Detail

namespace {
Orvanta::RPC::RemoteId CreateDump(KestrixInterface& interface) {
    const Orvanta::RPC::Client& client = interface.getClient();
    if (!client.hasCommand<PacketDumpCommands::Create>()) throw UnsupportedFeature("PacketDump");
    return client.do_send<PacketDumpCommands::Create>(std::make_tuple(interface.getRemoteId()));
}

// The pause after an empty part or a failed request.
constexpr std::chrono::milliseconds kPause{1000};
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
    RegisterAttribute("Size", [this] { return DataSize(FileSizeGet()); });
    RegisterAttribute("File", &PacketDump::FileNameGet);
    return RemoteObject::Initialize();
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
    getClient().do_send<PacketDumpCommands::Start>(std::make_tuple(getRemoteId()));
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    if (!file.is_open()) {
        getClient().send_no_return<PacketDumpCommands::Stop>(getRemoteId());
        throw PrivateExceptions::InvalidArgumentException("Could not open " + fileName);
    }
    state.size = 0;
    state.download =
        std::make_unique<Detail::PacketDumpDownload>(getClient(), getRemoteId(), std::move(file), fileName, kPause);
    state.fileName = fileName;
}

void PacketDump::Stop() {
    impl().StopDownload();
    impl().RaiseFailure();
}

std::string PacketDump::FileNameGet() const { return impl().fileName; }

std::int64_t PacketDump::FileSizeGet() const {
    Detail::PacketDumpState& state = impl();
    state.RaiseFailure();
    if (state.download) state.size = state.download->Written();
    return state.size;
}

KestrixServer* PacketDump::ServerGet() { return GetKestrixInterface()->GetPhysicalInterface()->GetKestrixServer(); }

// ---- The packet dumps of an interface and a server -------------------------

PacketDump* KestrixInterface::PacketDumpCreate() { return impl().packetDumps.Add(new PacketDump(*this)); }

PacketDump* KestrixServer::PacketDumpCreate(KestrixInterface& interface) { return interface.PacketDumpCreate(); }

PacketDump* KestrixServer::PacketDumpCreate(const std::string& interfaceName) {
    return InterfaceGetByName(interfaceName)->PacketDumpCreate();
}

void KestrixServer::PacketDumpDestroy(PacketDump& dump) { dump.GetKestrixInterface()->PacketDumpDestroy(dump); }

}  // namespace API

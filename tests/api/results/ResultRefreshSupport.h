// Test-only result classes over the generic refresh machinery, the
// connection objects that own them, and a request server that answers
// their commands on loopback.
//
//   Gauge.GetReading(id) -> long long             a snapshot-like result
//   Gauge.GetHistory(id) -> TrendRecord           a history-like result
//
// A single reply carries id * 10 + base, a batched entry id * 10 + base + 1,
// so a test can tell which path refreshed a result.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "api/core/AbstractObject.h"
#include "api/core/ChildObject.h"
#include "api/core/ConnectionOwner.h"
#include "api/results/RefreshableResult.h"
#include "api/results/ResultHistory.h"
#include "communication/Exceptions.h"
#include "rpc/Client.h"
#include "rpc/Command.h"
#include "rpc/Server.h"

namespace rrtest {

// One sample: time stamp, value.
using SampleRecord = std::pair<long long, long long>;
// One history reply: refresh time stamp, interval samples, cumulative samples.
using TrendRecord = std::tuple<long long, std::vector<SampleRecord>, std::vector<SampleRecord>>;

}  // namespace rrtest

namespace Orvanta {
namespace Communication {
namespace Gauge {
ORVANTA_COMMAND(GetReading, long long(RPC::RemoteId));
ORVANTA_COMMAND(GetHistory, rrtest::TrendRecord(RPC::RemoteId));
// The server side of the batched forms: one LIST child per id.
ORVANTA_COMMAND(GetMany, std::vector<RPC::RecursiveAttribute>(std::vector<RPC::RemoteId>));
}  // namespace Gauge
}  // namespace Communication
}  // namespace Orvanta

namespace rrtest {

namespace Gauge = Orvanta::Communication::Gauge;
using Orvanta::RPC::RemoteId;

constexpr auto kWait = std::chrono::seconds(10);  // bound of every wait

// The order in which results accepted batched entries, by label.
struct AcceptLog {
    std::mutex mutex;
    std::vector<std::string> labels;
    void add(const std::string& label) {
        std::lock_guard<std::mutex> lock(mutex);
        labels.push_back(label);
    }
};

// A client object that owns children of any class.
class Holder : public API::AbstractObject {
public:
    Holder(API::AbstractObject* parent, const std::string& name) : AbstractObject(parent, name) {}
    Holder(API::AbstractObject& parent, const std::string& name) : AbstractObject(&parent, name) {}
    bool Initialize() override { return AbstractObject::Initialize(); }
    bool Finalize() override {
        owned.Clear();
        return AbstractObject::Finalize();
    }
    template <class T, class... Args>
    T* Make(Args&&... args) {
        return static_cast<T*>(owned.Add(new T(*this, std::forward<Args>(args)...)));
    }
    API::ChildObjects<API::AbstractObject> owned;
};

// Stands for a server or rendezvous-server connection object.
class FakeConnection : public Holder, public API::ConnectionOwner {
public:
    FakeConnection(API::AbstractObject& parent, Kind kind, unsigned short port)
        : Holder(&parent, "FakeConnection"),
          kind_(kind),
          client_(std::make_unique<Orvanta::RPC::Client>("127.0.0.1", port, 10)) {}
    const Orvanta::RPC::Client& getClient() const override { return *client_; }
    Kind ConnectionKindGet() const override { return kind_; }

private:
    Kind kind_;
    std::unique_ptr<Orvanta::RPC::Client> client_;
};

inline const Orvanta::RPC::Client& ClientOf(API::AbstractObject& result) {
    API::ConnectionOwner* owner = API::Detail::FindConnectionOwner(result);
    if (!owner) throw std::logic_error("result without connection");
    return owner->getClient();
}

// A snapshot-like result: one number per remote object.
// A reading whose class declares what a short batched reply does to the
// readings without an entry.
template <API::ShortBatchReply Rule>
class ReadingOf : public API::AbstractRefreshableResult,
                  private API::RefreshableResultImpl<ReadingOf<Rule>, Gauge::GetReading> {
public:
    using Impl = API::RefreshableResultImpl<ReadingOf<Rule>, Gauge::GetReading>;
    static constexpr API::ShortBatchReply shortBatchReply = Rule;

    ReadingOf(API::AbstractObject& parent, long long id, std::string label, AcceptLog* log = nullptr)
        : AbstractRefreshableResult(&parent, "Reading"), id_(id), label_(std::move(label)), log_(log) {}
    bool Initialize() override {
        RegisterAttribute("Value", &ReadingOf::ValueGet);
        return AbstractObject::Initialize();
    }
    bool Finalize() override { return AbstractObject::Finalize(); }
    void RefreshImpl() override { Impl::RefreshSingle(*this, ClientOf(*this), std::make_tuple(RemoteId(id_))); }

    void AppendToBatch(typename Impl::batch_type& batch) const { batch.append(RemoteId(id_)); }
    void AcceptResult(long long value) {
        value_ = value;
        ++accepted_;
        if (log_) log_->add(label_);
    }

    long long ValueGet() const { return value_; }
    int AcceptedGet() const { return accepted_; }

private:
    long long id_;
    std::string label_;
    AcceptLog* log_;
    long long value_ = -1;
    int accepted_ = 0;
};
using Reading = ReadingOf<API::ShortBatchReply::RefreshRest>;
// Keeps its value when a batched reply has no entry for it.
using SteadyReading = ReadingOf<API::ShortBatchReply::LeaveRest>;

// One sample of a Trend. Constructed under its history, it leaves the
// history's child list at once, as result samples do.
class TrendSample : public API::AbstractObject {
public:
    TrendSample(API::AbstractObject& history, const SampleRecord& record, API::ResultDataType type)
        : AbstractObject(&history, "TrendSample"), record_(record), type_(type) {
        history.UnregisterChild(this);
    }
    bool Initialize() override { return AbstractObject::Initialize(); }
    bool Finalize() override { return AbstractObject::Finalize(); }

    std::int64_t TimestampGet() const { return record_.first; }
    long long ValueGet() const { return record_.second; }
    API::ResultDataType TypeGet() const { return type_; }
    void UpdateCounters(const TrendSample& fresh) { record_.second = fresh.record_.second; }

private:
    SampleRecord record_;
    API::ResultDataType type_;
};

// A history-like result over the generic sample lists.
class Trend : public API::AbstractRefreshableResult,
              private API::RefreshableResultImpl<Trend, Gauge::GetHistory>,
              public API::ResultHistoryCore<TrendSample> {
public:
    using Impl = API::RefreshableResultImpl<Trend, Gauge::GetHistory>;

    Trend(API::AbstractObject& parent, long long id) : AbstractRefreshableResult(&parent, "Trend"), id_(id) {}
    bool Initialize() override { return AbstractObject::Initialize(); }
    bool Finalize() override {
        Clear();
        return AbstractObject::Finalize();
    }
    void RefreshImpl() override { RefreshSingle(*this, ClientOf(*this), std::make_tuple(RemoteId(id_))); }

    void AppendToBatch(Impl::batch_type& batch) const { batch.append(RemoteId(id_)); }
    void AcceptResult(const TrendRecord& record) {
        RefreshTimestampSet(std::get<0>(record));
        for (const SampleRecord& sample : std::get<1>(record))
            IntervalSamples().MergeByTime(std::make_unique<TrendSample>(*this, sample, API::Interval), "Trend");
        for (const SampleRecord& sample : std::get<2>(record))
            CumulativeSamples().MergeByTime(std::make_unique<TrendSample>(*this, sample, API::Cumulative), "Trend");
    }

    std::int64_t SamplingIntervalDurationGet() const override { return interval_; }
    void SamplingIntervalDurationSet(std::int64_t duration) override {
        interval_ = duration;
        Clear();
    }
    std::int64_t SamplingBufferLengthGet() const override { return length_; }
    void SamplingBufferLengthSet(std::int64_t length) override { length_ = length; }

private:
    long long id_;
    std::int64_t interval_ = 1000000000;
    std::int64_t length_ = 10;
};

// Lets a handler wait, bounded, until `expected` requests have arrived
// across servers.
class Rendezvous {
public:
    explicit Rendezvous(int expected) : expected_(expected) {}
    // True when every expected request had arrived before the bound.
    bool arriveAndWait() {
        std::unique_lock<std::mutex> lock(mutex_);
        ++arrived_;
        changed_.notify_all();
        return changed_.wait_for(lock, kWait, [this] { return arrived_ >= expected_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int expected_;
    int arrived_ = 0;
};

// The library's request server on 127.0.0.1, serving the Gauge commands on
// its own thread. Records every request it answers.
class GaugeServer {
public:
    struct Options {
        bool batch = true;              // list the batched commands
        long long base = 0;             // added to every value
        int batchEntriesDelta = 0;      // batched reply entries = ids + delta (at least 0)
        bool failBatch = false;         // answer batched requests with a server error
        Rendezvous* rendezvous = nullptr;  // batched handlers wait for it before answering
    };

    explicit GaugeServer(Options options) : options_(options) {
        using namespace Orvanta;
        server_.registerCommand<Gauge::GetReading>([this](RPC::ClientSession&, const RemoteId& id) {
            record("single", {id.asInt64()});
            return id.asInt64() * 10 + options_.base;
        });
        server_.registerCommand<Gauge::GetHistory>([this](RPC::ClientSession&, const RemoteId& id) {
            record("single-history", {id.asInt64()});
            return trend(id.asInt64());
        });
        if (options_.batch) {
            server_.registerCommand<Gauge::GetMany>(
                Communication::GetTypeName(RPC::Identity<API::RefreshableResultImpl<Reading, Gauge::GetReading>::batch_type>()),
                [this](RPC::ClientSession&, const std::vector<RemoteId>& ids) {
                    return answerBatch("batch", ids, [this](long long id) {
                        return RPC::PackValue(id * 10 + options_.base + 1);
                    });
                });
            server_.registerCommand<Gauge::GetMany>(
                Communication::GetTypeName(RPC::Identity<API::RefreshableResultImpl<Trend, Gauge::GetHistory>::batch_type>()),
                [this](RPC::ClientSession&, const std::vector<RemoteId>& ids) {
                    return answerBatch("batch-history", ids, [](long long id) { return RPC::PackValue(trend(id)); });
                });
        }
        server_.setExceptionMapper([] { throw; });  // server errors travel as they are
        port_ = server_.bind("127.0.0.1", 0);
        thread_ = std::thread([this] { server_.listen(); });
    }
    ~GaugeServer() {
        server_.stop();
        thread_.join();
    }
    GaugeServer(const GaugeServer&) = delete;
    GaugeServer& operator=(const GaugeServer&) = delete;

    unsigned short port() const { return port_; }

    struct Request {
        std::string kind;
        std::vector<long long> ids;
        bool allArrived = true;  // batched requests under a rendezvous
    };
    std::vector<Request> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    std::size_t count(const std::string& kind) const {
        std::size_t n = 0;
        for (const Request& r : requests())
            if (r.kind == kind) ++n;
        return n;
    }

    // The history reply for an id.
    static TrendRecord trend(long long id) {
        return TrendRecord(5000 + id, {{100, id}, {200, id + 1}}, {{100, id * 2}});
    }

private:
    void record(const std::string& kind, std::vector<long long> ids, bool allArrived = true) {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(Request{kind, std::move(ids), allArrived});
    }

    template <class Entry>
    std::vector<Orvanta::RPC::RecursiveAttribute> answerBatch(const std::string& kind, const std::vector<RemoteId>& ids,
                                                              Entry entry) {
        std::vector<long long> numbers;
        for (const RemoteId& id : ids) numbers.push_back(id.asInt64());
        const bool allArrived = options_.rendezvous ? options_.rendezvous->arriveAndWait() : true;
        record(kind, numbers, allArrived);
        if (options_.failBatch) throw Orvanta::Communication::InvalidConfig(3);
        std::vector<Orvanta::RPC::RecursiveAttribute> entries;
        const long long n = static_cast<long long>(numbers.size()) + options_.batchEntriesDelta;
        for (long long i = 0; i < n; ++i) entries.push_back(entry(i < static_cast<long long>(numbers.size()) ? numbers[i] : 99));
        return entries;
    }

    Options options_;
    Orvanta::RPC::Server server_;
    unsigned short port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<Request> requests_;  // guarded by mutex_
};

}  // namespace rrtest

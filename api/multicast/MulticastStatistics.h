// The design the multicast statistics classes share: a local cache of one
// statistics object on the server, made there when the client object is
// constructed, filled by a snapshot command (one object at a time, or many
// objects of one class in one "/Batch" request) and removed there when the
// client object is finalised.
//
// A statistics class T derives from MulticastStatistics<T, Family>, where
// Family names what differs between the classes:
//
//   struct Family {
//       using Parent = ...;    // the object the statistics belong to: an
//                              // AbstractObject with getClient/getRemoteId
//       using Create = ...;    // answers the statistics object's id
//       using Destroy = ...;
//       using Snapshot = ...;  // answers one Multicast::StatisticsResult
//       static constexpr const char* kObjectName = "...";
//       static constexpr StatisticsFinalizeOrder kFinalizeOrder = ...;
//   };
//
// and T writes its counter getters with CounterGet and registers their
// attributes in a public RegisterAttributes(), which Initialize calls after
// registering "Refresh timestamp".
//
// Construction sends Create with the parent's id on the parent's
// connection, then one Snapshot, both waiting; an error of either leaves
// the constructor (a statistics object made by Create then stays on the
// server). Getters read only the cache of the last snapshot accepted and
// never ask the server; each snapshot replaces the whole counter map.
// Finalize sends Destroy and waits; its error leaves Finalize (the handle
// that releases the object logs it and deletes the object all the same).
// A batched refresh (API::Kestrix::ResultsRefresh) replaces the caches only
// once its whole reply has been decoded. One thread at a time; every
// refresh, the constructor and Finalize wait on the network.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <tuple>

#include "api/core/PrivateImpl.h"
#include "api/core/Proxy.h"
#include "api/results/RefreshableResult.h"
#include "communication/MulticastStatisticsCommands.h"
#include "rpc/ClientObject.h"

namespace API {

// When Finalize drops the cache: after the Destroy reply (the protocol
// statistics) or before sending Destroy (the session statistics).
enum class StatisticsFinalizeOrder { DestroyThenDiscard, DiscardThenDestroy };

namespace Detail {
// std::runtime_error "Key not found in stats: <code>".
[[noreturn]] void ThrowStatisticsKeyNotFound(std::int32_t code);
}  // namespace Detail

template <class T, class Family>
class MulticastStatistics : public AbstractRefreshableResult,
                            private RefreshableResultImpl<T, typename Family::Snapshot>,
                            public Orvanta::RPC::ClientObject<T>,
                            public proxy::Proxiable<T> {
public:
    using Parent = typename Family::Parent;
    using Refresher = RefreshableResultImpl<T, typename Family::Snapshot>;
    using Record = typename Family::Snapshot::result_type;
    using CounterId = typename Record::counter_id;

    ~MulticastStatistics() override = default;

    // AbstractObject::Initialize; when it yields true, registers "Refresh
    // timestamp" and T's counter attributes.
    bool Initialize() override {
        const bool initialized = AbstractObject::Initialize();
        if (initialized) {
            RegisterAttribute("Refresh timestamp", &MulticastStatistics::RefreshTimestampGet);
            static_cast<T&>(*this).RegisterAttributes();
        }
        return initialized;
    }

    // Sends Destroy with the object's id and waits; the cache is dropped
    // before or after it as Family::kFinalizeOrder says. A refused Destroy
    // leaves Finalize with its error.
    bool Finalize() override {
        if (Family::kFinalizeOrder == StatisticsFinalizeOrder::DiscardThenDestroy) impl_.Release();
        this->getClient().template do_send<typename Family::Destroy>(std::make_tuple(this->getRemoteId()));
        impl_.Release();
        return AbstractObject::Finalize();
    }

    // One Snapshot with the object's id, waiting; the cache changes only
    // when the reply decodes.
    void RefreshImpl() override {
        AcceptResult(
            this->getClient().template do_send<typename Family::Snapshot>(std::make_tuple(this->getRemoteId())));
    }

    // Server time of the last snapshot accepted, ns since the epoch; 0
    // until a snapshot carries one.
    std::int64_t RefreshTimestampGet() const { return impl_->refreshTimestamp; }

    // Takes a snapshot: its time stamp and its whole counter map.
    void AcceptResult(const Record& record) {
        Cache& cache = *impl_;
        cache.refreshTimestamp = record.refreshTimestamp;
        cache.counters = record.counters;
    }
    // Adds the object's id to a batched Snapshot request.
    void AppendToBatch(typename Refresher::batch_type& batch) const { batch.append(this->getRemoteId()); }

    // The batch refresher registered for T (see RefreshableResultImpl).
    using Refresher::BatchName;
    using Refresher::RefreshObjects;

protected:
    explicit MulticastStatistics(Parent& parent)
        : AbstractRefreshableResult(parent, Family::kObjectName),
          Orvanta::RPC::ClientObject<T>(
              parent.getClient(),
              parent.getClient().template do_send<typename Family::Create>(std::make_tuple(parent.getRemoteId()))),
          impl_(new Cache(*this, parent)) {
        MulticastStatistics::RefreshImpl();
    }

    // The cached value of `id`; std::runtime_error "Key not found in
    // stats: <code>" when the last snapshot did not carry it.
    std::int64_t CounterGet(CounterId id) const {
        const Cache& cache = *impl_;
        const auto found = cache.counters.find(id);
        if (found == cache.counters.end()) Detail::ThrowStatisticsKeyNotFound(static_cast<std::int32_t>(id));
        return found->second;
    }

    // The object the statistics were made for.
    Parent& StatisticsParentGet() const { return *impl_->parent; }

private:
    struct Cache {
        Cache(MulticastStatistics& self, Parent& parentObject) : owner(&self), parent(&parentObject) {}
        std::int64_t refreshTimestamp = 0;
        MulticastStatistics* owner;
        Parent* parent;
        typename Record::Counters counters;
    };

    PrivateImpl<T, Cache> impl_;
};

}  // namespace API

// The result refresh machinery shared by every result class.
//
// A result class T (a counter snapshot, a history, session information)
// derives from AbstractRefreshableResult and, privately, from
// RefreshableResultImpl<T, Cmd>, where Cmd is the command that fetches one
// object's result. T provides:
//   void AppendToBatch(typename RefreshableResultImpl<T, Cmd>::batch_type&);
//       adds the bound call for this object (its remote id, Cmd's further
//       arguments);
//   void AcceptResult(const typename Cmd::result_type&);
//       stores one decoded reply entry;
//   void RefreshImpl() override;
//       refreshes this object alone with one plain Cmd call
//       (RefreshSingle does that).
// Constructing a T registers its batch refresher for T's type.
// OwnerRefreshedResult<T, Cmd> supplies RefreshImpl and AppendToBatch
// for the common T whose Cmd carries only its owner's remote id, so such a
// T writes only AcceptResult.
//
// Detail::ResultsRefresh refreshes results of any classes on any
// connections: one batched request per connection and class, all sent
// before the first reply is waited for, the replies taken in the reverse
// order of sending. A class whose batched command the server does not list
// is refreshed object by object, waiting for each reply, while sending.
//
// Threads: the refresh runs on the calling thread and follows the object
// model's one-call-at-a-time rule; the registry is guarded and may be used
// from any thread. Every refresh waits on the network.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "api/core/AbstractObject.h"
#include "api/core/ConnectionOwner.h"
#include "api/core/Exception.h"
#include "api/results/ResultOwner.h"
#include "rpc/Client.h"
#include "rpc/Command.h"
#include "rpc/Logger.h"

namespace API {

class AbstractRefreshableResult;

// The kind of a result sample.
enum ResultDataType : int32_t { Cumulative = 0, Interval = 1 };

// "Cumulative", "Interval", or "ResultDataType(<n>)" for any other value.
std::ostream& operator<<(std::ostream& os, ResultDataType type);

class AbstractRefreshableResult : public AbstractObject {
public:
    using AbstractObject::AbstractObject;
};

// A refresh request in flight. Destroying it before AcceptResults abandons
// the request: its reply is discarded on arrival.
class AbstractAsyncResult {
public:
    virtual ~AbstractAsyncResult();
    // Waits for the reply and stores it into the results. Allowed once.
    virtual void AcceptResults() = 0;
};

namespace Detail {

// Nothing left to accept: the results were refreshed while sending.
class AsyncNoResult : public AbstractAsyncResult {
public:
    void AcceptResults() override;
};

// Refreshes results that all belong to one class and one connection.
using RefreshFunction = std::shared_ptr<AbstractAsyncResult> (*)(const Orvanta::RPC::Client&,
                                                                 const std::vector<AbstractRefreshableResult*>&);

// Stores the refresher of a result class, replacing an earlier one.
void RegisterRefreshFunction(std::type_index type, RefreshFunction function);
// The registered refresher, or null.
RefreshFunction GetRefreshFunction(std::type_index type);

// Refreshes results of one connection, class by class in the order in
// which the classes first appear, keeping the given order within a class.
// Returns the pending results in the order of sending; an empty list sends
// nothing. std::logic_error for a class without a refresher; a null result
// raises PrivateExceptions::NullPointerException before anything is sent.
std::vector<std::shared_ptr<AbstractAsyncResult>> RefreshResults(const Orvanta::RPC::Client& client,
                                                                  const std::vector<AbstractRefreshableResult*>& results);

// The connection a result belongs to: the first ancestor within 10 parent
// levels that is a ConnectionOwner; null when there is none.
ConnectionOwner* FindConnectionOwner(AbstractObject& result);

// The batched refresh behind API::Kestrix::ResultsRefresh: groups the
// results by connection (traffic servers first, each kind in ascending
// address order; a result without a connection is skipped), sends every
// group with RefreshResults, then accepts the pending results from the
// last sent to the first. The first failure ends the call and propagates;
// requests not yet accepted are abandoned. A null result raises
// PrivateExceptions::NullPointerException before anything is sent.
void ResultsRefresh(const std::vector<AbstractRefreshableResult*>& results);

// `result` seen as a T: std::bad_cast when it is not one,
// PrivateExceptions::NullPointerException when it is null.
template <class T>
T& ResultAs(AbstractRefreshableResult* result) {
    if (!result) throw PrivateExceptions::NullPointerException("AbstractRefreshableResult");
    return dynamic_cast<T&>(*result);
}

}  // namespace Detail

// What a batched reply with fewer records than results does to the results
// without a record. A result class declares its family's rule as a public
//   static constexpr ShortBatchReply shortBatchReply = ...;
// one that declares none refreshes the rest.
enum class ShortBatchReply {
    // Each is refreshed with its own request, after a WARNING line.
    RefreshRest,
    // They keep what they held; nothing more is sent.
    LeaveRest,
};

namespace Detail {

template <class T, class = void>
struct ShortBatchReplyOf : std::integral_constant<ShortBatchReply, ShortBatchReply::RefreshRest> {};
template <class T>
struct ShortBatchReplyOf<T, std::void_t<decltype(T::shortBatchReply)>>
    : std::integral_constant<ShortBatchReply, T::shortBatchReply> {};

}  // namespace Detail

// Batch refresher of result class T with refresh command Cmd; an empty,
// private base of T.
template <class T, class Cmd>
class RefreshableResultImpl {
public:
    using command_type = Cmd;
    using record_type = typename Cmd::result_type;
    using batch_type = Orvanta::Communication::Batch<Orvanta::Communication::Bound<Cmd>>;

    // A batched request in flight. Holds the results unowned: they must
    // live until AcceptResults has run or the object is dropped.
    class AsyncResult : public AbstractAsyncResult {
    public:
        AsyncResult(std::vector<AbstractRefreshableResult*> results,
                    Orvanta::RPC::Future<typename batch_type::result_type> pending)
            : results_(std::move(results)), pending_(std::move(pending)) {}

        // Waits for the reply (transport and server errors are raised here,
        // mapped as any reply of the connection) and hands entry n to result
        // n. A reply with more entries than results updates every result,
        // then raises std::out_of_range "<batch name>: reply holds N entries
        // for M requests". Results the reply has no entry for follow T's
        // ShortBatchReply rule. A second call raises std::future_error.
        void AcceptResults() override {
            const std::vector<record_type> records = pending_.get();
            const std::size_t accepted = std::min(records.size(), results_.size());
            for (std::size_t i = 0; i < accepted; ++i) Detail::ResultAs<T>(results_[i]).AcceptResult(records[i]);
            if (records.size() > results_.size()) {
                throw std::out_of_range(BatchName() + ": reply holds " + std::to_string(records.size()) +
                                        " entries for " + std::to_string(results_.size()) + " requests");
            }
            if (Detail::ShortBatchReplyOf<T>::value == ShortBatchReply::LeaveRest) return;
            if (records.size() < results_.size()) {
                ORVANTA_LOG(WARNING) << BatchName() << ": reply holds " << records.size() << " entries for "
                                     << results_.size() << " requests; refreshing the rest one by one";
            }
            for (std::size_t i = accepted; i < results_.size(); ++i) Detail::ResultAs<T>(results_[i]).Refresh();
        }

    private:
        std::vector<AbstractRefreshableResult*> results_;
        Orvanta::RPC::Future<typename batch_type::result_type> pending_;
    };

    // The wire name of the batched command: Cmd's name followed by "/Batch".
    static std::string BatchName() { return Orvanta::Communication::GetTypeName(Orvanta::RPC::Identity<batch_type>()); }

    // The registered refresher of T. When the server lists the batched
    // command: one deferred batched request for all results, returned as an
    // AsyncResult. Otherwise each result is refreshed at once with its own
    // requests (Refresh, descendants included) and an AsyncNoResult is
    // returned. std::bad_cast for a result that is not a T.
    static std::shared_ptr<AbstractAsyncResult> RefreshObjects(const Orvanta::RPC::Client& client,
                                                               const std::vector<AbstractRefreshableResult*>& results) {
        if (client.hasCommandImpl(BatchName())) {
            batch_type batch;
            for (AbstractRefreshableResult* result : results) Detail::ResultAs<T>(result).AppendToBatch(batch);
            auto pending = client.template do_send_async<batch_type>(batch.arguments());
            return std::make_shared<AsyncResult>(results, std::move(pending));
        }
        for (AbstractRefreshableResult* result : results) Detail::ResultAs<T>(result).Refresh();
        return std::make_shared<Detail::AsyncNoResult>();
    }

protected:
    RefreshableResultImpl() { Detail::RegisterRefreshFunction(std::type_index(typeid(T)), &RefreshObjects); }
    RefreshableResultImpl(const RefreshableResultImpl&) = default;
    RefreshableResultImpl& operator=(const RefreshableResultImpl&) = default;
    ~RefreshableResultImpl() = default;

    // One blocking Cmd call for `result` alone; the decoded reply goes to
    // its AcceptResult. Nothing is stored when the call fails.
    static void RefreshSingle(T& result, const Orvanta::RPC::Client& client,
                              const typename Cmd::argument_type& arguments) {
        result.AcceptResult(client.template do_send<Cmd>(arguments));
    }
};

// A result whose Cmd carries only its owner's remote id: the default single
// and batch refresh of such a result class T (derived from this base). The
// owner is reached through ResultOwner, whatever its class.
template <class T, class Cmd>
class OwnerRefreshedResult : public AbstractRefreshableResult, private RefreshableResultImpl<T, Cmd> {
public:
    using Refresher = RefreshableResultImpl<T, Cmd>;

    // One blocking Cmd call with the owner's id; the reply goes to T's
    // AcceptResult. Nothing is stored when the call fails.
    void RefreshImpl() override {
        Refresher::RefreshSingle(static_cast<T&>(*this), owner_.getClient(), std::make_tuple(owner_.getRemoteId()));
    }
    // Adds the owner's id to a batched request.
    void AppendToBatch(typename Refresher::batch_type& batch) const { batch.append(owner_.getRemoteId()); }

    ResultOwner& OwnerGet() const { return owner_; }

protected:
    // A result placed under `parent` in the tree whose commands name `owner`.
    OwnerRefreshedResult(AbstractObject& parent, ResultOwner& owner, const std::string& name)
        : AbstractRefreshableResult(parent, name), owner_(owner) {}
    // A result placed under its owner.
    template <class Owner, std::enable_if_t<std::is_base_of<AbstractObject, Owner>::value &&
                                                std::is_base_of<ResultOwner, Owner>::value,
                                            int> = 0>
    OwnerRefreshedResult(Owner& owner, const std::string& name) : OwnerRefreshedResult(owner, owner, name) {}

private:
    ResultOwner& owner_;
};

// A concrete class of the abstract result class Base bound to the refresh
// command Cmd, whose only argument is the result's own remote id (Base
// answers getClient and getRemoteId, for example through
// Orvanta::RPC::AbstractClientObject). Base provides
//   void setResult(const typename Cmd::result_type&);
// which stores one decoded reply. Each (Cmd, Base) pair is a class of its
// own, so results of one Base refreshed by different commands are batched
// apart. The constructor takes Base's arguments and sends nothing.
template <class Cmd, class Base>
class CommandBoundResult final : public Base, private RefreshableResultImpl<CommandBoundResult<Cmd, Base>, Cmd> {
public:
    using Refresher = RefreshableResultImpl<CommandBoundResult<Cmd, Base>, Cmd>;

    template <class... Args>
    explicit CommandBoundResult(Args&&... args) : Base(std::forward<Args>(args)...) {}

    // One blocking Cmd call with the result's id; nothing is stored when it
    // fails.
    void RefreshImpl() override {
        Refresher::RefreshSingle(*this, this->getClient(), std::make_tuple(this->getRemoteId()));
    }
    // Adds the result's id to a batched request.
    void AppendToBatch(typename Refresher::batch_type& batch) const { batch.append(this->getRemoteId()); }
    void AcceptResult(const typename Refresher::record_type& record) { this->setResult(record); }
};

}  // namespace API

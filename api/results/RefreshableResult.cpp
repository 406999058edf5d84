/*
 * Keeps a process-wide, mutex-guarded table from a result's dynamic class to its refresh function,
 * and refreshes lists of results in batches. ResultsRefresh walks up each result's parents to its
 * connection owner and groups the results by connection, traffic-server connections before
 * rendezvous ones. For each connection, RefreshResults splits its results by class and sends one
 * batch per class. The replies are accepted only after every batch is sent, in the reverse of
 * sending order. A result with no connection owner among its first ten ancestors is skipped
 * without error.
 */
#include "api/results/RefreshableResult.h"

#include <functional>
#include <map>
#include <mutex>
#include <unordered_map>

#include "api/core/Helpers.h"

namespace API {

std::ostream& operator<<(std::ostream& os, ResultDataType type) {
    switch (type) {
        case Cumulative:
            return os << "Cumulative";
        case Interval:
            return os << "Interval";
    }
    // A value outside the two enumerators prints its raw number, e.g. 2 prints
    // "ResultDataType(2)".
    return os << "ResultDataType(" << static_cast<int>(type) << ")";
}

AbstractAsyncResult::~AbstractAsyncResult() = default;

namespace Detail {

namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<std::type_index, RefreshFunction> functions;  // guarded by mutex
};

Registry& GetRegistry() {
    static Registry registry;
    return registry;
}

constexpr int kMaxOwnerLevels = 10;

void RejectNulls(const std::vector<AbstractRefreshableResult*>& results) {
    for (AbstractRefreshableResult* result : results) {
        if (!result) throw PrivateExceptions::NullPointerException("AbstractRefreshableResult");
    }
}

// One connection's results, keyed by the address of the whole connection
// object.
struct Group {
    ConnectionOwner* owner = nullptr;
    std::vector<AbstractRefreshableResult*> results;
};
using Groups = std::map<const void*, Group, std::less<const void*>>;

}  // namespace

void AsyncNoResult::AcceptResults() {}

void RegisterRefreshFunction(std::type_index type, RefreshFunction function) {
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Registering a class again replaces its earlier function.
    registry.functions[type] = function;
}

RefreshFunction GetRefreshFunction(std::type_index type) {
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto it = registry.functions.find(type);
    return it == registry.functions.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<AbstractAsyncResult>> RefreshResults(const Orvanta::RPC::Client& client,
                                                                  const std::vector<AbstractRefreshableResult*>& results) {
    std::vector<std::shared_ptr<AbstractAsyncResult>> pending;
    // An empty list sends nothing and returns no pending replies, before any null check.
    if (results.empty()) return pending;
    RejectNulls(results);

    std::vector<std::type_index> order;
    std::unordered_map<std::type_index, std::vector<AbstractRefreshableResult*>> byClass;
    for (AbstractRefreshableResult* result : results) {
        const std::type_index type(typeid(*result));
        // emplace inserts only on a class's first appearance, so `order` keeps first-seen order:
        // results A1, B1, A2 give batches {A1, A2} then {B1}.
        auto inserted = byClass.emplace(type, std::vector<AbstractRefreshableResult*>());
        if (inserted.second) order.push_back(type);
        inserted.first->second.push_back(result);
    }
    // Every class is looked up before anything is sent.
    std::vector<RefreshFunction> functions;
    for (const std::type_index& type : order) {
        RefreshFunction function = GetRefreshFunction(type);
        if (!function) throw std::logic_error("No refresh function registered for " + Demangle(type.name()));
        functions.push_back(function);
    }
    // Each function gets the whole batch of its class and returns one pending reply for it.
    for (std::size_t i = 0; i < order.size(); ++i) pending.push_back(functions[i](client, byClass[order[i]]));
    return pending;
}

ConnectionOwner* FindConnectionOwner(AbstractObject& result) {
    AbstractObject* ancestor = result.ParentGet();
    // Checks the parent through the tenth ancestor; the result itself is never tested.
    for (int level = 1; ancestor && level <= kMaxOwnerLevels; ++level) {
        if (ConnectionOwner* owner = dynamic_cast<ConnectionOwner*>(ancestor)) return owner;
        ancestor = ancestor->ParentGet();
    }
    return nullptr;
}

void ResultsRefresh(const std::vector<AbstractRefreshableResult*>& results) {
    RejectNulls(results);
    Groups traffic;
    Groups rendezvous;
    for (AbstractRefreshableResult* result : results) {
        ConnectionOwner* owner = FindConnectionOwner(*result);
        if (!owner) continue;
        Groups& groups = owner->ConnectionKindGet() == ConnectionOwner::Kind::TrafficServer ? traffic : rendezvous;
        // The cast to const void* gives the most-derived object's address, so one connection
        // reached through different base subobjects still forms one group. Within a kind, groups
        // run in address order.
        Group& group = groups[dynamic_cast<const void*>(owner)];
        group.owner = owner;
        group.results.push_back(result);
    }

    std::vector<std::shared_ptr<AbstractAsyncResult>> pending;
    for (const Groups* groups : {&traffic, &rendezvous}) {
        for (const auto& entry : *groups) {
            std::vector<std::shared_ptr<AbstractAsyncResult>> sent =
                RefreshResults(entry.second.owner->getClient(), entry.second.results);
            pending.insert(pending.end(), sent.begin(), sent.end());
        }
    }
    // If one AcceptResults throws, the replies sent earlier stay unaccepted.
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) (*it)->AcceptResults();
}

}  // namespace Detail
}  // namespace API

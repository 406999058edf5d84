// The objects a simulated server holds, by remote id: those of its
// inventory and those that clients create. Each kind of object is a class
// derived from Object, declared by its area (core/Inventory.h for the
// inventory); create commands add one and hand its id to the client,
// destroy commands remove it.
//
// A request naming an id that is not in the store, or that names an object
// of another kind, is answered with the server error InvalidConfig
// ("no object with remote id 7", "remote id 7 is of kind Port, not Interface"),
// as a server rejects a reference it cannot resolve.
//
// The store also keeps its objects by class and by owner, so that all<T>()
// costs what there is of T and ownedBy<T>() what the owner holds, however
// large the rest of the world.
//
// Loop thread only (all<T>() fills a cache of the store's).
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "rpc/RemoteId.h"

namespace kestrix {
namespace testserver {

class Object {
public:
    virtual ~Object() = default;
    // The kind's name, for messages ("Port", "Interface").
    virtual const char* kind() const = 0;

    const Orvanta::RPC::RemoteId& id() const { return id_; }
    // The object it belongs to (a port, an HTTP client); empty for none.
    const Orvanta::RPC::RemoteId& owner() const { return owner_; }

private:
    friend class ObjectStore;
    Orvanta::RPC::RemoteId id_;
    Orvanta::RPC::RemoteId owner_;
};

class ObjectStore {
public:
    // Adds under the next integer id not in use (1, 2, ...) and returns it.
    Orvanta::RPC::RemoteId add(std::shared_ptr<Object> object);
    // Adds under a given id; std::logic_error when it is taken.
    void add(const Orvanta::RPC::RemoteId& id, std::shared_ptr<Object> object);
    // Adds as a dependent of `owner`, which must be in the store
    // (InvalidConfig otherwise), and returns the new id.
    Orvanta::RPC::RemoteId add(std::shared_ptr<Object> object, const Orvanta::RPC::RemoteId& owner);
    // Removes the object and, in turn, every object that belongs to it;
    // InvalidConfig when there is none.
    void remove(const Orvanta::RPC::RemoteId& id);

    // The object or null.
    std::shared_ptr<Object> find(const Orvanta::RPC::RemoteId& id) const;

    // The object as T; InvalidConfig when absent or of another kind.
    template <class T>
    std::shared_ptr<T> get(const Orvanta::RPC::RemoteId& id) const {
        std::shared_ptr<Object> object = require(id);
        std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(object);
        if (!typed) wrongKind(*object, T::kKind);
        return typed;
    }

    // The objects of these ids as T, in order; InvalidConfig as get() for
    // the first id that is absent or of another kind.
    template <class T>
    std::vector<std::shared_ptr<T>> getEach(const std::vector<Orvanta::RPC::RemoteId>& ids) const {
        std::vector<std::shared_ptr<T>> found;
        found.reserve(ids.size());
        for (const Orvanta::RPC::RemoteId& id : ids) found.push_back(get<T>(id));
        return found;
    }

    // Every object of kind T (its class or one derived from it), in id
    // order.
    template <class T>
    std::vector<std::shared_ptr<T>> all() const {
        const std::vector<const Bucket*>& buckets = bucketsOf(typeid(T), &IsA<T>);
        std::vector<std::shared_ptr<T>> found;
        for (const Bucket* bucket : buckets) {
            for (const auto& entry : *bucket) found.push_back(std::dynamic_pointer_cast<T>(entry.second));
        }
        if (buckets.size() > 1) {
            std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a->id() < b->id(); });
        }
        return found;
    }

    // The objects of kind T that belong to `owner` (not to its dependents),
    // in id order.
    template <class T>
    std::vector<std::shared_ptr<T>> ownedBy(const Orvanta::RPC::RemoteId& owner) const {
        std::vector<std::shared_ptr<T>> found;
        const auto dependents = owned_.find(owner);
        if (dependents == owned_.end()) return found;
        for (const Orvanta::RPC::RemoteId& id : dependents->second) {
            if (auto typed = std::dynamic_pointer_cast<T>(objects_.at(id))) found.push_back(std::move(typed));
        }
        return found;
    }

    // The objects of `ids` that are still here as a T and that `keep`
    // (called with each, in id order) keeps; the other ids leave `ids`.
    template <class T, class Keep>
    std::vector<std::shared_ptr<T>> kept(std::set<Orvanta::RPC::RemoteId>& ids, Keep keep) const {
        std::vector<std::shared_ptr<T>> found;
        for (auto id = ids.begin(); id != ids.end();) {
            auto typed = std::dynamic_pointer_cast<T>(find(*id));
            if (typed && keep(*typed)) {
                found.push_back(std::move(typed));
                ++id;
            } else {
                id = ids.erase(id);
            }
        }
        return found;
    }

    std::size_t size() const { return objects_.size(); }

private:
    // The objects of one class, by id.
    using Bucket = std::map<Orvanta::RPC::RemoteId, std::shared_ptr<Object>>;
    using IsAFunction = bool (*)(const Object&);

    template <class T>
    static bool IsA(const Object& object) {
        return dynamic_cast<const T*>(&object) != nullptr;
    }

    // The buckets whose class is `wanted` or derives from it.
    const std::vector<const Bucket*>& bucketsOf(const std::type_info& wanted, IsAFunction isA) const;

    std::shared_ptr<Object> require(const Orvanta::RPC::RemoteId& id) const;
    [[noreturn]] static void wrongKind(const Object& object, const char* wanted);

    std::map<Orvanta::RPC::RemoteId, std::shared_ptr<Object>> objects_;
    // By the object's own class; a bucket goes when its last object does.
    std::unordered_map<std::type_index, Bucket> byClass_;
    // Owner -> its dependents.
    std::map<Orvanta::RPC::RemoteId, std::set<Orvanta::RPC::RemoteId>> owned_;
    // Wanted class -> its buckets; cleared whenever a bucket comes or goes.
    mutable std::unordered_map<std::type_index, std::vector<const Bucket*>> bucketsOf_;
    long long nextId_ = 1;
};

}  // namespace testserver
}  // namespace kestrix

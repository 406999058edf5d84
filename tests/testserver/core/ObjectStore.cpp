/*
 * Keeps each object by remote id in objects_ and mirrors it in two indexes: byClass_, with one
 * bucket per dynamic class, and owned_, which maps an owner to its direct dependents. add and
 * remove update all three together. Any bucket that appears or vanishes clears bucketsOf_, the
 * per-wanted-class bucket list that all<T>() reads. require and wrongKind turn a missing id or a
 * wrong kind into InvalidConfig.
 */
#include "core/ObjectStore.h"

#include <stdexcept>

#include "core/Errors.h"

namespace kestrix {
namespace testserver {

namespace RPC = Orvanta::RPC;

RPC::RemoteId ObjectStore::add(std::shared_ptr<Object> object) {
    while (objects_.count(RPC::RemoteId(nextId_)) != 0) ++nextId_;
    const RPC::RemoteId id(nextId_++);
    add(id, std::move(object));
    return id;
}

void ObjectStore::add(const RPC::RemoteId& id, std::shared_ptr<Object> object) {
    if (!id.hasValue() || !object) throw std::logic_error("ObjectStore::add: no id or no object");
    if (objects_.count(id) != 0) throw std::logic_error("remote id " + id.toString() + " is already in use");
    object->id_ = id;
    const Object& added = *object;
    // typeid of the referenced object gives its dynamic class, so an Apple passed as an Object
    // pointer still lands in the Apple bucket.
    Bucket& bucket = byClass_[std::type_index(typeid(added))];
    // A bucket that is empty here was just created, and cached lists built without it would leave
    // its objects out of all<T>().
    if (bucket.empty()) bucketsOf_.clear();
    bucket.emplace(id, object);
    if (object->owner_.hasValue()) owned_[object->owner_].insert(id);
    objects_.emplace(id, std::move(object));
}

RPC::RemoteId ObjectStore::add(std::shared_ptr<Object> object, const RPC::RemoteId& owner) {
    // Checked before anything changes, so an unknown owner leaves the store as it was.
    require(owner);
    if (object) object->owner_ = owner;
    return add(std::move(object));
}

void ObjectStore::remove(const RPC::RemoteId& id) {
    require(id);
    std::vector<RPC::RemoteId> gone{id};
    // Breadth first: each id's dependents are appended and its owned_ entry erased, so removing 1,
    // which owns 3, which owns 5, collects 1, 3, 5.
    for (std::size_t i = 0; i < gone.size(); ++i) {
        const auto dependents = owned_.find(gone[i]);
        if (dependents == owned_.end()) continue;
        gone.insert(gone.end(), dependents->second.begin(), dependents->second.end());
        owned_.erase(dependents);
    }
    for (const RPC::RemoteId& each : gone) {
        const auto found = objects_.find(each);
        const Object& object = *found->second;
        if (object.owner_.hasValue()) {
            // The owner may already be missing from owned_, because its entry was erased above
            // when the owner is part of this same removal.
            const auto siblings = owned_.find(object.owner_);
            if (siblings != owned_.end() && siblings->second.erase(each) != 0 && siblings->second.empty()) {
                owned_.erase(siblings);
            }
        }
        const auto bucket = byClass_.find(std::type_index(typeid(object)));
        bucket->second.erase(each);
        if (bucket->second.empty()) {
            byClass_.erase(bucket);
            bucketsOf_.clear();
        }
        objects_.erase(found);
    }
}

const std::vector<const ObjectStore::Bucket*>& ObjectStore::bucketsOf(const std::type_info& wanted,
                                                                     IsAFunction isA) const {
    // Built once per wanted class and reused until an add or remove clears bucketsOf_.
    const auto [cached, made] = bucketsOf_.try_emplace(std::type_index(wanted));
    if (made) {
        // Every bucket holds at least one object, which tells its class.
        for (const auto& entry : byClass_) {
            if (isA(*entry.second.begin()->second)) cached->second.push_back(&entry.second);
        }
    }
    return cached->second;
}

std::shared_ptr<Object> ObjectStore::find(const RPC::RemoteId& id) const {
    auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : it->second;
}

std::shared_ptr<Object> ObjectStore::require(const RPC::RemoteId& id) const {
    std::shared_ptr<Object> object = find(id);
    if (!object) Raise<Orvanta::Communication::InvalidConfig>("no object with remote id " + id.toString());
    return object;
}

void ObjectStore::wrongKind(const Object& object, const char* wanted) {
    Raise<Orvanta::Communication::InvalidConfig>("remote id " + object.id().toString() + " is of kind " +
                                                 object.kind() + ", not " + std::string(wanted));
}

}  // namespace testserver
}  // namespace kestrix

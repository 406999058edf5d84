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
    objects_.emplace(id, std::move(object));
}

RPC::RemoteId ObjectStore::add(std::shared_ptr<Object> object, const RPC::RemoteId& owner) {
    require(owner);
    if (object) object->owner_ = owner;
    return add(std::move(object));
}

void ObjectStore::remove(const RPC::RemoteId& id) {
    require(id);
    std::vector<RPC::RemoteId> gone{id};
    for (std::size_t i = 0; i < gone.size(); ++i) {
        for (const auto& entry : objects_) {
            if (entry.second->owner_.hasValue() && entry.second->owner_ == gone[i]) gone.push_back(entry.first);
        }
    }
    for (const RPC::RemoteId& each : gone) objects_.erase(each);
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

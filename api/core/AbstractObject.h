// Base of every client object.
//
// An object is constructed under its owner (which becomes its tree parent),
// wrapped at once in the owner's ChildObject handle, then initialised; it
// is finalised and deleted when the last handle releases it (ChildObject.h).
// Initialize and Finalize of a derived class call the base versions.
//
// Objects take no locks: the scripting host calls into one tree from one
// thread at a time. Refresh and DescriptionGet may wait on the network
// (through the RefreshImpl of remote results and attribute getters).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "api/core/CountedInstance.h"
#include "api/core/MetaData.h"
#include "api/core/WithBackReference.h"

namespace API {

enum DescriptionFormat : int32_t { PlainText = 0 };

class AbstractObject : public MetaData, public WithBackReference, public CountedInstance {
public:
    // `parent` null only for a tree root.
    AbstractObject(AbstractObject* parent, const std::string& name);
    AbstractObject(AbstractObject& parent, const std::string& name);
    AbstractObject(const AbstractObject&) = delete;
    AbstractObject& operator=(const AbstractObject&) = delete;
    ~AbstractObject() override;

    // Completes the set-up once the object sits in its owner's handle. The
    // base does nothing and returns true.
    virtual bool Initialize() = 0;
    // Releases the object's own children and state before deletion; runs
    // once, from the handle's release. The base does nothing and returns true.
    virtual bool Finalize() = 0;

    // The parent as a client object; null at the root.
    AbstractObject* ParentGet();
    const AbstractObject* ParentGet() const;

    // RefreshImpl of this object, then Refresh of every child in list order.
    // The first exception ends the walk and propagates. std::bad_cast for a
    // child that is not an AbstractObject.
    void Refresh();

    // Refresh, then the plain-text description of this subtree.
    std::string DescriptionGet(DescriptionFormat format = PlainText);

    // Fetches this object's own state from its server; the base does nothing.
    virtual void RefreshImpl();

    // Unique and increasing over the process's life, from 0.
    std::int32_t ObjectIdGet() const { return objectId_; }

private:
    static std::atomic<std::int32_t> sObjectId;
    const std::int32_t objectId_;
};

}  // namespace API

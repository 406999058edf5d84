/*
 * Gives each object a process-wide id and a place in the MetaData tree under its parent.
 * Initialize and Finalize succeed by default. Refresh runs the object's own RefreshImpl, then
 * refreshes each child depth-first. DescriptionGet refreshes the subtree, then prints it as plain
 * text.
 */
#include "api/core/AbstractObject.h"

#include <sstream>
#include <typeinfo>
#include <vector>

#include "api/core/MetaDataPrinter.h"

namespace API {

// fetch_add hands out 0, 1, 2, … so ids stay distinct across threads.
std::atomic<std::int32_t> AbstractObject::sObjectId{0};

AbstractObject::AbstractObject(AbstractObject* parent, const std::string& name)
    : MetaData(parent, name), objectId_(sObjectId.fetch_add(1)) {}

AbstractObject::AbstractObject(AbstractObject& parent, const std::string& name)
    : AbstractObject(&parent, name) {}

AbstractObject::~AbstractObject() = default;

bool AbstractObject::Initialize() { return true; }

bool AbstractObject::Finalize() { return true; }

void AbstractObject::RefreshImpl() {}

// Null when there is no parent or it is not an AbstractObject.
AbstractObject* AbstractObject::ParentGet() { return dynamic_cast<AbstractObject*>(GetMetaDataParent()); }

const AbstractObject* AbstractObject::ParentGet() const {
    return dynamic_cast<const AbstractObject*>(GetMetaDataParent());
}

void AbstractObject::Refresh() {
    RefreshImpl();
    // By position, re-reading the length: a refresh may add children here
    // (a snapshot creating its owner's history, say).
    const std::vector<MetaData*>& children = GetMetaDataChildren();
    for (std::size_t i = 0; i < children.size(); ++i) {
        // The reference cast throws std::bad_cast on a child that is not an AbstractObject.
        dynamic_cast<AbstractObject&>(*children[i]).Refresh();
    }
}

std::string AbstractObject::DescriptionGet(DescriptionFormat) {
    // Refreshed first so the printed values are current.
    Refresh();
    std::ostringstream os;
    MetaDataPlainTextPrinter(this, 0).print(os);
    return os.str();
}

}  // namespace API

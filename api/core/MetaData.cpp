/*
 * Implements the tree bookkeeping: nodes join and leave their parent's child list. listings_
 * counts the lists a node is in, so registration can skip the duplicate search.
 */
#include "api/core/MetaData.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace API {

MetaData::MetaData(MetaData* parent, const std::string& name) : parent_(parent), name_(name) {
    if (parent_) parent_->RegisterChild(this);
}

MetaData::~MetaData() {
    if (parent_) parent_->UnregisterChild(this);
    // Children that outlive this node (objects a script owns) lose their
    // parent instead of keeping a dangling one.
    for (MetaData* child : children_) {
        child->parent_ = nullptr;
        --child->listings_;
    }
}

void MetaData::RegisterChild(MetaData* child) {
    // A node in no list cannot be a duplicate, so the linear search runs only when listings_ is
    // non-zero.
    if (child->listings_ != 0 && std::find(children_.begin(), children_.end(), child) != children_.end())
        throw std::runtime_error("RegisterChild: object already registered.");
    children_.push_back(child);
    ++child->listings_;
}

void MetaData::UnregisterChild(MetaData* child) {
    auto it = std::find(children_.rbegin(), children_.rend(), child);
    if (it == children_.rend()) return;
    // std::next(it).base() is the forward iterator to the found element; e.g. with children a, b,
    // c, finding c gives end()-1.
    children_.erase(std::next(it).base());
    --child->listings_;
}

void MetaData::RegisterAttributeImpl(const std::string& name, AttributeGetter getter) {
    // operator[] creates or overwrites, so a repeated name replaces the earlier getter.
    attributes_[name] = std::move(getter);
}

void MetaData::UnregisterAttribute(const std::string& name) { attributes_.erase(name); }

}  // namespace API

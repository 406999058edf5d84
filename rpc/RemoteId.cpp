/*
 * Implements server object ids as a shared pointer to one of two immutable value objects, integer
 * or text. Each value object prints, orders, compares and packs its own kind. The free operators
 * handle the no-value case themselves and otherwise call the left operand's virtual methods.
 * Packing uses the RecursiveAttribute converters: one id becomes a one-element INT64 or STRING
 * node, a list becomes one node whose kind follows the first id, and unpacking reverses both.
 */
#include "rpc/RemoteId.h"

#include <ostream>
#include <stdexcept>
#include <typeinfo>

namespace Orvanta {
namespace RPC {

// Integer ids sort after text ids, so a value object knows its rank.
template <>
class RemoteId::Impl<long long> final : public RemoteId::ImplBase {
public:
    explicit Impl(long long v) : ImplBase(Kind::Int64), value(v) {}
    std::string toString() const override { return std::to_string(value); }
    // Less only than a larger integer id; against a text id it returns false.
    bool less_than(const ImplBase& other) const override {
        // Text ids sort before integer ids.
        return other.kind == Kind::Int64 && value < static_cast<const Impl&>(other).value;
    }
    // Equality needs the same kind, so 5 and "5" differ.
    bool equal_to(const ImplBase& other) const override {
        return other.kind == Kind::Int64 && value == static_cast<const Impl&>(other).value;
    }
    RecursiveAttribute pack() const override { return Pack(value); }
    // Each id goes through asInt64, which throws std::bad_cast for a text id or an id without a
    // value, so a mixed list fails.
    RecursiveAttribute pack_many(const std::vector<RemoteId>& ids) const override {
        std::vector<long long> values;
        values.reserve(ids.size());
        for (const RemoteId& id : ids) values.push_back(id.asInt64());
        return RecursiveAttribute(std::move(values));
    }
    const long long value;
};

template <>
class RemoteId::Impl<std::string> final : public RemoteId::ImplBase {
public:
    explicit Impl(std::string v) : ImplBase(Kind::String), value(std::move(v)) {}
    std::string toString() const override { return value; }
    // Every integer id is greater than a text id; between texts, for example, "ab" < "abc" < "b".
    bool less_than(const ImplBase& other) const override {
        // std::string compares its bytes as unsigned char.
        return other.kind == Kind::Int64 || value < static_cast<const Impl&>(other).value;
    }
    bool equal_to(const ImplBase& other) const override {
        return other.kind == Kind::String && value == static_cast<const Impl&>(other).value;
    }
    RecursiveAttribute pack() const override { return Pack(value); }
    // asString throws std::bad_cast for an integer id or an id without a value.
    RecursiveAttribute pack_many(const std::vector<RemoteId>& ids) const override {
        std::vector<std::string> values;
        values.reserve(ids.size());
        for (const RemoteId& id : ids) values.push_back(id.asString());
        return RecursiveAttribute(std::move(values));
    }
    const std::string value;
};

// The value object is const and never changes after construction, so copies of the id can share
// it.
RemoteId::RemoteId(long long value) : impl_(std::make_shared<const Impl<long long>>(value)) {}
RemoteId::RemoteId(std::string value) : impl_(std::make_shared<const Impl<std::string>>(std::move(value))) {}

// isInt64 and isString are both false for an id without a value.
bool RemoteId::isInt64() const { return impl_ && impl_->kind == ImplBase::Kind::Int64; }
bool RemoteId::isString() const { return impl_ && impl_->kind == ImplBase::Kind::String; }

long long RemoteId::asInt64() const {
    if (!isInt64()) throw std::bad_cast();
    return static_cast<const Impl<long long>&>(*impl_).value;
}

std::string RemoteId::asString() const {
    if (!isString()) throw std::bad_cast();
    return static_cast<const Impl<std::string>&>(*impl_).value;
}

std::string RemoteId::toString() const { return impl_ ? impl_->toString() : "RemoteId()"; }

RecursiveAttribute RemoteId::pack() const {
    if (!impl_) throw std::logic_error("Cannot pack a RemoteId without a value.");
    return impl_->pack();
}

// Ids without a value sort first: (none, x) is less for any x that has a value, and (none, none)
// is not.
bool operator<(const RemoteId& a, const RemoteId& b) {
    if (!a.impl_ || !b.impl_) return !a.impl_ && b.impl_;
    return a.impl_->less_than(*b.impl_);
}

bool operator==(const RemoteId& a, const RemoteId& b) {
    if (!a.impl_ || !b.impl_) return !a.impl_ && !b.impl_;
    // The same value object makes the virtual comparison unnecessary.
    return a.impl_ == b.impl_ || a.impl_->equal_to(*b.impl_);
}

std::ostream& operator<<(std::ostream& os, const RemoteId& id) { return os << id.toString(); }

RecursiveAttribute Pack(const RemoteId& id) { return id.pack(); }

// elements<T> returns null on a kind mismatch, so INT32 [7] gives an id without a value, while
// INT64 [] throws std::out_of_range; out is assigned only at the end of each branch.
void Unpack(const RecursiveAttribute& a, RemoteId& out) {
    if (a.isEmpty()) Detail::ThrowEmpty();
    if (auto* v = a.elements<long long>()) {
        if (v->empty()) Detail::ThrowNoElement();
        out = RemoteId(v->front());
    } else if (auto* s = a.elements<std::string>()) {
        if (s->empty()) Detail::ThrowNoElement();
        out = RemoteId(s->front());
    } else {
        out = RemoteId();
    }
}

RecursiveAttribute Pack(const std::vector<RemoteId>& ids) {
    // An empty list gives the default INT32 node with no elements, and unpacking it into a vector
    // appends nothing.
    if (ids.empty()) return RecursiveAttribute();
    // The first id's value object chooses the node kind through pack_many.
    if (!ids.front().hasValue()) throw std::logic_error("Cannot pack a RemoteId without a value.");
    return ids.front().impl_->pack_many(ids);
}

// Appends without clearing out, and reserve counts the entries already there; a node of another
// kind appends nothing and does not throw.
void Unpack(const RecursiveAttribute& a, std::vector<RemoteId>& out) {
    if (a.isEmpty()) Detail::ThrowEmpty();
    if (auto* v = a.elements<long long>()) {
        out.reserve(out.size() + v->size());
        for (long long n : *v) out.emplace_back(n);
    } else if (auto* s = a.elements<std::string>()) {
        out.reserve(out.size() + s->size());
        for (const std::string& t : *s) out.emplace_back(t);
    }
}

}  // namespace RPC
}  // namespace Orvanta

/*
 * Implements the reference-counted value tree and the Pack and Unpack converters between C++
 * values and tree nodes. Each handle points at one immutable node; copies share the node, and the
 * handle that drops the count from 1 to 0 destroys it. Size and equality use the visitor path:
 * visit wraps a stack visitor, and the node's virtual apply calls the overload for its own element
 * vector. Pack wraps a scalar as a one-element vector of the matching kind, and Unpack reads
 * through checkedElements, so failures are raised in the order empty value, wrong kind, no
 * element.
 */
#include "rpc/RecursiveAttribute.h"

#include <cstring>
#include <stdexcept>
#include <typeinfo>

namespace Orvanta {
namespace RPC {

namespace Detail {
// Shared by checkedElements, First and the RemoteId Unpack forms, so each failure raises the same
// exception type and text wherever it occurs.
void ThrowEmpty() { throw std::runtime_error("Tried to read from empty RecursiveAttribute."); }
void ThrowBadCast() { throw std::bad_cast(); }
// Calling at(0) on the empty vector makes the standard library throw its own std::out_of_range.
void ThrowNoElement() {
    // The message of the standard vector's range check at index 0.
    std::vector<int> none;
    (void)none.at(0);
    throw std::out_of_range("vector::_M_range_check");
}
}  // namespace Detail

// A default handle is not empty: it owns a fresh INT32 node with no elements and a count of 1.
RecursiveAttribute::RecursiveAttribute() : node_(new Impl<int>({})) {}
RecursiveAttribute::RecursiveAttribute(std::vector<int> v) : node_(new Impl<int>(std::move(v))) {}
RecursiveAttribute::RecursiveAttribute(std::vector<long long> v) : node_(new Impl<long long>(std::move(v))) {}
RecursiveAttribute::RecursiveAttribute(std::vector<double> v) : node_(new Impl<double>(std::move(v))) {}
RecursiveAttribute::RecursiveAttribute(std::vector<std::string> v) : node_(new Impl<std::string>(std::move(v))) {}
RecursiveAttribute::RecursiveAttribute(std::vector<RecursiveAttribute> v)
    : node_(new Impl<RecursiveAttribute>(std::move(v))) {}

// Assigning a handle that shares the same node does nothing, and this also covers self-assignment;
// otherwise the new node is acquired before the old one is released.
RecursiveAttribute& RecursiveAttribute::operator=(const RecursiveAttribute& other) noexcept {
    if (node_ != other.node_) {
        other.acquire();
        release();
        node_ = other.node_;
    }
    return *this;
}

// Takes the pointer without changing any count, and other is left empty.
RecursiveAttribute& RecursiveAttribute::operator=(RecursiveAttribute&& other) noexcept {
    if (this != &other) {
        release();
        node_ = other.node_;
        other.node_ = nullptr;
    }
    return *this;
}

void RecursiveAttribute::release() noexcept {
    // acq_rel on the decrement makes every earlier use of the node through other handles happen
    // before the destroy on the thread that takes the count from 1 to 0; clearing node_ afterwards
    // makes a second release harmless.
    if (node_ && node_->count_.fetch_sub(1, std::memory_order_acq_rel) == 1) node_->destroy();
    node_ = nullptr;
}

namespace {
// One generic operator() serves all five vector types; for a LIST it counts direct children, not
// leaves.
struct SizeVisitor {
    std::size_t n = 0;
    template <class V>
    void operator()(const V& v) { n = v.size(); }
};

// Equality needs the same kind, since elements<T> returns null on a mismatch, and equal element
// vectors; for LIST, vector == compares the children with operator== recursively.
struct EqualVisitor {
    const RecursiveAttribute& other;
    bool equal = false;
    template <class T>
    void operator()(const std::vector<T>& v) {
        const std::vector<T>* w = other.elements<T>();
        equal = w != nullptr && *w == v;
    }
    // This non-template overload is chosen for doubles. memcmp compares bits, so a NaN equals the
    // same NaN while 0.0 and -0.0 differ; empty vectors skip memcmp.
    void operator()(const std::vector<double>& v) {
        const std::vector<double>* w = other.elements<double>();
        equal = w != nullptr && w->size() == v.size() &&
                (v.empty() || std::memcmp(v.data(), w->data(), v.size() * sizeof(double)) == 0);
    }
};
}  // namespace

std::size_t RecursiveAttribute::size() const {
    SizeVisitor v;
    visit(v);
    return v.n;
}

bool operator==(const RecursiveAttribute& a, const RecursiveAttribute& b) {
    // Checked first, so kind() and visit never run on a null node; empty handles equal only each
    // other.
    if (a.isEmpty() || b.isEmpty()) return a.isEmpty() && b.isEmpty();
    // A shared node makes the deep comparison unnecessary.
    if (a.node() == b.node()) return true;
    EqualVisitor v{b};
    a.visit(v);
    return v.equal;
}

// A value outside the five enumerators yields "UNKNOWN".
const char* ToString(RecursiveAttribute::Kind kind) {
    switch (kind) {
        case RecursiveAttribute::Kind::LIST: return "LIST";
        case RecursiveAttribute::Kind::INT32: return "INT32";
        case RecursiveAttribute::Kind::INT64: return "INT64";
        case RecursiveAttribute::Kind::DOUBLE: return "DOUBLE";
        case RecursiveAttribute::Kind::STRING: return "STRING";
    }
    return "UNKNOWN";
}

// ---- Pack -------------------------------------------------------------------

RecursiveAttribute Pack(int value) { return RecursiveAttribute(std::vector<int>{value}); }
// A bool travels as INT32 1 or 0, and Unpack into bool reads any nonzero value as true.
RecursiveAttribute Pack(bool value) { return RecursiveAttribute(std::vector<int>{value ? 1 : 0}); }
RecursiveAttribute Pack(long value) { return RecursiveAttribute(std::vector<long long>{value}); }
RecursiveAttribute Pack(long long value) { return RecursiveAttribute(std::vector<long long>{value}); }
RecursiveAttribute Pack(double value) { return RecursiveAttribute(std::vector<double>{value}); }
RecursiveAttribute Pack(const char* value) { return RecursiveAttribute(std::vector<std::string>{std::string(value)}); }
RecursiveAttribute Pack(const std::string& value) { return RecursiveAttribute(std::vector<std::string>{value}); }
RecursiveAttribute Pack(std::string&& value) {
    std::vector<std::string> v;
    v.push_back(std::move(value));
    return RecursiveAttribute(std::move(v));
}
// All bytes form one STRING element, so an empty buffer gives one empty string; Unpack into bytes
// then still finds element 0.
RecursiveAttribute Pack(const std::vector<unsigned char>& bytes) {
    std::vector<std::string> v;
    v.emplace_back(bytes.begin(), bytes.end());
    return RecursiveAttribute(std::move(v));
}
RecursiveAttribute Pack(const std::vector<int>& v) { return RecursiveAttribute(v); }
RecursiveAttribute Pack(std::vector<int>&& v) { return RecursiveAttribute(std::move(v)); }
RecursiveAttribute Pack(const std::vector<long long>& v) { return RecursiveAttribute(v); }
RecursiveAttribute Pack(std::vector<long long>&& v) { return RecursiveAttribute(std::move(v)); }
RecursiveAttribute Pack(const std::vector<double>& v) { return RecursiveAttribute(v); }
RecursiveAttribute Pack(std::vector<double>&& v) { return RecursiveAttribute(std::move(v)); }
RecursiveAttribute Pack(const std::vector<std::string>& v) { return RecursiveAttribute(v); }
RecursiveAttribute Pack(std::vector<std::string>&& v) { return RecursiveAttribute(std::move(v)); }
RecursiveAttribute Pack(const std::vector<RecursiveAttribute>& v) { return RecursiveAttribute(v); }
RecursiveAttribute Pack(std::vector<RecursiveAttribute>&& v) { return RecursiveAttribute(std::move(v)); }
// Returns a copy of the handle, which shares the node rather than copying the tree.
RecursiveAttribute Pack(const RecursiveAttribute& v) { return v; }
RecursiveAttribute Pack(RecursiveAttribute&& v) { return std::move(v); }

// ---- Unpack -----------------------------------------------------------------

namespace {
// checkedElements has already thrown for an empty value or a wrong kind; element 0 comes back by
// reference. The scalar Unpacks assign only after this returns, so a failing call leaves the
// target unchanged.
template <class T>
const T& First(const RecursiveAttribute& a) {
    const std::vector<T>& v = a.checkedElements<T>();
    if (v.empty()) Detail::ThrowNoElement();
    return v.front();
}
}  // namespace

void Unpack(const RecursiveAttribute& a, int& out) { out = First<int>(a); }
void Unpack(const RecursiveAttribute& a, bool& out) { out = First<int>(a) != 0; }
// A long is read from an INT64 node through long long.
void Unpack(const RecursiveAttribute& a, long& out) { out = First<long long>(a); }
void Unpack(const RecursiveAttribute& a, long long& out) { out = First<long long>(a); }
void Unpack(const RecursiveAttribute& a, double& out) { out = First<double>(a); }
void Unpack(const RecursiveAttribute& a, std::string& out) { out = First<std::string>(a); }
void Unpack(const RecursiveAttribute& a, std::vector<unsigned char>& out) {
    const std::string& s = First<std::string>(a);
    out.assign(s.begin(), s.end());
}
// The vector forms accept an element vector with no elements; only the scalar forms need element
// 0.
void Unpack(const RecursiveAttribute& a, std::vector<int>& out) { out = a.checkedElements<int>(); }
void Unpack(const RecursiveAttribute& a, std::vector<long long>& out) { out = a.checkedElements<long long>(); }
void Unpack(const RecursiveAttribute& a, std::vector<double>& out) { out = a.checkedElements<double>(); }
void Unpack(const RecursiveAttribute& a, std::vector<std::string>& out) { out = a.checkedElements<std::string>(); }
void Unpack(const RecursiveAttribute& a, std::vector<RecursiveAttribute>& out) {
    out = a.checkedElements<RecursiveAttribute>();
}
// Copy-assignment shares a's node and also copies emptiness, so this form never throws.
void Unpack(const RecursiveAttribute& a, RecursiveAttribute& out) { out = a; }

}  // namespace RPC
}  // namespace Orvanta

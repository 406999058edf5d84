// The RPC value tree.
//
// A RecursiveAttribute is a handle on an immutable, reference-counted node.
// A node holds a vector of one element type (INT32, INT64, DOUBLE, STRING)
// or a vector of child values (LIST). Copying a handle shares the node (one
// atomic increment); nothing ever changes a node after it is built, so one
// tree may be read and released on any number of threads at once. A single
// handle object is not synchronised: two threads must not assign to it.
//
// A handle is empty only after it was moved from; every Unpack except the
// tree-to-tree form refuses an empty handle.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Orvanta {
namespace RPC {

class RecursiveAttribute {
public:
    // Node kinds; the numbers are the wire type numbers.
    enum class Kind : int32_t { LIST = 1, INT32 = 2, INT64 = 3, DOUBLE = 4, STRING = 5 };

    // One apply per element vector type. Visitors live on the stack for one
    // visit, so there is no virtual destructor.
    class VisitorWrapper {
    public:
        virtual void apply(const std::vector<int>&) = 0;
        virtual void apply(const std::vector<long long>&) = 0;
        virtual void apply(const std::vector<double>&) = 0;
        virtual void apply(const std::vector<std::string>&) = 0;
        virtual void apply(const std::vector<RecursiveAttribute>&) = 0;

    protected:
        ~VisitorWrapper() = default;
    };

    // Forwards each apply to V's operator() for that vector type.
    template <class V>
    class GenericVisitorWrapper final : public VisitorWrapper {
    public:
        explicit GenericVisitorWrapper(V& visitor) : visitor_(visitor) {}
        void apply(const std::vector<int>& v) override { visitor_(v); }
        void apply(const std::vector<long long>& v) override { visitor_(v); }
        void apply(const std::vector<double>& v) override { visitor_(v); }
        void apply(const std::vector<std::string>& v) override { visitor_(v); }
        void apply(const std::vector<RecursiveAttribute>& v) override { visitor_(v); }

    private:
        V& visitor_;
    };

    class ImplBase {
    public:
        explicit ImplBase(Kind kind) : kind_(kind) {}
        virtual ~ImplBase() = default;
        virtual void destroy() const = 0;
        virtual void apply(VisitorWrapper& visitor) const = 0;

        Kind kind() const { return kind_; }

    private:
        friend class RecursiveAttribute;
        mutable std::atomic<int32_t> count_{1};
        const Kind kind_;
    };

    template <class T>
    class Impl;

    // An INT32 node without elements.
    RecursiveAttribute();
    explicit RecursiveAttribute(std::vector<int> v);
    explicit RecursiveAttribute(std::vector<long long> v);
    explicit RecursiveAttribute(std::vector<double> v);
    explicit RecursiveAttribute(std::vector<std::string> v);
    explicit RecursiveAttribute(std::vector<RecursiveAttribute> v);

    RecursiveAttribute(const RecursiveAttribute& other) noexcept : node_(other.node_) { acquire(); }
    RecursiveAttribute(RecursiveAttribute&& other) noexcept : node_(other.node_) { other.node_ = nullptr; }
    RecursiveAttribute& operator=(const RecursiveAttribute& other) noexcept;
    RecursiveAttribute& operator=(RecursiveAttribute&& other) noexcept;
    ~RecursiveAttribute() { release(); }

    // True after the value was moved from.
    bool isEmpty() const { return node_ == nullptr; }

    // REQUIRES: !isEmpty().
    Kind kind() const { return node_->kind(); }

    // Visits the node: exactly one apply runs, the one of the node's kind.
    // REQUIRES: !isEmpty().
    void apply(VisitorWrapper& visitor) const { node_->apply(visitor); }

    template <class V>
    void visit(V& visitor) const {
        GenericVisitorWrapper<V> w(visitor);
        apply(w);
    }

    // The element vector when the node is of T's kind, else null.
    // Also null for an empty value.
    template <class T>
    const std::vector<T>* elements() const;

    // The element vector of T's kind; throws like Unpack does (runtime_error
    // for an empty value, bad_cast for another kind).
    template <class T>
    const std::vector<T>& checkedElements() const;

    // Number of elements (children for a LIST). REQUIRES: !isEmpty().
    std::size_t size() const;

    // Node identity, for tests and sharing checks.
    const ImplBase* node() const { return node_; }

private:
    void acquire() const noexcept {
        if (node_) node_->count_.fetch_add(1, std::memory_order_relaxed);
    }
    void release() noexcept;

    ImplBase* node_;
};

template <class T>
class RecursiveAttribute::Impl final : public ImplBase {
public:
    explicit Impl(std::vector<T> v);
    void destroy() const override { delete this; }
    void apply(VisitorWrapper& visitor) const override { visitor.apply(elements_); }
    const std::vector<T>& elements() const { return elements_; }

private:
    const std::vector<T> elements_;
};

namespace Detail {
template <class T> struct KindOf;
template <> struct KindOf<int> { static constexpr RecursiveAttribute::Kind value = RecursiveAttribute::Kind::INT32; };
template <> struct KindOf<long long> { static constexpr RecursiveAttribute::Kind value = RecursiveAttribute::Kind::INT64; };
template <> struct KindOf<double> { static constexpr RecursiveAttribute::Kind value = RecursiveAttribute::Kind::DOUBLE; };
template <> struct KindOf<std::string> { static constexpr RecursiveAttribute::Kind value = RecursiveAttribute::Kind::STRING; };
template <> struct KindOf<RecursiveAttribute> { static constexpr RecursiveAttribute::Kind value = RecursiveAttribute::Kind::LIST; };

[[noreturn]] void ThrowEmpty();
[[noreturn]] void ThrowBadCast();
[[noreturn]] void ThrowNoElement();
}  // namespace Detail

template <class T>
RecursiveAttribute::Impl<T>::Impl(std::vector<T> v) : ImplBase(Detail::KindOf<T>::value), elements_(std::move(v)) {}

template <class T>
const std::vector<T>* RecursiveAttribute::elements() const {
    if (node_ == nullptr || node_->kind() != Detail::KindOf<T>::value) return nullptr;
    return &static_cast<const Impl<T>*>(node_)->elements();
}

template <class T>
const std::vector<T>& RecursiveAttribute::checkedElements() const {
    if (node_ == nullptr) Detail::ThrowEmpty();
    if (node_->kind() != Detail::KindOf<T>::value) Detail::ThrowBadCast();
    return static_cast<const Impl<T>*>(node_)->elements();
}

// Deep comparison of kinds, elements and order (doubles bit for bit).
// Two empty values are equal.
bool operator==(const RecursiveAttribute& a, const RecursiveAttribute& b);
inline bool operator!=(const RecursiveAttribute& a, const RecursiveAttribute& b) { return !(a == b); }

const char* ToString(RecursiveAttribute::Kind kind);

// ---- Pack: scalars, texts, byte buffers, vectors and trees ----------------

RecursiveAttribute Pack(int value);
RecursiveAttribute Pack(bool value);
RecursiveAttribute Pack(long value);  // 64-bit on LP64; travels as INT64
RecursiveAttribute Pack(long long value);
RecursiveAttribute Pack(double value);
RecursiveAttribute Pack(const char* value);
RecursiveAttribute Pack(const std::string& value);
RecursiveAttribute Pack(std::string&& value);
// One STRING element holding every byte (an empty buffer gives one empty element).
RecursiveAttribute Pack(const std::vector<unsigned char>& bytes);
RecursiveAttribute Pack(const std::vector<int>& v);
RecursiveAttribute Pack(std::vector<int>&& v);
RecursiveAttribute Pack(const std::vector<long long>& v);
RecursiveAttribute Pack(std::vector<long long>&& v);
RecursiveAttribute Pack(const std::vector<double>& v);
RecursiveAttribute Pack(std::vector<double>&& v);
RecursiveAttribute Pack(const std::vector<std::string>& v);
RecursiveAttribute Pack(std::vector<std::string>&& v);
RecursiveAttribute Pack(const std::vector<RecursiveAttribute>& v);
RecursiveAttribute Pack(std::vector<RecursiveAttribute>&& v);
RecursiveAttribute Pack(const RecursiveAttribute& v);
RecursiveAttribute Pack(RecursiveAttribute&& v);

// ---- Unpack ----------------------------------------------------------------
// Each target type accepts one node kind. Failures, checked in this order:
// empty value -> std::runtime_error "Tried to read from empty RecursiveAttribute.";
// other kind -> std::bad_cast; scalar target and no element -> std::out_of_range.
// The target is written only on success. Scalars read element 0 only.

void Unpack(const RecursiveAttribute& a, int& out);
void Unpack(const RecursiveAttribute& a, bool& out);
void Unpack(const RecursiveAttribute& a, long& out);
void Unpack(const RecursiveAttribute& a, long long& out);
void Unpack(const RecursiveAttribute& a, double& out);
void Unpack(const RecursiveAttribute& a, std::string& out);
void Unpack(const RecursiveAttribute& a, std::vector<unsigned char>& out);
void Unpack(const RecursiveAttribute& a, std::vector<int>& out);
void Unpack(const RecursiveAttribute& a, std::vector<long long>& out);
void Unpack(const RecursiveAttribute& a, std::vector<double>& out);
void Unpack(const RecursiveAttribute& a, std::vector<std::string>& out);
void Unpack(const RecursiveAttribute& a, std::vector<RecursiveAttribute>& out);
// Shares a's node (also an empty value); never fails.
void Unpack(const RecursiveAttribute& a, RecursiveAttribute& out);

}  // namespace RPC
}  // namespace Orvanta

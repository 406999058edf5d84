// Id of an object that a server created: a signed 64-bit integer or a byte
// string, fixed when made. Copies share one immutable value object, so ids
// may be copied, compared and released on any thread.
//
// Order: no value < every text id < every integer id; texts compare as
// unsigned bytes (shorter first on a common prefix), integers as signed.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "rpc/RecursiveAttribute.h"

namespace Orvanta {
namespace RPC {

class RemoteId {
public:
    class ImplBase {
    public:
        enum class Kind { Int64, String };
        explicit ImplBase(Kind kind) : kind(kind) {}
        virtual ~ImplBase() = default;
        virtual std::string toString() const = 0;
        virtual bool less_than(const ImplBase& other) const = 0;
        virtual bool equal_to(const ImplBase& other) const = 0;
        virtual RecursiveAttribute pack() const = 0;
        virtual RecursiveAttribute pack_many(const std::vector<RemoteId>& ids) const = 0;
        const Kind kind;
    };
    template <class T>
    class Impl;

    RemoteId() = default;  // no value
    RemoteId(long long value);
    RemoteId(std::string value);

    bool hasValue() const { return impl_ != nullptr; }
    bool isInt64() const;
    bool isString() const;
    // std::bad_cast when the id holds the other kind or no value.
    long long asInt64() const;
    std::string asString() const;
    // "RemoteId()" for an id without a value.
    std::string toString() const;

    // REQUIRES: hasValue(); std::logic_error otherwise.
    RecursiveAttribute pack() const;

    friend bool operator<(const RemoteId& a, const RemoteId& b);
    friend bool operator==(const RemoteId& a, const RemoteId& b);
    friend RecursiveAttribute Pack(const std::vector<RemoteId>& ids);

private:
    std::shared_ptr<const ImplBase> impl_;
};

inline bool operator!=(const RemoteId& a, const RemoteId& b) { return !(a == b); }
std::ostream& operator<<(std::ostream& os, const RemoteId& id);

// One id: INT64 [n] or STRING [text].
RecursiveAttribute Pack(const RemoteId& id);
// One id from an INT64 or STRING node (element 0). A node without elements
// throws std::out_of_range; a node of another kind (INT32, DOUBLE, LIST)
// makes `out` an id without a value.
void Unpack(const RecursiveAttribute& a, RemoteId& out);

// A list of ids travels as one node: INT64 or STRING by the first id's kind;
// an empty list is the default value (INT32 without elements). Mixed kinds
// throw std::bad_cast.
RecursiveAttribute Pack(const std::vector<RemoteId>& ids);
// Appends the ids of an INT64 or STRING node; a node of another kind
// appends nothing.
void Unpack(const RecursiveAttribute& a, std::vector<RemoteId>& out);

// Interfaces through which client objects yield their id and their client.
class RemoteIdGetter {
public:
    virtual ~RemoteIdGetter() {}
    virtual const RemoteId& getRemoteId() const = 0;
};

}  // namespace RPC
}  // namespace Orvanta

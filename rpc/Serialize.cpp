#include "rpc/Serialize.h"

#include <google/protobuf/arena.h>
#include <climits>
#include <cstring>
#include <stdexcept>

#include "PbMessage.pb.h"

namespace Orvanta {
namespace RPC {

namespace {

// Writes the protobuf encoding of a tree directly. Field keys:
// type 0x08, list 0x12, int32Value 0x1A, int64Value 0x22 (packed),
// doubleValue 0x2A (packed), stringValue 0x32.
// A first pass records every node's encoded length in pre-order, so the
// second pass writes each length prefix without measuring again.
class Encoder {
public:
    std::string encode(const RecursiveAttribute& root) {
        std::size_t total = measure(root);
        out_.resize(total);
        pos_ = &out_[0];
        next_ = 0;
        write(root);
        return std::move(out_);
    }

private:
    static std::size_t VarintSize(uint64_t v) {
        std::size_t n = 1;
        while (v >= 0x80) {
            v >>= 7;
            ++n;
        }
        return n;
    }
    static std::size_t Field(std::size_t payload) { return payload == 0 ? 0 : 1 + VarintSize(payload) + payload; }

    static std::size_t PackedSize(const std::vector<int>& v) {
        std::size_t n = 0;
        for (int x : v) n += VarintSize(static_cast<uint64_t>(static_cast<int64_t>(x)));
        return n;
    }
    static std::size_t PackedSize(const std::vector<long long>& v) {
        std::size_t n = 0;
        for (long long x : v) n += VarintSize(static_cast<uint64_t>(x));
        return n;
    }

    // Encoded size of one node's message, recorded in pre-order.
    std::size_t measure(const RecursiveAttribute& node) {
        if (node.isEmpty()) throw std::logic_error("Cannot serialize an empty RecursiveAttribute.");
        const std::size_t slot = sizes_.size();
        sizes_.push_back(0);
        std::size_t n = 2;  // type key and one-byte kind
        if (auto* v = node.elements<int>()) {
            n += Field(PackedSize(*v));
        } else if (auto* v = node.elements<long long>()) {
            n += Field(PackedSize(*v));
        } else if (auto* v = node.elements<double>()) {
            n += Field(8 * v->size());
        } else if (auto* v = node.elements<std::string>()) {
            for (const std::string& s : *v) n += 1 + VarintSize(s.size()) + s.size();
        } else {
            for (const RecursiveAttribute& child : node.checkedElements<RecursiveAttribute>()) {
                std::size_t c = measure(child);
                n += 1 + VarintSize(c) + c;
            }
        }
        sizes_[slot] = n;
        return n;
    }

    void byte(uint8_t b) { *pos_++ = static_cast<char>(b); }
    void varint(uint64_t v) {
        while (v >= 0x80) {
            byte(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        byte(static_cast<uint8_t>(v));
    }
    void bytes(const void* p, std::size_t n) {
        if (n) std::memcpy(pos_, p, n);
        pos_ += n;
    }

    void write(const RecursiveAttribute& node) {
        ++next_;  // this node's size slot
        byte(0x08);
        byte(static_cast<uint8_t>(node.kind()));
        if (auto* v = node.elements<int>()) {
            if (v->empty()) return;
            byte(0x1A);
            varint(PackedSize(*v));
            for (int x : *v) varint(static_cast<uint64_t>(static_cast<int64_t>(x)));
        } else if (auto* v = node.elements<long long>()) {
            if (v->empty()) return;
            byte(0x22);
            varint(PackedSize(*v));
            for (long long x : *v) varint(static_cast<uint64_t>(x));
        } else if (auto* v = node.elements<double>()) {
            if (v->empty()) return;
            byte(0x2A);
            varint(8 * v->size());
            for (double d : *v) {
                uint64_t bits;
                std::memcpy(&bits, &d, 8);
                for (int i = 0; i < 8; ++i) byte(static_cast<uint8_t>(bits >> (8 * i)));  // little-endian
            }
        } else if (auto* v = node.elements<std::string>()) {
            for (const std::string& s : *v) {
                byte(0x32);
                varint(s.size());
                bytes(s.data(), s.size());
            }
        } else {
            for (const RecursiveAttribute& child : *node.elements<RecursiveAttribute>()) {
                byte(0x12);
                varint(sizes_[next_]);
                write(child);
            }
        }
    }

    std::string out_;
    char* pos_ = nullptr;
    std::vector<std::size_t> sizes_;  // node sizes in pre-order
    std::size_t next_ = 0;            // next node's slot while writing
};

// Fills a generated message from a tree; the reference for Encoder.
class Composer {
public:
    explicit Composer(PbMessage* msg) : msg_(msg) {}
    void operator()(const std::vector<int>& v) {
        msg_->mutable_int32value()->Add(v.begin(), v.end());
        msg_->set_type(PbMessage::INT32);
    }
    void operator()(const std::vector<long long>& v) {
        msg_->mutable_int64value()->Add(v.begin(), v.end());
        msg_->set_type(PbMessage::INT64);
    }
    void operator()(const std::vector<double>& v) {
        msg_->mutable_doublevalue()->Add(v.begin(), v.end());
        msg_->set_type(PbMessage::DOUBLE);
    }
    void operator()(const std::vector<std::string>& v) {
        for (const std::string& s : v) msg_->add_stringvalue(s);
        msg_->set_type(PbMessage::STRING);
    }
    void operator()(const std::vector<RecursiveAttribute>& children) {
        for (const RecursiveAttribute& child : children) {
            Composer c(msg_->add_list());
            child.visit(c);
        }
        msg_->set_type(PbMessage::LIST);
    }

private:
    PbMessage* msg_;
};

RecursiveAttribute Decompose(const PbMessage& msg) {
    switch (msg.type()) {
        case PbMessage::LIST: {
            std::vector<RecursiveAttribute> children;
            children.reserve(static_cast<std::size_t>(msg.list_size()));
            for (const PbMessage& child : msg.list()) children.push_back(Decompose(child));
            return RecursiveAttribute(std::move(children));
        }
        case PbMessage::INT32:
            return RecursiveAttribute(std::vector<int>(msg.int32value().begin(), msg.int32value().end()));
        case PbMessage::INT64:
            return RecursiveAttribute(std::vector<long long>(msg.int64value().begin(), msg.int64value().end()));
        case PbMessage::DOUBLE:
            return RecursiveAttribute(std::vector<double>(msg.doublevalue().begin(), msg.doublevalue().end()));
        case PbMessage::STRING:
            return RecursiveAttribute(std::vector<std::string>(msg.stringvalue().begin(), msg.stringvalue().end()));
    }
    throw std::logic_error("Invalid PbMessage type.");
}

// Releases the protobuf library's global state at exit.
struct Cleanup {
    ~Cleanup() { google::protobuf::ShutdownProtobufLibrary(); }
} sCleanup;

}  // namespace

std::string Serialize(const RecursiveAttribute& value) { return Encoder().encode(value); }

void Deserialize(const char* data, std::size_t size, RecursiveAttribute& out) {
    if (size > static_cast<std::size_t>(INT_MAX)) throw std::runtime_error("Failed to deserialize message.");
    google::protobuf::Arena arena;
    auto* msg = google::protobuf::Arena::CreateMessage<PbMessage>(&arena);
    // The partial parse plus the check of required fields fails like
    // ParseFromArray, without protobuf logging to standard error.
    if (!msg->ParsePartialFromArray(data, static_cast<int>(size)) || !msg->IsInitialized())
        throw std::runtime_error("Failed to deserialize message.");
    out = Decompose(*msg);
}

namespace Detail {
std::string SerializeThroughMessage(const RecursiveAttribute& value) {
    PbMessage msg;
    Composer c(&msg);
    value.visit(c);
    return msg.SerializeAsString();
}
}  // namespace Detail

void Deserialize(const std::string& bytes, RecursiveAttribute& out) { Deserialize(bytes.data(), bytes.size(), out); }

RecursiveAttribute Deserialize(const std::string& bytes) {
    RecursiveAttribute out;
    Deserialize(bytes, out);
    return out;
}

}  // namespace RPC
}  // namespace Orvanta

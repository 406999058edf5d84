#include "rpc/Serialize.h"

#include <google/protobuf/arena.h>
#include <climits>
#include <stdexcept>

#include "PbMessage.pb.h"

namespace Orvanta {
namespace RPC {

namespace {

// Fills one message from one node; descends into LIST children itself.
class Composer {
public:
    explicit Composer(PbMessage* msg) : msg_(msg) {}

    void operator()(const std::vector<int>& v) {
        auto* f = msg_->mutable_int32value();
        f->Reserve(static_cast<int>(v.size()));
        f->Add(v.begin(), v.end());
        msg_->set_type(PbMessage::INT32);
    }
    void operator()(const std::vector<long long>& v) {
        auto* f = msg_->mutable_int64value();
        f->Reserve(static_cast<int>(v.size()));
        f->Add(v.begin(), v.end());
        msg_->set_type(PbMessage::INT64);
    }
    void operator()(const std::vector<double>& v) {
        auto* f = msg_->mutable_doublevalue();
        f->Reserve(static_cast<int>(v.size()));
        f->Add(v.begin(), v.end());
        msg_->set_type(PbMessage::DOUBLE);
    }
    void operator()(const std::vector<std::string>& v) {
        auto* f = msg_->mutable_stringvalue();
        f->Reserve(static_cast<int>(v.size()));
        for (const std::string& s : v) f->Add()->assign(s);
        msg_->set_type(PbMessage::STRING);
    }
    void operator()(const std::vector<RecursiveAttribute>& children) {
        auto* f = msg_->mutable_list();
        f->Reserve(static_cast<int>(children.size()));
        for (const RecursiveAttribute& child : children) {
            if (child.isEmpty()) throw std::logic_error("Cannot serialize an empty RecursiveAttribute.");
            Composer c(f->Add());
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

std::string Serialize(const RecursiveAttribute& value) {
    if (value.isEmpty()) throw std::logic_error("Cannot serialize an empty RecursiveAttribute.");
    google::protobuf::Arena arena;
    auto* msg = google::protobuf::Arena::CreateMessage<PbMessage>(&arena);
    Composer c(msg);
    value.visit(c);
    return msg->SerializeAsString();
}

void Deserialize(const char* data, std::size_t size, RecursiveAttribute& out) {
    if (size > static_cast<std::size_t>(INT_MAX)) throw std::runtime_error("Failed to deserialize message.");
    google::protobuf::Arena arena;
    auto* msg = google::protobuf::Arena::CreateMessage<PbMessage>(&arena);
    if (!msg->ParseFromArray(data, static_cast<int>(size))) throw std::runtime_error("Failed to deserialize message.");
    out = Decompose(*msg);
}

void Deserialize(const std::string& bytes, RecursiveAttribute& out) { Deserialize(bytes.data(), bytes.size(), out); }

RecursiveAttribute Deserialize(const std::string& bytes) {
    RecursiveAttribute out;
    Deserialize(bytes, out);
    return out;
}

}  // namespace RPC
}  // namespace Orvanta

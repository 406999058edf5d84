// The value-tree encoding through the generated message class, the
// reference that tests and a fuzz target hold the direct encoder and
// decoder to. Its own file, kept out of unity batches (rpc/CMakeLists.txt),
// so the generated class is linked only into programs that use it.
#include <google/protobuf/arena.h>
#include <climits>
#include <stdexcept>

#include "PbMessage.pb.h"
#include "rpc/Serialize.h"

namespace Orvanta {
namespace RPC {

namespace {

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

namespace Detail {
bool DeserializeThroughMessage(const char* data, std::size_t size, RecursiveAttribute& out) {
    if (size > static_cast<std::size_t>(INT_MAX)) return false;
    google::protobuf::Arena arena;
    auto* msg = google::protobuf::Arena::CreateMessage<PbMessage>(&arena);
    // The partial parse plus the check of required fields fails like
    // ParseFromArray, without protobuf logging to standard error.
    if (!msg->ParsePartialFromArray(data, static_cast<int>(size)) || !msg->IsInitialized()) return false;
    out = Decompose(*msg);
    return true;
}

std::string SerializeThroughMessage(const RecursiveAttribute& value) {
    PbMessage msg;
    Composer c(&msg);
    value.visit(c);
    return msg.SerializeAsString();
}
}  // namespace Detail

}  // namespace RPC
}  // namespace Orvanta

// What the MLD tests share: a port with an IPv6 stack and its MLD protocol
// object on the simulated server, and the journal read as (command,
// argument texts) with nested lists written out.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "api/l3/IPv6Configuration.h"
#include "api/mld/MLDProtocol.h"
#include "api/mld/MLDv1MulticastListenerSession.h"
#include "api/mld/MLDv2MulticastListenerSession.h"
#include "tests/api/l3/Layer3TestSupport.h"

namespace mldtest {

using l3test::Json;
using Sent = l3test::Sent;

// One argument node as text: the values of a scalar node joined by ",", a
// LIST as "[" its children joined by " " "]".
inline std::string Render(const Json& node) {
    if (node.has("LIST")) {
        std::string text = "[";
        bool first = true;
        for (const Json& child : node["LIST"].asArray()) {
            if (!first) text += " ";
            first = false;
            text += Render(child);
        }
        return text + "]";
    }
    std::string text;
    for (const char* kind : {"INT64", "INT32", "STRING"}) {
        if (!node.has(kind)) continue;
        for (const Json& v : node[kind].asArray()) {
            if (!text.empty()) text += ",";
            text += v.type() == Json::Type::String ? v.asString() : std::to_string(v.asInt());
        }
    }
    return text;
}

inline Sent ReadSent(const Json& entry) {
    Sent sent{entry["command"].asString(), {}};
    for (const Json& node : entry["args"]["LIST"].asArray()) sent.second.push_back(Render(node));
    return sent;
}

class MLDTest : public l3test::Layer3Test {
protected:
    API::MLDProtocol* protocol(const std::string& mac = "02:00:00:00:00:01") {
        return port(mac)->Layer3IPv6Set()->ProtocolMldGet();
    }
    // The requests journaled since the last mark, nested lists written out.
    std::vector<Sent> sent() {
        const std::vector<Json> journal = server().journal();
        std::vector<Sent> out;
        for (std::size_t i = mark_; i < journal.size(); ++i) out.push_back(ReadSent(journal[i]));
        mark_ = journal.size();
        return out;
    }
    template <class T>
    static std::string id(const Orvanta::RPC::ClientObject<T>& object) {
        return object.getRemoteId().toString();
    }
    // The what() text of the std::exception `call` throws, checking its class.
    template <class E>
    static std::string whatOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const E& e) {
            return e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "unexpected " << API::Detail::ExceptionTypeName(e) << ": " << e.what();
            return "(wrong class)";
        }
        return "";
    }
};

constexpr const char* kGroup = "ff02:0000:0000:0000:0000:0000:0001:0003";

}  // namespace mldtest

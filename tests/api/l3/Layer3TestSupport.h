// What the layer-3 tests share: ports with an address on the simulated
// server and the journal read as (command, argument texts).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "api/core/Exception.h"
#include "api/port/EthernetConfiguration.h"
#include "api/port/KestrixPort.h"
#include "api/server/KestrixServer.h"
#include "support/ObjectModelSupport.h"
#include "support/ServerTestSupport.h"

namespace l3test {

using srvtest::InProcessServer;
using srvtest::Json;

// One request: its command and its argument values, one text per
// argument, values of one node joined by ",".
using Sent = std::pair<std::string, std::vector<std::string>>;

inline Sent ReadSent(const Json& entry) {
    Sent sent{entry["command"].asString(), {}};
    for (const Json& node : entry["args"]["LIST"].asArray()) {
        std::string text;
        bool first = true;
        for (const char* kind : {"INT64", "INT32", "STRING"}) {
            if (!node.has(kind)) continue;
            for (const Json& v : node[kind].asArray()) {
                if (!first) text += ",";
                first = false;
                text += v.type() == Json::Type::String ? v.asString() : std::to_string(v.asInt());
            }
        }
        sent.second.push_back(text);
    }
    return sent;
}

// The message of BadIPAddress for a text (the catalogue leaves out an
// empty text with its separator).
inline std::string BadAddressMessage(const std::string& text) {
    return text.empty() ? "Bad IP address" : "Bad IP address: " + text;
}

class Layer3Test : public srvtest::ConnectionTest {
protected:
    // A new port on `interface` with the MAC address `mac`.
    API::KestrixPort* port(const std::string& mac, const std::string& interface = "trunk-1-1") {
        if (connection_ == nullptr) connection_ = connect(server());
        API::KestrixPort* p = connection_->PortCreate(interface);
        p->Layer2EthIISet()->MacSet(mac);
        return p;
    }
    // The requests journaled since the last call (all of them the first time).
    std::vector<Sent> sentSinceMark() {
        const std::vector<Json> journal = server().journal();
        std::vector<Sent> sent;
        for (std::size_t i = mark_; i < journal.size(); ++i) sent.push_back(ReadSent(journal[i]));
        mark_ = journal.size();
        return sent;
    }
    void mark() { sentSinceMark(); }

    // The whole message of the API exception `call` throws ("" when it
    // throws none), checking its class.
    template <class E>
    std::string messageOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const E& e) {
            return e.getMessage();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "unexpected " << API::Detail::ExceptionTypeName(e) << ": " << e.what();
            return "(wrong class)";
        }
        return "";
    }

    API::KestrixServer* connection_ = nullptr;
    std::size_t mark_ = 0;
};

}  // namespace l3test

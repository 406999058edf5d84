// What the layer-3 tests share: ports with an address on the simulated
// server, the journal read as (command, argument texts), and the check of
// deferred calls on a connection that is gone.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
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

// A deferred call and the blocking call that collects it.
struct Deferred {
    std::function<void()> start;
    std::function<void()> collect;
};

// A deferred form of the library: `make` creates its object on a new
// port; `command` is what its start sends.
struct DeferredForm {
    std::string label;
    std::string command;
    std::function<Deferred(API::KestrixPort&)> make;
};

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

    // What `call` raises as "<class>: <what()>"; "no error" when nothing.
    static std::string errorOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const std::exception& e) {
            return API::Detail::ExceptionTypeName(e) + ": " + e.what();
        }
        return "no error";
    }

    // Stops the server; true once the connection has seen it go.
    bool loseConnection() {
        server().stop();
        for (int i = 0; i < 1000 && connection_->getClient().isConnected(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return !connection_->getClient().isConnected();
    }

    // Each form on a fresh server that holds its reply back: one start is
    // in flight when the connection goes. From then on a start fails at the
    // call with KestrixServerUnreachable, also a second time; the collecting
    // call raises the transport's failure of the start in flight, and after
    // it both fail at once, so nothing was left pending.
    void expectDeferredFailsOnceTheConnectionIsGone(const std::vector<DeferredForm>& forms) {
        for (const DeferredForm& form : forms) {
            SCOPED_TRACE(form.label);
            releaseRoot();
            connection_ = nullptr;
            mark_ = 0;
            InProcessServer& s = start(R"({"delays": {")" + form.command + R"(": 600000}})");
            const Deferred calls = form.make(*port("00:11:22:33:44:55"));
            calls.start();
            ASSERT_TRUE(s.waitJournal(form.command));
            ASSERT_TRUE(loseConnection());
            const std::string unreachable =
                "API::KestrixServerUnreachable: Failed to connect with the Kestrix server: 127.0.0.1:" +
                std::to_string(s.port());
            EXPECT_EQ(errorOf(calls.start), unreachable);
            EXPECT_EQ(errorOf(calls.start), unreachable);
            EXPECT_EQ(errorOf(calls.collect),
                      "Orvanta::RPC::MessageProtocol::MessageClient::ConnectionError: ConnectionError");
            EXPECT_EQ(errorOf(calls.start), unreachable);
            EXPECT_EQ(errorOf(calls.start), unreachable);
            EXPECT_EQ(errorOf(calls.collect), unreachable);
            EXPECT_EQ(s.journal(form.command).size(), 1u);
        }
    }

    API::KestrixServer* connection_ = nullptr;
    std::size_t mark_ = 0;
};

}  // namespace l3test

// A fixture for tests that drive the simulated server's commands with the
// library's RPC client: one connection, and a port created on the first
// logical interface of the default inventory.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "communication/PortCommands.h"
#include "core/TestServerFixture.h"
#include "rpc/Client.h"
#include "rpc/Exception.h"

namespace kestrix {
namespace testserver {

class PortClientFixture : public TestServerFixture {
protected:
    using RemoteId = Orvanta::RPC::RemoteId;

    void SetUp() override {
        client_ = std::make_unique<Orvanta::RPC::Client>(server().host(), server().port(), 5);
        interface_ = server().onLoop([this] { return state().objects.all<Interface>().at(0)->id(); });
        port_ = newPort();
    }
    void TearDown() override {
        client_.reset();
        TestServerFixture::TearDown();
    }

    Orvanta::RPC::Client& client() { return *client_; }
    ServerState& state() { return server().server().state(); }  // loop thread only
    RemoteId newPort() {
        return client().do_send<Orvanta::Communication::Port::Create>(
            std::make_tuple(interface_, std::string("tester@host")));
    }

    // The type names of the error `call` raises; empty when it succeeds.
    static std::vector<std::string> ErrorOf(const std::function<void()>& call, std::string* message = nullptr) {
        try {
            call();
        } catch (const Orvanta::RPC::Exception& e) {
            if (message) *message = e.getMessage();
            return e.getTypeNames();
        }
        return {};
    }

    std::unique_ptr<Orvanta::RPC::Client> client_;
    RemoteId interface_;
    RemoteId port_;
};

}  // namespace testserver
}  // namespace kestrix

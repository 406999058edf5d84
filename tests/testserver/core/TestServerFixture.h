// GoogleTest helpers that run the simulated server in-process.
//
//   InProcessServer server;                       // default traffic server
//   InProcessServer server(ScenarioOptions(R"({"close_after": 2})"));
//   Orvanta::RPC::Client client(server.host(), server.port(), 5);
//   server.journal("Server.GetVersion");          // entries of one command
//
// The server listens on 127.0.0.1 with a port of the system's choice and
// runs its loop on a thread of its own; the journal is kept in memory.
// Destruction stops it and joins the thread.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/Json.h"
#include "core/Scenario.h"
#include "core/TestServer.h"

namespace kestrix {
namespace testserver {

// Options with a scenario given as JSON text.
inline Options ScenarioOptions(const std::string& scenarioJson, Role role = Role::Traffic) {
    Options options;
    options.role = role;
    options.scenario = Scenario::FromText(scenarioJson);
    return options;
}

class InProcessServer {
public:
    explicit InProcessServer(Options options = Options()) {
        options.host = "127.0.0.1";
        options.port = 0;
        options.keepJournal = true;
        server_ = std::make_unique<TestServer>(std::move(options));
        thread_ = std::thread([this] {
            try {
                server_->run();
            } catch (...) {
                error_ = std::current_exception();
            }
        });
    }
    ~InProcessServer() { stop(); }
    InProcessServer(const InProcessServer&) = delete;
    InProcessServer& operator=(const InProcessServer&) = delete;

    const std::string& host() const { return server_->host(); }
    unsigned short port() const { return server_->port(); }
    TestServer& server() { return *server_; }

    // Runs f on the server's loop thread (for state() and the like).
    template <class F>
    auto onLoop(F f) -> decltype(f()) {
        return server_->call(std::move(f));
    }

    std::vector<Json> journal() const { return server_->journal(); }
    std::vector<Json> journal(const std::string& command) const {
        std::vector<Json> entries;
        for (const Json& entry : server_->journal()) {
            if (entry["command"].type() == Json::Type::String && entry["command"].asString() == command) {
                entries.push_back(entry);
            }
        }
        return entries;
    }
    // Waits until `count` requests of `command` are journaled; false after
    // the time-out.
    bool waitJournal(const std::string& command, std::size_t count = 1,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (journal(command).size() < count) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Stops the server and joins its thread; repeatable. The failure that
    // ended the loop, if any, is kept in error().
    void stop() {
        if (thread_.joinable()) {
            server_->stop();
            thread_.join();
        }
    }
    std::exception_ptr error() const { return error_; }

private:
    std::unique_ptr<TestServer> server_;
    std::thread thread_;
    std::exception_ptr error_;
};

// A fixture whose server() is a default traffic server, started on first
// use; start() replaces it with another. TearDown fails the test when the
// server's loop ended with an exception.
class TestServerFixture : public ::testing::Test {
protected:
    InProcessServer& start(Options options = Options()) {
        finish();
        server_ = std::make_unique<InProcessServer>(std::move(options));
        return *server_;
    }
    InProcessServer& start(const std::string& scenarioJson, Role role = Role::Traffic) {
        return start(ScenarioOptions(scenarioJson, role));
    }
    InProcessServer& server() { return server_ ? *server_ : start(); }

    void TearDown() override { finish(); }

private:
    void finish() {
        if (!server_) return;
        server_->stop();
        if (std::exception_ptr error = server_->error()) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "the test server's loop failed: " << e.what();
            } catch (...) {
                ADD_FAILURE() << "the test server's loop failed";
            }
        }
        server_.reset();
    }

    std::unique_ptr<InProcessServer> server_;
};

}  // namespace testserver
}  // namespace kestrix

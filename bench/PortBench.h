// A simulated traffic server on a thread of its own, a root connected to
// it and one port: the fixture of the benchmarks that build streams.
#pragma once

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "api/core/ChildObject.h"
#include "api/port/KestrixPort.h"
#include "api/server/Kestrix.h"
#include "api/server/KestrixServer.h"
#include "tests/testserver/core/Json.h"
#include "tests/testserver/core/TestServer.h"

namespace portbench {

namespace ts = kestrix::testserver;

constexpr long long kConnectTimeout = 10000000000LL;

class Bench {
public:
    // Without `keepJournal` the requests are not kept (requests() reads 0).
    explicit Bench(bool keepJournal = true) {
        ts::Options options;
        options.host = "127.0.0.1";
        options.port = 0;
        options.keepJournal = keepJournal;
        server_ = std::make_unique<ts::TestServer>(std::move(options));
        thread_ = std::thread([this] {
            try {
                server_->run();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "test server failed: %s\n", e.what());
            }
        });
        root_ = API::ChildObject<API::Kestrix>(new BenchRoot);
        root_->Initialize();
        port_ = root_->ServerAdd(server_->host(), server_->port(), kConnectTimeout)->PortCreate("trunk-1-1");
    }
    ~Bench() {
        root_.reset();  // the connection goes before the server
        server_->stop();
        thread_.join();
    }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    API::KestrixPort& port() { return *port_; }
    // Requests the server has received, destroy commands aside (those of a
    // removed stream arrive without being awaited).
    long long requests() const {
        long long count = 0;
        for (const ts::Json& entry : server_->journal()) {
            const std::string command = entry["command"].asString();
            if (command.size() < 8 || command.compare(command.size() - 8, 8, ".Destroy") != 0) ++count;
        }
        return count;
    }
    // Requests of `command` the server has received.
    long long requests(const std::string& command) const {
        long long count = 0;
        for (const ts::Json& entry : server_->journal()) count += entry["command"].asString() == command;
        return count;
    }

private:
    struct BenchRoot : API::Kestrix {};

    std::unique_ptr<ts::TestServer> server_;
    std::thread thread_;
    API::ChildObject<API::Kestrix> root_;
    API::KestrixPort* port_ = nullptr;
};

}  // namespace portbench

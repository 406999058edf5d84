// kestrix-testserver: the simulated traffic or rendezvous server.
//
//   kestrix-testserver [--host ADDR] [--port N] [--rendezvous | --both]
//                      [--traffic-port N] [--scenario FILE] [--journal FILE]
//                      [--list-commands] [--help]
//
// --both serves one world on two listeners, the rendezvous one on --port
// and the traffic one on --traffic-port.
// Prints "listening on ADDR:PORT" once the socket is open (with --both
// "listening on ADDR:PORT, traffic on ADDR:PORT"), serves until
// SIGTERM or SIGINT and exits 0. With --list-commands it prints the
// commands it would offer instead (with --both, the rendezvous listener's),
// one a line in the order it lists them, and exits 0. --help prints the
// usage with every option on the standard output and exits 0. Exit 2 for a
// bad command line (a scenario file it cannot take included), 1 when the
// server cannot start. tests/testserver/README.md
// tells the same with examples, and the scenario file's keys.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "core/Scenario.h"
#include "core/TestServer.h"

namespace {

using kestrix::testserver::Options;
using kestrix::testserver::Role;
using kestrix::testserver::Scenario;
using kestrix::testserver::ScenarioError;
using kestrix::testserver::TestServer;

const char kUsage[] =
    "usage: kestrix-testserver [--host ADDR] [--port N] [--rendezvous | --both] [--traffic-port N] "
    "[--scenario FILE] [--journal FILE] [--list-commands] [--help]\n";

const char kOptions[] =
    "\n"
    "The simulated traffic or rendezvous server. Prints \"listening on ADDR:PORT\"\n"
    "(with --both \"listening on ADDR:PORT, traffic on ADDR:PORT\") once it listens,\n"
    "serves until SIGTERM or SIGINT and exits 0.\n"
    "\n"
    "options:\n"
    "  --host ADDR       address to listen on (default 127.0.0.1)\n"
    "  --port N          TCP port to listen on; 0 (default): the system's choice\n"
    "  --rendezvous      serve the rendezvous role (endpoints) instead of the traffic role\n"
    "  --both            serve one world on two listeners: the rendezvous role on --port,\n"
    "                    the traffic role on --traffic-port\n"
    "  --traffic-port N  with --both, the traffic listener's TCP port (default 0)\n"
    "  --scenario FILE   shape the server with a scenario file (JSON): fixed or delayed\n"
    "                    replies, removed commands, inventory, endpoints, ...\n"
    "  --journal FILE    write every request received to FILE, one JSON object a line\n"
    "  --list-commands   print the commands the role offers, one a line, and exit 0\n"
    "  --help            print this help and exit 0\n"
    "\n"
    "Exit status: 0 when stopped by a signal, 1 when it cannot start, 2 for a bad\n"
    "command line. tests/testserver/README.md gives examples and the scenario keys.\n";

[[noreturn]] void Usage(const std::string& problem) {
    std::cerr << "kestrix-testserver: " << problem << "\n" << kUsage;
    std::exit(2);
}

[[noreturn]] void Help() {
    std::cout << kUsage << kOptions << std::flush;
    std::exit(0);
}

Options ParseCommandLine(int argc, char** argv, bool& listCommands) {
    Options options;
    std::string scenarioPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage(arg + " needs a value");
            return argv[++i];
        };
        auto port = [&]() -> unsigned short {
            const std::string text = value();
            char* end = nullptr;
            const long number = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || number < 0 || number > 65535) Usage("bad port " + text);
            return static_cast<unsigned short>(number);
        };
        if (arg == "--host") {
            options.host = value();
        } else if (arg == "--port") {
            options.port = port();
        } else if (arg == "--traffic-port") {
            options.trafficPort = port();
        } else if (arg == "--rendezvous") {
            options.role = Role::Rendezvous;
        } else if (arg == "--both") {
            options.role = Role::Both;
        } else if (arg == "--scenario") {
            scenarioPath = value();
        } else if (arg == "--journal") {
            options.journalPath = value();
        } else if (arg == "--list-commands") {
            listCommands = true;
        } else if (arg == "--help") {
            Help();
        } else {
            Usage("unknown argument " + arg);
        }
    }
    if (!scenarioPath.empty()) {
        try {
            options.scenario = Scenario::FromFile(scenarioPath);
        } catch (const std::exception& e) {
            Usage(e.what());
        }
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    bool listCommands = false;
    const Options options = ParseCommandLine(argc, argv, listCommands);

    // SIGTERM and SIGINT are taken by a thread of their own (blocked here
    // before any thread starts, so every thread inherits the mask).
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::unique_ptr<TestServer> server;
    try {
        server = std::make_unique<TestServer>(options);
    } catch (const ScenarioError& e) {
        Usage(e.what());
    } catch (const std::exception& e) {
        std::cerr << "kestrix-testserver: cannot start: " << e.what() << std::endl;
        return 1;
    }

    if (listCommands) {
        for (const std::string& name : server->commandNames()) std::cout << name << "\n";
        std::cout << std::flush;
        return 0;
    }

    std::thread waiter([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server->stop();
    });

    std::cout << "listening on " << server->host() << ":" << server->port();
    if (options.role == Role::Both) std::cout << ", traffic on " << server->host() << ":" << server->trafficPort();
    std::cout << std::endl;

    int status = 0;
    try {
        server->run();
    } catch (const std::exception& e) {
        std::cerr << "kestrix-testserver: " << e.what() << std::endl;
        status = 1;
    }
    if (status != 0) pthread_kill(waiter.native_handle(), SIGTERM);  // the waiter still waits
    waiter.join();
    server.reset();
    return status;
}

// Does anything on a host accept a TCP connection on a port? Used to tell
// an unreachable host from one that runs an older, incompatible traffic
// server (port 9001 instead of 9002). Sends and reads nothing: a completed
// TCP handshake is the whole test.
//
// Stateless; any thread, beside any number of server connections. Blocks
// the caller for name resolution and for at most the connect time-out.
#pragma once

#include <chrono>
#include <string>

namespace API {

class CommunicationCompatibility {
public:
    // Bound of one connection attempt, so that a host that drops packets
    // cannot hold the caller for the operating system's minutes.
    static constexpr std::chrono::milliseconds kConnectTimeout{3000};
    static constexpr int kServer1xPort = 9001;
    static constexpr int kServer2xPort = 9002;

    // True when a TCP connection to the first resolved address of host and
    // port opens within kConnectTimeout (and is closed again); false for
    // every resolution or connection failure and on time-out. An empty host
    // probes the loopback address.
    static bool CheckServer(const std::string& host, int port);
    static bool CheckServer(const std::string& host, int port, std::chrono::milliseconds connectTimeout);
    // CheckServer with port 9001, the older generation's port.
    static bool CheckServer1x(const std::string& host);
    // CheckServer with port 9002, the current traffic server's port.
    static bool CheckServer2x(const std::string& host);
};

}  // namespace API

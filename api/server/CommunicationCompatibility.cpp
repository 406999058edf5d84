#include "api/server/CommunicationCompatibility.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

namespace API {

constexpr std::chrono::milliseconds CommunicationCompatibility::kConnectTimeout;
constexpr int CommunicationCompatibility::kServer1xPort;
constexpr int CommunicationCompatibility::kServer2xPort;

bool CommunicationCompatibility::CheckServer(const std::string& host, int port) {
    return CheckServer(host, port, kConnectTimeout);
}

bool CommunicationCompatibility::CheckServer(const std::string& host, int port,
                                             std::chrono::milliseconds connectTimeout) {
    using boost::asio::ip::tcp;
    boost::asio::io_context io;  // this call's own, shared with nothing

    boost::system::error_code error;
    tcp::resolver resolver(io);
    // Family unspecified, stream socket, TCP, configured families only; an
    // empty host is passed as none, which resolves to the loopback address.
    const tcp::resolver::results_type answers =
        resolver.resolve(host, std::to_string(port), tcp::resolver::address_configured, error);
    if (error || answers.empty()) return false;

    const tcp::endpoint endpoint = answers.begin()->endpoint();  // the first entry only
    tcp::socket socket(io);
    socket.open(endpoint.protocol(), error);
    if (error) return false;

    bool done = false;
    boost::system::error_code connectError;
    socket.async_connect(endpoint, [&](const boost::system::error_code& e) {
        connectError = e;
        done = true;
    });
    io.run_for(connectTimeout);
    if (!done) {
        // Timed out: abandon the attempt. The handler is destroyed with the
        // I/O context without running.
        socket.close(error);
        return false;
    }
    if (connectError) return false;
    socket.close(error);
    return !error;
}

bool CommunicationCompatibility::CheckServer1x(const std::string& host) { return CheckServer(host, kServer1xPort); }

bool CommunicationCompatibility::CheckServer2x(const std::string& host) { return CheckServer(host, kServer2xPort); }

}  // namespace API

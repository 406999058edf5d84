// An RTP session from one port of a traffic server to another, the way a
// C++ program reaches RTP sessions, built against the installed library.
//
//     rtp_session [HOST [PORT]]
//
// Connects to the traffic server at HOST:PORT (default 127.0.0.1:9002, where
// `kestrix-testserver --port 9002` listens), makes two ports on trunk-1-1,
// sends two payloads from one to the other and prints what arrived and the
// sender's counters. Exits 2 with one line on stderr when the server cannot
// be reached or used.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "api/core/Exception.h"
#include "api/l3/IPv4Configuration.h"
#include "api/port/EthernetConfiguration.h"
#include "api/port/KestrixPort.h"
#include "api/rtp/RTPProtocol.h"
#include "api/rtp/RTPSessionInfo.h"
#include "api/server/Kestrix.h"
#include "api/server/KestrixServer.h"

namespace {

API::KestrixPort* AddressedPort(API::KestrixServer& server, const std::string& mac, const std::string& ip) {
    API::KestrixPort* port = server.PortCreate("trunk-1-1");
    port->Layer2EthIISet()->MacSet(mac);
    port->Layer3IPv4Set()->IpSet(ip);
    return port;
}

std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

void Run(API::Kestrix& root, const std::string& host, int port) {
    API::KestrixServer* server = root.ServerAdd(host, port);
    API::RTPProtocol* sender = AddressedPort(*server, "02:00:00:00:00:01", "10.0.0.1")->ProtocolRtpAdd();
    API::RTPProtocol* receiver = AddressedPort(*server, "02:00:00:00:00:02", "10.0.0.2")->ProtocolRtpAdd();

    receiver->LocalPortSet(5004);
    receiver->SessionCreate();
    sender->LocalSSRCSet(1111);
    sender->OutboundPayloadBlockSet({{Bytes("hello"), 96, 0, 0, 0, 0}, {Bytes("world"), 96, 1, 0, 0, 0}});
    sender->SessionAddDestination("10.0.0.2", 5004);

    std::cout << "received:";
    for (const std::vector<unsigned char>& payload : receiver->InboundGetLastPayload(10)) {
        std::cout << " " << std::string(payload.begin(), payload.end());
    }
    std::cout << "\n" << sender->SessionInfo()->OutboundResultGet()->DescriptionGet();
    root.ServerRemoveAll();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string host = argc > 1 ? argv[1] : "127.0.0.1";
    const int port = argc > 2 ? std::atoi(argv[2]) : API::Kestrix::kDefaultServerPort;
    int status = 0;
    try {
        Run(*API::Kestrix::InstanceGet(), host, port);
    } catch (const API::Exception& e) {
        std::cerr << e.GetPublicName() << ": " << e.what() << "\n";
        status = 2;
    } catch (const std::exception& e) {
        std::cerr << "The connection to " << host << ":" << port << " failed: " << e.what() << "\n";
        status = 2;
    }
    API::Kestrix::DestroyInstance();
    return status;
}

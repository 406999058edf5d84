// The simulated server's packet dumps and captured HTTP data: the dump's
// stream read in parts and parsed as PCAP, its settings, and the bytes an
// HTTP client received.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "areas/capture/CaptureTestSupport.h"

namespace kestrix {
namespace testserver {
namespace {

std::uint32_t LE32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
    return value;
}

// A PCAP stream: its file header fields and its records.
struct PcapRecord {
    std::uint32_t seconds, micros, kept, length;
    std::string bytes;
    bool operator==(const PcapRecord& o) const {
        return seconds == o.seconds && micros == o.micros && kept == o.kept && length == o.length && bytes == o.bytes;
    }
};
void PrintTo(const PcapRecord& r, std::ostream* os) {
    *os << "{" << r.seconds << "." << r.micros << " " << r.kept << "/" << r.length << "}";
}

struct Pcap {
    std::vector<std::uint32_t> header;  // magic, versions, zone, accuracy, snapshot length, link type
    std::vector<PcapRecord> records;
};

Pcap ParsePcap(const std::string& stream) {
    Pcap pcap;
    EXPECT_GE(stream.size(), 24u);
    if (stream.size() < 24) return pcap;
    pcap.header = {LE32(stream, 0), LE32(stream, 4) & 0xffff, LE32(stream, 4) >> 16, LE32(stream, 8),
                   LE32(stream, 12), LE32(stream, 16), LE32(stream, 20)};
    std::size_t at = 24;
    while (at + 16 <= stream.size()) {
        PcapRecord r{LE32(stream, at), LE32(stream, at + 4), LE32(stream, at + 8), LE32(stream, at + 12), ""};
        at += 16;
        r.bytes = stream.substr(at, r.kept);
        EXPECT_EQ(r.bytes.size(), r.kept);
        at += r.kept;
        pcap.records.push_back(r);
    }
    EXPECT_EQ(at, stream.size()) << "a record cut short";
    return pcap;
}

// The records of frames sent at `frames`' times, cut to `snap` bytes.
std::vector<PcapRecord> Records(const std::vector<GotFrame>& frames, std::uint32_t snap) {
    std::vector<PcapRecord> records;
    for (const GotFrame& f : frames) {
        const auto kept = static_cast<std::uint32_t>(std::min<std::size_t>(f.bytes.size(), snap));
        records.push_back(PcapRecord{static_cast<std::uint32_t>(f.at / 1000000000),
                                     static_cast<std::uint32_t>(f.at % 1000000000 / 1000), kept,
                                     static_cast<std::uint32_t>(f.bytes.size()), f.bytes.substr(0, kept)});
    }
    return records;
}

class PacketDumpCommands : public CaptureFixture {
protected:
    RemoteId dumpOn(const RemoteId& interface) {
        return RemoteId(RPC::Extract<long long>(ok("PacketDump.Create", {wire::Id(interface)})));
    }
    std::string part(const RemoteId& dump, long long offset, int maximum) {
        return RPC::Extract<std::string>(
            ok("PacketDump.DownloadPart", {wire::Id(dump), wire::Int64(offset), wire::Int32(maximum)}));
    }
    // The stream read in parts of at most `maximum` bytes until it holds
    // `records` records (bounded polling).
    std::string download(const RemoteId& dump, int maximum, std::size_t records) {
        std::string stream;
        for (int poll = 0; poll < 4000; ++poll) {
            const std::string got = part(dump, static_cast<long long>(stream.size()), maximum);
            EXPECT_LE(got.size(), static_cast<std::size_t>(maximum));
            stream += got;
            if (got.empty()) {
                if (ParsePcap(stream).records.size() >= records) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return stream;
    }
};

// The stream from the start on: the file header with the snapshot length
// in force, then one record per frame on the interface matching the
// filter, cut to that length; read in parts of any size; settings changed
// meanwhile apply from the next start, which begins a new stream.
TEST_F(PacketDumpCommands, TheStreamIsPcapOfTheFramesOnTheInterface) {
    const RemoteId dump = dumpOn(interface_);
    EXPECT_EQ(ok("PacketDump.GetFilter", {wire::Id(dump)}), wire::Text(""));
    EXPECT_EQ(ok("PacketDump.GetSnapshotLength", {wire::Id(dump)}), wire::Int32(65535));
    EXPECT_EQ(part(dump, 0, 1048576), "");  // never started: nothing

    const std::vector<std::string> contents = {Content(60, 'a'), Content(300, 'b'), Content(64, 'c')};
    const RemoteId sent = stream(port_, contents, 40, 50000);
    ok("PacketDump.SetSnapshotLength", {wire::Id(dump), wire::Int32(100)});
    ok("PacketDump.SetFilter", {wire::Id(dump), wire::Text("len >= 64")});
    EXPECT_EQ(ok("PacketDump.GetFilter", {wire::Id(dump)}), wire::Text("len >= 64"));
    ok("PacketDump.Start", {wire::Id(dump)});
    ok("PacketDump.SetSnapshotLength", {wire::Id(dump), wire::Int32(2000)});  // for the next start
    ok("Stream.Start", {wire::Id(sent)});
    const long long t0 = firstFrameTime(sent);

    std::vector<GotFrame> matching;
    for (const GotFrame& frame : Expected(contents, t0, 40, 50000)) {
        if (frame.bytes.size() >= 64) matching.push_back(frame);
    }
    const std::string stream = download(dump, 100, matching.size());
    const Pcap pcap = ParsePcap(stream);
    EXPECT_EQ(pcap.header, (std::vector<std::uint32_t>{0xa1b2c3d4u, 2, 4, 0, 0, 100, 1}));
    EXPECT_EQ(pcap.records, Records(matching, 100));
    EXPECT_EQ(part(dump, 0, 1048576), stream);
    EXPECT_EQ(part(dump, 30, 7), stream.substr(30, 7));

    ok("PacketDump.Stop", {wire::Id(dump)});
    ok("Stream.Start", {wire::Id(sent)});
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(part(dump, 0, 16777216), stream);  // stopped: no growth

    ok("PacketDump.Start", {wire::Id(dump)});
    const std::string header = part(dump, 0, 24);
    EXPECT_EQ(ParsePcap(header).header, (std::vector<std::uint32_t>{0xa1b2c3d4u, 2, 4, 0, 0, 2000, 1}));
}

// An interface without ports sees no frames: its stream is the header.
TEST_F(PacketDumpCommands, AnInterfaceWithoutPortsDumpsOnlyTheHeader) {
    const RemoteId empty = server().onLoop([this] { return state().objects.all<Interface>().at(1)->id(); });
    const RemoteId dump = dumpOn(empty);
    ok("PacketDump.Start", {wire::Id(dump)});
    const RemoteId sent = stream(port_, {Content(80, 'z')}, 5, 1000);
    ok("Stream.Start", {wire::Id(sent)});
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ok("PacketDump.Stop", {wire::Id(dump)});
    const Pcap pcap = ParsePcap(part(dump, 0, 1048576));
    EXPECT_EQ(pcap.header, (std::vector<std::uint32_t>{0xa1b2c3d4u, 2, 4, 0, 0, 65535, 1}));
    EXPECT_EQ(pcap.records, std::vector<PcapRecord>{});
}

TEST_F(PacketDumpCommands, ArgumentsARealServerRefuses) {
    const RemoteId dump = dumpOn(interface_);
    ok("PacketDump.Start", {wire::Id(dump)});
    expectRefusals({
        {"PacketDump.Create", {wire::Id(port_)}, "InvalidConfig",
         "remote id " + port_.toString() + " is of kind Port, not Interface"},
        {"PacketDump.SetSnapshotLength", {wire::Id(dump), wire::Int32(0)}, "InvalidConfig", "0"},
        {"PacketDump.SetSnapshotLength", {wire::Id(dump), wire::Int32(65536)}, "InvalidConfig", "65536"},
        {"PacketDump.SetFilter", {wire::Id(dump), wire::Text("tcp port")}, "BadFilter", "tcp port"},
        {"PacketDump.DownloadPart", {wire::Id(dump), wire::Int64(-1), wire::Int32(10)}, "InvalidConfig", "-1"},
        {"PacketDump.DownloadPart", {wire::Id(dump), wire::Int64(25), wire::Int32(10)}, "InvalidConfig", "25"},
        {"PacketDump.DownloadPart", {wire::Id(dump), wire::Int64(0), wire::Int32(0)}, "InvalidConfig", "0"},
        {"PacketDump.DownloadPart", {wire::Id(dump), wire::Int64(0), wire::Int32(16777217)}, "InvalidConfig",
         "16777217"},
        {"PacketDump.DownloadPart", {wire::Id(dump), wire::Int64(0), wire::Int64(10)}, "TechnicalError",
         "PacketDump.DownloadPart: argument 3: expected INT32[1], got INT64[1]"},
        {"PacketDump.Start", {wire::Id(port_)}, "InvalidConfig",
         "remote id " + port_.toString() + " is of kind Port, not PacketDump"},
        {"HTTP.Client.GetCapture", {wire::Id(port_)}, "InvalidConfig",
         "remote id " + port_.toString() + " is of kind Port, not HTTPClient"},
    });
    // The refused values left the settings in force.
    EXPECT_EQ(ok("PacketDump.GetFilter", {wire::Id(dump)}), wire::Text(""));
    EXPECT_EQ(ok("PacketDump.GetSnapshotLength", {wire::Id(dump)}), wire::Int32(65535));
}

// A client that received a 1000-byte answer: the 180-byte response header
// and the payload while capture is on, nothing while it is off, the
// header alone for PUT (which sends its payload).
TEST_F(PacketDumpCommands, HTTPClientCaptureHoldsTheReceivedBytes) {
    const RemoteId serverPort = newPort();
    const RemoteId stack = RemoteId(RPC::Extract<long long>(ok("IPv4.AddIPv4Protocol", {wire::Id(serverPort)})));
    ok("IPv4.SetIP", {wire::Id(stack), wire::Text("10.0.0.9")});
    ok("HTTP.Server.Create", {wire::Id(serverPort)});
    const RemoteId http = RemoteId(RPC::Extract<long long>(ok("HTTP.Client.Create", {wire::Id(port_)})));
    ok("HTTP.Client.SetRemoteAddress", {wire::Id(http), wire::Text("10.0.0.9")});
    ok("HTTP.Client.SetRequestSize", {wire::Id(http), wire::Int64(1000)});
    const RemoteId schedule =
        RemoteId(RPC::Extract<long long>(ok("HTTP.Client.CreatePageRequestSchedule", {wire::Id(http)})));
    EXPECT_EQ(ok("HTTP.Client.GetCapture", {wire::Id(http)}), wire::Text(""));  // no request yet, capture off

    ok("HTTP.Client.SetCaptureEnabled", {wire::Id(http), wire::Int32(1)});
    EXPECT_EQ(ok("HTTP.Client.GetCapture", {wire::Id(http)}), wire::Text(""));  // no request yet
    ok("Schedule.Start", {wire::Id(schedule)});
    // The answer takes its time at the port's line rate: a bounded wait for
    // the end of the request (status 140).
    int status = 0;
    for (int i = 0; i < 250 && status != 140; ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        status = RPC::Extract<int>(ok("HTTP.Client.GetRequestStatus", {wire::Id(http)}));
    }
    ASSERT_EQ(status, 140);
    const std::string got = RPC::Extract<std::string>(ok("HTTP.Client.GetCapture", {wire::Id(http)}));
    std::string header =
        "HTTP/1.1 200 OK\r\nServer: kestrix-testserver\r\nContent-Type: application/octet-stream\r\nX-Padding: ";
    header += std::string(180 - header.size() - 4, 'x') + "\r\n\r\n";
    std::string payload;
    for (int i = 0; i < 1000; ++i) payload.push_back(static_cast<char>(i % 256));
    EXPECT_EQ(got, header + payload);

    ok("HTTP.Client.SetCaptureEnabled", {wire::Id(http), wire::Int32(0)});
    EXPECT_EQ(ok("HTTP.Client.GetCapture", {wire::Id(http)}), wire::Text(""));

    ok("HTTP.Client.SetCaptureEnabled", {wire::Id(http), wire::Int32(1)});
    ok("HTTP.Client.SetMethod", {wire::Id(http), wire::Text("PUT")});
    ok("Schedule.Stop", {wire::Id(schedule)});
    ok("Schedule.Start", {wire::Id(schedule)});
    EXPECT_EQ(ok("HTTP.Client.GetCapture", {wire::Id(http)}), wire::Text(header));
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix

// Network-information monitors against the simulated rendezvous server:
// creation and removal order, the history's merge of received samples
// (compared with the last one only), its lookups, the cached sampling
// interval, single and batched refresh, and samples over a changing agent.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "api/core/Exception.h"
#include "api/netinfo/NetworkInfoMonitor.h"
#include "api/netinfo/NetworkInfoMonitorResultData.h"
#include "api/netinfo/NetworkInfoMonitorResultHistory.h"
#include "api/netinfo/NetworkInterface.h"
#include "api/server/Kestrix.h"
#include "api/units/Duration.h"
#include "tests/api/netinfo/NetinfoTestSupport.h"

namespace {

using namespace netinfotest;
using API::NetworkInfoMonitorResultData;

// Renders a nanosecond count through Duration's stream operator, so expected descriptions use the
// same time format as the code under test.
std::string DurationText(long long ns) {
    std::ostringstream text;
    text << API::Duration(ns);
    return text.str();
}

// A sample record at `timestamp` whose one interface "wlan0" reports `rssi`.
std::string Sample(long long timestamp, long long rssi) {
    // The record holds the time stamp, a fixed INT64 entry, then one type-300 interface whose
    // integer map pairs key 100 with `rssi`; the description check in the first test reads these
    // back as Type WiFi and WiFi Rssi.
    return R"({"LIST": [{"INT64": [)" + std::to_string(timestamp) + R"(]}, {"INT64": [1000]}, )" +
           NetworkInfoExt({R"({"LIST": [{"INT32": [300]}, {"STRING": ["wlan0"]}, {"STRING": []}, {"STRING": []},
               {"STRING": []}, {"STRING": []}, {"STRING": []}, {"LIST": [{"INT32": [100]}, {"INT64": [)" +
                           std::to_string(rssi) + R"(]}]}, )" + TextMap("net", "b") + R"(, {"LIST": []}]})"}) +
           "]}";
}

// Each reply is marked once and answers a single HistoryGet, so a list of them feeds successive
// refreshes in turn.
std::string History(long long refreshed, const std::vector<std::string>& samples) {
    std::string list;
    for (const std::string& sample : samples) list += (list.empty() ? "" : ", ") + sample;
    return Once(R"({"LIST": [{"INT64": [)" + std::to_string(refreshed) + R"(]}, {"LIST": [)" + list + "]}]}");
}

// "<time stamp>:<RSSI of its first interface>" per sample.
std::vector<std::string> Samples(const API::NetworkInfoMonitorResultHistory& history) {
    // Only each sample's first interface is read, and a sample without interfaces shows "-", so
    // every sample yields one entry.
    std::vector<std::string> out;
    for (NetworkInfoMonitorResultData* sample : history.IntervalGet()) {
        const std::vector<API::NetworkInterface*> interfaces = sample->InterfaceGet();
        out.push_back(std::to_string(sample->TimestampGet()) + ":" +
                      (interfaces.empty() ? "-" : std::to_string(interfaces[0]->WiFiRssiGet())));
    }
    return out;
}

TEST_F(NetinfoTest, TheHistoryComparesEachSampleWithTheLastOneOnly) {
    // Five one-time replies answer five HistoryGet requests in order; Clear sends none, because
    // the stamp stays 80 after it and the reply stamped 90 reaches the Refresh that follows.
    InProcessServer& s = rendezvous(
        R"("replies": {"MobileDevice.NetworkInfoMonitorHistoryGet": [)" +
        History(50, {Sample(10, -40), Sample(20, -41), Sample(30, -42)}) + ", " +
        History(60, {Sample(30, -50), Sample(40, -51)}) + ", " + History(70, {}) + ", " +
        History(80, {Sample(15, -52), Sample(15, -53)}) + ", " + History(90, {Sample(15, -60)}) + "]}");
    API::NetworkInfoMonitorResultHistory& history = *phone(s)->NetworkInfoMonitorAdd()->ResultHistoryGet();
    // A new history has no samples and a refresh stamp of 0; asking it for the latest sample
    // raises OutOfRange, which Raised reports under ConfigError.
    EXPECT_EQ(history.IntervalLengthGet(), 0u);
    EXPECT_EQ(history.RefreshTimestampGet(), 0);
    EXPECT_EQ(Raised([&history] { history.IntervalLatestGet(); }),
              "ConfigError: " + std::string(API::PrivateExceptions::OutOfRange().what()));

    history.Refresh();
    EXPECT_EQ(Samples(history), (std::vector<std::string>{"10:-40", "20:-41", "30:-42"}));
    NetworkInfoMonitorResultData* third = history.IntervalGetByIndex(2);
    history.Refresh();
    // The second reply starts at stamp 30, equal to the last stored sample, so that entry's RSSI
    // changes from -42 to -50 in place (the same pointer, as checked next); 40 is new and
    // appended.
    EXPECT_EQ(Samples(history), (std::vector<std::string>{"10:-40", "20:-41", "30:-50", "40:-51"}));
    EXPECT_EQ(history.IntervalGetByIndex(2), third);
    // With four samples the latest one is the entry at index 2, not the last entry; with a single
    // sample, checked further down, it is that sample.
    EXPECT_EQ(history.IntervalLatestGet(), third);
    // Lookup by time needs an exact stamp: 20 finds index 1, while 25 lies between two samples and
    // raises OutOfRange instead of picking a neighbour.
    EXPECT_EQ(history.IntervalGetByTime(20), history.IntervalGetByIndex(1));
    EXPECT_EQ(Raised([&history] { history.IntervalGetByTime(25); }),
              "ConfigError: " + std::string(API::PrivateExceptions::OutOfRange().what()));
    EXPECT_EQ(Raised([&history] { history.IntervalGetByIndex(4); }),
              "ConfigError: " + std::string(API::PrivateExceptions::OutOfRange().what()));

    history.Refresh();
    EXPECT_EQ(history.RefreshTimestampGet(), 70);
    EXPECT_EQ(history.IntervalLengthGet(), 4u);

    // An older sample goes after the last; a repeat of the new last one
    // updates it.
    history.Refresh();
    // Trace: 15:-52 differs from the last stamp 40, so it is appended although older; 15:-53 then
    // matches that new last stamp and overwrites its RSSI, leaving one entry.
    EXPECT_EQ(Samples(history), (std::vector<std::string>{"10:-40", "20:-41", "30:-50", "40:-51", "15:-53"}));
    EXPECT_EQ(history.IntervalGetByTime(15), history.IntervalGetByIndex(4));

    // After Clear the last sample before it comes again as a new first one.
    proxy::Proxy<NetworkInfoMonitorResultData> cleared(history.IntervalGetByIndex(4));
    // Clear deletes the stored sample objects, as the proxy turning null shows, yet keeps the
    // refresh stamp from the last reply.
    history.Clear();
    EXPECT_EQ(cleared.get(), nullptr);
    EXPECT_EQ(history.RefreshTimestampGet(), 80);
    history.Refresh();
    EXPECT_EQ(Samples(history), (std::vector<std::string>{"15:-60"}));
    EXPECT_EQ(history.IntervalLatestGet(), history.IntervalGetByIndex(0));
    EXPECT_EQ(history.RefreshTimestampGet(), 90);
    // Fields absent from the record print as (empty) or -1; Type WiFi comes from code 300 and Rssi
    // -60 from the fifth reply.
    EXPECT_EQ(history.IntervalLatestGet()->DescriptionGet(),
              "NetworkInfoMonitorResultData: {\n  Number of interfaces: 1\n  Snapshot.Type: Interval\n  Timestamp: " +
                  DurationText(15) +
                  "\n  NetworkInterface: {\n    Displayname: (empty)\n    IPv4: (empty)\n    IPv6 Global: (empty)\n"
                  "    IPv6 LinkLocal: (empty)\n    Mac: (empty)\n    Name: wlan0\n    Speed: -1\n    Type: WiFi\n"
                  "    WiFi BSSID: b\n    WiFi Channel: -1\n    WiFi Receive speed: -1\n    WiFi Rssi: -60\n"
                  "    WiFi SSID: net\n    WiFi Transmit speed: -1\n  }\n}\n");
    // The history's own description lists no sample.
    EXPECT_EQ(history.DescriptionGet().find("NetworkInfoMonitorResultData"), std::string::npos);
}

TEST_F(NetinfoTest, TheSamplingIntervalIsAskedOnceAndASuccessfulSetEmptiesTheHistory) {
    // The duration Get and Set each fail once with InvalidConfig; later requests get the simulated
    // server's own answers.
    InProcessServer& s = rendezvous(
        R"("replies": {"MobileDevice.NetworkInfoMonitorIntervalDurationGet": [
               {"error": "InvalidConfig", "message": "busy", "once": true}],
           "MobileDevice.NetworkInfoMonitorIntervalDurationSet": [
               {"error": "InvalidConfig", "message": "5", "once": true}],
           "MobileDevice.NetworkInfoMonitorHistoryGet": [)" +
        History(50, {Sample(10, -40), Sample(20, -41)}) + "]}");
    API::NetworkInfoMonitor* monitor = phone(s)->NetworkInfoMonitorAdd();
    API::NetworkInfoMonitorResultHistory& history = *monitor->ResultHistoryGet();
    const std::string id = Id(*monitor);
    std::size_t mark = s.journal().size();
    // The first Get fails; the second asks again and gets 1000000000 ns, and the third is served
    // from the cache, so a failed answer is not cached and the journal holds exactly two Gets.
    EXPECT_THROW(history.SamplingIntervalDurationGet(), API::PrivateExceptions::InvalidConfig);
    EXPECT_EQ(history.SamplingIntervalDurationGet(), 1000000000);
    EXPECT_EQ(history.SamplingIntervalDurationGet(), 1000000000);
    EXPECT_EQ(CommandNamesSince(s, mark), (std::vector<std::string>{
                                              "MobileDevice.NetworkInfoMonitorIntervalDurationGet",
                                              "MobileDevice.NetworkInfoMonitorIntervalDurationGet"}));

    history.Refresh();
    // A refused Set raises and leaves both the samples and the cached duration as they were.
    EXPECT_THROW(history.SamplingIntervalDurationSet(5), API::PrivateExceptions::InvalidConfig);
    EXPECT_EQ(history.IntervalLengthGet(), 2u);
    EXPECT_EQ(history.SamplingIntervalDurationGet(), 1000000000);

    mark = s.journal().size();
    // A successful Set drops every stored sample but keeps the refresh stamp, and caches the new
    // value: after the mark the journal holds only the Set, with no further Get.
    history.SamplingIntervalDurationSet(20000000);
    EXPECT_EQ(history.IntervalLengthGet(), 0u);
    EXPECT_EQ(history.RefreshTimestampGet(), 50);
    EXPECT_EQ(history.SamplingIntervalDurationGet(), 20000000);
    EXPECT_EQ(CommandsSince(s, mark), (std::vector<std::string>{
                                          "MobileDevice.NetworkInfoMonitorIntervalDurationSet [" + id + "] [20000000]"}));
}

TEST_F(NetinfoTest, HistoriesRefreshInOneBatchOrOneByOne) {
    // Runs once with the agent offering the Batch command and once with it removed from its
    // command list, so ResultsRefresh must fall back to one HistoryGet per history.
    for (const bool batched : {true, false}) {
        SCOPED_TRACE(batched ? "batched" : "one by one");
        InProcessServer& s =
            rendezvous(batched ? "" : R"("remove_commands": ["MobileDevice.NetworkInfoMonitorHistoryGet/Batch"])");
        API::DeviceInfo* info = phone(s);
        API::NetworkInfoMonitor* first = info->NetworkInfoMonitorAdd();
        API::NetworkInfoMonitor* second = info->NetworkInfoMonitorAdd();
        const std::size_t mark = s.journal().size();
        root().ResultsRefresh({first->ResultHistoryGet(), second->ResultHistoryGet()});
        if (batched) {
            ASSERT_EQ(CommandNamesSince(s, mark),
                      (std::vector<std::string>{"MobileDevice.NetworkInfoMonitorHistoryGet/Batch"}));
            // The batch's first argument lists the monitor handles in the order the histories were
            // passed.
            EXPECT_EQ(FirstArgumentInts(s.journal().at(mark)),
                      (std::vector<long long>{std::stoll(Id(*first)), std::stoll(Id(*second))}));
        } else {
            EXPECT_EQ(CommandsSince(s, mark),
                      (std::vector<std::string>{"MobileDevice.NetworkInfoMonitorHistoryGet [" + Id(*first) + "]",
                                                "MobileDevice.NetworkInfoMonitorHistoryGet [" + Id(*second) + "]"}));
        }
        EXPECT_NE(first->ResultHistoryGet()->RefreshTimestampGet(), 0);
        EXPECT_NE(second->ResultHistoryGet()->RefreshTimestampGet(), 0);
        releaseRoot();
    }
}

TEST_F(NetinfoTest, SamplesFollowTheAgentAndKeepTheirInterfacesByName) {
    InProcessServer& s = rendezvous();
    API::NetworkInfoMonitorResultHistory& history = *phone(s)->NetworkInfoMonitorAdd()->ResultHistoryGet();
    // Sampling every 10 ms (10000000 ns) lets several samples close within the wait below.
    history.SamplingIntervalDurationSet(10000000);
    // Wait for at least three closed samples, in steps, each refresh handing
    // on what was new; bounded.
    for (int i = 0; i < 200 && history.IntervalLengthGet() < 4; ++i) {
        // The 200 rounds of 10 ms cap the sleeping at about two seconds before the assertion below
        // fails.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        history.Refresh();
    }
    const std::vector<NetworkInfoMonitorResultData*> samples = history.IntervalGet();
    ASSERT_GE(samples.size(), 4u);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const NetworkInfoMonitorResultData& sample = *samples[i];
        SCOPED_TRACE(i);
        if (i > 0) {
            // Consecutive stamps differ by exactly the interval set above, so the stepwise
            // refreshes neither lost nor doubled a sample.
            EXPECT_EQ(sample.TimestampGet() - samples[i - 1]->TimestampGet(), 10000000);
        }
        std::vector<std::string> seen;
        for (API::NetworkInterface* entry : sample.InterfaceGet()) {
            // Wi-Fi entries show their RSSI and others their speed, so one string per interface
            // checks both name order and the values.
            const bool wifi = entry->TypeGet() == API::NetworkInterfaceType::WiFi;
            seen.push_back(entry->NameGet() + " " + std::to_string(wifi ? entry->WiFiRssiGet() : entry->SpeedGet()));
        }
        // The simulated RSSI steps with whole seconds of the stamp: 3250000000 ns gives 3 s, 3 %
        // 10 = 3, so -48.
        const long long rssi = -45 - (sample.TimestampGet() / 1000000000) % 10;
        EXPECT_EQ(seen, (std::vector<std::string>{"lo -1", "eth0 1000000000", "wlan0 " + std::to_string(rssi)}));
    }
}

TEST_F(NetinfoTest, MonitorsAreListedInOrderAndRemovedWithTheirSamples) {
    InProcessServer& s = rendezvous();
    API::Rallex* rallex = connect(s);
    API::WirelessEndpoint* endpoint = rallex->DeviceGet("phone");
    API::DeviceInfo* info = endpoint->DeviceInfoGet();
    API::WirelessEndpoint* tablet = rallex->DeviceGet("tablet");
    API::DeviceInfo* other = tablet->DeviceInfoGet();
    EXPECT_EQ(info->NetworkInfoMonitorGet(), std::vector<API::NetworkInfoMonitor*>{});
    std::size_t mark = s.journal().size();
    API::NetworkInfoMonitor* first = info->NetworkInfoMonitorAdd();
    API::NetworkInfoMonitor* second = info->NetworkInfoMonitorAdd();
    API::NetworkInfoMonitor* foreign = other->NetworkInfoMonitorAdd();
    // Each Add sends one Create carrying its own endpoint's handle, and a DeviceInfo lists only
    // monitors added through it, in creation order.
    EXPECT_EQ(CommandsSince(s, mark),
              (std::vector<std::string>{"MobileDevice.NetworkInfoMonitorCreate [" + Id(*endpoint) + "]",
                                        "MobileDevice.NetworkInfoMonitorCreate [" + Id(*endpoint) + "]",
                                        "MobileDevice.NetworkInfoMonitorCreate [" + Id(*tablet) + "]"}));
    EXPECT_EQ(info->NetworkInfoMonitorGet(), (std::vector<API::NetworkInfoMonitor*>{first, second}));
    // ResultHistoryGet returns the same object on every call, one per monitor.
    EXPECT_EQ(first->ResultHistoryGet(), first->ResultHistoryGet());
    EXPECT_NE(first->ResultHistoryGet(), second->ResultHistoryGet());

    // The monitor shows its history, which lists no samples.
    first->ResultHistoryGet()->SamplingIntervalDurationSet(10000000);
    // Three sampling periods let at least one sample exist, which the assertion below relies on.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    mark = s.journal().size();
    const std::string described = first->DescriptionGet();
    // Describing the monitor refreshes its history with one HistoryGet and prints 10000000 ns as
    // 10.00ms.
    EXPECT_EQ(CommandNamesSince(s, mark), (std::vector<std::string>{"MobileDevice.NetworkInfoMonitorHistoryGet"}));
    EXPECT_EQ(described, "NetworkInfoMonitor: {\n  NetworkInfoMonitorResultHistory: {\n    Refresh.Timestamp: " +
                             DurationText(first->ResultHistoryGet()->RefreshTimestampGet()) +
                             "\n    Sampling.IntervalDuration: 10.00ms\n  }\n}\n");
    ASSERT_NE(first->ResultHistoryGet()->IntervalLengthGet(), 0u);
    proxy::Proxy<NetworkInfoMonitorResultData> sample(first->ResultHistoryGet()->IntervalGetByIndex(0));
    // The handle is read before removal, since the monitor object is gone afterwards.
    const std::string firstId = Id(*first);

    mark = s.journal().size();
    // A monitor of another DeviceInfo is not removed here: it stays listed on the tablet, and no
    // Destroy is sent for it.
    info->NetworkInfoMonitorRemove(*foreign);
    EXPECT_EQ(other->NetworkInfoMonitorGet(), (std::vector<API::NetworkInfoMonitor*>{foreign}));
    info->NetworkInfoMonitorRemove(*first);
    // Removing a monitor deletes its samples, as the null proxy shows; its Destroy is awaited
    // before the journal is compared.
    EXPECT_EQ(sample.get(), nullptr);
    EXPECT_EQ(info->NetworkInfoMonitorGet(), (std::vector<API::NetworkInfoMonitor*>{second}));
    ASSERT_TRUE(s.waitJournal("MobileDevice.NetworkInfoMonitorDestroy"));
    EXPECT_EQ(CommandsSince(s, mark),
              (std::vector<std::string>{"MobileDevice.NetworkInfoMonitorDestroy [" + firstId + "]"}));

    // Releasing the endpoint destroys its monitors before itself.
    const std::string secondId = Id(*second);
    const std::string endpointId = Id(*endpoint);
    mark = s.journal().size();
    rallex->DeviceDestroy(*endpoint);
    ASSERT_TRUE(s.waitJournal("MobileDevice.Destroy"));
    EXPECT_EQ(CommandsSince(s, mark),
              (std::vector<std::string>{"MobileDevice.NetworkInfoMonitorDestroy [" + secondId + "]",
                                        "MobileDevice.Destroy [" + endpointId + "]"}));
}

TEST_F(NetinfoTest, ARefusedCreationAddsNoMonitor) {
    InProcessServer& s = rendezvous(
        R"("replies": {"MobileDevice.NetworkInfoMonitorCreate": [{"error": "InvalidConfig", "message": "full"}]})");
    API::DeviceInfo* info = phone(s);
    // Create fails on every request here, not once, and the failed Add leaves the monitor list
    // empty.
    EXPECT_THROW(info->NetworkInfoMonitorAdd(), API::PrivateExceptions::InvalidConfig);
    EXPECT_EQ(info->NetworkInfoMonitorGet(), std::vector<API::NetworkInfoMonitor*>{});
}

}  // namespace

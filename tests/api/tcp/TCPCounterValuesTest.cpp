// The readings of a TCP session's counter map: each reading's counter,
// the whole error for a missing one, the sums, the connection state, and
// the map as it arrives on the wire.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/core/Exception.h"
#include "api/tcp/TCPCounterValues.h"
#include "rpc/WireForms.h"

namespace {

using Map = API::Detail::TCPCounterValues::CounterMap;
using Id = API::Detail::TCPCounterValues::CounterId;

// A concrete TCPCounterValues whose only job is to hand over a fixed map through CountersRef, so
// each reading is tested against exactly the counters given.
class Counters : public API::Detail::TCPCounterValues {
public:
    explicit Counters(Map counters) : counters_(std::move(counters)) {}

protected:
    // The readings under test reach the map through this override; the returned reference is valid
    // for as long as this Counters object lives.
    const Map& CountersRef() const override { return counters_; }

private:
    Map counters_;
};

// One getter under test: its name for failure messages, a call that widens its result to int64,
// the counter id it should read, and the counter name its unavailability error should carry.
struct Reading {
    const char* name;
    std::function<std::int64_t(const Counters&)> read;
    std::int32_t id;
    const char* counter;
};

// Expands to a Reading's name and reader fields; the cast lets getters of different return types,
// such as ConnectionStateGet's enum, share one std::function signature.
#define READING(Name) #Name, [](const Counters& c) { return static_cast<std::int64_t>(c.Name()); }

// Every reading with a counter of its own, in the order of the ids.
const std::vector<Reading> kReadings = {
    {READING(TimestampGet), 100, "TimeSnapshotCreated"},
    {READING(TimeFirstSnapshotCreated), 110, "TimeFirstSnapshotCreated"},
    {READING(TimeSnapshotRequested), 120, "TimeSnapshotRequested"},
    {READING(RxSegmentCountTotalGet), 130, "RxSegments"},
    {READING(RxSegmentCountOutOfOrderGet), 140, "RxOutOfOrder"},
    {READING(TxSegmentCountTotalGet), 150, "TxSegments"},
    {READING(RxByteCountHeaderGet), 160, "RxHeaderBytes"},
    {READING(RxByteCountPayloadGet), 170, "RxPayloadBytes"},
    {READING(TxByteCountHeaderGet), 180, "TxHeaderBytes"},
    {READING(TxByteCountPayloadGet), 190, "TxPayloadBytes"},
    {READING(ReceiverWindowCurrentGet), 200, "CurrentReceiverWindow"},
    {READING(ReceiverWindowMinimumGet), 210, "MinimumReceiverWindow"},
    {READING(ReceiverWindowMaximumGet), 220, "MaximumReceiverWindow"},
    {READING(CongestionWindowCurrentGet), 230, "CurrentCongestionWindow"},
    {READING(FlightSizeCurrentGet), 232, "CurrentFlightSize"},
    {READING(CongestionWindowMinimumGet), 240, "MinimumCongestionWindow"},
    {READING(FlightSizeMinimumGet), 242, "MinimumFlightSize"},
    {READING(CongestionWindowMaximumGet), 250, "MaximumCongestionWindow"},
    {READING(FlightSizeMaximumGet), 252, "MaximumFlightSize"},
    {READING(SlowStartThresholdCurrentGet), 260, "CurrentSlowStartThreshold"},
    {READING(SlowStartThresholdMinimumGet), 270, "MinimumSlowStartThreshold"},
    {READING(SlowStartThresholdMaximumGet), 280, "MaximumSlowStartThreshold"},
    {READING(RetransmissionCountFastGet), 290, "RxtFast"},
    {READING(RetransmissionCountSlowGet), 300, "RxtExpired"},
    {READING(RoundTripTimeCurrentGet), 310, "CurrentRoundTripTime"},
    {READING(RoundTripTimeAverageGet), 312, "AverageRoundTripTime"},
    {READING(RoundTripTimeMinimumGet), 320, "MinimumRoundTripTime"},
    {READING(RoundTripTimeMaximumGet), 330, "MaximumRoundTripTime"},
    {READING(RxTimestampLastGet), 340, "TimeLastReceived"},
    {READING(TxTimestampLastGet), 350, "TimeLastSent"},
    {READING(TimestampSynReceivedGet), 360, "TimeSynReceived"},
    {READING(NumberOfSynReceivedGet), 362, "NumSynReceived"},
    {READING(TimestampSynSentGet), 370, "TimeSynSent"},
    {READING(NumberOfSynSentGet), 372, "NumSynSent"},
    {READING(TimestampEstablishedGet), 380, "TimeEstablished"},
    {READING(TimestampFinReceivedGet), 390, "TimeFinReceived"},
    {READING(NumberOfFinReceivedGet), 392, "NumFinReceived"},
    {READING(TimestampFinSentGet), 400, "TimeFinSent"},
    {READING(NumberOfFinSentGet), 402, "NumFinSent"},
    {READING(ConnectionStateGet), 410, "ConnectionState"},
    {READING(IntervalDurationGet), 420, "IntervalDuration"},
    {READING(RxLocalCongestionNotificationCountGet), 430, "LocalCongestionNotifications"},
    {READING(RxRemoteCongestionNotificationCountGet), 440, "RemoteCongestionNotifications"},
};

// The sums, each with the counter a map without both is missing first.
const std::vector<Reading> kSums = {
    {READING(RxByteCountTotalGet), 160, "RxHeaderBytes"},
    {READING(TxByteCountTotalGet), 180, "TxHeaderBytes"},
    {READING(RetransmissionCountTotalGet), 290, "RxtFast"},
};

#undef READING

// The value read, or "<public name>: <message>" of the error raised.
std::string Outcome(const Reading& reading, const Map& map) {
    try {
        // Each call builds a temporary Counters from a copy of the map, so no reading sees state
        // left by another.
        return std::to_string(reading.read(Counters(map)));
    } catch (const API::Exception& e) {
        return e.GetPublicName() + ": " + e.getMessage();
    }
}

// The message expected for a missing counter; Unavailable("RxtFast") gives "DomainError: The
// counter RxtFast is unavailable".
std::string Unavailable(const std::string& counter) { return "DomainError: The counter " + counter + " is unavailable"; }

TEST(TCPCounterValues, EveryReadingReadsItsOwnCounter) {
    // Id 999 belongs to no Reading, so it must be ignored; each real id holds id*3+1, a distinct
    // value (130 holds 391), so a getter that read a neighbouring counter would fail.
    Map map{{static_cast<Id>(999), -1}};
    for (const Reading& r : kReadings) map[static_cast<Id>(r.id)] = r.id * 3 + 1;
    for (const Reading& r : kReadings) EXPECT_EQ(Outcome(r, map), std::to_string(r.id * 3 + 1)) << r.name;
}

TEST(TCPCounterValues, AMissingCounterIsUnavailableByName) {
    // A map holding only an unknown id makes every reading and every sum miss its counter.
    const Map unknownOnly{{static_cast<Id>(999), 5}};
    for (const std::vector<Reading>* table : {&kReadings, &kSums}) {
        for (const Reading& r : *table) EXPECT_EQ(Outcome(r, unknownOnly), Unavailable(r.counter)) << r.name;
    }
    // Checks the concrete exception type, its code, and the counter name as its info, and that it
    // is also a DomainError, the public name Outcome prints.
    try {
        Counters(Map()).RxByteCountPayloadGet();
        FAIL() << "no exception";
    } catch (const API::PrivateExceptions::CounterUnavailable& e) {
        EXPECT_EQ(e.GetCode(), "CounterUnavailable");
        EXPECT_EQ(e.getInfo(), "RxPayloadBytes");
        EXPECT_NE(dynamic_cast<const API::DomainError*>(&e), nullptr);
    }
}

TEST(TCPCounterValues, SumsReadBothCountersHeaderOrFastFirst) {
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    struct Case {
        Map map;
        std::vector<std::string> sums;  // Rx bytes, Tx bytes, retransmissions
    };
    // With all counters present the sums are 40+1000=1040, 20+7=27 and 3+4=7; with only the
    // payload or expired counters, the error names the header or fast counter, which is therefore
    // read first; with only those first counters, it names the other one; the last case expects
    // the int64 maximum plus 1 to read as the int64 minimum, and -5+2 as -3.
    const std::vector<Case> cases = {
        {{{Id::RxHeaderBytes, 40}, {Id::RxPayloadBytes, 1000}, {Id::TxHeaderBytes, 20}, {Id::TxPayloadBytes, 7},
          {Id::RxtFast, 3}, {Id::RxtExpired, 4}},
         {"1040", "27", "7"}},
        {{{Id::RxPayloadBytes, 1000}, {Id::TxPayloadBytes, 7}, {Id::RxtExpired, 4}},
         {Unavailable("RxHeaderBytes"), Unavailable("TxHeaderBytes"), Unavailable("RxtFast")}},
        {{{Id::RxHeaderBytes, 40}, {Id::TxHeaderBytes, 20}, {Id::RxtFast, 3}},
         {Unavailable("RxPayloadBytes"), Unavailable("TxPayloadBytes"), Unavailable("RxtExpired")}},
        {{{Id::RxHeaderBytes, max}, {Id::RxPayloadBytes, 1}, {Id::TxHeaderBytes, -5}, {Id::TxPayloadBytes, 2},
          {Id::RxtFast, 0}, {Id::RxtExpired, 0}},
         {std::to_string(std::numeric_limits<std::int64_t>::min()), "-3", "0"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> sums;
        // Sums are collected in kSums order, so the expected vector lists Rx bytes, then Tx bytes,
        // then retransmissions.
        for (const Reading& r : kSums) sums.push_back(Outcome(r, c.map));
        EXPECT_EQ(sums, c.sums);
    }
    // A reading on its own is unaffected by the other counter's absence.
    EXPECT_EQ(Counters(Map{{Id::RxPayloadBytes, 9}}).RxByteCountPayloadGet(), 9);
}

TEST(TCPCounterValues, TheConnectionStateIsTheLow32BitsUnchecked) {
    // The counter is int64, but the state keeps only the low 32 bits: 2^32+5 reads as 5, 2^31 as
    // INT32_MIN, and -1 stays -1; 0 and 12, which have no state, come back unchanged rather than
    // raising.
    const std::vector<std::pair<std::int64_t, std::int32_t>> cases = {
        {5, 5}, {1, 1}, {11, 11}, {0, 0}, {12, 12}, {(std::int64_t{1} << 32) + 5, 5}, {-1, -1},
        {std::int64_t{0x7fffffff} + 1, INT32_MIN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const Counters counters(Map{{Id::ConnectionState, c.first}});
        EXPECT_EQ(static_cast<std::int32_t>(counters.ConnectionStateGet()), c.second);
    }
    // The getter returns the enum itself, so it compares directly with ESTABLISHED.
    EXPECT_EQ(Counters(Map{{Id::ConnectionState, 5}}).ConnectionStateGet(), API::TCPConnectionState::ESTABLISHED);
}

TEST(TCPCounterValues, TheMapAsItArrives) {
    using Orvanta::RPC::RecursiveAttribute;
    // Builds the wire form: a list of two attributes, the ids and then the values, paired by
    // position.
    auto wire = [](std::vector<int> ids, std::vector<long long> values) {
        return RecursiveAttribute(
            std::vector<RecursiveAttribute>{RecursiveAttribute(std::move(ids)), RecursiveAttribute(std::move(values))});
    };
    Map map;
    // Id 130 appears twice and the later value 3 replaces 1; the unknown id 999 is kept with its
    // value 2, so the map ends with three entries.
    Orvanta::RPC::Unpack(wire({130, 999, 130, 170}, {1, 2, 3, 4}), map);
    EXPECT_EQ(map, (Map{{Id::RxSegments, 3}, {Id::RxPayloadBytes, 4}, {static_cast<Id>(999), 2}}));
    EXPECT_EQ(Counters(map).RxSegmentCountTotalGet(), 3);

    Map refused;
    try {
        // Three ids but only two values, so Unpack throws a runtime_error.
        Orvanta::RPC::Unpack(wire({130, 140, 150}, {1, 2}), refused);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Deserialization failed for std::map: number of keys != number of values.");
    }
    // After the refusal the target map is still empty, so none of the pairs are stored.
    EXPECT_EQ(refused, Map());
}

}  // namespace

// Counter ids of every family: wire values, names, fallback texts and the
// streamed text, against literal tables.
#include "communication/CounterIds.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "communication/FrameTypes.h"
#include "communication/HTTPSessionTypes.h"
#include "communication/LatencyBasicTypes.h"
#include "communication/LatencyTrackerTypes.h"
#include "communication/OutOfSequenceTypes.h"
#include "communication/SizeDistributionCounterTypes.h"
#include "communication/StreamTypes.h"
#include "communication/TCPSessionTypes.h"
#include "communication/TriggerTypes.h"

namespace {

namespace Wire = Orvanta::Communication;

// One expected table row: the enumerator, the wire integer it must equal, and the text that both
// the name function and operator<< must produce for it.
template <class Id>
struct NamedId {
    Id id;
    std::int32_t wire;
    std::string text;
};

// A wire value with no table row, with the fallback text that both the name function and
// operator<< must produce for it.
struct Unnamed {
    std::int32_t wire;
    std::string text;
};

// Renders an id through its operator<< into a string, so streamed text can be compared directly
// with the expected text.
template <class Id>
std::string Streamed(Id id) {
    std::ostringstream os;
    os << id;
    return os.str();
}

// Every row, in order, and nothing more; each unnamed value's fallback.
// `name` is the family's name function, or null for a family with only
// operator<<.
template <class Id, std::size_t N>
void ExpectFamily(const Wire::CounterIdRow<Id> (&table)[N], std::string (*name)(Id),
                  const std::vector<NamedId<Id>>& rows, const std::vector<Unnamed>& unnamed) {
    // ASSERT rather than EXPECT, because the loop indexes rows by table position and a shorter
    // rows vector would be read past its end.
    ASSERT_EQ(N, rows.size());
    // Position matters. table[i] is compared with rows[i], so reordering the table fails even if
    // every row is still present.
    for (std::size_t i = 0; i < N; ++i) {
        const NamedId<Id>& row = rows[i];
        // Attaches the row's text to any failure raised inside this iteration.
        SCOPED_TRACE(row.text);
        // Checks the enumerator's numeric value against the literal, so PacketCount must be 100 in
        // every family that uses BasicRows.
        EXPECT_EQ(static_cast<std::int32_t>(row.id), row.wire);
        // The table row at the same position must carry the expected enumerator and name.
        EXPECT_EQ(table[i].id, row.id);
        EXPECT_EQ(std::string(table[i].name), row.text);
        // Decodes from the wire integer, not from row.id, so the name and stream checks see the id
        // as it would arrive as a number.
        const Id decoded = static_cast<Id>(row.wire);
        // A null name function skips this check. The HTTP and TCP session families pass nullptr
        // and are checked only through operator<<.
        if (name) {
            EXPECT_EQ(name(decoded), row.text);
        }
        EXPECT_EQ(Streamed(decoded), row.text);
    }
    for (const Unnamed& u : unnamed) {
        SCOPED_TRACE(u.wire);
        // Unnamed values are cast straight from the integer, including negatives and values
        // between rows.
        const Id id = static_cast<Id>(u.wire);
        if (name) {
            EXPECT_EQ(name(id), u.text);
        }
        EXPECT_EQ(Streamed(id), u.text);
    }
}

// The rows every frame-counting family starts with, then `rest`.
template <class Id>
std::vector<NamedId<Id>> BasicRows(std::vector<NamedId<Id>> rest) {
    // The seven rows every frame-counting family shares, numbered 100 to 160 in steps of 10.
    // Families add their own rows from 170 on.
    std::vector<NamedId<Id>> rows = {{Id::PacketCount, 100, "PacketCount"},
                                     {Id::ByteCount, 110, "ByteCount"},
                                     {Id::Timestamp, 120, "Timestamp"},
                                     {Id::TimestampFirst, 130, "TimestampFirst"},
                                     {Id::TimestampLast, 140, "TimestampLast"},
                                     {Id::FramesizeMinimum, 150, "FramesizeMinimum"},
                                     {Id::FramesizeMaximum, 160, "FramesizeMaximum"}};
    // The family's rows go after the shared ones, in the order the table must list them.
    rows.insert(rows.end(), rest.begin(), rest.end());
    return rows;
}

// The Stream family's fallback is the fixed text "UNKNOWN" for every unlisted value. The probes
// are 0, 105 between rows, 180 just past IntervalDuration, 999 and -1.
TEST(CounterIdsTest, Stream) {
    using Id = Wire::Stream::CounterId;
    ExpectFamily<Id>(Wire::Stream::kCounterIds, &Wire::Stream::ConvertCounterId,
                     BasicRows<Id>({{Id::IntervalDuration, 170, "IntervalDuration"}}),
                     {{0, "UNKNOWN"}, {105, "UNKNOWN"}, {180, "UNKNOWN"}, {999, "UNKNOWN"}, {-1, "UNKNOWN"}});
}

// The Frame family's fallback embeds the number, so 180 gives "Frame.CounterId(180)" and -5 gives
// "Frame.CounterId(-5)".
TEST(CounterIdsTest, Frame) {
    using Id = Wire::Frame::CounterId;
    ExpectFamily<Id>(Wire::Frame::kCounterIds, &Wire::Frame::ConvertCounterId,
                     BasicRows<Id>({{Id::IntervalDuration, 170, "IntervalDuration"}}),
                     {{0, "Frame.CounterId(0)"}, {180, "Frame.CounterId(180)"}, {-5, "Frame.CounterId(-5)"}});
}

// The Trigger family uses its own converter, and its fallback separates the words with "::" rather
// than a dot. The largest int32 value is printed in full.
TEST(CounterIdsTest, Trigger) {
    using Id = Wire::Trigger::CounterId;
    ExpectFamily<Id>(Wire::Trigger::kCounterIds, &Wire::Trigger::ConvertTriggerCounterId,
                     BasicRows<Id>({{Id::IntervalDuration, 170, "IntervalDuration"}}),
                     {{0, "Trigger::CounterId(0)"},
                      {180, "Trigger::CounterId(180)"},
                      {-1, "Trigger::CounterId(-1)"},
                      {-5, "Trigger::CounterId(-5)"},
                      {2147483647, "Trigger::CounterId(2147483647)"}});
}

// The fallback here is bare "CounterId(n)". The smallest int32 is written as -2147483647 - 1
// because the literal 2147483648 does not fit in int. Its fallback prints all ten digits with the
// sign.
TEST(CounterIdsTest, SizeDistribution) {
    using Id = Wire::SizeDistribution::CounterId;
    ExpectFamily<Id>(Wire::SizeDistribution::kCounterIds, &Wire::SizeDistribution::ConvertCounterId,
                     BasicRows<Id>({{Id::PacketCountBelowMinimum, 170, "PacketCountBelowMinimum"},
                                    {Id::PacketCountAboveMaximum, 180, "PacketCountAboveMaximum"}}),
                     {{190, "CounterId(190)"}, {0, "CounterId(0)"}, {-5, "CounterId(-5)"}, {-2147483647 - 1, "CounterId(-2147483648)"}});
}

// The rows run from 170 to 220. 290 is unlisted here even though it is a row in the tracker
// family, because each family has its own table.
TEST(CounterIdsTest, LatencyBasic) {
    using Id = Wire::Latency::Basic::CounterId;
    ExpectFamily<Id>(Wire::Latency::Basic::kCounterIds, &Wire::Latency::Basic::ConvertCounterId,
                     BasicRows<Id>({{Id::MinimumLatency, 170, "MinimumLatency"},
                                    {Id::AverageLatency, 180, "AverageLatency"},
                                    {Id::MaximumLatency, 190, "MaximumLatency"},
                                    {Id::Jitter, 200, "Jitter"},
                                    {Id::PacketCountInvalid, 210, "PacketCountInvalid"},
                                    {Id::IntervalDuration, 220, "IntervalDuration"}}),
                     {{290, "CounterId(290)"}, {-1, "CounterId(-1)"}});
}

// Thirteen family rows run from 170 to 290 in steps of 10, so 300 is the first unlisted value
// above the table.
TEST(CounterIdsTest, LatencyTracker) {
    using Id = Wire::Latency::Tracker::CounterId;
    ExpectFamily<Id>(Wire::Latency::Tracker::kCounterIds, &Wire::Latency::Tracker::ConvertCounterId,
                     BasicRows<Id>({{Id::MinimumLatency, 170, "MinimumLatency"},
                                    {Id::AverageLatency, 180, "AverageLatency"},
                                    {Id::MaximumLatency, 190, "MaximumLatency"},
                                    {Id::Jitter, 200, "Jitter"},
                                    {Id::Resolution, 210, "Resolution"},
                                    {Id::RangeMinimum, 220, "RangeMinimum"},
                                    {Id::RangeMaximum, 230, "RangeMaximum"},
                                    {Id::BucketWidth, 240, "BucketWidth"},
                                    {Id::BucketCount, 250, "BucketCount"},
                                    {Id::PacketCountInvalid, 260, "PacketCountInvalid"},
                                    {Id::PacketCountBelowMinimum, 270, "PacketCountBelowMinimum"},
                                    {Id::PacketCountAboveMaximum, 280, "PacketCountAboveMaximum"},
                                    {Id::IntervalDuration, 290, "IntervalDuration"}}),
                     {{300, "CounterId(300)"}, {-1, "CounterId(-1)"}});
}

// IntervalDuration sits at 190 here, before two later rows, not at the end. 175 falls between two
// rows and gets the fallback.
TEST(CounterIdsTest, OutOfSequence) {
    using Id = Wire::OutOfSequence::CounterId;
    ExpectFamily<Id>(Wire::OutOfSequence::kCounterIds, &Wire::OutOfSequence::ConvertCounterId,
                     BasicRows<Id>({{Id::OutOfSequenceCount, 170, "OutOfSequenceCount"},
                                    {Id::InvalidSequenceCount, 180, "InvalidSequenceCount"},
                                    {Id::IntervalDuration, 190, "IntervalDuration"},
                                    {Id::MissingPacketCount, 200, "MissingPacketCount"},
                                    {Id::BiggestSequenceGap, 210, "BiggestSequenceGap"}}),
                     {{220, "CounterId(220)"}, {175, "CounterId(175)"}, {0, "CounterId(0)"}, {-3, "CounterId(-3)"}});
}

// The HTTP session family does not use BasicRows. Its numbering runs 100 to 260, then jumps to
// 1000, 1010 and 1020. 101 falls between the first two rows.
TEST(CounterIdsTest, HTTPSession) {
    using Id = Wire::HTTP::SessionInfo::CounterId;
    ExpectFamily<Id>(Wire::HTTP::SessionInfo::kCounterIds, nullptr,
                     {{Id::TimeFirstSnapshotCreated, 100, "TimeFirstSnapshotCreated"},
                      {Id::IntervalDuration, 110, "IntervalDuration"},
                      {Id::TimeSnapshotCreated, 120, "TimeSnapshotCreated"},
                      {Id::TimeSnapshotRequested, 130, "TimeSnapshotRequested"},
                      {Id::TimeFirstReceived, 140, "TimeFirstReceived"},
                      {Id::TimeFirstSent, 150, "TimeFirstSent"},
                      {Id::TimeLastReceived, 160, "TimeLastReceived"},
                      {Id::TimeLastSent, 170, "TimeLastSent"},
                      {Id::RxHeaderBytes, 180, "RxHeaderBytes"},
                      {Id::RxPayloadBytes, 190, "RxPayloadBytes"},
                      {Id::TxHeaderBytes, 200, "TxHeaderBytes"},
                      {Id::TxPayloadBytes, 210, "TxPayloadBytes"},
                      {Id::AverageLatency, 220, "AverageLatency"},
                      {Id::MinimumLatency, 230, "MinimumLatency"},
                      {Id::MaximumLatency, 240, "MaximumLatency"},
                      {Id::Jitter, 250, "Jitter"},
                      {Id::LatencySamples, 260, "LatencySamples"},
                      {Id::SessionsStarted, 1000, "SessionsStarted"},
                      {Id::SessionsFinished, 1010, "SessionsFinished"},
                      {Id::SessionsErrored, 1020, "SessionsErrored"}},
                     {{101, "CounterId(101)"}, {7, "CounterId(7)"}, {-7, "CounterId(-7)"}});
}

// The TCP session family mixes steps of 10 with rows offset by 2, such as 232 and 242. 231, just
// below CurrentFlightSize, and 450, just past the last row, are unlisted.
TEST(CounterIdsTest, TCPSession) {
    using Id = Wire::TCP::SessionInfo::CounterId;
    ExpectFamily<Id>(Wire::TCP::SessionInfo::kCounterIds, nullptr,
                     {{Id::TimeSnapshotCreated, 100, "TimeSnapshotCreated"},
                      {Id::TimeFirstSnapshotCreated, 110, "TimeFirstSnapshotCreated"},
                      {Id::TimeSnapshotRequested, 120, "TimeSnapshotRequested"},
                      {Id::RxSegments, 130, "RxSegments"},
                      {Id::RxOutOfOrder, 140, "RxOutOfOrder"},
                      {Id::TxSegments, 150, "TxSegments"},
                      {Id::RxHeaderBytes, 160, "RxHeaderBytes"},
                      {Id::RxPayloadBytes, 170, "RxPayloadBytes"},
                      {Id::TxHeaderBytes, 180, "TxHeaderBytes"},
                      {Id::TxPayloadBytes, 190, "TxPayloadBytes"},
                      {Id::CurrentReceiverWindow, 200, "CurrentReceiverWindow"},
                      {Id::MinimumReceiverWindow, 210, "MinimumReceiverWindow"},
                      {Id::MaximumReceiverWindow, 220, "MaximumReceiverWindow"},
                      {Id::CurrentCongestionWindow, 230, "CurrentCongestionWindow"},
                      {Id::CurrentFlightSize, 232, "CurrentFlightSize"},
                      {Id::MinimumCongestionWindow, 240, "MinimumCongestionWindow"},
                      {Id::MinimumFlightSize, 242, "MinimumFlightSize"},
                      {Id::MaximumCongestionWindow, 250, "MaximumCongestionWindow"},
                      {Id::MaximumFlightSize, 252, "MaximumFlightSize"},
                      {Id::CurrentSlowStartThreshold, 260, "CurrentSlowStartThreshold"},
                      {Id::MinimumSlowStartThreshold, 270, "MinimumSlowStartThreshold"},
                      {Id::MaximumSlowStartThreshold, 280, "MaximumSlowStartThreshold"},
                      {Id::RxtFast, 290, "RxtFast"},
                      {Id::RxtExpired, 300, "RxtExpired"},
                      {Id::CurrentRoundTripTime, 310, "CurrentRoundTripTime"},
                      {Id::AverageRoundTripTime, 312, "AverageRoundTripTime"},
                      {Id::MinimumRoundTripTime, 320, "MinimumRoundTripTime"},
                      {Id::MaximumRoundTripTime, 330, "MaximumRoundTripTime"},
                      {Id::TimeLastReceived, 340, "TimeLastReceived"},
                      {Id::TimeLastSent, 350, "TimeLastSent"},
                      {Id::TimeSynReceived, 360, "TimeSynReceived"},
                      {Id::NumSynReceived, 362, "NumSynReceived"},
                      {Id::TimeSynSent, 370, "TimeSynSent"},
                      {Id::NumSynSent, 372, "NumSynSent"},
                      {Id::TimeEstablished, 380, "TimeEstablished"},
                      {Id::TimeFinReceived, 390, "TimeFinReceived"},
                      {Id::NumFinReceived, 392, "NumFinReceived"},
                      {Id::TimeFinSent, 400, "TimeFinSent"},
                      {Id::NumFinSent, 402, "NumFinSent"},
                      {Id::ConnectionState, 410, "ConnectionState"},
                      {Id::IntervalDuration, 420, "IntervalDuration"},
                      {Id::LocalCongestionNotifications, 430, "LocalCongestionNotifications"},
                      {Id::RemoteCongestionNotifications, 440, "RemoteCongestionNotifications"}},
                     {{231, "CounterId(231)"}, {-5, "CounterId(-5)"}, {0, "CounterId(0)"}, {450, "CounterId(450)"}});
}

}  // namespace

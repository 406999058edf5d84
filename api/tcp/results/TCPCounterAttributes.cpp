/*
 * Registers the description attributes shared by TCP snapshots and samples, driven by static
 * tables that pair an attribute name with a reading member pointer. The table decides how a value
 * is shown: as a raw number, a DataSize, a Duration, or a duration text relative to the first
 * snapshot. The last kind has a count that can switch the text to "(not available)". Each
 * registered lambda keeps only a pointer to the values and the member pointers, so counters are
 * read when the attribute is asked for, not at registration.
 */
#include "api/tcp/results/TCPCounterAttributes.h"

#include "api/core/AbstractObject.h"
#include "api/units/DataSize.h"
#include "api/units/Duration.h"

namespace API {
namespace Detail {

namespace {
using Reading = std::int64_t (TCPCounterValues::*)() const;

struct NamedReading {
    const char* name;
    // A pointer to a const member of TCPCounterValues that returns int64, called as
    // (v->*reading)(). Any macro reading or total fits.
    Reading reading;
};

// Shown in decimal.
const NamedReading kCounts[] = {
    {"Tx.SegmentCount", &TCPCounterValues::TxSegmentCountTotalGet},
    {"Rx.SegmentCount", &TCPCounterValues::RxSegmentCountTotalGet},
    {"Rx.SegmentCount.OutOfOrder", &TCPCounterValues::RxSegmentCountOutOfOrderGet},
    {"Rx.LocalCongestionNotificationCount", &TCPCounterValues::RxLocalCongestionNotificationCountGet},
    {"Rx.RemoteCongestionNotificationCount", &TCPCounterValues::RxRemoteCongestionNotificationCountGet},
    {"RetransmissionCount.Total", &TCPCounterValues::RetransmissionCountTotalGet},
    {"RetransmissionCount.Fast", &TCPCounterValues::RetransmissionCountFastGet},
    {"RetransmissionCount.Slow", &TCPCounterValues::RetransmissionCountSlowGet},
    {"Timestamp", &TCPCounterValues::TimestampGet},
};

// Shown as data sizes.
const NamedReading kSizes[] = {
    {"Rx.ByteCount.Header", &TCPCounterValues::RxByteCountHeaderGet},
    {"Rx.ByteCount.Payload", &TCPCounterValues::RxByteCountPayloadGet},
    {"Rx.ByteCount.Total", &TCPCounterValues::RxByteCountTotalGet},
    {"Tx.ByteCount.Header", &TCPCounterValues::TxByteCountHeaderGet},
    {"Tx.ByteCount.Payload", &TCPCounterValues::TxByteCountPayloadGet},
    {"Tx.ByteCount.Total", &TCPCounterValues::TxByteCountTotalGet},
    {"ReceiverWindow.Current", &TCPCounterValues::ReceiverWindowCurrentGet},
    {"ReceiverWindow.Minimum", &TCPCounterValues::ReceiverWindowMinimumGet},
    {"ReceiverWindow.Maximum", &TCPCounterValues::ReceiverWindowMaximumGet},
    {"CongestionWindow.Current", &TCPCounterValues::CongestionWindowCurrentGet},
    {"CongestionWindow.Minimum", &TCPCounterValues::CongestionWindowMinimumGet},
    {"CongestionWindow.Maximum", &TCPCounterValues::CongestionWindowMaximumGet},
    {"FlightSize.Current", &TCPCounterValues::FlightSizeCurrentGet},
    {"FlightSize.Minimum", &TCPCounterValues::FlightSizeMinimumGet},
    {"FlightSize.Maximum", &TCPCounterValues::FlightSizeMaximumGet},
    {"SlowStartThreshold.Current", &TCPCounterValues::SlowStartThresholdCurrentGet},
    {"SlowStartThreshold.Minimum", &TCPCounterValues::SlowStartThresholdMinimumGet},
    {"SlowStartThreshold.Maximum", &TCPCounterValues::SlowStartThresholdMaximumGet},
};

// Shown as durations.
const NamedReading kDurations[] = {
    {"RoundTripTime.Average", &TCPCounterValues::RoundTripTimeAverageGet},
    {"RoundTripTime.Current", &TCPCounterValues::RoundTripTimeCurrentGet},
    {"RoundTripTime.Minimum", &TCPCounterValues::RoundTripTimeMinimumGet},
    {"RoundTripTime.Maximum", &TCPCounterValues::RoundTripTimeMaximumGet},
};

// Shown relative to the first snapshot.
const NamedReading kTimes[] = {
    {"Rx.Time.Last", &TCPCounterValues::RxTimestampLastGet},
    {"Tx.Time.Last", &TCPCounterValues::TxTimestampLastGet},
    {"Time.SynSent", &TCPCounterValues::TimestampSynSentGet},
    {"Time.SynReceived", &TCPCounterValues::TimestampSynReceivedGet},
    {"Time.Established", &TCPCounterValues::TimestampEstablishedGet},
};

// Shown relative to the first snapshot once its segment count is not 0.
struct CountedTime {
    const char* name;
    // Called first; the time reading runs only when this returns nonzero.
    Reading count;
    Reading time;
};
// Pairs each close time with the count of FINs in the same direction, so a time is shown only
// after at least one FIN was counted.
const CountedTime kCountedTimes[] = {
    {"Time.FinSent", &TCPCounterValues::NumberOfFinSentGet, &TCPCounterValues::TimestampFinSentGet},
    {"Time.FinReceived", &TCPCounterValues::NumberOfFinReceivedGet, &TCPCounterValues::TimestampFinReceivedGet},
};
}  // namespace

std::string TCPRelativeTimeText(const TCPCounterValues& values, std::int64_t timestamp) {
    // Example: a timestamp of 1500 and a first snapshot of 1000 give Duration(500).toString(). The
    // first-snapshot counter is read here, so its absence also raises.
    const std::int64_t first = values.TimeFirstSnapshotCreated();
    return Duration(timestamp - first).toString();
}

void RegisterTCPCounterAttributes(AbstractObject& object, const TCPCounterValues& values) {
    // The lambdas store this pointer, so `values` must outlive every attribute registered on
    // `object`. Callers pass the object itself, which meets this.
    const TCPCounterValues* v = &values;
    for (const NamedReading& row : kCounts) {
        // The member pointer is copied into each lambda, so the closure does not refer back to the
        // table row.
        object.RegisterAttribute(row.name, [v, reading = row.reading] { return (v->*reading)(); });
    }
    for (const NamedReading& row : kSizes) {
        object.RegisterAttribute(row.name, [v, reading = row.reading] { return DataSize((v->*reading)()); });
    }
    for (const NamedReading& row : kDurations) {
        object.RegisterAttribute(row.name, [v, reading = row.reading] { return Duration((v->*reading)()); });
    }
    for (const NamedReading& row : kTimes) {
        object.RegisterAttribute(row.name,
                                 [v, reading = row.reading] { return TCPRelativeTimeText(*v, (v->*reading)()); });
    }
    for (const CountedTime& row : kCountedTimes) {
        // The explicit std::string return type lets the string literal and the result of
        // TCPRelativeTimeText share one type.
        object.RegisterAttribute(row.name, [v, count = row.count, time = row.time]() -> std::string {
            // A zero count returns before the time counter is read, so a missing time counter
            // raises only when the count is nonzero.
            if ((v->*count)() == 0) return "(not available)";
            return TCPRelativeTimeText(*v, (v->*time)());
        });
    }
}

}  // namespace Detail
}  // namespace API

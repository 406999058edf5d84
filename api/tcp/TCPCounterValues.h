// The readings of a TCP session's counter map, shared by the TCP result
// snapshot and its samples. Each reads only the map the object holds: a
// counter the map lacks raises PrivateExceptions::CounterUnavailable
// naming it. Nothing is cached. One thread at a time.
#pragma once

#include <cstdint>

#include "api/tcp/TCPConnectionState.h"
#include "communication/TCPSessionTypes.h"

// One reading per counter: (reading, counter id).
#define KESTRIX_TCP_COUNTER_READINGS(READING)                                       \
    READING(TimestampGet, TimeSnapshotCreated)                                      \
    READING(TimeFirstSnapshotCreated, TimeFirstSnapshotCreated)                     \
    READING(TimeSnapshotRequested, TimeSnapshotRequested)                           \
    READING(RxSegmentCountTotalGet, RxSegments)                                     \
    READING(RxSegmentCountOutOfOrderGet, RxOutOfOrder)                              \
    READING(TxSegmentCountTotalGet, TxSegments)                                     \
    READING(RxByteCountHeaderGet, RxHeaderBytes)                                    \
    READING(RxByteCountPayloadGet, RxPayloadBytes)                                  \
    READING(TxByteCountHeaderGet, TxHeaderBytes)                                    \
    READING(TxByteCountPayloadGet, TxPayloadBytes)                                  \
    READING(ReceiverWindowCurrentGet, CurrentReceiverWindow)                        \
    READING(ReceiverWindowMinimumGet, MinimumReceiverWindow)                        \
    READING(ReceiverWindowMaximumGet, MaximumReceiverWindow)                        \
    READING(CongestionWindowCurrentGet, CurrentCongestionWindow)                    \
    READING(FlightSizeCurrentGet, CurrentFlightSize)                                \
    READING(CongestionWindowMinimumGet, MinimumCongestionWindow)                    \
    READING(FlightSizeMinimumGet, MinimumFlightSize)                                \
    READING(CongestionWindowMaximumGet, MaximumCongestionWindow)                    \
    READING(FlightSizeMaximumGet, MaximumFlightSize)                                \
    READING(SlowStartThresholdCurrentGet, CurrentSlowStartThreshold)                \
    READING(SlowStartThresholdMinimumGet, MinimumSlowStartThreshold)                \
    READING(SlowStartThresholdMaximumGet, MaximumSlowStartThreshold)                \
    READING(RetransmissionCountFastGet, RxtFast)                                    \
    READING(RetransmissionCountSlowGet, RxtExpired)                                 \
    READING(RoundTripTimeCurrentGet, CurrentRoundTripTime)                          \
    READING(RoundTripTimeAverageGet, AverageRoundTripTime)                          \
    READING(RoundTripTimeMinimumGet, MinimumRoundTripTime)                          \
    READING(RoundTripTimeMaximumGet, MaximumRoundTripTime)                          \
    READING(RxTimestampLastGet, TimeLastReceived)                                   \
    READING(TxTimestampLastGet, TimeLastSent)                                       \
    READING(TimestampSynReceivedGet, TimeSynReceived)                               \
    READING(NumberOfSynReceivedGet, NumSynReceived)                                 \
    READING(TimestampSynSentGet, TimeSynSent)                                       \
    READING(NumberOfSynSentGet, NumSynSent)                                         \
    READING(TimestampEstablishedGet, TimeEstablished)                               \
    READING(TimestampFinReceivedGet, TimeFinReceived)                               \
    READING(NumberOfFinReceivedGet, NumFinReceived)                                 \
    READING(TimestampFinSentGet, TimeFinSent)                                       \
    READING(NumberOfFinSentGet, NumFinSent)                                         \
    READING(IntervalDurationGet, IntervalDuration)                                  \
    READING(RxLocalCongestionNotificationCountGet, LocalCongestionNotifications)    \
    READING(RxRemoteCongestionNotificationCountGet, RemoteCongestionNotifications)

namespace API {
namespace Detail {

// Expands one row into a const member: READING(RxByteCountHeaderGet, RxHeaderBytes) becomes
// RxByteCountHeaderGet() returning Counter(CounterId::RxHeaderBytes). Counter is declared further
// down, which works because member bodies see the whole class. The macro is undefined after the
// class, so the name stays local to this header.
#define KESTRIX_TCP_COUNTER_READING(Reading, Id) \
    std::int64_t Reading() const { return Counter(CounterId::Id); }

// The derived class supplies the counter map.
class TCPCounterValues {
public:
    using CounterMap = Orvanta::Communication::TCP::SessionInfo::CounterMap;
    using CounterId = Orvanta::Communication::TCP::SessionInfo::CounterId;

    // Virtual because the class has a pure virtual member, so deleting a derived object through
    // this base also runs the derived destructor.
    virtual ~TCPCounterValues() = default;

    // One public reading per row of KESTRIX_TCP_COUNTER_READINGS; each one looks up its counter on
    // every call and throws if the map lacks it. Adding a counter means adding a row there, with
    // an id that CounterId has. ConnectionState is not a row: it is read through
    // ConnectionStateGet instead.
    KESTRIX_TCP_COUNTER_READINGS(KESTRIX_TCP_COUNTER_READING)

    // The low 32 bits of counter ConnectionState, unchecked.
    TCPConnectionState ConnectionStateGet() const;

    // Sums of two counters; a missing one raises for the first missing in
    // the order header then payload, fast then slow.
    std::int64_t RxByteCountTotalGet() const;
    // The Rx and Tx byte totals add the header and payload counters; results wrap rather than
    // overflow.
    std::int64_t TxByteCountTotalGet() const;
    // Adds counters RxtFast and RxtExpired, the same pair that RetransmissionCountFastGet and
    // RetransmissionCountSlowGet read.
    std::int64_t RetransmissionCountTotalGet() const;

protected:
    // Each derived class returns the map it stores: TCPResultData its own member,
    // TCPResultSnapshot the counters of its stored reply. Nothing here copies the map, so the next
    // reading sees a replaced map, and the reference must stay valid while readings run.
    virtual const CounterMap& CountersRef() const = 0;
    // Finds `id` in CountersRef(). A missing id throws PrivateExceptions::CounterUnavailable(id)
    // rather than yielding a default value.
    std::int64_t Counter(CounterId id) const;
};

#undef KESTRIX_TCP_COUNTER_READING

}  // namespace Detail
}  // namespace API

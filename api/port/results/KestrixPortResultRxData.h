// One set of receive counters of a port: unicast, broadcast, or both
// together. A port snapshot and each history sample own three of them.
//
// A record has no remote object and sends nothing; it answers from the
// counter map its owner last gave it (SetResults), so a record a caller
// holds shows the owner's newest counters. A counter missing from the map
// raises PrivateExceptions::CounterUnavailable.
//
// The combined record is computed on the client from the unicast and the
// broadcast map (Detail::CombinePortCounters). One thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "api/core/AbstractObject.h"
#include "api/core/ChildObject.h"
#include "api/core/PrivateImpl.h"
#include "api/core/Proxy.h"
#include "api/results/ResultRecord.h"
#include "communication/PortCounterTypes.h"

// The values of a receive record, in description order (see
// api/results/ResultRecord.h); ids are Orvanta::Communication::Trigger::CounterId.
#define KESTRIX_PORT_RX_DATA_ROWS(COUNTER, DERIVED)                                           \
    COUNTER(PacketCount, "PacketCount", std::int64_t, AsNumber, PacketCount)                  \
    COUNTER(ByteCount, "ByteCount", std::int64_t, DataSize, ByteCount)                        \
    /* The byte count plus 4 bytes of frame check sequence per frame. */                      \
    DERIVED(ByteCountWithCRC, "ByteCount.WithCRC", std::int64_t, DataSize, ByteCount)         \
    KESTRIX_RESULT_TIME_AND_SIZE_ROWS(COUNTER)                                                \
    /* Nanoseconds. */                                                                        \
    COUNTER(IntervalDuration, "Interval.Duration", std::int64_t, Duration, IntervalDuration)

namespace API {

class KestrixPortResultSnapshot;
class KestrixPortResultData;

class KestrixPortResultRxData : public AbstractObject, public proxy::Proxiable<KestrixPortResultRxData> {
public:
    enum class CounterType : int32_t { RxBroadcast = 0, RxUnicast = 1, RxAll = 2 };
    using CounterMap = Orvanta::Communication::Port::CounterMap;

    KestrixPortResultRxData(KestrixPortResultSnapshot& owner, CounterType type, CounterMap counters);
    KestrixPortResultRxData(KestrixPortResultData& owner, CounterType type, CounterMap counters);
    ~KestrixPortResultRxData() override;

    // Registers "Counter.Type" and one attribute per row.
    bool Initialize() override;
    // Drops the counter map.
    bool Finalize() override;

    // Replaces the counter map; the type stays.
    void SetResults(const CounterMap& counters);

    // One getter per row of KESTRIX_PORT_RX_DATA_ROWS, such as
    // std::int64_t PacketCountGet() const.
    KESTRIX_PORT_RX_DATA_ROWS(KESTRIX_RESULT_GETTER_DECLARE, KESTRIX_RESULT_GETTER_DECLARE)

    CounterType CounterTypeGet() const;

private:
    KestrixPortResultRxData(AbstractObject& owner, CounterType type, CounterMap counters);
    std::int64_t Counter(Orvanta::Communication::Trigger::CounterId id) const;

    struct Impl;
    PrivateImpl<KestrixPortResultRxData, Impl> impl_;
};

// "RxBroadcast", "RxUnicast", "RxAll"; "UNKNOWN" for any other value, never throws.
std::string ConvertCounterType(KestrixPortResultRxData::CounterType type);
std::ostream& operator<<(std::ostream& os, KestrixPortResultRxData::CounterType type);

namespace Detail {

// The combined counters of a unicast and a broadcast map, in ascending id
// order. Counts add up, first times and minimum sizes take the smaller,
// last times and maximum sizes the larger value; disagreeing time stamps
// or interval durations pick the unicast side with a WARNING line, and
// counts or time stamps missing on both sides read 0 with a WARNING line.
// `intervalDuration` is asked only when neither map holds the interval
// duration.
Orvanta::Communication::Port::CounterMap CombinePortCounters(const Orvanta::Communication::Port::CounterMap& unicast,
                                                            const Orvanta::Communication::Port::CounterMap& broadcast,
                                                            const std::function<std::int64_t()>& intervalDuration);

// The three counter records of a snapshot or a sample, released in the
// reverse order of declaration (broadcast, unicast, combined).
template <class Owner>
struct PortCounterRecords {
    using CounterType = KestrixPortResultRxData::CounterType;

    ChildObject<KestrixPortResultRxData> all;
    ChildObject<KestrixPortResultRxData> unicast;
    ChildObject<KestrixPortResultRxData> broadcast;

    // Hands new maps to the records, creating those not there yet.
    // `intervalDuration` as for CombinePortCounters.
    void Update(Owner& owner, const Orvanta::Communication::Port::Snapshot& counters,
                const std::function<std::int64_t()>& intervalDuration) {
        Set(owner, unicast, CounterType::RxUnicast, counters.unicast);
        Set(owner, broadcast, CounterType::RxBroadcast, counters.broadcast);
        Set(owner, all, CounterType::RxAll, CombinePortCounters(counters.unicast, counters.broadcast, intervalDuration));
    }

    // Replaces every record by a new one without counters; the old ones go.
    void Reset(Owner& owner) {
        Replace(owner, unicast, CounterType::RxUnicast, {});
        Replace(owner, broadcast, CounterType::RxBroadcast, {});
        Replace(owner, all, CounterType::RxAll, {});
    }

    static void Set(Owner& owner, ChildObject<KestrixPortResultRxData>& slot, CounterType type,
                    const Orvanta::Communication::Port::CounterMap& counters) {
        if (slot) {
            slot->SetResults(counters);
            return;
        }
        Replace(owner, slot, type, counters);
    }

    static void Replace(Owner& owner, ChildObject<KestrixPortResultRxData>& slot, CounterType type,
                        const Orvanta::Communication::Port::CounterMap& counters) {
        SetChild(slot, new KestrixPortResultRxData(owner, type, counters));
    }
};

}  // namespace Detail
}  // namespace API

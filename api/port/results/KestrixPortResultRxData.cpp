/*
 * Builds the receive counter records and merges the unicast and broadcast maps into a combined
 * one. A record holds its type and a map. Each getter reads one id from that map, and the derived
 * byte count adds four bytes per packet. CombinePortCounters walks a fixed list of ids. CombineOne
 * picks each id's value from the two sides, treating a missing side as 0, and logs a WARNING where
 * the sides are missing or disagree.
 */
#include "api/port/results/KestrixPortResultRxData.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

#include "api/core/EnumText.h"
#include "api/port/results/KestrixPortResultData.h"
#include "api/port/results/KestrixPortResultSnapshot.h"
#include "api/results/ResultCounter.h"
#include "api/units/DataSize.h"
#include "api/units/Duration.h"
#include "rpc/Logger.h"

namespace API {

namespace {
// Indexed by the enum value, so the entries follow RxBroadcast = 0, RxUnicast = 1 and RxAll = 2.
const char* const kCounterType[] = {"RxBroadcast", "RxUnicast", "RxAll"};
}  // namespace

std::string ConvertCounterType(KestrixPortResultRxData::CounterType type) {
    // EnumText::At gives null for an index outside the table, which then reads "UNKNOWN".
    const char* t = EnumText::At(kCounterType, static_cast<long long>(type));
    return t ? t : "UNKNOWN";
}

using Orvanta::Communication::Port::CounterMap;
using Orvanta::Communication::Trigger::CounterId;

struct KestrixPortResultRxData::Impl {
    CounterType type;
    CounterMap counters;
};

// The map is moved into Impl before Refresh runs in the body.
KestrixPortResultRxData::KestrixPortResultRxData(AbstractObject& owner, CounterType type, CounterMap counters)
    : AbstractObject(owner, "KestrixPortResultRxData"), impl_(new Impl{type, std::move(counters)}) {
    Refresh();
}

// Both public constructors go through the private AbstractObject one, so only a snapshot or a
// sample can own a record.
KestrixPortResultRxData::KestrixPortResultRxData(KestrixPortResultSnapshot& owner, CounterType type,
                                                 CounterMap counters)
    : KestrixPortResultRxData(static_cast<AbstractObject&>(owner), type, std::move(counters)) {}

KestrixPortResultRxData::KestrixPortResultRxData(KestrixPortResultData& owner, CounterType type, CounterMap counters)
    : KestrixPortResultRxData(static_cast<AbstractObject&>(owner), type, std::move(counters)) {}

KestrixPortResultRxData::~KestrixPortResultRxData() = default;

bool KestrixPortResultRxData::Initialize() {
    RegisterAttribute("Counter.Type", [this] { return ConvertCounterType(CounterTypeGet()); });
    // Counter rows and derived rows both register here, so ByteCount.WithCRC is described along
    // with the stored counters.
    KESTRIX_PORT_RX_DATA_ROWS(KESTRIX_RESULT_ATTRIBUTE_REGISTER, KESTRIX_RESULT_ATTRIBUTE_REGISTER)
    return AbstractObject::Initialize();
}

bool KestrixPortResultRxData::Finalize() {
    impl_.Release();
    return AbstractObject::Finalize();
}

// Copies the whole map, and ids missing from the new map become unavailable.
void KestrixPortResultRxData::SetResults(const CounterMap& counters) { impl_->counters = counters; }

std::int64_t KestrixPortResultRxData::Counter(CounterId id) const { return GetCounter(impl_->counters, id); }

KestrixPortResultRxData::CounterType KestrixPortResultRxData::CounterTypeGet() const { return impl_->type; }

// Defines one getter for each COUNTER row, casting the map value to the row's type. DERIVED rows
// are skipped here and written out by hand below.
#define KESTRIX_PORT_RX_COUNTER_DEFINE(Stem, Attribute, Type, Shown, Id) \
    Type KestrixPortResultRxData::Stem##Get() const { return static_cast<Type>(Counter(CounterId::Id)); }
KESTRIX_PORT_RX_DATA_ROWS(KESTRIX_PORT_RX_COUNTER_DEFINE, KESTRIX_RESULT_ROW_SKIP)
#undef KESTRIX_PORT_RX_COUNTER_DEFINE

std::int64_t KestrixPortResultRxData::ByteCountWithCRCGet() const {
    const std::int64_t bytes = ByteCountGet();
    // Four bytes of frame check sequence per packet. For 10 packets and 1000 bytes the result is
    // 1000 + 40 = 1040.
    const std::uint64_t crc = 4 * static_cast<std::uint64_t>(PacketCountGet());
    // Adds in unsigned arithmetic, so values near the int64 limit wrap around instead of
    // overflowing as signed numbers.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(bytes) + crc);
}

std::ostream& operator<<(std::ostream& os, KestrixPortResultRxData::CounterType type) {
    return os << ConvertCounterType(type);
}

namespace Detail {

namespace {

constexpr const char* kOldServer = "An old server version is detected! Please update your server!";
constexpr const char* kOldServerTimestamp = "An old server version is detected!  Please update your server!";
constexpr const char* kBadTimestamp =
    "Invalid unicast/broadcast timestamp received, selecting unicast timestamp. Please update your server!";
constexpr const char* kBadInterval =
    "Invalid unicast/broadcast interval duration received, selecting unicast interval duration. Please update "
    "your server!";

// Sums in 64-bit two's complement: counters come from the server and may
// be anything.
std::int64_t WrappingSum(std::int64_t a, std::int64_t b) {
    // For example, the largest int64 plus 1 gives the smallest int64.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

struct Side {
    bool present = false;
    std::int64_t value = 0;
};

// An absent id gives {false, 0}, so the comparisons below treat a missing side as 0.
Side Look(const CounterMap& counters, CounterId id) {
    if (!counters.contains(id)) return {};
    return {true, counters.at(id)};
}

// The value of one id in the combined map, or nothing for an id both maps lack.
void CombineOne(std::map<CounterId, std::int64_t>& combined, CounterId id, const CounterMap& unicast,
                const CounterMap& broadcast, const std::function<std::int64_t()>& intervalDuration) {
    const Side u = Look(unicast, id);
    const Side b = Look(broadcast, id);
    switch (id) {
        case CounterId::PacketCount:
        case CounterId::ByteCount:
            // Missing on both sides still writes 0 + 0 = 0. With one side missing the sum is just
            // the other side, for example 0 + 25 = 25.
            if (!u.present && !b.present) {
                ORVANTA_LOG(WARNING) << kOldServer;
            }
            combined[id] = WrappingSum(u.value, b.value);
            return;
        case CounterId::Timestamp:
            if (!u.present && !b.present) {
                ORVANTA_LOG(WARNING) << kOldServer;
                combined[id] = 0;
            } else if (u.value == 0 || b.value == 0) {
                ORVANTA_LOG(WARNING) << kOldServerTimestamp;
                combined[id] = (u.value == b.value || b.value == 0) ? u.value : b.value;
            } else if (u.value == b.value) {
                combined[id] = u.value;
            } else {
                // With u = 100 and b = 120 the result is 100.
                ORVANTA_LOG(WARNING) << kBadTimestamp;
                combined[id] = u.value;
            }
            return;
        case CounterId::TimestampFirst:
        case CounterId::FramesizeMinimum:
        case CounterId::TimestampLast:
        case CounterId::FramesizeMaximum: {
            // These ids are left out of the combined map when both sides lack them, unlike the
            // counts and the time stamp.
            if (!u.present && !b.present) return;
            if (!u.present || !b.present) {
                combined[id] = u.present ? u.value : b.value;
                return;
            }
            const bool smaller = id == CounterId::TimestampFirst || id == CounterId::FramesizeMinimum;
            // With minimum sizes of 64 on unicast and 60 on broadcast the result is 60, and with
            // maximum sizes of 1518 and 9000 it is 9000.
            combined[id] = smaller ? std::min(u.value, b.value) : std::max(u.value, b.value);
            return;
        }
        case CounterId::IntervalDuration:
            if (!u.present && !b.present) {
                // Only here does the callback run, and so only here is the server possibly asked.
                combined[id] = intervalDuration();
            } else if (u.value == 0 && b.value == 0) {
                ORVANTA_LOG(WARNING) << kBadInterval;
                combined[id] = 0;
            } else if (u.value == 0 || b.value == 0) {
                combined[id] = u.value == 0 ? b.value : u.value;
            } else {
                if (u.value != b.value) {
                    ORVANTA_LOG(WARNING) << kBadInterval;
                }
                combined[id] = u.value;
            }
            return;
    }
}

}  // namespace

CounterMap CombinePortCounters(const CounterMap& unicast, const CounterMap& broadcast,
                               const std::function<std::int64_t()>& intervalDuration) {
    // Sets the order in which the WARNING lines appear. IntervalDuration is last, so its callback
    // runs after every other id has been merged.
    static const CounterId kOrder[] = {CounterId::Timestamp,        CounterId::ByteCount,
                                       CounterId::PacketCount,      CounterId::FramesizeMaximum,
                                       CounterId::FramesizeMinimum, CounterId::TimestampLast,
                                       CounterId::TimestampFirst,   CounterId::IntervalDuration};
    // The std::map sorts the merged values by id before they are copied into the result.
    std::map<CounterId, std::int64_t> combined;
    for (CounterId id : kOrder) CombineOne(combined, id, unicast, broadcast, intervalDuration);
    CounterMap result;
    for (const auto& entry : combined) result[entry.first] = entry.second;
    return result;
}

}  // namespace Detail
}  // namespace API

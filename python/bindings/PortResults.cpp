// The receive counters of a port: the counter record, the snapshot, the
// history and its samples. Every object handed out is borrowed: the port
// owns its results, a snapshot or sample its records, the history its
// samples. A handle whose object was released (a cleared snapshot's old
// records, samples after a history's Clear) raises ReferenceError.
#include <cstdint>
#include <string>
#include <vector>

#include "api/Enumerations.h"
#include "api/KestrixPort.h"
#include "api/KestrixPortResultData.h"
#include "api/KestrixPortResultHistory.h"
#include "api/KestrixPortResultRxData.h"
#include "api/KestrixPortResultSnapshot.h"
#include "python/runtime/Rows.h"

namespace kestrix {
namespace py {

// The instance of a method given to a callable: converted like Self<C>
// (None refused), handed over wrapped.
template <class C>
struct This {
    // The instance, taken from the base converter's ref. The by-time lambdas below call through
    // h.p because a lambda, unlike a member pointer, gets no implicit object.
    C* p;
};
// Sets the IsMarker trait for every This<C>, as is done for StdInt64 below; both parameter types
// are defined only in this file.
template <class C>
struct IsMarker<This<C>> : std::true_type {};
// Everything but Get is inherited from Arg<Self<C>>, so conversion and the released-object checks
// behave exactly as for Self<C>. Get wraps the same pointer, so This<const
// KestrixPortResultHistory> yields a const history.
template <class C>
struct Arg<This<C>> : Arg<Self<C>> {
    This<C> Get() const { return {this->ref.ptr()}; }
};

// A signed 64-bit time stamp, named "std::int64_t" in messages.
struct StdInt64 {
    // The converted value, read by the lambdas as t.value and passed straight to IntervalGetByTime
    // or CumulativeGetByTime.
    std::int64_t value;
};
template <>
struct IsMarker<StdInt64> : std::true_type {};
// Converter for StdInt64. Test and Convert read the argument with the same bounds, kMin and kMax,
// which span the whole std::int64_t range.
template <>
struct Arg<StdInt64> {
    // Answers only whether the object reads as an in-range integer; the value read and the
    // overflow flag are discarded.
    static bool Test(PyObject* obj) {
        std::int64_t v;
        bool overflow;
        return detail::ReadInteger(obj, kMin, kMax, &v, &overflow);
    }
    // On success the number lands in value.value. On failure, any Python error ReadInteger left
    // pending is cleared first, so ArgumentError's error is the one raised. That error is
    // OverflowError when overflow was reported and TypeError otherwise, with the text
    // "std::int64_t" naming the expected type.
    bool Convert(PyObject* obj, const Ctx& ctx) {
        bool overflow;
        if (!detail::ReadInteger(obj, kMin, kMax, &value.value, &overflow)) {
            if (PyErr_Occurred()) PyErr_Clear();
            ArgumentError(overflow ? PyExc_OverflowError : PyExc_TypeError, ctx, Text());
            return false;
        }
        return true;
    }
    StdInt64 Get() const { return value; }
    // A number refers to no API object, so it can never be released. Alive is always true and
    // there is no handle to report as dead, unlike the handles that raise ReferenceError.
    bool Alive() const { return true; }
    Handle* DeadLink() const { return nullptr; }
    // Built once, on the first call, as a function-local static; the reference returned stays
    // valid for the rest of the process.
    static const std::string& Text() {
        static const std::string text = "std::int64_t";
        return text;
    }
    // Both bounds are the std::int64_t limits, so every integer from -2**63 to 2**63-1 passes;
    // long long holds them since it is at least 64 bits wide.
    static constexpr long long kMin = std::numeric_limits<std::int64_t>::min();
    static constexpr long long kMax = std::numeric_limits<std::int64_t>::max();
    // Zero until Convert succeeds; Get returns a copy.
    StdInt64 value{};
};

}  // namespace py
}  // namespace kestrix

using namespace kestrix::py;
using API::KestrixPort;
using API::KestrixPortResultData;
using API::KestrixPortResultHistory;
using API::KestrixPortResultRxData;
using API::KestrixPortResultSnapshot;

// Snapshot and history derive from AbstractRefreshableResult, the element type of
// AbstractRefreshableResultList. Counter records and history samples derive only from
// API::AbstractObject.
KX_CLASS(KestrixPortResultRxData, KestrixPortResultRxData, API::AbstractObject)
KX_CLASS(KestrixPortResultSnapshot, KestrixPortResultSnapshot, API::AbstractRefreshableResult)
KX_CLASS(KestrixPortResultData, KestrixPortResultData, API::AbstractObject)
KX_CLASS(KestrixPortResultHistory, KestrixPortResultHistory, API::AbstractRefreshableResult)

namespace {

// The history's local getters are members of its sample-list base; seen
// here as the history's own, so scripts pass a history.
using Samples = std::vector<KestrixPortResultData*>;
using Sample = KestrixPortResultData*;
// Taking the address of a member declared in a base yields a pointer to member of that base. The
// explicit type converts it to a pointer to member of the history, a base-to-derived conversion
// C++ performs implicitly. The row's instance type is therefore the history, and each constant
// below does the same for one getter.
constexpr Samples (KestrixPortResultHistory::*kCumulativeGet)() const = &KestrixPortResultHistory::CumulativeGet;
constexpr Samples (KestrixPortResultHistory::*kIntervalGet)() const = &KestrixPortResultHistory::IntervalGet;
// Sample getters return a raw KestrixPortResultData pointer that the history owns.
constexpr Sample (KestrixPortResultHistory::*kCumulativeGetByIndex)(std::size_t) const =
    &KestrixPortResultHistory::CumulativeGetByIndex;
constexpr Sample (KestrixPortResultHistory::*kIntervalGetByIndex)(std::size_t) const =
    &KestrixPortResultHistory::IntervalGetByIndex;
constexpr Sample (KestrixPortResultHistory::*kCumulativeLatestGet)() const =
    &KestrixPortResultHistory::CumulativeLatestGet;
constexpr Sample (KestrixPortResultHistory::*kIntervalLatestGet)() const =
    &KestrixPortResultHistory::IntervalLatestGet;
constexpr std::size_t (KestrixPortResultHistory::*kCumulativeLengthGet)() const =
    &KestrixPortResultHistory::CumulativeLengthGet;
constexpr std::size_t (KestrixPortResultHistory::*kIntervalLengthGet)() const =
    &KestrixPortResultHistory::IntervalLengthGet;
// Returns std::int64_t like the by-time lookups' argument. The snapshot's getter of the same name
// is bound below without such a constant.
constexpr std::int64_t (KestrixPortResultHistory::*kRefreshTimestampGet)() const =
    &KestrixPortResultHistory::RefreshTimestampGet;

}  // namespace

// Port access
KX_ROW(KestrixPort_ResultGet, kWait, nullptr, &KestrixPort::ResultGet)
KX_ROW(KestrixPort_ResultHistoryGet, kWait, nullptr, &KestrixPort::ResultHistoryGet)
KX_ROW(KestrixPort_ResultClear, kWait, nullptr, &KestrixPort::ResultClear)

// Counter record
KX_ROW(KestrixPortResultRxData_TimestampGet, kLocal, nullptr, &KestrixPortResultRxData::TimestampGet)
KX_ROW(KestrixPortResultRxData_TimestampFirstGet, kLocal, nullptr, &KestrixPortResultRxData::TimestampFirstGet)
KX_ROW(KestrixPortResultRxData_TimestampLastGet, kLocal, nullptr, &KestrixPortResultRxData::TimestampLastGet)
KX_ROW(KestrixPortResultRxData_PacketCountGet, kLocal, nullptr, &KestrixPortResultRxData::PacketCountGet)
KX_ROW(KestrixPortResultRxData_ByteCountGet, kLocal, nullptr, &KestrixPortResultRxData::ByteCountGet)
KX_ROW(KestrixPortResultRxData_ByteCountWithCRCGet, kLocal, nullptr, &KestrixPortResultRxData::ByteCountWithCRCGet)
KX_ROW(KestrixPortResultRxData_FramesizeMinimumGet, kLocal, nullptr, &KestrixPortResultRxData::FramesizeMinimumGet)
KX_ROW(KestrixPortResultRxData_FramesizeMaximumGet, kLocal, nullptr, &KestrixPortResultRxData::FramesizeMaximumGet)
KX_ROW(KestrixPortResultRxData_IntervalDurationGet, kLocal, nullptr, &KestrixPortResultRxData::IntervalDurationGet)

// Snapshot
KX_ROW(KestrixPortResultSnapshot_RefreshTimestampGet, kLocal, nullptr, &KestrixPortResultSnapshot::RefreshTimestampGet)
KX_ROW(KestrixPortResultSnapshot_IntervalDurationGet, kLocal, nullptr, &KestrixPortResultSnapshot::IntervalDurationGet)
KX_ROW(KestrixPortResultSnapshot_TimestampGet, kLocal, nullptr, &KestrixPortResultSnapshot::TimestampGet)
KX_ROW(KestrixPortResultSnapshot_RxAllGet, kLocal, nullptr, &KestrixPortResultSnapshot::RxAllGet)
KX_ROW(KestrixPortResultSnapshot_RxBroadcastGet, kLocal, nullptr, &KestrixPortResultSnapshot::RxBroadcastGet)
KX_ROW(KestrixPortResultSnapshot_RxUnicastGet, kLocal, nullptr, &KestrixPortResultSnapshot::RxUnicastGet)
KX_ROW(KestrixPortResultSnapshot_Clear, kLocal, nullptr, &KestrixPortResultSnapshot::Clear)

// History sample
KX_ROW(KestrixPortResultData_IntervalDurationGet, kLocal, nullptr, &KestrixPortResultData::IntervalDurationGet)
KX_ROW(KestrixPortResultData_TimestampGet, kLocal, nullptr, &KestrixPortResultData::TimestampGet)
KX_ROW(KestrixPortResultData_RxAllGet, kLocal, nullptr, &KestrixPortResultData::RxAllGet)
KX_ROW(KestrixPortResultData_RxBroadcastGet, kLocal, nullptr, &KestrixPortResultData::RxBroadcastGet)
KX_ROW(KestrixPortResultData_RxUnicastGet, kLocal, nullptr, &KestrixPortResultData::RxUnicastGet)

// History
KX_ROW(KestrixPortResultHistory_RefreshTimestampGet, kLocal, nullptr, kRefreshTimestampGet)
KX_ROW(KestrixPortResultHistory_IntervalLengthGet, kLocal, nullptr, kIntervalLengthGet)
KX_ROW(KestrixPortResultHistory_CumulativeLengthGet, kLocal, nullptr, kCumulativeLengthGet)
KX_ROW(KestrixPortResultHistory_IntervalLatestGet, kLocal, nullptr, kIntervalLatestGet)
KX_ROW(KestrixPortResultHistory_CumulativeLatestGet, kLocal, nullptr, kCumulativeLatestGet)
KX_ROW(KestrixPortResultHistory_IntervalGetByTime, kLocal, nullptr,
       [](This<const KestrixPortResultHistory> h, StdInt64 t) { return h.p->IntervalGetByTime(t.value); })
KX_ROW(KestrixPortResultHistory_CumulativeGetByTime, kLocal, nullptr,
       [](This<const KestrixPortResultHistory> h, StdInt64 t) { return h.p->CumulativeGetByTime(t.value); })
KX_ROW(KestrixPortResultHistory_IntervalGetByIndex, kLocal, nullptr, kIntervalGetByIndex)
KX_ROW(KestrixPortResultHistory_CumulativeGetByIndex, kLocal, nullptr, kCumulativeGetByIndex)
KX_ROW(KestrixPortResultHistory_SamplingIntervalDurationGet, kWait, nullptr,
       &KestrixPortResultHistory::SamplingIntervalDurationGet)
KX_ROW(KestrixPortResultHistory_SamplingBufferLengthGet, kWait, nullptr,
       &KestrixPortResultHistory::SamplingBufferLengthGet)
KX_ROW(KestrixPortResultHistory_SamplingIntervalDurationSet, kWait, nullptr,
       &KestrixPortResultHistory::SamplingIntervalDurationSet)
KX_ROW(KestrixPortResultHistory_SamplingBufferLengthSet, kWait, nullptr,
       &KestrixPortResultHistory::SamplingBufferLengthSet)
KX_ROW(KestrixPortResultHistory_IntervalGet, kLocal | kTuple, nullptr, kIntervalGet)
KX_ROW(KestrixPortResultHistory_CumulativeGet, kLocal | kTuple, nullptr, kCumulativeGet)
KX_ROW(KestrixPortResultHistory_Clear, kLocal, nullptr, &KestrixPortResultHistory::Clear)

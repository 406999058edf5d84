// The transmit counters of one stream over time: cumulative and interval
// samples kept in the order received, with the server's sampling settings.
//
// A child of its stream, made by Stream::ResultHistoryGet; the constructor
// fetches the history once ("Stream.GetHistoryCounters", waiting) and its
// errors leave it. Each refresh merges the reply: a sample whose time
// stamp equals the newest stored one's updates it in place, any other is
// appended, one without a time stamp is skipped with a WARNING line. The
// sampling interval and buffer length are cached once read or set; a
// negative one is asked again. A new interval duration empties both lists.
// Samples handed out live until Clear, a new interval duration or the
// history's end. One thread at a time.
#pragma once

#include "api/core/Proxy.h"
#include "api/results/CounterResults.h"
#include "api/stream/StreamResultData.h"
#include "communication/StreamTypes.h"

namespace API {

class Stream;
class StreamMobile;

class StreamResultHistory
    : public Detail::CounterResultHistory<
          StreamResultHistory, Orvanta::Communication::Stream::GetHistoryCounters, StreamResultData,
          Detail::SamplingCommands<Orvanta::Communication::Stream::GetIntervalDuration,
                                   Orvanta::Communication::Stream::SetIntervalDuration,
                                   Orvanta::Communication::Stream::GetIntervalBufferLength,
                                   Orvanta::Communication::Stream::SetIntervalBufferLength,
                                   Detail::SamplingCache::NonNegative>>,
      public proxy::Proxiable<StreamResultHistory> {
public:
    explicit StreamResultHistory(Stream& owner);
    // The same on the endpoint's object; defined in its area.
    explicit StreamResultHistory(StreamMobile& owner);
    ~StreamResultHistory() override;
};

}  // namespace API

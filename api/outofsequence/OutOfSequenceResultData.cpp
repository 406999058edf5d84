/*
 * Maps one history sample's counter map onto the receiver's result getters: each getter reads one
 * counter from the map the history supplied, and the valid count is derived from two of them.
 */
#include "api/outofsequence/OutOfSequenceResultData.h"

#include "api/outofsequence/OutOfSequence.h"
#include "api/outofsequence/OutOfSequenceResultHistory.h"

namespace API {

namespace {
using SequenceSampleCounter = Orvanta::Communication::OutOfSequence::CounterId;
}  // namespace

OutOfSequenceResultData::OutOfSequenceResultData(OutOfSequenceResultHistory& history,
                                                 const Orvanta::Communication::OutOfSequence::CounterMap& counters,
                                                 ResultDataType type)
    : CounterResultSample(history, "OutOfSequenceResultData", counters, type) {}

OutOfSequenceResultData::~OutOfSequenceResultData() = default;

// The five counter attributes come first, then the base's own registration.
bool OutOfSequenceResultData::Initialize() {
    RegisterAttribute("PacketCount.OutOfSequence", &OutOfSequenceResultData::PacketCountOutOfSequenceGet);
    RegisterAttribute("PacketCount.Valid", &OutOfSequenceResultData::PacketCountValidGet);
    RegisterAttribute("PacketCount.Invalid", &OutOfSequenceResultData::PacketCountInvalidGet);
    RegisterAttribute("PacketCount.Missing", &OutOfSequenceResultData::PacketCountMissingGet);
    RegisterAttribute("BiggestSequenceNumberGap", &OutOfSequenceResultData::BiggestSequenceNumberGapGet);
    return CounterResultSample::Initialize();
}

// Reads through the base's Counter with the same CounterId enum the snapshot uses.
std::int64_t OutOfSequenceResultData::PacketCountOutOfSequenceGet() const {
    return Counter(SequenceSampleCounter::OutOfSequenceCount);
}

std::int64_t OutOfSequenceResultData::PacketCountValidGet() const {
    // Valid is received minus invalid, with no clamping: PacketCount 1000 and InvalidSequenceCount
    // 3 give 997, while 3 received with 5 invalid would give -2.
    const std::int64_t received = Counter(SequenceSampleCounter::PacketCount);
    return received - PacketCountInvalidGet();
}

std::int64_t OutOfSequenceResultData::PacketCountInvalidGet() const {
    return Counter(SequenceSampleCounter::InvalidSequenceCount);
}

std::int64_t OutOfSequenceResultData::PacketCountMissingGet() const {
    return Counter(SequenceSampleCounter::MissingPacketCount);
}

std::int64_t OutOfSequenceResultData::BiggestSequenceNumberGapGet() const {
    return Counter(SequenceSampleCounter::BiggestSequenceGap);
}

}  // namespace API

/*
 * Latest counters of one receiver: the generic counter snapshot stores the server's reply, and
 * this file fetches it at construction and maps the sequence counters onto named getters and
 * attributes.
 */
#include "api/outofsequence/OutOfSequenceResultSnapshot.h"

#include "api/outofsequence/OutOfSequence.h"
#include "api/outofsequence/OutOfSequenceResultHistory.h"

namespace API {

namespace {
using SequenceSnapshotCounter = Orvanta::Communication::OutOfSequence::CounterId;
}  // namespace

OutOfSequenceResultSnapshot::OutOfSequenceResultSnapshot(OutOfSequence& owner)
    : CounterResultSnapshot(owner, "OutOfSequenceResultSnapshot") {
    // A failing first fetch throws out of the constructor, so ResultGet stores nothing.
    RefreshImpl();
}

OutOfSequenceResultSnapshot::~OutOfSequenceResultSnapshot() = default;

bool OutOfSequenceResultSnapshot::Initialize() {
    // The generic counter attributes are registered first, then the five sequence ones.
    RegisterCounterAttributes();
    RegisterAttribute("PacketCount.OutOfSequence", &OutOfSequenceResultSnapshot::PacketCountOutOfSequenceGet);
    RegisterAttribute("PacketCount.Valid", &OutOfSequenceResultSnapshot::PacketCountValidGet);
    RegisterAttribute("PacketCount.Invalid", &OutOfSequenceResultSnapshot::PacketCountInvalidGet);
    RegisterAttribute("PacketCount.Missing", &OutOfSequenceResultSnapshot::PacketCountMissingGet);
    RegisterAttribute("BiggestSequenceNumberGap", &OutOfSequenceResultSnapshot::BiggestSequenceNumberGapGet);
    return AbstractObject::Initialize();
}

std::int64_t OutOfSequenceResultSnapshot::PacketCountOutOfSequenceGet() const {
    return Counter(SequenceSnapshotCounter::OutOfSequenceCount);
}

std::int64_t OutOfSequenceResultSnapshot::PacketCountValidGet() const {
    // Uses the base's PacketCountGet rather than Counter. With 500 received and 20 invalid the
    // result is 480; it goes negative if invalid exceeds received.
    const std::int64_t received = PacketCountGet();
    return received - PacketCountInvalidGet();
}

std::int64_t OutOfSequenceResultSnapshot::PacketCountInvalidGet() const {
    return Counter(SequenceSnapshotCounter::InvalidSequenceCount);
}

std::int64_t OutOfSequenceResultSnapshot::PacketCountMissingGet() const {
    return Counter(SequenceSnapshotCounter::MissingPacketCount);
}

std::int64_t OutOfSequenceResultSnapshot::BiggestSequenceNumberGapGet() const {
    return Counter(SequenceSnapshotCounter::BiggestSequenceGap);
}

}  // namespace API

// Where the last whole record of a classic PCAP byte stream ends, learned
// from the stream as it passes, so that a file cut there holds only whole
// records.
//
// The stream is PCAP when its first four bytes are one of the magics
// (a1b2c3d4 or a1b23c4d, in either byte order): a 24-byte file header,
// then records of a 16-byte header, whose third 32-bit field (in the
// magic's byte order) is the number of bytes that follow it. A stream whose
// first bytes can start no magic is not PCAP and is never cut. One thread
// at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace API {
namespace Detail {

class PCAPRecordBounds {
public:
    // Takes in the next `size` bytes of the stream.
    void Feed(const char* data, std::size_t size);

    // The bytes taken in.
    std::int64_t FedGet() const { return fed_; }
    // The length up to the end of the last whole record (the file header
    // alone counts as whole; 0 before it is complete); FedGet() for a
    // stream that is not PCAP.
    std::int64_t WholeGet() const { return notPcap_ ? fed_ : whole_; }

private:
    enum class Unit { FileHeader, RecordHeader, RecordBody };

    // Which of the magics the header bytes so far can still begin.
    bool MagicPossible() const;

    Unit unit_ = Unit::FileHeader;
    bool notPcap_ = false;
    bool bigEndian_ = false;
    std::string header_;         // the header being read, as far as it came
    std::int64_t bodyLeft_ = 0;  // bytes of the record body still to come
    std::int64_t fed_ = 0;
    std::int64_t whole_ = 0;
};

}  // namespace Detail
}  // namespace API

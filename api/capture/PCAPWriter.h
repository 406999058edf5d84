// Classic PCAP files (format version 2.4, Ethernet link type) of captured
// frames, with time-stamp fractions in microseconds or nanoseconds.
//
// File header: magic 0xa1b2c3d4 (microseconds) or 0xa1b23c4d
// (nanoseconds), version 2.4, zone 0, accuracy 0, snapshot length 65535,
// link type 1. Each record: seconds (low 32 bits), fraction, included
// length (at most 128000, which may exceed the snapshot length), original
// length, then the included bytes. All fields little-endian.
//
// A file that cannot be opened or written raises
// PrivateExceptions::SystemError naming the file and the reason; a file
// name with a NUL byte raises PrivateExceptions::InvalidArgumentException
// "File name with a NUL character" before anything is opened. Runs on the
// caller's thread; no locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace API {

class CapturedFrame;

namespace Detail {

// The unit of the time-stamp fraction.
enum class PCAPPrecision : int32_t { Microseconds = 0, Nanoseconds = 1 };

class PCAPWriter {
public:
    // Opens the file (truncating it, or creating it) and writes the header.
    PCAPWriter(const std::string& fileName, PCAPPrecision precision);
    PCAPWriter(const PCAPWriter&) = delete;
    PCAPWriter& operator=(const PCAPWriter&) = delete;
    // Closes the file if still open; a failure then goes unreported.
    ~PCAPWriter();

    // Appends one record for `length` bytes at `data`, captured at
    // `timestamp` (nanoseconds since the epoch).
    void write(int64_t timestamp, const uint8_t* data, uint32_t length);
    // Writes out what is buffered and closes the file; reports a failure.
    // Nothing may be written afterwards.
    void close();

    static constexpr uint32_t kMaxIncludedLength = 128000;

private:
    void put(const void* data, std::size_t size);

    PCAPPrecision precision_;
    uint32_t maxIncludedLength_;
    std::string fileName_;
    std::FILE* output_;
};

// One whole file: the header, then one record per frame in list order.
// Closed before it returns.
void WritePCAPFile(const std::string& fileName, PCAPPrecision precision, const std::vector<CapturedFrame*>& frames);

}  // namespace Detail
}  // namespace API

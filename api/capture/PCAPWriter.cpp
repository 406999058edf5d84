/*
 * Writes PCAP files from frames. The constructor opens the file and writes the header, write
 * appends one record per frame, and close reports any failure at closing. WritePCAPFile drives
 * this order for a list of frames. If an exception leaves early, the destructor still closes the
 * file.
 */
#include "api/capture/PCAPWriter.h"

#include <cerrno>
#include <cstring>

#include "api/capture/CapturedFrame.h"
#include "api/capture/LocalFile.h"
#include "api/core/Exception.h"

namespace API {
namespace Detail {

namespace {

constexpr uint32_t kMicrosecondMagic = 0xa1b2c3d4;
constexpr uint32_t kNanosecondMagic = 0xa1b23c4d;
constexpr uint32_t kSnapshotLength = 65535;
constexpr uint32_t kLinkTypeEthernet = 1;
constexpr int64_t kNanosecondsPerSecond = 1000000000;
constexpr int64_t kNanosecondsPerMicrosecond = 1000;

void PutLittleEndian16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void PutLittleEndian32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

PCAPWriter::PCAPWriter(const std::string& fileName, PCAPPrecision precision)
    : precision_(precision), maxIncludedLength_(kMaxIncludedLength), fileName_(fileName), output_(nullptr) {
    output_ = OpenLocalFile(fileName_);

    uint8_t header[24] = {};
    PutLittleEndian32(header, precision_ == PCAPPrecision::Nanoseconds ? kNanosecondMagic : kMicrosecondMagic);
    // These are the major and minor version numbers, 2 and 4.
    PutLittleEndian16(header + 4, 2);
    PutLittleEndian16(header + 6, 4);
    // Bytes 8-15: time-zone correction and time-stamp accuracy, both 0.
    PutLittleEndian32(header + 16, kSnapshotLength);
    PutLittleEndian32(header + 20, kLinkTypeEthernet);
    put(header, sizeof(header));
}

PCAPWriter::~PCAPWriter() {
    if (output_) std::fclose(output_);
}

void PCAPWriter::write(int64_t timestamp, const uint8_t* data, uint32_t length) {
    // For example, 1,500,000,123 ns gives 1 second and a fraction of 500,000,123 ns, or 500,000 in
    // microseconds.
    const int64_t seconds = timestamp / kNanosecondsPerSecond;
    int64_t fraction = timestamp % kNanosecondsPerSecond;
    if (precision_ == PCAPPrecision::Microseconds) fraction /= kNanosecondsPerMicrosecond;
    // For example, a 200,000-byte frame is written with 128,000 included bytes and an original
    // length of 200,000.
    const uint32_t included = length < maxIncludedLength_ ? length : maxIncludedLength_;

    uint8_t record[16];
    PutLittleEndian32(record, static_cast<uint32_t>(seconds));
    PutLittleEndian32(record + 4, static_cast<uint32_t>(fraction));
    PutLittleEndian32(record + 8, included);
    PutLittleEndian32(record + 12, length);
    put(record, sizeof(record));
    if (included > 0) put(data, included);
}

void PCAPWriter::close() {
    if (!output_) return;
    std::FILE* output = output_;
    // The pointer is cleared before fclose, so the destructor never closes the file a second time,
    // even when this close fails.
    output_ = nullptr;
    if (std::fclose(output) != 0) ThrowLocalFileError(fileName_, false, errno);
}

void PCAPWriter::put(const void* data, std::size_t size) {
    // Writing after close reports a bad-descriptor error in place of using a null file.
    if (!output_) ThrowLocalFileError(fileName_, false, EBADF);
    if (std::fwrite(data, 1, size, output_) != size) ThrowLocalFileError(fileName_, false, errno);
}

void WritePCAPFile(const std::string& fileName, PCAPPrecision precision, const std::vector<CapturedFrame*>& frames) {
    PCAPWriter writer(fileName, precision);
    for (const CapturedFrame* frame : frames) {
        const std::vector<uint8_t>& bytes = frame->BufferGet();
        // The frame size is cut to 32 bits for the record's length fields.
        writer.write(frame->TimestampGet(), bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    writer.close();
}

}  // namespace Detail
}  // namespace API

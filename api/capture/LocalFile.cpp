/*
 * Opens local files for binary writing and turns an open, write or close failure into a
 * SystemError that carries the file name and the errno text.
 */
#include "api/capture/LocalFile.h"

#include <cerrno>
#include <cstring>

#include "api/core/Exception.h"

namespace API {
namespace Detail {

std::FILE* OpenLocalFile(const std::string& fileName) {
    // The system would see the name only up to the zero byte.
    if (fileName.find('\0') != std::string::npos) {
        throw PrivateExceptions::InvalidArgumentException("File name with a NUL character");
    }
    std::FILE* file = std::fopen(fileName.c_str(), "wb");
    if (!file) ThrowLocalFileError(fileName, true, errno);
    return file;
}

void ThrowLocalFileError(const std::string& fileName, bool opening, int error) {
    const std::string action = opening ? "cannot open " + fileName + " for writing" : "cannot write " + fileName;
    throw PrivateExceptions::SystemError(action + ": " + std::strerror(error));
}

void WriteLocalFile(const std::string& fileName, const void* data, std::size_t size) {
    std::FILE* file = OpenLocalFile(fileName);
    // An empty write skips fwrite entirely. Errno is saved before fclose can change it.
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    const int writeError = errno;
    // The file is closed on every path. A close failure is reported ahead of a write failure.
    if (std::fclose(file) != 0) ThrowLocalFileError(fileName, false, errno);
    if (!written) ThrowLocalFileError(fileName, false, writeError);
}

}  // namespace Detail
}  // namespace API

// Local files the capture objects write: opened for writing in binary
// mode, truncating an existing file or creating a missing one. A name
// with a NUL byte raises PrivateExceptions::InvalidArgumentException "File
// name with a NUL character" before anything is opened; a file that cannot be opened or
// written raises PrivateExceptions::SystemError naming it and the reason.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace API {
namespace Detail {

std::FILE* OpenLocalFile(const std::string& fileName);
// `error` is the errno value of the failure.
[[noreturn]] void ThrowLocalFileError(const std::string& fileName, bool opening, int error);
// Opens, writes `size` bytes and closes.
void WriteLocalFile(const std::string& fileName, const void* data, std::size_t size);

}  // namespace Detail
}  // namespace API

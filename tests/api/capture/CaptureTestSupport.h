// Frame contents shared by the capture tests.
#pragma once

#include <dirent.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace capturetest {

// `length` bytes that differ from their neighbours and repeat only every 256.
inline std::vector<uint8_t> Pattern(std::size_t length) {
    std::vector<uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

// The threads of this process.
inline int ProcessThreads() {
    int count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(tasks)) count += entry->d_name[0] != '.';
        ::closedir(tasks);
    }
    return count;
}

}  // namespace capturetest

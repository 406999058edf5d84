// Frame contents, the packet dump's waits and commands run by the capture tests.
#pragma once

#include <dirent.h>
#include <sys/wait.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "api/capture/PacketDumpTimes.h"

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

// Sets the download's waits while it lives; the defaults after.
class DumpTimesScope {
public:
    DumpTimesScope(std::chrono::milliseconds pause, std::chrono::milliseconds partLimit,
                   std::chrono::milliseconds drainLimit) {
        API::Detail::PacketDumpTimesSet({pause, partLimit, drainLimit});
    }
    ~DumpTimesScope() { API::Detail::PacketDumpTimesSet({}); }
    DumpTimesScope(const DumpTimesScope&) = delete;
    DumpTimesScope& operator=(const DumpTimesScope&) = delete;
};

// What a command prints on its standard output, and its exit status.
inline std::pair<std::string, int> RunCommand(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {"", -1};
    char block[4096];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, pipe)) > 0;) out.append(block, n);
    const int status = ::pclose(pipe);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

}  // namespace capturetest

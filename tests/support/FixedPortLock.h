// The fixed loopback ports some tests bind (9001, where a server of the
// older generation listens, and 9002, the default server port): one file
// lock per port, the same file that the Python tests' port_9001 fixture
// (tests/python/conftest.py) locks, so that test programs, pytest workers
// and other runs on this machine take turns; and whether a port that cannot
// be had skips the test or fails it.
//
//     fixedport::Lock lock(9001);
//     if (!lock.held()) FIXED_PORT_UNAVAILABLE(lock.failure());
//     Listener old(9001);
//     if (!old.ok()) FIXED_PORT_UNAVAILABLE(fixedport::HeldElsewhere(9001));
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace fixedport {

// Whether KESTRIX_REQUIRE_FIXED_PORTS is set (to anything but "" or "0"),
// as scripts/test.sh sets it: a test then waits for its port's lock without
// a bound of its own (ctest's TIMEOUT for the program ends a wait that never
// ends) and fails when another program holds the port. Unset, as when a
// developer runs a program by hand, it waits at most kHandWait for the lock
// and skips the test when the port cannot be had.
inline bool Required() {
    const char* value = std::getenv("KESTRIX_REQUIRE_FIXED_PORTS");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

constexpr std::chrono::seconds kHandWait{60};

// The directory Python's tempfile.gettempdir() takes on the usual machines.
inline std::string TempDir() {
    for (const char* name : {"TMPDIR", "TEMP", "TMP"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return "/tmp";
}

// A process may hold one lock per port: a second one in the same process
// waits for the first.
class Lock {
public:
    explicit Lock(unsigned short port)
        : path_(TempDir() + "/kestrix-test-port-" + std::to_string(port) + ".lock") {
        fd_ = ::open(path_.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            failure_ = "cannot open " + path_ + ": " + std::strerror(errno);
            return;
        }
        const bool required = Required();
        const auto deadline = std::chrono::steady_clock::now() + kHandWait;
        while (::flock(fd_, required ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                failure_ = "cannot lock " + path_ + ": " + std::strerror(errno);
                return;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                failure_ = "port " + std::to_string(port) + " stayed in use by other tests (" + path_ + ")";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        held_ = true;
    }
    ~Lock() {
        if (fd_ >= 0) ::close(fd_);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    bool held() const { return held_; }
    // Why the lock is not held.
    const std::string& failure() const { return failure_; }

private:
    std::string path_;
    int fd_ = -1;
    bool held_ = false;
    std::string failure_;
};

inline std::string HeldElsewhere(unsigned short port) {
    return "port " + std::to_string(port) + " of 127.0.0.1 is held by another program";
}

}  // namespace fixedport

// Ends the test with `message`: a failure when the fixed ports are required,
// a skip otherwise.
#define FIXED_PORT_UNAVAILABLE(message)                   \
    do {                                                  \
        const std::string fixedPortMessage_ = (message);  \
        if (::fixedport::Required()) {                    \
            GTEST_FAIL() << fixedPortMessage_;            \
        } else {                                          \
            GTEST_SKIP() << fixedPortMessage_;            \
        }                                                 \
    } while (0)

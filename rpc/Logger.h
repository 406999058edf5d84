// The RPC library's logger.
//
// A process-wide threshold (initially WARNING) and an optional sink. Without
// a sink every line is discarded. Statements test the level before building
// the line, so a suppressed statement formats nothing:
//
//   ORVANTA_LOG(ERROR) << "RPC Error: unsupported version: " << v;
//
// The sink may be called from several threads at once (every connection's
// I/O thread logs) and must be safe for that itself; it must not throw.
// The logger is never destroyed, so it stays usable from other static
// destructors at process exit.
#pragma once

#include <boost/function.hpp>
#include <atomic>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

namespace Orvanta {
namespace Logging {

enum LogLevel : int32_t { TRACE = 0, INFO = 1, WARNING = 2, ERROR = 3, CRITICAL = 4 };

// "TRACE" ... "CRITICAL"; "UNKNOWN" for any other value.
const char* ToString(LogLevel level);
std::ostream& operator<<(std::ostream& os, LogLevel level);
// Exact, case-sensitive; any other text throws std::logic_error
// "invalid enumerator: <text>".
LogLevel ParseLogLevel(const std::string& text);

using LogLine = std::pair<LogLevel, std::string>;
using FlushFunction = boost::function<void(const LogLine&)>;

class Logger {
public:
    static Logger& Instance();

    void setTreshold(LogLevel level) { threshold_.store(level, std::memory_order_relaxed); }
    LogLevel getTreshold() const { return static_cast<LogLevel>(threshold_.load(std::memory_order_relaxed)); }
    bool isAllowed(LogLevel level) const { return static_cast<int32_t>(level) >= threshold_.load(std::memory_order_relaxed); }

    // Installs a copy of the sink; an empty function removes it.
    void setFlushFunction(const FlushFunction& sink);

    // Hands the line to the sink regardless of the threshold.
    void log(LogLevel level, const std::string& text);
    void flush(const LogLine& line);

private:
    Logger() = default;

    std::atomic<int32_t> threshold_{WARNING};
    std::mutex sinkMutex_;
    std::shared_ptr<const FlushFunction> sink_;  // guarded by sinkMutex_
};

namespace Detail {
inline void SetTreshold(LogLevel level) { Logger::Instance().setTreshold(level); }
inline LogLevel GetTreshold() { return Logger::Instance().getTreshold(); }
inline bool IsAllowed(LogLevel level) { return Logger::Instance().isAllowed(level); }

// One line being built; its destruction hands the line to the logger.
class LogHelper {
public:
    explicit LogHelper(LogLevel level) : level_(level) {}
    LogHelper(const LogHelper&) = delete;
    LogHelper& operator=(const LogHelper&) = delete;
    ~LogHelper();
    std::ostringstream& ss() { return ss_; }

private:
    LogLevel level_;
    std::ostringstream ss_;
};
}  // namespace Detail

}  // namespace Logging
}  // namespace Orvanta

// Streams into a line only when the level is admitted.
#define ORVANTA_LOG(level)                                                          \
    if (!::Orvanta::Logging::Detail::IsAllowed(::Orvanta::Logging::level)) {        \
    } else                                                                          \
        ::Orvanta::Logging::Detail::LogHelper(::Orvanta::Logging::level).ss()

/*
 * Converts log levels to and from text and routes each built line to the shared sink. The sink is
 * held by shared_ptr, so a line being written keeps its sink alive even if setFlushFunction
 * replaces the sink meanwhile.
 */
#include "rpc/Logger.h"

#include <stdexcept>

namespace Orvanta {
namespace Logging {

const char* ToString(LogLevel level) {
    switch (level) {
        case TRACE: return "TRACE";
        case INFO: return "INFO";
        case WARNING: return "WARNING";
        case ERROR: return "ERROR";
        case CRITICAL: return "CRITICAL";
    }
    return "UNKNOWN";
}

std::ostream& operator<<(std::ostream& os, LogLevel level) { return os << ToString(level); }

LogLevel ParseLogLevel(const std::string& text) {
    for (LogLevel level : {TRACE, INFO, WARNING, ERROR, CRITICAL}) {
        if (text == ToString(level)) return level;
    }
    throw std::logic_error("invalid enumerator: " + text);
}

Logger& Logger::Instance() {
    // Deliberately leaked: static destructors of other objects may still log.
    static Logger* const instance = new Logger();
    return *instance;
}

void Logger::setFlushFunction(const FlushFunction& sink) {
    // The copy is made before locking, so the lock covers only the pointer swap.
    auto copy = sink.empty() ? nullptr : std::make_shared<const FlushFunction>(sink);
    std::lock_guard<std::mutex> lock(sinkMutex_);
    sink_ = std::move(copy);
}

void Logger::log(LogLevel level, const std::string& text) { flush(LogLine(level, text)); }

void Logger::flush(const LogLine& line) {
    std::shared_ptr<const FlushFunction> sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex_);
        sink = sink_;
    }
    // Calling outside the lock lets several threads use the sink at once, and lets a sink replace
    // itself without deadlock.
    if (sink) (*sink)(line);
}

namespace Detail {
LogHelper::~LogHelper() { Logger::Instance().log(level_, ss_.str()); }
}  // namespace Detail

}  // namespace Logging
}  // namespace Orvanta

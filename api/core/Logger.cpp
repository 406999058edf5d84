/*
 * Implements the process-wide logger: level validation, per-level flags and fan-out of lines to
 * registered channels. Every method that takes a level goes through Index, so an out-of-range
 * value throws before any array is read.
 */
#include "api/core/Logger.h"

#include <algorithm>

#include "api/core/Exception.h"
#include "api/core/LogChannel.h"

namespace API {
namespace Logging {

namespace Detail {
const std::array<std::string, 6>& logLevelName() {
    // Allocated once and never freed, so the names stay valid for code that logs during static
    // destruction.
    static const std::array<std::string, 6>* const names =
        new std::array<std::string, 6>{"DEPRECATED", "ERROR", "WARNING", "INFO", "DEBUG", "TRACE"};
    return *names;
}
}  // namespace Detail

KestrixLogger::KestrixLogger() : enabled_(Detail::defaultEnabled) {}

KestrixLogger::~KestrixLogger() = default;

KestrixLogger& KestrixLogger::GetInstance() {
    // Deliberately leaked: other static destructors may still log.
    static KestrixLogger* const instance = new KestrixLogger();
    return *instance;
}

std::size_t KestrixLogger::Index(LogLevel level) {
    const auto value = static_cast<int32_t>(level);
    // The cast to int32_t lets a value below zero be caught; e.g. 6 or -1 throws, while 5 gives
    // index 5 for TRACE.
    if (value < 0 || value >= static_cast<int32_t>(kLevelCount)) throw InvalidEnumException<LogLevel>(level);
    return static_cast<std::size_t>(value);
}

const std::string& KestrixLogger::LogLevelName(LogLevel level) const { return Detail::logLevelName()[Index(level)]; }

void KestrixLogger::Enable(LogLevel level) { enabled_[Index(level)] = true; }

void KestrixLogger::Disable(LogLevel level) { enabled_[Index(level)] = false; }

bool KestrixLogger::IsEnabled(LogLevel level) const { return enabled_[Index(level)]; }

void KestrixLogger::AddLogChannel(Channel::LogChannel& channel) { channels_.push_back(&channel); }

void KestrixLogger::RemoveLogChannel(Channel::LogChannel& channel) {
    // Erase-remove drops every copy of the pointer in one pass and keeps the order of the rest.
    channels_.erase(std::remove(channels_.begin(), channels_.end(), &channel), channels_.end());
}

void KestrixLogger::Log(LogLevel level, const std::string& message) {
    // The name is looked up before the empty check, so an invalid level throws even with no
    // channels.
    const std::string& name = LogLevelName(level);
    if (channels_.empty()) return;
    const std::string line = "[" + name + "] " + message;
    for (Channel::LogChannel* channel : channels_) {
        // Closed channels are skipped; each open channel adds its own time stamp through Log.
        if (channel->IsOpen()) channel->Log(line);
    }
}

}  // namespace Logging
}  // namespace API

// The API library's own logger, independent of the RPC library's.
//
// Six levels with an enable flag each and an ordered list of channels.
// Log() writes "[<LEVEL>] <message>" to every open channel whatever the
// flags say; callers that filter ask IsEnabled() first. The logger does not
// own its channels: a channel must be removed before it is destroyed.
// No locks: callers that log from several threads serialise their calls.
// A level outside 0..5 is refused with
// API::InvalidEnumException<API::Logging::KestrixLogger::LogLevel>.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace API {
namespace Logging {

namespace Channel {
class LogChannel;
}  // namespace Channel

class KestrixLogger {
public:
    enum LogLevel : int32_t { DEPRECATED = 0, ERROR = 1, WARNING = 2, INFO = 3, DEBUG = 4, TRACE = 5 };

    // A logger with the default flags (DEPRECATED, ERROR, WARNING on) and no channels.
    KestrixLogger();
    KestrixLogger(const KestrixLogger&) = delete;
    KestrixLogger& operator=(const KestrixLogger&) = delete;
    virtual ~KestrixLogger();

    // The process-wide logger; never destroyed, so usable from static destructors.
    static KestrixLogger& GetInstance();

    // "DEPRECATED", "ERROR", "WARNING", "INFO", "DEBUG" or "TRACE".
    const std::string& LogLevelName(LogLevel level) const;

    void Enable(LogLevel level);
    void Disable(LogLevel level);
    bool IsEnabled(LogLevel level) const;

    // Appends the channel; a channel may be added more than once.
    void AddLogChannel(Channel::LogChannel& channel);
    // Removes every entry of the channel; the others keep their order.
    void RemoveLogChannel(Channel::LogChannel& channel);

    void Log(LogLevel level, const std::string& message);

private:
    static constexpr std::size_t kLevelCount = 6;
    static std::size_t Index(LogLevel level);

    std::array<bool, kLevelCount> enabled_;
    std::vector<Channel::LogChannel*> channels_;
};

namespace Detail {
// Level names, indexed by level; never destroyed.
const std::array<std::string, 6>& logLevelName();
// Initial enable flags, indexed by level.
constexpr std::array<bool, 6> defaultEnabled = {true, true, true, false, false, false};
}  // namespace Detail

}  // namespace Logging
}  // namespace API

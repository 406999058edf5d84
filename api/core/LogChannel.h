// Output channels of the API logger.
//
// A channel takes finished lines and writes them somewhere, optionally after
// a local time stamp. Channels take no locks: one channel must not be used
// from two threads at once.
#pragma once

#include <fstream>
#include <string>

namespace API {
namespace Logging {
namespace Channel {

class LogChannel {
public:
    // Time stamp on, format "%x %X".
    LogChannel();
    LogChannel(const LogChannel&) = delete;
    LogChannel& operator=(const LogChannel&) = delete;

    // Whether the channel takes lines now.
    virtual bool IsOpen() const = 0;
    virtual ~LogChannel();
    // Writes one finished line.
    virtual void LogToChannel(const std::string& line) = 0;

    void EnableTimestamp() { timestamp_ = true; }
    void DisableTimestamp() { timestamp_ = false; }

    // The current local time in the channel's format.
    std::string getLocalTime() const;

    // Passes "<local time> - <line>" (or the line alone with the time stamp
    // off) to LogToChannel.
    void Log(const std::string& line);

private:
    bool timestamp_ = true;
    std::string timeFormat_ = "%x %X";
};

// Appends lines to a file, each followed by a newline and flushed at once.
// A file that cannot be opened leaves the channel closed; lines for a closed
// channel are dropped. Nothing here throws for file errors.
class FileLogChannel : public LogChannel {
public:
    FileLogChannel();
    // Stores the name and opens the file for appending.
    explicit FileLogChannel(const std::string& fileName);
    ~FileLogChannel() override;

    // Closes the current file, then opens `fileName` for appending unless it
    // is empty; the name is stored either way.
    void OpenLogFile(const std::string& fileName);
    void SetFileName(std::string fileName) { OpenLogFile(fileName); }
    // Closes the file and clears the name; does nothing when no file is open.
    void CloseLogFile();
    void Close() { CloseLogFile(); }
    std::string GetFileName() const { return fileName_; }

    bool IsOpen() const override;
    void LogToChannel(const std::string& line) override;

private:
    std::string fileName_;
    std::ofstream file_;
};

}  // namespace Channel
}  // namespace Logging
}  // namespace API

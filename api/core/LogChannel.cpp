/*
 * Implements the base channel's time stamping and a file channel that appends lines. Log builds
 * the final text and hands it to the virtual LogToChannel, which FileLogChannel writes only while
 * its file is open.
 */
#include "api/core/LogChannel.h"

#include <ctime>
#include <exception>
#include <iostream>

namespace API {
namespace Logging {
namespace Channel {

LogChannel::LogChannel() = default;

LogChannel::~LogChannel() = default;

std::string LogChannel::getLocalTime() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char buffer[80] = {};
    // strftime returns 0 when the text does not fit in 80 bytes and the buffer is then
    // unspecified, so it is emptied and the stamp becomes an empty string.
    if (std::strftime(buffer, sizeof(buffer), timeFormat_.c_str(), &local) == 0) buffer[0] = '\0';
    return std::string(buffer);
}

void LogChannel::Log(const std::string& line) {
    if (!timestamp_) {
        LogToChannel(line);
        return;
    }
    LogToChannel(getLocalTime() + " - " + line);
}

FileLogChannel::FileLogChannel() = default;

FileLogChannel::FileLogChannel(const std::string& fileName) : fileName_(fileName) {
    file_.open(fileName_, std::ios::out | std::ios::app);
    // Resets the stream's state flags so an opened file starts writable.
    if (file_.is_open()) file_.clear();
}

FileLogChannel::~FileLogChannel() {
    // Errors while closing are printed to standard error rather than leaving the destructor.
    try {
        CloseLogFile();
    } catch (const std::exception& e) {
        std::cerr << "KestrixLogger::Log() : Error while closing `" << fileName_ << "' : `" << e.what() << "'\n";
    } catch (...) {
        std::cerr << "KestrixLogger::Log() : Unknown Error while closing `" << fileName_ << "'\n";
    }
}

void FileLogChannel::OpenLogFile(const std::string& fileName) {
    CloseLogFile();
    if (!fileName.empty()) {
        file_.open(fileName, std::ios::out | std::ios::app);
        if (file_.is_open()) file_.clear();
    }
    // The name is stored after CloseLogFile, which clears it only when a file was open.
    fileName_ = fileName;
}

void FileLogChannel::CloseLogFile() {
    if (!file_.is_open()) return;
    file_.close();
    fileName_.clear();
}

bool FileLogChannel::IsOpen() const { return file_.is_open(); }

void FileLogChannel::LogToChannel(const std::string& line) {
    if (!file_.is_open()) return;
    file_ << line << '\n';
    // Flushing each line keeps the file complete up to the last line written if the process stops.
    file_.flush();
}

}  // namespace Channel
}  // namespace Logging
}  // namespace API

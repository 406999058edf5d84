/*
 * Writes each received request as one JSON line and, when asked, also keeps it in memory. The file
 * is open from construction to destruction, and record serializes all writers under one mutex.
 */
#include "core/Journal.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace kestrix {
namespace testserver {

Journal::Journal(const std::string& path, bool keep) : keep_(keep) {
    if (path.empty()) return;
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr) throw std::runtime_error("journal: cannot open " + path + ": " + std::strerror(errno));
}

Journal::~Journal() {
    if (file_ != nullptr) std::fclose(file_);
}

void Journal::record(long long id, const std::string* command, const Orvanta::RPC::RecursiveAttribute* args) {
    Json entry(Json::Object{{"id", Json(id)},
                            {"command", command ? Json(*command) : Json()},
                            {"args", args ? TreeToJson(*args) : Json()}});
    // The entry is built before the lock is taken; the lock makes file lines and kept entries
    // follow the same order.
    std::lock_guard<std::mutex> lock(mutex_);
    if (file_ != nullptr) {
        const std::string line = entry.dump() + "\n";
        std::fwrite(line.data(), 1, line.size(), file_);
        std::fflush(file_);
    }
    if (keep_) entries_.push_back(std::move(entry));
}

std::vector<Json> Journal::entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
}

}  // namespace testserver
}  // namespace kestrix

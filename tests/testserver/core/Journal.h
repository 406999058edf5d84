// The record of every request a simulated server received: one JSON object
// per line, {"args": TREE, "command": NAME, "id": N}, flushed line by line
// so a test can read the file while the server runs. N is the message id of
// the request's frame. A request whose body
// does not decode as LIST[STRING name, arguments] has "command": null and
// "args" the decoded tree, or null when the body is no value tree at all.
//
// Thread-safe.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "core/Json.h"
#include "rpc/RecursiveAttribute.h"

namespace kestrix {
namespace testserver {

class Journal {
public:
    // `path` empty: no file. `keep`: also keep the entries in memory.
    // std::runtime_error when the file cannot be opened.
    Journal(const std::string& path, bool keep);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // command or args may be null.
    void record(long long id, const std::string* command, const Orvanta::RPC::RecursiveAttribute* args);

    // The entries kept in memory, oldest first.
    std::vector<Json> entries() const;

private:
    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
    bool keep_;
    std::vector<Json> entries_;
};

}  // namespace testserver
}  // namespace kestrix

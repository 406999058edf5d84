// The objects that the HTTP, PPPoE and schedule commands create. Each
// belongs to a port, or (a page-request schedule) to an HTTP client, and
// leaves the store with its owner. Loop thread only.
#pragma once

#include "core/ObjectStore.h"

namespace kestrix {
namespace testserver {

enum class RunState { Configured, Prepared, Started, Stopped };

// The run state of an object that schedule groups drive.
class Schedulable {
public:
    virtual ~Schedulable() = default;

    RunState state() const { return state_; }
    int starts() const { return starts_; }
    int stops() const { return stops_; }

    void prepare() { state_ = RunState::Prepared; }
    // A started object starts over: its wait begins again.
    void start() {
        state_ = RunState::Started;
        ++starts_;
    }
    // Only a started object stops; otherwise nothing changes.
    void stop() {
        if (state_ != RunState::Started) return;
        state_ = RunState::Stopped;
        ++stops_;
    }

private:
    RunState state_ = RunState::Configured;
    int starts_ = 0;
    int stops_ = 0;
};

class Schedule : public Object, public Schedulable {
public:
    static constexpr const char* kKind = "Schedule";
    const char* kind() const override { return kKind; }

    long long initialTimeToWait = 0;  // nanoseconds
};

class HTTPClient : public Object, public Schedulable {
public:
    static constexpr const char* kKind = "HTTPClient";
    const char* kind() const override { return kKind; }
};

class HTTPServer : public Object {
public:
    static constexpr const char* kKind = "HTTPServer";
    const char* kind() const override { return kKind; }
};

class PPPoEClient : public Object {
public:
    static constexpr const char* kKind = "PPPoEClient";
    const char* kind() const override { return kKind; }
};

}  // namespace testserver
}  // namespace kestrix

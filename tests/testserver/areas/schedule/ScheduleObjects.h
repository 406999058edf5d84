// The schedule area's object kinds: schedules, the run state that schedule
// groups drive, and the kinds a group may hold. A schedule belongs to the
// object that created it (an HTTP client) and leaves the store with it.
// Loop thread only.
#pragma once

#include <string>
#include <vector>

#include "core/ObjectStore.h"
#include "core/ServerState.h"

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
    // A started object starts over: its wait begins again. A kind that
    // runs something extends start and stop, calling these.
    virtual void start() {
        state_ = RunState::Started;
        ++starts_;
    }
    // Only a started object stops; otherwise nothing changes.
    virtual void stop() {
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

// The kinds a schedule group may hold, kept per server. An area whose kind
// joins groups adds it when it registers its commands.
class GroupMembers {
public:
    // The server's list.
    static GroupMembers& Of(ServerState& state) { return state.areas.get<GroupMembers>(); }

    // K: an Object and a Schedulable.
    template <class K>
    void add() {
        kinds_.push_back({K::kKind, [](Object& object) -> Schedulable* { return dynamic_cast<K*>(&object); }});
    }

    // The object as a member; null when its kind was not added.
    Schedulable* member(Object& object) const {
        for (const Kind& kind : kinds_) {
            if (Schedulable* found = kind.cast(object)) return found;
        }
        return nullptr;
    }

    // "Schedule or HTTPClient": the kinds in the order they were added.
    std::string names() const {
        std::string names;
        for (const Kind& kind : kinds_) names += (names.empty() ? "" : " or ") + std::string(kind.name);
        return names;
    }

private:
    struct Kind {
        const char* name;
        Schedulable* (*cast)(Object&);
    };
    std::vector<Kind> kinds_;
};

}  // namespace testserver
}  // namespace kestrix

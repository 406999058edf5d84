// The MLD area's object kinds: the protocol object on a port's IPv6 stack,
// its listener sessions of versions 1 and 2, their schedules and the
// statistics objects. Sessions and the protocol's statistics belong to the
// stack, as clients destroy them after the protocol object; schedules and a
// session's statistics belong to their session. All leave the store with
// their port. Loop thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "areas/schedule/ScheduleObjects.h"
#include "core/ObjectStore.h"

namespace kestrix {
namespace testserver {

// Reports and done messages sent, per session and per protocol object.
struct MLDCounters {
    long long version1Reports = 0;
    long long version1Dones = 0;
    long long version2Reports = 0;
    long long sent() const { return version1Reports + version1Dones + version2Reports; }
};

class MLDObject : public Object {
public:
    static constexpr const char* kKind = "MLD";
    const char* kind() const override { return kKind; }

    // Every session's messages; kept when a session goes.
    std::shared_ptr<MLDCounters> counters = std::make_shared<MLDCounters>();
};

// The listener state of one session: whether it listens to its group,
// and (version 2) with which filter and sources.
class MLDSession : public Object {
public:
    static constexpr const char* kKind = "MLDSession";
    using Bytes = std::array<std::uint8_t, 16>;

    Bytes group{};
    bool listening = false;
    int filterMode = 1;          // version 2: 0 exclude, 1 include
    std::vector<Bytes> sources;  // version 2
    MLDCounters counters;
    std::shared_ptr<MLDCounters> protocolCounters;

    // Counts one message of the kind on the session and its protocol.
    void count(long long MLDCounters::*kind) {
        ++(counters.*kind);
        ++((*protocolCounters).*kind);
    }
};

class MLDv1Session : public MLDSession {
public:
    static constexpr const char* kKind = "MLDv1Session";
    const char* kind() const override { return kKind; }

    // Starting sends a report, also while listening; stopping sends a
    // done message only while listening.
    void startListening() {
        listening = true;
        count(&MLDCounters::version1Reports);
    }
    void stopListening() {
        if (!listening) return;
        listening = false;
        count(&MLDCounters::version1Dones);
    }
};

class MLDv2Session : public MLDSession {
public:
    static constexpr const char* kKind = "MLDv2Session";
    const char* kind() const override { return kKind; }

    // Every change sends one report; (include, no sources) stops listening.
    void listen(int mode, std::vector<Bytes> list) {
        filterMode = mode;
        sources = std::move(list);
        listening = !(mode == 1 && sources.empty());
        count(&MLDCounters::version2Reports);
    }
};

// A schedule that acts on its session when it starts.
class MLDv1StartSchedule : public Schedule {
public:
    std::weak_ptr<MLDv1Session> session;
    void start() override {
        Schedule::start();
        if (auto s = session.lock()) s->startListening();
    }
};

class MLDv1StopSchedule : public Schedule {
public:
    std::weak_ptr<MLDv1Session> session;
    void start() override {
        Schedule::start();
        if (auto s = session.lock()) s->stopListening();
    }
};

class MLDv2ListenSchedule : public Schedule {
public:
    static constexpr const char* kKind = "MLDv2ListenSchedule";
    const char* kind() const override { return kKind; }

    std::weak_ptr<MLDv2Session> session;
    int filterMode = 1;  // until "MLD.Schedule.SetFilterMode"
    std::vector<MLDSession::Bytes> sources;
    void start() override {
        Schedule::start();
        if (auto s = session.lock()) s->listen(filterMode, sources);
    }
};

// The statistics objects: the protocol's reads its protocol's counters,
// a session's those of its owner.
class MLDProtocolStatistics : public Object {
public:
    static constexpr const char* kKind = "MLDProtocolInfo";
    const char* kind() const override { return kKind; }

    std::shared_ptr<MLDCounters> counters;
};

class MLDSessionStatistics : public Object {
public:
    static constexpr const char* kKind = "MLDSessionInfo";
    const char* kind() const override { return kKind; }
};

}  // namespace testserver
}  // namespace kestrix

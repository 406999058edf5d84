// Test-only client objects and a log capture for the object-model tests.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "api/core/AbstractObject.h"
#include "api/core/ChildObject.h"
#include "api/core/Proxy.h"
#include "rpc/Logger.h"

namespace omtest {

// Records what happens to the nodes that share it, in order.
struct EventLog {
    // Events are appended in the order the `add` calls are made.
    std::vector<std::string> events;
    void add(const std::string& event) { events.push_back(event); }
};

// A plain client object that owns child nodes and reports its life cycle.
class Node : public API::AbstractObject, public proxy::Proxiable<Node> {
public:
    Node(API::AbstractObject* parent, const std::string& name, EventLog* log = nullptr)
        : AbstractObject(parent, name), name_(name), log_(log) {}
    // The destructor records "delete <name>", so the log must outlive every node that holds it. A
    // null `log_` turns all recording off.
    ~Node() override { record("delete " + name_); }

    bool Initialize() override {
        record("init " + name_);
        if (onInitialize) onInitialize();
        return AbstractObject::Initialize();
    }
    bool Finalize() override {
        record("finalize " + name_);
        // The children are cleared before `onFinalize` and the base `Finalize` run, so whatever
        // clearing does to them happens first.
        children.Clear();
        if (onFinalize) onFinalize();
        return AbstractObject::Finalize();
    }
    void RefreshImpl() override {
        record("refresh " + name_);
        if (onRefresh) onRefresh();
    }

    // The child gets this node as its parent and the same log. The result is whatever
    // `children.Add` returns for the new node.
    Node* AddChild(const std::string& name) { return children.Add(new Node(this, name, log_)); }

    int SevenGet() const { return 7; }
    const std::string& NameGet() const { return name_; }

    std::function<void()> onInitialize;
    std::function<void()> onFinalize;
    std::function<void()> onRefresh;
    API::ChildObjects<Node> children;

private:
    void record(const std::string& event) {
        if (log_) log_->add(event);
    }

    std::string name_;
    EventLog* log_;
};

// A different class, for lookups by type.
class Leaf : public API::AbstractObject {
public:
    Leaf(API::AbstractObject* parent, const std::string& name) : AbstractObject(parent, name) {}
    bool Initialize() override { return AbstractObject::Initialize(); }
    bool Finalize() override {
        children.Clear();
        return AbstractObject::Finalize();
    }
    API::ChildObjects<Leaf> children;
};

// Collects the RPC library's log lines at or above `level` while alive.
class LogCapture {
public:
    explicit LogCapture(Orvanta::Logging::LogLevel level)
        : previous_(Orvanta::Logging::Detail::GetTreshold()), state_(std::make_shared<State>()) {
        // The flush function holds its own `shared_ptr` to the state, so the lines and their mutex
        // stay valid for as long as the logger keeps the function.
        std::shared_ptr<State> state = state_;
        Orvanta::Logging::Logger::Instance().setFlushFunction([state](const Orvanta::Logging::LogLine& line) {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->lines.push_back(line);
        });
        // The flush function is installed before the threshold is lowered, so no line at `level`
        // can reach the logger ahead of the capture.
        Orvanta::Logging::Detail::SetTreshold(level);
    }
    ~LogCapture() {
        // The logger's single flush function is reset to an empty one, so a capture that overlaps
        // another one also ends the other one's collection.
        Orvanta::Logging::Logger::Instance().setFlushFunction(Orvanta::Logging::FlushFunction());
        Orvanta::Logging::Detail::SetTreshold(previous_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Orvanta::Logging::LogLine> lines() const {
        // The lines are copied under the lock, so callers can read them while other threads go on
        // logging.
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->lines;
    }

private:
    struct State {
        std::mutex mutex;
        std::vector<Orvanta::Logging::LogLine> lines;
    };
    Orvanta::Logging::LogLevel previous_;
    std::shared_ptr<State> state_;
};

// The texts of the WARNING lines `log` caught, in order.
inline std::vector<std::string> Warnings(const LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& line : log.lines())
        if (line.first == Orvanta::Logging::WARNING) out.push_back(line.second);
    return out;
}

}  // namespace omtest

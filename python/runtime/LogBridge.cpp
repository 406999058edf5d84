#include "python/runtime/LogBridge.h"

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

#include "api/core/LogChannel.h"
#include "api/core/Logger.h"
#include "rpc/Logger.h"

namespace kestrix {
namespace py {

namespace {

// Python's level numbers.
constexpr int kDebug = 10;
constexpr int kInfo = 20;
constexpr int kWarning = 30;
constexpr int kError = 40;
constexpr int kCritical = 50;
constexpr int kNone = INT_MAX;

// Lines waiting for delivery at most. When the queue is full a new line is
// dropped and counted; the next delivery ends with one WARNING line that
// says how many were dropped.
constexpr std::size_t kMaxQueuedLines = 1000;

enum class Phase {
    Off,     // not started: nothing is installed
    Open,    // lines queue for the main interpreter
    Closed,  // the interpreter's exit began: lines go to standard error
};

struct Line {
    int level;
    std::string text;
};

struct Bridge {
    std::mutex mutex;
    Phase phase = Phase::Off;      // guarded by mutex
    std::deque<Line> lines;        // guarded by mutex
    std::size_t dropped = 0;       // guarded by mutex
    bool scheduled = false;        // guarded by mutex: a pending call is on its way
    int exitLevel = kNone;         // guarded by mutex: Closed: the lowest level written
    std::atomic<bool> waiting{false};  // lines or a drop count wait
};

// Never destroyed: static destructors of the library log at process exit.
Bridge& State() {
    static Bridge* const bridge = new Bridge();
    return *bridge;
}

// Interpreter lock held: whether a delivery runs (handlers may call the library).
bool gDelivering = false;

int DeliverPending(void*);

// Under the bridge's lock, so that no call is scheduled once the exit hook
// closed the bridge.
void ScheduleLocked(Bridge& bridge) {
    if (!bridge.scheduled && Py_AddPendingCall(&DeliverPending, nullptr) == 0) bridge.scheduled = true;
}

// Any thread, any library lock held; never throws.
void Queue(int level, const std::string& text) noexcept {
    try {
        Bridge& bridge = State();
        std::lock_guard<std::mutex> lock(bridge.mutex);
        switch (bridge.phase) {
            case Phase::Off:
                return;
            case Phase::Closed:
                if (level >= bridge.exitLevel) {
                    std::fwrite(text.data(), 1, text.size(), stderr);
                    std::fputc('\n', stderr);
                    std::fflush(stderr);
                }
                return;
            case Phase::Open:
                break;
        }
        if (bridge.lines.size() < kMaxQueuedLines)
            bridge.lines.push_back(Line{level, text});
        else
            ++bridge.dropped;
        bridge.waiting.store(true, std::memory_order_release);
        ScheduleLocked(bridge);
    } catch (...) {
        // No memory for the line: it is lost.
    }
}

int LevelOf(Orvanta::Logging::LogLevel level) {
    switch (level) {
        case Orvanta::Logging::TRACE: return kDebug;
        case Orvanta::Logging::INFO: return kInfo;
        case Orvanta::Logging::WARNING: return kWarning;
        case Orvanta::Logging::ERROR: return kError;
        case Orvanta::Logging::CRITICAL: return kCritical;
    }
    return kWarning;
}

void FromRpcLogger(const Orvanta::Logging::LogLine& line) {
    Queue(LevelOf(line.first), line.second);
}

// The API logger's lines, "[<LEVEL>] <message>", taken whole at the level they name.
class ApiChannel final : public API::Logging::Channel::LogChannel {
public:
    ApiChannel() { DisableTimestamp(); }
    bool IsOpen() const override { return true; }
    void LogToChannel(const std::string& line) override { Queue(LevelOfLine(line), line); }

private:
    static int LevelOfLine(const std::string& line) {
        static const std::pair<const char*, int> kNames[] = {
            {"[DEPRECATED] ", kWarning}, {"[ERROR] ", kError}, {"[WARNING] ", kWarning},
            {"[INFO] ", kInfo},          {"[DEBUG] ", kDebug}, {"[TRACE] ", kDebug},
        };
        for (const auto& name : kNames) {
            if (line.compare(0, std::strlen(name.first), name.first) == 0) return name.second;
        }
        return kWarning;
    }
};

bool InMainInterpreter() {
    return PyInterpreterState_Get() == PyInterpreterState_Main();
}

// Interpreter lock held, no exception pending: logging.getLogger("kestrix"),
// or null with an error set.
PyObject* ScriptLogger() {
    PyObject* logging = PyImport_ImportModule("logging");
    if (!logging) return nullptr;
    PyObject* logger = PyObject_CallMethod(logging, "getLogger", "s", "kestrix");
    Py_DECREF(logging);
    return logger;
}

// Interpreter lock held, no exception pending: hands the lines to logging,
// then the count of dropped ones. Failures are reported as unraisable.
void Deliver(std::deque<Line>& lines, std::size_t dropped) {
    PyObject* logger = ScriptLogger();
    if (!logger) {
        PyErr_WriteUnraisable(nullptr);
        return;
    }
    auto log = [logger](int level, const std::string& text) {
        PyObject* message = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "backslashreplace");
        PyObject* result = message ? PyObject_CallMethod(logger, "log", "iO", level, message) : nullptr;
        if (!result) PyErr_WriteUnraisable(logger);
        Py_XDECREF(result);
        Py_XDECREF(message);
    };
    for (const Line& line : lines) log(line.level, line.text);
    if (dropped != 0) {
        log(kWarning, std::to_string(dropped) + " lines of the library's log were dropped: more than " +
                          std::to_string(kMaxQueuedLines) + " waited for delivery");
    }
    Py_DECREF(logger);
}

int DeliverPending(void*) {
    {
        Bridge& bridge = State();
        std::lock_guard<std::mutex> lock(bridge.mutex);
        bridge.scheduled = false;
    }
    DeliverLogLines();
    return 0;
}

// The lowest level the "kestrix" logger admits now; kNone for none.
int LowestAdmittedLevel() {
    PyObject* logger = ScriptLogger();
    if (!logger) {
        PyErr_Clear();
        return kWarning;
    }
    int lowest = kNone;
    for (int level : {kDebug, kInfo, kWarning, kError, kCritical}) {
        PyObject* admitted = PyObject_CallMethod(logger, "isEnabledFor", "i", level);
        const int truth = admitted ? PyObject_IsTrue(admitted) : -1;
        Py_XDECREF(admitted);
        if (truth < 0) PyErr_Clear();
        if (truth > 0) {
            lowest = level;
            break;
        }
    }
    Py_DECREF(logger);
    return lowest;
}

// The exit hook: a last delivery, then lines go to standard error.
PyObject* CloseAtExit(PyObject*, PyObject*) {
    const int exitLevel = LowestAdmittedLevel();
    std::deque<Line> lines;
    std::size_t dropped;
    {
        Bridge& bridge = State();
        std::lock_guard<std::mutex> lock(bridge.mutex);
        bridge.phase = Phase::Closed;
        bridge.exitLevel = exitLevel;
        lines.swap(bridge.lines);
        dropped = bridge.dropped;
        bridge.dropped = 0;
        bridge.waiting.store(false, std::memory_order_relaxed);
    }
    Deliver(lines, dropped);
    Py_RETURN_NONE;
}

PyMethodDef kCloseAtExit = {"_kestrix_log_close", CloseAtExit, METH_NOARGS,
                            "Delivers the library's last queued log lines at the interpreter's exit."};

}  // namespace

bool StartLogBridge() {
    if (!InMainInterpreter()) return true;
    Bridge& bridge = State();
    {
        std::lock_guard<std::mutex> lock(bridge.mutex);
        if (bridge.phase == Phase::Open) return true;
    }
    // logging first, so that its own exit hook (shutdown) runs after ours.
    PyObject* logging = PyImport_ImportModule("logging");
    if (!logging) return false;
    Py_DECREF(logging);
    PyObject* atexit = PyImport_ImportModule("atexit");
    PyObject* hook = atexit ? PyCFunction_New(&kCloseAtExit, nullptr) : nullptr;
    PyObject* registered = hook ? PyObject_CallMethod(atexit, "register", "O", hook) : nullptr;
    Py_XDECREF(registered);
    Py_XDECREF(hook);
    Py_XDECREF(atexit);
    if (!registered) return false;

    static bool sinksInstalled = false;
    if (!sinksInstalled) {
        sinksInstalled = true;
        Orvanta::Logging::Logger::Instance().setFlushFunction(&FromRpcLogger);
        // Never removed, so never destroyed.
        API::Logging::KestrixLogger::GetInstance().AddLogChannel(*new ApiChannel());
    }
    std::lock_guard<std::mutex> lock(bridge.mutex);
    bridge.phase = Phase::Open;
    bridge.exitLevel = kNone;
    return true;
}

void DeliverLogLines() {
    Bridge& bridge = State();
    if (!bridge.waiting.load(std::memory_order_acquire) || gDelivering || !InMainInterpreter()) return;
    std::deque<Line> lines;
    std::size_t dropped;
    {
        std::lock_guard<std::mutex> lock(bridge.mutex);
        if (bridge.phase != Phase::Open) return;
        lines.swap(bridge.lines);
        dropped = bridge.dropped;
        bridge.dropped = 0;
        bridge.waiting.store(false, std::memory_order_relaxed);
    }
    gDelivering = true;
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    Deliver(lines, dropped);
    PyErr_Restore(type, value, traceback);
    gDelivering = false;
    // Lines logged meanwhile (by a handler's library call, say) were left
    // to a delivery that found this one running: they get their own.
    if (bridge.waiting.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(bridge.mutex);
        if (bridge.phase == Phase::Open) ScheduleLocked(bridge);
    }
}

}  // namespace py
}  // namespace kestrix

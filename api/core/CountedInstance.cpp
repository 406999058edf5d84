/*
 * Keeps one process-wide map from the address of each live CountedInstance to a serial, guarded by
 * one mutex, and writes what is left when the checker is destroyed at exit. The CountedInstance
 * constructors add entries through LeakChecker::Push, while the destructor removes them through
 * Forget without touching the checker. Every query takes the same mutex.
 */
#include "api/core/CountedInstance.h"

#include <cstdint>
#include <exception>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <typeinfo>

#include "api/core/Helpers.h"

namespace API {

namespace {

// lastSerial only grows, even as entries leave, so a serial is never handed out twice.
struct LiveSet {
    std::mutex mutex;
    std::map<const void*, std::uint64_t> instances;  // address -> serial; guarded by mutex
    std::uint64_t lastSerial = 0;                     // guarded by mutex
};

// Never destroyed: instances may leave it after the checker has reported.
LiveSet& Live() {
    static LiveSet* live = new LiveSet;
    return *live;
}

void Forget(CountedInstance* instance) {
    LiveSet& live = Live();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.instances.erase(instance);
}

std::string DynamicTypeName(const CountedInstance& instance) {
    const char* name = typeid(instance).name();
    if (*name == '*') ++name;
    return Demangle(name);
}

}  // namespace

CountedInstance::CountedInstance() { LeakChecker::Instance().Push(this); }

// A copy is a new object at a new address, so it gets its own entry and serial; assignment leaves
// the set alone.
CountedInstance::CountedInstance(const CountedInstance&) { LeakChecker::Instance().Push(this); }

// Not through Instance(): objects may die after the checker has reported.
CountedInstance::~CountedInstance() { Forget(this); }

LeakChecker& LeakChecker::Instance() {
    // Built with the first counted object, so it is destroyed after every
    // holder created later (the root's holder among them).
    static LeakChecker checker;
    return checker;
}

LeakChecker::~LeakChecker() {
    try {
        ReportLeaks();
    } catch (const std::exception&) {
    }
}

void LeakChecker::Push(CountedInstance* instance) {
    LiveSet& live = Live();
    std::lock_guard<std::mutex> lock(live.mutex);
    // The counter moves only when emplace inserts, so a repeated address keeps its old serial and
    // no serial is skipped: with lastSerial 4, a new address gets 5 and lastSerial becomes 5.
    if (live.instances.emplace(instance, live.lastSerial + 1).second) ++live.lastSerial;
}

void LeakChecker::Pop(CountedInstance* instance) { Forget(instance); }

bool LeakChecker::Contains(const CountedInstance* instance) const {
    LiveSet& live = Live();
    std::lock_guard<std::mutex> lock(live.mutex);
    return live.instances.count(instance) != 0;
}

std::uint64_t LeakChecker::SerialGet(const void* instance) const {
    LiveSet& live = Live();
    std::lock_guard<std::mutex> lock(live.mutex);
    auto found = live.instances.find(instance);
    return found == live.instances.end() ? 0 : found->second;
}

std::size_t LeakChecker::CountGet() const {
    LiveSet& live = Live();
    std::lock_guard<std::mutex> lock(live.mutex);
    return live.instances.size();
}

void LeakChecker::ReportLeaks() const { ReportLeaks(std::cerr); }

void LeakChecker::ReportLeaks(std::ostream& os) const {
    LiveSet& live = Live();
    // The lock is held for the whole report, so Push and Forget on other threads wait until it is
    // written.
    std::lock_guard<std::mutex> lock(live.mutex);
    if (live.instances.empty()) return;
    os << std::endl << "*** Leaks detected! ***" << std::endl;
    for (const auto& entry : live.instances) {
        // Keys were stored from CountedInstance pointers, so casting back reaches the same object,
        // whose dynamic type typeid then names.
        const auto* instance = static_cast<const CountedInstance*>(entry.first);
        os << entry.first << ' ' << DynamicTypeName(*instance) << std::endl;
    }
    os << std::endl;
    os.flush();
}

}  // namespace API

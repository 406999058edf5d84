#include "api/core/CountedInstance.h"

#include <exception>
#include <iostream>
#include <mutex>
#include <set>
#include <string>
#include <typeinfo>

#include "api/core/Helpers.h"

namespace API {

namespace {

struct LiveSet {
    std::mutex mutex;
    std::set<CountedInstance*> instances;  // guarded by mutex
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
    live.instances.insert(instance);
}

void LeakChecker::Pop(CountedInstance* instance) { Forget(instance); }

bool LeakChecker::Contains(const CountedInstance* instance) const {
    LiveSet& live = Live();
    std::lock_guard<std::mutex> lock(live.mutex);
    return live.instances.count(const_cast<CountedInstance*>(instance)) != 0;
}

std::size_t LeakChecker::CountGet() const {
    LiveSet& live = Live();
    std::lock_guard<std::mutex> lock(live.mutex);
    return live.instances.size();
}

void LeakChecker::ReportLeaks() const { ReportLeaks(std::cerr); }

void LeakChecker::ReportLeaks(std::ostream& os) const {
    LiveSet& live = Live();
    std::lock_guard<std::mutex> lock(live.mutex);
    if (live.instances.empty()) return;
    os << std::endl << "*** Leaks detected! ***" << std::endl;
    for (CountedInstance* instance : live.instances) {
        os << static_cast<const void*>(instance) << ' ' << DynamicTypeName(*instance) << std::endl;
    }
    os << std::endl;
    os.flush();
}

}  // namespace API

// Live-instance tracking of client objects and the leak report at exit.
//
// Every client object carries a CountedInstance base: it enters the
// process-wide set of live instances when constructed and leaves it when
// destroyed. When the process ends, the instances still alive are written
// to the standard error stream.
//
// Each entry carries a serial, unique over the process's life: an address
// names an object only while it lives, the pair (address, serial) names it
// for good. A holder that kept both tells its object from a later one that
// took the same address (SerialGet).
//
// Threads: Push, Pop and ReportLeaks may be called from any thread; the
// set is guarded by its own lock. The set and its lock are never destroyed,
// so objects that die during or after the report (other static
// destructors) are still handled safely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace API {

class CountedInstance {
public:
    CountedInstance();
    CountedInstance(const CountedInstance&);
    CountedInstance& operator=(const CountedInstance&) { return *this; }
    virtual ~CountedInstance();
};

class LeakChecker {
public:
    // The process-wide checker, created on first use; it reports when it is
    // destroyed at process exit.
    static LeakChecker& Instance();

    // Adds the instance under a new serial; one already present stays once,
    // with its serial.
    void Push(CountedInstance* instance);
    // Removes the instance; one not present is ignored.
    void Pop(CountedInstance* instance);
    // Whether the instance is in the live set.
    bool Contains(const CountedInstance* instance) const;
    // The serial of the live instance at this address: from 1, increasing
    // and never given twice; 0 when no instance lives there. The address is
    // only compared, never read, so it may be that of a dead object.
    std::uint64_t SerialGet(const void* instance) const;
    // The number of live instances.
    std::size_t CountGet() const;

    // Writes the report of the live instances to std::cerr: nothing when
    // there are none; otherwise an empty line, "*** Leaks detected! ***",
    // one line per instance in address order ("<address> <type name>",
    // the address being that of its CountedInstance part) and an empty line.
    void ReportLeaks() const;
    // The same report, written to `os`.
    void ReportLeaks(std::ostream& os) const;

    LeakChecker(const LeakChecker&) = delete;
    LeakChecker& operator=(const LeakChecker&) = delete;

private:
    LeakChecker() = default;
    // Reports; a std::exception while reporting is swallowed.
    ~LeakChecker();
};

}  // namespace API

// A span of time, a signed 64-bit count of nanoseconds.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace API {

class Duration {
public:
    explicit Duration(int64_t nanoseconds) : nanoseconds_(nanoseconds) {}

    int64_t NanosecondsGet() const { return nanoseconds_; }
    double MicrosecondsGet() const;
    double MillisecondsGet() const;
    double SecondsGet() const;

    // Two decimals and the largest of ns, us, ms, s not above the span, with
    // no blank: "1.50ms". Zero and negative spans print in ns.
    std::string toString() const;

private:
    int64_t nanoseconds_;
};

bool operator<(const Duration& a, const Duration& b);
bool operator==(const Duration& a, const Duration& b);
std::ostream& operator<<(std::ostream& os, const Duration& duration);

}  // namespace API

// Internal: number formatting shared by the unit value types.
#pragma once

#include <iomanip>
#include <sstream>
#include <string>

namespace API {
namespace Detail {

// `value` in fixed-point notation with two decimals, followed by `unit`.
inline std::string FixedWithUnit(double value, const char* unit) {
    std::ostringstream os;
    os << std::fixed << std::setprecision(2) << value << unit;
    return os.str();
}

}  // namespace Detail
}  // namespace API

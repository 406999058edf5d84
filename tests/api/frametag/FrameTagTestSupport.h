// What the frame-tag tests share.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <typeinfo>

#include "api/core/Helpers.h"

namespace tagtest {

// "<readable type>: <what()>" of what `call` throws; "" when it returns.
inline std::string Failure(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return API::Demangle(typeid(e).name()) + ": " + e.what();
    }
    return "";
}

}  // namespace tagtest

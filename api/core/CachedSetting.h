// A setting the server holds, mirrored on the client.
//
// get() asks the server the first time and keeps the answer; set() sends a
// new value and keeps it only once the server has accepted it, so a refused
// value never reaches the cache. Not synchronised (the object model takes no
// locks).
#pragma once

#include <optional>
#include <utility>

namespace API {

template <class T>
class CachedSetting {
public:
    // `fetch()` asks the server; called only while nothing is cached.
    template <class Fetch>
    const T& get(Fetch&& fetch) {
        if (!value_) value_ = std::forward<Fetch>(fetch)();
        return *value_;
    }

    // `send(value)` tells the server; throws to refuse.
    template <class Send>
    void set(const T& value, Send&& send) {
        std::forward<Send>(send)(value);
        value_ = value;
    }

    void reset() { value_.reset(); }

private:
    std::optional<T> value_;
};

}  // namespace API

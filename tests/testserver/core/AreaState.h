// What areas keep on something they do not own: a port's counter settings,
// the schedule group's member kinds of one server. Each value is keyed by
// its type, so an area that keys by a type of its own cannot collide with
// another; it is made on first use and dropped with its holder. Loop
// thread only.
#pragma once

#include <map>
#include <memory>
#include <typeindex>
#include <typeinfo>

namespace kestrix {
namespace testserver {

class AreaState {
public:
    AreaState() = default;
    AreaState(const AreaState&) = delete;
    AreaState& operator=(const AreaState&) = delete;

    // The holder's T, value-initialised on first use.
    template <class T>
    T& get() {
        std::shared_ptr<void>& value = values_[std::type_index(typeid(T))];
        if (!value) value = std::make_shared<T>();
        return *static_cast<T*>(value.get());
    }

    // The holder's T; nullptr before its first use.
    template <class T>
    const T* find() const {
        auto found = values_.find(std::type_index(typeid(T)));
        return found == values_.end() ? nullptr : static_cast<const T*>(found->second.get());
    }

private:
    std::map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace testserver
}  // namespace kestrix

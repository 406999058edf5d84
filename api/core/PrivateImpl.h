// The owning holder of a client object's private state.
//
// A class Owner keeps its state in an Impl defined in its source file and
// holds it through PrivateImpl<Owner, Impl>. Reaching the state once it has
// been released (by Finalize) throws std::logic_error
// "<Owner>: used after Finalize". Release empties the holder before it
// deletes the state, so code running while the state goes sees the owner
// as finalised. Impl may be incomplete where the holder is declared; it
// must be complete where the owner's constructors and destructor are
// defined. One thread at a time, like the object tree.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>

#include "api/core/Helpers.h"

namespace API {

namespace Detail {
// The readable name of a client class without the API namespace, such as
// "KestrixPort".
inline std::string ClientClassName(const std::type_info& type) {
    const std::string name = Demangle(type.name());
    const std::string prefix = "API::";
    return name.compare(0, prefix.size(), prefix) == 0 ? name.substr(prefix.size()) : name;
}
}  // namespace Detail

template <class Owner, class Impl>
class PrivateImpl {
public:
    PrivateImpl() = default;
    // Takes ownership of `impl` (null allowed).
    explicit PrivateImpl(Impl* impl) : impl_(impl) {}
    explicit PrivateImpl(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
    PrivateImpl(const PrivateImpl&) = delete;
    PrivateImpl& operator=(const PrivateImpl&) = delete;
    ~PrivateImpl() { Release(); }

    // The state; std::logic_error "<Owner>: used after Finalize" when there
    // is none.
    Impl& Get() const {
        if (!impl_) throw std::logic_error(Detail::ClientClassName(typeid(Owner)) + ": used after Finalize");
        return *impl_;
    }
    Impl& operator*() const { return Get(); }
    Impl* operator->() const { return &Get(); }
    // The state or null; never throws.
    Impl* GetIfSet() const noexcept { return impl_.get(); }
    explicit operator bool() const noexcept { return static_cast<bool>(impl_); }

    // Replaces the state, releasing the former one.
    void Reset(Impl* impl) {
        std::unique_ptr<Impl> former = std::move(impl_);
        impl_.reset(impl);
        former.reset();
    }
    // Hands the state over; the holder is empty afterwards.
    std::unique_ptr<Impl> Take() noexcept { return std::move(impl_); }
    // Empties the holder, then deletes the state.
    void Release() noexcept { Take().reset(); }

private:
    std::unique_ptr<Impl> impl_;
};

// No private state: Release does nothing.
template <class Owner>
class PrivateImpl<Owner, void> {
public:
    void Release() noexcept {}
};

}  // namespace API

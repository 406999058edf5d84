// Weak handles to client objects.
//
// A class T that others may refer to without owning derives from
// proxy::Proxiable<T>; a proxy::Proxy<T> then points at such an object and
// turns null by itself when the object is destroyed, so a holder outside
// the owner (a schedule group, a result holder) never sees a dangling
// pointer.
//
//   class Port : public API::AbstractObject, public proxy::Proxiable<Port> { ... };
//   proxy::Proxy<Port> handle(port);
//   if (Port* p = handle.get()) p->Start();
//
// Threads: get(), operator bool and operator-> are lock-free atomic loads
// and may run on any thread at any time, also while the object is being
// destroyed on another thread; they allocate nothing. Pointing a handle,
// copying or destroying it, and destroying the object take one short
// process-wide lock and may run on any thread. A pointer read from a handle
// stays valid only as long as the object lives: the object model's
// one-call-at-a-time rule decides that, not the handle.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <set>

namespace proxy {

template <class T>
class Proxy;

namespace Detail {
// Guards every handle set and every change of a handle's subject. Constant
// initialised, never destroyed before any handle.
inline std::mutex& LinkMutex() {
    static std::mutex mutex;
    return mutex;
}
}  // namespace Detail

// Base of a class whose objects weak handles may point at. Not
// polymorphic. Copying an object does not copy its handles.
template <class T>
class Proxiable {
public:
    Proxiable() = default;
    Proxiable(const Proxiable&) {}
    Proxiable& operator=(const Proxiable&) { return *this; }

    // Empties every handle pointing at this object, in address order.
    ~Proxiable() {
        std::lock_guard<std::mutex> lock(Detail::LinkMutex());
        for (Proxy<T>* handle : proxies_) {
            handle->object_.store(nullptr, std::memory_order_release);
            handle->subject_ = nullptr;
        }
        proxies_.clear();
    }

    // The number of handles pointing at this object.
    std::size_t ProxyCountGet() const {
        std::lock_guard<std::mutex> lock(Detail::LinkMutex());
        return proxies_.size();
    }

private:
    friend class Proxy<T>;
    std::set<Proxy<T>*> proxies_;  // guarded by Detail::LinkMutex()
};

// A weak handle: null, or the object it was pointed at while that lives.
// T must derive (publicly, once) from Proxiable<T>.
template <class T>
class Proxy {
public:
    Proxy() = default;
    // `subject` must be alive (or null).
    explicit Proxy(T* subject) { reset(subject); }
    // Shares the other handle's object; reading it and linking to it are one
    // step, so the object cannot die in between.
    Proxy(const Proxy& other) {
        std::lock_guard<std::mutex> lock(Detail::LinkMutex());
        relinkLocked(other.subject_, other.object_.load(std::memory_order_relaxed));
    }
    Proxy& operator=(const Proxy& other) {
        if (this != &other) {
            std::lock_guard<std::mutex> lock(Detail::LinkMutex());
            relinkLocked(other.subject_, other.object_.load(std::memory_order_relaxed));
        }
        return *this;
    }
    ~Proxy() { reset(nullptr); }

    // The object, or null once it has been destroyed (or never set). Only a
    // load: the pointer was converted when the handle was linked, since the
    // object may be mid-destruction here.
    T* get() const { return object_.load(std::memory_order_acquire); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

    // Points the handle at `subject` (null allowed; otherwise it must be
    // alive), leaving the old one.
    void reset(T* subject) {
        Proxiable<T>* next = subject;
        std::lock_guard<std::mutex> lock(Detail::LinkMutex());
        relinkLocked(next, subject);
    }

private:
    friend class Proxiable<T>;

    // `next` and `object` are one object seen as its base and as T.
    // REQUIRES: Detail::LinkMutex() held.
    void relinkLocked(Proxiable<T>* next, T* object) {
        Proxiable<T>* current = subject_;
        if (current == next) return;
        if (next) next->proxies_.insert(this);  // may throw: nothing changed yet
        if (current) current->proxies_.erase(this);
        subject_ = next;
        object_.store(object, std::memory_order_release);
    }

    Proxiable<T>* subject_ = nullptr;  // guarded by Detail::LinkMutex()
    std::atomic<T*> object_{nullptr};
};

}  // namespace proxy

// Owning handles of child objects.
//
// ChildObject<T> shares ownership of one client object: copies share it,
// and when the last copy goes the object is released: Finalize, then
// delete (which also takes it out of its parent's child list). Release
// never fails: an exception from Finalize is logged and the object is
// deleted all the same. ChildObjects<T> is an ordered list of such handles.
//
// Handles follow the object model's threading: one thread at a time per
// tree. Releasing a handle of a remote object may send its destroy command.
#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "api/core/AbstractObject.h"
#include "api/core/Helpers.h"
#include "rpc/Logger.h"

namespace API {

namespace Detail {
// The readable dynamic type name of an exception, for log lines.
inline std::string ExceptionTypeName(const std::exception& e) {
    const char* name = typeid(e).name();
    if (*name == '*') ++name;
    return Demangle(name);
}
}  // namespace Detail

template <class T>
class ChildObject {
public:
    ChildObject() = default;
    // Takes ownership of a newly created object. When the handle's
    // bookkeeping cannot be allocated, the object is released at once and
    // std::bad_alloc propagates.
    explicit ChildObject(T* object) : object_(object, &ChildObject::destroy) {}

    // Wraps a newly created object and initialises it. When Initialize
    // throws, the object is released and the exception propagates.
    static ChildObject Create(T* object) {
        ChildObject handle(object);
        static_cast<AbstractObject*>(handle.Get())->Initialize();
        return handle;
    }

    // The object; std::runtime_error "<handle name>: value not set." when
    // the handle is empty.
    T* Get() const {
        if (!object_) throw std::runtime_error(HandleName() + ": value not set.");
        return object_.get();
    }
    T* operator->() const { return Get(); }
    // The object or null; never throws.
    T* GetIfSet() const noexcept { return object_.get(); }
    explicit operator bool() const noexcept { return static_cast<bool>(object_); }

    // Drops this handle's share; the last share releases the object.
    void reset() noexcept { object_.reset(); }
    // The number of handles sharing the object (0 when empty).
    long UseCountGet() const noexcept { return object_.use_count(); }

    friend bool operator==(const ChildObject& a, const ChildObject& b) { return a.object_ == b.object_; }
    friend bool operator!=(const ChildObject& a, const ChildObject& b) { return !(a == b); }

    // The release: Finalize (failures logged, never propagated), then delete.
    // A null object is ignored.
    static void destroy(T* object) noexcept {
        if (!object) return;
        try {
            const std::string& name = HandleName();
            try {
                ORVANTA_LOG(TRACE) << "Finalizing " << name;
                static_cast<AbstractObject*>(object)->Finalize();
            } catch (const std::exception& e) {
                ORVANTA_LOG(WARNING) << name << ": Caught " << Detail::ExceptionTypeName(e) << "(" << e.what()
                                     << ") during finalize";
            } catch (...) {
                ORVANTA_LOG(ERROR) << name << ": Caught unknown exception during finalize.";
            }
        } catch (...) {
            // Logging itself failed; the object goes all the same.
        }
        delete object;
    }

    // The readable name of the handle's pointer type, such as
    // "API::ChildObject<API::KestrixServer>*". Never freed: releases still
    // run from static destructors at exit.
    static const std::string& HandleName() {
        static const std::string* const name = new std::string(Demangle(typeid(ChildObject*).name()));
        return *name;
    }

private:
    std::shared_ptr<T> object_;
};

// Fills a single-child slot: wraps a newly created object, initialises it
// and stores it in `slot` (releasing what the slot held); returns the
// object. When Initialize throws, the object is released, the exception
// propagates and the slot is unchanged.
template <class T, class U>
U* SetChild(ChildObject<T>& slot, U* object) {
    slot = ChildObject<T>::Create(object);
    return object;
}

// An ordered list of child handles, in the order of addition. Destroying or
// clearing the list releases its handles from the first to the last.
template <class T>
class ChildObjects {
public:
    using Handles = std::vector<ChildObject<T>>;
    using iterator = typename Handles::iterator;
    using const_iterator = typename Handles::const_iterator;

    ChildObjects() = default;
    ChildObjects(const ChildObjects&) = default;
    ChildObjects(ChildObjects&&) = default;
    ChildObjects& operator=(const ChildObjects&) = default;
    ChildObjects& operator=(ChildObjects&&) = default;
    ~ChildObjects() { Clear(); }

    // Wraps a newly created object, initialises it and appends it; returns
    // the object. When Initialize (or the append) throws, the object is
    // released and the exception propagates; the list is unchanged.
    T* Add(T* object) {
        handles_.push_back(ChildObject<T>::Create(object));
        return handles_.back().Get();
    }
    // Appends an existing handle (sharing its object).
    void Append(ChildObject<T> handle) { handles_.push_back(std::move(handle)); }

    std::size_t size() const { return handles_.size(); }
    bool empty() const { return handles_.empty(); }
    iterator begin() { return handles_.begin(); }
    iterator end() { return handles_.end(); }
    const_iterator begin() const { return handles_.begin(); }
    const_iterator end() const { return handles_.end(); }
    const ChildObject<T>& operator[](std::size_t i) const { return handles_[i]; }
    // std::out_of_range past the end.
    const ChildObject<T>& at(std::size_t i) const { return handles_.at(i); }
    const ChildObject<T>& back() const { return handles_.back(); }

    // The objects, in list order.
    std::vector<T*> Objects() const {
        std::vector<T*> objects;
        objects.reserve(handles_.size());
        for (const ChildObject<T>& handle : handles_) objects.push_back(handle.Get());
        return objects;
    }

    // Erases the first handle holding `object`, releasing it; false when no
    // handle holds it.
    bool Remove(const T* object) {
        for (iterator it = handles_.begin(); it != handles_.end(); ++it) {
            if (it->GetIfSet() == object) {
                Erase(it);
                return true;
            }
        }
        return false;
    }
    // Erases one handle, releasing it after it has left the list.
    void Erase(iterator position) {
        ChildObject<T> released = std::move(*position);
        handles_.erase(position);
        released.reset();
    }
    // Releases every handle, first to last; the list is empty while they go.
    void Clear() {
        Handles released;
        released.swap(handles_);
        for (ChildObject<T>& handle : released) handle.reset();
    }

private:
    Handles handles_;
};

}  // namespace API

// The node of the client object tree: parent, children, type name and the
// named text attributes that descriptions print.
//
// The tree navigates and describes; it owns nothing. A node registers with
// its parent when constructed and unregisters when destroyed, so a parent
// must outlive its children (the owning handles of ChildObject.h keep that
// order). One thread at a time per tree.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace API {

namespace Detail {

// The attribute text of a value: its stream form with default settings
// (integers in decimal, bool as 1 or 0, double with six significant
// digits, texts unchanged, enumerations and unit values through their own
// operators); a vector as its elements joined by ", ".
template <class T>
void WriteAttributeValue(std::ostream& os, const T& value) {
    os << value;
}

template <class T, class A>
void WriteAttributeValue(std::ostream& os, const std::vector<T, A>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) os << ", ";
        WriteAttributeValue(os, static_cast<const T&>(values[i]));
    }
}

template <class T>
std::string AttributeText(const T& value) {
    std::ostringstream os;
    WriteAttributeValue(os, value);
    return os.str();
}

// Calls a getter without arguments and turns its result into attribute text.
template <class F>
class Adaptor {
public:
    explicit Adaptor(F function) : function_(std::move(function)) {}
    std::string operator()() const { return AttributeText(function_()); }

private:
    F function_;
};

}  // namespace Detail

class MetaData {
public:
    using AttributeGetter = std::function<std::string()>;
    using AttributeGetters = std::map<std::string, AttributeGetter>;

    // Registers with `parent` unless it is null.
    MetaData(MetaData* parent, const std::string& name);
    MetaData(const MetaData&) = delete;
    MetaData& operator=(const MetaData&) = delete;
    // Unregisters from the parent; the children are not touched.
    virtual ~MetaData();

    // Appends `child`; std::runtime_error "RegisterChild: object already
    // registered." when it is listed already.
    void RegisterChild(MetaData* child);
    // Removes `child`, keeping the others' order; an unlisted node is ignored.
    // The child keeps its parent link. The list is searched from its end,
    // so releasing children from the newest costs no search.
    void UnregisterChild(MetaData* child);

    // Stores `getter` under `name`, replacing one stored there.
    void RegisterAttributeImpl(const std::string& name, AttributeGetter getter);
    // Removes the getter of `name`; an unknown name is ignored.
    void UnregisterAttribute(const std::string& name);

    // An attribute whose text is the value of `getter` on this node seen as
    // an Owner; the conversion throws std::bad_cast when the node is not one.
    template <class T, class Owner>
    void RegisterAttribute(const std::string& name, T (Owner::*getter)() const) {
        const MetaData* self = this;
        RegisterAttribute(name, [self, getter]() -> T { return (dynamic_cast<const Owner&>(*self).*getter)(); });
    }
    template <class T, class Owner>
    void RegisterAttribute(const std::string& name, T (Owner::*getter)() const noexcept) {
        const MetaData* self = this;
        RegisterAttribute(name, [self, getter]() -> T { return (dynamic_cast<const Owner&>(*self).*getter)(); });
    }
    // An attribute whose text is the result of `function()`.
    template <class F, class = std::enable_if_t<!std::is_member_function_pointer<F>::value>>
    void RegisterAttribute(const std::string& name, const F& function) {
        RegisterAttributeImpl(name, Detail::Adaptor<F>(function));
    }

    // The descendants that are T, depth first in child-list order; the walk
    // does not descend into a T, so a T below another T is not found.
    template <class T>
    std::vector<T*> GetChildrenByType() const {
        std::vector<T*> found;
        GetChildrenByType<T>([](const T&) { return true; }, found);
        return found;
    }
    // The same, appending to `found` only the Ts that satisfy `predicate`.
    template <class T, class Predicate>
    void GetChildrenByType(const Predicate& predicate, std::vector<T*>& found) const {
        for (MetaData* child : children_) {
            if (T* typed = dynamic_cast<T*>(child)) {
                if (predicate(static_cast<const T&>(*typed))) found.push_back(typed);
            } else {
                child->GetChildrenByType<T>(predicate, found);
            }
        }
    }

    MetaData* GetMetaDataParent() { return parent_; }
    const MetaData* GetMetaDataParent() const { return parent_; }
    const std::vector<MetaData*>& GetMetaDataChildren() const { return children_; }
    const std::string& GetMetaDataName() const { return name_; }
    const AttributeGetters& GetAttributeGetters() const { return attributes_; }

private:
    MetaData* parent_;
    std::vector<MetaData*> children_;
    // The number of child lists this node is in; a node in none needs no
    // search when registered.
    std::size_t listings_ = 0;
    std::string name_;
    AttributeGetters attributes_;
};

}  // namespace API

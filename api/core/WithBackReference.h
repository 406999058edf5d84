// An optional observer that an object tells when it is destroyed.
//
// The observer (an AbstractBackReference) is held through a weak handle:
// when the observer dies first, the object simply has no back reference any
// more. Same threading rules as the object model: one thread at a time per
// object.
#pragma once

#include "api/core/Proxy.h"

namespace API {

class WithBackReference {
public:
    class AbstractBackReference : public proxy::Proxiable<AbstractBackReference> {
    public:
        virtual ~AbstractBackReference();
        // Called once from the destructor of an object that refers here.
        // The default does nothing. Must not throw.
        virtual void OnDestroy(WithBackReference* object);
    };

    WithBackReference() = default;
    WithBackReference(const WithBackReference&) = delete;
    WithBackReference& operator=(const WithBackReference&) = delete;
    // Tells the observer, when one is set, with OnDestroy(this).
    virtual ~WithBackReference();

    // Sets the observer (null clears it); the same observer again changes
    // nothing. The observer is not owned.
    void SetBackReference(AbstractBackReference* reference);
    // The observer; std::logic_error "Proxy Subject is null." when none is set.
    AbstractBackReference* GetAbstractBackReference();
    const AbstractBackReference* GetAbstractBackReference() const;
    bool HasBackReference() const;

private:
    proxy::Proxy<AbstractBackReference> backReference_;
};

}  // namespace API

/*
 * Holds one weak handle to an observer; the destructor calls its OnDestroy and then unlinks the
 * handle, and both getters throw when the handle is empty, whether never set or because the
 * observer died.
 */
#include "api/core/WithBackReference.h"

#include <stdexcept>

namespace API {

WithBackReference::AbstractBackReference::~AbstractBackReference() = default;

void WithBackReference::AbstractBackReference::OnDestroy(WithBackReference*) {}

WithBackReference::~WithBackReference() {
    if (AbstractBackReference* reference = backReference_.get()) reference->OnDestroy(this);
    // Takes this handle out of the observer's handle set before the object's members are
    // destroyed.
    backReference_.reset(nullptr);
}

// The same observer again returns early inside the handle; a different one moves the link.
void WithBackReference::SetBackReference(AbstractBackReference* reference) { backReference_.reset(reference); }

WithBackReference::AbstractBackReference* WithBackReference::GetAbstractBackReference() {
    AbstractBackReference* reference = backReference_.get();
    if (!reference) throw std::logic_error("Proxy Subject is null.");
    return reference;
}

const WithBackReference::AbstractBackReference* WithBackReference::GetAbstractBackReference() const {
    const AbstractBackReference* reference = backReference_.get();
    if (!reference) throw std::logic_error("Proxy Subject is null.");
    return reference;
}

bool WithBackReference::HasBackReference() const { return static_cast<bool>(backReference_); }

}  // namespace API

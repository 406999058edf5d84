// The typed value of a capability (a flag, a number or a text), a child
// object of its API::Capability. One thread at a time, as the object model;
// nothing here talks to a server.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <type_traits>

#include "api/core/AbstractObject.h"
#include "api/core/Proxy.h"

namespace API {

class CapabilityValue : public AbstractObject, public proxy::Proxiable<CapabilityValue> {
public:
    enum Type : int32_t { BOOLEAN = 0, INTEGER = 1, STRING = 2 };

    // The value's type is fixed by the constructor.
    CapabilityValue(AbstractObject* parent, bool value);
    // Any integer type but bool, held as a signed 64-bit number.
    template <class I, std::enable_if_t<std::is_integral<I>::value && !std::is_same<I, bool>::value, int> = 0>
    CapabilityValue(AbstractObject* parent, I value) : CapabilityValue(parent, IntegerTag(), static_cast<std::int64_t>(value)) {}
    CapabilityValue(AbstractObject* parent, const std::string& value);
    // A text literal is a text, not a flag.
    CapabilityValue(AbstractObject* parent, const char* value) : CapabilityValue(parent, std::string(value)) {}

    // Registers "Type" and "Value".
    bool Initialize() override;
    bool Finalize() override;

    Type TypeGet() const { return type_; }
    // BOOLEAN only; otherwise PrivateExceptions::BadCastException
    // "Capability value is not a boolean!".
    bool BooleanGet() const;
    // INTEGER, or BOOLEAN as 0 or 1; STRING raises
    // PrivateExceptions::BadCastException.
    std::int64_t IntegerGet() const;
    // STRING only; otherwise PrivateExceptions::BadCastException
    // "Capability value is not a string!".
    std::string StringGet() const;

    // A flag sets the flag and the number (0 or 1); a number sets the number
    // and the flag (number > 0); a text sets the text. The type stays.
    void Update(bool value);
    template <class I, std::enable_if_t<std::is_integral<I>::value && !std::is_same<I, bool>::value, int> = 0>
    void Update(I value) {
        UpdateInteger(static_cast<std::int64_t>(value));
    }
    void Update(const std::string& value);
    void Update(const char* value) { Update(std::string(value)); }

    // "yes"/"no", the decimal number or the text, by type.
    std::string ValueText() const;

private:
    struct IntegerTag {};
    CapabilityValue(AbstractObject* parent, IntegerTag, std::int64_t value);
    void UpdateInteger(std::int64_t value);

    Type type_;
    bool boolean_ = false;
    std::int64_t integer_ = 0;
    std::string text_;
};

// "Boolean", "Integer", "String", or "Unknown capability value type <n>".
std::ostream& operator<<(std::ostream& os, CapabilityValue::Type type);

}  // namespace API

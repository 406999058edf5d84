/*
 * Holds one typed value whose type the constructor fixes for good. The getters check that type and
 * throw BadCastException on a mismatch; IntegerGet also reads a flag as 0 or 1. Updates rewrite
 * the stored fields without ever changing the type.
 */
#include "api/server/CapabilityValue.h"

#include "api/core/Exception.h"

namespace API {

namespace {
const char kName[] = "Capability.Value";
}  // namespace

CapabilityValue::CapabilityValue(AbstractObject* parent, bool value)
    : AbstractObject(parent, kName), type_(BOOLEAN), boolean_(value) {}

CapabilityValue::CapabilityValue(AbstractObject* parent, IntegerTag, std::int64_t value)
    : AbstractObject(parent, kName), type_(INTEGER), integer_(value) {}

CapabilityValue::CapabilityValue(AbstractObject* parent, const std::string& value)
    : AbstractObject(parent, kName), type_(STRING), text_(value) {}

bool CapabilityValue::Initialize() {
    // The lambdas read the current fields on each call, so later updates show in the attributes.
    RegisterAttribute("Type", [this] { return TypeGet(); });
    RegisterAttribute("Value", [this] { return ValueText(); });
    return AbstractObject::Initialize();
}

bool CapabilityValue::Finalize() { return AbstractObject::Finalize(); }

bool CapabilityValue::BooleanGet() const {
    if (type_ != BOOLEAN) throw PrivateExceptions::BadCastException("Capability value is not a boolean!");
    return boolean_;
}

std::int64_t CapabilityValue::IntegerGet() const {
    switch (type_) {
        case INTEGER:
            return integer_;
        case BOOLEAN:
            return boolean_ ? 1 : 0;
        default:
            throw PrivateExceptions::BadCastException("Capability value is not an integer!");
    }
}

std::string CapabilityValue::StringGet() const {
    if (type_ != STRING) throw PrivateExceptions::BadCastException("Capability value is not a string!");
    return text_;
}

// The number is kept in step so that the flag and its number agree.
void CapabilityValue::Update(bool value) {
    boolean_ = value;
    integer_ = value ? 1 : 0;
}

// For example -5 stores -5 with a false flag, and 2 stores 2 with a true flag.
void CapabilityValue::UpdateInteger(std::int64_t value) {
    integer_ = value;
    boolean_ = value > 0;
}

void CapabilityValue::Update(const std::string& value) { text_ = value; }

// Each branch calls the getter of its own type, so none of them throws.
std::string CapabilityValue::ValueText() const {
    switch (type_) {
        case BOOLEAN:
            return BooleanGet() ? "yes" : "no";
        case INTEGER:
            return std::to_string(IntegerGet());
        case STRING:
            return StringGet();
    }
    return "Unsupported type";
}

std::ostream& operator<<(std::ostream& os, CapabilityValue::Type type) {
    switch (type) {
        case CapabilityValue::BOOLEAN:
            return os << "Boolean";
        case CapabilityValue::INTEGER:
            return os << "Integer";
        case CapabilityValue::STRING:
            return os << "String";
    }
    // A value outside the enum prints its number, so 7 gives "Unknown capability value type 7".
    return os << "Unknown capability value type " << static_cast<int>(type);
}

}  // namespace API

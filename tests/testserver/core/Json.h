// A small JSON value for the simulated server's scenario files and journal.
//
// Numbers keep 64-bit integers exact; other numbers are doubles. Texts are
// byte strings: the writer emits valid UTF-8 as it is, control characters
// as \u00XX and every byte from 0x80 that is not part of a valid UTF-8
// sequence as the lone low surrogate \udcXX (XX the byte). The reader
// takes a lone \udc80 to \udcff as that one byte and every other escape as
// its character's UTF-8, so what the writer wrote reads back byte for byte
// and a standard JSON writer's \u00e9 stays the character. (In Python,
// json.loads gives the text as bytes.decode("utf-8", "surrogateescape")
// would, and json.dumps of that text writes it back.)
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "rpc/RecursiveAttribute.h"

namespace kestrix {
namespace testserver {

class Json {
public:
    enum class Type { Null, Bool, Int, Double, String, Array, Object };
    using Array = std::vector<Json>;
    using Object = std::map<std::string, Json>;

    Json() = default;
    Json(std::nullptr_t) {}
    Json(bool b) : type_(Type::Bool), int_(b) {}
    Json(int i) : type_(Type::Int), int_(i) {}
    Json(long long i) : type_(Type::Int), int_(i) {}
    Json(double d) : type_(Type::Double), double_(d) {}
    Json(const char* s) : type_(Type::String), string_(s) {}
    Json(std::string s) : type_(Type::String), string_(std::move(s)) {}
    Json(Array a) : type_(Type::Array), array_(std::make_shared<Array>(std::move(a))) {}
    Json(Object o) : type_(Type::Object), object_(std::make_shared<Object>(std::move(o))) {}

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isNumber() const { return type_ == Type::Int || type_ == Type::Double; }

    // Typed access; a value of another type throws std::runtime_error.
    bool asBool() const;
    long long asInt() const;  // also a double holding a whole number
    double asDouble() const;
    const std::string& asString() const;
    const Array& asArray() const;
    const Object& asObject() const;

    // Object member or null when absent (or when this is not an object).
    const Json& operator[](const std::string& key) const;
    bool has(const std::string& key) const;

    std::string dump() const;
    static Json parse(const std::string& text);  // throws std::runtime_error

private:
    Type type_ = Type::Null;
    long long int_ = 0;
    double double_ = 0;
    std::string string_;
    std::shared_ptr<Array> array_;
    std::shared_ptr<Object> object_;
};

// A value tree as {"LIST": [...]}, {"INT32": [...]}, {"INT64": [...]},
// {"DOUBLE": [...]} or {"STRING": [...]}.
Json TreeToJson(const Orvanta::RPC::RecursiveAttribute& tree);
Orvanta::RPC::RecursiveAttribute JsonToTree(const Json& json);  // throws std::runtime_error

}  // namespace testserver
}  // namespace kestrix

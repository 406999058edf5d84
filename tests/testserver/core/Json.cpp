#include "core/Json.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kestrix {
namespace testserver {

namespace {

// Every error raised in this file is a std::runtime_error with the json: prefix, as Json.h tells
// callers.
[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("json: " + what); }

const Json& NullValue() {
    // Allocated once and never deleted, so the reference that operator[] returns for a missing key
    // stays valid for the rest of the program, static destruction included.
    static const Json* null = new Json();
    return *null;
}

// Length of the valid UTF-8 sequence starting at s[i], or 0.
std::size_t Utf8Length(const std::string& s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    std::size_t n;
    uint32_t cp;
    // ASCII bytes are always one byte long; a leading byte outside the 2-, 3- and 4-byte patterns,
    // such as a lone continuation byte 0x80, gives 0.
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the string is invalid, so a trailing lone 0xC3 gives 0.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Rejects overlong forms, values past U+10FFFF and UTF-16 surrogates: C0 80 decodes to 0,
    // below the two-byte minimum 0x80, and so gives 0, while C3 A9 decodes to 0xE9 and gives 2.
    static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

void DumpString(const std::string& s, std::string& out) {
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        char buf[8];
        switch (c) {
            case '"': out += "\\\""; ++i; continue;
            case '\\': out += "\\\\"; ++i; continue;
            case '\n': out += "\\n"; ++i; continue;
            case '\r': out += "\\r"; ++i; continue;
            case '\t': out += "\\t"; ++i; continue;
            default: break;
        }
        if (c < 0x20) {
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            ++i;
            continue;
        }
        const std::size_t n = Utf8Length(s, i);
        if (n == 0) {
            std::snprintf(buf, sizeof buf, "\\udc%02x", c);  // a lone surrogate, read back as the byte
            out += buf;
            ++i;
        } else {
            out.append(s, i, n);
            i += n;
        }
    }
    out += '"';
}

void Dump(const Json& j, std::string& out) {
    switch (j.type()) {
        case Json::Type::Null: out += "null"; return;
        case Json::Type::Bool: out += j.asBool() ? "true" : "false"; return;
        case Json::Type::Int: out += std::to_string(j.asInt()); return;
        case Json::Type::Double: {
            const double d = j.asDouble();
            // JSON has no NaN or infinity, so these are written as null and read back as null, not
            // as a number.
            if (!std::isfinite(d)) {
                out += "null";
                return;
            }
            char buf[32];
            // 17 significant digits let strtod give back the same double; a whole value such as 2
            // would print as 2 and parse as an Int, hence the appended .0.
            std::snprintf(buf, sizeof buf, "%.17g", d);
            out += buf;
            if (std::strpbrk(buf, ".eE") == nullptr) out += ".0";
            return;
        }
        case Json::Type::String: DumpString(j.asString(), out); return;
        case Json::Type::Array: {
            out += '[';
            bool first = true;
            for (const Json& e : j.asArray()) {
                if (!first) out += ", ";
                first = false;
                Dump(e, out);
            }
            out += ']';
            return;
        }
        case Json::Type::Object: {
            out += '{';
            bool first = true;
            // Members come out in std::map key order, so equal objects always dump to the same
            // text.
            for (const auto& kv : j.asObject()) {
                if (!first) out += ", ";
                first = false;
                DumpString(kv.first, out);
                out += ": ";
                Dump(kv.second, out);
            }
            out += '}';
            return;
        }
    }
}

class Parser {
public:
    explicit Parser(const std::string& text) : s_(text) {}

    // A document is one value plus optional whitespace; anything after it, such as the 2 of "1 2",
    // fails.
    Json document() {
        Json v = value(0);
        skip();
        if (i_ != s_.size()) Fail("trailing characters at offset " + std::to_string(i_));
        return v;
    }

private:
    void skip() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
    }
    bool eat(char c) {
        skip();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!eat(c)) Fail(std::string("expected '") + c + "' at offset " + std::to_string(i_));
    }
    // Matches the literal at the current offset without skipping whitespace, which value() has
    // already done; "tru" does not match true and then fails as a number.
    bool word(const char* w) {
        const std::size_t n = std::strlen(w);
        if (s_.compare(i_, n, w) == 0) {
            i_ += n;
            return true;
        }
        return false;
    }

    Json value(int depth) {
        // Each array or object level adds one, so input nested more than 200 deep fails and the
        // recursion stops.
        if (depth > 200) Fail("nesting too deep");
        skip();
        if (i_ >= s_.size()) Fail("unexpected end");
        const char c = s_[i_];
        if (c == '{') {
            ++i_;
            Json::Object o;
            // An empty object or array is accepted only right after the opening bracket; after a
            // comma another member must follow, so [1,] fails when value() meets ] and number()
            // finds no text.
            if (eat('}')) return Json(std::move(o));
            do {
                skip();
                std::string key = string();
                expect(':');
                // A repeated key keeps the last value, because the map entry is overwritten.
                o[key] = value(depth + 1);
            } while (eat(','));
            expect('}');
            return Json(std::move(o));
        }
        if (c == '[') {
            ++i_;
            Json::Array a;
            if (eat(']')) return Json(std::move(a));
            do {
                a.push_back(value(depth + 1));
            } while (eat(','));
            expect(']');
            return Json(std::move(a));
        }
        if (c == '"') return Json(string());
        if (word("true")) return Json(true);
        if (word("false")) return Json(false);
        if (word("null")) return Json();
        return number();
    }

    std::string string() {
        if (i_ >= s_.size() || s_[i_] != '"') Fail("expected a string at offset " + std::to_string(i_));
        ++i_;
        std::string out;
        while (true) {
            if (i_ >= s_.size()) Fail("unterminated string");
            const char c = s_[i_++];
            if (c == '"') return out;
            // Every character other than a backslash or quote is copied as it is, including raw
            // control bytes and invalid UTF-8.
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= s_.size()) Fail("unterminated escape");
            const char e = s_[i_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': appendCodePoint(out); break;
                default: Fail("bad escape");
            }
        }
    }

    uint32_t hex4() {
        if (i_ + 4 > s_.size()) Fail("short \\u escape");
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const char h = s_[i_++];
            v <<= 4;
            if (h >= '0' && h <= '9') v |= uint32_t(h - '0');
            else if (h >= 'a' && h <= 'f') v |= uint32_t(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') v |= uint32_t(h - 'A' + 10);
            else Fail("bad \\u escape");
        }
        return v;
    }

    void appendCodePoint(std::string& out) {
        uint32_t cp = hex4();
        if (cp >= 0xD800 && cp <= 0xDBFF && s_.compare(i_, 2, "\\u") == 0) {
            i_ += 2;
            const uint32_t low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) Fail("bad surrogate pair");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        if (cp >= 0xDC80 && cp <= 0xDCFF) {
            out += char(cp - 0xDC00);  // a lone low surrogate: the byte the writer escaped so
        } else if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    Json number() {
        const std::size_t start = i_;
        if (i_ < s_.size() && s_[i_] == '-') ++i_;
        bool integral = true;
        // The scan accepts any mix of digits, signs, points and exponent letters and leaves the
        // judgement to strtoll or strtod; a sign, point or exponent after the start makes the text
        // non-integral.
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c >= '0' && c <= '9') {
                ++i_;
            } else if (c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') {
                integral = false;
                ++i_;
            } else {
                break;
            }
        }
        const std::string text = s_.substr(start, i_ - start);
        if (text.empty() || text == "-") Fail("bad value at offset " + std::to_string(start));
        char* end = nullptr;
        errno = 0;
        if (integral) {
            const long long v = std::strtoll(text.c_str(), &end, 10);
            // An integer that overflows long long sets errno and falls through to strtod, so
            // 9223372036854775808 becomes a double.
            if (errno == 0 && *end == '\0') return Json(v);
        }
        errno = 0;
        const double d = std::strtod(text.c_str(), &end);
        // Text that strtod cannot consume completely, such as 1-2 or 1.2.3, fails here.
        if (*end != '\0') Fail("bad number " + text);
        return Json(d);
    }

    const std::string& s_;
    std::size_t i_ = 0;
};

}  // namespace

bool Json::asBool() const {
    if (type_ != Type::Bool) Fail("not a boolean");
    return int_ != 0;
}
long long Json::asInt() const {
    if (type_ == Type::Int) return int_;
    // A double counts as an integer only if it is whole and below 9.2e18 in magnitude, which keeps
    // the cast within long long: 3.0 gives 3 and 3.5 throws.
    if (type_ == Type::Double && std::floor(double_) == double_ && std::fabs(double_) < 9.2e18)
        return static_cast<long long>(double_);
    Fail("not an integer");
}
double Json::asDouble() const {
    if (type_ == Type::Double) return double_;
    if (type_ == Type::Int) return static_cast<double>(int_);
    Fail("not a number");
}
const std::string& Json::asString() const {
    if (type_ != Type::String) Fail("not a string");
    return string_;
}
const Json::Array& Json::asArray() const {
    if (type_ != Type::Array) Fail("not an array");
    return *array_;
}
const Json::Object& Json::asObject() const {
    if (type_ != Type::Object) Fail("not an object");
    return *object_;
}
const Json& Json::operator[](const std::string& key) const {
    // A non-object or a missing key returns the shared null instead of throwing, so lookups such
    // as j["a"]["b"] chain without checks.
    if (type_ != Type::Object) return NullValue();
    auto it = object_->find(key);
    return it == object_->end() ? NullValue() : it->second;
}
bool Json::has(const std::string& key) const { return type_ == Type::Object && object_->count(key) != 0; }

std::string Json::dump() const {
    std::string out;
    Dump(*this, out);
    return out;
}

Json Json::parse(const std::string& text) { return Parser(text).document(); }

namespace {
// A visitor for RecursiveAttribute::visit: each overload receives the node's element vector and
// stores the matching one-key object in result, and the LIST overload recurses through TreeToJson.
struct ToJson {
    Json result;
    template <class T>
    static Json::Array Items(const std::vector<T>& v) {
        Json::Array a;
        a.reserve(v.size());
        for (const T& x : v) a.emplace_back(x);
        return a;
    }
    void operator()(const std::vector<int>& v) { result = Json::Object{{"INT32", Items(v)}}; }
    void operator()(const std::vector<long long>& v) { result = Json::Object{{"INT64", Items(v)}}; }
    void operator()(const std::vector<double>& v) { result = Json::Object{{"DOUBLE", Items(v)}}; }
    void operator()(const std::vector<std::string>& v) { result = Json::Object{{"STRING", Items(v)}}; }
    void operator()(const std::vector<Orvanta::RPC::RecursiveAttribute>& v) {
        Json::Array a;
        a.reserve(v.size());
        for (const auto& child : v) a.push_back(TreeToJson(child));
        result = Json::Object{{"LIST", std::move(a)}};
    }
};
}  // namespace

Json TreeToJson(const Orvanta::RPC::RecursiveAttribute& tree) {
    // A tree for which isEmpty() is true becomes JSON null, not a kind object.
    if (tree.isEmpty()) return Json();
    ToJson v;
    tree.visit(v);
    return v.result;
}

Orvanta::RPC::RecursiveAttribute JsonToTree(const Json& json) {
    using Orvanta::RPC::RecursiveAttribute;
    const Json::Object& o = json.asObject();
    // A node must name exactly one kind, so {} or {"INT32": [1], "INT64": [2]} fails here.
    if (o.size() != 1) Fail("a tree node has exactly one kind key");
    const std::string& kind = o.begin()->first;
    const Json::Array& items = o.begin()->second.asArray();
    if (kind == "LIST") {
        std::vector<RecursiveAttribute> v;
        for (const Json& j : items) v.push_back(JsonToTree(j));
        return RecursiveAttribute(std::move(v));
    }
    if (kind == "INT32") {
        std::vector<int> v;
        for (const Json& j : items) {
            const long long n = j.asInt();
            // asInt accepts any 64-bit value, so the INT32 range is checked here: 4294967296
            // fails.
            if (n < INT32_MIN || n > INT32_MAX) Fail("INT32 element out of range");
            v.push_back(static_cast<int>(n));
        }
        return RecursiveAttribute(std::move(v));
    }
    if (kind == "INT64") {
        std::vector<long long> v;
        for (const Json& j : items) v.push_back(j.asInt());
        return RecursiveAttribute(std::move(v));
    }
    if (kind == "DOUBLE") {
        std::vector<double> v;
        for (const Json& j : items) v.push_back(j.asDouble());
        return RecursiveAttribute(std::move(v));
    }
    if (kind == "STRING") {
        std::vector<std::string> v;
        for (const Json& j : items) v.push_back(j.asString());
        return RecursiveAttribute(std::move(v));
    }
    // Any other key, such as FLOAT, fails.
    Fail("unknown tree kind " + kind);
}

}  // namespace testserver
}  // namespace kestrix

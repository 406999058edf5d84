#include "rpc/Serialize.h"

#include <climits>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <type_traits>


namespace Orvanta {
namespace RPC {

namespace {

// Writes the protobuf encoding of a tree directly. Field keys:
// type 0x08, list 0x12, int32Value 0x1A, int64Value 0x22 (packed),
// doubleValue 0x2A (packed), stringValue 0x32.
// A first pass records every node's encoded length in pre-order, so the
// second pass writes each length prefix without measuring again.
class Encoder {
public:
    std::string encode(const RecursiveAttribute& root) {
        std::size_t total = measure(root);
        out_.resize(total);
        pos_ = &out_[0];
        next_ = 0;
        write(root);
        return std::move(out_);
    }

private:
    static std::size_t VarintSize(uint64_t v) {
        std::size_t n = 1;
        while (v >= 0x80) {
            v >>= 7;
            ++n;
        }
        return n;
    }
    static std::size_t Field(std::size_t payload) { return payload == 0 ? 0 : 1 + VarintSize(payload) + payload; }

    static std::size_t PackedSize(const std::vector<int>& v) {
        std::size_t n = 0;
        for (int x : v) n += VarintSize(static_cast<uint64_t>(static_cast<int64_t>(x)));
        return n;
    }
    static std::size_t PackedSize(const std::vector<long long>& v) {
        std::size_t n = 0;
        for (long long x : v) n += VarintSize(static_cast<uint64_t>(x));
        return n;
    }

    // Encoded size of one node's message, recorded in pre-order.
    std::size_t measure(const RecursiveAttribute& node) {
        if (node.isEmpty()) throw std::logic_error("Cannot serialize an empty RecursiveAttribute.");
        const std::size_t slot = sizes_.size();
        sizes_.push_back(0);
        std::size_t n = 2;  // type key and one-byte kind
        if (auto* v = node.elements<int>()) {
            n += Field(PackedSize(*v));
        } else if (auto* v = node.elements<long long>()) {
            n += Field(PackedSize(*v));
        } else if (auto* v = node.elements<double>()) {
            n += Field(8 * v->size());
        } else if (auto* v = node.elements<std::string>()) {
            for (const std::string& s : *v) n += 1 + VarintSize(s.size()) + s.size();
        } else {
            for (const RecursiveAttribute& child : node.checkedElements<RecursiveAttribute>()) {
                std::size_t c = measure(child);
                n += 1 + VarintSize(c) + c;
            }
        }
        sizes_[slot] = n;
        return n;
    }

    void byte(uint8_t b) { *pos_++ = static_cast<char>(b); }
    void varint(uint64_t v) {
        while (v >= 0x80) {
            byte(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        byte(static_cast<uint8_t>(v));
    }
    void bytes(const void* p, std::size_t n) {
        if (n) std::memcpy(pos_, p, n);
        pos_ += n;
    }

    void write(const RecursiveAttribute& node) {
        ++next_;  // this node's size slot
        byte(0x08);
        byte(static_cast<uint8_t>(node.kind()));
        if (auto* v = node.elements<int>()) {
            if (v->empty()) return;
            byte(0x1A);
            varint(PackedSize(*v));
            for (int x : *v) varint(static_cast<uint64_t>(static_cast<int64_t>(x)));
        } else if (auto* v = node.elements<long long>()) {
            if (v->empty()) return;
            byte(0x22);
            varint(PackedSize(*v));
            for (long long x : *v) varint(static_cast<uint64_t>(x));
        } else if (auto* v = node.elements<double>()) {
            if (v->empty()) return;
            byte(0x2A);
            varint(8 * v->size());
            for (double d : *v) {
                uint64_t bits;
                std::memcpy(&bits, &d, 8);
                for (int i = 0; i < 8; ++i) byte(static_cast<uint8_t>(bits >> (8 * i)));  // little-endian
            }
        } else if (auto* v = node.elements<std::string>()) {
            for (const std::string& s : *v) {
                byte(0x32);
                varint(s.size());
                bytes(s.data(), s.size());
            }
        } else {
            for (const RecursiveAttribute& child : *node.elements<RecursiveAttribute>()) {
                byte(0x12);
                varint(sizes_[next_]);
                write(child);
            }
        }
    }

    std::string out_;
    char* pos_ = nullptr;
    std::vector<std::size_t> sizes_;  // node sizes in pre-order
    std::size_t next_ = 0;            // next node's slot while writing
};

// Reads the encoding straight into a tree. It accepts exactly what the
// generated message class accepts (a test and a fuzz target hold it to
// that): fields in any order and repeated, numbers packed or one by one,
// the last valid `type` winning, fields of other numbers or wire types
// skipped by their wire type (groups included), and at most 100 messages
// or groups nested below the root. Every read stays inside the enclosing
// message.
//
// Each message is read twice: a first walk over its own fields checks them,
// counts the elements of each kind and finds the kind, then a second walk
// stores the elements of that kind into vectors of exactly the counted
// size (children are read the same way when the second walk reaches them).
// Elements of the other kinds are checked but not kept, and every node
// without elements shares one node of its kind per decoding. So decoding
// allocates only the tree it returns.
class Decoder {
public:
    // Nothing for malformed input.
    std::optional<RecursiveAttribute> decode(const uint8_t* p, const uint8_t* end) {
        depth_ = kMaxDepth;
        return message(p, end);
    }

private:
    static constexpr int kMaxDepth = 100;

    // What the first walk learns of one message.
    struct Census {
        int type = 0;  // the last valid type; 0 when there is none
        std::size_t children = 0, int32s = 0, int64s = 0, doubles = 0, strings = 0;
    };

    // A varint of at most `maxBytes` bytes; higher bits than 64 are dropped.
    static bool Varint(const uint8_t*& p, const uint8_t* end, int maxBytes, uint64_t& value) {
        uint64_t result = 0;
        for (int i = 0; i < maxBytes && p != end; ++i) {
            const uint8_t byte = *p++;
            result |= static_cast<uint64_t>(byte & 0x7F) << (7 * i);
            if (byte < 0x80) {
                value = result;
                return true;
            }
        }
        return false;
    }
    static bool Tag(const uint8_t*& p, const uint8_t* end, uint32_t& tag) {
        uint64_t value;
        if (!Varint(p, end, 5, value)) return false;
        tag = static_cast<uint32_t>(value);
        return true;
    }
    // A length prefix: below 2 GiB and inside the enclosing message.
    static bool Length(const uint8_t*& p, const uint8_t* end, const uint8_t*& fieldEnd) {
        uint64_t size;
        if (!Varint(p, end, 5, size) || size > static_cast<uint64_t>(end - p)) return false;
        fieldEnd = p + size;
        return true;
    }
    static bool Fixed(const uint8_t*& p, const uint8_t* end, std::size_t n) {
        if (static_cast<std::size_t>(end - p) < n) return false;
        p += n;
        return true;
    }

    // A packed run of varints: checked and counted, stored when `out` is
    // given.
    template <class T>
    static bool PackedVarints(const uint8_t*& p, const uint8_t* end, std::size_t& count, std::vector<T>* out) {
        const uint8_t* fieldEnd;
        if (!Length(p, end, fieldEnd)) return false;
        uint64_t value;
        while (p != fieldEnd) {
            if (!Varint(p, fieldEnd, 10, value)) return false;
            ++count;
            if (out) out->push_back(static_cast<T>(static_cast<std::make_unsigned_t<T>>(value)));
        }
        return true;
    }
    // The first walk's count of a packed run: one element per byte below
    // 0x80. Well formed when the run ends on such a byte and no varint has
    // more than 10 bytes, as PackedVarints requires.
    static bool CountPackedVarints(const uint8_t*& p, const uint8_t* end, std::size_t& count) {
        const uint8_t* fieldEnd;
        if (!Length(p, end, fieldEnd)) return false;
        if (p != fieldEnd && fieldEnd[-1] >= 0x80) return false;
        std::size_t run = 0;
        for (; p != fieldEnd; ++p) {
            if (*p < 0x80) {
                ++count;
                run = 0;
            } else if (++run == 10) {
                return false;
            }
        }
        return true;
    }
    static double Double(const uint8_t* p) {
        uint64_t bits = 0;
        for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }

    // Where the second walk puts the elements; null for the kinds not kept.
    struct Sink {
        std::vector<RecursiveAttribute>* children = nullptr;
        std::vector<int>* int32s = nullptr;
        std::vector<long long>* int64s = nullptr;
        std::vector<double>* doubles = nullptr;
        std::vector<std::string>* strings = nullptr;
    };

    // One walk over the fields of a message. The first walk (`sink` null)
    // checks every field and fills `census`, reading list children only as
    // far as their length; the second stores the kept kind and reads each
    // list child (kept or not, so a malformed one refuses the whole input).
    bool walk(const uint8_t* p, const uint8_t* end, Census& census, const Sink* sink) {
        uint32_t tag;
        uint64_t value;
        const uint8_t* fieldEnd;
        while (p != end) {
            if (!Tag(p, end, tag)) return false;
            switch (tag) {
                case 0x08:  // type
                    if (!Varint(p, end, 10, value)) return false;
                    if (static_cast<uint32_t>(value) - 1 < 5) {
                        census.type = static_cast<int>(static_cast<uint32_t>(value));
                    }
                    break;
                case 0x12:  // list
                    if (!Length(p, end, fieldEnd)) return false;
                    ++census.children;
                    if (sink && !child(p, fieldEnd, sink->children)) return false;
                    p = fieldEnd;
                    break;
                case 0x18:
                    if (!Varint(p, end, 10, value)) return false;
                    ++census.int32s;
                    if (sink && sink->int32s) sink->int32s->push_back(static_cast<int>(static_cast<uint32_t>(value)));
                    break;
                case 0x1A:
                    if (sink ? !PackedVarints(p, end, census.int32s, sink->int32s)
                             : !CountPackedVarints(p, end, census.int32s)) {
                        return false;
                    }
                    break;
                case 0x20:
                    if (!Varint(p, end, 10, value)) return false;
                    ++census.int64s;
                    if (sink && sink->int64s) sink->int64s->push_back(static_cast<long long>(value));
                    break;
                case 0x22:
                    if (sink ? !PackedVarints(p, end, census.int64s, sink->int64s)
                             : !CountPackedVarints(p, end, census.int64s)) {
                        return false;
                    }
                    break;
                case 0x29:
                    if (!Fixed(p, end, 8)) return false;
                    ++census.doubles;
                    if (sink && sink->doubles) sink->doubles->push_back(Double(p - 8));
                    break;
                case 0x2A:
                    if (!Length(p, end, fieldEnd) || (fieldEnd - p) % 8 != 0) return false;
                    census.doubles += static_cast<std::size_t>(fieldEnd - p) / 8;
                    if (sink && sink->doubles) {
                        for (; p != fieldEnd; p += 8) sink->doubles->push_back(Double(p));
                    }
                    p = fieldEnd;
                    break;
                case 0x32:
                    if (!Length(p, end, fieldEnd)) return false;
                    ++census.strings;
                    if (sink && sink->strings) {
                        sink->strings->emplace_back(reinterpret_cast<const char*>(p),
                                                    static_cast<std::size_t>(fieldEnd - p));
                    }
                    p = fieldEnd;
                    break;
                default:
                    if (!skip(tag, p, end)) return false;
            }
        }
        return true;
    }

    // A list child: read into `out` when given, else only checked.
    bool child(const uint8_t* p, const uint8_t* end, std::vector<RecursiveAttribute>* out) {
        if (--depth_ < 0) return false;
        std::optional<RecursiveAttribute> node = message(p, end);
        if (!node) return false;
        if (out) out->push_back(std::move(*node));
        ++depth_;
        return true;
    }

    // The node of kind T: its `count` elements stored by a second walk into
    // a vector of exactly that size, or the shared node without elements
    // (list children of another kind are still read then).
    template <class T>
    std::optional<RecursiveAttribute> build(const uint8_t* p, const uint8_t* end, const Census& census,
                                            std::size_t count, std::vector<T>* Sink::*slot) {
        Census again;
        if (count == 0) {
            const Sink none;
            if (census.children != 0 && !walk(p, end, again, &none)) return std::nullopt;
            std::optional<RecursiveAttribute>& shared = empty_[static_cast<int>(Detail::KindOf<T>::value) - 1];
            if (!shared) shared.emplace(std::vector<T>());
            return shared;
        }
        std::vector<T> elements;
        elements.reserve(count);
        Sink sink;
        sink.*slot = &elements;
        if (!walk(p, end, again, &sink)) return std::nullopt;
        return RecursiveAttribute(std::move(elements));
    }

    std::optional<RecursiveAttribute> message(const uint8_t* p, const uint8_t* end) {
        Census census;
        if (!walk(p, end, census, nullptr)) return std::nullopt;
        switch (census.type) {
            case 1:
                return build(p, end, census, census.children, &Sink::children);
            case 2:
                return build(p, end, census, census.int32s, &Sink::int32s);
            case 3:
                return build(p, end, census, census.int64s, &Sink::int64s);
            case 4:
                return build(p, end, census, census.doubles, &Sink::doubles);
            case 5:
                return build(p, end, census, census.strings, &Sink::strings);
        }
        return std::nullopt;  // no valid type
    }

    // A field this message does not read, skipped by its wire type. Field
    // number 0, wire types 6 and 7 and an end of group outside its group
    // are malformed.
    bool skip(uint32_t tag, const uint8_t*& p, const uint8_t* end) {
        if (tag >> 3 == 0) return false;
        uint64_t value;
        const uint8_t* fieldEnd;
        switch (tag & 7) {
            case 0:
                return Varint(p, end, 10, value);
            case 1:
                return Fixed(p, end, 8);
            case 2:
                if (!Length(p, end, fieldEnd)) return false;
                p = fieldEnd;
                return true;
            case 3:
                return group(tag, p, end);
            case 5:
                return Fixed(p, end, 4);
        }
        return false;
    }

    bool group(uint32_t startTag, const uint8_t*& p, const uint8_t* end) {
        if (--depth_ < 0) return false;
        uint32_t tag;
        while (p != end) {
            if (!Tag(p, end, tag)) return false;
            if ((tag & 7) == 4) {
                if (tag != startTag + 1) return false;
                ++depth_;
                return true;
            }
            if (!skip(tag, p, end)) return false;
        }
        return false;
    }

    int depth_ = kMaxDepth;
    std::optional<RecursiveAttribute> empty_[5];  // the shared node without elements, per kind
};

}  // namespace

std::string Serialize(const RecursiveAttribute& value) { return Encoder().encode(value); }

namespace {
RecursiveAttribute Decode(const char* data, std::size_t size) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    std::optional<RecursiveAttribute> tree;
    if (size <= static_cast<std::size_t>(INT_MAX)) tree = Decoder().decode(bytes, bytes + size);
    if (!tree) throw std::runtime_error("Failed to deserialize message.");
    return std::move(*tree);
}
}  // namespace

void Deserialize(const char* data, std::size_t size, RecursiveAttribute& out) { out = Decode(data, size); }


void Deserialize(const std::string& bytes, RecursiveAttribute& out) { Deserialize(bytes.data(), bytes.size(), out); }

RecursiveAttribute Deserialize(const std::string& bytes) { return Decode(bytes.data(), bytes.size()); }

}  // namespace RPC
}  // namespace Orvanta

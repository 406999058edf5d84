// Counter ids declared from one row list per family. A family writes its
// rows once, as an X-macro taking ROW(Name, wire value):
//
//   #define ORVANTA_EXAMPLE_COUNTER_IDS(ROW) ROW(PacketCount, 100) ROW(Jitter, 200)
//   ORVANTA_COUNTER_IDS(ORVANTA_EXAMPLE_COUNTER_IDS, ConvertCounterId,
//                       CounterIdFallback::Numbered("Example::CounterId"))
//
// and gets, in the namespace where it stands:
//   enum class CounterId : int32_t      the ids, decoded from INT32 values
//                                       without a range check
//   kCounterIds                         (id, name) in row order
//   std::string ConvertCounterId(id)    the row's name; the fallback text
//                                       for a value without a row
//   operator<<(std::ostream&, id)       writes that text
//
// ORVANTA_COUNTER_ID_ENUM and ORVANTA_COUNTER_ID_STREAM declare the enum
// with the table and the operator<< alone, for a family without a name
// function.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

namespace Orvanta {
namespace Communication {

// One row of a family's table: the id and its name.
template <class Id>
struct CounterIdRow {
    Id id;
    const char* name;
};

// The text of an id without a row: "<prefix>(<n>)", or a fixed text.
class CounterIdFallback {
public:
    static constexpr CounterIdFallback Numbered(const char* prefix) { return CounterIdFallback(prefix, true); }
    static constexpr CounterIdFallback Fixed(const char* text) { return CounterIdFallback(text, false); }

    std::string Text(std::int32_t value) const {
        if (!numbered_) return text_;
        return std::string(text_) + "(" + std::to_string(value) + ")";
    }

private:
    constexpr CounterIdFallback(const char* text, bool numbered) : text_(text), numbered_(numbered) {}

    const char* text_;
    bool numbered_;
};

// The name of `id` in `rows`, or the fallback's text.
template <class Id, std::size_t N>
std::string CounterIdName(const CounterIdRow<Id> (&rows)[N], Id id, const CounterIdFallback& fallback) {
    for (const CounterIdRow<Id>& row : rows)
        if (row.id == id) return row.name;
    return fallback.Text(static_cast<std::int32_t>(id));
}

// The counters every frame-counting family starts with.
#define ORVANTA_FRAME_BASIC_COUNTER_IDS(ROW) \
    ROW(PacketCount, 100)                    \
    ROW(ByteCount, 110)                      \
    ROW(Timestamp, 120)                      \
    ROW(TimestampFirst, 130)                 \
    ROW(TimestampLast, 140)                  \
    ROW(FramesizeMinimum, 150)               \
    ROW(FramesizeMaximum, 160)

#define ORVANTA_COUNTER_ID_ENUMERATOR(Name, Value) Name = Value,
#define ORVANTA_COUNTER_ID_TABLE_ROW(Name, Value) {CounterId::Name, #Name},

#define ORVANTA_COUNTER_ID_ENUM(ROWS)                                                    \
    enum class CounterId : std::int32_t { ROWS(ORVANTA_COUNTER_ID_ENUMERATOR) };         \
    inline constexpr ::Orvanta::Communication::CounterIdRow<CounterId> kCounterIds[] = { \
        ROWS(ORVANTA_COUNTER_ID_TABLE_ROW)}

#define ORVANTA_COUNTER_ID_STREAM(FALLBACK)                                                \
    inline std::ostream& operator<<(std::ostream& os, CounterId id) {                      \
        return os << ::Orvanta::Communication::CounterIdName(kCounterIds, id, (FALLBACK)); \
    }                                                                                      \
    static_assert(true, "")

#define ORVANTA_COUNTER_IDS(ROWS, NAME_FUNCTION, FALLBACK)                                              \
    ORVANTA_COUNTER_ID_ENUM(ROWS);                                                                      \
    inline std::string NAME_FUNCTION(CounterId id) {                                                    \
        return ::Orvanta::Communication::CounterIdName(kCounterIds, id, (FALLBACK));                    \
    }                                                                                                   \
    inline std::ostream& operator<<(std::ostream& os, CounterId id) { return os << NAME_FUNCTION(id); } \
    static_assert(true, "")

}  // namespace Communication
}  // namespace Orvanta

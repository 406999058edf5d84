// Result records generated from a row list.
//
// A record class lists its values once, in description order, as an
// X-macro taking two row macros:
//   COUNTER(Stem, "Attribute", Type, Shown, Id)  read from counter Id;
//   DERIVED(Stem, "Attribute", Type, Shown, Id)  computed by hand (Id unused).
// The class body expands the list with KESTRIX_RESULT_GETTER_DECLARE into
// the getters `Type StemGet() const`, and Initialize expands it with
// KESTRIX_RESULT_ATTRIBUTE_REGISTER into description attributes shown as
// Shown(StemGet()). The source file defines the COUNTER getters from its
// own counter reader and writes the DERIVED ones. A binding can expand the
// same list into its rows.
#pragma once

namespace API {

// Shows a value as the plain number it is.
template <class T>
T AsNumber(T value) {
    return value;
}

}  // namespace API

#define KESTRIX_RESULT_GETTER_DECLARE(Stem, Attribute, Type, Shown, Id) Type Stem##Get() const;

#define KESTRIX_RESULT_ATTRIBUTE_REGISTER(Stem, Attribute, Type, Shown, Id) \
    RegisterAttribute(Attribute, [this] { return Shown(Stem##Get()); });

// The time stamp and frame size rows of the counter records, in
// description order, for a row list to include.
#define KESTRIX_RESULT_TIME_AND_SIZE_ROWS(COUNTER)                                           \
    /* Nanoseconds since the epoch. */                                                       \
    COUNTER(Timestamp, "Timestamp", std::int64_t, Duration, Timestamp)                       \
    COUNTER(TimestampFirst, "Timestamp.First", std::int64_t, Duration, TimestampFirst)       \
    COUNTER(TimestampLast, "Timestamp.Last", std::int64_t, Duration, TimestampLast)          \
    /* The low 32 bits of the counter. */                                                    \
    COUNTER(FramesizeMinimum, "Framesize.Minimum", std::int32_t, DataSize, FramesizeMinimum) \
    COUNTER(FramesizeMaximum, "Framesize.Maximum", std::int32_t, DataSize, FramesizeMaximum)

// Expands to nothing, for the rows a use leaves out.
#define KESTRIX_RESULT_ROW_SKIP(Stem, Attribute, Type, Shown, Id)

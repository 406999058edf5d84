// api/frametag: the frame tag base, its format and metrics objects, and
// the transmit and receive tags. All are borrowed: a frame or a receiver
// owns its tags, a tag its format and metrics.
#include <cstdint>

#include "api/frametag/FrameTag.h"
#include "api/frametag/FrameTagFormat.h"
#include "api/frametag/FrameTagMetrics.h"
#include "api/frametag/FrameTagRx.h"
#include "api/frametag/FrameTagTx.h"
#include "python/runtime/Rows.h"

using namespace kestrix::py;

namespace {
// Registers the Python bindings of a frame tag base class, its transmit and receive subclasses,
// and the format and metrics objects a tag hands out. Each row pairs a C++ member with kWait or
// kLocal and the docstring Python shows. Per those docstrings, the base tag reads its format and
// metrics from the server on first use, and FormatDestroy and MetricsDestroy drop what was read.
// kFrameTagPositionName is a namespace-scope array rather than a literal because a string literal
// cannot be a template argument. It names the std::uint32_t position type that all three
// PositionSet rows take.
constexpr char kFrameTagPositionName[] = "API::FrameTag::frame_position_type";
using FrameTagPosition = Declared<std::uint32_t, kFrameTagPositionName>;
}  // namespace

// The trailing arguments list each class's C++ bases, nearest first, so FrameTagTx and FrameTagRx
// name API::FrameTag before API::AbstractObject. Both subclasses register PositionGet and
// PositionSet again under their own class with their own docstrings. The Tx rows report a set or
// automatic position (PositionAutomaticSet); the Rx rows report the position the receiver looks
// at, which PositionDefaultSet restores. FormatSet and MetricsSet on FrameTagRx take the
// FrameTagFormat and FrameTagMetrics objects a tag hands out. FormatSetFromString takes the same
// kind of text that FormatStringGet returns.
KX_CLASS(FrameTag, API::FrameTag, API::AbstractObject)
KX_CLASS(FrameTagFormat, API::FrameTagFormat, API::AbstractObject)
KX_CLASS(FrameTagMetrics, API::FrameTagMetrics, API::AbstractObject)
KX_CLASS(FrameTagTx, API::FrameTagTx, API::FrameTag, API::AbstractObject)
KX_CLASS(FrameTagRx, API::FrameTagRx, API::FrameTag, API::AbstractObject)

// Tag base
KX_METHOD(FrameTag, TypeGet, kLocal, KX_DOC("Returns the tag type (FrameTagType).", "int"))
KX_METHOD(FrameTag, FormatGet, kWait,
          KX_DOC("Returns the tag's format, read from the server on first use.", "FrameTagFormat"))
KX_METHOD(FrameTag, FormatStringGet, kWait, KX_DOC("Returns the text of the tag's format.", "str"))
KX_METHOD(FrameTag, MetricsGet, kWait,
          KX_DOC("Returns the tag's length and alignment, read from the server on first use.", "FrameTagMetrics"))
KX_METHOD(FrameTag, PositionGet, kWait,
          KX_DOC("Returns the tag's position: bytes from the end of the frame back to the tag.", "int"))
KX_TYPED(FrameTag, PositionSet, kWait,
         "\n\nSets the tag's position.\n\n:param position: bytes from the end of the frame back to the tag\n"
         ":type position: int\n",
         void(FrameTagPosition))
KX_METHOD(FrameTag, FormatDestroy, kLocal, "\n\nForgets the format read from the server.\n")
KX_METHOD(FrameTag, MetricsDestroy, kLocal, "\n\nForgets the metrics read from the server.\n")

// Format and metrics
KX_METHOD(FrameTagFormat, TypeGet, kLocal, KX_DOC("Returns the tag type (FrameTagType).", "int"))
KX_METHOD(FrameTagFormat, TimeStampFormatGet, kLocal, KX_DOC("Returns the time-stamp format.", "int"))
KX_METHOD(FrameTagFormat, SequenceNumberFormatGet, kLocal, KX_DOC("Returns the sequence-number format.", "int"))
KX_METHOD(FrameTagFormat, FormatStringGet, kLocal, KX_DOC("Returns the text of the format.", "str"))
KX_METHOD(FrameTagMetrics, LengthGet, kLocal, KX_DOC("Returns the tag's length in bytes.", "int"))
KX_METHOD(FrameTagMetrics, AlignmentGet, kLocal, KX_DOC("Returns the tag's alignment in bytes.", "int"))
KX_METHOD(FrameTagMetrics, FrameTagGet, kLocal, KX_DOC("Returns the tag these metrics belong to.", "FrameTag"))

// Transmit tag
KX_METHOD(FrameTagTx, Enable, kWait, "\n\nSwitches the tag on or off.\n\n:param enable: on\n:type enable: bool\n")
KX_METHOD(FrameTagTx, IsEnabled, kLocal, KX_DOC("Returns whether the tag is switched on.", "bool"))
KX_TYPED(FrameTagTx, PositionSet, kWait,
         "\n\nSets the tag's position.\n\n:param position: bytes from the end of the frame back to the tag\n"
         ":type position: int\n",
         void(FrameTagPosition))
KX_METHOD(FrameTagTx, PositionGet, kWait, KX_DOC("Returns the tag's position, set or automatic.", "int"))
KX_METHOD(FrameTagTx, PositionAutomaticSet, kWait, "\n\nLets the server place the tag.\n")

// Receive tag
KX_METHOD(FrameTagRx, PositionGet, kWait, KX_DOC("Returns the position where the receiver looks for the tag.", "int"))
KX_TYPED(FrameTagRx, PositionSet, kWait,
         "\n\nSets the position where the receiver looks for the tag.\n\n"
         ":param position: bytes from the end of the frame back to the tag\n:type position: int\n",
         void(FrameTagPosition))
KX_METHOD(FrameTagRx, FormatSet, kWait,
          "\n\nSets the format the receiver expects.\n\n:param format: a tag's format\n:type format: FrameTagFormat\n")
KX_METHOD(FrameTagRx, FormatSetFromString, kWait,
          "\n\nSets the format the receiver expects by its text.\n\n:param format: the format's text\n"
          ":type format: str\n")
KX_METHOD(FrameTagRx, FormatDefaultSet, kWait, "\n\nRestores the server's default format.\n")
KX_METHOD(FrameTagRx, MetricsSet, kWait,
          "\n\nSets the length and alignment the receiver expects.\n\n:param metrics: a tag's metrics\n"
          ":type metrics: FrameTagMetrics\n")
KX_METHOD(FrameTagRx, MetricsDefaultSet, kWait, "\n\nRestores the server's default metrics.\n")
KX_METHOD(FrameTagRx, PositionDefaultSet, kWait, "\n\nRestores the server's default position.\n")

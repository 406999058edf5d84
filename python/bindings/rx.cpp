// api/rx and the tagged receiver: the receiver bases and their filter and
// frame-tag functions, which reach every concrete receiver through its own
// overrides. Receivers are borrowed: their port owns them.
#include "api/frametag/FrameTagRx.h"
#include "api/frametag/FrameTagTx.h"
#include "api/frametag/TaggedRx.h"
#include "api/rx/Rx.h"
#include "python/runtime/Rows.h"

using namespace kestrix::py;

KX_CLASS(Rx, API::Rx, API::AbstractObject)
KX_CLASS(Trigger, API::Trigger, API::Rx, API::AbstractObject)
KX_CLASS(TaggedRx, API::TaggedRx, API::Rx, API::AbstractObject)

KX_METHOD(Rx, FilterSet, kWait, ":meta private:")
// Waits: an endpoint receiver composes its filter from fields it may ask the server for.
KX_METHOD(Rx, FilterGet, kWait, ":meta private:")

KX_METHOD(TaggedRx, FrameTagGet, kLocal,
          KX_DOC("Returns the receive-side frame tag, through which the receiver's tag handling is configured."
                 KX_EXAMPLE("tag = receiver.FrameTagGet()"),
                 "FrameTagRx"))
KX_METHOD(TaggedRx, FrameTagSet, kWait,
          "\n\nConfigures the receive-side tag from the settings of a transmit-side tag of the same type (time "
          "stamp or sequence number)." KX_EXAMPLE("receiver.FrameTagSet(frame.FrameTagTimeGet())")
          "\n\n:param tag: a frame's transmit-side tag\n:type tag: FrameTagTx\n")
KX_METHOD(TaggedRx, FrameTagDefaultSet, kWait,
          "\n\nResets the receive-side frame tag to the server's defaults." KX_EXAMPLE("receiver.FrameTagDefaultSet()")
          "\n")

// What a result needs of the object its commands name: the connection, the
// remote id and, for a snapshot, the history whose sampling interval stands
// in for a missing IntervalDuration. Result classes hold a ResultOwner, so
// any class that implements it (a stream, a frame, a receiver, a trigger, a
// port, or another object owning such results) reaches the same result
// classes.
//
// A remote object implements it by deriving from it next to its
// RemoteObject base, which supplies getClient and getRemoteId.
#pragma once

#include "rpc/ClientObject.h"
#include "rpc/RemoteId.h"

namespace API {

class ResultSampling;

class ResultOwner : public virtual Orvanta::RPC::ClientGetter, public virtual Orvanta::RPC::RemoteIdGetter {
public:
    // The history a snapshot of this owner falls back on for a missing
    // IntervalDuration, created on first use (which may ask the server);
    // null where the owner's snapshots leave it missing.
    virtual ResultSampling* ResultSamplingGet() { return nullptr; }
};

}  // namespace API

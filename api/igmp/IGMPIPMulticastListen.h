// The IGMP multicast-listen schedule of a version-3 member session: a
// server-side schedule that gives the session a source filter (a filter
// mode with its source list) once its initial time to wait has passed
// after a start. Besides the operations of every Schedule it keeps the
// last filter mode and source list the server accepted: Exclude and no
// sources at first.
//
// Constructing one sends "IGMP.CreateIPMulticastListenSchedule" with the
// session's id, then "IGMP.Schedule.SetFilterMode" with Exclude, waiting
// for each; the new object is a description child ("IpMulticastListen") of
// the session but is not in the session's schedule list. Its creator owns
// it; deleting it sends nothing. A session that is destroyed first deletes
// it (see IGMPMemberSession). One thread at a time; the setters wait on
// the network.
#pragma once

#include <string>
#include <vector>

#include "api/multicast/MulticastEnumerations.h"
#include "api/schedule/Schedule.h"

namespace API {

class IGMPv3MemberSession;

class IGMPIPMulticastListen : public ScheduleHelper<IGMPIPMulticastListen> {
public:
    // A refused command leaves the constructor; nothing is kept (a
    // schedule the server made stays there).
    explicit IGMPIPMulticastListen(IGMPv3MemberSession& session);
    ~IGMPIPMulticastListen() override;

    // PrivateExceptions::ParseEnumException with the value for a filter
    // other than Exclude and Include (nothing sent); else sends
    // "IGMP.Schedule.SetFilterMode" with its code, even when it is the
    // cached one, and caches it once accepted.
    void SourceFilterSet(MulticastSourceFilter filter);
    MulticastSourceFilter SourceFilterGet() const;

    // Orvanta::IPv4Address::ParseError for the first text that is no
    // address (nothing sent); else sends "IGMP.Schedule.SetSourceList" with
    // the addresses in dotted decimal and caches the texts as given once
    // accepted.
    void MulticastSourcesSet(std::vector<std::string> sources);
    // A copy of the cached texts.
    std::vector<std::string> MulticastSourcesGet() const;

private:
    MulticastSourceFilter filter_ = MulticastSourceFilter::Exclude;
    std::vector<std::string> sources_;
};

}  // namespace API

// api/igmp: the IGMP protocol object of a port's IPv4 configuration, its
// member sessions of versions 1 to 3, their schedules and the protocol and
// session statistics. The protocol object, the sessions and the statistics
// are borrowed (the configuration owns the protocol, which owns its
// sessions and statistics, each session its own statistics); a schedule
// made by new_IGMPJoin, new_IGMPLeave or new_IGMPIPMulticastListen belongs
// to its Python object, and once its session is gone the library has
// deleted it: the object raises ReferenceError and deleting it does nothing.
#include <string>
#include <vector>

#include "api/igmp/IGMPIPMulticastListen.h"
#include "api/igmp/IGMPJoin.h"
#include "api/igmp/IGMPLeave.h"
#include "api/igmp/IGMPMemberSession.h"
#include "api/igmp/IGMPMemberSessionInfo.h"
#include "api/igmp/IGMPProtocol.h"
#include "api/igmp/IGMPProtocolInfo.h"
#include "api/igmp/IGMPv1MemberSession.h"
#include "api/igmp/IGMPv2MemberSession.h"
#include "api/igmp/IGMPv3MemberSession.h"
#include "api/l3/IPv4Configuration.h"
#include "python/runtime/ResultRows.h"

using namespace kestrix::py;
using API::IGMPv1MemberSession;
using API::IGMPv2MemberSession;
using API::IGMPv3MemberSession;

// IGMPMemberSession is declared under API::SchedulableObject, and the three versioned sessions are
// declared under IGMPMemberSession. The shared rows (MulticastAddressGet, VersionGet,
// SessionInfoGet, SessionInfoDestroy) are written once on IGMPMemberSession. Join and Leave exist
// only on v1 and v2, and MulticastListen only on v3. The three schedule classes sit on
// API::Schedule and are the only classes here with KX_CONSTRUCTOR and KX_DESTRUCTOR rows. IGMPJoin
// and IGMPLeave each accept a v1 or a v2 session, while IGMPIPMulticastListen accepts only a v3
// one.
KX_CLASS(IGMPProtocol, API::IGMPProtocol, API::AbstractObject)
KX_CLASS(IGMPMemberSession, API::IGMPMemberSession, API::SchedulableObject)
KX_CLASS(IGMPv1MemberSession, IGMPv1MemberSession, API::IGMPMemberSession)
KX_CLASS(IGMPv2MemberSession, IGMPv2MemberSession, API::IGMPMemberSession)
KX_CLASS(IGMPv3MemberSession, IGMPv3MemberSession, API::IGMPMemberSession)
KX_CLASS(IGMPProtocolInfo, API::IGMPProtocolInfo, API::AbstractRefreshableResult)
KX_CLASS(IGMPMemberSessionInfo, API::IGMPMemberSessionInfo, API::AbstractRefreshableResult)
KX_CLASS(IGMPJoin, API::IGMPJoin, API::Schedule)
KX_CLASS(IGMPLeave, API::IGMPLeave, API::Schedule)
KX_CLASS(IGMPIPMulticastListen, API::IGMPIPMulticastListen, API::Schedule)

namespace {
using IGMPSourceList = Declared<const std::vector<std::string>&, names::kStringVectorRef>;
using IGMPSourceListValue = Declared<std::vector<std::string>, names::kStringVector>;
}  // namespace

// Protocol object
KX_METHOD(IGMPProtocol, SessionV1Add, kWait,
          "\n\nAdds an IGMPv1 member session for a multicast group.\n\n"
          ":param group: the group address, dotted decimal\n:type group: str\n:rtype: IGMPv1MemberSession\n")
KX_METHOD(IGMPProtocol, SessionV2Add, kWait,
          "\n\nAdds an IGMPv2 member session for a multicast group.\n\n"
          ":param group: the group address, dotted decimal\n:type group: str\n:rtype: IGMPv2MemberSession\n")
KX_METHOD(IGMPProtocol, SessionV3Add, kWait,
          "\n\nAdds an IGMPv3 member session for a multicast group.\n\n"
          ":param group: the group address, dotted decimal\n:type group: str\n:rtype: IGMPv3MemberSession\n")
KX_OVERLOADED(IGMPProtocol, SessionDestroy, kWait,
              "\n\nRemoves a given session. A session of another protocol object is left alone.\n\n"
              ":param session: a session of this object\n"
              ":type session: IGMPv1MemberSession or IGMPv2MemberSession or IGMPv3MemberSession\n",
              void(Removed<IGMPv1MemberSession>), void(Removed<IGMPv2MemberSession>),
              void(Removed<IGMPv3MemberSession>))
KX_METHOD(IGMPProtocol, ProtocolInfoGet, kWait,
          KX_DOC("Returns the ProtocolInfo object that contains various stats on the IGMPProtocol.",
                 "IGMPProtocolInfo"))
KX_METHOD(IGMPProtocol, ProtocolInfoDestroy, kWait,
          "\n\nRemoves the protocol statistics.\n\n:param info: the object ProtocolInfoGet returned\n"
          ":type info: IGMPProtocolInfo\n")

// Member sessions
KX_METHOD(IGMPMemberSession, MulticastAddressGet, kLocal,
          KX_DOC("Returns the multicast address for which this member session exists.", "str"))
KX_METHOD(IGMPMemberSession, VersionGet, kLocal, KX_DOC("Returns the IGMP version this member session serves.", "int"))
KX_METHOD(IGMPMemberSession, SessionInfoGet, kWait,
          KX_DOC("Returns the IGMP Session statistics for this session.", "IGMPMemberSessionInfo"))
KX_METHOD(IGMPMemberSession, SessionInfoDestroy, kWait,
          "\n\nDestroys the session statistics.\n\n:param info: the object SessionInfoGet returned\n"
          ":type info: IGMPMemberSessionInfo\n")
KX_METHOD(IGMPv1MemberSession, Join, kWait, "\n\nJoins the session. A membership report goes out now.\n")
KX_METHOD(IGMPv1MemberSession, Leave, kWait, "\n\nLeaves the session.\n")
KX_METHOD(IGMPv2MemberSession, Join, kWait, "\n\nJoins the session. A membership report goes out now.\n")
KX_METHOD(IGMPv2MemberSession, Leave, kWait, "\n\nLeaves the session. A leave message goes out now.\n")
KX_TYPED(IGMPv3MemberSession, MulticastListen, kWait,
         "\n\nStarts listening for a specific IGMPv3 member session. The group is heard from the sources the filter "
         "lets through.\n\n"
         ":param filter: MulticastSourceFilter_Include or MulticastSourceFilter_Exclude\n:type filter: int\n"
         ":param sources: the source addresses, dotted decimal\n:type sources: StringList\n",
         void(API::MulticastSourceFilter, IGMPSourceList))
KX_METHOD(IGMPv3MemberSession, SourceFilterModeGet, kLocal,
          KX_DOC("Gets the include/exclude mode the server last accepted.", "int"))
KX_METHOD(IGMPv3MemberSession, SourceListGet, kLocal,
          KX_DOC("Gets the source list. The texts are as they were given.", "StringList"))

// Statistics
KX_RESULT_REFRESHED_ROWS(IGMPProtocolInfo)
KX_METHOD(IGMPProtocolInfo, RxGet, kLocal, KX_DOC("Gets the number of received IGMP messages", "int"))
KX_METHOD(IGMPProtocolInfo, RxQueriesGet, kLocal, KX_DOC("Gets the number of received IGMP queries", "int"))
KX_METHOD(IGMPProtocolInfo, RxReportsGet, kLocal, KX_DOC("Gets the number of received IGMP reports", "int"))
KX_METHOD(IGMPProtocolInfo, RxVersion1QueriesGet, kLocal, KX_DOC("Gets the number of received IGMPv1 queries", "int"))
KX_METHOD(IGMPProtocolInfo, RxVersion1ReportsGet, kLocal, KX_DOC("Gets the number of received IGMPv1 reports", "int"))
KX_METHOD(IGMPProtocolInfo, RxVersion2QueriesGet, kLocal, KX_DOC("Gets the number of received IGMPv2 queries", "int"))
KX_METHOD(IGMPProtocolInfo, RxVersion2ReportsGet, kLocal, KX_DOC("Gets the number of received IGMPv2 reports", "int"))
KX_METHOD(IGMPProtocolInfo, RxVersion2LeavesGet, kLocal, KX_DOC("Gets the number of received IGMPv2 leaves", "int"))
KX_METHOD(IGMPProtocolInfo, RxVersion3QueriesGet, kLocal, KX_DOC("Gets the number of received IGMPv3 queries", "int"))
KX_METHOD(IGMPProtocolInfo, RxVersion3ReportsGet, kLocal, KX_DOC("Gets the number of received IGMPv3 reports", "int"))
KX_METHOD(IGMPProtocolInfo, TxGet, kLocal, KX_DOC("Gets the number of transmitted IGMP messages", "int"))
KX_METHOD(IGMPProtocolInfo, TxReportsGet, kLocal, KX_DOC("Gets the number of transmitted IGMP reports", "int"))
KX_METHOD(IGMPProtocolInfo, TxVersion1ReportsGet, kLocal,
          KX_DOC("Gets the number of transmitted IGMPv1 reports", "int"))
KX_METHOD(IGMPProtocolInfo, TxVersion2ReportsGet, kLocal,
          KX_DOC("Gets the number of transmitted IGMPv2 reports", "int"))
KX_METHOD(IGMPProtocolInfo, TxVersion2LeavesGet, kLocal, KX_DOC("Gets the number of transmitted IGMPv2 leaves", "int"))
KX_METHOD(IGMPProtocolInfo, TxVersion3ReportsGet, kLocal,
          KX_DOC("Gets the number of transmitted IGMPv3 reports", "int"))

KX_RESULT_REFRESHED_ROWS(IGMPMemberSessionInfo)
KX_METHOD(IGMPMemberSessionInfo, RxGet, kLocal,
          KX_DOC("Returns the number of IGMP messages received by this session.", "int"))
KX_METHOD(IGMPMemberSessionInfo, RxQueriesGet, kLocal,
          KX_DOC("Returns the number of received IGMP queries by this session.", "int"))
KX_METHOD(IGMPMemberSessionInfo, RxVersion1ReportsGet, kLocal, nullptr)
KX_METHOD(IGMPMemberSessionInfo, RxVersion2ReportsGet, kLocal, nullptr)
KX_METHOD(IGMPMemberSessionInfo, TxGet, kLocal,
          KX_DOC("Returns the number of IGMP messages transmitted by this session.", "int"))
KX_METHOD(IGMPMemberSessionInfo, TxVersion1ReportsGet, kLocal,
          KX_DOC("Returns the number of transmitted IGMP V1 reports by this session.", "int"))
KX_METHOD(IGMPMemberSessionInfo, TxVersion2ReportsGet, kLocal,
          KX_DOC("Returns the number of transmitted IGMP V2 reports by this session.", "int"))
KX_METHOD(IGMPMemberSessionInfo, TxVersion2LeavesGet, kLocal,
          KX_DOC("Returns the number of transmitted IGMP V2 leaves by this session.", "int"))
KX_METHOD(IGMPMemberSessionInfo, TxVersion3ReportsGet, kLocal,
          KX_DOC("Returns the number of transmitted IGMP V3 reports by this session.", "int"))

// Schedules, owned by their Python objects
KX_CONSTRUCTOR(IGMPJoin, kWait, nullptr,
               Overloads(&Construct<API::IGMPJoin, IGMPv1MemberSession&>,
                         &Construct<API::IGMPJoin, IGMPv2MemberSession&>))
KX_DESTRUCTOR(IGMPJoin, API::IGMPJoin, kLocal)
KX_CONSTRUCTOR(IGMPLeave, kWait, nullptr,
               Overloads(&Construct<API::IGMPLeave, IGMPv1MemberSession&>,
                         &Construct<API::IGMPLeave, IGMPv2MemberSession&>))
KX_DESTRUCTOR(IGMPLeave, API::IGMPLeave, kLocal)
KX_CONSTRUCTOR(IGMPIPMulticastListen, kWait, nullptr, &Construct<API::IGMPIPMulticastListen, IGMPv3MemberSession&>)
KX_DESTRUCTOR(IGMPIPMulticastListen, API::IGMPIPMulticastListen, kLocal)
KX_METHOD(IGMPIPMulticastListen, SourceFilterSet, kWait, nullptr)
KX_METHOD(IGMPIPMulticastListen, SourceFilterGet, kLocal, nullptr)
KX_TYPED(IGMPIPMulticastListen, MulticastSourcesSet, kWait, nullptr, void(IGMPSourceListValue))
KX_METHOD(IGMPIPMulticastListen, MulticastSourcesGet, kLocal, nullptr)

// The layer-3 configurations' getters of this protocol (rows of their
// classes).
KX_METHOD(IPv4Configuration, ProtocolIgmpGet, kWait, KX_DOC("The port's IGMP protocol object.", "IGMPProtocol"))

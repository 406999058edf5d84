// api/mld: the MLD protocol object of a port's IPv6 configuration, its
// listener sessions of versions 1 and 2 and the schedules made for them.
// Protocol objects, sessions and statistics are borrowed: the configuration
// owns its protocol object, which owns its sessions and its statistics; a
// session owns its statistics. Schedules made with new_ are
// owned by their Python objects; a session that goes deletes them, and
// their handles then raise ReferenceError.
#include <string>
#include <vector>

#include "api/l3/IPv6Configuration.h"
#include "api/mld/MLDMulticastListenerSessionInfo.h"
#include "api/mld/MLDProtocol.h"
#include "api/mld/MLDProtocolInfo.h"
#include "api/mld/MLDv1MulticastListenerSession.h"
#include "api/mld/MLDv2MulticastListenerSession.h"
#include "python/runtime/ResultRows.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;
using API::MLDMulticastListenerSession;
using API::MLDv1MulticastListenerSession;
using API::MLDv2MulticastListenerSession;

namespace {
using MLDSourceTexts = Declared<const std::vector<std::string>&, names::kStringVectorRef>;
using MLDSourceTextsCopy = Declared<std::vector<std::string>, names::kStringVector>;
}  // namespace

// Both session versions name the common MLDMulticastListenerSession as their base. That lets the
// session rows below be written once, on that class, for either version. The three schedule
// classes derive from API::Schedule. Their constructors below each take a session of one version
// by reference, so a v1 schedule cannot be made from a v2 session. The two statistics classes are
// refreshable results, like the latency snapshots.
KX_CLASS(MLDProtocol, API::MLDProtocol, API::AbstractObject)
KX_CLASS(MLDMulticastListenerSession, MLDMulticastListenerSession, API::SchedulableObject)
KX_CLASS(MLDv1MulticastListenerSession, MLDv1MulticastListenerSession, MLDMulticastListenerSession)
KX_CLASS(MLDv2MulticastListenerSession, MLDv2MulticastListenerSession, MLDMulticastListenerSession)
KX_CLASS(MLDv1StartListening, API::MLDv1StartListening, API::Schedule)
KX_CLASS(MLDv1StopListening, API::MLDv1StopListening, API::Schedule)
KX_CLASS(MLDv2IPMulticastListen, API::MLDv2IPMulticastListen, API::Schedule)
KX_CLASS(MLDProtocolInfo, API::MLDProtocolInfo, API::AbstractRefreshableResult)
KX_CLASS(MLDMulticastListenerSessionInfo, API::MLDMulticastListenerSessionInfo, API::AbstractRefreshableResult)

// Protocol object
KX_METHOD(MLDProtocol, SessionV1Add, kWait,
          "\n\nCreate a MLDv1 session.\n\n:param multicastAddress: the IPv6 multicast group, in any IPv6 text form\n"
          ":type multicastAddress: str\n:rtype: MLDv1MulticastListenerSession\n")
KX_METHOD(MLDProtocol, SessionV2Add, kWait,
          "\n\nCreate a MLDv2 session.\n\n:param multicastAddress: the IPv6 multicast group, in any IPv6 text form\n"
          ":type multicastAddress: str\n:rtype: MLDv2MulticastListenerSession\n")
KX_OVERLOADED(MLDProtocol, SessionDestroy, kWait,
              "\n\nRemoves a session from the server.\n\n:param session: a session of this object\n"
              ":type session: MLDv1MulticastListenerSession or MLDv2MulticastListenerSession\n",
              void(Removed<MLDv1MulticastListenerSession>), void(Removed<MLDv2MulticastListenerSession>))

KX_METHOD(MLDProtocol, ProtocolInfoGet, kWait,
          KX_DOC("Gets the MLD protocol statistics, made on the first call.", "MLDProtocolInfo"))
KX_TYPED(MLDProtocol, ProtocolInfoDestroy, kWait,
         "\n\nRemoves/Destroys the MLD protocol statistics\n\n:param info: the statistics of this object\n"
         ":type info: MLDProtocolInfo\n",
         void(Removed<API::MLDProtocolInfo>))

// Sessions of both versions
KX_METHOD(MLDMulticastListenerSession, MulticastAddressGet, kLocal,
          KX_DOC("Returns the Multicast IPv6 address for which this session exists.", "str"))
KX_METHOD(MLDMulticastListenerSession, VersionGet, kLocal, KX_DOC("The MLD version of this session.", "int"))
KX_METHOD(MLDMulticastListenerSession, SessionInfoGet, kWait,
          KX_DOC("The session's statistics, made on the first call.", "MLDMulticastListenerSessionInfo"))
KX_TYPED(MLDMulticastListenerSession, SessionInfoDestroy, kWait,
         "\n\nCleanup the session info.\n\n:param info: the statistics of this session\n"
         ":type info: MLDMulticastListenerSessionInfo\n",
         void(Removed<API::MLDMulticastListenerSessionInfo>))

// Version 1 sessions and their schedules
KX_METHOD(MLDv1MulticastListenerSession, ListeningStart, kWait, "\n\nStarts listening for this Multicast session\n")
KX_METHOD(MLDv1MulticastListenerSession, ListeningStop, kWait, "\n\nStops listening for this Multicast session\n")
KX_CONSTRUCTOR(MLDv1StartListening, kWait, nullptr,
               &Construct<API::MLDv1StartListening, MLDv1MulticastListenerSession&>)
KX_DESTRUCTOR(MLDv1StartListening, API::MLDv1StartListening, kLocal)
KX_CONSTRUCTOR(MLDv1StopListening, kWait, nullptr, &Construct<API::MLDv1StopListening, MLDv1MulticastListenerSession&>)
KX_DESTRUCTOR(MLDv1StopListening, API::MLDv1StopListening, kLocal)

// Version 2 sessions and their listen schedule
KX_TYPED(MLDv2MulticastListenerSession, MulticastListen, kWait,
         "\n\nListens to the group with a source filter.\n\n"
         ":param sourceFilter: Will the source list be included or excluded?\n:type sourceFilter: int\n"
         ":param sourceList: List of addresses to include or exclude\n:type sourceList: StringList\n",
         void(API::MulticastSourceFilter, MLDSourceTexts))
KX_METHOD(MLDv2MulticastListenerSession, SourceFilterModeGet, kLocal,
          KX_DOC("The filter mode the server last accepted; include until then.", "int"))
KX_METHOD(MLDv2MulticastListenerSession, SourceListGet, kLocal,
          KX_DOC("The source texts the server last accepted, as given.", "StringList"))
KX_CONSTRUCTOR(MLDv2IPMulticastListen, kWait, nullptr,
               &Construct<API::MLDv2IPMulticastListen, MLDv2MulticastListenerSession&>)
KX_DESTRUCTOR(MLDv2IPMulticastListen, API::MLDv2IPMulticastListen, kLocal)
KX_METHOD(MLDv2IPMulticastListen, SourceFilterSet, kWait,
          "\n\nSets the filter mode the schedule applies.\n\n:param sourceFilter: exclude or include\n"
          ":type sourceFilter: int\n")
KX_METHOD(MLDv2IPMulticastListen, SourceFilterGet, kLocal,
          KX_DOC("The filter mode the server last accepted; exclude until then.", "int"))
KX_TYPED(MLDv2IPMulticastListen, MulticastSourcesSet, kWait,
         "\n\nSets the sources the schedule applies.\n\n:param sources: IPv6 addresses\n:type sources: StringList\n",
         void(MLDSourceTextsCopy))
KX_METHOD(MLDv2IPMulticastListen, MulticastSourcesGet, kLocal,
          KX_DOC("The source texts the server last accepted, as given.", "StringList"))

// Statistics: the values of the last refresh.
KX_RESULT_REFRESHED_ROWS(MLDProtocolInfo)
KX_METHOD(MLDProtocolInfo, RxGet, kLocal, KX_DOC("The number of MLD messages received", "int"))
KX_METHOD(MLDProtocolInfo, RxListenerQueriesGet, kLocal, KX_DOC("The number of MLD Listener Queries received", "int"))
KX_METHOD(MLDProtocolInfo, RxListenerReportsGet, kLocal, KX_DOC("The number of MLD Listener Reports received", "int"))
KX_METHOD(MLDProtocolInfo, RxVersion1ListenerQueriesGet, kLocal,
          KX_DOC("The number of MLDv1 Listener Query messages received", "int"))
KX_METHOD(MLDProtocolInfo, RxVersion1ListenerReportsGet, kLocal,
          KX_DOC("The number of MLDv1 Listener Report messages received", "int"))
KX_METHOD(MLDProtocolInfo, RxVersion1ListenerDonesGet, kLocal,
          KX_DOC("The number of MLDv1 Listener Done messages received", "int"))
KX_METHOD(MLDProtocolInfo, RxVersion2ListenerQueriesGet, kLocal,
          KX_DOC("The number of MLDv2 Listener Query messages received", "int"))
KX_METHOD(MLDProtocolInfo, RxVersion2ListenerReportsGet, kLocal,
          KX_DOC("The number of MLDv2 Listener Report messages received", "int"))
KX_METHOD(MLDProtocolInfo, TxGet, kLocal, nullptr)
KX_METHOD(MLDProtocolInfo, TxListenerReportsGet, kLocal, nullptr)
KX_METHOD(MLDProtocolInfo, TxVersion1ListenerReportsGet, kLocal,
          KX_DOC("The number of MLDv1 Listener Report messages transmitted", "int"))
KX_METHOD(MLDProtocolInfo, TxVersion1ListenerDonesGet, kLocal,
          KX_DOC("The number of MLDv1 Listener Done messages transmitted", "int"))
KX_METHOD(MLDProtocolInfo, TxVersion2ListenerReportsGet, kLocal,
          KX_DOC("The number of MLDv2 Listener Report messages transmitted", "int"))
KX_RESULT_REFRESHED_ROWS(MLDMulticastListenerSessionInfo)
KX_METHOD(MLDMulticastListenerSessionInfo, RxGet, kLocal,
          KX_DOC("Returns the number of received MLD messages by this session.", "int"))
KX_METHOD(MLDMulticastListenerSessionInfo, RxListenerQueriesGet, kLocal,
          KX_DOC("Returns the number of received MLD queries by this session.", "int"))
KX_METHOD(MLDMulticastListenerSessionInfo, RxVersion1ListenerReportsGet, kLocal,
          KX_DOC("Returns the number of received MLD v1 Listener reports by this session.", "int"))
KX_METHOD(MLDMulticastListenerSessionInfo, TxGet, kLocal,
          KX_DOC("Returns the number of transmitted MLD messages by this session.", "int"))
KX_METHOD(MLDMulticastListenerSessionInfo, TxVersion1ListenerReportsGet, kLocal,
          KX_DOC("Returns the number of transmitted MLD V1 reports by this session.", "int"))
KX_METHOD(MLDMulticastListenerSessionInfo, TxVersion1ListenerDonesGet, kLocal, nullptr)
KX_METHOD(MLDMulticastListenerSessionInfo, TxVersion2ListenerReportsGet, kLocal, nullptr)

// The layer-3 configurations' getters of this protocol (rows of their
// classes).
KX_METHOD(IPv6Configuration, ProtocolMldGet, kWait, KX_DOC("The MLD protocol object.", "MLDProtocol"))

// The port's RTP and RTCP session lists.
#include "api/port/KestrixPort.h"
#include "api/port/KestrixPortImpl.h"
#include "api/rtp/RTCPProtocol.h"
#include "api/rtp/RTPProtocol.h"

namespace API {

// Each kind of session has its own list in the port's implementation: Add hands that list to add
// and returns what it gives, Get copies out the current pointers, and Remove takes the given
// session out of the list.
RTPProtocol* KestrixPort::ProtocolRtpAdd() { return impl().add(impl().rtpSessions); }
std::vector<RTPProtocol*> KestrixPort::ProtocolRtpGet() { return impl().rtpSessions.Objects(); }
void KestrixPort::ProtocolRtpRemove(RTPProtocol& session) { impl().rtpSessions.Remove(&session); }

RTCPProtocol* KestrixPort::ProtocolRtcpAdd() { return impl().add(impl().rtcpSessions); }
std::vector<RTCPProtocol*> KestrixPort::ProtocolRtcpGet() { return impl().rtcpSessions.Objects(); }
void KestrixPort::ProtocolRtcpRemove(RTCPProtocol& session) { impl().rtcpSessions.Remove(&session); }

}  // namespace API

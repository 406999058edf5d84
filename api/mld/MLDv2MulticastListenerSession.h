// MLD version 2 listener sessions, which listen to their group with a
// source filter, and the schedule that applies a filter at a set time.
//
// The session and the schedule keep the filter and the source texts the
// server last accepted: the initial pair, (Include, no sources) for a
// session and (Exclude, no sources) for a schedule, until a command is
// accepted. A filter other than Exclude or Include is refused with
// PrivateExceptions::ParseEnumException, then each source text in order
// with Orvanta::IPv6Address::ParseError, before anything is sent. Sources
// travel as the full text form of the parsed address; the caches keep the
// caller's texts unchanged, in order, duplicates included.
//
// The schedule follows the rules of MLDv1MulticastListenerSession.h: made
// for one session, not listed by it, deleted without a command.
//
// One thread at a time; every command waits for its reply.
#pragma once

#include <string>
#include <vector>

#include "api/core/PrivateImpl.h"
#include "api/core/Proxy.h"
#include "api/mld/MLDMulticastListenerSession.h"
#include "api/schedule/Schedule.h"

namespace API {

class MLDv2MulticastListenerSession : public MLDMulticastListenerSession,
                                      public proxy::Proxiable<MLDv2MulticastListenerSession> {
public:
    // For the session the server made under `id` with version 2; sends nothing.
    MLDv2MulticastListenerSession(MLDProtocol& protocol, const Orvanta::RPC::RemoteId& id,
                                  Orvanta::IPv6Address address);
    ~MLDv2MulticastListenerSession() override;

    // Registers "SourceFilterMode" and "SourceList", then the base's.
    bool Initialize() override;
    // Drops the filter cache, then the base's Finalize.
    bool Finalize() override;

    // Sends "MLD.IPv6MulticastListen" with the session's id, the filter and
    // the sources, and caches both once the server accepted them.
    void MulticastListen(MulticastSourceFilter sourceFilter, const std::vector<std::string>& sourceList);
    MulticastSourceFilter SourceFilterModeGet() const;
    // A copy of the cached texts.
    std::vector<std::string> SourceListGet() const;

    // A new MLDv2IPMulticastListen (exactly that type), owned by the caller
    // and not listed; any other type throws TechnicalError before anything
    // is sent.
    Schedule* createSchedule(const std::type_info& type) override;

private:
    class Impl;
    Impl& impl() const { return impl_.Get(); }
    PrivateImpl<MLDv2MulticastListenerSession, Impl> impl_;
};

class MLDv2IPMulticastListen : public ScheduleHelper<MLDv2IPMulticastListen> {
public:
    // Sends "MLD.CreateIPMulticastListenSchedule" with the session's id,
    // then "MLD.Schedule.SetFilterMode" with Exclude, waiting for each; a
    // refusal of either leaves no object (a refused filter leaves the
    // server's schedule in place).
    explicit MLDv2IPMulticastListen(MLDv2MulticastListenerSession& session);
    ~MLDv2IPMulticastListen() override;

    // "MLD.Schedule.SetFilterMode"; cached once accepted.
    void SourceFilterSet(MulticastSourceFilter sourceFilter);
    MulticastSourceFilter SourceFilterGet() const { return filter_; }
    // "MLD.Schedule.SetSourceList"; the texts are cached once accepted.
    void MulticastSourcesSet(std::vector<std::string> sources);
    std::vector<std::string> MulticastSourcesGet() const { return sources_; }

private:
    MulticastSourceFilter filter_ = MulticastSourceFilter::Exclude;
    std::vector<std::string> sources_;
};

}  // namespace API

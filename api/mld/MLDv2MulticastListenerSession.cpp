/*
 * Implements MLD version 2 sessions and the schedule that applies a source filter at a set time.
 * The session sends a listen command with a filter mode and a source list; the schedule sets those
 * two values on a server schedule. Two local helpers convert the caller's values to wire form
 * before any send: first the filter enumeration, then each source text. Only after a send returns
 * are the values stored, the session's in its private Impl and the schedule's in its own fields.
 * The getters return these stored values.
 */
#include "api/mld/MLDv2MulticastListenerSession.h"

#include <tuple>

#include "api/core/Exception.h"
#include "api/mld/MLDProtocol.h"
#include "communication/IPv6Address.h"

namespace API {

namespace MLDv2Commands = Orvanta::Communication::MLD;

namespace {

// Exclude 0, Include 1; any other value is refused.
MLDv2Commands::FilterMode MLDWireFilter(MulticastSourceFilter filter) {
    // The switch has no default; a value outside the two enumerators leaves it and reaches the
    // throw below.
    switch (filter) {
        case MulticastSourceFilter::Exclude:
            return MLDv2Commands::FilterMode::Exclude;
        case MulticastSourceFilter::Include:
            return MLDv2Commands::FilterMode::Include;
    }
    throw PrivateExceptions::ParseEnumException(static_cast<int>(filter));
}

// Every text parsed in order; the first that is no address throws.
std::vector<Orvanta::IPv6Address> MLDSourceAddresses(const std::vector<std::string>& texts) {
    std::vector<Orvanta::IPv6Address> addresses;
    // Reserved to the input size; a throw midway discards the partial vector, e.g. {"ff02::1",
    // "x"} parses the first text and throws on the second.
    addresses.reserve(texts.size());
    for (const std::string& text : texts) addresses.push_back(Orvanta::IPv6Address::FromString(text));
    return addresses;
}

}  // namespace

class MLDv2MulticastListenerSession::Impl {
public:
    // The pair the getters return until the first accepted listen: Include with no sources.
    MulticastSourceFilter filter = MulticastSourceFilter::Include;
    std::vector<std::string> sources;
};

MLDv2MulticastListenerSession::MLDv2MulticastListenerSession(MLDProtocol& protocol,
                                                             const Orvanta::RPC::RemoteId& id,
                                                             Orvanta::IPv6Address address)
    : MLDMulticastListenerSession(protocol, id, MLDv2Commands::Version::MLDv2, address), impl_(new Impl) {}

MLDv2MulticastListenerSession::~MLDv2MulticastListenerSession() = default;

bool MLDv2MulticastListenerSession::Initialize() {
    // The lambda turns the cached enumeration into text each time the attribute is read.
    RegisterAttribute("SourceFilterMode", [this] { return MulticastFilterToString(SourceFilterModeGet()); });
    RegisterAttribute("SourceList", &MLDv2MulticastListenerSession::SourceListGet);
    return MLDMulticastListenerSession::Initialize();
}

bool MLDv2MulticastListenerSession::Finalize() {
    impl_.Release();
    return MLDMulticastListenerSession::Finalize();
}

void MLDv2MulticastListenerSession::MulticastListen(MulticastSourceFilter sourceFilter,
                                                    const std::vector<std::string>& sourceList) {
    // The filter is checked before the sources, so a bad filter is reported even when the sources
    // are also bad.
    const MLDv2Commands::FilterMode mode = MLDWireFilter(sourceFilter);
    const std::vector<Orvanta::IPv6Address> addresses = MLDSourceAddresses(sourceList);
    getClient().do_send<MLDv2Commands::IPv6MulticastListen>(std::make_tuple(getRemoteId(), mode, addresses));
    // Reached only after do_send returned, so a refused command keeps the previous pair.
    Impl& state = impl();
    state.filter = sourceFilter;
    // The caller's texts are stored as given, not the parsed addresses.
    state.sources = sourceList;
}

MulticastSourceFilter MLDv2MulticastListenerSession::SourceFilterModeGet() const { return impl().filter; }

std::vector<std::string> MLDv2MulticastListenerSession::SourceListGet() const { return impl().sources; }

Schedule* MLDv2MulticastListenerSession::createSchedule(const std::type_info& type) {
    if (type == typeid(MLDv2IPMulticastListen)) return new MLDv2IPMulticastListen(*this);
    Detail::RefuseScheduleKind("MLDv2MulticastListenerSession", type);
}

MLDv2IPMulticastListen::MLDv2IPMulticastListen(MLDv2MulticastListenerSession& session)
    : ScheduleHelper<MLDv2IPMulticastListen>(
          session,
          session.getClient().do_send<MLDv2Commands::CreateIPMulticastListenSchedule>(
              std::make_tuple(session.getRemoteId())),
          "MLDv2IPMulticastListen") {
    KeepServerScheduleOnDelete();
    // Sends filter_'s initial Exclude to the new server schedule so the server and the cache start
    // in agreement.
    SourceFilterSet(SourceFilterGet());
}

MLDv2IPMulticastListen::~MLDv2IPMulticastListen() = default;

void MLDv2IPMulticastListen::SourceFilterSet(MulticastSourceFilter sourceFilter) {
    const MLDv2Commands::FilterMode mode = MLDWireFilter(sourceFilter);
    getClient().do_send<MLDv2Commands::Schedule::SetFilterMode>(std::make_tuple(getRemoteId(), mode));
    // Cached after the send, as in the session, so a refusal keeps the previous mode.
    filter_ = sourceFilter;
}

void MLDv2IPMulticastListen::MulticastSourcesSet(std::vector<std::string> sources) {
    const std::vector<Orvanta::IPv6Address> addresses = MLDSourceAddresses(sources);
    getClient().do_send<MLDv2Commands::Schedule::SetSourceList>(std::make_tuple(getRemoteId(), addresses));
    // The by-value parameter is moved into the cache only after parsing and sending succeeded.
    sources_ = std::move(sources);
}

}  // namespace API

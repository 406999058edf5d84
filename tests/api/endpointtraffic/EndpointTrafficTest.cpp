// The traffic objects of wireless endpoints against the simulated
// rendezvous server: what construction, setters and getters send, the
// ports and durations refused before sending, the filter and tag
// operations of the receivers, traffic counted between two endpoints, the
// HTTP client's session results and the removal sequences.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "api/core/Exception.h"
#include "api/endpointtraffic/FrameMobile.h"
#include "api/endpointtraffic/HTTPClientMobile.h"
#include "api/endpointtraffic/LatencyBasicMobile.h"
#include "api/endpointtraffic/LatencyDistributionMobile.h"
#include "api/endpointtraffic/StreamMobile.h"
#include "api/endpointtraffic/TriggerBasicMobile.h"
#include "api/frametag/FrameTagRx.h"
#include "api/frametag/FrameTagTx.h"
#include "api/http/HTTPEnumerations.h"
#include "api/http/results/HTTPResultSnapshot.h"
#include "api/http/results/HTTPSessionInfo.h"
#include "api/latency/LatencyBasicResultSnapshot.h"
#include "api/latency/LatencyDistributionResultSnapshot.h"
#include "api/rendezvous/WirelessEndpoint.h"
#include "api/server/KestrixServer.h"
#include "api/server/Rallex.h"
#include "api/stream/FrameResultSnapshot.h"
#include "api/stream/StreamResultSnapshot.h"
#include "api/trigger/TriggerBasicResultHistory.h"
#include "api/trigger/TriggerBasicResultSnapshot.h"
#include "communication/Exceptions.h"
#include "support/ServerTestSupport.h"

namespace {

using namespace srvtest;
using API::WirelessEndpoint;
using kestrix::testserver::Role;
namespace wire = kestrix::testserver::wire;

// Two devices, "sender" and "receiver"; endpoint() looks them up by these ids.
const char* const kEndpoints = R"({"endpoints": [{"device_id": "sender"}, {"device_id": "receiver"}]})";

// "<type names>: <message>" of the client-side InvalidConfig `call`
// raises, or what else happened.
std::string RefusedOnClient(const std::function<void()>& call) {
    try {
        call();
    } catch (const Orvanta::Communication::InvalidConfig& e) {
        std::string names;
        // The type names are joined with commas, giving for example
        // "DomainError,ConfigError,InvalidConfig" in the port tests below.
        for (const std::string& name : e.getTypeNames()) names += (names.empty() ? "" : ",") + name;
        return names + ": " + e.getMessage();
    } catch (...) {
        // Any other exception becomes one fixed text, so a server-side refusal makes the
        // comparison fail instead of escaping the test.
        return "another exception";
    }
    return "no exception";
}

class EndpointTrafficTest : public ConnectionTest {
protected:
    // Starts a server in the rendezvous role with the two-device scenario. The replies, keyed by
    // command name, replace the normal answers of those commands.
    InProcessServer& rendezvous(std::map<std::string, std::vector<kestrix::testserver::FixedReply>> replies = {}) {
        kestrix::testserver::Options options = kestrix::testserver::ScenarioOptions(kEndpoints, Role::Rendezvous);
        options.scenario.replies = std::move(replies);
        return start(std::move(options));
    }
    WirelessEndpoint* endpoint(InProcessServer& s, const char* device = "sender") {
        // rallex_ is added on the first call and reused afterwards, so both devices come from the
        // same one.
        if (!rallex_) rallex_ = root().RallexAdd(s.host(), s.port(), kTimeout);
        return rallex_->DeviceGet(device);
    }
    // The journal from `mark` on, once `last` is in it (a destroy is not
    // awaited by the client).
    static std::vector<std::string> SentSince(InProcessServer& s, std::size_t mark, const char* last = nullptr) {
        // A failed wait is only recorded, and the commands are still returned, so the caller's
        // comparison shows what did arrive.
        if (last) {
            EXPECT_TRUE(s.waitJournal(last));
        }
        return CommandsSince(s, mark);
    }

    // Null until endpoint() first runs.
    API::Rallex* rallex_ = nullptr;
};

// ---- Construction ---------------------------------------------------------------------

TEST_F(EndpointTrafficTest, EachKindSendsOnlyItsCreateCommandAndStartsFromItsDefaults) {
    InProcessServer& s = rendezvous();
    WirelessEndpoint* e = endpoint(s);
    const std::string id = Id(*e);

    // Each block takes the journal size first, so only its own commands are compared.
    std::size_t mark = s.journal().size();
    API::StreamMobile* stream = e->TxStreamAdd();
    EXPECT_EQ(CommandsSince(s, mark), std::vector<std::string>{"Stream.Create [" + id + "]"});
    EXPECT_EQ(stream->NumberOfFramesGet(), 100);
    EXPECT_EQ(stream->InterFrameGapGet(), 10000000);
    EXPECT_EQ(stream->InitialTimeToWaitGet(), 0);
    EXPECT_EQ(stream->TypeOfServiceGet(), 0);

    mark = s.journal().size();
    API::FrameMobile* frame = stream->FrameAdd();
    // A new frame's payload is 120 '0' characters.
    EXPECT_EQ(frame->PayloadGet(), std::string(120, '0'));
    EXPECT_EQ(frame->StreamGet(), stream);
    EXPECT_EQ(CommandsSince(s, mark), std::vector<std::string>{"Frame.Create [" + Id(*stream) + "]"});

    mark = s.journal().size();
    API::HTTPClientMobile* client = e->ProtocolHttpClientAdd();
    EXPECT_EQ(client->RequestDurationGet(), 0);
    EXPECT_EQ(client->RequestSizeGet(), 0);
    EXPECT_EQ(client->HttpMethodGet(), API::HTTPRequestMethod::Get);
    EXPECT_EQ(client->RequestRateLimitGet(), 0);
    EXPECT_EQ(client->RequestInitialTimeToWaitGet(), 0);
    EXPECT_EQ(client->TypeOfServiceGet(), 0);
    EXPECT_FALSE(client->RestartIsEnabled());
    EXPECT_EQ(client->ErrorMessageGet(), "");
    // The HTTP client's getters above answered from their defaults: the journal holds only the
    // create.
    EXPECT_EQ(CommandsSince(s, mark), std::vector<std::string>{"HTTP.Client.Create [" + id + "]"});

    mark = s.journal().size();
    e->RxTriggerBasicAdd();
    e->RxLatencyBasicAdd();
    API::LatencyDistributionMobile* tracker = e->RxLatencyDistributionAdd();
    // The distribution tracker is the only receiver that asks something at creation: its range,
    // here 0 to 1000000000.
    EXPECT_EQ(tracker->RangeGet(), (std::pair<int64_t, int64_t>(0, 1000000000)));
    EXPECT_EQ(CommandNamesSince(s, mark),
              (std::vector<std::string>{"Trigger.CreateBasic", "Latency.Basic.Create", "Latency.Tracker.Create",
                                        "Latency.Tracker.GetRange"}));
    releaseRoot();
}

// When the range read after creation fails, the tracker is destroyed on the server before the
// error reaches the caller, and the endpoint keeps no entry for it.
TEST_F(EndpointTrafficTest, ALatencyDistributionWhoseRangeReadFailsIsDestroyedBeforeTheErrorLeaves) {
    InProcessServer& s = rendezvous({{"Latency.Tracker.GetRange", {ErrorReply("range")}}});
    WirelessEndpoint* e = endpoint(s);
    const std::size_t mark = s.journal().size();
    EXPECT_EQ(Raised([&] { e->RxLatencyDistributionAdd(); }), "ConfigError: Invalid config: range");
    // No object is returned, so the tracker's id is taken from the journaled GetRange.
    const std::string tracker = JournalArgs(s.journal("Latency.Tracker.GetRange").at(0)).at(0);
    // Waits for the Destroy, which the client does not await, before comparing.
    EXPECT_EQ(SentSince(s, mark, "Latency.Tracker.Destroy"),
              (std::vector<std::string>{"Latency.Tracker.Create [" + Id(*e) + "]",
                                        "Latency.Tracker.GetRange [" + tracker + "]",
                                        "Latency.Tracker.Destroy [" + tracker + "]"}));
    EXPECT_EQ(e->RxLatencyDistributionGet(), std::vector<API::LatencyDistributionMobile*>{});
    releaseRoot();
}

// ---- Settings -------------------------------------------------------------------------

TEST_F(EndpointTrafficTest, SettersCacheWhatTheServerAcceptedAndLazyGettersAskUntilTheyKnow) {
    InProcessServer& s = rendezvous();
    WirelessEndpoint* e = endpoint(s);
    API::StreamMobile* stream = e->TxStreamAdd();
    const std::string sid = Id(*stream);
    struct Case {
        const char* name;
        std::function<std::string()> get;
        std::function<void()> set;
        std::string firstRead;  // the command of the first get
        std::string afterSet;   // the value read after the set
    };
    // For each setting the first get asks the server once. After a set, the getter returns the set
    // value with nothing sent.
    const Case cases[] = {
        {"source port", [&] { return std::to_string(stream->SourcePortGet()); }, [&] { stream->SourcePortSet(4000); },
         "Stream.GetLocalPort [" + sid + "]", "4000"},
        {"destination port", [&] { return std::to_string(stream->DestinationPortGet()); },
         [&] { stream->DestinationPortSet(6000); }, "Stream.GetRemotePort [" + sid + "]", "6000"},
        {"destination address", [&] { return stream->DestinationAddressGet(); },
         [&] { stream->DestinationAddressSet("10.200.0.2"); }, "Stream.GetRemoteAddress [" + sid + "]",
         "10.200.0.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t mark = s.journal().size();
        c.get();
        EXPECT_EQ(CommandsSince(s, mark), std::vector<std::string>{c.firstRead});
        c.set();
        mark = s.journal().size();
        // Answered from the value the accepted set stored.
        EXPECT_EQ(c.get(), c.afterSet);
        EXPECT_EQ(CommandsSince(s, mark), std::vector<std::string>{});
    }

    // The server refuses a type of service above 255: the cache keeps 0.
    EXPECT_EQ(Raised([&] { stream->TypeOfServiceSet(256); }), "ConfigError: Invalid config: 256");
    EXPECT_EQ(stream->TypeOfServiceGet(), 0);
    stream->NumberOfFramesSet(5);
    // The refused count leaves the accepted 5 in place.
    EXPECT_EQ(Raised([&] { stream->NumberOfFramesSet(-2); }), "ConfigError: Invalid config: -2");
    EXPECT_EQ(stream->NumberOfFramesGet(), 5);
    releaseRoot();
}

// A port or duration below one is refused on the client with InvalidConfig, and nothing is
// journaled. Only this lower bound is checked locally.
TEST_F(EndpointTrafficTest, PortsAndDurationsBelowOneAreRefusedWithNothingSent) {
    InProcessServer& s = rendezvous();
    WirelessEndpoint* e = endpoint(s);
    API::StreamMobile* stream = e->TxStreamAdd();
    API::HTTPClientMobile* client = e->ProtocolHttpClientAdd();
    API::TriggerBasicMobile* trigger = e->RxTriggerBasicAdd();
    API::LatencyBasicMobile* latency = e->RxLatencyBasicAdd();
    API::LatencyDistributionMobile* tracker = e->RxLatencyDistributionAdd();
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* raised;
    };
    const Case cases[] = {
        {"stream source port 0", [&] { stream->SourcePortSet(0); }, "DomainError,ConfigError,InvalidConfig: 0"},
        {"stream destination port -1", [&] { stream->DestinationPortSet(-1); }, "DomainError,ConfigError,InvalidConfig: -1"},
        {"client local port 0", [&] { client->LocalPortSet(0); }, "DomainError,ConfigError,InvalidConfig: 0"},
        {"client remote port -5", [&] { client->RemotePortSet(-5); }, "DomainError,ConfigError,InvalidConfig: -5"},
        {"trigger source port 0", [&] { trigger->FilterUdpSourcePortSet(0); }, "DomainError,ConfigError,InvalidConfig: 0"},
        {"trigger destination port -1", [&] { trigger->FilterUdpDestinationPortSet(-1); }, "DomainError,ConfigError,InvalidConfig: -1"},
        {"trigger duration 0", [&] { trigger->DurationSet(0); }, "DomainError,ConfigError,InvalidConfig: 0"},
        {"latency source port -5", [&] { latency->FilterUdpSourcePortSet(-5); }, "DomainError,ConfigError,InvalidConfig: -5"},
        {"latency duration 0", [&] { latency->DurationSet(0); }, "DomainError,ConfigError,InvalidConfig: 0"},
        {"distribution destination port -5", [&] { tracker->FilterUdpDestinationPortSet(-5); }, "DomainError,ConfigError,InvalidConfig: -5"},
        {"distribution duration -1", [&] { tracker->DurationSet(-1); }, "DomainError,ConfigError,InvalidConfig: -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t mark = s.journal().size();
        EXPECT_EQ(RefusedOnClient(c.call), c.raised);
        EXPECT_EQ(CommandsSince(s, mark), std::vector<std::string>{});
    }
    // A port above 65535 is the server's to refuse.
    std::size_t mark = s.journal().size();
    // 70000 passes the client's check, is sent, and the server's refusal comes back as a
    // ConfigError.
    EXPECT_EQ(Raised([&] { stream->SourcePortSet(70000); }), "ConfigError: Invalid port number 70000");
    EXPECT_EQ(CommandsSince(s, mark), std::vector<std::string>{"Stream.SetLocalPort [" + Id(*stream) + "] [70000]"});
    releaseRoot();
}

TEST_F(EndpointTrafficTest, HttpClientGettersAskOnceAlwaysOrNeverAsTheirKindSays) {
    // Two scripted status replies: the first reads Finished, and the second has no meaning, so the
    // getter throws.
    InProcessServer& s = rendezvous({{"HTTP.Client.GetRequestStatus", {Reply(wire::Int32(140)), Reply(wire::Int32(105))}}});
    WirelessEndpoint* e = endpoint(s);
    API::HTTPClientMobile* client = e->ProtocolHttpClientAdd();
    const std::string cid = Id(*client);

    std::size_t mark = s.journal().size();
    // LocalPortGet asks every time, even right after a set, as the two journaled GetLocalPort
    // show. RemotePortGet below answers from its set value.
    client->LocalPortSet(40000);
    EXPECT_EQ(client->LocalPortGet(), 40000);
    EXPECT_EQ(client->LocalPortGet(), 40000);
    client->RemotePortSet(80);
    EXPECT_EQ(client->RemotePortGet(), 80);
    EXPECT_EQ(client->RemotePortGet(), 80);
    client->RequestSizeSet(1000);
    EXPECT_EQ(client->RequestSizeGet(), 1000);
    EXPECT_EQ(client->RequestDurationGet(), 0);
    client->RequestDurationSet(3000000000);
    // After a duration is set the size reads 0, and no command is sent to read it.
    EXPECT_EQ(client->RequestSizeGet(), 0);
    EXPECT_EQ(client->RequestDurationGet(), 3000000000);
    // The text "put" is sent as PUT, the same as the enum. "patch" fails to parse on the client,
    // is not sent, and leaves Put in place.
    client->HttpMethodSet("put");
    client->HttpMethodSet(API::HTTPRequestMethod::Put);
    EXPECT_EQ(Raised([&] { client->HttpMethodSet("patch"); }), "ConfigError: Failed to parse enum string: patch");
    EXPECT_EQ(client->HttpMethodGet(), API::HTTPRequestMethod::Put);
    client->LatencyEnable();
    // Asked only once, then kept: the journal holds a single GetServerClientId. The value is the
    // device id, a dash and the client id.
    EXPECT_EQ(client->ServerClientIdGet(), "sender-" + cid);
    EXPECT_EQ(client->ServerClientIdGet(), "sender-" + cid);
    EXPECT_EQ(client->RequestStatusGet(), API::HTTPRequestStatus::Finished);
    // The error message is answered without a command.
    EXPECT_EQ(client->ErrorMessageGet(), "");
    // The second status reply, 105, has no meaning and surfaces as an InvalidEnumException.
    EXPECT_EQ(Raised([&] { client->RequestStatusGet(); }), "std: localhost\tInvalidEnumException\tOrvanta::Communication::HTTP::RequestStatus: 105");
    EXPECT_EQ(CommandsSince(s, mark),
              (std::vector<std::string>{
                  "HTTP.Client.SetLocalPort [" + cid + "] [40000]", "HTTP.Client.GetLocalPort [" + cid + "]",
                  "HTTP.Client.GetLocalPort [" + cid + "]", "HTTP.Client.SetRemotePort [" + cid + "] [80]",
                  "HTTP.Client.SetRequestSize [" + cid + "] [1000]",
                  "HTTP.Client.SetRequestDuration [" + cid + "] [3000000000]",
                  "HTTP.Client.SetMethod [" + cid + "] [PUT]", "HTTP.Client.SetMethod [" + cid + "] [PUT]",
                  "HTTP.Client.SetLatencyEnabled [" + cid + "] [1]", "HTTP.Client.GetServerClientId [" + cid + "]",
                  "HTTP.Client.GetRequestStatus [" + cid + "]", "HTTP.Client.GetRequestStatus [" + cid + "]"}));

    // TCP Prague: an answer of false is asked again, a true one kept.
    mark = s.journal().size();
    EXPECT_FALSE(client->TcpPragueIsEnabled());
    client->TcpPragueEnable(true);
    EXPECT_TRUE(client->TcpPragueIsEnabled());
    EXPECT_EQ(CommandNamesSince(s, mark),
              (std::vector<std::string>{"HTTP.Client.IsPragueEnabled", "HTTP.Client.SetPragueEnabled",
                                        "HTTP.Client.IsPragueEnabled"}));
    releaseRoot();
}

TEST_F(EndpointTrafficTest, FramePayloadIsKeptOnlyOnceTheServerAcceptedIt) {
    InProcessServer& s = rendezvous({{"Frame.SetPayload", {ErrorReply("refused")}}});
    API::FrameMobile* frame = endpoint(s)->TxStreamAdd()->FrameAdd();
    const std::string fid = Id(*frame);

    std::size_t mark = s.journal().size();
    // Only the first SetPayload meets the scripted error; it raises, and the old payload stays.
    EXPECT_EQ(Raised([&] { frame->PayloadSet("0a0b"); }), "ConfigError: Invalid config: refused");
    EXPECT_EQ(frame->PayloadGet(), std::string(120, '0'));
    // Input may use 0x prefixes and spaces; the payload is kept as lowercase hex without them.
    frame->PayloadSet("0x01 0x02 0x03 0x0A");
    EXPECT_EQ(frame->PayloadGet(), "0102030a");
    // Malformed input is refused before sending. The journal below holds three SetPayload: the
    // refused one and two accepted ones.
    EXPECT_EQ(Raised([&] { frame->PayloadSet("012"); }), "std: Byte string length is not an even number: 012");
    EXPECT_EQ(Raised([&] { frame->PayloadSet("0g"); }), "std: Byte string contains non-hexadecimal characters: 0g");
    EXPECT_EQ(frame->PayloadGet(), "0102030a");
    // An empty payload is accepted and sent.
    frame->PayloadSet("");
    EXPECT_EQ(frame->PayloadGet(), "");
    EXPECT_EQ(CommandNamesSince(s, mark),
              (std::vector<std::string>{"Frame.SetPayload", "Frame.SetPayload", "Frame.SetPayload"}));

    // The tag is made once and its creation sends only its switch.
    mark = s.journal().size();
    API::FrameTagTx* tag = frame->FrameTagTimeGet();
    // A second get returns the same tag object.
    EXPECT_EQ(frame->FrameTagTimeGet(), tag);
    EXPECT_EQ(CommandsSince(s, mark), std::vector<std::string>{"Frame.EnableTag [" + fid + "] [0] [0]"});
    releaseRoot();
}

// ---- Receivers ------------------------------------------------------------------------

TEST_F(EndpointTrafficTest, ReceiverFiltersReadEachFieldOnceAndIgnoreFilterTexts) {
    // FilterSet's text does not change FilterGet. FilterGet builds its text from the three filter
    // fields, reading each from the server once and then keeping it.
    InProcessServer& s = rendezvous();
    WirelessEndpoint* e = endpoint(s);
    struct Case {
        const char* prefix;
        API::Rx* receiver;
    };
    const Case cases[] = {{"Trigger", e->RxTriggerBasicAdd()},
                          {"Latency.Basic", e->RxLatencyBasicAdd()},
                          {"Latency.Tracker", e->RxLatencyDistributionAdd()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        const std::string prefix = c.prefix;
        // The receivers are held as API::Rx, so the id is reached through a cross-cast to the
        // remote-id interface.
        const std::string rid = Id(dynamic_cast<const Orvanta::RPC::RemoteIdGetter&>(*c.receiver));
        std::size_t mark = s.journal().size();
        c.receiver->FilterSet("udp");
        EXPECT_EQ(c.receiver->FilterGet(), " ip src 0.0.0.0 && udp src 5000 && udp dst 5000");
        EXPECT_EQ(c.receiver->FilterGet(), " ip src 0.0.0.0 && udp src 5000 && udp dst 5000");
        EXPECT_EQ(CommandsSince(s, mark), (std::vector<std::string>{prefix + ".GetFilterSourceAddress [" + rid + "]",
                                                                    prefix + ".GetFilterSourceUdpPort [" + rid + "]",
                                                                    prefix + ".GetFilterDestinationUdpPort [" + rid + "]"}));
    }
    releaseRoot();
}

// Tag operations are never answered locally. Each PositionGet asks, and FrameTagDefaultSet sends
// the format, metrics and position defaults.
TEST_F(EndpointTrafficTest, TagOperationsOfTheLatencyReceiversAskTheServerEveryTime) {
    InProcessServer& s = rendezvous();
    WirelessEndpoint* e = endpoint(s);
    API::LatencyBasicMobile* latency = e->RxLatencyBasicAdd();
    API::FrameMobile* frame = e->TxStreamAdd()->FrameAdd();
    const std::string lid = Id(*latency);

    std::size_t mark = s.journal().size();
    API::FrameTagRx* tag = latency->FrameTagGet();
    tag->PositionGet();
    tag->PositionGet();
    latency->FrameTagDefaultSet();
    EXPECT_EQ(CommandsSince(s, mark), (std::vector<std::string>{"Latency.Basic.GetTagPosition [" + lid + "]",
                                                                "Latency.Basic.GetTagPosition [" + lid + "]",
                                                                "Latency.Basic.SetDefaultTagFormat [" + lid + "]",
                                                                "Latency.Basic.SetDefaultTagMetrics [" + lid + "]",
                                                                "Latency.Basic.SetDefaultTagPosition [" + lid + "]"}));
    API::FrameTagTx* sent = frame->FrameTagTimeGet();
    mark = s.journal().size();
    // Copying a sender's tag first reads its format, metrics and position from the frame. It then
    // reads the receiver's format and sets only the metrics and the position.
    latency->FrameTagSet(*sent);
    EXPECT_EQ(CommandNamesSince(s, mark),
              (std::vector<std::string>{"Frame.GetTagFormat", "Frame.GetTagMetrics", "Frame.GetTagPosition",
                                        "Latency.Basic.GetTagFormat", "Latency.Basic.SetTagMetrics",
                                        "Latency.Basic.SetTagPosition"}));
    releaseRoot();
}

// ResultClear resets the local snapshot only after the server's ClearCounters succeeded. The first
// clear meets the scripted error and leaves the snapshot and its timestamp as they were.
TEST_F(EndpointTrafficTest, AReceiverClearsItsLocalResultsOnlyOnceTheServerCleared) {
    InProcessServer& s = rendezvous({{"Trigger.ClearCounters", {ErrorReply("busy")}}});
    API::TriggerBasicMobile* trigger = endpoint(s)->RxTriggerBasicAdd();
    API::TriggerBasicResultHistory* history = trigger->ResultHistoryGet();
    API::TriggerBasicResultSnapshot* snapshot = trigger->ResultGet();
    const long long stamp = snapshot->RefreshTimestampGet();
    // ResultGet hands back the same snapshot object each time.
    EXPECT_EQ(trigger->ResultGet(), snapshot);
    EXPECT_EQ(Raised([&] { trigger->ResultClear(); }), "ConfigError: Invalid config: busy");
    EXPECT_EQ(snapshot->RefreshTimestampGet(), stamp);
    trigger->ResultClear();
    // After the successful clear, the timestamp is 0 and the history holds no intervals.
    EXPECT_EQ(snapshot->RefreshTimestampGet(), 0);
    EXPECT_EQ(history->IntervalGet().size(), 0u);
    releaseRoot();
}

// ---- Traffic between endpoints --------------------------------------------------------

TEST_F(EndpointTrafficTest, AStreamOfOneEndpointIsCountedByReceiversOnAnother) {
    // The sender streams five datagrams to the receiver, and each receiver's filter decides
    // whether it counts them.
    InProcessServer& s = rendezvous();
    WirelessEndpoint* sender = endpoint(s, "sender");
    WirelessEndpoint* receiver = endpoint(s, "receiver");
    API::StreamMobile* stream = sender->TxStreamAdd();
    // 200 hex characters, that is a 100-byte payload.
    stream->FrameAdd()->PayloadSet(std::string(100 * 2, 'a'));
    stream->NumberOfFramesSet(5);
    stream->InterFrameGapSet(1000000);
    stream->SourcePortSet(4000);
    stream->DestinationPortSet(6000);
    stream->DestinationAddressSet("192.168.2.10");  // the receiver's Ethernet address
    API::TriggerBasicMobile* trigger = receiver->RxTriggerBasicAdd();
    API::LatencyBasicMobile* latency = receiver->RxLatencyBasicAdd();
    // Filters on destination port 6001, which the stream does not use, so it must count nothing.
    API::TriggerBasicMobile* elsewhere = receiver->RxTriggerBasicAdd();
    trigger->FilterSourceAddressSet("10.0.1.20");  // the sender's Wi-Fi address
    trigger->FilterUdpSourcePortSet(4000);
    trigger->FilterUdpDestinationPortSet(6000);
    latency->FilterUdpSourcePortSet(4000);
    latency->FilterUdpDestinationPortSet(6000);
    elsewhere->FilterUdpSourcePortSet(4000);
    elsewhere->FilterUdpDestinationPortSet(6001);

    // Both devices are locked, then prepared and started together.
    for (WirelessEndpoint* e : {sender, receiver}) e->Lock(true);
    rallex_->DevicesPrepare({sender, receiver});
    rallex_->DevicesStart({sender, receiver});
    // Bounded wait until the five datagrams are in (each has left 1 ms
    // after the one before and takes at most 2.4 ms).
    for (int i = 0; i < 250 && trigger->ResultGet()->PacketCountGet() < 5; ++i) {
        // At most 250 rounds 20 ms apart, refreshing only the trigger, whose count ends the loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        trigger->Refresh();
    }
    // One call refreshes the four results before they are compared.
    root().ResultsRefresh({trigger->ResultGet(), latency->ResultGet(), elsewhere->ResultGet(), stream->ResultGet()});
    EXPECT_EQ(trigger->ResultGet()->PacketCountGet(), 5);
    // Bytes as the trigger counts them, 142 per datagram.
    EXPECT_EQ(trigger->ResultGet()->ByteCountGet(), 5 * 142);
    EXPECT_EQ(latency->ResultGet()->PacketCountGet(), 5);
    // Nanoseconds, the unit of the 1000000 gap set for 1 ms: the latencies lie between 2 ms and
    // 2.4 ms.
    EXPECT_EQ(latency->ResultGet()->LatencyMinimumGet(), 2000000);
    EXPECT_EQ(latency->ResultGet()->LatencyMaximumGet(), 2400000);
    EXPECT_EQ(elsewhere->ResultGet()->PacketCountGet(), 0);
    // The sending stream counts the same five datagrams.
    EXPECT_EQ(stream->ResultGet()->PacketCountGet(), 5);
    releaseRoot();
}

// The session info is made once and reports the client's settings before the start. After the run,
// the client's result shows the payload and header bytes. Destroying the session info and getting
// it again creates a new one.
TEST_F(EndpointTrafficTest, AnEndpointHttpClientReadsItsSessionResults) {
    InProcessServer& s = rendezvous();
    WirelessEndpoint* e = endpoint(s);
    API::HTTPClientMobile* client = e->ProtocolHttpClientAdd();
    client->RemoteAddressSet("10.200.0.2");
    client->RequestSizeSet(125000);
    client->RequestRateLimitSet(12500000);
    API::HTTPSessionInfo* session = client->HttpSessionInfoGet();
    // The second get returns the same object.
    EXPECT_EQ(client->HttpSessionInfoGet(), session);
    EXPECT_EQ(session->RequestSizeGet(), 125000);
    EXPECT_EQ(session->RoleGet(), API::HTTPSessionInfo::Role::Client);
    EXPECT_EQ(session->RequestStatusGet(), API::HTTPRequestStatus::Configuration);

    e->Lock(true);
    e->Prepare();
    e->Start();
    API::HTTPRequestStatus status = client->RequestStatusGet();
    // Polls the status up to 250 times, 20 ms apart.
    for (int i = 0; i < 250 && status != API::HTTPRequestStatus::Finished; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        status = client->RequestStatusGet();
    }
    EXPECT_EQ(status, API::HTTPRequestStatus::Finished);
    API::HTTPResultSnapshot* result = client->ResultGet();
    // Refresh pulls the counts before they are compared.
    result->Refresh();
    EXPECT_EQ(result->RxByteCountPayloadGet(), 125000);
    EXPECT_EQ(result->TxByteCountHeaderGet(), 120);
    EXPECT_EQ(result->RxByteCountHeaderGet(), 180);

    const std::size_t mark = s.journal().size();
    client->HttpSessionInfoDestroy();
    API::HTTPSessionInfo* again = client->HttpSessionInfoGet();
    // The recreated session info shares its result with the client's ResultGet.
    EXPECT_EQ(client->ResultGet(), again->ResultGet());
    // The destroy, then the recreation: a create, three reads and the cumulative snapshot request.
    EXPECT_EQ(CommandNamesSince(s, mark),
              (std::vector<std::string>{"HTTP.SessionInfo.Destroy", "HTTP.SessionInfo.CreateClientInfo",
                                        "HTTP.SessionInfo.GetRequestType", "HTTP.SessionInfo.GetRequestValue",
                                        "HTTP.SessionInfo.GetMethod", "HTTP.SessionInfo.GetCumulativeSnapshot"}));
    releaseRoot();
}

// ---- Removal --------------------------------------------------------------------------

TEST_F(EndpointTrafficTest, RemovalsSendTheDestroyCommandsInReleaseOrder) {
    InProcessServer& s = rendezvous();
    WirelessEndpoint* e = endpoint(s);
    API::StreamMobile* stream = e->TxStreamAdd();
    API::FrameMobile* first = stream->FrameAdd();
    API::FrameMobile* middle = stream->FrameAdd();
    API::FrameMobile* last = stream->FrameAdd();
    API::StreamMobile* other = e->TxStreamAdd();
    API::FrameMobile* foreign = other->FrameAdd();

    const std::string middleId = Id(*middle);
    std::size_t mark = s.journal().size();
    // foreign belongs to other, so this call sends nothing: no Frame.Destroy for it appears below.
    stream->FrameDestroy(*foreign);
    stream->FrameDestroy(*middle);
    EXPECT_EQ(stream->FrameGet(), (std::vector<API::FrameMobile*>{first, last}));
    // The ids are read before TxStreamRemove, because the expectation below needs them.
    const std::string firstId = Id(*first);
    const std::string lastId = Id(*last);
    const std::string streamId = Id(*stream);
    // Removing the stream destroys its remaining frames, first and then last, and then the stream
    // itself.
    e->TxStreamRemove(*stream);
    EXPECT_EQ(e->TxStreamGet(), std::vector<API::StreamMobile*>{other});
    // Waits for Stream.Destroy, which the client does not await, before comparing.
    EXPECT_EQ(SentSince(s, mark, "Stream.Destroy"),
              (std::vector<std::string>{"Frame.Destroy [" + middleId + "]", "Frame.Destroy [" + firstId + "]", "Frame.Destroy [" + lastId + "]",
                                        "Stream.Destroy [" + streamId + "]"}));

    // The endpoint releases its families last first, then itself.
    e->ProtocolHttpClientAdd()->HttpSessionInfoGet();
    e->RxTriggerBasicAdd()->ResultGet();
    e->RxLatencyBasicAdd();
    e->RxLatencyDistributionAdd();
    mark = s.journal().size();
    // The other stream's frame and the stream go first, then the tracker, the basic latency
    // receiver, the trigger and the HTTP client with its session info, and the device last. The
    // trigger's result sends no destroy of its own.
    rallex_->DeviceDestroy(*e);
    ASSERT_TRUE(s.waitJournal("MobileDevice.Destroy"));
    EXPECT_EQ(CommandNamesSince(s, mark), (std::vector<std::string>{"Frame.Destroy", "Stream.Destroy", "Latency.Tracker.Destroy",
                                               "Latency.Basic.Destroy", "Trigger.Destroy", "HTTP.Client.Destroy",
                                               "HTTP.SessionInfo.Destroy", "MobileDevice.Destroy"}));
    releaseRoot();
}

}  // namespace

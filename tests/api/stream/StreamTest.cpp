// Transmit streams and their frames end to end against the simulated
// server: settings cached only once accepted, start and stop alone and
// through schedule groups, frames and their content and switches, and the
// order in which they are released.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "api/core/Exception.h"
#include "api/http/HTTPClient.h"
#include "api/port/KestrixPort.h"
#include "api/schedule/ScheduleGroup.h"
#include "api/server/KestrixServer.h"
#include "api/stream/Frame.h"
#include "api/stream/Stream.h"
#include "support/ServerTestSupport.h"
#include "tests/testserver/areas/stream/StreamObjects.h"
#include "tests/testserver/core/ServerState.h"

namespace {

using namespace srvtest;
using API::Frame;
using API::KestrixPort;
using API::Stream;
namespace PE = API::PrivateExceptions;
namespace ts = kestrix::testserver;

// Far enough ahead for any stream of these tests to have sent everything.
constexpr long long kLongAfter = std::numeric_limits<long long>::max() / 4;

// The first argument of each entry (the object's id).
std::vector<std::string> Targets(const std::vector<Json>& entries) {
    // The first journal argument of each entry. at(0) throws if an entry has no arguments.
    std::vector<std::string> ids;
    for (const Json& entry : entries) ids.push_back(JournalArgs(entry).at(0));
    return ids;
}

// The what() of the exception `call` throws as E; a failure when it throws
// nothing or something else.
template <class E>
std::string ThrownText(const std::function<void()>& call) {
    // Catching E first keeps its exact what(). Another std::exception becomes a marked text, so
    // the comparison fails and shows what was thrown. Anything not derived from std::exception
    // propagates.
    try {
        call();
    } catch (const E& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("unexpected exception: ") + e.what();
    }
    return "no exception";
}

// Fixture for the stream tests. Helpers reach into the simulated server's state to check what the
// client's calls changed there.
class StreamTest : public ConnectionTest {
protected:
    KestrixPort* port(InProcessServer& s, const std::string& interface = "trunk-1-1") {
        // Each call connects afresh and creates a port on the given interface of that server.
        return connect(s)->PortCreate(interface);
    }
    KestrixPort* port() {
        // Created on first use on the default server, then reused by every later call in the same
        // test.
        if (!port_) port_ = port(server());
        return port_;
    }
    // Every call adds a new stream to the shared port.
    Stream* stream() { return port()->TxStreamAdd(); }

    // Command names of the journal from the first `name` on.
    std::vector<std::string> commandsFrom(InProcessServer& s, const std::string& name) {
        std::vector<std::string> names;
        for (const Json& entry : s.journal()) {
            const std::string command = entry["command"].asString();
            // Collecting starts at the first `name` and then takes every later command whatever
            // its name. If `name` never occurs, the result is empty.
            if (command == name || !names.empty()) names.push_back(command);
        }
        return names;
    }
    // The server's stream under that id; null when it has none.
    std::shared_ptr<ts::Stream> serverStream(InProcessServer& s, const Stream& stream) {
        const Orvanta::RPC::RemoteId id = stream.getRemoteId();
        // The lookup runs on the server's loop, like every access to server state in these tests.
        // dynamic_pointer_cast gives null if the id names something other than a stream.
        return s.onLoop([&] { return std::dynamic_pointer_cast<ts::Stream>(s.server().state().objects.find(id)); });
    }
    template <class T>
    std::size_t serverCount(InProcessServer& s) {
        // Counts the server's objects of type T, again read on its loop.
        return s.onLoop([&] { return s.server().state().objects.all<T>().size(); });
    }

private:
    // Null until port() first runs.
    KestrixPort* port_ = nullptr;
};

// ---- Stream settings ----------------------------------------------------------------

TEST_F(StreamTest, ANewStreamHasItsDefaultsAndSendsOnlyItsCreation) {
    // Built before the stream, so the check below can compare the stream's port with it.
    KestrixPort* p = port();
    Stream* s = stream();
    // Defaults: 100 frames, a 10000000 ns gap (10.00ms in the description) and no initial wait.
    EXPECT_EQ(s->NumberOfFramesGet(), 100);
    EXPECT_EQ(s->InterFrameGapGet(), 10000000);
    EXPECT_EQ(s->InitialTimeToWaitGet(), 0);
    EXPECT_EQ(s->PortGet(), p);
    EXPECT_EQ(s->ServerGet(), p->ServerGet());
    // Reading the defaults and the description sends nothing after Stream.Create, so the getters
    // answer from the local cache.
    EXPECT_EQ(commandsFrom(server(), "Stream.Create"), std::vector<std::string>{"Stream.Create"});
    // Stream.Create's only argument is the port's id.
    EXPECT_EQ(JournalArgs(server().journal("Stream.Create").at(0)), std::vector<std::string>{Id(*p)});
    EXPECT_EQ(s->DescriptionGet(),
              "Stream: {\n"
              "  InitialTimeToWait: 0.00ns\n"
              "  InterPacketGap: 10.00ms\n"
              "  NumberOfFrames: 100\n"
              "}\n");
}

TEST_F(StreamTest, ARefusedCreationAddsNoStream) {
    // The refusal applies only to the first Stream.Create, because of "once".
    start(R"({"replies": {"Stream.Create": {"error": "UnsupportedConfig", "message": "busy", "once": true}}})");
    KestrixPort* p = port();
    EXPECT_EQ(ThrownText<API::ConfigError>([&] { p->TxStreamAdd(); }), "Unsupported config: busy");
    // The refused creation left nothing in the port's list. The next TxStreamAdd succeeds.
    EXPECT_TRUE(p->TxStreamGet().empty());
    EXPECT_NE(p->TxStreamAdd(), nullptr);
    EXPECT_EQ(p->TxStreamGet().size(), 1u);
}

// One setting of a stream: how to set and read it, its command, a value
// the server takes and one it refuses.
struct SettingCase {
    // The setter's journal command name, also used as the trace label.
    const char* command;
    // Member pointers let one loop run the same steps for every setting.
    void (Stream::*set)(int64_t);
    int64_t (Stream::*get)() const;
    int64_t accepted;
    int64_t refused;
    const char* refusal;
};

TEST_F(StreamTest, SettingsAreCachedOnlyWhenTheServerAcceptsThem) {
    const SettingCase cases[] = {
        {"Stream.SetNumberOfFrames", &Stream::NumberOfFramesSet, &Stream::NumberOfFramesGet, -1, -2,
         "Invalid config: -2"},
        {"Stream.SetInterFrameGap", &Stream::InterFrameGapSet, &Stream::InterFrameGapGet, 0, -1,
         "Invalid config: -1"},
        {"Stream.SetInitialTimeToWait", &Stream::InitialTimeToWaitSet, &Stream::InitialTimeToWaitGet,
         5000000000LL, -5, "Invalid config: -5"},
    };
    Stream* s = stream();
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(c.command);
        (s->*c.set)(c.accepted);
        EXPECT_EQ((s->*c.get)(), c.accepted);
        // A refused value throws ConfigError with the value in its message, and the cached value
        // is unchanged.
        EXPECT_EQ(ThrownText<API::ConfigError>([&] { (s->*c.set)(c.refused); }), c.refusal);
        EXPECT_EQ((s->*c.get)(), c.accepted);
        const std::vector<Json> sent = server().journal(c.command);
        // Both values reach the server: the refusal comes from the server, not from a local check.
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(JournalArgs(sent[0]), (std::vector<std::string>{Id(*s), std::to_string(c.accepted)}));
        EXPECT_EQ(JournalArgs(sent[1]), (std::vector<std::string>{Id(*s), std::to_string(c.refused)}));
    }
    auto kept = serverStream(server(), *s);
    // The server keeps the accepted values: -1 frames, no gap and a 5-second wait.
    EXPECT_EQ(kept->numberOfFrames, -1);
    EXPECT_EQ(kept->interFrameGap, 0);
    EXPECT_EQ(kept->initialTimeToWait, 5000000000LL);
    EXPECT_EQ(s->DescriptionGet(),
              "Stream: {\n"
              "  InitialTimeToWait: 5.00s\n"
              "  InterPacketGap: 0.00ns\n"
              "  NumberOfFrames: -1\n"
              "}\n");
}

// ---- Start, stop, clear -------------------------------------------------------------

TEST_F(StreamTest, AStartedStreamSendsItsFramesAndStopsByItselfAtItsCount) {
    // One frame, three times, with a 1 ns gap.
    Stream* s = stream();
    s->FrameAdd();
    s->NumberOfFramesSet(3);
    s->InterFrameGapSet(1);
    // Looked up before Start, so the same server object can be checked across both runs.
    auto remote = serverStream(server(), *s);
    s->Start();
    EXPECT_EQ(Targets(server().journal("Stream.Start")), std::vector<std::string>{Id(*s)});
    server().onLoop([&] {
        EXPECT_EQ(remote->state(), ts::RunState::Started);
        // Long after the start, exactly three frames have gone out and transmission has ended
        // without a Stop.
        EXPECT_EQ(remote->sent(kLongAfter), 3);
        EXPECT_FALSE(remote->transmitting(kLongAfter));
        // The lambda returns a value only because onLoop returns the lambda's result.
        return 0;
    });

    // A stream that sends until stopped keeps its count once stopped.
    s->NumberOfFramesSet(-1);
    // A wait that outlasts the test keeps the stream from sending anything before the Stop.
    s->InitialTimeToWaitSet(kLongAfter);
    s->Start();
    server().onLoop([&] {
        EXPECT_TRUE(remote->transmitting(kLongAfter));
        EXPECT_EQ(remote->sent(ts::ServerState::Now()), 0);  // still waiting
        return 0;
    });
    s->Stop();
    EXPECT_EQ(Targets(server().journal("Stream.Stop")), std::vector<std::string>{Id(*s)});
    server().onLoop([&] {
        EXPECT_EQ(remote->state(), ts::RunState::Stopped);
        EXPECT_FALSE(remote->transmitting(kLongAfter));
        // Stopped while still waiting, the stream has sent nothing and never will.
        EXPECT_EQ(remote->sent(kLongAfter), 0);
        return 0;
    });
}

TEST_F(StreamTest, APortStartsAndStopsItsOwnStreams) {
    KestrixPort* p = port();
    Stream* mine = p->TxStreamAdd();
    mine->FrameAdd();
    // A stream on another port of the same server. The port's Start must leave it alone.
    Stream* theirs = p->ServerGet()->PortCreate("trunk-1-2")->TxStreamAdd();
    auto remoteMine = serverStream(server(), *mine);
    auto remoteTheirs = serverStream(server(), *theirs);
    auto states = [&] {
        return server().onLoop([&] { return std::vector<ts::RunState>{remoteMine->state(), remoteTheirs->state()}; });
    };
    p->Start();
    // Only this port's stream started. The other stays Configured.
    EXPECT_EQ(states(), (std::vector<ts::RunState>{ts::RunState::Started, ts::RunState::Configured}));
    p->Stop();
    EXPECT_EQ(states(), (std::vector<ts::RunState>{ts::RunState::Stopped, ts::RunState::Configured}));
    // The port's start reaches the stream without any Stream.Start command.
    EXPECT_TRUE(server().journal("Stream.Start").empty());
}

TEST_F(StreamTest, AStreamWithoutFramesSendsNothing) {
    Stream* s = stream();
    // A stream with no frames, started like any other.
    auto remote = serverStream(server(), *s);
    s->Start();
    server().onLoop([&] {
        EXPECT_EQ(remote->sent(kLongAfter), 0);
        EXPECT_FALSE(remote->transmitting(kLongAfter));
        return 0;
    });
}

TEST_F(StreamTest, ResultClearRestartsTheServersCountAndARefusalPropagates) {
    // Three clears answer in turn: a fixed success that skips the simulation, then a refusal, then
    // the simulated clear.
    start(R"({"replies": {"Stream.ClearCounters": [{"code": 100, "once": true},
                                                   {"error": "InvalidConfig", "message": "no", "once": true}]}})");
    Stream* s = stream();
    s->FrameAdd();
    s->NumberOfFramesSet(5);
    s->InterFrameGapSet(1);
    s->Start();
    s->Stop();
    auto remote = serverStream(server(), *s);
    const long long before = server().onLoop([&] { return remote->sent(kLongAfter); });
    // The fixed reply reports success without touching the server's count.
    s->ResultClear();  // the fixed success: the server's count stays
    EXPECT_EQ(server().onLoop([&] { return remote->sent(kLongAfter); }), before);
    // The server's refusal surfaces as ConfigError with its message.
    EXPECT_EQ(ThrownText<API::ConfigError>([&] { s->ResultClear(); }), "Invalid config: no");
    s->ResultClear();  // simulated
    // The simulated clear sets the server's sent count back to 0.
    EXPECT_EQ(server().onLoop([&] { return remote->sent(kLongAfter); }), 0);
    // All three clears were sent, each with the stream's id.
    EXPECT_EQ(Targets(server().journal("Stream.ClearCounters")), (std::vector<std::string>(3, Id(*s))));
}

// ---- Schedule groups ----------------------------------------------------------------

TEST_F(StreamTest, AGroupStartsAndStopsStreamsOfTwoServersWithStreamsFirst) {
    // A second simulated server, so the group spans two servers.
    InProcessServer second;
    KestrixPort* p1 = port();
    KestrixPort* p2 = port(second);
    Stream* a = p1->TxStreamAdd();
    // An HTTP client is added between the streams to show that member order does not follow the
    // order of addition.
    API::HTTPClient* client = p1->ProtocolHttpClientAdd();
    Stream* b = p1->TxStreamAdd();
    Stream* c = p2->TxStreamAdd();
    for (Stream* s : {a, b, c}) s->FrameAdd();
    API::ScheduleGroup* g = root().ScheduleGroupCreate();
    g->MembersAdd(*client);
    g->MembersAdd(*a);
    g->MembersAdd(*b);
    g->MembersAdd(*c);
    // Adding a member twice keeps one entry, so the group holds four members.
    g->MembersAdd(*a);  // already a member
    // The HTTP clients, then the streams, whose set has no order of its own.
    std::vector<API::AbstractObject*> members = g->MembersGet();
    ASSERT_EQ(members.size(), 4u);
    EXPECT_EQ(members[0], client);
    // The streams after the client have no fixed order, so both sides are sorted before comparing.
    std::sort(members.begin() + 1, members.end());
    std::vector<API::AbstractObject*> streams{a, b, c};
    std::sort(streams.begin(), streams.end());
    EXPECT_EQ(std::vector<API::AbstractObject*>(members.begin() + 1, members.end()), streams);
    EXPECT_EQ(g->MembersLengthGet(), 4);

    g->Prepare();
    g->Start();
    // Prepare and Start each send exactly one group command to each server.
    for (const char* command : {"ScheduleGroup.Prepare", "ScheduleGroup.Start"}) {
        SCOPED_TRACE(command);
        ASSERT_EQ(server().journal(command).size(), 1u);
        ASSERT_EQ(second.journal(command).size(), 1u);
        // A server's list holds its streams (in no set order), then its
        // HTTP clients.
        const std::vector<std::string> first = JournalArgs(server().journal(command)[0]);
        ASSERT_EQ(first.size(), 1u);
        // Both stream orders are accepted. The client's id always comes last, and the whole list
        // is one comma-joined argument.
        const std::string ab = Id(*a) + "," + Id(*b), ba = Id(*b) + "," + Id(*a);
        EXPECT_TRUE(first[0] == ab + "," + Id(*client) || first[0] == ba + "," + Id(*client)) << first[0];
        // The second server's command lists only its own stream.
        EXPECT_EQ(JournalArgs(second.journal(command)[0]), std::vector<std::string>{Id(*c)});
    }
    auto remoteA = serverStream(server(), *a);
    auto remoteC = serverStream(second, *c);
    EXPECT_EQ(server().onLoop([&] { return remoteA->state(); }), ts::RunState::Started);
    EXPECT_EQ(second.onLoop([&] { return remoteC->state(); }), ts::RunState::Started);
    g->Stop();
    EXPECT_EQ(server().onLoop([&] { return remoteA->state(); }), ts::RunState::Stopped);
    EXPECT_EQ(second.onLoop([&] { return remoteC->state(); }), ts::RunState::Stopped);
    // The group started the streams without any Stream.Start.
    EXPECT_TRUE(server().journal("Stream.Start").empty());
    releaseRoot();
}

TEST_F(StreamTest, AStreamRemovedWhileListedIsSkippedByItsGroup) {
    KestrixPort* p = port();
    Stream* kept = p->TxStreamAdd();
    Stream* removed = p->TxStreamAdd();
    API::ScheduleGroup* g = root().ScheduleGroupCreate();
    g->MembersAdd(*kept);
    g->MembersAdd(*removed);
    // The stream also records its group, and the check below shows removal then drops it from that
    // group.
    removed->SetScheduleGroup(*g);
    // Removing the stream from the port takes it out of the group's member list too.
    p->TxStreamRemove(*removed);
    EXPECT_EQ(g->MembersGet(), std::vector<API::AbstractObject*>{kept});
    g->Prepare();
    // Prepare lists only the remaining stream.
    EXPECT_EQ(JournalArgs(server().journal("ScheduleGroup.Prepare").at(0)), std::vector<std::string>{Id(*kept)});

    // Removing through the base class finds the stream's set.
    g->MembersRemove(static_cast<API::GroupSchedulableObject&>(*kept));
    EXPECT_EQ(g->MembersLengthGet(), 0);
    g->MembersAdd(*kept);
    g->MembersRemove(*kept);
    EXPECT_EQ(g->MembersLengthGet(), 0);
}

// ---- Frames -------------------------------------------------------------------------

TEST_F(StreamTest, FramesKeepTheOrderOfAdditionAndTheirIdentity) {
    Stream* s = stream();
    // A second stream, whose frame tests that FrameDestroy ignores frames of other streams.
    Stream* other = port()->TxStreamAdd();
    EXPECT_TRUE(s->FrameGet().empty());
    Frame* f1 = s->FrameAdd();
    Frame* f2 = s->FrameAdd();
    Frame* f3 = s->FrameAdd();
    Frame* foreign = other->FrameAdd();
    EXPECT_EQ(s->FrameGet(), (std::vector<Frame*>{f1, f2, f3}));
    EXPECT_EQ(f2->StreamGet(), s);
    // Each Frame.Create carries the id of the stream it belongs to.
    EXPECT_EQ(Targets(server().journal("Frame.Create")), (std::vector<std::string>{Id(*s), Id(*s), Id(*s), Id(*other)}));

    // Destroying another stream's frame changes nothing here or there and sends no command.
    s->FrameDestroy(*foreign);  // not this stream's: nothing happens
    EXPECT_EQ(other->FrameGet(), std::vector<Frame*>{foreign});
    EXPECT_TRUE(server().journal("Frame.Destroy").empty());

    // The id is saved first, so the Destroy argument can be checked once the frame is gone.
    const std::string id2 = Id(*f2);
    s->FrameDestroy(*f2);
    EXPECT_EQ(s->FrameGet(), (std::vector<Frame*>{f1, f3}));
    // Destroy goes out without the client waiting, so the test waits for it to reach the journal.
    ASSERT_TRUE(server().waitJournal("Frame.Destroy"));
    EXPECT_EQ(Targets(server().journal("Frame.Destroy")), std::vector<std::string>{id2});
    auto remote = serverStream(server(), *s);
    // The server's frame list keeps the order of the remaining frames.
    EXPECT_EQ(server().onLoop([&] { return remote->frames; }),
              (std::vector<Orvanta::RPC::RemoteId>{f1->getRemoteId(), f3->getRemoteId()}));
}

TEST_F(StreamTest, ANewFrameHoldsSixtyZeroBytesAndSwitchesOff) {
    Frame* f = stream()->FrameAdd();
    // 120 '0' hex characters are 60 zero bytes.
    EXPECT_EQ(f->BytesGet(), std::string(120, '0'));
    EXPECT_EQ(f->DescriptionGet(),
              "Frame: {\n"
              "  Contents: " + std::string(120, '0') + "\n"
              "  EnableL3AutoChecksum: 0\n"
              "  EnableL3AutoLength: 0\n"
              "  EnableL4AutoChecksum: 0\n"
              "  EnableL4AutoLength: 0\n"
              "}\n");
    // Creating a frame reads each of the four switches once from the server.
    for (const char* getter : {"Frame.GetL3AutoChecksumEnabled", "Frame.GetL3AutoLengthEnabled",
                               "Frame.GetL4AutoChecksumEnabled", "Frame.GetL4AutoLengthEnabled"}) {
        EXPECT_EQ(Targets(server().journal(getter)), std::vector<std::string>{Id(*f)}) << getter;
    }
    // The default content is not sent back at creation.
    EXPECT_TRUE(server().journal("Frame.SetBytes").empty());
}

// What a server reports decides the switches; one that offers no getter
// leaves them off.
TEST_F(StreamTest, SwitchesAreReadBackWhereTheServerOffersTheirGetters) {
    // The server answers 1 for L3 length and L4 checksum. The other two keep the simulated
    // default, which reads false.
    start(R"({"replies": {"Frame.GetL3AutoLengthEnabled": {"payload": {"INT32": [1]}},
                          "Frame.GetL4AutoChecksumEnabled": {"payload": {"INT32": [1]}}}})");
    Frame* f = stream()->FrameAdd();
    EXPECT_EQ((std::vector<bool>{f->IsL3AutoChecksumEnabled(), f->IsL3AutoLengthEnabled(),
                                 f->IsL4AutoChecksumEnabled(), f->IsL4AutoLengthEnabled()}),
              (std::vector<bool>{false, true, true, false}));

    // A server without the four getters. Its reply rule for a removed command is never reached.
    InProcessServer bare(kestrix::testserver::ScenarioOptions(
        R"({"remove_commands": ["Frame.GetL3AutoChecksumEnabled", "Frame.GetL3AutoLengthEnabled",
                                "Frame.GetL4AutoChecksumEnabled", "Frame.GetL4AutoLengthEnabled"],
            "replies": {"Frame.GetL3AutoLengthEnabled": {"payload": {"INT32": [1]}}}})"));
    Frame* plain = port(bare)->TxStreamAdd()->FrameAdd();
    EXPECT_FALSE(plain->IsL3AutoLengthEnabled());
    // With no getters offered, nothing follows Frame.Create and all switches stay off.
    EXPECT_EQ(commandsFrom(bare, "Frame.Create"), std::vector<std::string>{"Frame.Create"});
    releaseRoot();
}

TEST_F(StreamTest, AFailedSwitchReadDestroysTheNewFrameOnTheServer) {
    // Only the last switch read fails, and only once, so the frame has already been created on the
    // server.
    start(R"({"replies": {"Frame.GetL4AutoChecksumEnabled": {"error": "TechnicalError", "message": "lost",
                                                             "once": true}}})");
    Stream* s = stream();
    EXPECT_EQ(ThrownText<API::TechnicalError>([&] { s->FrameAdd(); }), "Technical error: lost");
    // The failed FrameAdd adds nothing locally.
    EXPECT_TRUE(s->FrameGet().empty());
    ASSERT_TRUE(server().waitJournal("Frame.Destroy"));
    // The created frame's id, taken from the first switch read, which did succeed.
    const std::string created = JournalArgs(server().journal("Frame.GetL3AutoChecksumEnabled").at(0)).at(0);
    EXPECT_EQ(Targets(server().journal("Frame.Destroy")), std::vector<std::string>{created});
    // The server destroyed the half-built frame, and the stream holds no frame.
    EXPECT_EQ(serverCount<ts::Frame>(server()), 0u);
    auto remote = serverStream(server(), *s);
    EXPECT_EQ(server().onLoop([&] { return remote->frames.size(); }), 0u);

    // The one-time failure has passed, so this FrameAdd completes.
    Frame* f = s->FrameAdd();  // the next one is read back in full
    EXPECT_EQ(s->FrameGet(), std::vector<Frame*>{f});
}

// One text of BytesSet: what BytesGet gives afterwards and what is sent,
// or the exception and its exact message.
struct BytesCase {
    // The text given to BytesSet.
    const char* text;
    const char* hex;    // after success; null: refused
    const char* error;  // the message of the refusal
    // Which of the two refusal exceptions to expect.
    bool outOfRange;    // OutOfRange rather than InvalidArgumentException
};

TEST_F(StreamTest, BytesSetParsesHexTextOrRefusesItBeforeSending) {
    // Spaces, tabs and "0x" prefixes are dropped, and letters come back in lower case. "100x20"
    // becomes "1020" once its inner "0x" goes. A newline is not dropped, so "a\nb" fails the
    // even-length check and "a\nbc" fails the hex check. Uppercase "0X" is not a prefix.
    const BytesCase cases[] = {
        {"0x01 0x02\t0x03", "010203", nullptr, false},
        {"AbCd", "abcd", nullptr, false},
        {"100x20", "1020", nullptr, false},
        {"", "", nullptr, false},
        {"0X01", nullptr, "Value outside of allowed range: Byte string contains non-hexadecimal characters: 0X01",
         true},
        {"abc", nullptr, "Invalid argument: Byte string length is not an even number: abc", false},
        {"a\nb", nullptr, "Invalid argument: Byte string length is not an even number: a\nb", false},
        {"a\nbc", nullptr, "Value outside of allowed range: Byte string contains non-hexadecimal characters: a\nbc",
         true},
        {"0x0g", nullptr, "Value outside of allowed range: Byte string contains non-hexadecimal characters: 0x0g",
         true},
    };
    Frame* f = stream()->FrameAdd();
    // A non-empty starting content, so a refusal can be seen to keep it.
    f->BytesSet("ffee");
    // Counts the SetBytes commands sent so far, starting with the one just made.
    std::size_t sends = 1;
    for (const BytesCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string before = f->BytesGet();
        if (c.hex) {
            f->BytesSet(c.text);
            EXPECT_EQ(f->BytesGet(), c.hex);
            const std::vector<Json> sent = server().journal("Frame.SetBytes");
            ASSERT_EQ(sent.size(), ++sends);
            std::string bytes;
            // Turns the expected hex back into raw bytes, the form the journal records.
            for (std::size_t i = 0; i + 1 < std::string(c.hex).size(); i += 2) {
                bytes += static_cast<char>(std::stoi(std::string(c.hex).substr(i, 2), nullptr, 16));
            }
            EXPECT_EQ(JournalArgs(sent.back()), (std::vector<std::string>{Id(*f), bytes}));
            // Restores the content, and counts that send too.
            f->BytesSet("ffee");
            ++sends;
            continue;
        }
        const std::string text =
            c.outOfRange ? ThrownText<PE::OutOfRange>([&] { f->BytesSet(c.text); })
                         : ThrownText<PE::InvalidArgumentException>([&] { f->BytesSet(c.text); });
        EXPECT_EQ(text, c.error);
        // A refused text changes nothing locally and sends nothing.
        EXPECT_EQ(f->BytesGet(), before);
        EXPECT_EQ(server().journal("Frame.SetBytes").size(), sends);
    }
    f->BytesSet("");
    // Empty content prints "(empty)" on the line right after the header.
    EXPECT_EQ(f->DescriptionGet().find("  Contents: (empty)\n"), std::string("Frame: {\n").size());
}

TEST_F(StreamTest, ContentTheServerRefusesIsNotCached) {
    Frame* f = stream()->FrameAdd();
    f->BytesSet("0102");
    // 9019 bytes, one more than the 9018 named in the server's refusal.
    const std::string tooLong(2 * 9019, 'a');
    EXPECT_EQ(ThrownText<API::ConfigError>([&] { f->BytesSet(tooLong); }), "Frame size exceeds MDL of 9018");
    // The server refused, so the cache and the server both keep 0102.
    EXPECT_EQ(f->BytesGet(), "0102");
    EXPECT_EQ(f->DescriptionGet().find("  Contents: 0102\n"), std::string("Frame: {\n").size());
    const Orvanta::RPC::RemoteId id = f->getRemoteId();
    EXPECT_EQ(server().onLoop([&] { return server().server().state().objects.get<ts::Frame>(id)->bytes; }),
              (std::vector<unsigned char>{1, 2}));
}

// One switch: its setters and getters under both names, and its command.
struct SwitchCase {
    // The setter's command name, used to set up its refusal and to check the journal.
    const char* command;
    void (Frame::*set)(bool);
    void (Frame::*enable)(bool);
    bool (Frame::*is)() const;
    bool (Frame::*get)() const;
    // The matching switch in the server's frame, read to confirm the change reached it.
    bool ts::Frame::*remote;
};

TEST_F(StreamTest, EachSwitchChangesBothGettersOnlyWhenAccepted) {
    const SwitchCase cases[] = {
        {"Frame.SetL3AutoChecksumEnabled", &Frame::SetL3AutoChecksum, &Frame::L3AutoChecksumEnable,
         &Frame::IsL3AutoChecksumEnabled, &Frame::L3AutoChecksumGet, &ts::Frame::l3AutoChecksum},
        {"Frame.SetL3AutoLengthEnabled", &Frame::SetL3AutoLength, &Frame::L3AutoLengthEnable,
         &Frame::IsL3AutoLengthEnabled, &Frame::L3AutoLengthGet, &ts::Frame::l3AutoLength},
        {"Frame.SetL4AutoChecksumEnabled", &Frame::SetL4AutoChecksum, &Frame::L4AutoChecksumEnable,
         &Frame::IsL4AutoChecksumEnabled, &Frame::L4AutoChecksumGet, &ts::Frame::l4AutoChecksum},
        {"Frame.SetL4AutoLengthEnabled", &Frame::SetL4AutoLength, &Frame::L4AutoLengthEnable,
         &Frame::IsL4AutoLengthEnabled, &Frame::L4AutoLengthGet, &ts::Frame::l4AutoLength},
    };
    // Builds one reply rule per setter command, each refusing only its first call.
    std::string replies;
    for (const SwitchCase& c : cases) {
        replies += std::string(replies.empty() ? "" : ", ") + "\"" + c.command +
                   R"(": [{"error": "InvalidConfig", "message": "refused", "once": true}])";
    }
    start(R"({"replies": {)" + replies + "}}");
    Frame* f = stream()->FrameAdd();
    const Orvanta::RPC::RemoteId id = f->getRemoteId();
    auto remote = [&](bool ts::Frame::*field) {
        return server().onLoop([&] { return (*server().server().state().objects.get<ts::Frame>(id)).*field; });
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.command);
        // The first set is refused, and both getters stay false.
        EXPECT_EQ(ThrownText<API::ConfigError>([&] { (f->*c.set)(true); }), "Invalid config: refused");
        EXPECT_FALSE((f->*c.is)());
        EXPECT_FALSE((f->*c.get)());
        (f->*c.enable)(true);
        EXPECT_TRUE((f->*c.is)());
        EXPECT_TRUE((f->*c.get)());
        // The other setter name sends the same command, changes both getters and reaches the
        // server.
        EXPECT_TRUE(remote(c.remote));
        (f->*c.set)(false);
        EXPECT_FALSE((f->*c.get)());
        const std::vector<Json> sent = server().journal(c.command);
        // Three sends: the refused one, true, then false.
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(JournalArgs(sent[1]), (std::vector<std::string>{Id(*f), "1"}));
        EXPECT_EQ(JournalArgs(sent[2]), (std::vector<std::string>{Id(*f), "0"}));
        (f->*c.set)(true);
    }
    EXPECT_EQ(f->DescriptionGet(),
              "Frame: {\n"
              "  Contents: " + std::string(120, '0') + "\n"
              "  EnableL3AutoChecksum: 1\n"
              "  EnableL3AutoLength: 1\n"
              "  EnableL4AutoChecksum: 1\n"
              "  EnableL4AutoLength: 1\n"
              "}\n");
}

// A frame's clear sends Frame.ClearCounters with the frame's id.
TEST_F(StreamTest, FrameResultClearSendsItsCommand) {
    Frame* f = stream()->FrameAdd();
    f->ResultClear();
    EXPECT_EQ(Targets(server().journal("Frame.ClearCounters")), std::vector<std::string>{Id(*f)});
}

// ---- Release ------------------------------------------------------------------------

TEST_F(StreamTest, RemovingAStreamDestroysItsFramesFirstWithoutWaiting) {
    // Replies that never come in the test's time: a wait for them would
    // hang the test.
    start(R"({"replies": {"Frame.Destroy": {"code": 100, "delay_ms": 600000},
                          "Stream.Destroy": {"code": 100, "delay_ms": 600000}}})");
    KestrixPort* p = port();
    Stream* s = p->TxStreamAdd();
    Stream* other = p->TxStreamAdd();
    const std::string f1 = Id(*s->FrameAdd());
    const std::string f2 = Id(*s->FrameAdd());
    const std::string id = Id(*s);
    // Removal returns without waiting for the delayed replies, and the stream leaves the port's
    // list at once.
    p->TxStreamRemove(*s);
    EXPECT_EQ(p->TxStreamGet(), std::vector<Stream*>{other});
    ASSERT_TRUE(server().waitJournal("Stream.Destroy"));
    // The frames are destroyed in the order they were added, before the stream.
    EXPECT_EQ(commandsFrom(server(), "Frame.Destroy"),
              (std::vector<std::string>{"Frame.Destroy", "Frame.Destroy", "Stream.Destroy"}));
    EXPECT_EQ(Targets(server().journal("Frame.Destroy")), (std::vector<std::string>{f1, f2}));
    EXPECT_EQ(Targets(server().journal("Stream.Destroy")), std::vector<std::string>{id});
    // Stops the server while the delayed replies are still pending.
    server().stop();
}

TEST_F(StreamTest, DestroyingThePortReleasesStreamsAfterCapabilitiesAndDropsThemOnTheServer) {
    KestrixPort* p = port();
    Stream* s = p->TxStreamAdd();
    s->FrameAdd();
    // An HTTP client between the two streams, to show where it falls in the release order.
    p->ProtocolHttpClientAdd();
    Stream* second = p->TxStreamAdd();
    const std::string first = Id(*s), last = Id(*second);
    p->ServerGet()->PortDestroy(*p);
    ASSERT_TRUE(server().waitJournal("Port.Destroy"));
    // Release order: the frame, then both streams, then the HTTP client, and the port last.
    EXPECT_EQ(commandsFrom(server(), "Frame.Destroy"),
              (std::vector<std::string>{"Frame.Destroy", "Stream.Destroy", "Stream.Destroy", "HTTP.Client.Destroy",
                                        "Port.Destroy"}));
    EXPECT_EQ(Targets(server().journal("Stream.Destroy")), (std::vector<std::string>{first, last}));
    // Nothing of the port's streams or frames is left on the server.
    EXPECT_EQ(serverCount<ts::Stream>(server()), 0u);
    EXPECT_EQ(serverCount<ts::Frame>(server()), 0u);
}

// The server drops a port's streams and frames with the port, whatever the
// client sends.
TEST_F(StreamTest, TheServerDropsStreamsAndFramesWithTheirPort) {
    // Without these commands the client cannot destroy streams or frames one by one.
    start(R"({"remove_commands": ["Stream.Destroy", "Frame.Destroy"]})");
    KestrixPort* p = port();
    p->TxStreamAdd()->FrameAdd();
    p->TxStreamAdd();
    // Both streams exist on the server before the port goes.
    EXPECT_EQ(serverCount<ts::Stream>(server()), 2u);
    p->ServerGet()->PortDestroy(*p);
    ASSERT_TRUE(server().waitJournal("Port.Destroy"));
    // The port's removal took its streams and frames with it.
    EXPECT_EQ(serverCount<ts::Stream>(server()), 0u);
    EXPECT_EQ(serverCount<ts::Frame>(server()), 0u);
}

}  // namespace

// The simulated server's core, driven by the library's RPC client and by
// raw sockets: the scenario, the journal, and its behaviour towards broken
// clients.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "communication/ServerTypes.h"
#include "core/Errors.h"
#include "core/ServerState.h"
#include "core/TestServerFixture.h"
#include "core/WireCallSupport.h"
#include "rpc/Client.h"
#include "rpc/Serialize.h"
#include "tests/rpc/RawFrameClient.h"

namespace kestrix {
namespace testserver {
namespace {

using namespace std::chrono_literals;

// Names are unique per process and per call: the pid keeps parallel test processes apart, and the
// static counter keeps two calls in one process apart, so the second call ends in
// "-2-journal.jsonl" when given "journal.jsonl".
std::string TempPath(const std::string& name) {
    static int counter = 0;
    return ::testing::TempDir() + "testserver-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) +
           "-" + name;
}

// Reads the file line by line without line ends; a missing or empty file gives an empty vector,
// since the first getline already fails.
std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// ---- scenario -----------------------------------------------------------------------

class TestServerScenario : public TestServerFixture {};

// A removed command is left out of the command list and refused with code 101, UnknownCommand and
// its own name as the message, even though the scenario also gives it a fixed reply.
TEST_F(TestServerScenario, RemovedCommandsAreNeitherListedNorServed) {
    start(R"({"remove_commands": ["Server.GetMachineId", "Interface.GetSpeed"],
              "replies": {"Server.GetMachineId": {"payload": {"STRING": ["m"]}}}})");
    auto client = Connect(server());
    std::vector<std::string> expected;
    // The expected list is the default server's list in its own order minus the two removed names,
    // so removal must also keep the order.
    for (const std::string& name : TestServer(Options()).commandNames()) {
        if (name != "Server.GetMachineId" && name != "Interface.GetSpeed") expected.push_back(name);
    }
    EXPECT_EQ(client->do_send<RPC::Detail::GetCommands>({}), expected);
    EXPECT_FALSE(client->hasCommandImpl("Server.GetMachineId"));

    // A raw connection sends the request whatever the command list says, so the answer seen is the
    // server's own refusal.
    RawFrameClient raw(server().port());
    const Answer removed = Call(raw, "Server.GetMachineId");
    EXPECT_EQ(removed.code, 101);
    EXPECT_EQ(removed.errorNames(), std::vector<std::string>{"UnknownCommand"});
    EXPECT_EQ(removed.errorMessage(), "Server.GetMachineId");
}

// Both roles: each listener offers its role's commands, over one object
// store, so that ids made through one are never those of the other.
TEST_F(TestServerScenario, BothRolesListenApartOverOneWorld) {
    InProcessServer& both = start("{}", Role::Both);
    // The traffic port is read through onLoop, on the server's own loop, and must differ from
    // port(), the listener that offers the rendezvous commands.
    const unsigned short trafficPort = both.onLoop([&] { return both.server().trafficPort(); });
    ASSERT_NE(trafficPort, both.port());
    Options rendezvousOnly;
    rendezvousOnly.role = Role::Rendezvous;
    // The expected lists come from single-role servers built only for their names; they must
    // differ, or the loop below could not tell which listener answered.
    const std::vector<std::string> rendezvous = TestServer(rendezvousOnly).commandNames();
    const std::vector<std::string> traffic = TestServer(Options()).commandNames();
    ASSERT_NE(rendezvous, traffic);
    struct Case {
        unsigned short port;
        const std::vector<std::string>& offered;
    };
    for (const Case& c : {Case{both.port(), rendezvous}, Case{trafficPort, traffic}}) {
        SCOPED_TRACE(c.port);
        RPC::Client client(both.host(), c.port, 5);
        EXPECT_EQ(client.do_send<RPC::Detail::GetCommands>({}), c.offered);
    }
    // On the combined server, commandNames(Role::Traffic) gives the traffic list and
    // commandNames() without a role gives the rendezvous one, matching what each port offered.
    const auto counts = both.onLoop([&] {
        return std::make_pair(both.server().commandNames(Role::Traffic), both.server().commandNames());
    });
    EXPECT_EQ(counts, std::make_pair(traffic, rendezvous));
}

TEST_F(TestServerScenario, WithoutTheCommandListTheClientCannotConnect) {
    // Connect asks for the command list first, so without RPC.Server.GetCommands it throws with
    // UnknownCommand instead of returning a client.
    start(R"({"remove_commands": ["RPC.Server.GetCommands"]})");
    try {
        Connect(server());
        ADD_FAILURE() << "connected";
    } catch (const RPC::Exception& e) {
        EXPECT_EQ(e.getTypeNames(), std::vector<std::string>{"UnknownCommand"});
    }
}

TEST_F(TestServerScenario, FixedRepliesAreUsedInOrderThenTheSimulatedAnswer) {
    // Entries marked once are used up in order; the last entry without once then answers every
    // further call (code 42 twice), and once a command's entries are all used up the simulated
    // answer returns, as "Simulated" shows for Server.GetSeries.
    start(R"({"replies": {
        "Server.GetVersion": [
            {"payload": {"STRING": ["9.9"]}, "once": true},
            {"error": "BadIPv4Address", "message": "bad", "once": true},
            {"error": ["DomainError", "Unheard"], "once": true},
            {"code": 42}],
        "Server.GetSeries": {"payload": {"STRING": ["fixed"]}, "once": true},
        "RPC.Server.GetCommands": {"payload": {"STRING": ["Server.GetVersion"]}, "once": true}}})");
    // Connect takes the once reply of RPC.Server.GetCommands, which lists only Server.GetVersion,
    // so the client believes Server.GetSeries is missing.
    auto client = Connect(server());
    EXPECT_TRUE(client->hasCommandImpl("Server.GetVersion"));
    EXPECT_FALSE(client->hasCommandImpl("Server.GetSeries")) << "the fixed command list was not used";

    struct Expected {
        const char* command;
        int code;
        RecursiveAttribute payload;
    };
    // An error without a message sends an empty one, an error given as a list of names sends those
    // names as they are, and a bare code sends an empty LIST payload.
    const Expected sequence[] = {
        {"Server.GetVersion", 100, S({"9.9"})},
        {"Server.GetVersion", 101, L({S(Names("BadIPv4Address")), S({"bad"})})},
        {"Server.GetVersion", 101, L({S({"DomainError", "Unheard"}), S({""})})},
        {"Server.GetVersion", 42, L()},
        {"Server.GetVersion", 42, L()},
        {"Server.GetSeries", 100, S({"fixed"})},
        {"Server.GetSeries", 100, S({"Simulated"})},
    };
    RawFrameClient raw(server().port());
    for (const Expected& e : sequence) {
        const Answer answer = Call(raw, e.command);
        EXPECT_EQ(answer.code, e.code) << e.command;
        EXPECT_EQ(answer.payload, e.payload) << e.command;
    }
}

// With "payload": null the reply body is LIST[INT32 code] with no second element; the first entry
// is used once, then 102 answers every call.
TEST_F(TestServerScenario, FixedReplyWithANullPayloadHasTheCodeAlone) {
    start(R"({"replies": {"Server.GetVersion": [{"code": 100, "payload": null, "once": true},
                                                  {"code": 102, "payload": null}]}})");
    RawFrameClient raw(server().port());
    for (int code : {100, 102, 102}) {
        raw.sendRequest("Server.GetVersion", L());
        RPC::Testing::Frame frame;
        ASSERT_EQ(raw.readFrame(frame), RawFrameClient::Status::Ok);
        EXPECT_EQ(RPC::Deserialize(frame.body), L({I32({code})})) << code;
    }
}

// A fixed reply puts a command the server does not simulate into the command list; once it is used
// up, the call fails with TechnicalError saying the command is not simulated.
TEST_F(TestServerScenario, FixedRepliesOfAnUnsimulatedCommandListIt) {
    start(R"({"replies": {"Capture.GetCounters": {"payload": {"INT64": [500]}, "once": true}}})");
    auto client = Connect(server());
    EXPECT_TRUE(client->hasCommandImpl("Capture.GetCounters"));
    const Answer first = Call(*client, "Capture.GetCounters", L({I64({2})}));
    EXPECT_EQ(first.code, 100);
    EXPECT_EQ(first.payload, I64({500}));
    const Answer second = Call(*client, "Capture.GetCounters", L({I64({2})}));
    EXPECT_EQ(second.code, 101);
    EXPECT_EQ(second.errorNames(), Names("TechnicalError"));
    EXPECT_EQ(second.errorMessage(), "Capture.GetCounters is not simulated");
}

TEST_F(TestServerScenario, DelayedReplyLetsLaterRequestsPass) {
    // GetVersion waits 500 ms and the fixed GetSeries reply 1000 ms while GetType has no delay, so
    // the answers arrive as type, version, series although sent in the other order: a delay holds
    // back only its own reply.
    start(R"({"delays": {"Server.GetVersion": 500},
              "replies": {"Server.GetSeries": {"payload": {"STRING": ["late"]}, "delay_ms": 1000, "once": true}}})");
    RawFrameClient raw(server().port());
    const uint32_t version = raw.sendRequest("Server.GetVersion", L());
    const uint32_t series = raw.sendRequest("Server.GetSeries", L());
    const uint32_t type = raw.sendRequest("Server.GetType", L());
    std::vector<uint32_t> order;
    for (int i = 0; i < 3; ++i) {
        uint32_t id = 0;
        ASSERT_EQ(ReadAnswer(raw, &id).code, 100);
        order.push_back(id);
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{type, version, series}));
    EXPECT_EQ(server().journal().size(), 3u) << "requests are journaled when they arrive";
}

// A handler that holds its reply answers it inside the handler, after the
// handler (posted), or after setting a delay of its own; each answer comes
// after a later request's, and it does come.
TEST_F(TestServerScenario, HeldRepliesAreDelayedToo) {
    // The scenario's delays cover the first two commands; Test.HeldOwnDelay sets request.delay
    // itself, so each of the three ways is delayed by 200 ms.
    Options options = ScenarioOptions(R"({"delays": {"Test.HeldAtOnce": 200, "Test.HeldLater": 200}})");
    options.extraCommands = [](TestServer& s) {
        s.registerCommand("Test.HeldAtOnce", [](Request& request) {
            // The held answer is what the client sees, as the payload check below shows; the
            // handler's returned L() is not sent.
            request.hold().answer(S({"at once"}));
            return L();
        });
        s.registerCommand("Test.HeldLater", [&s](Request& request) {
            const HeldReply reply = request.hold();
            // post runs the lambda after the handler has returned; the HeldReply is captured by
            // value because the local one ends with the handler.
            s.post([reply] { reply.answer(S({"later"})); });
            return L();
        });
        s.registerCommand("Test.HeldOwnDelay", [](Request& request) {
            // Setting request.delay inside the handler gives the same 200 ms as a scenario delay
            // would.
            request.delay = std::chrono::milliseconds(200);
            request.hold().answer(S({"own delay"}));
            return L();
        });
    };
    start(std::move(options));
    const std::map<std::string, std::string> payloads = {
        {"Test.HeldAtOnce", "at once"}, {"Test.HeldLater", "later"}, {"Test.HeldOwnDelay", "own delay"}};
    for (const auto& entry : payloads) {
        SCOPED_TRACE(entry.first);
        // A fresh connection per command keeps one case's late answer from being read as the next
        // case's.
        RawFrameClient raw(server().port());
        const uint32_t held = raw.sendRequest(entry.first, L());
        const uint32_t type = raw.sendRequest("Server.GetType", L());
        std::vector<uint32_t> order;
        std::vector<Answer> answers;
        for (int i = 0; i < 2; ++i) {
            uint32_t id = 0;
            answers.push_back(ReadAnswer(raw, &id));
            order.push_back(id);
        }
        EXPECT_EQ(order, (std::vector<uint32_t>{type, held}));
        EXPECT_EQ(answers.at(1).code, 100);
        EXPECT_EQ(answers.at(1).payload, S({entry.second}));
    }
}

// With close_after 2 the third request on a connection is journaled and then the connection closes
// without an answer; a new connection counts again from zero.
TEST_F(TestServerScenario, CloseAfterEndsEachConnectionAtRequestNPlusOne) {
    start(R"({"close_after": 2})");
    RawFrameClient first(server().port());
    EXPECT_EQ(Call(first, "Server.GetVersion").code, 100);
    EXPECT_EQ(Call(first, "Server.GetSeries").code, 100);
    first.sendRequest("Server.GetType", L());
    RPC::Testing::Frame frame;
    EXPECT_EQ(first.readFrame(frame), RawFrameClient::Status::Closed);
    EXPECT_TRUE(server().waitJournal("Server.GetType")) << "the unanswered request is journaled";

    // Counted per connection.
    RawFrameClient second(server().port());
    EXPECT_EQ(Call(second, "Server.GetVersion").code, 100);
    EXPECT_EQ(Call(second, "Server.GetSeries").code, 100);
}

TEST_F(TestServerScenario, CloseAfterFailsTheClientsCallInFlight) {
    start(R"({"close_after": 1})");
    // Connect's command-list request counts as the first, so the next call finds the connection
    // closed and the client throws ConnectionError.
    auto client = Connect(server());  // its command-list request is the first
    EXPECT_THROW(client->do_send<cmd::GetCurrentTimestamp>({}), RPC::MessageProtocol::MessageClient::ConnectionError);

    // With close_after 0 even the command-list request closes the connection, so Connect itself
    // fails.
    start(R"({"close_after": 0})");
    EXPECT_ANY_THROW(Connect(server()));
}

// Each crafted reply is a compressed frame of a well-formed body: LIST[100,
// payload] with as many elements of the shape as fit in the size given.
TEST_F(TestServerScenario, HostileRepliesAreSmallFramesOfLargeBodies) {
    // The element counts follow from 400000 bytes: 100000 empty lists are 4 bytes each, 200000
    // ints or empty strings 2 bytes each; with 0 bytes the reply still holds one element, and even
    // an unsimulated command gets its hostile reply.
    start(R"({"hostile_replies": {"Server.GetVersion": {"shape": "empty_lists", "bytes": 400000},
                                   "Server.GetSeries": {"shape": "unpacked_ints", "bytes": 400000},
                                   "Server.GetType": {"shape": "empty_strings", "bytes": 400000},
                                   "Hostile.NotSimulated": {"shape": "empty_lists", "bytes": 0}}})");
    const struct {
        const char* command;
        RecursiveAttribute::Kind kind;
        std::size_t elements;
    } cases[] = {
        {"Server.GetVersion", RecursiveAttribute::Kind::LIST, 100000},
        {"Server.GetSeries", RecursiveAttribute::Kind::INT64, 200000},
        {"Server.GetType", RecursiveAttribute::Kind::STRING, 200000},
        {"Hostile.NotSimulated", RecursiveAttribute::Kind::LIST, 1},
    };
    RawFrameClient raw(server().port());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        raw.sendRequest(c.command, L());
        RPC::Testing::Frame frame;
        ASSERT_EQ(raw.readFrame(frame), RawFrameClient::Status::Ok);
        const RPC::Testing::Reply reply = RPC::Testing::DecodeReply(frame.body);
        EXPECT_EQ(reply.code, 100);
        EXPECT_EQ(reply.payload.kind(), c.kind);
        EXPECT_EQ(reply.payload.size(), c.elements);
        // Only the large replies are checked for compression: their wire body must be under a
        // hundredth of the decoded body, so under about 4000 bytes for a body of about 400000.
        if (c.elements > 1) {
            EXPECT_TRUE(frame.compressed());
            EXPECT_LT(frame.wireBody.size() * 100, frame.body.size());
        }
    }
    // Every element of a shape is the same.
    RPC::Testing::Frame frame;
    raw.sendRequest("Server.GetSeries", L());
    ASSERT_EQ(raw.readFrame(frame), RawFrameClient::Status::Ok);
    const RPC::Testing::Reply reply = RPC::Testing::DecodeReply(frame.body);
    const auto& numbers = reply.payload.checkedElements<long long>();
    EXPECT_EQ(std::vector<long long>(numbers.begin(), numbers.begin() + 3), (std::vector<long long>{7, 7, 7}));
}

TEST_F(TestServerScenario, SilentAfterJournalsLaterRequestsAndNeverAnswers) {
    start(R"({"silent_after": 1})");
    RawFrameClient first(server().port());
    EXPECT_EQ(Call(first, "Server.GetVersion").code, 100);
    first.sendRequest("Server.GetSeries", L());
    EXPECT_TRUE(server().waitJournal("Server.GetSeries")) << "the unanswered request is journaled";
    RPC::Testing::Frame frame;
    // The 300 ms wait only shows that no answer came in that time; the journal check above shows
    // the request did arrive.
    EXPECT_EQ(first.readFrame(frame, std::chrono::milliseconds(300)), RawFrameClient::Status::Timeout)
        << "no reply, and the connection stays open";

    // Counted per connection; 0 answers nothing at all.
    RawFrameClient second(server().port());
    EXPECT_EQ(Call(second, "Server.GetVersion").code, 100);
    // With silent_after 0 not even the command-list request is answered, so only a raw client can
    // watch it go unanswered.
    start(R"({"silent_after": 0})");
    RawFrameClient third(server().port());
    third.sendRequest("RPC.Server.GetCommands", L());
    EXPECT_TRUE(server().waitJournal("RPC.Server.GetCommands"));
    EXPECT_EQ(third.readFrame(frame, std::chrono::milliseconds(300)), RawFrameClient::Status::Timeout);
}

// Each bad scenario must make the TestServer constructor throw runtime_error whose text contains
// the given part, which names where the mistake is, such as "delays.X"; matching is by substring,
// so some cases leave out the "scenario: " prefix.
TEST(TestServerScenarioFile, MistakesAreRefusedWithTheirPlace) {
    struct Case {
        const char* json;
        const char* message;
    };
    // 4294967296 is 2^32, one past the largest 32-bit unsigned value; the last three cases show
    // that delays, remove_commands and replies refuse command names the server does not register.
    const Case cases[] = {
        {"{", "scenario: file: json:"},
        {R"({"bogus": 1})", R"(top level: unknown key "bogus")"},
        {R"({"replies": {"X": {"error": "NoSuchError"}}})", R"(no server error named "NoSuchError")"},
        {R"({"replies": {"X": {"error": "BadFilter", "code": 100}}})", "replies.X: \"error\" excludes"},
        {R"({"replies": {"X": [{"payload": {"FLOAT": []}}]}})", "replies.X.payload: json: unknown tree kind FLOAT"},
        {R"({"replies": {"X": {"code": 100, "message": "m"}}})", R"("message" belongs to "error")"},
        {R"({"delays": {"X": -1}})", "delays.X: negative delay"},
        {R"({"close_after": "2"})", "close_after: json: not an integer"},
        {R"({"silent_after": -1})", "silent_after: negative count"},
        {R"({"omit_counters": {"Stream": 170}})", "omit_counters.Stream: json: not an array"},
        {R"({"omit_counters": {"Stream": [4294967296]}})", "omit_counters.Stream: counter id out of range"},
        {R"({"identity": {"version": 3}})", "identity.version: json: not a string"},
        {R"({"identity": {"name": "x"}})", R"(identity: unknown key "name")"},
        {R"({"inventory": [{"users": [[], []]}]})", "inventory[0].users: more user lists than logical interfaces"},
        {R"({"inventory": [{"id": 4, "interfaces": [4]}]})", "scenario: inventory: remote id 4 is already in use"},
        {R"({"server_id": 2, "inventory": [{"id": 2}]})", "scenario: inventory: remote id 2 is already in use"},
        {R"({"hostile_replies": {"X": {"shape": "huge", "bytes": 1}}})",
         R"(scenario: hostile_replies.X.shape: unknown shape "huge")"},
        {R"({"hostile_replies": {"X": {"shape": "empty_lists", "bytes": -1}}})",
         "scenario: hostile_replies.X.bytes: negative size"},
        {R"({"hostile_replies": {"X": {"shape": "empty_lists", "size": 1}}})",
         R"(scenario: hostile_replies.X: unknown key "size")"},
        // Command names the server does not register.
        {R"({"delays": {"Port.Create": 1, "Port.Craete": 2000}})", R"(scenario: delays: unknown command "Port.Craete")"},
        {R"({"remove_commands": ["Server.GetVersion", "Server.GetVersoin"]})",
         R"(scenario: remove_commands: unknown command "Server.GetVersoin")"},
        {R"({"replies": {"Server.GetVersion": [], "X.Y": []}})", R"(scenario: replies: unknown command "X.Y")"},
    };
    for (const Case& c : cases) {
        try {
            // Only the TestServer constructor runs, so the refusal must come from reading the
            // scenario.
            TestServer server(ScenarioOptions(c.json));
            ADD_FAILURE() << c.json << ": accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.json << ": " << e.what();
        }
    }
}

// ---- journal -------------------------------------------------------------------------

TEST(TestServerJournal, FileHoldsOneLinePerRequestInTheTreeForm) {
    // Setting journalPath makes the server write each request as one JSON line to this file
    // besides keeping it in memory, with keys in the order args, command, id.
    const std::string path = TempPath("journal.jsonl");
    Options options;
    options.journalPath = path;
    {
        InProcessServer server(options);
        RawFrameClient raw(server.port());
        // Without arguments the request's args are journaled as an empty LIST, as the first
        // expected line shows.
        const uint32_t id1 = raw.sendRequest("RPC.Server.GetCommands");
        ReadAnswer(raw);
        const uint32_t id2 = raw.sendRequest(
            "Server.GetVersion", L({S({std::string("a\xff\0b", 4)}), I32({1, -2}), I64({1LL << 40}), D({0.5}), L({L()})}));
        ReadAnswer(raw);
        // A body that is a value tree but not a request is journaled with its args and a null
        // command; a body that is no value tree gets null for both.
        const uint32_t id3 = raw.sendBody(RPC::Serialize(I32({5})));
        ReadAnswer(raw);
        const uint32_t id4 = raw.sendBody("\x08");  // not a value tree
        ReadAnswer(raw);

        // id() builds the end of each line, so the ids the client chose are compared exactly.
        const auto id = [](uint32_t n) { return ", \"id\": " + std::to_string(n) + "}"; };
        const std::vector<std::string> lines = ReadLines(path);
        const std::vector<std::string> expected = {
            R"({"args": {"LIST": []}, "command": "RPC.Server.GetCommands")" + id(id1),
            R"({"args": {"LIST": [{"STRING": ["a\udcff\u0000b"]}, {"INT32": [1, -2]}, {"INT64": [1099511627776]}, )"
            R"({"DOUBLE": [0.5]}, {"LIST": [{"LIST": []}]}]}, "command": "Server.GetVersion")" + id(id2),
            R"({"args": {"INT32": [5]}, "command": null)" + id(id3),
            R"({"args": null, "command": null)" + id(id4),
        };
        EXPECT_EQ(lines, expected) << "written while the server runs";
        // The in-memory journal must dump to exactly the file's lines, in the same order.
        const std::vector<Json> kept = server.journal();
        ASSERT_EQ(kept.size(), lines.size());
        for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i].dump(), lines[i]);
    }
    // Removed only after the block, once the server it belonged to has been destroyed.
    std::remove(path.c_str());
}

// ---- broken clients --------------------------------------------------------------------

std::string Header(uint8_t version, uint8_t flags, uint16_t options, uint32_t id, uint32_t length) {
    // The 12-byte header is big-endian: version, flags, a 16-bit options field, then the 32-bit id
    // and length, so length 20 gives 0, 0, 0, 20 as the last four bytes; the cases show the length
    // counts the header too, since Header(..., 20) plus 8 bytes is 20 bytes.
    const unsigned char b[12] = {version,
                                 flags,
                                 static_cast<unsigned char>(options >> 8),
                                 static_cast<unsigned char>(options),
                                 static_cast<unsigned char>(id >> 24),
                                 static_cast<unsigned char>(id >> 16),
                                 static_cast<unsigned char>(id >> 8),
                                 static_cast<unsigned char>(id),
                                 static_cast<unsigned char>(length >> 24),
                                 static_cast<unsigned char>(length >> 16),
                                 static_cast<unsigned char>(length >> 8),
                                 static_cast<unsigned char>(length)};
    return std::string(reinterpret_cast<const char*>(b), sizeof b);
}

class TestServerRobustness : public TestServerFixture {};

TEST_F(TestServerRobustness, BrokenFramesEndOnlyTheirOwnConnection) {
    struct Case {
        const char* label;
        std::string bytes;
        bool serverCloses;  // otherwise the test hangs up itself
    };
    // A fixed seed makes the noise the same on every run, so a failure can be repeated.
    std::mt19937 random(4);
    std::string noise(256, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    // The first five are refused at once: version 2, a nonzero options field, a length under the
    // 12-byte header or over 104857600, and a body marked compressed by flag 1 that is no zlib
    // data; the last two leave the server waiting for more bytes, so the test hangs up itself.
    const Case cases[] = {
        {"version 2", Header(2, 0, 0, 1, 20) + std::string(8, 'x'), true},
        {"options set", Header(1, 0, 1, 1, 12), true},
        {"length below the header", Header(1, 0, 0, 1, 5), true},
        {"length above the limit", Header(1, 0, 0, 1, 104857601), true},
        {"body is no zlib stream", Header(1, 1, 0, 1, 20) + std::string(8, '\x55'), true},
        {"noise", noise, false},
        {"frame cut short", Header(1, 0, 0, 1, 100) + std::string(20, 'x'), false},
    };
    // One client connected before all cases must keep working after each broken connection,
    // showing the damage stays with that connection.
    auto client = Connect(server());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        {
            // The raw connection closes at the end of this block, before the check call.
            RawFrameClient raw(server().port());
            raw.sendBytes(c.bytes);
            if (c.serverCloses) {
                EXPECT_EQ(raw.waitClosed(), RawFrameClient::Status::Closed);
            }
        }
        const Answer answer = Call(*client, "Server.GetVersion");
        EXPECT_EQ(answer.code, 100);
        // "2.24.0" is the version the simulated server reports by default.
        EXPECT_EQ(answer.payload, S({"2.24.0"}));
    }
}

TEST_F(TestServerRobustness, BodiesThatAreNoRequestAreAnsweredAndTheConnectionGoesOn) {
    // Undecodable bytes, a bare INT32, a LIST without its arguments, a command given as INT32, and
    // two command names in one STRING each fail to make a request.
    const std::string cases[] = {
        std::string("\xff\xff", 2),
        RPC::Serialize(I32({5})),
        RPC::Serialize(L({S({"Server.GetVersion"})})),
        RPC::Serialize(L({I32({1}), L()})),
        RPC::Serialize(L({S({"a", "b"}), L()})),
    };
    RawFrameClient raw(server().port());
    for (const std::string& body : cases) {
        const uint32_t id = raw.sendBody(body);
        uint32_t replyId = 0;
        const Answer answer = ReadAnswer(raw, &replyId);
        // The answer must carry the malformed body's id so a client can match it to what it sent.
        EXPECT_EQ(replyId, id);
        ASSERT_EQ(answer.code, 101);
        EXPECT_EQ(answer.errorNames(), Names("TechnicalError"));
        EXPECT_EQ(answer.errorMessage().rfind("malformed request: ", 0), 0u) << answer.errorMessage();
        EXPECT_EQ(Call(raw, "Server.GetVersion").code, 100);
    }
    // Only the five real calls count here; the malformed bodies are not journaled under that
    // command name.
    EXPECT_EQ(server().journal("Server.GetVersion").size(), std::size(cases));
}

// ---- refusals ------------------------------------------------------------------------

// Past 256 bytes a refusal's message keeps its first bytes, never half a
// UTF-8 sequence, and tells its whole length.
TEST(TestServerRefusal, LongMessagesAreCutAtTheStartOfACharacter) {
    // RefusalMessage keeps up to 256 bytes; beyond that it cuts at 256, steps back over UTF-8
    // continuation bytes to the start of a character and adds the whole size, so 255 bytes plus a
    // two-byte character plus one byte cuts at 255 and says 258 bytes.
    const auto a = [](std::size_t n) { return std::string(n, 'a'); };
    const std::pair<std::string, std::string> cases[] = {
        {a(256), a(256)},
        {a(257), a(256) + "... (257 bytes)"},
        {a(256) + "\xc3\xa9", a(256) + "... (258 bytes)"},
        {a(255) + "\xc3\xa9" "b", a(255) + "... (258 bytes)"},
        {a(254) + "\xe2\x82\xac", a(254) + "... (257 bytes)"},
        {a(253) + "\xf0\x9f\x92\x80" "b", a(253) + "... (258 bytes)"},
        // No UTF-8 at all: at most three bytes back.
        {std::string(300, '\x80'), std::string(253, '\x80') + "... (300 bytes)"},
    };
    for (const auto& c : cases) EXPECT_EQ(RefusalMessage(c.first), c.second) << c.first.size();
}

// A refusal that repeats a huge argument stays small, whichever way the
// handler refuses, and the connection goes on.
TEST_F(TestServerScenario, RefusalsOfHugeArgumentsQuoteTheirStart) {
    // The three handlers refuse by raising a server error, by failing a held reply, and by
    // throwing a standard exception, which reaches the client as TechnicalError with "Test.Throw:
    // " before the text.
    Options options;
    options.extraCommands = [](TestServer& s) {
        s.registerCommand("Test.Refuse", [](Request& request) -> RecursiveAttribute {
            Raise<Orvanta::Communication::BadFilter>(request.args.text(0));
        });
        s.registerCommand("Test.RefuseHeld", [](Request& request) {
            Orvanta::Communication::BadFilter error;
            error.setMessage(request.args.text(0));
            request.hold().fail(error);
            return L();
        });
        s.registerCommand("Test.Throw", [](Request& request) -> RecursiveAttribute {
            throw std::runtime_error(request.args.text(0));
        });
    };
    start(std::move(options));
    // huge is 5 + 2^20 = 1048581 ASCII bytes, so every cut falls at exactly 256 bytes; the other
    // messages grow by the 12 bytes of "Test.Throw: " and the 5 of "Test.", giving 1048593 and
    // 1048586.
    const std::string huge = "host " + std::string(1 << 20, 'h');
    const std::string start = huge.substr(0, 256);
    struct Case {
        std::string command;
        std::vector<std::string> names;
        std::string message;
    };
    const Case cases[] = {
        {"Test.Refuse", Names("BadFilter"), start + "... (1048581 bytes)"},
        {"Test.RefuseHeld", Names("BadFilter"), start + "... (1048581 bytes)"},
        {"Test.Throw", Names("TechnicalError"), ("Test.Throw: " + huge).substr(0, 256) + "... (1048593 bytes)"},
        {"Test." + huge, {"UnknownCommand"}, ("Test." + huge).substr(0, 256) + "... (1048586 bytes)"},
    };
    RawFrameClient raw(server().port());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.substr(0, 20));
        // An unknown command is refused with its name as the message, so even a one-megabyte name
        // is cut to 256 bytes.
        const Answer answer = Call(raw, c.command, L({S({huge})}));
        ASSERT_EQ(answer.code, 101);
        EXPECT_EQ(answer.errorNames(), c.names);
        EXPECT_EQ(answer.errorMessage(), c.message);
        // A simulated answer after each refusal shows the connection still works after sending and
        // refusing a megabyte.
        EXPECT_EQ(Call(raw, "Server.GetType").payload, S({"KestrixServer Simulated"}));
    }
}

TEST(TestServerShutdown, StopEndsConnectionsAndDropsPendingReplies) {
    // The 60-second delay keeps the GetVersion reply pending when stop is called, so stop must
    // drop it instead of waiting.
    InProcessServer server(ScenarioOptions(R"({"delays": {"Server.GetVersion": 60000}})"));
    RawFrameClient raw(server.port());
    auto client = Connect(server);
    raw.sendRequest("Server.GetVersion", L());
    // Waiting for the journal entry makes sure the request reached the server before stop.
    ASSERT_TRUE(server.waitJournal("Server.GetVersion"));
    server.stop();
    EXPECT_EQ(raw.waitClosed(), RawFrameClient::Status::Closed);
    // A null error() means stopping with a pending reply and a connected client recorded no
    // failure.
    EXPECT_EQ(server.error(), nullptr);
}

}  // namespace
}  // namespace testserver
}  // namespace kestrix

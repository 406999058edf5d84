// Modifiers of streams and frames end to end against the simulated server:
// field modifiers (creation gate, read-backs, one per frame), frame and
// stream size modifiers (size checks, pushes into the frames, how a failed
// push is undone) and timing modifiers, with the requests each sends.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/core/Exception.h"
#include "api/core/Proxy.h"
#include "api/port/KestrixPort.h"
#include "api/server/KestrixServer.h"
#include "api/stream/AbstractModifier.h"
#include "api/stream/Frame.h"
#include "api/stream/FrameFieldModifier.h"
#include "api/stream/FrameSizeModifier.h"
#include "api/stream/Stream.h"
#include "api/stream/StreamSizeModifier.h"
#include "api/stream/TimingModifier.h"
#include "communication/Exceptions.h"
#include "support/ServerTestSupport.h"
#include "tests/testserver/areas/stream/StreamObjects.h"
#include "tests/testserver/core/ServerState.h"

namespace {

using namespace srvtest;
using API::Frame;
using API::KestrixPort;
using API::Stream;
namespace ts = kestrix::testserver;

// One journal entry as "Command(arg,arg)": each argument's values joined by
// ",", arguments by " ".
std::string Line(const Json& entry) {
    // Builds "command(" and then appends each argument in args.LIST, with a space between
    // arguments. For example, a command X whose arguments hold INT32 [1,2] and STRING ["a"]
    // becomes "X(1,2 a)". An argument with none of the three kinds adds only its separator.
    std::string line = entry["command"].asString() + "(";
    bool firstArg = true;
    for (const Json& node : entry["args"]["LIST"].asArray()) {
        if (!firstArg) line += " ";
        firstArg = false;
        std::string text;
        // Kinds are visited in this fixed order. A node holding several kinds therefore lists its
        // INT64 values first, then INT32, then STRING, whatever their order in the JSON. Any other
        // kind is ignored.
        for (const char* kind : {"INT64", "INT32", "STRING"}) {
            if (!node.has(kind)) continue;
            for (const Json& v : node[kind].asArray()) {
                if (!text.empty()) text += ",";
                // Strings go in unquoted and numbers go in through asInt, so the text "5" and the
                // number 5 give the same line. The expected lines in the tests are written in this
                // flat form.
                text += v.type() == Json::Type::String ? v.asString() : std::to_string(v.asInt());
            }
        }
        line += text;
    }
    return line + ")";
}

// Runs call and returns the message of an E it throws. Any other std::exception comes back
// prefixed with "unexpected exception: ", and a normal return gives "no exception". The tests
// compare this text, so a wrong exception type or a missing throw shows as a mismatch instead of
// ending the test. Exceptions not derived from std::exception still propagate.
template <class E>
std::string ThrownText(const std::function<void()>& call) {
    try {
        call();
    } catch (const E& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("unexpected exception: ") + e.what();
    }
    return "no exception";
}

// Fixture that reaches the simulated server through one lazily created port. Its only state is
// port_ and mark_, and restart() resets the port.
class ModifierTest : public ConnectionTest {
protected:
    KestrixPort* port() {
        // The first call connects and creates port "trunk-1-1". Later calls reuse the cached
        // pointer until restart() clears it.
        if (!port_) port_ = connect(server())->PortCreate("trunk-1-1");
        return port_;
    }
    // Each call adds a new transmit stream, so frame() also gives each frame its own new stream.
    // Tests that need several frames on one stream call FrameAdd on a single stream() result.
    Stream* stream() { return port()->TxStreamAdd(); }
    Frame* frame() { return stream()->FrameAdd(); }
    // A new server with that scenario, and a new connection to it.
    void restart(const std::string& scenario) {
        // The old root is released and port_ is cleared before the new start. The next port() call
        // then creates the port on the new server instead of returning a pointer made on the
        // previous connection.
        releaseRoot();
        port_ = nullptr;
        start(scenario);
    }

    // Starts counting requests from here.
    void mark() { mark_ = server().journal().size(); }
    // The requests since mark(), as Line() writes them.
    std::vector<std::string> sent() {
        // The journal is copied once, and only entries from mark_ onward are formatted. If mark_
        // is at or past the end, the result is empty, which matches Lines({}).
        const std::vector<Json> all = server().journal();
        std::vector<std::string> lines;
        for (std::size_t i = mark_; i < all.size(); ++i) lines.push_back(Line(all[i]));
        return lines;
    }
    // The line that each maximum-MDL query for the test port produces. It calls port(), so it also
    // creates the port if none exists yet.
    std::string mdlArg() { return "Port.GetMaximumMDL(" + Id(*port()) + ")"; }

    // Looks up the client frame's remote id in the server's object table, on the server loop. The
    // lambda captures id by reference and relies on onLoop returning only after the lambda has
    // produced its value. The cast yields null when the object under that id is not a ts::Frame.
    std::shared_ptr<ts::Frame> serverFrame(const Frame& f) {
        const Orvanta::RPC::RemoteId id = f.getRemoteId();
        return server().onLoop([&] { return std::dynamic_pointer_cast<ts::Frame>(server().server().state().objects.find(id)); });
    }
    // Same lookup as serverFrame, but for a stream's server-side state.
    std::shared_ptr<ts::Stream> serverStream(const Stream& s) {
        const Orvanta::RPC::RemoteId id = s.getRemoteId();
        return server().onLoop(
            [&] { return std::dynamic_pointer_cast<ts::Stream>(server().server().state().objects.find(id)); });
    }
    // The size setting the server holds for a frame, as "Kind(values)".
    std::string serverSize(const Frame& f) {
        // Precondition: the frame must exist on the server, because remote is dereferenced inside
        // the loop. Example: a growing setting with 60, 1514, 5 and 1 reads
        // "Growing(60,1514,5,1)". Tests compare this with clientSize, where "()" means no
        // modifier.
        auto remote = serverFrame(f);
        return server().onLoop([&] {
            std::string text = remote->sizeModifier + "(";
            for (std::size_t i = 0; i < remote->sizeValues.size(); ++i) {
                // The comma goes before every value except the first.
                text += (i ? "," : "") + std::to_string(remote->sizeValues[i]);
            }
            return text + ")";
        });
    }
    // The size setting the client's frame-level modifier holds, in the form
    // of serverSize.
    static std::string clientSize(const Frame& f) {
        // Growing is tried before random. Values are written in the order the server keeps them
        // (minimum, maximum, step, iteration) so the two strings compare equal.
        if (const API::FrameSizeModifierGrowing* g = f.ModifierSizeGrowingGet()) {
            return "Growing(" + std::to_string(g->MinimumGet()) + "," + std::to_string(g->MaximumGet()) + "," +
                   std::to_string(g->StepGet()) + "," + std::to_string(g->IterationGet()) + ")";
        }
        if (const API::FrameSizeModifierRandom* r = f.ModifierSizeRandomGet()) {
            return "Random(" + std::to_string(r->MinimumGet()) + "," + std::to_string(r->MaximumGet()) + ")";
        }
        return "()";
    }
    // The ids of the server's field modifiers, in id order.
    std::vector<std::string> serverFieldModifiers() {
        // Filters every server object by its kind name and renders each id through toString. The
        // tests splice these ids into expected journal lines, so they depend on toString matching
        // how Line() renders an id argument.
        return server().onLoop([&] {
            std::vector<std::string> ids;
            for (const auto& object : server().server().state().objects.all<ts::Object>()) {
                if (std::string(object->kind()) == "FieldModifier") ids.push_back(object->id().toString());
            }
            return ids;
        });
    }

private:
    // Null until port() first runs, and null again after restart().
    KestrixPort* port_ = nullptr;
    // Journal index where sent() starts; 0 until mark() is called.
    std::size_t mark_ = 0;
};

// Turns a brace list into a vector so it can be compared with sent(). Lines({}) is the empty
// vector, meaning no requests.
std::vector<std::string> Lines(std::initializer_list<std::string> lines) { return lines; }

}  // namespace

namespace {

// ---- Field modifiers ------------------------------------------------------------------

TEST_F(ModifierTest, AnIncrementalFieldModifierReadsEverySettingBackAtCreation) {
    // The port, stream and frame are created before mark(), so their requests are left out of
    // sent().
    Frame* f = frame();
    mark();
    // Creation is one Add request followed by six reads in a fixed order: offset, length, initial
    // value, minimum, maximum, step.
    API::FrameFieldModifierIncremental* m = f->ModifierFieldIncrementalAdd();
    // ASSERT stops the test before indexing [0] if the server holds no modifier.
    ASSERT_EQ(serverFieldModifiers().size(), 1u);
    const std::string id = serverFieldModifiers()[0];
    EXPECT_EQ(sent(), Lines({"FrameModifier.AddIncrementalFieldModifier(" + Id(*f) + ")",
                             "FrameModifier.GetFieldModifierOffset(" + id + ")",
                             "FrameModifier.GetFieldModifierLength(" + id + ")",
                             "FrameModifier.GetFieldModifierInitialValue(" + id + ")",
                             "FrameModifier.GetFieldModifierMinimumValue(" + id + ")",
                             "FrameModifier.GetFieldModifierMaximumValue(" + id + ")",
                             "FrameModifier.GetFieldModifierValueStep(" + id + ")"}));
    EXPECT_EQ(m->FrameGet(), f);
    EXPECT_EQ(f->ModifierFieldIncrementalGet(), std::vector<API::FrameFieldModifierIncremental*>{m});
    EXPECT_TRUE(f->ModifierFieldRandomGet().empty());
    // The generic getter returns the same object under the base type.
    EXPECT_EQ(f->ModifierFieldGet<API::FrameFieldModifier>(), m);
    // The values shown are the server's defaults, read back at creation, with their keys in
    // alphabetical order.
    EXPECT_EQ(m->DescriptionGet(),
              "FrameFieldModifierIncremental: {\n"
              "  Initial value: 0\n"
              "  Length: 2\n"
              "  Maximum value: 65535\n"
              "  Minimum value: 0\n"
              "  Offset: 56\n"
              "  Step: 1\n"
              "}\n");
}

TEST_F(ModifierTest, ARandomFieldModifierReadsFourSettingsBack) {
    Frame* f = frame();
    mark();
    // Unlike the incremental kind, a random modifier has no initial value or step, so only four
    // reads follow the Add.
    API::FrameFieldModifierRandom* m = f->ModifierFieldRandomAdd();
    // at(0) throws rather than reading past the end if no modifier was made.
    const std::string id = serverFieldModifiers().at(0);
    EXPECT_EQ(sent(), Lines({"FrameModifier.AddRandomFieldModifier(" + Id(*f) + ")",
                             "FrameModifier.GetFieldModifierOffset(" + id + ")",
                             "FrameModifier.GetFieldModifierLength(" + id + ")",
                             "FrameModifier.GetFieldModifierMinimumValue(" + id + ")",
                             "FrameModifier.GetFieldModifierMaximumValue(" + id + ")"}));
    EXPECT_EQ(f->ModifierFieldRandomGet(), std::vector<API::FrameFieldModifierRandom*>{m});
    EXPECT_TRUE(f->ModifierFieldIncrementalGet().empty());
    EXPECT_EQ(m->DescriptionGet(),
              "FrameFieldModifierRandom: {\n"
              "  Length: 2\n"
              "  Maximum value: 65535\n"
              "  Minimum value: 0\n"
              "  Offset: 56\n"
              "}\n");
}

// Each case removes one Add command from a fresh server and expects the matching Add call to fail.
TEST_F(ModifierTest, FieldModifiersNeedTheServersCreateCommand) {
    struct Case {
        const char* command;
        std::function<void(Frame&)> add;
    };
    const Case cases[] = {
        {"FrameModifier.AddIncrementalFieldModifier", [](Frame& f) { f.ModifierFieldIncrementalAdd(); }},
        {"FrameModifier.AddRandomFieldModifier", [](Frame& f) { f.ModifierFieldRandomAdd(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Builds the scenario {"remove_commands": ["<command>"]}. Restarting for each case keeps
        // the cases from sharing server state.
        restart(std::string(R"({"remove_commands": [")") + c.command + "\"]}");
        Frame* f = stream()->FrameAdd();
        mark();
        // The refusal is a thrown UnsupportedFeature, and no request follows mark().
        EXPECT_EQ(ThrownText<API::UnsupportedFeature>([&] { c.add(*f); }),
                  "Feature not supported by Kestrix server: Frame Field Modifiers");
        EXPECT_EQ(sent(), Lines({}));
        // After the refusal the frame holds no field modifier.
        EXPECT_EQ(f->ModifierFieldGet<API::FrameFieldModifier>(), nullptr);
    }
}

TEST_F(ModifierTest, AFrameRefusesASecondFieldModifierOfEitherKind) {
    using Add = std::function<API::FrameFieldModifier*(Frame&)>;
    const Add incremental = [](Frame& f) { return f.ModifierFieldIncrementalAdd(); };
    const Add random = [](Frame& f) { return f.ModifierFieldRandomAdd(); };
    // All four ordered pairs are covered, so the one-modifier limit is checked across kinds, not
    // only within one kind.
    const std::pair<Add, Add> cases[] = {{incremental, incremental}, {incremental, random}, {random, incremental},
                                         {random, random}};
    for (const auto& c : cases) {
        // Each case gets a fresh stream and frame, because the first add of each case must
        // succeed.
        Frame* f = frame();
        API::FrameFieldModifier* first = c.first(*f);
        mark();
        // If no exception comes, ADD_FAILURE records a failure but the checks below still run.
        try {
            c.second(*f);
            ADD_FAILURE() << "no exception";
        } catch (const Orvanta::Communication::UnsupportedConfig& e) {
            // what() gives the type name, getMessage() carries the text, and getTypeNames() lists
            // the chain from the most general type down.
            EXPECT_EQ(std::string(e.what()), "UnsupportedConfig");
            EXPECT_EQ(e.getMessage(), "Multiple Frame Field Modifiers");
            EXPECT_EQ(e.getTypeNames(), (std::vector<std::string>{"DomainError", "ConfigError", "UnsupportedConfig"}));
        }
        // The second add is refused without any request, and the first modifier stays in place.
        EXPECT_EQ(sent(), Lines({}));
        EXPECT_EQ(f->ModifierFieldGet<API::FrameFieldModifier>(), first);
    }
}

TEST_F(ModifierTest, DestroyingAFieldModifierSendsItsDestroyOnceAndFreesTheSlot) {
    Frame* f = frame();
    API::FrameFieldModifierIncremental* m = f->ModifierFieldIncrementalAdd();
    // weak observes the modifier, so its destruction can be seen without touching a freed pointer.
    proxy::Proxy<API::FrameFieldModifierIncremental> weak(m);
    const std::string id = serverFieldModifiers().at(0);
    mark();
    // Either Destroy releases whatever field modifier the frame holds.
    f->ModifierFieldRandomDestroy(*reinterpret_cast<API::FrameFieldModifierRandom*>(m));
    // The proxy reads null once the modifier object has been destroyed.
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_TRUE(f->ModifierFieldIncrementalGet().empty());
    f->ModifierFieldIncrementalDestroy(*m);  // nothing held: nothing happens
    // The destroy request is awaited in the journal before sent() is read, so the check does not
    // depend on when the request arrives.
    ASSERT_TRUE(server().waitJournal("FrameModifier.DestroyFieldModifier", 1));
    // Two Destroy calls produce one request, because the second call found the slot empty.
    EXPECT_EQ(sent(), Lines({"FrameModifier.DestroyFieldModifier(" + id + ")"}));
    EXPECT_EQ(serverFieldModifiers(), std::vector<std::string>{});
    // The freed slot accepts a modifier of the other kind.
    API::FrameFieldModifierRandom* again = f->ModifierFieldRandomAdd();
    EXPECT_EQ(f->ModifierFieldRandomGet(), std::vector<API::FrameFieldModifierRandom*>{again});
}

TEST_F(ModifierTest, AReleasedFrameSendsItsDestroyBeforeItsFieldModifiers) {
    Stream* s = stream();
    Frame* f = s->FrameAdd();
    f->ModifierFieldRandomAdd();
    const std::string frameId = Id(*f);
    const std::string id = serverFieldModifiers().at(0);
    mark();
    // Releasing the frame also releases its field modifier.
    s->FrameDestroy(*f);
    ASSERT_TRUE(server().waitJournal("FrameModifier.DestroyFieldModifier", 1));
    // The frame's destroy request comes before its modifier's destroy request.
    EXPECT_EQ(sent(), Lines({"Frame.Destroy(" + frameId + ")", "FrameModifier.DestroyFieldModifier(" + id + ")"}));
}

// readsBefore counts the reads that succeed before the failing one. The incremental order is
// offset, length, initial value, minimum, maximum, step, so step has 5 reads before it. The random
// order is offset, length, minimum, maximum, so maximum has 3.
TEST_F(ModifierTest, AFailedReadAfterCreationDestroysTheNewFieldModifier) {
    struct Case {
        const char* failing;
        std::function<void(Frame&)> add;
        std::size_t readsBefore;
    };
    const Case cases[] = {
        {"FrameModifier.GetFieldModifierOffset", [](Frame& f) { f.ModifierFieldIncrementalAdd(); }, 0},
        {"FrameModifier.GetFieldModifierValueStep", [](Frame& f) { f.ModifierFieldIncrementalAdd(); }, 5},
        {"FrameModifier.GetFieldModifierMaximumValue", [](Frame& f) { f.ModifierFieldRandomAdd(); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        // The failing read answers with a TechnicalError once, so only the first such request on
        // the new server fails.
        restart(std::string(R"({"replies": {")") + c.failing +
              R"(": {"error": "TechnicalError", "message": "lost", "once": true}}})");
        Frame* f = stream()->FrameAdd();
        mark();
        // The error surfaces from the Add call itself.
        EXPECT_EQ(ThrownText<API::TechnicalError>([&] { c.add(*f); }), "Technical error: lost");
        ASSERT_TRUE(server().waitJournal("FrameModifier.DestroyFieldModifier", 1));
        const std::vector<std::string> lines = sent();
        // The lines are the Add, the reads before, the failing read and the destroy. For the step
        // case that is 1 + 5 + 1 + 1 = 8 = readsBefore + 3.
        ASSERT_EQ(lines.size(), c.readsBefore + 3);
        // Index 0 is the Add, so the failing read sits at readsBefore + 1. Only the command name
        // before "(" is compared.
        EXPECT_EQ(lines[c.readsBefore + 1].substr(0, lines[c.readsBefore + 1].find('(')), c.failing);
        // lines[1] is the first read, whose only argument is the modifier id. Keeping "(" and ")"
        // with the id lets the destroy line be built by appending. In the offset case that first
        // read is the failing one, and it still carries the id.
        const std::string id = lines[1].substr(lines[1].find('('));
        EXPECT_EQ(lines.back(), "FrameModifier.DestroyFieldModifier" + id);
        // Neither the server nor the client is left with a field modifier.
        EXPECT_EQ(serverFieldModifiers(), std::vector<std::string>{});
        EXPECT_EQ(f->ModifierFieldGet<API::FrameFieldModifier>(), nullptr);
    }
}

// The initial-value and bound setters send the set and then read all three values back, so the
// client sees any value the server has moved.
TEST_F(ModifierTest, BoundAndInitialValueChangesReadTheServersValuesBack) {
    Frame* f = frame();
    API::FrameFieldModifierIncremental* m = f->ModifierFieldIncrementalAdd();
    const std::string id = serverFieldModifiers().at(0);
    const std::vector<std::string> reads = {"FrameModifier.GetFieldModifierInitialValue(" + id + ")",
                                            "FrameModifier.GetFieldModifierMinimumValue(" + id + ")",
                                            "FrameModifier.GetFieldModifierMaximumValue(" + id + ")"};
    // The server moves the initial value into the bounds.
    mark();
    // 70000 lies above the default maximum of 65535. The read-back gives the client the value the
    // server kept, 65535.
    m->InitialValueSet(70000);
    std::vector<std::string> expected = {"FrameModifier.SetFieldModifierInitialValue(" + id + " 70000)"};
    expected.insert(expected.end(), reads.begin(), reads.end());
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(m->InitialValueGet(), 65535);
    mark();
    // Lowering the maximum to 1000 pulls the initial value down from 65535 to 1000, which only the
    // read-back reveals.
    m->MaximumSet(1000);
    expected = {"FrameModifier.SetFieldModifierMaximumValue(" + id + " 1000)"};
    expected.insert(expected.end(), reads.begin(), reads.end());
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(m->MaximumGet(), 1000);
    EXPECT_EQ(m->InitialValueGet(), 1000);
    // Negative minimums are accepted.
    m->MinimumSet(-5);
    EXPECT_EQ(m->MinimumGet(), -5);
    // A refusal reads nothing and keeps every value.
    mark();
    // With the minimum at -5, a maximum of -5 is refused by the server after the set request has
    // gone out.
    EXPECT_EQ(ThrownText<API::ConfigError>([&] { m->MaximumSet(-5); }), "Invalid config: -5");
    EXPECT_EQ(sent(), Lines({"FrameModifier.SetFieldModifierMaximumValue(" + id + " -5)"}));
    // Offset, length and step are cached as accepted, without a read.
    mark();
    m->OffsetSet(88);
    m->LengthSet(4);
    // A negative step is accepted.
    m->StepSet(-3);
    EXPECT_EQ(sent(), Lines({"FrameModifier.SetFieldModifierOffset(" + id + " 88)",
                             "FrameModifier.SetFieldModifierLength(" + id + " 4)",
                             "FrameModifier.SetFieldModifierValueStep(" + id + " -3)"}));
    // A length of zero and a step of zero are both refused with ConfigError.
    EXPECT_EQ(ThrownText<API::ConfigError>([&] { m->LengthSet(0); }), "Invalid config: 0");
    EXPECT_EQ(ThrownText<API::ConfigError>([&] { m->StepSet(0); }), "Invalid config: 0");
    // Final state: the initial value and maximum are 1000 despite the refused -5, and offset,
    // length and step show the locally cached values.
    EXPECT_EQ(m->DescriptionGet(),
              "FrameFieldModifierIncremental: {\n"
              "  Initial value: 1000\n"
              "  Length: 4\n"
              "  Maximum value: 1000\n"
              "  Minimum value: -5\n"
              "  Offset: 88\n"
              "  Step: -3\n"
              "}\n");
}

TEST_F(ModifierTest, ARandomFieldModifierReadsBothBoundsAfterEitherChange) {
    Frame* f = frame();
    API::FrameFieldModifierRandom* m = f->ModifierFieldRandomAdd();
    API::FrameFieldModifier& base = *m;
    const std::string id = serverFieldModifiers().at(0);
    mark();
    // A random modifier's bound setter reads back both bounds; there is no initial value to read.
    m->MinimumSet(10);
    // OffsetSet through the base reference sends only the set request, with no read-back.
    base.OffsetSet(20);
    EXPECT_EQ(sent(), Lines({"FrameModifier.SetFieldModifierMinimumValue(" + id + " 10)",
                             "FrameModifier.GetFieldModifierMinimumValue(" + id + ")",
                             "FrameModifier.GetFieldModifierMaximumValue(" + id + ")",
                             "FrameModifier.SetFieldModifierOffset(" + id + " 20)"}));
    // A minimum of 65535 against a maximum of 65535 is refused, and the cached minimum stays 10.
    EXPECT_EQ(ThrownText<API::ConfigError>([&] { m->MinimumSet(65535); }), "Invalid config: 65535");
    EXPECT_EQ(m->MinimumGet(), 10);
    EXPECT_EQ(base.OffsetGet(), 20);
}

// ---- Frame size modifiers -------------------------------------------------------------

TEST_F(ModifierTest, AFrameSizeModifierChecksBothSizesThenSendsItsWholeSetting) {
    Frame* f = frame();
    mark();
    // Setting a growing size modifier makes two MDL queries, then sends the whole setting as
    // minimum, maximum, step, iteration, with defaults 60, 1514, 1, 1.
    API::FrameSizeModifierGrowing* g = f->ModifierSizeGrowingSet();
    const std::string setGrowing = "Frame.SetGrowingSizeModifier(" + Id(*f) + " ";
    EXPECT_EQ(sent(), Lines({mdlArg(), mdlArg(), setGrowing + "60 1514 1 1)"}));
    EXPECT_EQ(g->DescriptionGet(),
              "FrameSizeModifierGrowing: {\n"
              "  Iteration: 1\n"
              "  Maximum: 1514\n"
              "  Minimum: 60\n"
              "  Step: 1\n"
              "}\n");
    mark();
    // Changing one value repeats both MDL queries and resends all four values, not just the step.
    g->StepSet(5);
    EXPECT_EQ(sent(), Lines({mdlArg(), mdlArg(), setGrowing + "60 1514 5 1)"}));
    // The server holds the full setting, including the new step.
    EXPECT_EQ(serverSize(*f), "Growing(60,1514,5,1)");
    EXPECT_EQ(f->ModifierSizeGet(), g);
    EXPECT_EQ(g->FrameGet(), f);
}

// One size check: a setter, its value, what it raises and what it sends.
struct SizeCheckCase {
    // Label used by SCOPED_TRACE.
    const char* name;
    // The setter, applied to a fresh default growing modifier.
    std::function<void(API::FrameSizeModifierGrowing&)> set;
    std::string error;  // empty: accepted
    // How many MDL queries the case expects before its setting, if any, is sent.
    int mdlQueries;
    std::string sentSetting;  // empty: nothing sent
};

TEST_F(ModifierTest, FrameSizesBelowSixtyOrAboveThePortsMdlAreRefusedBeforeSending) {
    // Minimums below 60 fail before any request, including -1, which this frame-level check reads
    // as signed. Values that pass the local check cost two MDL queries. A maximum of 9018 equals
    // the port's MDL and passes, while 9019 fails after the queries. A minimum above the maximum,
    // or an iteration of 0, passes the client checks and is sent, then refused.
    const SizeCheckCase cases[] = {
        {"minimum 59", [](auto& g) { g.MinimumSet(59); }, "Frame too small: 59", 0, ""},
        {"minimum -1", [](auto& g) { g.MinimumSet(-1); }, "Frame too small: -1", 0, ""},
        {"minimum 60", [](auto& g) { g.MinimumSet(60); }, "", 2, "60 1514 1 1"},
        {"maximum at the MDL", [](auto& g) { g.MaximumSet(9018); }, "", 2, "60 9018 1 1"},
        {"maximum past the MDL", [](auto& g) { g.MaximumSet(9019); }, "Frame size exceeds MDL of 9018", 2, ""},
        {"minimum above the maximum", [](auto& g) { g.MinimumSet(1515); }, "Invalid config: 1515", 2,
         "1515 1514 1 1"},
        {"iteration 0", [](auto& g) { g.IterationSet(0); }, "Invalid config: 0", 2, "60 1514 1 0"},
    };
    for (const SizeCheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own frame and default growing modifier, so a refused case can be
        // checked against 60 1514 1 1.
        Frame* f = frame();
        API::FrameSizeModifierGrowing* g = f->ModifierSizeGrowingSet();
        mark();
        if (c.error.empty()) {
            c.set(*g);
        } else {
            EXPECT_EQ(ThrownText<API::ConfigError>([&] { c.set(*g); }), c.error);
        }
        // Starts with mdlQueries copies of the MDL line.
        std::vector<std::string> expected(c.mdlQueries, mdlArg());
        if (!c.sentSetting.empty()) expected.push_back("Frame.SetGrowingSizeModifier(" + Id(*f) + " " + c.sentSetting + ")");
        EXPECT_EQ(sent(), expected);
        const std::string held = std::to_string(g->MinimumGet()) + " " + std::to_string(g->MaximumGet()) + " " +
                                 std::to_string(g->StepGet()) + " " + std::to_string(g->IterationGet());
        // After any error, including a refused setting that was sent, the client still holds the
        // default setting.
        EXPECT_EQ(held, c.error.empty() ? c.sentSetting : "60 1514 1 1");
    }
}

TEST_F(ModifierTest, ASizeModifierOnAPortWithASmallerMdlIsRefusedAndTheOldOneStays) {
    // The first two MDL queries answer 9018 and later ones answer 1500. The random modifier's
    // creation uses up the two 9018 answers.
    start(R"({"replies": {"Port.GetMaximumMDL": [{"payload": {"INT32": [9018]}, "once": true},
                                                 {"payload": {"INT32": [9018]}, "once": true},
                                                 {"payload": {"INT32": [1500]}}]}})");
    Frame* f = frame();
    API::FrameSizeModifierRandom* r = f->ModifierSizeRandomSet();
    mark();
    // The growing setting's maximum of 1514 is past 1500, so it is refused after its two queries
    // and nothing is sent.
    EXPECT_EQ(ThrownText<API::ConfigError>([&] { f->ModifierSizeGrowingSet(); }), "Frame size exceeds MDL of 1500");
    EXPECT_EQ(sent(), Lines({mdlArg(), mdlArg()}));
    // The earlier random modifier survives the refused replacement.
    EXPECT_EQ(f->ModifierSizeGet(), r);
    // The modifier's stream is the frame's stream.
    EXPECT_EQ(r->StreamGet(), f->StreamGet());
}

TEST_F(ModifierTest, ANewSizeModifierReplacesTheOneBeforeAndReleasingSendsNothing) {
    Frame* f = frame();
    API::FrameSizeModifierGrowing* g = f->ModifierSizeGrowingSet();
    proxy::Proxy<API::FrameSizeModifierGrowing> weakGrowing(g);
    // Setting the random modifier destroys the growing one the frame held.
    API::FrameSizeModifierRandom* r = f->ModifierSizeRandomSet();
    EXPECT_EQ(weakGrowing.get(), nullptr);
    EXPECT_EQ(f->ModifierSizeGrowingGet(), nullptr);
    EXPECT_EQ(f->ModifierSizeRandomGet(), r);
    EXPECT_EQ(f->ModifierSizeGet(), r);
    proxy::Proxy<API::FrameSizeModifierRandom> weakRandom(r);
    mark();
    f->ModifierSizeGrowingDestroy(*g);  // the argument is not examined
    // The frame's random modifier has been released.
    EXPECT_EQ(weakRandom.get(), nullptr);
    EXPECT_EQ(f->ModifierSizeGet(), nullptr);
    // Nothing is held any more, so this call has no effect.
    f->ModifierSizeRandomDestroy(*r);
    // Releasing size modifiers sends no request, so the server keeps the last random setting.
    EXPECT_EQ(sent(), Lines({}));
    EXPECT_EQ(serverSize(*f), "Random(60,1514)");
}

// ---- Stream size modifiers ------------------------------------------------------------

TEST_F(ModifierTest, AStreamSizeModifierOnAStreamWithoutFramesOnlyChecksItsSizes) {
    Stream* s = stream();
    mark();
    // With no frames to push to, creating the stream-level modifier costs two MDL queries and
    // MaximumSet costs another two. No Set command is sent.
    API::StreamGrowingSizeModifier* g = s->GrowingSizeModifierAdd();
    g->MaximumSet(2000);
    EXPECT_EQ(sent(), Lines({mdlArg(), mdlArg(), mdlArg(), mdlArg()}));
    // ModifierFrameGet returns the stream-level size modifier.
    EXPECT_EQ(s->ModifierFrameGet(), g);
    EXPECT_EQ(g->GetKestrixStream(), s);
    EXPECT_EQ(g->DescriptionGet(),
              "StreamGrowingSizeModifier: {\n"
              "  Iteration: 1\n"
              "  Maximum: 2000\n"
              "  Minimum: 60\n"
              "  Step: 1\n"
              "}\n");
}

TEST_F(ModifierTest, AStreamSizeModifierGivesEveryFrameAModifierAndSetsItsValuesOneByOne) {
    Stream* s = stream();
    Frame* a = s->FrameAdd();
    Frame* b = s->FrameAdd();
    // b starts with a growing modifier, while a has none.
    b->ModifierSizeGrowingSet();  // replaced by a random one
    mark();
    // Two stream-level checks come first. Then, for each frame in turn, a new frame-level random
    // modifier is made, and each value is pushed separately, every push preceded by two MDL
    // queries.
    API::StreamRandomSizeModifier* r = s->RandomSizeModifierAdd();
    const std::string setA = "Frame.SetRandomSizeModifier(" + Id(*a) + " ";
    const std::string setB = "Frame.SetRandomSizeModifier(" + Id(*b) + " ";
    const std::string m = mdlArg();
    // 2 stream-level lines plus 9 per frame gives 20 lines.
    EXPECT_EQ(sent(), Lines({m, m,                                      // the stream-level checks
                             m, m, setA + "60 1514)",                   // a: new modifier
                             m, m, setA + "60 1514)", m, m, setA + "60 1514)",  // a: minimum, maximum
                             m, m, setB + "60 1514)",                   // b: new modifier
                             m, m, setB + "60 1514)", m, m, setB + "60 1514)"}));
    // b's growing modifier was replaced by a random one.
    EXPECT_EQ(b->ModifierSizeGrowingGet(), nullptr);
    mark();
    // Two stream-level checks, then two pushes to each frame: 2 + 2 × (3 + 3) = 14 lines.
    r->MinimumSet(100);
    EXPECT_EQ(sent(), Lines({m, m, m, m, setA + "100 1514)", m, m, setA + "100 1514)", m, m, setB + "100 1514)", m,
                             m, setB + "100 1514)"}));
    EXPECT_EQ(serverSize(*a), "Random(100,1514)");
    EXPECT_EQ(b->ModifierSizeRandomGet()->MinimumGet(), 100);
    // A frame added later gets the setting only when pushed to it.
    Frame* c = s->FrameAdd();
    // Frames added afterwards hold no size modifier.
    EXPECT_EQ(c->ModifierSizeGet(), nullptr);
    // ReCommitValues pushes the stream's setting to a single frame on demand.
    r->ReCommitValues(*c);
    EXPECT_EQ(serverSize(*c), "Random(100,1514)");
    // Releasing the stream-level modifier leaves the frames' ones.
    mark();
    s->ModifierFrameDestroy();
    // The stream's slot is empty while the frames keep their own modifiers.
    EXPECT_EQ(s->ModifierFrameGet(), nullptr);
    EXPECT_EQ(a->ModifierSizeRandomGet()->MinimumGet(), 100);
    EXPECT_EQ(sent(), Lines({}));
}

TEST_F(ModifierTest, StreamLevelSizesAreCheckedUnsigned) {
    struct Case {
        long long minimum;
        std::string error;
        std::size_t requests;
    };
    // 59 is refused locally with no request. -1, read as unsigned, passes the small-size check and
    // fails after one MDL query because it exceeds 9018. The frame-level check treats -1 as too
    // small instead.
    const Case cases[] = {{59, "Frame too small: 59", 0}, {-1, "Frame size exceeds MDL of 9018", 1}};
    Stream* s = stream();
    s->FrameAdd();
    // The stream has a frame, so creation pushes a setting to it.
    API::StreamGrowingSizeModifier* g = s->GrowingSizeModifierAdd();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minimum);
        mark();
        EXPECT_EQ(ThrownText<API::ConfigError>([&] { g->MinimumSet(c.minimum); }), c.error);
        EXPECT_EQ(sent(), std::vector<std::string>(c.requests, mdlArg()));
        // The cached minimum stays at the default 60 after both refusals.
        EXPECT_EQ(g->MinimumGet(), 60);
    }
}

TEST_F(ModifierTest, StepAndIterationOutsideThirtyTwoBitsAreRefusedBeforeSending) {
    struct Case {
        const char* name;
        std::function<void(API::StreamGrowingSizeModifier&)> set;
        const char* error;
    };
    // 2^32 and 2^31 lie above 2147483647, and -2^31-1 lies below -2^31, so each is refused before
    // any request.
    const Case cases[] = {
        {"step 2^32", [](auto& g) { g.StepSet(4294967296LL); }, "Value outside of allowed range: 4294967296"},
        {"step 2^31", [](auto& g) { g.StepSet(2147483648LL); }, "Value outside of allowed range: 2147483648"},
        {"iteration -2^31-1", [](auto& g) { g.IterationSet(-2147483649LL); },
         "Value outside of allowed range: -2147483649"},
    };
    Stream* s = stream();
    Frame* f = s->FrameAdd();
    API::StreamGrowingSizeModifier* g = s->GrowingSizeModifierAdd();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mark();
        EXPECT_EQ(ThrownText<API::ConfigError>([&] { c.set(*g); }), c.error);
        EXPECT_EQ(sent(), Lines({}));
        EXPECT_EQ(g->StepGet(), 1);
        EXPECT_EQ(g->IterationGet(), 1);
        // The frame's server-side setting stays at its default.
        EXPECT_EQ(serverSize(*f), "Growing(60,1514,1,1)");
    }
    // 2147483647, which is 2^31-1, is accepted and reaches the frame.
    g->StepSet(2147483647LL);
    EXPECT_EQ(serverSize(*f), "Growing(60,1514,2147483647,1)");
}

TEST_F(ModifierTest, AFrameWindowIsMovedThroughValidWindowsOnly) {
    Stream* s = stream();
    Frame* f = s->FrameAdd();
    API::StreamGrowingSizeModifier* g = s->GrowingSizeModifierAdd();
    // The frame's own window lies below the stream's new minimum.
    f->ModifierSizeGrowingGet()->MaximumSet(100);
    const std::string set = "Frame.SetGrowingSizeModifier(" + Id(*f) + " ";
    const std::string m = mdlArg();
    mark();
    // The frame's window is 60..100. The maximum is pushed first, giving 60..1514; pushing the
    // minimum first would give 200..100. Then the minimum of 200 is pushed, and the two remaining
    // pushes repeat the window.
    g->MinimumSet(200);
    // Two stream-level checks, then four pushes, each with two queries and one Set.
    EXPECT_EQ(sent(), Lines({m, m, m, m, set + "60 1514 1 1)", m, m, set + "200 1514 1 1)", m, m,
                             set + "200 1514 1 1)", m, m, set + "200 1514 1 1)"}));
    EXPECT_EQ(serverSize(*f), "Growing(200,1514,1,1)");
    EXPECT_EQ(g->MinimumGet(), 200);
    // The other way: the frame's window lies above the stream's maximum.
    f->ModifierSizeGrowingGet()->MaximumSet(3000);
    f->ModifierSizeGrowingGet()->MinimumSet(2000);
    mark();
    // ReCommitValues skips the stream-level checks. The window 2000..3000 lies above the stream
    // maximum of 1514, so the minimum goes first, giving 200..3000, then the maximum, giving
    // 200..1514. Setting the maximum first would give 2000..1514.
    g->ReCommitValues(*f);
    EXPECT_EQ(sent(), Lines({m, m, set + "200 3000 1 1)", m, m, set + "200 1514 1 1)", m, m, set + "200 1514 1 1)",
                             m, m, set + "200 1514 1 1)"}));
}

// A scenario whose "Frame.SetRandomSizeModifier" answers `accepted` times
// without simulating, then refuses once.
std::string RefuseSizeSettingAfter(int accepted) {
    // Each reply is marked once, so the queue is used in order. For example, accepted 13 yields 13
    // accepted replies, then the BadFrameLength refusal.
    std::string replies;
    for (int i = 0; i < accepted; ++i) replies += R"({"code": 100, "once": true}, )";
    return R"({"replies": {"Frame.SetRandomSizeModifier": [)" + replies +
           R"({"error": "BadFrameLength", "message": "third frame", "once": true}]}})";
}

TEST_F(ModifierTest, AFailedPushSetsTheFramesBackAndKeepsTheOldSetting) {
    // Creation sends three settings per frame; MaximumSet then sends two to
    // each of the first two frames and fails on the third.
    start(RefuseSizeSettingAfter(3 * 3 + 2 * 2));
    Stream* s = stream();
    std::vector<Frame*> frames = {s->FrameAdd(), s->FrameAdd(), s->FrameAdd()};
    API::StreamRandomSizeModifier* r = s->RandomSizeModifierAdd();
    mark();
    // The BadFrameLength refusal surfaces as a ConfigError, and the stream's cached maximum stays
    // 1514.
    EXPECT_EQ(ThrownText<API::ConfigError>([&] { r->MaximumSet(2000); }), "Bad frame length: third frame");
    EXPECT_EQ(r->MaximumGet(), 1514);
    const std::string m = mdlArg();
    auto set = [&](int i, const char* values) {
        return "Frame.SetRandomSizeModifier(" + Id(*frames[i]) + " " + values + ")";
    };
    // Only the first two frames get their maximum pushed back to 1514. The third frame was refused
    // on its first push and is not set again.
    EXPECT_EQ(sent(), Lines({m, m,                                              // stream-level checks
                             m, m, set(0, "60 1514"), m, m, set(0, "60 2000"),  // first frame
                             m, m, set(1, "60 1514"), m, m, set(1, "60 2000"),  // second frame
                             m, m, set(2, "60 1514"),                           // third frame: refused
                             m, m, set(0, "60 1514"), m, m, set(1, "60 1514")}));  // set back
    for (Frame* f : frames) {
        EXPECT_EQ(f->ModifierSizeRandomGet()->MaximumGet(), 1514);
    }
    EXPECT_EQ(serverSize(*frames[0]), "Random(60,1514)");
}

TEST_F(ModifierTest, AFailedPushGivesFramesTheirEarlierModifiersBack) {
    // Six growing settings are accepted, then the seventh is refused.
    start(R"({"replies": {"Frame.SetGrowingSizeModifier": [{"code": 100, "once": true},
        {"code": 100, "once": true}, {"code": 100, "once": true}, {"code": 100, "once": true},
        {"code": 100, "once": true}, {"code": 100, "once": true},
        {"error": "BadFrameLength", "message": "second frame", "once": true}]}})");
    Stream* s = stream();
    Frame* a = s->FrameAdd();
    Frame* b = s->FrameAdd();
    // Before the push, a holds a random modifier with a maximum of 1000.
    API::FrameSizeModifierRandom* before = a->ModifierSizeRandomSet();
    before->MaximumSet(1000);
    // a: growing creation and four setters; b: creation, then its first
    // setter refused.
    EXPECT_EQ(ThrownText<API::ConfigError>([&] { s->GrowingSizeModifierAdd(); }), "Bad frame length: second frame");
    // The failed push leaves the stream without a size modifier.
    EXPECT_EQ(s->ModifierFrameGet(), nullptr);
    ASSERT_NE(a->ModifierSizeRandomGet(), nullptr);
    // a gets its earlier random modifier back with its maximum of 1000, on both client and server.
    EXPECT_EQ(a->ModifierSizeRandomGet()->MaximumGet(), 1000);
    EXPECT_EQ(serverSize(*a), "Random(60,1000)");
    // b had none: it keeps the one its creation made.
    EXPECT_EQ(clientSize(*b), "Growing(60,1514,1,1)");
}

// A scenario whose "Port.GetMaximumMDL" answers `accepted` times, then
// fails once.
std::string RefuseMdlAfter(int accepted) {
    std::string replies;
    // Same queue pattern as RefuseSizeSettingAfter, with MDL answers of 9018.
    for (int i = 0; i < accepted; ++i) replies += R"({"payload": {"INT32": [9018]}, "once": true}, )";
    return R"({"replies": {"Port.GetMaximumMDL": [)" + replies +
           R"({"error": "TechnicalError", "message": "mdl", "once": true}]}})";
}

TEST_F(ModifierTest, AFailedPushLeavesTheClientsFrameSizesAsTheServerHoldsThem) {
    // Each size check asks for the MDL: two for the stream-level setting,
    // two before each frame-level setting (a random modifier's creation and
    // two setters: six; a growing one's creation and four setters: ten).
    struct Case {
        const char* name;
        int accepted;
        int framesBefore;  // frames with the stream's setting before the push
        int framesAfter;   // frames added after it, without a size modifier
        std::function<void(Stream&)> push;
        // The setting each frame must hold afterwards on both sides, in frame order.
        std::vector<std::string> expected;
    };
    // Case one: 2 + 6 + 6 queries make modifiers for two frames, and 2 more pass the third frame's
    // creation, so the third frame's first setter check fails. Case two: 2 + 10 completes the
    // first frame, and the second frame's creation check fails. Case three: 2 + 6 × 2 set up two
    // frames; the push then uses 2 + 4 × 2, 6 for the first later frame, and 2 for the last
    // frame's creation.
    const std::vector<Case> cases = {
        {"creation fails after the third frame's modifier was made", 2 + 6 + 6 + 2, 0, 3,
         [](Stream& s) { s.RandomSizeModifierAdd(); },
         {"Random(60,1514)", "Random(60,1514)", "Random(60,1514)"}},
        {"creation fails before the second frame's modifier is made", 2 + 10, 0, 3,
         [](Stream& s) { s.GrowingSizeModifierAdd(); },
         {"Growing(60,1514,1,1)", "()", "()"}},
        {"a setter fails on the last of two frames added later", 2 + 6 * 2 + 2 + 4 * 2 + 6 + 2, 2, 2,
         [](Stream& s) { static_cast<API::StreamRandomSizeModifier*>(s.ModifierFrameGet())->MaximumSet(2000); },
         {"Random(60,1514)", "Random(60,1514)", "Random(60,2000)", "Random(60,1514)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart(RefuseMdlAfter(c.accepted));
        Stream* s = stream();
        std::vector<Frame*> frames;
        for (int i = 0; i < c.framesBefore; ++i) frames.push_back(s->FrameAdd());
        // The stream-level setting is made only when frames exist, and its queries count against
        // accepted.
        if (c.framesBefore > 0) s->RandomSizeModifierAdd();
        for (int i = 0; i < c.framesAfter; ++i) frames.push_back(s->FrameAdd());
        // The MDL failure surfaces from the push as a TechnicalError.
        EXPECT_EQ(ThrownText<API::TechnicalError>([&] { c.push(*s); }), "Technical error: mdl");
        std::vector<std::string> client;
        std::vector<std::string> held;
        for (Frame* f : frames) {
            client.push_back(clientSize(*f));
            held.push_back(serverSize(*f));
        }
        // Client and server must agree, frame by frame.
        EXPECT_EQ(client, c.expected);
        EXPECT_EQ(held, c.expected);
    }
}

TEST_F(ModifierTest, AStreamSizeModifierReplacesTheOneBeforeOnlyOnceItIsMade) {
    // Two 9018 answers, then 1500 for every later query.
    start(R"({"replies": {"Port.GetMaximumMDL": [{"payload": {"INT32": [9018]}, "once": true},
                                                 {"payload": {"INT32": [9018]}, "once": true},
                                                 {"payload": {"INT32": [1500]}}]}})");
    Stream* s = stream();
    // With no frames, the growing modifier's two stream-level checks use up the two 9018 answers.
    API::StreamGrowingSizeModifier* g = s->GrowingSizeModifierAdd();
    proxy::Proxy<API::StreamGrowingSizeModifier> weak(g);
    // The random replacement's maximum of 1514 exceeds 1500, so it is refused, and the growing
    // modifier is neither replaced nor destroyed.
    EXPECT_EQ(ThrownText<API::ConfigError>([&] { s->RandomSizeModifierAdd(); }), "Frame size exceeds MDL of 1500");
    EXPECT_EQ(s->ModifierFrameGet(), g);
    EXPECT_EQ(weak.get(), g);
    // Timing modifiers have their own slot, so adding one leaves the size modifier in place.
    API::MultipleBurstModifier* timing = s->MultipleBurstModifierAdd();
    EXPECT_EQ(s->ModifierTimingGet(), timing);
    EXPECT_EQ(s->ModifierFrameGet(), g);
}

// ---- Timing modifiers -----------------------------------------------------------------

TEST_F(ModifierTest, ABurstModifierSendsItsWholeSettingOnEachChange) {
    Stream* s = stream();
    mark();
    // Defaults are a burst size of 100 and a gap of 1000000000. Creation sends the whole setting
    // as gap then size, and each setter resends both values.
    API::MultipleBurstModifier* b = s->MultipleBurstModifierAdd();
    EXPECT_EQ(b->BurstSizeGet(), 100);
    EXPECT_EQ(b->InterBurstGapGet(), 1000000000);
    b->InterBurstGapSet(5000);
    b->BurstSizeSet(7);
    const std::string set = "Stream.SetMultipleBurstModifier(" + Id(*s) + " ";
    EXPECT_EQ(sent(), Lines({set + "1000000000 100)", set + "5000 100)", set + "5000 7)"}));
    // A burst size of 0 is refused, and the cached size stays 7.
    EXPECT_EQ(ThrownText<API::ConfigError>([&] { b->BurstSizeSet(0); }), "Invalid config: 0");
    EXPECT_EQ(b->BurstSizeGet(), 7);
    // The server holds the values in the same gap, size order.
    EXPECT_EQ(serverStream(*s)->timingValues, (std::vector<long long>{5000, 7}));
    // A gap of 5000 prints as 5.00us.
    EXPECT_EQ(b->DescriptionGet(),
              "MultipleBurstModifier: {\n"
              "  BurstSize: 7\n"
              "  InterBurstGap: 5.00us\n"
              "}\n");
    EXPECT_EQ(b->TypeGet(), API::MultiBurst);
}

TEST_F(ModifierTest, ANormalDistributionModifierReplacesTheBurstModifierWithoutACommand) {
    Stream* s = stream();
    API::MultipleBurstModifier* b = s->MultipleBurstModifierAdd();
    proxy::Proxy<API::MultipleBurstModifier> weak(b);
    mark();
    // Adding the normal-distribution modifier destroys the burst modifier. The only request is the
    // new modifier's setting with its default variance of 10000000.
    API::NormalDistributionTimingModifier* n = s->NormalDistributionTimingModifierAdd();
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_EQ(s->ModifierTimingGet(), n);
    n->VarianceSet(0);
    // -1 is sent and then refused, and the cached variance stays 0.
    EXPECT_EQ(ThrownText<API::ConfigError>([&] { n->VarianceSet(-1); }), "Invalid config: -1");
    EXPECT_EQ(n->VarianceGet(), 0);
    const std::string set = "Stream.SetNormalDistributionModifier(" + Id(*s) + " ";
    EXPECT_EQ(sent(), Lines({set + "10000000)", set + "0)", set + "-1)"}));
    EXPECT_EQ(n->DescriptionGet(),
              "NormalDistributionTimingModifier: {\n"
              "  Variance: 0\n"
              "}\n");
    mark();
    // Destroy sends nothing, and a second call on the empty slot also sends nothing.
    s->ModifierTimingDestroy();
    s->ModifierTimingDestroy();
    EXPECT_EQ(sent(), Lines({}));
    // With the slot empty, the getter throws runtime_error instead of returning null.
    EXPECT_EQ(ThrownText<std::runtime_error>([&] { s->ModifierTimingGet(); }),
              "API::ChildObject<API::AbstractModifier>*: value not set.");
    // The server still holds the normal-distribution setting, since the release sent no request.
    EXPECT_EQ(serverStream(*s)->timing, "NormalDistribution");
}

TEST_F(ModifierTest, ARefusedTimingModifierLeavesTheOneBefore) {
    // The server refuses the normal-distribution setting once, with a ConfigError.
    start(R"({"replies": {"Stream.SetNormalDistributionModifier": {"error": "ConfigError", "message": "no", "once": true}}})");
    Stream* s = stream();
    API::MultipleBurstModifier* b = s->MultipleBurstModifierAdd();
    EXPECT_EQ(ThrownText<API::ConfigError>([&] { s->NormalDistributionTimingModifierAdd(); }), "Config error: no");
    // The refused replacement leaves the burst modifier in the slot.
    EXPECT_EQ(s->ModifierTimingGet(), b);
}

}  // namespace

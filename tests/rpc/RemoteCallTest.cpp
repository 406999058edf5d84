// Command naming, the three call styles, batches and client objects.
#include <gtest/gtest.h>

#include <atomic>

#include "communication/Exceptions.h"
#include "rpc/Client.h"
#include "rpc/ClientObject.h"
#include "rpc/Command.h"
#include "rpc/FakePeer.h"
#include "rpc/Server.h"

namespace Orvanta {
namespace Communication {
namespace Port {
// The enclosing namespaces, less Communication, form the wire name, e.g. Port.Create; the
// signature gives result type and argument types.
ORVANTA_COMMAND(Create, RPC::RemoteId(RPC::RemoteId, std::string));
ORVANTA_COMMAND(Destroy, void(RPC::RemoteId));
ORVANTA_COMMAND(Start, void(RPC::RemoteId));
ORVANTA_COMMAND(GetCounters, std::vector<long long>(RPC::RemoteId));
ORVANTA_COMMAND(GetSpeed, int(RPC::RemoteId));
ORVANTA_COMMAND(GetName, std::string(RPC::RemoteId));
ORVANTA_COMMAND(GetRateAt, int(RPC::RemoteId, int));
// Absent from the fake peer's command list, so calling it exercises the unknown-command path.
ORVANTA_COMMAND(Unlisted, void(RPC::RemoteId));
ORVANTA_COMMAND(Fail, void(RPC::RemoteId));
}  // namespace Port
namespace Server {
// Takes no arguments, so its request carries an empty argument list.
ORVANTA_COMMAND(GetVersion, std::string());
}  // namespace Server
namespace HTTP {
namespace SessionInfo {
ORVANTA_COMMAND(GetCumulativeSnapshot, std::map<int, long long>(RPC::RemoteId));
}  // namespace SessionInfo
}  // namespace HTTP
namespace Widget {
ORVANTA_COMMAND(Rename, std::string(RPC::RemoteId, std::string));
ORVANTA_COMMAND(GetSize, int(RPC::RemoteId));
ORVANTA_COMMAND(Drop, void(RPC::RemoteId));
ORVANTA_COMMAND(Break, void(RPC::RemoteId));
// The server side of the batch of GetSize: one LIST child per id.
ORVANTA_COMMAND(GetSizes, std::vector<RPC::RecursiveAttribute>(std::vector<RPC::RemoteId>));
}  // namespace Widget
}  // namespace Communication

namespace {

namespace Port = Communication::Port;
using Communication::Batch;
using Communication::Bound;
using Communication::GetTypeName;
using RPC::Client;
using RPC::Identity;
using RPC::RecursiveAttribute;
using RPC::RemoteId;
using Testing::ErrorPayload;
using Testing::FakePeer;
using Testing::Int32;
using Testing::kWait;
using Testing::List;
using Testing::ReplyBody;
using Testing::Strings;

// Builds an INT64 node; a RemoteId holding an integer packs to the same form, as the argument
// checks below expect.
RecursiveAttribute Int64s(std::vector<long long> v) { return RecursiveAttribute(std::move(v)); }

// ---- naming ----------------------------------------------------------------------

TEST(CommandNameTest, WireNames) {
    // Bound wrappers, however deeply nested, leave the name unchanged, and Batch appends "/Batch".
    // GetCommands carries the fixed name RPC.Server.GetCommands.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {GetTypeName(Identity<Port::Create>()), "Port.Create"},
        {GetTypeName(Identity<Bound<Port::Create>>()), "Port.Create"},
        {GetTypeName(Identity<Bound<Bound<Port::Create>>>()), "Port.Create"},
        {GetTypeName(Identity<Batch<Bound<Port::GetCounters>>>()), "Port.GetCounters/Batch"},
        {GetTypeName(Identity<Batch<Bound<Bound<Port::GetCounters>>>>()), "Port.GetCounters/Batch"},
        {GetTypeName(Identity<Communication::HTTP::SessionInfo::GetCumulativeSnapshot>()),
         "HTTP.SessionInfo.GetCumulativeSnapshot"},
        {GetTypeName(Identity<RPC::Detail::GetCommands>()), "RPC.Server.GetCommands"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.second, c.first);
}

// Each append splits its call into the ids list and one list per further argument, so positions
// stay paired. For example (7, 10) and (8, 20) pack as [[7, 8] INT64, [10, 20] INT32].
TEST(CommandNameTest, BatchKeepsItsListsAligned) {
    Batch<Bound<Port::GetRateAt>> batch;
    EXPECT_TRUE(batch.empty());
    batch.append(RemoteId(7), 10);
    batch.append(RemoteId(8), 20);
    EXPECT_EQ((std::vector<RemoteId>{RemoteId(7), RemoteId(8)}), batch.ids());
    EXPECT_EQ((std::vector<int>{10, 20}), std::get<1>(batch.arguments()));
    EXPECT_EQ(List({Int64s({7, 8}), RecursiveAttribute(std::vector<int>{10, 20})}), RPC::PackValue(batch.arguments()));
}

// ---- calls against a peer --------------------------------------------------------

// The peer lists every command but Port.Unlisted and answers each request
// with the body in `reply_` (none while it is empty).
class RemoteCallTest : public ::testing::Test {
protected:
    // The responder runs on the peer's thread, hence the copy of reply_ under mutex_. An empty
    // reply_ sends no answer, which later tests rely on to reply by hand. The responder is
    // installed before the client connects.
    void SetUp() override {
        peer_.respond([this](FakePeer& p, const FakePeer::Request& r) {
            std::string body;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                body = reply_;
            }
            if (!body.empty()) p.sendFrame(r.id, body);
        });
        client_ = std::make_unique<Client>("127.0.0.1", peer_.port(), 10);
    }
    void answerWith(std::string body) {
        std::lock_guard<std::mutex> lock(mutex_);
        reply_ = std::move(body);
    }

    std::mutex mutex_;
    std::string reply_;  // guarded by mutex_
    // Batch forms are listed by their own names; for GetCounters only the batch form is offered.
    FakePeer peer_{{"Port.Create", "Port.Destroy", "Port.Start", "Port.GetSpeed", "Port.GetName",
                    "Port.GetCounters/Batch", "Port.GetSpeed/Batch", "Port.GetRateAt/Batch", "Server.GetVersion",
                    "Port.Fail"}};
    std::unique_ptr<Client> client_;
};

TEST_F(RemoteCallTest, ArgumentsArePackedInWireOrder) {
    answerWith(ReplyBody(100, Int64s({42})));
    // RemoteId(5) is packed as an INT64 list and "me" as a STRING list, in declaration order.
    EXPECT_EQ(RemoteId(42), client_->do_send<Port::Create>({RemoteId(5), "me"}));
    answerWith(ReplyBody(100, Strings({"2.24"})));
    EXPECT_EQ("2.24", client_->do_send<Communication::Server::GetVersion>({}));

    const auto calls = peer_.calls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ("Port.Create", calls[0].name);
    EXPECT_EQ(List({Int64s({5}), Strings({"me"})}), calls[0].args);
    EXPECT_EQ("Server.GetVersion", calls[1].name);
    EXPECT_EQ(List({}), calls[1].args);
}

// One reply, three ways to call: each must give the same outcome.
struct ReplyCase {
    const char* label;
    std::string reply;
    // Receives a callable that runs one call style and checks its return value or the exception it
    // throws.
    std::function<void(const std::function<int()>&)> expect;
    int mapperCalls;  // passes of the counting mapper
};

class ReplyDecodingTest : public RemoteCallTest, public ::testing::WithParamInterface<ReplyCase> {};

// The counter is reset before each style so every style must cause exactly mapperCalls mapper
// passes. The final wait expects the three styled calls plus the fire-and-forget one: four
// GetSpeed requests.
TEST_P(ReplyDecodingTest, SameOutcomeForEveryCallStyle) {
    const ReplyCase& c = GetParam();
    answerWith(c.reply);
    auto calls = std::make_shared<std::atomic<int>>(0);
    client_->setExceptionMapper([calls] { ++*calls; });  // returns: the error passes unchanged

    const std::vector<std::pair<const char*, std::function<int()>>> styles = {
        {"blocking", [&] { return client_->do_send<Port::GetSpeed>({RemoteId(1)}); }},
        {"deferred", [&] { return client_->do_send_async<Port::GetSpeed>({RemoteId(1)}).get(); }},
        {"raw", [&] {
             // The raw style sends by wire name and packs the argument tuple itself, then decodes
             // the reply with deserialize_maybe_result.
             auto raw = client_->sendImpl("Port.GetSpeed", RPC::PackValue(std::make_tuple(RemoteId(1))));
             return client_->deserialize_maybe_result<int>(raw.get());
         }},
    };
    for (const auto& style : styles) {
        SCOPED_TRACE(style.first);
        calls->store(0);
        c.expect(style.second);
        EXPECT_EQ(c.mapperCalls, calls->load());
    }
    // Fire-and-forget reports nothing, whatever the reply.
    client_->send_no_return<Port::GetSpeed>(RemoteId(1));
    EXPECT_TRUE(peer_.waitForRequestsNamed("Port.GetSpeed", styles.size() + 1));
}

// Only E is caught, so any other exception escapes and fails the test; a normal return is reported
// as a failure. `check` is optional.
template <class E>
std::function<void(const std::function<int()>&)> Throws(std::function<void(const E&)> check = nullptr) {
    return [check](const std::function<int()>& call) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const E& e) {
            if (check) check(e);
        }
    };
}

// The typeid comparison demands the exact type rather than a subclass. what() is the type name and
// getMessage() holds the code as text.
std::function<void(const std::function<int()>&)> ThrowsBadCode102() {
    return Throws<Client::BadResultCode>([](const auto& e) {
        EXPECT_EQ(typeid(Client::BadResultCode), typeid(e));
        EXPECT_EQ(std::vector<std::string>{"BadResultCode"}, e.getTypeNames());
        EXPECT_STREQ("BadResultCode", e.what());
        EXPECT_EQ("102", e.getMessage());
    });
}

// Code 100 returns the value without the mapper. Code 101 becomes an RPC::Exception whose what()
// is the last listed type name and whose message comes from the payload, and code 102 becomes
// BadResultCode; both pass the mapper once. Malformed replies (one child, non-INT32 code, payload
// of another kind) throw out_of_range or bad_cast without the mapper. An undecodable 101 payload
// still passes the mapper once before out_of_range escapes.
INSTANTIATE_TEST_SUITE_P(
    Codes, ReplyDecodingTest,
    ::testing::Values(
        ReplyCase{"Code100", ReplyBody(100, Int32(7)),
                  [](const std::function<int()>& call) { EXPECT_EQ(7, call()); }, 0},
        ReplyCase{"Code101", ReplyBody(101, ErrorPayload({"DomainError", "ConfigError", "InvalidConfig"}, "bad value")),
                  Throws<RPC::Exception>([](const RPC::Exception& e) {
                      EXPECT_EQ(typeid(RPC::Exception), typeid(e));
                      EXPECT_STREQ("InvalidConfig", e.what());
                      EXPECT_EQ("bad value", e.getMessage());
                  }),
                  1},
        ReplyCase{"Code102", ReplyBody(102, Int32(7)), ThrowsBadCode102(), 1},
        // An unexpected code needs no payload to be reported as such.
        ReplyCase{"Code102WithoutPayload", RPC::Serialize(List({Int32(102)})), ThrowsBadCode102(), 1},
        ReplyCase{"OneChild", RPC::Serialize(List({Int32(100)})), Throws<std::out_of_range>(), 0},
        ReplyCase{"CodeNotInt32", RPC::Serialize(List({Strings({"100"}), Int32(7)})), Throws<std::bad_cast>(), 0},
        ReplyCase{"PayloadOfAnotherForm", ReplyBody(100, Strings({"7"})), Throws<std::bad_cast>(), 0},
        ReplyCase{"BrokenErrorPayload", ReplyBody(101, List({Strings({"OnlyNames"})})), Throws<std::out_of_range>(),
                  1}),
    [](const auto& info) { return std::string(info.param.label); });

// Start returns void, so the STRING payload is never decoded and no bad_cast arises.
TEST_F(RemoteCallTest, CommandWithoutResultIgnoresThePayload) {
    answerWith(ReplyBody(100, Strings({"not read"})));
    EXPECT_NO_THROW(client_->do_send<Port::Start>({RemoteId(1)}));
    EXPECT_NO_THROW(client_->do_send_async<Port::Start>({RemoteId(1)}).get());
}

TEST_F(RemoteCallTest, TranslatingMapperReplacesTheRemoteError) {
    answerWith(ReplyBody(101, ErrorPayload({"TechnicalError"}, "down")));
    // The bare `throw;` rethrows the error in flight so the mapper can catch it by type and throw
    // a replacement.
    client_->setExceptionMapper([] {
        try {
            throw;
        } catch (const RPC::Exception& e) {
            throw std::domain_error(e.getMessage());
        }
    });
    EXPECT_THROW(client_->do_send<Port::Start>({RemoteId(1)}), std::domain_error);
    // A deferred call is mapped by the mapper installed when it is collected.
    auto pending = client_->do_send_async<Port::Start>({RemoteId(1)});
    client_->setDefaultExceptionMapper();
    EXPECT_THROW(pending.get(), RPC::Exception);
}

// The connection's mapper sees an unexpected result code as it sees a
// remote error, and may replace it.
TEST_F(RemoteCallTest, TranslatingMapperReplacesABadResultCode) {
    answerWith(ReplyBody(102, Int32(7)));
    client_->setExceptionMapper([] {
        try {
            throw;
        } catch (const RPC::Exception& e) {
            // For a bad result code, what() gives "BadResultCode" and getMessage() gives "102".
            throw std::domain_error(std::string(e.what()) + " " + e.getMessage());
        }
    });
    try {
        client_->do_send<Port::Start>({RemoteId(1)});
        ADD_FAILURE() << "no exception";
    } catch (const std::domain_error& e) {
        EXPECT_STREQ("BadResultCode 102", e.what());
    }
}

// The client refuses a command the peer does not list and throws UnknownCommand before sending.
TEST_F(RemoteCallTest, UnlistedCommandIsNotSent) {
    answerWith(ReplyBody(100, Int32(0)));
    EXPECT_THROW(client_->do_send<Port::Unlisted>({RemoteId(1)}), RPC::UnknownCommand);
    // Mapped with the mapper installed at send time.
    client_->setExceptionMapper([] { throw std::domain_error("translated"); });
    auto pending = client_->do_send_async<Port::Unlisted>({RemoteId(1)});
    client_->setDefaultExceptionMapper();
    EXPECT_THROW(pending.get(), std::domain_error);

    // Only Port.Start reached the peer, so neither Unlisted attempt was sent.
    client_->do_send<Port::Start>({RemoteId(1)});
    ASSERT_EQ(1u, peer_.calls().size());
    EXPECT_EQ("Port.Start", peer_.calls()[0].name);
}

// Behaves like std::future: get() consumes the state, after which valid() is false and a second
// get() throws future_error with no_state. A moved-from Future throws too.
TEST_F(RemoteCallTest, FutureIsCollectedOnce) {
    answerWith(ReplyBody(100, Int32(3)));
    auto pending = client_->do_send_async<Port::GetSpeed>({RemoteId(1)});
    EXPECT_TRUE(pending.valid());
    EXPECT_EQ(3, pending.get());
    EXPECT_FALSE(pending.valid());
    try {
        pending.get();
        FAIL();
    } catch (const std::future_error& e) {
        EXPECT_EQ(std::future_errc::no_state, e.code());
    }
    RPC::Future<int> moved = client_->do_send_async<Port::GetSpeed>({RemoteId(1)});
    RPC::Future<int> holder = std::move(moved);
    EXPECT_THROW(moved.get(), std::future_error);
    EXPECT_EQ(3, holder.get());
}

TEST_F(RemoteCallTest, AbandonedFutureDropsItsLateReply) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    client_->setExceptionMapper([calls] { ++*calls; });
    { auto abandoned = client_->do_send_async<Port::GetSpeed>({RemoteId(1)}); }
    ASSERT_TRUE(peer_.waitForRequestsNamed("Port.GetSpeed", 1));
    // The late 101 reply is sent by hand to the abandoned request's id.
    peer_.reply(peer_.calls()[0].id, 101, ErrorPayload({"TechnicalError"}, "late"));

    answerWith(ReplyBody(100, Int32(9)));
    // The next call gets its own reply, showing the late reply was dropped without mapping and
    // without breaking the connection.
    EXPECT_EQ(9, client_->do_send<Port::GetSpeed>({RemoteId(2)}));
    EXPECT_EQ(0, calls->load()) << "the abandoned error is never mapped";
    EXPECT_TRUE(client_->isConnected());
}

// ---- fire-and-forget -----------------------------------------------------------

TEST_F(RemoteCallTest, FireAndForgetDropsFailuresAndKeepsTheMapper) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    client_->setExceptionMapper([calls] {
        ++*calls;
        throw std::domain_error("mine");
    });
    // None of the three failures reaches the mapper. Only Destroy(3) is sent, and its reply is
    // never read.
    client_->send_no_return<Port::Unlisted>(RemoteId(1));  // unknown command
    client_->send_no_return<Port::Destroy>(RemoteId());    // fails to pack (id without value)
    client_->send_no_return<Port::Destroy>(RemoteId(3));   // sent, reply never read
    EXPECT_EQ(0, calls->load());

    ASSERT_TRUE(peer_.waitForRequestsNamed("Port.Destroy", 1));
    const auto sent = peer_.calls();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(List({Int64s({3})}), sent[0].args);

    // The mapper in place is still the one installed before.
    EXPECT_THROW(client_->do_send<Port::Unlisted>({RemoteId(1)}), std::domain_error);
    EXPECT_EQ(1, calls->load());
}

// Several threads call one client while fire-and-forget calls go out and
// the mapper is replaced: every remote error is mapped by one of the
// translating mappers installed, never left unmapped by a temporary default.
TEST_F(RemoteCallTest, ConcurrentCallersShareOneClient) {
    // Replaces SetUp's responder. GetName answers "eth" plus the request id; every other request,
    // including the unread Destroy calls, gets error 101.
    peer_.respond([](FakePeer& p, const FakePeer::Request& r) {
        if (r.name == "Port.GetName") p.reply(r.id, 100, Strings({"eth" + std::to_string(r.id)}));
        else p.reply(r.id, 101, ErrorPayload({"TechnicalError"}, "no"));
    });
    // Each mapper turns an RPC::Exception into a domain_error carrying only the tag.
    auto translate = [](const char* tag) {
        return [tag] {
            try {
                throw;
            } catch (const RPC::Exception&) {
                throw std::domain_error(tag);
            }
        };
    };
    client_->setExceptionMapper(translate("A"));

    constexpr int kCallers = 4;
    constexpr int kRounds = 100;
    // Both background loops stop at this bound or once every caller has finished.
    constexpr int kMaxBackground = 200000;  // bound of the background loops
    std::atomic<int> failures{0};
    std::atomic<int> callersLeft{kCallers};
    std::vector<std::thread> threads;
    for (int t = 0; t < kCallers; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                // Checks only the "eth" prefix, since the suffix depends on the request id.
                if (client_->do_send<Port::GetName>({RemoteId(i)}).compare(0, 3, "eth") != 0) ++failures;
                try {
                    client_->do_send<Port::Fail>({RemoteId(i)});
                    ++failures;
                } catch (const std::domain_error& e) {
                    // Either tag is valid because the mapper is swapped concurrently.
                    if (std::string(e.what()) != "A" && std::string(e.what()) != "B") ++failures;
                } catch (...) {
                    ++failures;
                }
            }
            --callersLeft;
        });
    }
    // Both background threads keep going while any caller runs.
    int destroysSent = 0;
    // destroysSent is written only by this thread and read after the joins; i % 64 == 0 sends
    // Destroy at i = 0, 64, 128 and so on.
    threads.emplace_back([&] {
        for (int i = 0; i < kMaxBackground && callersLeft > 0; ++i) {
            client_->send_no_return<Port::Unlisted>(RemoteId(i));
            if (i % 64 == 0) {
                client_->send_no_return<Port::Destroy>(RemoteId(i));
                ++destroysSent;
            }
        }
    });
    threads.emplace_back([&] {
        for (int i = 0; i < kMaxBackground && callersLeft > 0; ++i)
            client_->setExceptionMapper(translate(i % 2 ? "B" : "A"));
    });
    for (auto& t : threads) t.join();
    EXPECT_EQ(0, failures.load());
    // Every counted Destroy must eventually reach the peer.
    EXPECT_TRUE(peer_.waitForRequestsNamed("Port.Destroy", destroysSent));
}

// ---- batches -------------------------------------------------------------------

struct BatchCase {
    const char* label;
    // The batch reply payload: a list with one child per result.
    RecursiveAttribute payload;
    std::vector<int> expected;
};

class BatchTest : public RemoteCallTest, public ::testing::WithParamInterface<BatchCase> {};

// A batch result is one child per call, however many ids were sent.
TEST_P(BatchTest, ReplyChildrenBecomeTheResultList) {
    // The payload is returned as is, so two ids can yield one, three or zero results.
    answerWith(ReplyBody(100, GetParam().payload));
    const std::string name = GetTypeName(Identity<Batch<Bound<Port::GetSpeed>>>());
    ASSERT_TRUE(client_->hasCommandImpl(name));
    Batch<Bound<Port::GetSpeed>> batch;
    batch.append(RemoteId(1));
    batch.append(RemoteId(2));
    // The batch's arguments, a single INT64 list of ids [1, 2], are sent as one request.
    auto pending = client_->do_send_async<Batch<Bound<Port::GetSpeed>>>(batch.arguments());
    EXPECT_EQ(GetParam().expected, pending.get());

    const auto calls = peer_.calls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ("Port.GetSpeed/Batch", calls[0].name);
    EXPECT_EQ(List({Int64s({1, 2})}), calls[0].args);
}

INSTANTIATE_TEST_SUITE_P(Replies, BatchTest,
                         ::testing::Values(BatchCase{"Matching", List({Int32(10), Int32(20)}), {10, 20}},
                                           BatchCase{"Short", List({Int32(10)}), {10}},
                                           BatchCase{"Long", List({Int32(10), Int32(20), Int32(30)}), {10, 20, 30}},
                                           BatchCase{"Empty", List({}), {}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(RemoteCallTest, BatchOfListResults) {
    // Each INT64 child becomes one vector<long long>, and the empty child gives an empty vector.
    answerWith(ReplyBody(100, List({Int64s({1, 2}), Int64s({})})));
    Batch<Bound<Port::GetCounters>> batch;
    batch.append(RemoteId(4));
    batch.append(RemoteId(5));
    const auto result = client_->do_send<Batch<Bound<Port::GetCounters>>>(batch.arguments());
    EXPECT_EQ((std::vector<std::vector<long long>>{{1, 2}, {}}), result);
    EXPECT_EQ("Port.GetCounters/Batch", peer_.calls()[0].name);
}

// ---- client objects ------------------------------------------------------------

struct OtherInterface : virtual RPC::ClientGetter {};
// Constructed from a client and a RemoteId. The test checks that it converts to both ClientGetter
// and RemoteIdGetter and reports that client and id.
class SomePort : public RPC::ClientObject<SomePort>, public OtherInterface {
public:
    using ClientObject::ClientObject;
};

TEST_F(RemoteCallTest, ClientObjectYieldsItsClientAndId) {
    SomePort port(*client_, RemoteId("port-1"));
    const RPC::ClientGetter& clientGetter = port;
    const RPC::RemoteIdGetter& idGetter = port;
    EXPECT_EQ(client_.get(), &clientGetter.getClient());
    EXPECT_EQ(RemoteId("port-1"), idGetter.getRemoteId());
    answerWith(ReplyBody(100, Int32(1)));
    port.getClient().do_send<Port::Start>({port.getRemoteId()});
    // A RemoteId made from a string packs as a STRING list.
    EXPECT_EQ(List({Strings({"port-1"})}), peer_.calls().at(0).args);
}

// ---- against the library's own request server ----------------------------------

TEST(EndToEndTest, AllCallStylesAgainstTheRequestServer) {
    namespace Widget = Communication::Widget;
    // The real server runs here with handlers for each Widget command. GetSizes is registered
    // under the batch name of GetSize, so a client sending Batch<Bound<GetSize>> reaches it. Its
    // INT32 children are then unpacked by the client as vector<int>.
    RPC::Server server;
    std::atomic<int> drops{0};
    server.registerCommand<Widget::Rename>(
        [](RPC::ClientSession&, const RemoteId& id, const std::string& name) { return id.toString() + ":" + name; });
    server.registerCommand<Widget::GetSize>(
        [](RPC::ClientSession&, const RemoteId& id) { return static_cast<int>(id.asInt64() * 10); });
    server.registerCommand<Widget::Drop>([&](RPC::ClientSession&, const RemoteId&) { ++drops; });
    server.registerCommand<Widget::Break>(
        [](RPC::ClientSession&, const RemoteId&) { throw Communication::InvalidConfig(7); });
    server.registerCommand<Widget::GetSizes>(GetTypeName(Identity<Batch<Bound<Widget::GetSize>>>()),
                                             [](RPC::ClientSession&, const std::vector<RemoteId>& ids) {
                                                 std::vector<RecursiveAttribute> sizes;
                                                 for (const auto& id : ids) sizes.push_back(Int32(id.asInt64() * 10));
                                                 return sizes;
                                             });
    // Rethrowing unchanged lets InvalidConfig arrive as an RPC::Exception named "InvalidConfig"
    // with message "7".
    server.setExceptionMapper([] { throw; });  // remote errors travel as they are
    // Port 0 lets the system pick a free port; bind returns the one chosen.
    const unsigned short port = server.bind("127.0.0.1", 0);
    // listen() runs on its own thread until stop() is called; the join follows stop.
    std::thread loop([&] { server.listen(); });

    {
        Client client("127.0.0.1", port, 10);
        EXPECT_TRUE(client.hasCommandImpl("Widget.Rename"));
        EXPECT_TRUE(client.hasCommandImpl("Widget.GetSize/Batch"));
        // The handler returns id.toString() + ":" + name, so RemoteId(5) and "eth0" give "5:eth0".
        EXPECT_EQ("5:eth0", client.do_send<Widget::Rename>({RemoteId(5), "eth0"}));
        EXPECT_EQ(30, client.do_send_async<Widget::GetSize>({RemoteId(3)}).get());

        Batch<Bound<Widget::GetSize>> batch;
        for (long long id : {1, 2, 4}) batch.append(RemoteId(id));
        // Ids 1, 2 and 4 become sizes 10, 20 and 40 in one batch request.
        EXPECT_EQ((std::vector<int>{10, 20, 40}), client.do_send<Batch<Bound<Widget::GetSize>>>(batch.arguments()));

        try {
            client.do_send<Widget::Break>({RemoteId(1)});
            ADD_FAILURE() << "no remote error";
        } catch (const RPC::Exception& e) {
            EXPECT_STREQ("InvalidConfig", e.what());
            EXPECT_EQ("7", e.getMessage());
        }

        client.send_no_return<Widget::Drop>(RemoteId(1));
        // The server answers one connection in order: the drop ran before this.
        EXPECT_EQ(10, client.do_send<Widget::GetSize>({RemoteId(1)}));
        EXPECT_EQ(1, drops.load());
    }
    // Stopped only after the client's scope has closed its connection.
    server.stop();
    loop.join();
}

}  // namespace
}  // namespace Orvanta

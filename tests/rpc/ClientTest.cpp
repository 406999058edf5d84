// The RPC client core against a scripted loopback peer.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <random>
#include <sstream>
#include <thread>

#include <dirent.h>

#include "rpc/Client.h"
#include "rpc/Command.h"
#include "rpc/FakePeer.h"
#include "rpc/ForbidWait.h"
#include "rpc/WaitScope.h"

namespace Orvanta {
namespace Communication {
namespace Port {
// Drives the RPC Client against a FakePeer listening on loopback, which answers the command-list
// request made during construction, scripts later replies, records every request and can drop its
// side at will. The tests cover connection failures, how requests are framed, the exception mapper
// that turns errors into exceptions the caller chooses, persistent callbacks that take repeated
// replies, the forbid, interrupt and deadline wait scopes, release of threads and descriptors
// after a lost connection, and what the destructor waits for. Most tests share the ClientTest
// fixture, whose peer lists Port.Start and Port.Wait, answers Port.Start with code 100 and INT32
// 1, and leaves every other request unanswered until the test replies by hand. Helpers such as
// ErrorOf, TranslatingMapper and StopFlag turn futures, mappers and interrupt checks into plain
// values that assertions can compare.
ORVANTA_COMMAND(Start, int());
ORVANTA_COMMAND(Wait, int());
ORVANTA_COMMAND(Echo, int(int));
}  // namespace Port
}  // namespace Communication

namespace {

using RPC::Client;
using RPC::MessageProtocol::MessageClient;
using Testing::ErrorPayload;
using Testing::Eventually;
using Testing::FakePeer;
using Testing::Int32;
using Testing::kWait;
using Testing::List;
using Testing::LogCapture;
using Testing::ReplyBody;
using Testing::Strings;

// An empty list attribute: the argument list for commands that take none, and what the peer must
// record as the arguments of the construction-time command-list request.
const RPC::RecursiveAttribute kNoArgs(std::vector<RPC::RecursiveAttribute>{});

// The constructor already fetches the command list, so the returned client knows which names the
// peer offers.
std::unique_ptr<Client> Connect(const FakePeer& peer) {
    return std::make_unique<Client>("127.0.0.1", peer.port(), 10);
}

// The exception a future holds (null for a value), waiting at most kWait.
std::exception_ptr ErrorOf(std::future<std::string>& f) {
    // Throws instead of returning, so a reply that never arrives fails the test rather than
    // hanging it.
    if (f.wait_for(kWait) != std::future_status::ready) throw std::runtime_error("reply never came");
    try {
        // get() consumes the shared state, so each future can be passed to ErrorOf only once.
        f.get();
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

// A mapper that counts its calls and translates every RPC error into
// std::domain_error("mapped: <what>").
struct TranslatingMapper {
    // Shared, so the copy captured by the lambda the client stores counts into the same integer
    // the test reads.
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    Client::ExceptionMapper fn() const {
        auto c = calls;
        return [c] {
            ++*c;
            try {
                // A bare throw rethrows the exception being handled, so the mapper only works when
                // called from inside a catch block; anything that is not an RPC::Exception leaves
                // the lambda unchanged.
                throw;
            } catch (const RPC::Exception& e) {
                throw std::domain_error(std::string("mapped: ") + e.what());
            }
        };
    }
};

// ---- construction --------------------------------------------------------------

struct ConnectCase {
    const char* label;
    std::string host;
    // Whether the failure must have the dynamic type Client::ConnectionTimeout rather than plain
    // ConnectionError.
    bool timeout;
};

class ClientConnectTest : public ::testing::TestWithParam<ConnectCase> {};

TEST_P(ClientConnectTest, ConnectFailureBecomesAClientError) {
    const ConnectCase& c = GetParam();
    const unsigned short port = Testing::ClosedPort();
    try {
        Client client(c.host, port, 60);
        FAIL() << "connected";
    } catch (const Client::ConnectionError& e) {
        // Both kinds are caught through the ConnectionError base; the dynamic type then has to
        // match the case: the unresolvable host gives a plain ConnectionError and the refused
        // loopback port gives a ConnectionTimeout.
        EXPECT_EQ(c.timeout, dynamic_cast<const Client::ConnectionTimeout*>(&e) != nullptr);
        EXPECT_STREQ(c.timeout ? "ConnectionTimeout" : "ConnectionError", e.what());
        EXPECT_EQ(c.host + ":" + std::to_string(port), e.getMessage());
    }
}

// The name generator returns the label, so the instances are reported as Unresolvable and Refused.
INSTANTIATE_TEST_SUITE_P(Connect, ClientConnectTest,
                         ::testing::Values(ConnectCase{"Unresolvable", "nosuchhost.invalid", false},
                                           ConnectCase{"Refused", "127.0.0.1", true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ClientCommandListTest, FetchedAtConstruction) {
    // The list repeats Port.Start; the duplicate must not stop construction or the lookups below.
    FakePeer peer({"Port.Start", "Port.Stop", "Port.Start"});
    auto client = Connect(peer);
    const auto requests = peer.requests();
    // Construction makes exactly one request, the command list, and sends it with no arguments.
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("RPC.Server.GetCommands", requests[0].name);
    EXPECT_EQ(kNoArgs, requests[0].args);

    // Lookup is exact: another case, a trailing space, the internal GetCommands name (which is not
    // in the peer's list) and the empty string all report false.
    const std::vector<std::pair<std::string, bool>> names = {
        {"Port.Start", true}, {"Port.Stop", true}, {"port.start", false}, {"Port.Start ", false},
        {"RPC.Server.GetCommands", false}, {"", false}};
    for (const auto& n : names) EXPECT_EQ(n.second, client->hasCommandImpl(n.first)) << n.first;
}

struct CommandListCase {
    const char* label;
    // answer is installed as the peer's reply to the command-list request; check receives whatever
    // the constructor threw.
    FakePeer::Responder answer;
    std::function<void(std::exception_ptr)> check;
};

class ClientCommandListReplyTest : public ::testing::TestWithParam<CommandListCase> {};

TEST_P(ClientCommandListReplyTest, BadReplyFailsTheConstructor) {
    FakePeer peer;
    peer.onCommandList(GetParam().answer);
    std::exception_ptr error;
    try {
        Client client("127.0.0.1", peer.port(), 10);
    } catch (...) {
        error = std::current_exception();
    }
    // None of these replies may let the constructor return.
    ASSERT_TRUE(error);
    GetParam().check(error);
}

template <class E>
std::function<void(std::exception_ptr)> Throws(std::function<void(const E&)> more = nullptr) {
    return [more](std::exception_ptr p) {
        try {
            std::rethrow_exception(p);
        } catch (const E& e) {
            if (more) more(e);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "unexpected " << typeid(e).name() << ": " << e.what();
        }
    };
}

// Sends body unchanged as the frame for the request's id, without the code-and-payload encoding
// that reply() applies, so malformed bodies can be tested.
FakePeer::Responder Answer(std::string body) {
    return [body](FakePeer& p, const FakePeer::Request& r) { p.sendFrame(r.id, body); };
}

// A code other than 100 becomes BadResultCode with the code in decimal, even without a payload; -1
// is reported as 4294967295, its value read as an unsigned 32-bit number; code 101 with an error
// payload becomes an RPC::Exception; a list holding only a code fails with out_of_range when the
// missing payload is read; an unparsable body gives runtime_error; and a closed connection gives
// the transport's ConnectionError.
INSTANTIATE_TEST_SUITE_P(
    Replies, ClientCommandListReplyTest,
    ::testing::Values(
        CommandListCase{"Code42", Answer(ReplyBody(42, Strings({"x"}))),
                        Throws<Client::BadResultCode>([](const auto& e) { EXPECT_EQ("42", e.getMessage()); })},
        CommandListCase{"Code42WithoutPayload", Answer(RPC::Serialize(List({Int32(42)}))),
                        Throws<Client::BadResultCode>([](const auto& e) {
                            // Without a payload, what() is only the class name and the code goes
                            // into the message.
                            EXPECT_STREQ("BadResultCode", e.what());
                            EXPECT_EQ("42", e.getMessage());
                        })},
        CommandListCase{"CodeMinus1", Answer(ReplyBody(-1, Strings({"x"}))),
                        Throws<Client::BadResultCode>([](const auto& e) { EXPECT_EQ("4294967295", e.getMessage()); })},
        CommandListCase{"RemoteError", Answer(ReplyBody(101, ErrorPayload({"TechnicalError", "Busy"}, "try later"))),
                        Throws<RPC::Exception>([](const auto& e) {
                            // Comparing typeid requires exactly RPC::Exception, not a subclass of
                            // it.
                            EXPECT_EQ(typeid(RPC::Exception), typeid(e));
                            // Here what() equals the last of the type names, "Busy", and the free
                            // text becomes the message.
                            EXPECT_STREQ("Busy", e.what());
                            EXPECT_EQ("try later", e.getMessage());
                            EXPECT_EQ((std::vector<std::string>{"TechnicalError", "Busy"}), e.getTypeNames());
                        })},
        CommandListCase{"OneChild", Answer(RPC::Serialize(List({Int32(100)}))), Throws<std::out_of_range>()},
        CommandListCase{"NotPbMessage", Answer("\xff\xff garbage"), Throws<std::runtime_error>()},
        CommandListCase{"PeerCloses", [](FakePeer& p, const FakePeer::Request&) { p.closeConnection(); },
                        Throws<MessageClient::ConnectionError>()}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- sending ---------------------------------------------------------------------

// A connected client whose peer answers "Port.Start" with [100, INT32 1].
class ClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only requests after the command list reach this responder, and only Port.Start is
        // answered, so a Port.Wait call stays pending until the peer closes or the test answers
        // it.
        peer_.respond([](FakePeer& p, const FakePeer::Request& r) {
            if (r.name == "Port.Start") p.reply(r.id, 100, Int32(1));
        });
        client_ = Connect(peer_);
    }

    // Constructed first of the members, so it also captures the log lines the client writes while
    // it is being constructed.
    LogCapture log_{Logging::INFO};
    // Declared before client_, so members are destroyed in reverse order: the client goes before
    // its peer.
    FakePeer peer_{{"Port.Start", "Port.Wait"}};
    std::unique_ptr<Client> client_;
};

TEST_F(ClientTest, RequestBodyIsNameAndArguments) {
    const auto args = List({Int32(5), Strings({"me"})});
    // sendImpl returns a future holding the raw reply body as a string.
    auto reply = client_->sendImpl("Port.Start", args);
    ASSERT_EQ(std::future_status::ready, reply.wait_for(kWait));
    // The body reaches the caller undecoded: the encoded code 100 followed by the payload.
    EXPECT_EQ(ReplyBody(100, Int32(1)), reply.get());
    const auto calls = peer_.calls();
    ASSERT_EQ(1u, calls.size());
    // The request body is a list of two entries: a string list holding the command name, then the
    // argument list.
    EXPECT_EQ(RPC::Serialize(List({Strings({"Port.Start"}), args})), calls[0].body);
}

// Inside a ForbidWaitScope every waiting send is refused before anything
// is sent, and the scope keeps the refusal; outside, and in builds without
// the check, the same sends go out.
TEST_F(ClientTest, WaitsAreRefusedInsideAForbidWaitScope) {
    // The refusal names the scope's label and the command it tried to send.
    const std::string refused = "no-wait code must not wait on a server, but sends 'Port.Start'";
    // Both forms that wait for a server: the future-returning send and the send with a persistent
    // callback.
    std::vector<std::function<void()>> sends = {
        [&] { client_->sendImpl("Port.Start", kNoArgs); },
        [&] { client_->sendImplWithPersistentCallback("Port.Start", kNoArgs, [](auto) {}); },
    };
    for (const auto& send : sends) {
        // A fresh scope for each send, so each violation() is read from the scope that saw that
        // send.
        RPC::ForbidWaitScope scope("no-wait code");
        // When waits are not checked the scope leaves sends alone and they go out.
        if (!RPC::kWaitsChecked) {
            send();
            continue;
        }
        try {
            send();
            FAIL() << "sent inside the scope";
        } catch (const RPC::WaitForbidden& e) {
            EXPECT_EQ(refused, e.what());
        }
        // The scope keeps the refusal text after the exception has been handled.
        EXPECT_EQ(refused, scope.violation());
    }
    // With the check on nothing reached the peer; without it both sends arrive, but
    // asynchronously, hence Eventually.
    if (RPC::kWaitsChecked)
        EXPECT_EQ(0u, peer_.calls().size());
    else
        EXPECT_TRUE(Eventually([&] { return peer_.calls().size() == 2; }));
    // Once the scopes are gone, the same send goes out and is answered.
    auto reply = client_->sendImpl("Port.Start", kNoArgs);
    ASSERT_EQ(std::future_status::ready, reply.wait_for(kWait));
    EXPECT_EQ(ReplyBody(100, Int32(1)), reply.get());
}

TEST_F(ClientTest, UnknownCommandFailsThroughTheMapperWithoutSending) {
    // An unknown name does not throw at the call; the future holds the error.
    auto plain = client_->sendImpl("Port.Nope", kNoArgs);
    try {
        plain.get();
        FAIL();
    } catch (const RPC::UnknownCommand& e) {
        EXPECT_EQ("Port.Nope", e.getMessage());
        EXPECT_STREQ("UnknownCommand", e.what());
    }

    TranslatingMapper mapper;
    client_->setExceptionMapper(mapper.fn());
    auto mapped = client_->sendImpl("Port.Nope", kNoArgs);
    // The mapper has already run once, at the send, before get() is called: the future holds the
    // mapped exception.
    EXPECT_EQ(1, mapper.calls->load());
    try {
        mapped.get();
        FAIL();
    } catch (const std::domain_error& e) {
        EXPECT_STREQ("mapped: UnknownCommand", e.what());
    }

    // A known request afterwards is the only one the peer ever saw.
    auto known = client_->sendImpl("Port.Start", kNoArgs);
    // Neither unknown send went out: the peer's single recorded call is this one.
    ASSERT_EQ(nullptr, ErrorOf(known));
    ASSERT_EQ(1u, peer_.calls().size());
    EXPECT_EQ("Port.Start", peer_.calls()[0].name);
}

TEST_F(ClientTest, ConnectionLossFailsWaitingRequestsUnmappedAndLaterOnesMapped) {
    TranslatingMapper mapper;
    // Port.Wait is never answered by the fixture, so this request is still pending when the
    // connection ends.
    auto waiting = client_->sendImpl("Port.Wait", kNoArgs);
    ASSERT_TRUE(peer_.waitForRequestsNamed("Port.Wait", 1));
    // Installed only after the request was sent, and the test expects it to have no effect on that
    // request.
    client_->setExceptionMapper(mapper.fn());
    EXPECT_TRUE(client_->isConnected());

    peer_.closeConnection();
    try {
        // A request already in flight fails with the transport's ConnectionError, and the mapper
        // is not called (the count stays 0).
        std::rethrow_exception(ErrorOf(waiting));
    } catch (const MessageClient::ConnectionError& e) {
        EXPECT_STREQ("ConnectionError", e.what());
    }
    EXPECT_EQ(0, mapper.calls->load());
    // isConnected() turns false asynchronously once the I/O side notices the close.
    ASSERT_TRUE(Eventually([&] { return !client_->isConnected(); }));

    // A send after the loss fails with Client::ConnectionError, which goes through the mapper and
    // arrives as "mapped: ConnectionError".
    auto later = client_->sendImpl("Port.Start", kNoArgs);
    try {
        std::rethrow_exception(ErrorOf(later));
    } catch (const std::domain_error& e) {
        EXPECT_STREQ("mapped: ConnectionError", e.what());
    }
    EXPECT_EQ(1, mapper.calls->load());

    // The default mapper rethrows unchanged, so the plain Client::ConnectionError with host and
    // port comes through.
    client_->setDefaultExceptionMapper();
    auto unmapped = client_->sendImpl("Port.Start", kNoArgs);
    try {
        std::rethrow_exception(ErrorOf(unmapped));
    } catch (const Client::ConnectionError& e) {
        EXPECT_EQ("127.0.0.1:" + std::to_string(peer_.port()), e.getMessage());
    }
    // The persistent-callback send has no future to hold the error, so it throws at the call.
    EXPECT_THROW(client_->sendImplWithPersistentCallback("Port.Start", kNoArgs, [](RPC::Expected<std::string>) {}),
                 Client::ConnectionError);
}

// A deferred call that the ended connection cannot take fails at the call,
// mapped, and leaves no Future; one in flight when the connection went
// holds the transport's error; an unlisted command is still reported when
// collected.
TEST_F(ClientTest, DeferredCallOnAnEndedConnectionFailsAtTheCall) {
    TranslatingMapper mapper;
    // Port.Wait is listed but never answered, so this deferred call is in flight when the peer
    // closes.
    auto inFlight = client_->do_send_async<Communication::Port::Wait>({});
    ASSERT_TRUE(peer_.waitForRequestsNamed("Port.Wait", 1));
    client_->setExceptionMapper(mapper.fn());
    // requireConnection does not throw while the connection is up.
    EXPECT_NO_THROW(client_->requireConnection());
    peer_.closeConnection();
    ASSERT_TRUE(Eventually([&] { return !client_->isConnected(); }));

    const auto failure = [](const std::function<void()>& call) -> std::string {
        try {
            call();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "no error";
    };
    // Each failed call runs the mapper: two deferred sends plus requireConnection below give the
    // count of 3.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(failure([&] { client_->do_send_async<Communication::Port::Start>({}); }), "mapped: ConnectionError");
    }
    EXPECT_EQ(failure([&] { client_->requireConnection(); }), "mapped: ConnectionError");
    EXPECT_EQ(mapper.calls->load(), 3);
    // The in-flight call holds the transport's error, unmapped.
    EXPECT_EQ(failure([&] { inFlight.get(); }), "ConnectionError");
    // The first get() consumed the result, so a second get() throws std::future_error, as with
    // std::future.
    EXPECT_THROW(inFlight.get(), std::future_error);

    // Port.Echo is not in the peer's list; this call's error also goes through the mapper.
    auto unlisted = client_->do_send_async<Communication::Port::Echo>({1});
    EXPECT_EQ(failure([&] { unlisted.get(); }), "mapped: UnknownCommand");
    // Only the first Port.Wait ever reached the peer.
    EXPECT_EQ(peer_.calls().size(), 1u);
}

// Requests sent while the connection ends are answered or failed, never
// left waiting.
TEST_F(ClientTest, RequestsRacingTheConnectionEndAllComplete) {
    constexpr int kThreads = 4;
    // Four threads of 200 sends give 800 requests in all.
    constexpr int kPerThread = 200;
    std::vector<std::vector<std::future<std::string>>> replies(kThreads);
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&, t] {
            // Each thread appends only to its own vector, so the vectors need no lock while the
            // threads run.
            for (int i = 0; i < kPerThread; ++i) replies[t].push_back(client_->sendImpl("Port.Start", kNoArgs));
        });
    }
    // The close waits for a quarter of the requests, 800 / 4 = 200, so it lands while the threads
    // are still sending.
    ASSERT_TRUE(peer_.waitForRequestsNamed("Port.Start", kThreads * kPerThread / 4));
    peer_.closeConnection();
    // All senders are joined before any future is read.
    for (auto& s : senders) s.join();

    int answered = 0, failed = 0;
    for (auto& list : replies) {
        for (auto& f : list) {
            std::exception_ptr e = ErrorOf(f);
            if (!e) {
                ++answered;
                continue;
            }
            ++failed;
            // Any other exception escapes the loop and fails the test; ErrorOf itself throws if a
            // future was left pending.
            try {
                std::rethrow_exception(e);
            } catch (const MessageClient::ConnectionError&) {
            } catch (const Client::ConnectionError&) {
            }
        }
    }
    EXPECT_EQ(kThreads * kPerThread, answered + failed);
}

// Blocking calls from many threads while the peer drops the connection
// after a random number of requests: every call returns its own reply (the
// value it sent) or fails with a connection error, and none is left
// waiting.
TEST(ClientStressTest, BlockingCallsFromManyThreadsWhileThePeerDrops) {
    constexpr int kThreads = 8;
    constexpr int kCalls = 10000;
    // The seed is traced and printed on abort so that a failing run can be repeated.
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // dropAt lies in 1..80000 and never exceeds the 8 × 10000 requests made, so the drop always
    // happens and the client ends disconnected.
    const std::size_t dropAt = std::uniform_int_distribution<std::size_t>(1, kThreads * kCalls)(random);
    SCOPED_TRACE("the peer drops at request " + std::to_string(dropAt));

    FakePeer peer({"Port.Echo"});
    std::atomic<std::size_t> seen{0};
    peer.respond([&](FakePeer& p, const FakePeer::Request& r) {
        // The dropAt-th request is the only one left unanswered; the peer closes instead.
        if (++seen == dropAt) {
            p.closeConnection();
            return;
        }
        // Replies with the first argument, so each caller should get back the value it sent.
        p.reply(r.id, 100, r.args.checkedElements<RPC::RecursiveAttribute>().at(0));
    });
    auto client = Connect(peer);

    std::atomic<int> answered{0}, inFlight{0}, afterEnd{0}, wrong{0};
    std::vector<std::future<void>> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.push_back(std::async(std::launch::async, [&, t] {
            for (int i = 0; i < kCalls; ++i) {
                // Values are unique across threads: thread 3, call 5 sends 30005, so a reply
                // handed to the wrong caller counts as wrong.
                const int value = t * kCalls + i;
                try {
                    if (client->do_send<Communication::Port::Echo>({value}) == value) ++answered;
                    else ++wrong;
                } catch (const MessageClient::ConnectionError&) {
                    ++inFlight;
                } catch (const Client::ConnectionError&) {
                    ++afterEnd;
                }
            }
        }));
    }
    for (auto& worker : workers) {
        // A worker stuck in a call would keep the std::async future's destructor blocked too, so
        // the process is aborted instead.
        if (worker.wait_for(std::chrono::minutes(5)) != std::future_status::ready) {
            // A call left waiting would keep this thread here for good.
            std::fprintf(stderr, "a blocking call never returned (seed %u, drop at %zu)\n", seed, dropAt);
            std::abort();
        }
        worker.get();
    }
    EXPECT_EQ(0, wrong.load());
    EXPECT_EQ(kThreads * kCalls, answered + inFlight + afterEnd);
    // The peer answers the requests before the one at which it drops.
    EXPECT_LE(static_cast<std::size_t>(answered.load()), dropAt - 1);
    EXPECT_FALSE(client->isConnected());
}

TEST_F(ClientTest, PersistentCallbackGetsEveryReplyUntilRemoved) {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> got;
    // Any.Name is not in the peer's list, yet the request goes out: this send is not checked
    // against the list here.
    const unsigned id = client_->sendImplWithPersistentCallback("Any.Name", kNoArgs, [&](RPC::Expected<std::string> e) {
        std::lock_guard<std::mutex> lock(m);
        // Each Expected holds one raw frame body, stored in arrival order.
        got.push_back(e.get());
        cv.notify_all();
    });
    ASSERT_TRUE(peer_.waitForRequestsNamed("Any.Name", 1));
    // The returned id is the request's message id, so the peer can keep sending frames under it.
    EXPECT_EQ(id, peer_.calls()[0].id);
    // Three frames under one id, each delivered to the same callback.
    for (const char* body : {"a", "b", "c"}) peer_.sendFrame(id, body);
    {
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, kWait, [&] { return got.size() == 3; }));
    }
    // After removal, a frame under this id has no receiver.
    client_->removePersistentCallback(id);
    peer_.sendFrame(id, "d");
    // A round trip after the stray reply: it has been read by then.
    auto sync = client_->sendImpl("Port.Start", kNoArgs);
    // The round trip is needed because the "d" frame has to be read before the vector can be
    // checked without a race.
    ASSERT_EQ(nullptr, ErrorOf(sync));
    std::lock_guard<std::mutex> lock(m);
    // The frame sent after removal never reached the callback.
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), got);
}

// A persistent reply that reaches the client while a caller waits for its
// own reply is still handed to its callback on the I/O thread, whichever
// thread reads it.
TEST_F(ClientTest, PersistentCallbackRunsOnTheIoThreadWhileCallersWait) {
    // Records the id of the thread that ran the callback.
    std::promise<std::thread::id> ranOn;
    auto ran = ranOn.get_future();
    const unsigned id = client_->sendImplWithPersistentCallback(
        "Any.Name", kNoArgs, [&](RPC::Expected<std::string>) { ranOn.set_value(std::this_thread::get_id()); });
    ASSERT_TRUE(peer_.waitForRequestsNamed("Any.Name", 1));
    // The new responder sends the persistent frame before the Start reply, so it arrives while the
    // test thread is blocked waiting for its own answer.
    peer_.respond([id](FakePeer& p, const FakePeer::Request& r) {
        if (r.name != "Port.Start") return;
        p.sendFrame(id, "tick");
        p.reply(r.id, 100, Int32(1));
    });
    EXPECT_EQ(1, client_->do_send<Communication::Port::Start>({}));
    ASSERT_EQ(std::future_status::ready, ran.wait_for(kWait));
    // The callback did not run on the waiting test thread.
    EXPECT_NE(std::this_thread::get_id(), ran.get());
}

// The persistent callback is not told of the failure; isConnected() is how
// its owner notices.
TEST_F(ClientTest, DeadConnectionIsVisibleToPersistentUsers) {
    std::atomic<int> calls{0};
    // Registered only to show that a lost connection is not reported through it.
    client_->sendImplWithPersistentCallback("Any.Name", kNoArgs, [&](RPC::Expected<std::string>) { ++calls; });
    ASSERT_TRUE(peer_.waitForRequestsNamed("Any.Name", 1));
    peer_.closeConnection();
    EXPECT_TRUE(Eventually([&] { return !client_->isConnected(); }));
    // The callback was never invoked, not even with an error.
    EXPECT_EQ(0, calls.load());
}

TEST_F(ClientTest, EachRequestLogsOneTimingLine) {
    // Each request logs one timing line, the construction-time request included.
    auto reply = client_->sendImpl("Port.Start", kNoArgs);
    ASSERT_EQ(nullptr, ErrorOf(reply));
    // The line is written before the reply is handed over.
    // "RPC: <name> <digits> us"
    std::vector<std::string> names;
    // Matches INFO lines containing "RPC: "; substr(5) removes those five characters.
    for (const auto& l : log_.find(Logging::INFO, "RPC: ")) {
        std::istringstream words(l.substr(5));
        std::string name, unit, rest;
        long long micros = -1;
        // Accepts exactly three words: a name, a non-negative integer and "us"; "RPC: Port.Start
        // 153 us" counts, a line with a fourth word does not.
        if (words >> name >> micros >> unit && unit == "us" && micros >= 0 && !(words >> rest)) names.push_back(name);
    }
    // The command list fetched during construction is logged first, then Port.Start.
    EXPECT_EQ((std::vector<std::string>{"RPC.Server.GetCommands", "Port.Start"}), names);
}

// ---- the exception mapper ------------------------------------------------------

TEST_F(ClientTest, MapperSlotReplaceAndScope) {
    // Each mapper throws its own int, so the caught value shows which mapper ran.
    auto tagged = [](int tag) { return [tag] { throw tag; }; };
    // Returns the tag thrown by the mapper, 0 when the original runtime_error came back out, and
    // -1 when nothing was thrown.
    auto mappedBy = [&](const Client& c) {
        try {
            try {
                throw std::runtime_error("original");
            } catch (...) {
                c.rethrow_mapped_exception();
            }
        } catch (int tag) {
            return tag;
        } catch (const std::runtime_error&) {
            return 0;  // rethrown unchanged
        }
        return -1;
    };

    EXPECT_EQ(0, mappedBy(*client_));
    // setExceptionMapper returns the mapper it replaces.
    Client::ExceptionMapper previous = client_->setExceptionMapper(tagged(1));
    ASSERT_TRUE(previous.target<void (*)()>());
    // The starting mapper is stored as a plain function pointer to DefaultExceptionMapper.
    EXPECT_EQ(&Client::DefaultExceptionMapper, *previous.target<void (*)()>());
    EXPECT_EQ(1, mappedBy(*client_));

    try {
        // The scope puts the previous mapper back even when it is left by an exception.
        Client::ScopedExceptionMapper scope(*client_, tagged(2));
        EXPECT_EQ(2, mappedBy(*client_));
        throw std::logic_error("leave the scope");
    } catch (const std::logic_error&) {
    }
    EXPECT_EQ(1, mappedBy(*client_));

    // A mapper that returns leaves the exception as it was.
    client_->setExceptionMapper([] {});
    // After the mapper returns, rethrow_mapped_exception rethrows the original, so mappedBy still
    // gives 0.
    EXPECT_EQ(0, mappedBy(*client_));

    client_->setExceptionMapper(nullptr);
    // An empty mapper is called anyway and throws std::bad_function_call.
    EXPECT_THROW(mappedBy(*client_), std::bad_function_call);
    client_->setDefaultExceptionMapper();
    EXPECT_EQ(0, mappedBy(*client_));
}

// ---- bounded and interrupted waits ------------------------------------------------

// An interrupt check that asks to stop once `stop` is set; counts its runs.
struct StopFlag {
    std::atomic<bool> stop{false};
    std::atomic<int> checks{0};
    // Runs once per check; true asks the wait to stop.
    static bool Check(void* self) {
        auto* flag = static_cast<StopFlag*>(self);
        ++flag->checks;
        return flag->stop.load();
    }
};

TEST_F(ClientTest, InterruptedWaitDropsTheLateReplyAndKeepsTheConnection) {
    StopFlag flag;
    peer_.respond([&flag](FakePeer& p, const FakePeer::Request& r) {
        if (r.name == "Port.Start") p.reply(r.id, 100, Int32(1));
        // The stop is set only when Port.Wait arrives, so each interrupted wait has already sent
        // its request.
        if (r.name == "Port.Wait") flag.stop = true;  // left unanswered
    });
    {
        RPC::WaitInterruptScope scope(&StopFlag::Check, &flag);
        // A blocking call is interrupted with WaitInterrupted rather than returning.
        EXPECT_THROW(client_->do_send<Communication::Port::Wait>({}), RPC::WaitInterrupted);
        // The flag stays set, so the deferred call is sent and its get() is interrupted at once.
        auto deferred = client_->do_send_async<Communication::Port::Wait>({});
        EXPECT_THROW(deferred.get(), RPC::WaitInterrupted);
        EXPECT_TRUE(deferred.valid()) << "an interrupted Future stays pending";
        // A wait bounded by its own duration ends on the check too, long
        // before the bound.
        EXPECT_THROW(deferred.wait_for(std::chrono::seconds(5)), RPC::WaitInterrupted);
        EXPECT_TRUE(deferred.valid());
    }
    // At least one check for each of the three interrupted waits.
    EXPECT_GE(flag.checks.load(), 3);
    ASSERT_TRUE(peer_.waitForRequestsNamed("Port.Wait", 2));
    const auto calls = peer_.calls();
    ASSERT_EQ(2u, calls.size());
    // Answers the first interrupted call after its caller gave up.
    peer_.reply(calls[0].id, 100, Int32(7));  // the late reply of the interrupted call
    // The connection is still in use after the interrupts.
    EXPECT_EQ(1, client_->do_send<Communication::Port::Start>({}));
    EXPECT_TRUE(client_->isConnected());
    // The late reply is dropped without being logged as an unknown id.
    EXPECT_TRUE(log_.find(Logging::ERROR, "Client received response with unknown message id").empty());
}

// A wait under a deadline belongs to a set-up: interrupted, it gives the
// connection up as the deadline would.
TEST_F(ClientTest, InterruptedWaitUnderADeadlineGivesTheConnectionUp) {
    StopFlag flag;
    // Set before the wait starts, so the first check stops it.
    flag.stop = true;
    {
        // This deadline never expires; its scope alone is what makes the interrupt give the
        // connection up.
        RPC::WaitDeadlineScope deadline(std::chrono::steady_clock::now() + std::chrono::hours(1));
        RPC::WaitInterruptScope scope(&StopFlag::Check, &flag);
        EXPECT_THROW(client_->do_send<Communication::Port::Wait>({}), RPC::WaitInterrupted);
    }
    EXPECT_TRUE(peer_.waitForDisconnect());
    EXPECT_TRUE(Eventually([&] { return !client_->isConnected(); }));
}

TEST(ClientDeadlineTest, CommandListThatNeverComesTimesOutAndCloses) {
    FakePeer peer;
    // The command list is never answered, so construction waits until the deadline ends it.
    peer.onCommandList([](FakePeer&, const FakePeer::Request&) {});  // never answered
    try {
        RPC::WaitDeadlineScope deadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(300));
        Client client("127.0.0.1", peer.port(), 10);
        FAIL() << "constructed without a command list";
    } catch (const Client::ConnectionTimeout& e) {
        EXPECT_EQ("127.0.0.1:" + std::to_string(peer.port()), e.getMessage());
        // Type names run from the base to the most derived class.
        EXPECT_EQ((std::vector<std::string>{"ConnectionError", "ConnectionTimeout"}), e.getTypeNames());
    }
    EXPECT_TRUE(peer.waitForDisconnect());
}

TEST_F(ClientTest, DeadlineEndsAReplyWaitAndGivesTheConnectionUp) {
    {
        RPC::WaitDeadlineScope outer(std::chrono::steady_clock::now() + std::chrono::hours(1));
        // The nearest deadline rules, whatever the nesting order: the innermost scope holds the
        // two-hour one, yet the 300 ms one ends the wait.
        RPC::WaitDeadlineScope inner(std::chrono::steady_clock::now() + std::chrono::milliseconds(300));
        RPC::WaitDeadlineScope later(std::chrono::steady_clock::now() + std::chrono::hours(2));
        try {
            client_->do_send<Communication::Port::Wait>({});
            FAIL() << "the unanswered call returned";
        } catch (const Client::ConnectionTimeout& e) {
            EXPECT_EQ("127.0.0.1:" + std::to_string(peer_.port()), e.getMessage());
        }
    }
    // After the timeout the client closes its side.
    EXPECT_TRUE(peer_.waitForDisconnect());
    EXPECT_TRUE(Eventually([&] { return !client_->isConnected(); }));
}

// ---- a failed connection -----------------------------------------------------------

// The entries of a /proc/self directory.
std::size_t CountEntries(const char* path) {
    std::size_t n = 0;
    // Entries starting with a dot, "." and "..", are not counted.
    if (DIR* dir = ::opendir(path)) {
        while (const dirent* entry = ::readdir(dir)) n += entry->d_name[0] != '.';
        ::closedir(dir);
    }
    return n;
}

// The entries of a /proc/self directory once no change was seen for 100 ms
// (at most about 10 s): connections of earlier tests end on their own.
std::size_t SettledEntries(const char* path) {
    std::size_t n = CountEntries(path);
    // It stops after 50 unchanged 2 ms rounds, about 100 ms, or after 5000 rounds, about 10 s.
    for (int quiet = 0, rounds = 0; quiet < 50 && rounds < 5000; ++rounds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::size_t now = CountEntries(path);
        quiet = now == n ? quiet + 1 : 0;
        n = now;
    }
    return n;
}

TEST(ClientFailureTest, FailedConnectionsReleaseThreadAndDescriptorsAtOnce) {
    constexpr std::size_t kClients = 20;
    // Taken once the count has settled, so connections from earlier tests are not counted.
    const std::size_t threadsBefore = SettledEntries("/proc/self/task");
    const std::size_t descriptorsBefore = SettledEntries("/proc/self/fd");
    std::vector<std::unique_ptr<FakePeer>> peers;
    std::vector<std::unique_ptr<Client>> clients;
    for (std::size_t i = 0; i < kClients; ++i) {
        peers.push_back(std::make_unique<FakePeer>(std::vector<std::string>{"Port.Start"}));
        clients.push_back(Connect(*peers.back()));
    }
    // A peer serves on its own thread, which ends with its connection; its
    // listening socket stays.
    EXPECT_EQ(threadsBefore + 2 * kClients, CountEntries("/proc/self/task"));
    // Every connection ends from the peer's side.
    for (auto& peer : peers) peer->closeConnection();
    for (auto& client : clients) ASSERT_TRUE(Eventually([&] { return !client->isConnected(); }));
    // Every client I/O thread and every peer thread has ended.
    EXPECT_TRUE(Eventually([&] { return CountEntries("/proc/self/task") == threadsBefore; }))
        << CountEntries("/proc/self/task") << " threads, " << threadsBefore << " before";
    // Only the peers' listening sockets remain, one per client.
    EXPECT_TRUE(Eventually([&] { return CountEntries("/proc/self/fd") == descriptorsBefore + kClients; }))
        << CountEntries("/proc/self/fd") << " descriptors, " << descriptorsBefore + kClients << " expected";

    // A dead client fails every sending form with exactly Client::ConnectionError, without
    // reaching the transport.
    for (auto& client : clients) {
        auto reply = client->sendImpl("Port.Start", kNoArgs);
        try {
            std::rethrow_exception(ErrorOf(reply));
        } catch (const Client::ConnectionError& e) {
            EXPECT_EQ(typeid(Client::ConnectionError), typeid(e));
        }
        EXPECT_THROW(client->do_send<Communication::Port::Start>({}), Client::ConnectionError);
        EXPECT_THROW(client->sendImplWithPersistentCallback("Port.Start", kNoArgs, [](RPC::Expected<std::string>) {}),
                     Client::ConnectionError);
        // Removing an id on a dead client does not throw.
        client->removePersistentCallback(1);
    }
    // The clients go before the peers.
    clients.clear();
}

// ---- destruction -------------------------------------------------------------------

// The peer keeps its side open: the client closes as soon as the last reply
// is in, and not before.
TEST_F(ClientTest, DestructionWaitsForEveryReplyThenCloses) {
    auto waiting = client_->sendImpl("Port.Wait", kNoArgs);
    // A request with no return value still counts as due: the destructor waits for its reply too.
    client_->send_no_return<Communication::Port::Wait>();
    ASSERT_TRUE(peer_.waitForRequestsNamed("Port.Wait", 2));
    auto destroyed = std::async(std::launch::async, [&] { client_.reset(); });
    // After 300 ms the destructor is still blocked on the two unanswered requests.
    EXPECT_EQ(std::future_status::timeout, destroyed.wait_for(std::chrono::milliseconds(300)));
    const auto calls = peer_.calls();
    ASSERT_EQ(2u, calls.size());
    // Answering them out of order; the destructor returns only after the second reply.
    peer_.reply(calls[1].id, 100, Int32(2));
    peer_.reply(calls[0].id, 100, Int32(1));
    ASSERT_EQ(std::future_status::ready, destroyed.wait_for(kWait));
    EXPECT_EQ(nullptr, ErrorOf(waiting)) << "the reply reached its caller before the close";
    EXPECT_TRUE(peer_.waitForDisconnect());
}


// Nothing is due: each client closes at once, without waiting for a peer
// that never closes first.
TEST(ClientCloseTest, DestructionDoesNotWaitForAPeerThatKeepsItsSideOpen) {
    constexpr int kClients = 10;
    std::vector<std::unique_ptr<FakePeer>> peers;
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < kClients; ++i) {
        peers.push_back(std::make_unique<FakePeer>());
        // The peer never closes first, so the client must not wait for it to do so.
        peers.back()->keepOpenAfterClientEnds();
        clients.push_back(Connect(*peers.back()));
    }
    auto destroyed = std::async(std::launch::async, [&] { clients.clear(); });
    // 30 s bounds the check; the clients have no request due, so destruction should finish long
    // before.
    EXPECT_EQ(std::future_status::ready, destroyed.wait_for(std::chrono::seconds(30)))
        << "the clients waited for their peers to close";
    // Keeps the peer checks after the clear has finished.
    destroyed.wait();
    for (auto& peer : peers) EXPECT_TRUE(peer->waitForDisconnect());
}

// Inside an interrupt scope the wait for the last replies runs the check
// between slices and ends when it asks to stop: the client closes at once.
TEST_F(ClientTest, DestructionWaitEndsWhenTheInterruptCheckAsks) {
    auto waiting = client_->sendImpl("Port.Wait", kNoArgs);
    ASSERT_TRUE(peer_.waitForRequestsNamed("Port.Wait", 1));
    StopFlag flag;
    auto destroyed = std::async(std::launch::async, [&] {
        // The scope is opened on the thread that runs the destructor.
        RPC::WaitInterruptScope scope(&StopFlag::Check, &flag);
        client_.reset();
    });
    EXPECT_EQ(std::future_status::timeout, destroyed.wait_for(std::chrono::milliseconds(300)));
    // While waiting for the last reply, the destructor ran the check at least once.
    EXPECT_GE(flag.checks.load(), 1) << "the wait did not run the check";
    flag.stop = true;
    ASSERT_EQ(std::future_status::ready, destroyed.wait_for(kWait));
    // The unanswered request fails with the transport's error once the destructor stops waiting.
    EXPECT_THROW(std::rethrow_exception(ErrorOf(waiting)), MessageClient::ConnectionError);
    EXPECT_TRUE(peer_.waitForDisconnect());
}

TEST_F(ClientTest, DestructionFailsWaitingRequests) {
    auto waiting = client_->sendImpl("Port.Wait", kNoArgs);
    ASSERT_TRUE(peer_.waitForRequestsNamed("Port.Wait", 1));
    client_.reset();
    // Destruction does not leave the pending request waiting: it fails with the transport's error.
    EXPECT_THROW(std::rethrow_exception(ErrorOf(waiting)), MessageClient::ConnectionError);
    EXPECT_TRUE(peer_.waitForDisconnect());
}

TEST_F(ClientTest, DestructionDeliversQueuedRequestsFirst) {
    // Enough bytes that most frames are still queued when the client goes:
    // destroy commands sent just before a connection closes must arrive.
    // Bodies stay below the compression threshold, so sending is cheap.
    constexpr std::size_t kRequests = 600;
    // 600 bodies of 9000 bytes make about 5.4 MB.
    const std::string payload(9000, 'd');
    // The futures are discarded at once; only delivery to the peer is checked.
    for (std::size_t i = 0; i < kRequests; ++i) (void)client_->sendImpl("Port.Start", List({Strings({payload})}));
    client_.reset();
    // Every queued request arrives, even though the client was destroyed right after queuing them.
    EXPECT_TRUE(peer_.waitForRequestsNamed("Port.Start", kRequests)) << peer_.calls().size() << " arrived";
}

TEST_F(ClientTest, DestructionFromItsOwnIoThread) {
    std::promise<void> destroyed;
    auto done = destroyed.get_future();
    const unsigned id = client_->sendImplWithPersistentCallback("Any.Name", kNoArgs, [&](RPC::Expected<std::string>) {
        // The destructor then runs on the client's own I/O thread, from inside one of its
        // callbacks.
        client_.reset();  // the callback runs on the client's I/O thread
        destroyed.set_value();
    });
    ASSERT_TRUE(peer_.waitForRequestsNamed("Any.Name", 1));
    peer_.sendFrame(id, "go");
    ASSERT_EQ(std::future_status::ready, done.wait_for(kWait));
    // reset() has released the client.
    EXPECT_EQ(nullptr, client_);
    EXPECT_TRUE(peer_.waitForDisconnect());
}

}  // namespace
}  // namespace Orvanta

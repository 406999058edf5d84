/*
 * Tests the RPC Server end to end over loopback TCP, using RawFrameClient to send frames and read
 * replies. The areas covered are command dispatch and exception mapping, frame header checks and
 * compression, timer tick listeners, posted tasks, session cleanup, bind, listen and stop, and the
 * server object registry. RunningServer runs the server's loop on its own thread; onLoop posts a
 * lambda and waits for its result, so state touched by handlers and listeners is read only on the
 * loop thread. A decoded reply has code 100 with a result payload or code 101 with an
 * RPC::Exception payload. LogCapture redirects the global logger while it lives.
 */
#include "rpc/Server.h"

#include <gtest/gtest.h>

#include <boost/system/system_error.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>
#include <typeinfo>

#include "communication/Exceptions.h"
#include "rpc/Exception.h"
#include "rpc/Logger.h"
#include "rpc/ServerObject.h"
#include "tests/rpc/RawFrameClient.h"

namespace RPC = Orvanta::RPC;
namespace Communication = Orvanta::Communication;
namespace Logging = Orvanta::Logging;
using RPC::ClientSession;
using RPC::CompletionCallback;
using RPC::RecursiveAttribute;
using RPC::Server;
using RPC::Testing::DecodeReply;
using RPC::Testing::Frame;
using RPC::Testing::List;
using RPC::Testing::RawFrameClient;
using RPC::Testing::Reply;
using Status = RawFrameClient::Status;

// Command types of the typed registration.
namespace Orvanta {
namespace Communication {
namespace Sample {
// Requests address these typed commands as Sample.Echo, Sample.Add, Sample.Reset and
// Sample.WidgetName.
ORVANTA_COMMAND(Echo, std::string(std::string));
ORVANTA_COMMAND(Add, int(int, int));
ORVANTA_COMMAND(Reset, void());
ORVANTA_COMMAND(WidgetName, std::string(RPC::RemoteId));
}  // namespace Sample
}  // namespace Communication
}  // namespace Orvanta

namespace {

using namespace std::chrono_literals;

// Built-in command that is present on every server; Exchange sends it as a sentinel that always
// gets an answer.
const std::string kGetCommands = "RPC.Server.GetCommands";

template <class Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds timeout = 10s) {
    // The predicate is checked before the deadline, so it runs at least once; polling every 2 ms
    // keeps the wait short.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// A server listening on 127.0.0.1 on a port of the system's choice, its loop
// on a thread of its own; stopped from the test thread at the end.
class RunningServer {
public:
    // configure runs before bind, so commands and mappers are in place before any client can
    // connect. Port 0 lets the system choose, and bind returns the chosen port. Anything listen
    // throws is kept in error, for tests to check after stop.
    explicit RunningServer(const std::function<void(Server&)>& configure = nullptr) {
        if (configure) configure(server);
        port = server.bind("127.0.0.1", 0);
        thread = std::thread([this] {
            try {
                server.listen();
            } catch (...) {
                error = std::current_exception();
            }
        });
    }
    // Stopping and joining here ends the loop thread even when a fatal assertion returns from the
    // test early.
    ~RunningServer() { stop(); }

    void stop() {
        server.stop();
        join();
    }
    void join() {
        if (thread.joinable()) thread.join();
    }

    // Runs f on the loop thread and returns its result.
    template <class F>
    auto onLoop(F f) -> decltype(f()) {
        using R = decltype(f());
        // The promise is shared because the posted task is copied into the server's queue. Waiting
        // at most 10 s turns a stopped or blocked loop into an exception instead of a hang.
        auto promise = std::make_shared<std::promise<R>>();
        std::future<R> result = promise->get_future();
        server.post_task([promise, f]() mutable {
            if constexpr (std::is_void<R>::value) {
                f();
                promise->set_value();
            } else {
                promise->set_value(f());
            }
        });
        if (result.wait_for(10s) != std::future_status::ready) throw std::runtime_error("loop did not run the task");
        return result.get();
    }

    Server server;
    unsigned short port = 0;
    std::thread thread;
    std::exception_ptr error;
};

// Collects log lines for its lifetime (the loop thread logs too).
class LogCapture {
public:
    // Keeps the previous threshold so the destructor can restore it. Lines are appended under the
    // mutex, because the loop thread also logs.
    explicit LogCapture(Logging::LogLevel threshold = Logging::WARNING)
        : previous_(Logging::Logger::Instance().getTreshold()) {
        Logging::Logger::Instance().setTreshold(threshold);
        Logging::Logger::Instance().setFlushFunction([this](const Logging::LogLine& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        });
    }
    // Resets the flush function to an empty FlushFunction and restores the old threshold, so later
    // tests are not captured.
    ~LogCapture() {
        Logging::Logger::Instance().setFlushFunction(Logging::FlushFunction());
        Logging::Logger::Instance().setTreshold(previous_);
    }
    // Matches only when both the level and the full text are equal.
    bool has(Logging::LogLevel level, const std::string& text) const {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& line : lines_)
            if (line.first == level && line.second == text) return true;
        return false;
    }
    std::vector<Logging::LogLine> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

private:
    Logging::LogLevel previous_;
    mutable std::mutex mutex_;
    std::vector<Logging::LogLine> lines_;
};

RecursiveAttribute Str(const std::string& s) { return RPC::Pack(s); }
RecursiveAttribute Int(int v) { return RPC::Pack(v); }

std::vector<std::string> Names(const RecursiveAttribute& a) {
    std::vector<std::string> out;
    RPC::Unpack(a, out);
    return out;
}

// The error payload of a 101 reply as (type names, message).
std::pair<std::vector<std::string>, std::string> ErrorOf(const Reply& reply) {
    // Extract reads the RPC::Exception from a 101 payload; its type names are what the dispatch
    // cases compare.
    RPC::Exception e = RPC::Extract<RPC::Exception>(reply.payload);
    return {e.getTypeNames(), e.getMessage()};
}

enum class Mapper { None, Rethrow, Swallow, MapAll };

// None installs no mapper; Rethrow passes the current exception on unchanged; Swallow ends it with
// no reply. MapAll passes an RPC::Exception through and turns out_of_range, bad_cast and any other
// std::exception into an RPC::Exception with one type name and the what() text.
void InstallMapper(Server& server, Mapper mapper) {
    switch (mapper) {
        case Mapper::None:
            break;
        case Mapper::Rethrow:
            // The bare throw rethrows the exception being handled, so this mapper only works when
            // it is called while an exception is active.
            server.setExceptionMapper([] { throw; });
            break;
        case Mapper::Swallow:
            server.setExceptionMapper([] {});
            break;
        case Mapper::MapAll:
            server.setExceptionMapper([] {
                try {
                    throw;
                } catch (const RPC::Exception&) {
                    throw;
                } catch (const std::out_of_range& e) {
                    throw RPC::Exception({"OutOfRange"}, e.what());
                } catch (const std::bad_cast& e) {
                    throw RPC::Exception({"BadCast"}, e.what());
                } catch (const std::exception& e) {
                    throw RPC::Exception({"TechnicalError"}, e.what());
                }
            });
            break;
    }
}

// Registers three typed commands and three raw handlers that fail in different ways: by throwing a
// remote error class, by throwing a plain std exception, or by completing with a failed future.
void RegisterSamples(Server& server) {
    namespace Sample = Communication::Sample;
    server.registerCommand<Sample::Echo>([](ClientSession&, const std::string& text) { return text; });
    server.registerCommand<Sample::Add>([](ClientSession&, int a, int b) { return a + b; });
    server.registerCommand<Sample::Reset>([](ClientSession&) {});
    server.registerCommandImpl("Fail.Config", [](ClientSession&, RecursiveAttribute, CompletionCallback) {
        // The dispatch table expects this to arrive as the type names DomainError, ConfigError and
        // InvalidConfig with the message "7".
        throw Communication::InvalidConfig(7);
    });
    server.registerCommandImpl("Fail.Runtime", [](ClientSession&, RecursiveAttribute, CompletionCallback) {
        throw std::runtime_error("boom");
    });
    server.registerCommandImpl("Fail.Future", [](ClientSession&, RecursiveAttribute, CompletionCallback done) {
        std::promise<RecursiveAttribute> failed;
        failed.set_exception(std::make_exception_ptr(Communication::TechnicalError()));
        done(failed.get_future());
    });
}

// Sends `body`, then a command-list request, and returns the reply to `body`
// (nullopt when the next frame already answers the command list).
std::optional<Reply> Exchange(RawFrameClient& client, const std::string& body) {
    // The sentinel is sent right after body. If the first frame answers the sentinel, body got no
    // reply, so a missing reply is found without a timeout. If body was answered, the very next
    // frame must be the sentinel's, which also shows that no second answer to body came in
    // between.
    const uint32_t id = client.sendBody(body);
    const uint32_t sentinel = client.sendRequest(kGetCommands);
    Frame frame;
    if (client.readFrame(frame) != Status::Ok) throw std::runtime_error("no reply");
    if (frame.id == sentinel) return std::nullopt;
    if (frame.id != id) throw std::runtime_error("reply with a foreign id");
    Reply reply = DecodeReply(frame.body);
    if (client.readFrame(frame) != Status::Ok || frame.id != sentinel) throw std::runtime_error("sentinel lost");
    return reply;
}

// Expects the very next frame to be the reply to this request.
Reply Call(RawFrameClient& client, const std::string& name, const RecursiveAttribute& args = List()) {
    const uint32_t id = client.sendRequest(name, args);
    Frame frame;
    if (client.readFrame(frame) != Status::Ok) throw std::runtime_error("no reply to " + name);
    if (frame.id != id) throw std::runtime_error("reply with a foreign id");
    return DecodeReply(frame.body);
}

std::string Request(const std::string& name, const RecursiveAttribute& args) {
    return RPC::Testing::RequestBody(name, args);
}

// ---- Dispatch -------------------------------------------------------------------------

struct DispatchCase {
    // replied false means the server sent no frame for the body. Code 100 compares result; code
    // 101 compares errorNames and, when errorMessage is set, the message.
    const char* label;
    Mapper mapper;
    std::string body;
    bool replied;
    int code;
    RecursiveAttribute result;          // code 100
    std::vector<std::string> errorNames;  // code 101
    std::optional<std::string> errorMessage;
};

TEST(ServerDispatch, RequestsAreAnsweredByTheTable) {
    // Without a mapper, or with the swallowing one, a failing request gets no reply at all.
    // Rethrow gives a 101 only for exceptions that are already remote error classes, so a plain
    // runtime_error still goes unanswered. MapAll also turns body decoding errors and bad
    // arguments into 101 replies. Extra request elements and extra arguments are ignored.
    const std::vector<DispatchCase> cases = {
        {"typed arguments", Mapper::None, Request("Sample.Add", List({Int(2), Int(3)})), true, 100, Int(5), {}, {}},
        {"typed text", Mapper::None, Request("Sample.Echo", List({Str("hi")})), true, 100, Str("hi"), {}, {}},
        {"no result", Mapper::None, Request("Sample.Reset", List()), true, 100, List(), {}, {}},
        {"extra request element ignored", Mapper::None,
         RPC::Serialize(List({Str("Sample.Echo"), List({Str("x")}), Int(9)})), true, 100, Str("x"), {}, {}},
        {"extra argument ignored", Mapper::None, Request("Sample.Echo", List({Str("y"), Int(1)})), true, 100, Str("y"),
         {}, {}},
        {"unknown, no mapper", Mapper::None, Request("No.Such", List()), false, 0, {}, {}, {}},
        {"unknown, rethrowing mapper", Mapper::Rethrow, Request("No.Such", List()), true, 101, {},
         {"UnknownCommand"}, std::string("No.Such")},
        {"unknown, swallowing mapper", Mapper::Swallow, Request("No.Such", List()), false, 0, {}, {}, {}},
        {"remote error class", Mapper::Rethrow, Request("Fail.Config", List()), true, 101, {},
         {"DomainError", "ConfigError", "InvalidConfig"}, std::string("7")},
        {"remote error class, no mapper", Mapper::None, Request("Fail.Config", List()), false, 0, {}, {}, {}},
        {"std exception, rethrowing mapper", Mapper::Rethrow, Request("Fail.Runtime", List()), false, 0, {}, {}, {}},
        {"std exception, mapped", Mapper::MapAll, Request("Fail.Runtime", List()), true, 101, {}, {"TechnicalError"},
         std::string("boom")},
        {"failed future", Mapper::Rethrow, Request("Fail.Future", List()), true, 101, {}, {"TechnicalError"},
         std::string()},
        {"argument of another kind", Mapper::MapAll, Request("Sample.Add", List({Str("x"), Int(1)})), true, 101, {},
         {"BadCast"}, {}},
        {"too few arguments", Mapper::MapAll, Request("Sample.Add", List({Int(1)})), true, 101, {}, {"OutOfRange"}, {}},
        {"empty body", Mapper::MapAll, std::string(), true, 101, {}, {"TechnicalError"},
         std::string("Failed to deserialize message.")},
        {"garbage body", Mapper::MapAll, std::string("\xff\xff\xff\xff", 4), true, 101, {}, {"TechnicalError"},
         std::string("Failed to deserialize message.")},
        {"request not a list", Mapper::MapAll, RPC::Serialize(Int(1)), true, 101, {}, {"BadCast"}, {}},
        {"request of one element", Mapper::MapAll, RPC::Serialize(List({Str("Sample.Echo")})), true, 101, {},
         {"OutOfRange"}, {}},
        {"name not a text", Mapper::MapAll, RPC::Serialize(List({Int(5), List()})), true, 101, {}, {"BadCast"}, {}},
        {"malformed, no mapper", Mapper::None, RPC::Serialize(Int(1)), false, 0, {}, {}, {}},
    };
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets a fresh server, so one case's mapper cannot affect the next.
        RunningServer rs([&](Server& s) {
            RegisterSamples(s);
            InstallMapper(s, c.mapper);
        });
        RawFrameClient client(rs.port);
        std::optional<Reply> reply = Exchange(client, c.body);
        ASSERT_EQ(reply.has_value(), c.replied);
        // A case that expects no reply has nothing more to check once Exchange has seen the
        // sentinel.
        if (!reply) continue;
        ASSERT_EQ(reply->code, c.code);
        if (c.code == 100) {
            EXPECT_EQ(reply->payload, c.result);
        } else {
            auto error = ErrorOf(*reply);
            EXPECT_EQ(error.first, c.errorNames);
            if (c.errorMessage) {
            EXPECT_EQ(error.second, *c.errorMessage);
        }
        }
    }
}

TEST(ServerDispatch, CommandListIsInByteOrderAndIgnoresArguments) {
    {
        // With nothing registered, the list holds only the built-in command.
        RunningServer rs;
        RawFrameClient client(rs.port);
        Reply reply = Call(client, kGetCommands);
        EXPECT_EQ(reply.code, 100);
        EXPECT_EQ(reply.payload, RPC::Pack(std::vector<std::string>{"RPC.Server.GetCommands"}));
    }
    RunningServer rs([](Server& s) {
        for (const char* name : {"port.lower", "Port.Start", "Frame.Create"}) {
            s.registerCommandImpl(name, [](ClientSession&, RecursiveAttribute, CompletionCallback) {});
        }
    });
    RawFrameClient client(rs.port);
    Reply reply = Call(client, kGetCommands, List({Int(1), Str("ignored")}));
    EXPECT_EQ(reply.code, 100);
    // Names are sorted by bytes, so upper-case initials come before "port.lower"; the arguments
    // sent with the request have no effect.
    EXPECT_EQ(Names(reply.payload),
              (std::vector<std::string>{"Frame.Create", "Port.Start", "RPC.Server.GetCommands", "port.lower"}));
}

TEST(ServerDispatch, RegistrationRefusesDuplicatesAndEmptyFunctions) {
    RunningServer rs([](Server& s) {
        s.registerCommand<Communication::Sample::Add>([](ClientSession&, int a, int b) { return a + b; });
        auto other = [](ClientSession&, RecursiveAttribute, CompletionCallback done) {
            done(RPC::Detail::MakeReadyFuture(Int(-1)));
        };
        struct Case {
            std::string name;
            RPC::ExecuteFunction function;
            std::string error;
        };
        // The duplicate check comes before the empty-function check, so "Sample.Add" with nullptr
        // still reports a duplicate. The built-in name counts as registered, and only a fresh name
        // with nullptr reports an invalid function.
        const std::vector<Case> cases = {
            {"Sample.Add", other, "Command already registered: Sample.Add"},
            {"RPC.Server.GetCommands", other, "Command already registered: RPC.Server.GetCommands"},
            {"Sample.Add", nullptr, "Command already registered: Sample.Add"},
            {"Fresh", nullptr, "Invalid ExecuteFunction."},
        };
        for (const Case& c : cases) {
            try {
                s.registerCommandImpl(c.name, c.function);
                ADD_FAILURE() << c.name << " was registered";
            } catch (const std::logic_error& e) {
                EXPECT_EQ(std::string(e.what()), c.error);
            }
        }
    });
    RawFrameClient client(rs.port);
    // The first handlers stay, and nothing was added.
    EXPECT_EQ(Call(client, "Sample.Add", List({Int(2), Int(2)})).payload, Int(4));
    EXPECT_EQ(Names(Call(client, kGetCommands).payload),
              (std::vector<std::string>{"RPC.Server.GetCommands", "Sample.Add"}));
}

// Every handler completes more than once, or completes and then throws. Only the first outcome is
// sent, and because Exchange expects the sentinel next, a second frame would fail the test.
TEST(ServerDispatch, RequestIsAnsweredAtMostOnce) {
    struct Case {
        const char* name;
        int code;
        RecursiveAttribute result;
    };
    const std::vector<Case> cases = {
        {"Answer.Twice", 100, Int(1)},
        {"Answer.ThenThrow", 100, Int(1)},
        {"Fail.ThenAnswer", 101, {}},
    };
    RunningServer rs([](Server& s) {
        InstallMapper(s, Mapper::Rethrow);
        s.registerCommandImpl("Answer.Twice", [](ClientSession&, RecursiveAttribute, CompletionCallback done) {
            done(RPC::Detail::MakeReadyFuture(Int(1)));
            done(RPC::Detail::MakeReadyFuture(Int(2)));
        });
        s.registerCommandImpl("Answer.ThenThrow", [](ClientSession&, RecursiveAttribute, CompletionCallback done) {
            done(RPC::Detail::MakeReadyFuture(Int(1)));
            // With the Rethrow mapper this exception would produce a 101, but the request has
            // already been answered, so nothing more is sent.
            throw Communication::TechnicalError();
        });
        s.registerCommandImpl("Fail.ThenAnswer", [](ClientSession&, RecursiveAttribute, CompletionCallback done) {
            std::promise<RecursiveAttribute> failed;
            failed.set_exception(std::make_exception_ptr(Communication::TechnicalError()));
            done(failed.get_future());
            done(RPC::Detail::MakeReadyFuture(Int(2)));
        });
    });
    RawFrameClient client(rs.port);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Reply> reply = Exchange(client, Request(c.name, List()));
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->code, c.code);
        if (c.code == 100) {
            EXPECT_EQ(reply->payload, c.result);
        }
        if (c.code == 101) {
            EXPECT_EQ(ErrorOf(*reply).first, std::vector<std::string>{"TechnicalError"});
        }
    }
}

// "Hold" keeps its callback; "Release" answers the held request, then itself.
struct HeldAnswer {
    // Set by Hold and cleared by Release; both run on the loop thread, and tests read it only
    // through onLoop.
    CompletionCallback held;  // loop thread only

    void registerOn(Server& s) {
        s.registerCommandImpl("Hold", [this](ClientSession&, RecursiveAttribute, CompletionCallback done) {
            held = std::move(done);
        });
        s.registerCommandImpl("Release", [this](ClientSession&, RecursiveAttribute, CompletionCallback done) {
            // The held request is answered before Release's own answer, so the frames arrive in
            // that order.
            held(RPC::Detail::MakeReadyFuture(Str("held")));
            held = nullptr;
            done(RPC::Detail::MakeReadyFuture(Str("released")));
        });
    }
};

TEST(ServerDispatch, DeferredAnswersCarryTheirRequestIdsInAnswerOrder) {
    HeldAnswer holder;
    RunningServer rs([&](Server& s) {
        RegisterSamples(s);
        holder.registerOn(s);
    });
    RawFrameClient client(rs.port);
    const uint32_t hold = client.sendRequest("Hold");
    const uint32_t echo = client.sendRequest("Sample.Echo", List({Str("e")}));
    Frame frame;
    // Echo was sent after Hold but is answered first: each reply goes out when its request
    // completes, not in request order, and carries its own request id.
    ASSERT_EQ(client.readFrame(frame), Status::Ok);
    EXPECT_EQ(frame.id, echo);
    EXPECT_EQ(DecodeReply(frame.body).payload, Str("e"));

    const uint32_t release = client.sendRequest("Release");
    ASSERT_EQ(client.readFrame(frame), Status::Ok);
    EXPECT_EQ(frame.id, hold);
    EXPECT_EQ(DecodeReply(frame.body).payload, Str("held"));
    ASSERT_EQ(client.readFrame(frame), Status::Ok);
    EXPECT_EQ(frame.id, release);
    EXPECT_EQ(DecodeReply(frame.body).payload, Str("released"));
}

TEST(ServerDispatch, AnswerFromAnotherThreadIsSentByTheLoop) {
    // Answers from worker threads interleave with the loop's own answers on
    // one connection.
    std::mutex mutex;
    std::vector<std::thread> workers;
    RunningServer rs([&](Server& s) {
        RegisterSamples(s);
        // done is called from a worker thread, and its reply must still reach the right request
        // among the loop's own Echo replies. The workers vector is guarded because the handler
        // runs on the loop thread while the test joins the workers at the end.
        s.registerCommandImpl("Async", [&](ClientSession&, RecursiveAttribute args, CompletionCallback done) {
            std::lock_guard<std::mutex> lock(mutex);
            workers.emplace_back([args, done] {
                std::string text;
                RPC::Unpack(args.checkedElements<RecursiveAttribute>().at(0), text);
                done(RPC::Detail::MakeReadyFuture(Str(text + "!")));
            });
        });
    });
    RawFrameClient client(rs.port);
    std::map<uint32_t, std::string> expected;
    // 40 rounds send 80 requests; comparing maps keyed by id checks each reply's id and text while
    // ignoring arrival order.
    for (int i = 0; i < 40; ++i) {
        const std::string text = std::to_string(i);
        expected[client.sendRequest("Async", List({Str(text)}))] = text + "!";
        expected[client.sendRequest("Sample.Echo", List({Str(text)}))] = text;
    }
    std::map<uint32_t, std::string> received;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        Frame frame;
        ASSERT_EQ(client.readFrame(frame), Status::Ok);
        std::string text;
        RPC::Unpack(DecodeReply(frame.body).payload, text);
        received[frame.id] = text;
    }
    EXPECT_EQ(received, expected);
    // By now every reply has been read, so no handler is still adding workers; the lock only keeps
    // access to the vector consistent.
    std::lock_guard<std::mutex> lock(mutex);
    for (std::thread& t : workers) t.join();
}

TEST(ServerDispatch, AnswerAfterTheConnectionWentIsDropped) {
    HeldAnswer holder;
    RunningServer rs([&](Server& s) { holder.registerOn(s); });
    {
        RawFrameClient client(rs.port);
        client.sendRequest("Hold");
        // Waits until the Hold handler has stored the callback before the client disconnects; the
        // check runs through onLoop because held belongs to the loop thread.
        ASSERT_TRUE(WaitUntil([&] { return rs.onLoop([&] { return bool(holder.held); }); }));
    }
    ASSERT_TRUE(WaitUntil([&] { return rs.server.getNumberOfSessions() == 0; }));
    // Answering after the session has gone must not disturb the server; the new client still being
    // served shows that.
    rs.onLoop([&] {
        holder.held(RPC::Detail::MakeReadyFuture(Str("late")));
        holder.held = nullptr;
    });
    RawFrameClient next(rs.port);
    EXPECT_EQ(Call(next, kGetCommands).code, 100);
}

TEST(ServerDispatch, LogsTheDurationOfEachCommand) {
    LogCapture log(Logging::INFO);
    RunningServer rs(RegisterSamples);
    RawFrameClient client(rs.port);
    Call(client, "Sample.Echo", List({Str("t")}));
    // "RPC: Sample.Echo <microseconds> us"
    auto isDurationLine = [](const Logging::LogLine& l) {
        // A line counts only with the exact prefix and suffix and at least one digit between them,
        // all of them digits.
        const std::string prefix = "RPC: Sample.Echo ", suffix = " us";
        const std::string& t = l.second;
        if (l.first != Logging::INFO || t.size() <= prefix.size() + suffix.size()) return false;
        if (t.compare(0, prefix.size(), prefix) != 0 || t.compare(t.size() - suffix.size(), suffix.size(), suffix) != 0)
            return false;
        const std::string digits = t.substr(prefix.size(), t.size() - prefix.size() - suffix.size());
        return digits.find_first_not_of("0123456789") == std::string::npos;
    };
    const auto lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), isDurationLine));
}

// ---- Framing ----------------------------------------------------------------------------

std::string Header(uint8_t version, uint8_t flags, uint16_t options, uint32_t id, uint32_t length) {
    // Builds 12 bytes: version, flags, 16-bit options and 32-bit id and length, all big-endian;
    // for example, options 0x100 gives the bytes 01 00.
    std::string h = {char(version), char(flags), char(options >> 8), char(options)};
    for (uint32_t v : {id, length})
        for (int shift = 24; shift >= 0; shift -= 8) h.push_back(char(v >> shift));
    return h;
}

TEST(ServerFraming, BadFrameEndsOnlyItsOwnSession) {
    struct Case {
        const char* label;
        std::string bytes;
        std::optional<std::pair<Logging::LogLevel, std::string>> logged;
    };
    // Lengths 11 and 0 are both below the 12-byte header, and these cases check no log line. The
    // compressed case sets flag 1 with length 17, which is the 12-byte header plus the 5 bytes of
    // "hello".
    const std::vector<Case> cases = {
        {"version 2", Header(2, 0, 0, 1, 12), {{Logging::ERROR, "RPC Error: unsupported version: 2"}}},
        {"option bits", Header(1, 0, 1, 1, 12), {{Logging::ERROR, "RPC Error: Unsupported Message options detected."}}},
        {"high option byte", Header(1, 0, 0x100, 1, 12), {{Logging::ERROR, "RPC Error: Unsupported Message options detected."}}},
        {"too long", Header(1, 0, 0, 1, 104857601),
         {{Logging::ERROR, "RPC Error: Message exceeds maximum allowed length 104857601/104857588"}}},
        {"length below the header", Header(1, 0, 0, 1, 11), {}},
        {"length zero", Header(1, 0, 0, 1, 0), {}},
        {"corrupt compressed body", Header(1, 1, 0, 1, 17) + "hello",
         {{Logging::CRITICAL, "RPC Error: Message decompression failed. Reason: Data error occurred during decompression."}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LogCapture log;
        RunningServer rs;
        RawFrameClient good(rs.port);
        EXPECT_EQ(Call(good, kGetCommands).code, 100);
        RawFrameClient bad(rs.port);
        // Waiting for both sessions makes the later drop to 1 show that only the bad session
        // closed.
        ASSERT_TRUE(WaitUntil([&] { return rs.server.getNumberOfSessions() == 2; }));
        bad.sendBytes(c.bytes);
        EXPECT_EQ(bad.waitClosed(), Status::Closed);
        if (c.logged) {
            EXPECT_TRUE(log.has(c.logged->first, c.logged->second));
        }
        EXPECT_TRUE(WaitUntil([&] { return rs.server.getNumberOfSessions() == 1; }));
        EXPECT_EQ(Call(good, kGetCommands).code, 100);
    }
}

std::string RandomBytes(std::size_t n) {
    // A fixed seed gives the same bytes every time; random bytes do not shrink when compressed.
    std::mt19937 gen(11);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen());
    return s;
}

TEST(ServerFraming, LargeBodiesAreCompressedWhenThatShrinksThem) {
    struct Case {
        const char* label;
        std::string text;
        bool requestCompressed;
        bool replyCompressed;
    };
    const std::vector<Case> cases = {
        {"small", "hi", false, false},
        {"large repetitive", std::string(30000, 'y'), true, true},
        {"large random", RandomBytes(30000), false, false},
    };
    RunningServer rs(RegisterSamples);
    RawFrameClient client(rs.port);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The Message constructor decides on compression: 30000 repeated 'y' shrink, while "hi"
        // and random bytes stay plain. The reply echoes the text, so its compression follows the
        // same outcome.
        RPC::MessageProtocol::Message request(Request("Sample.Echo", List({Str(c.text)})));
        EXPECT_EQ(request.compressed(), c.requestCompressed);
        client.sendBytes(request.data());
        Frame frame;
        ASSERT_EQ(client.readFrame(frame), Status::Ok);
        EXPECT_EQ(frame.id, request.id());
        EXPECT_EQ(frame.compressed(), c.replyCompressed);
        Reply reply = DecodeReply(frame.body);
        EXPECT_EQ(reply.code, 100);
        EXPECT_EQ(reply.payload, Str(c.text));
    }
}

// ---- Tick ---------------------------------------------------------------------------------

// Appends its mark to a shared trace on every tick. Loop thread only.
struct Recorder : RPC::TimerTickListener {
    // Several recorders share one trace, so its order shows which listener ticked first; count
    // counts only this recorder's mark.
    Recorder(std::string& trace, char mark) : trace(trace), mark(mark) {}
    void onTimerTick() override { trace.push_back(mark); }
    std::size_t count() const { return std::count(trace.begin(), trace.end(), mark); }
    std::string& trace;
    char mark;
};

TEST(ServerTick, SessionListenersTickBeforeGlobalOnesAndGoWithTheirSession) {
    std::string trace;
    Recorder global(trace, 'G');
    Recorder session(trace, 'S');
    RunningServer rs([&](Server& s) {
        s.addGlobalTimerTickListener(global);
        s.registerCommandImpl("Tick.Join", [&](ClientSession& cs, RecursiveAttribute, CompletionCallback done) {
            cs.addTimerTickListener(session);
            done(RPC::Detail::MakeReadyFuture(List()));
        });
    });
    auto snapshot = [&] { return rs.onLoop([&] { return trace; }); };
    {
        RawFrameClient client(rs.port);
        Call(client, "Tick.Join");
        ASSERT_TRUE(WaitUntil([&] { return rs.onLoop([&] { return session.count(); }) >= 3; }));
        const std::string seen = snapshot();
        // Ticks before the join add only 'G', so the trace is checked from the first 'S' onward.
        const std::string joined = seen.substr(seen.find('S'));
        // onLoop runs between ticks, so each tick adds a complete "SG" pair.
        ASSERT_EQ(joined.size() % 2, 0u) << seen;
        for (std::size_t i = 0; i < joined.size(); i += 2) EXPECT_EQ(joined.substr(i, 2), "SG") << seen;
    }
    ASSERT_TRUE(WaitUntil([&] { return rs.server.getNumberOfSessions() == 0; }));
    const std::size_t sessionTicks = rs.onLoop([&] { return session.count(); });
    const std::size_t globalTicks = rs.onLoop([&] { return global.count(); });
    // After the session ends, the global listener keeps ticking while the session listener's count
    // stays fixed.
    ASSERT_TRUE(WaitUntil([&] { return rs.onLoop([&] { return global.count(); }) >= globalTicks + 3; }));
    EXPECT_EQ(rs.onLoop([&] { return session.count(); }), sessionTicks);
}

TEST(ServerTick, EachListenerTicksOncePerTick) {
    std::string trace;
    Recorder twice(trace, 'T');
    Recorder once(trace, 'O');
    Recorder never(trace, 'N');
    RunningServer rs([&](Server& s) {
        s.addGlobalTimerTickListener(twice);
        // Adding the same listener twice still gives one call per tick; removing one that was
        // never added is accepted without error.
        s.addGlobalTimerTickListener(twice);
        s.addGlobalTimerTickListener(once);
        s.removeGlobalTimerTickListener(never);
    });
    ASSERT_TRUE(WaitUntil([&] { return rs.onLoop([&] { return once.count(); }) >= 3; }));
    rs.onLoop([&] {
        EXPECT_EQ(twice.count(), once.count());
        EXPECT_EQ(never.count(), 0u);
    });
}

// Two listeners of one set; whichever ticks first removes the other, which
// must then not tick, whatever the set's order.
struct Rival : RPC::TimerTickListener {
    void onTimerTick() override {
        if (evicted) ++lateTicks;
        ++ticks;
        // Only a rival that ticks first, before its peer has ticked, evicts the peer; lateTicks
        // counts any tick after eviction.
        if (!peer->evicted && ticks == 1 && peer->ticks == 0) {
            evict(*peer);
            peer->evicted = true;
        }
    }
    Rival* peer = nullptr;
    std::function<void(Rival&)> evict;
    bool evicted = false;
    int ticks = 0;
    int lateTicks = 0;
};

TEST(ServerTick, ListenerRemovedDuringATickIsNotCalledAgain) {
    // Runs once with global listeners and once with session listeners; in the global run Tick.Join
    // is registered but never called.
    for (bool perSession : {false, true}) {
        SCOPED_TRACE(perSession ? "session listeners" : "global listeners");
        Rival first, second;
        first.peer = &second;
        second.peer = &first;
        RunningServer rs([&](Server& s) {
            if (!perSession) {
                for (Rival* r : {&first, &second}) {
                    r->evict = [&s](Rival& peer) { s.removeGlobalTimerTickListener(peer); };
                    s.addGlobalTimerTickListener(*r);
                }
            }
            s.registerCommandImpl("Tick.Join", [&](ClientSession& cs, RecursiveAttribute, CompletionCallback done) {
                for (Rival* r : {&first, &second}) {
                    r->evict = [&cs](Rival& peer) { cs.removeTimerTickListener(peer); };
                    cs.addTimerTickListener(*r);
                }
                done(RPC::Detail::MakeReadyFuture(List()));
            });
        });
        RawFrameClient client(rs.port);
        if (perSession) Call(client, "Tick.Join");
        // Three ticks in total mean the surviving rival ticked several times after the eviction.
        ASSERT_TRUE(WaitUntil([&] { return rs.onLoop([&] { return first.ticks + second.ticks; }) >= 3; }));
        rs.onLoop([&] {
            EXPECT_EQ(first.lateTicks + second.lateTicks, 0);
            // Exactly one rival may ever tick, whichever order the set calls them in.
            EXPECT_TRUE(first.ticks == 0 || second.ticks == 0);
        });
    }
}

// Stops the server from its session's tick.
struct Stopper final : RPC::TimerTickListener {
    void onTimerTick() override {
        ++(*ticks);
        server->stop();
    }
    Server* server = nullptr;
    int* ticks = nullptr;
};

TEST(ServerTick, SessionsCleanedUpDuringATickAreNotTicked) {
    // Written by both Stopper listeners on the loop thread; it is read only after join, once the
    // loop has ended.
    int ticks = 0;  // loop thread, then read after the loop ended
    std::vector<std::unique_ptr<Stopper>> stoppers;
    RunningServer rs([&](Server& s) {
        s.registerCommandImpl("Tick.Join", [&](ClientSession& cs, RecursiveAttribute, CompletionCallback done) {
            stoppers.push_back(std::make_unique<Stopper>());
            stoppers.back()->server = &s;
            stoppers.back()->ticks = &ticks;
            cs.addTimerTickListener(*stoppers.back());
            done(RPC::Detail::MakeReadyFuture(List()));
        });
    });
    // The task holds the loop until both requests are there, so both
    // sessions join before the same tick.
    RawFrameClient a(rs.port);
    RawFrameClient b(rs.port);
    std::promise<void> joined;
    std::shared_future<void> go = joined.get_future().share();
    // The blocking task keeps the loop from ticking until both Tick.Join requests are queued;
    // wait_for bounds the wait to 10 s.
    rs.server.post_task([go] { go.wait_for(10s); });
    a.sendRequest("Tick.Join");
    b.sendRequest("Tick.Join");
    joined.set_value();
    // The loop ends by itself when the first Stopper stops the server; one tick in total means the
    // other session was cleaned up and not ticked in that same tick.
    rs.join();
    EXPECT_EQ(ticks, 1);
}

struct Thrower : RPC::TimerTickListener {
    void onTimerTick() override { throw std::runtime_error("tick failed"); }
};

TEST(ServerTick, ThrowingListenerDoesNotStopTheServer) {
    std::string trace;
    Recorder other(trace, 'G');
    Thrower thrower;
    RunningServer rs([&](Server& s) {
        s.addGlobalTimerTickListener(thrower);
        s.addGlobalTimerTickListener(other);
    });
    // The thrower comes first in the set, but the recorder after it keeps ticking.
    ASSERT_TRUE(WaitUntil([&] { return rs.onLoop([&] { return other.count(); }) >= 3; }));
    RawFrameClient client(rs.port);
    EXPECT_EQ(Call(client, kGetCommands).code, 100);
    EXPECT_TRUE(rs.server.is_running());
    rs.stop();
    // An empty error means listen returned normally after stop, even though the listener kept
    // throwing.
    EXPECT_FALSE(rs.error);
}

// ---- Posted tasks -----------------------------------------------------------------------

TEST(ServerTasks, TaskPostedBeforeListenRunsFirst) {
    std::vector<std::string> order;  // loop thread only
    RunningServer rs([&](Server& s) {
        s.post_task([&] { order.push_back("before listen"); });
        // Tasks posted before listen, whether through post_task or RPC::PostTask, run in posting
        // order once the loop starts, and before the task that onLoop posts later.
        RPC::PostTask(s, [&] { order.push_back("second"); });
    });
    rs.onLoop([&] { order.push_back("later"); });
    EXPECT_EQ(rs.onLoop([&] { return order; }), (std::vector<std::string>{"before listen", "second", "later"}));
}

TEST(ServerTasks, TasksFromManyThreadsRunOnTheLoopInPostingOrder) {
    constexpr int kThreads = 4;
    constexpr int kTasks = 200;
    RunningServer rs;
    const std::thread::id loop = rs.onLoop([] { return std::this_thread::get_id(); });
    // Loop thread only.
    std::vector<int> last(kThreads, -1);
    // last, total and the two flags are touched only by the posted tasks, which run on the loop
    // thread, and are read back through onLoop.
    int total = 0;
    bool wrongThread = false;
    bool outOfOrder = false;

    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kTasks; ++i) {
                rs.server.post_task([&, t, i] {
                    wrongThread = wrongThread || std::this_thread::get_id() != loop;
                    // Any gap or swap within one thread's sequence breaks last[t] + 1 == i; order
                    // across threads is not checked.
                    outOfOrder = outOfOrder || last[t] + 1 != i;
                    last[t] = i;
                    ++total;
                });
            }
        });
    }
    for (std::thread& p : posters) p.join();
    ASSERT_TRUE(WaitUntil([&] { return rs.onLoop([&] { return total; }) == kThreads * kTasks; }));
    rs.onLoop([&] {
        EXPECT_FALSE(wrongThread);
        EXPECT_FALSE(outOfOrder);
    });
}

TEST(ServerTasks, ThrowingTaskDoesNotStopTheServer) {
    RunningServer rs;
    rs.server.post_task([] { throw std::runtime_error("task failed"); });
    // A task that throws a non-std value must not stop the loop either; onLoop returning 1 shows
    // that later tasks still run.
    rs.server.post_task([] { throw 42; });
    EXPECT_EQ(rs.onLoop([] { return 1; }), 1);
    RawFrameClient client(rs.port);
    EXPECT_EQ(Call(client, kGetCommands).code, 100);
    rs.stop();
    EXPECT_FALSE(rs.error);
}

// ---- Sessions ---------------------------------------------------------------------------------

// "Track" adds cleanup actions that record the given tag, with a throwing
// action between each two.
void RegisterTracking(Server& s, std::vector<std::string>& events) {
    // The tag is the first argument. Of the five cleanup actions, two throw, so the expected
    // events also show that a throwing action does not stop the ones after it.
    s.registerCommandImpl("Track", [&](ClientSession& cs, RecursiveAttribute args, CompletionCallback done) {
        std::string tag;
        RPC::Unpack(args.checkedElements<RecursiveAttribute>().at(0), tag);
        cs.addCleanupAction([&events, tag] { events.push_back(tag + "1"); });
        cs.addCleanupAction([] { throw std::runtime_error("cleanup failed"); });
        cs.addCleanupAction([&events, tag] { events.push_back(tag + "2"); });
        cs.addCleanupAction([] { throw 7; });
        cs.addCleanupAction([&events, tag] { events.push_back(tag + "3"); });
        done(RPC::Detail::MakeReadyFuture(List()));
    });
}

// Sessions a and b each ran their cleanup once, last action first; the
// sessions themselves in table order, which is not arrival order.
bool EachSessionCleanedUpOnceInReverse(const std::vector<std::string>& events) {
    // Three events per session, in reverse order of addition; the sessions may come in either
    // order.
    const std::vector<std::string> ab = {"a3", "a2", "a1", "b3", "b2", "b1"};
    const std::vector<std::string> ba = {"b3", "b2", "b1", "a3", "a2", "a1"};
    return events == ab || events == ba;
}

TEST(ServerSessions, ClientsAreCountedAndCleanedUpWhenTheyLeave) {
    std::vector<std::string> events;  // loop thread, or after the loop ended
    RunningServer rs([&](Server& s) { RegisterTracking(s, events); });
    EXPECT_EQ(rs.server.getNumberOfSessions(), 0u);
    auto a = std::make_unique<RawFrameClient>(rs.port);
    Call(*a, "Track", List({Str("a")}));
    EXPECT_TRUE(WaitUntil([&] { return rs.server.getNumberOfSessions() == 1; }));
    RawFrameClient b(rs.port);
    Call(b, "Track", List({Str("b")}));
    EXPECT_TRUE(WaitUntil([&] { return rs.server.getNumberOfSessions() == 2; }));

    // Closing a's connection ends its session, which runs only a's cleanup.
    a.reset();
    EXPECT_TRUE(WaitUntil([&] { return rs.server.getNumberOfSessions() == 1; }));
    EXPECT_EQ(rs.onLoop([&] { return events; }), (std::vector<std::string>{"a3", "a2", "a1"}));

    // stop cleans up b's session; a's cleanup is not run a second time.
    rs.stop();
    EXPECT_FALSE(rs.error);
    EXPECT_EQ(rs.server.getNumberOfSessions(), 0u);
    EXPECT_PRED1(EachSessionCleanedUpOnceInReverse, events);
}

TEST(ServerSessions, StopFromAHandlerCleansUpEverySession) {
    std::vector<std::string> events;
    RunningServer rs([&](Server& s) {
        RegisterTracking(s, events);
        // The handler stops the server without answering, so the test waits for the loop to end
        // instead of a reply.
        s.registerCommandImpl("Server.Stop", [&s](ClientSession&, RecursiveAttribute, CompletionCallback) { s.stop(); });
    });
    RawFrameClient a(rs.port);
    Call(a, "Track", List({Str("a")}));
    RawFrameClient b(rs.port);
    Call(b, "Track", List({Str("b")}));
    b.sendRequest("Server.Stop");
    rs.join();
    EXPECT_FALSE(rs.server.is_running());
    EXPECT_EQ(rs.server.getNumberOfSessions(), 0u);
    EXPECT_PRED1(EachSessionCleanedUpOnceInReverse, events);
}

// ---- Stop and listen ---------------------------------------------------------------------------

TEST(ServerLifecycle, StopFromAnotherThreadEndsListen) {
    Server server;
    // is_running is already true before listen; it reports that the server has not been stopped,
    // not that the loop is active.
    EXPECT_TRUE(server.is_running());
    const unsigned short port = server.bind("127.0.0.1", 0);
    EXPECT_NE(port, 0);
    EXPECT_EQ(server.getPort(), port);
    std::promise<void> ended;
    std::thread loop([&] {
        try {
            server.listen();
            ended.set_value();
        } catch (...) {
            ended.set_exception(std::current_exception());
        }
    });
    {
        RawFrameClient client(port);
        EXPECT_EQ(Call(client, kGetCommands).code, 100);
        EXPECT_TRUE(server.is_running());
        // stop from the test thread ends listen normally, so ended receives a value instead of an
        // exception.
        server.stop();
        EXPECT_FALSE(server.is_running());
    }
    loop.join();
    EXPECT_NO_THROW(ended.get_future().get());
    // The loop never runs again.
    server.listen("127.0.0.1", 0);
    // After stop, the address-and-port form of listen returns at once and the server stays
    // stopped.
    EXPECT_FALSE(server.is_running());
}

TEST(ServerLifecycle, StopBeforeListenMakesListenReturnAtOnce) {
    Server server;
    server.stop();
    EXPECT_FALSE(server.is_running());
    server.listen("127.0.0.1", 0);
}

TEST(ServerLifecycle, SocketSetupFailuresNameTheStep) {
    Server first;
    const unsigned short port = first.bind("127.0.0.1", 0);
    Server second;
    try {
        second.bind("127.0.0.1", port);
        ADD_FAILURE() << "bound a port in use";
    } catch (const boost::system::system_error& e) {
        // The error text starts with "bind: ", naming the step that failed.
        EXPECT_EQ(std::string(e.what()).rfind("bind: ", 0), 0u) << e.what();
    }
    EXPECT_THROW(second.bind("not-an-address", 0), boost::system::system_error);
    // The failed binds leave nothing to listen on, so listen throws logic_error.
    EXPECT_THROW(second.listen(), std::logic_error);
}

// ---- Server objects ---------------------------------------------------------------------------

struct Widget : RPC::AbstractServerObject {
    Widget(Server& server, const RPC::RemoteId& id, std::string name)
        : AbstractServerObject(server, id), name(std::move(name)) {}
    std::string name;
};

// Registers an object for its own lifetime.
class Registration {
public:
    // Adds the object under its id while holding the registry mutex, whose guard
    // GetRegisteredObjects takes, and erases it on destruction; an id that is already present is
    // overwritten.
    explicit Registration(RPC::ServerObjectInterface& object) : id_(object.getRemoteId()) {
        std::lock_guard<std::mutex> lock(RPC::ServerObjectInterface::GetMutex());
        RPC::ServerObjectInterface::GetRegisteredObjects(lock)[id_] = &object;
    }
    ~Registration() {
        std::lock_guard<std::mutex> lock(RPC::ServerObjectInterface::GetMutex());
        RPC::ServerObjectInterface::GetRegisteredObjects(lock).erase(id_);
    }

private:
    RPC::RemoteId id_;
};

TEST(ServerObjects, RegistryFindsRegisteredObjectsById) {
    using RPC::RemoteId;
    using RPC::ServerObjectInterface;
    Server server;
    Widget numbered(server, RemoteId(42LL), "numbered");
    Widget named(server, RemoteId(std::string("w-1")), "named");
    // Constructing a Widget does not register it; only a Registration makes it findable.
    EXPECT_EQ(ServerObjectInterface::FindInterfaceById(RemoteId(42LL)), nullptr);
    {
        Registration r1(numbered);
        Registration r2(named);
        EXPECT_EQ(ServerObjectInterface::FindInterfaceById(RemoteId(42LL)), &numbered);
        EXPECT_EQ(&ServerObjectInterface::GetInterfaceById(RemoteId(std::string("w-1"))), &named);
        // The string "42" is a different id from the integer 42, so the lookup finds nothing.
        EXPECT_EQ(ServerObjectInterface::FindInterfaceById(RemoteId(std::string("42"))), nullptr);
        EXPECT_EQ(&ServerObjectInterface::GetInterfaceById(RemoteId(42LL)).getServer(), &server);
    }
    EXPECT_EQ(ServerObjectInterface::FindInterfaceById(RemoteId(42LL)), nullptr);

    struct Case {
        RemoteId id;
        std::string error;
    };
    // GetInterfaceById throws runtime_error with the id's text form, while FindInterfaceById
    // returns null for a missing id.
    for (const Case& c : {Case{RemoteId(99LL), "Remote object not found: 99"},
                          Case{RemoteId(std::string("conn-7")), "Remote object not found: conn-7"}}) {
        try {
            ServerObjectInterface::GetInterfaceById(c.id);
            ADD_FAILURE() << c.error;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
}

TEST(ServerObjects, CommandsReachObjectsThroughTheirRemoteIds) {
    using RPC::RemoteId;
    RunningServer rs([](Server& s) {
        InstallMapper(s, Mapper::MapAll);
        // The typed command receives the id unpacked from its argument. The missing-object
        // runtime_error becomes a 101 reply through the MapAll mapper, which keeps its message.
        s.registerCommand<Communication::Sample::WidgetName>([](ClientSession&, const RemoteId& id) {
            return dynamic_cast<Widget&>(RPC::ServerObjectInterface::GetInterfaceById(id)).name;
        });
    });
    // The widgets are registered after the loop has started, which works because the registry is
    // shared through its mutex.
    Widget numbered(rs.server, RemoteId(42LL), "numbered");
    Widget named(rs.server, RemoteId(std::string("w-1")), "named");
    Registration r1(numbered);
    Registration r2(named);
    RawFrameClient client(rs.port);
    EXPECT_EQ(Call(client, "Sample.WidgetName", List({RPC::Pack(RemoteId(42LL))})).payload, Str("numbered"));
    EXPECT_EQ(Call(client, "Sample.WidgetName", List({RPC::Pack(RemoteId(std::string("w-1")))})).payload, Str("named"));
    Reply missing = Call(client, "Sample.WidgetName", List({RPC::Pack(RemoteId(99LL))}));
    ASSERT_EQ(missing.code, 101);
    EXPECT_EQ(ErrorOf(missing).second, "Remote object not found: 99");
}

}  // namespace

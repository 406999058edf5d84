// The request server's transport: the listener and one message session per
// accepted connection. Everything here runs on the server's loop thread.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "rpc/FrameReader.h"
#include "rpc/Message.h"

namespace Orvanta {
namespace RPC {
namespace MessageProtocol {

// A connection's socket and number. Closes the socket when destroyed.
class AbstractMessageSession {
public:
    // Queues one serialised reply body on the connection the request came
    // from. Throws when the body cannot be framed (too long).
    using ReplySender = std::function<void(std::string)>;

    // Where sessions hand their requests and events (the server).
    class MessageHandler {
    public:
        virtual void handleRequest(AbstractMessageSession& session, const std::string& body,
                                   const ReplySender& reply) = 0;
        virtual void notifySessionClosed(AbstractMessageSession& session) = 0;
        virtual void notifySessionCreated(AbstractMessageSession& session) = 0;
        virtual ~MessageHandler() = default;
    };

    AbstractMessageSession(boost::asio::io_context& io, MessageHandler& handler);
    AbstractMessageSession(const AbstractMessageSession&) = delete;
    AbstractMessageSession& operator=(const AbstractMessageSession&) = delete;
    virtual ~AbstractMessageSession();

    boost::asio::ip::tcp::socket& socket() { return socket_; }
    uint64_t number() const { return number_; }
    // Message id of the request being handed to handleRequest; valid only
    // during that call.
    uint32_t requestId() const { return requestId_; }

    // Next session number of the process, from 0.
    static uint64_t getId();

protected:
    boost::asio::io_context& io_;
    boost::asio::ip::tcp::socket socket_;
    MessageHandler& handler_;
    const uint64_t number_;
    uint32_t requestId_ = 0;
};

// Owns the open sessions of one listener.
using SessionSet = std::set<std::shared_ptr<AbstractMessageSession>>;

// Reads requests header then body, hands each to the handler and writes the
// replies from a queue, one write in flight. Every pending operation holds
// the session; reply senders hold it weakly.
class MessageSession : public AbstractMessageSession, public std::enable_shared_from_this<MessageSession> {
public:
    MessageSession(boost::asio::io_context& io, MessageHandler& handler, std::weak_ptr<SessionSet> sessions);
    ~MessageSession() override;

    void start_read();
    // Tells the handler and drops the session from its listener; the socket
    // closes when the last pending operation lets go. Repeatable.
    void leave();

private:
    void on_read(const boost::system::error_code& ec, std::size_t n);
    bool handle_frame();
    void queue_reply(std::string body, uint32_t id);
    void write_next();
    void on_written(const boost::system::error_code& ec, std::size_t bytes);
    void log_error(const char* what, const boost::system::error_code& ec) const;

    std::weak_ptr<SessionSet> sessions_;
    std::deque<std::string> writeQueue_;  // the first writing_ replies are being written
    std::size_t writing_ = 0;
    static constexpr std::size_t kMaxGather = 64;
    FrameReader reader_;
    Message readBuffer_;
};

// The listening socket. Accepts connections one after another and keeps
// their sessions.
class MessageServer : public std::enable_shared_from_this<MessageServer> {
public:
    // Opens, configures, binds and listens; each failing step throws
    // boost::system::system_error naming it ("open", "set_option", "bind",
    // "listen").
    MessageServer(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& endpoint,
                  AbstractMessageSession::MessageHandler& handler);
    ~MessageServer();
    MessageServer(const MessageServer&) = delete;
    MessageServer& operator=(const MessageServer&) = delete;

    void start_accept();
    // Closes the listening socket and releases the sessions.
    void close();
    unsigned short port() const { return port_; }

private:
    void on_accept(const std::shared_ptr<MessageSession>& session, const boost::system::error_code& ec);

    boost::asio::io_context& io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::shared_ptr<SessionSet> sessions_;
    AbstractMessageSession::MessageHandler& handler_;
    boost::asio::steady_timer retryTimer_;
    unsigned short port_ = 0;
};

}  // namespace MessageProtocol
}  // namespace RPC
}  // namespace Orvanta

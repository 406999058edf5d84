// A framed connection driven by the threads that call through it.
//
// A caller frames its request and writes it to the socket itself. A caller
// that waits for its reply reads the socket itself while no other thread
// does, hands every reply it reads to the request that it answers, and
// passes the reading on to another waiting caller when its own reply is in.
// So a blocking call costs one write and one wake-up by the kernel, as on a
// plain blocking socket.
//
// The channel's own thread (the I/O thread) covers what no caller waits
// for: it reads while replies are due that no thread waits on (requests
// with a callback, fire-and-forget and persistent requests), and after the
// socket has been left unread for a short pause, so that a peer that closes
// is noticed while nobody calls; it writes what a caller queued without
// writing (and what the socket did not take at once), and it runs the
// persistent callbacks. A caller that wants to wait while the I/O thread
// reads takes the reading over.
//
// What waits to be written is bounded for fire-and-forget requests: one
// that finds kMaxQueuedBytes waiting waits for room (it still waits for no
// reply), so a thread sending them in a loop goes at the pace the server
// answers. They wait in a queue of their own, which the I/O thread writes
// after the other requests, in chunks, while less than kMaxInFlight of
// them is written and not yet answered. So a request whose reply is
// awaited or collected goes out ahead of fire-and-forget requests of other
// threads that still wait, behind at most one chunk of them, and the
// server has at most about kMaxInFlight of them to work through before it.
// A thread's own fire-and-forget requests go out before its later requests
// of any kind.
//
// Order and ids: a request takes its message id and its place in its queue
// under one lock, so ids rise in wire order within each queue and among
// one thread's requests. When
// the connection fails, every request still waiting is failed once, in
// ascending id order, with ConnectionError; later requests are refused.
// Persistent callbacks are not told. The socket and the I/O thread are
// released as soon as the connection has failed and no caller reads.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "rpc/Connection.h"
#include "rpc/FrameReader.h"
#include "rpc/Message.h"
#include "rpc/WaitScope.h"

namespace Orvanta {
namespace RPC {
namespace MessageProtocol {

class Channel : public std::enable_shared_from_this<Channel> {
public:
    using ConnectionError = MessageClient::ConnectionError;
    using Callback = MessageClient::Callback;
    using Clock = std::chrono::steady_clock;

    // The waiting end of one request, collected with wait() and take().
    // Its fields belong to the channel's lock until it is done; after that
    // to the thread that saw it done.
    class Pending {
    public:
        Pending() = default;
        Pending(const Pending&) = delete;
        Pending& operator=(const Pending&) = delete;

        // A request that failed before it was sent.
        static std::shared_ptr<Pending> Failed(std::exception_ptr error);

    private:
        friend class Channel;
        std::condition_variable wake_;
        bool done_ = false;
        bool waiting_ = false;  // a thread waits for it without reading
        std::string body_;
        std::exception_ptr error_;
    };

    // Takes over `fd`, a connected TCP socket, and starts the I/O thread.
    static std::shared_ptr<Channel> Start(int fd, const std::string& host, int port);
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Frames `body` under a fresh message id and queues it; the reply goes
    // to `pending`, or else to `callback` on the thread that reads it (both
    // empty: the reply is dropped). `timing` is released when the reply or
    // the failure arrives, before either is handed on. With `now` the
    // calling thread writes at once; otherwise the I/O thread writes soon,
    // with whatever else was queued meanwhile. Returns the id. Throws
    // ConnectionError once the connection has ended and std::runtime_error
    // for a body too long for a frame; nothing is registered then. Never
    // blocks on the socket.
    uint32_t send(std::string body, std::shared_ptr<Pending> pending, Callback callback, bool now,
                  std::shared_ptr<void> timing = nullptr);
    // Sends a request whose replies, any number, all go to `callback` on
    // the I/O thread. Throws as send().
    uint32_t sendPersistent(std::string body, Callback callback);
    // Fire-and-forget: queues `body` for the I/O thread to write; its reply
    // is dropped. While kMaxQueuedBytes or more wait to be written it first
    // waits for room (at once on the I/O thread), within this thread's
    // WaitScope.h bounds: Deadline when the deadline passed first (nothing
    // queued), WaitInterrupted when the check asks to stop. Ready once
    // queued. Throws as send(), also when the connection ends during the wait.
    WaitEnd sendNoReply(std::string body, std::shared_ptr<void> timing = nullptr);

    // Bytes of frames accepted and not yet written to the socket. Any thread.
    std::size_t queuedBytes() const;
    static constexpr std::size_t kMaxQueuedBytes = std::size_t(4) << 20;
    // Fire-and-forget bytes written and not yet answered, at most (and one frame).
    static constexpr std::size_t kMaxInFlight = std::size_t(8) << 10;
    // Ends delivery for `id`; unknown ids are ignored.
    void removePersistent(uint32_t id);

    // Waits until `pending` is done, within this thread's WaitScope.h
    // bounds: Ready, or Deadline when the deadline passed first; an
    // interrupt check that asks to stop throws WaitInterrupted. Reads the
    // socket meanwhile when no other thread does. Must not run on the I/O
    // thread.
    WaitEnd wait(Pending& pending);
    // The same, bounded by `until` instead of a deadline scope (the
    // interrupt check applies); true when done.
    bool waitUntil(Pending& pending, Clock::time_point until);
    // Whether `pending` is done. Never blocks.
    bool done(const Pending& pending) const;
    // The outcome of a done request: its reply body, or its error thrown.
    static std::string take(Pending& pending);

    // False once the connection has failed or was shut down. Any thread.
    bool isOpen() const { return open_.load(std::memory_order_acquire); }
    bool onIoThread() const { return ioThread_.load(std::memory_order_acquire) == std::this_thread::get_id(); }
    const std::string& host() const { return host_; }
    int port() const { return port_; }

    // Closes at once: every waiting request fails with ConnectionError.
    void shutdown();
    // Closes once every request has its reply (and so everything queued
    // was written) or the peer has closed, waiting at most `limit`, then as
    // shutdown(), and ends the I/O thread. Inside a WaitInterruptScope the
    // wait runs the check between slices, and a check that asks to stop
    // ends it: the close goes on at once; nothing is thrown. On the I/O
    // thread itself (from a persistent callback) it closes at once and the
    // thread ends on its own.
    void close(std::chrono::milliseconds limit);

private:
    struct PrivateTag {};

public:
    Channel(PrivateTag, int fd, const std::string& host, int port);

private:
    enum class Reader { None, Caller, Io };

    struct Entry {
        std::shared_ptr<Pending> pending;
        Callback callback;
        std::shared_ptr<void> timing;
        std::size_t noReplyBytes = 0;  // the frame's size, for a fire-and-forget request
    };

    void run();
    void cleanup();
    // writeMutex_ held: registers a one-shot request under a fresh id, or
    // throws ConnectionError once ended; sets `wakeReader` when the I/O
    // thread should start reading for it.
    uint32_t registerLocked(Entry entry, bool& wakeReader);
    // writeMutex_ held by `writeLock`: waits while kMaxQueuedBytes wait to
    // be written (see sendNoReply).
    WaitEnd awaitRoom(std::unique_lock<std::mutex>& writeLock);
    // With writeLock (on writeMutex_) held: queues `frame` after what is
    // queued, behind this thread's waiting fire-and-forget frames. With
    // `now` this thread writes it unless another thread is writing (that
    // one writes it too); without, the I/O thread is asked to. Releases
    // the lock.
    void queue(std::unique_lock<std::mutex>& writeLock, std::string frame, bool now);
    // writeMutex_ held: moves this thread's waiting fire-and-forget frames,
    // and those of others before them, to the end of out_.
    void promoteLocked();
    // writeMutex_ held: appends out_ to `data`, then, with `noReply`,
    // fire-and-forget frames up to kWriteChunk bytes while fewer than
    // kMaxInFlight bytes of them are out.
    void takeLocked(std::string& data, bool noReply);
    // A fire-and-forget request of `bytes` was answered: more may go out.
    void answeredNoReply(std::size_t bytes);
    // The writing thread (writing_ set by it): writes `data`, then what was
    // queued meanwhile (fire-and-forget frames only with `noReply`),
    // without holding a lock while the socket writes; leaves what the
    // socket does not take, and fire-and-forget frames, to the I/O thread.
    void writeOut(std::string data, bool noReply);
    // Writes what the socket takes at once; the count written. A failed
    // write shuts the socket down, so that the reading side fails.
    std::size_t writeSome(const char* data, std::size_t size);
    // Any thread: writes what is queued (fire-and-forget frames only with
    // `noReply`), unless another thread writes.
    void flushNow(bool noReply);
    // Wakes the I/O thread (once until it looks).
    void kick();

    enum class ReadEnd { Data, Idle, Failed };
    // The reading thread only: one receive, then every complete frame delivered.
    ReadEnd readOnce(int flags);
    bool deliverFrames();
    void deliver(uint32_t id, std::string body);
    // A caller holding the reading: reads until `mine` is done (true), or
    // false once `until` has passed, a slice passed without data (no
    // `until`: the socket's receive time-out), or `sliceEnd` has passed.
    bool readFor(Pending& mine, std::optional<Clock::time_point> until, std::optional<Clock::time_point> sliceEnd);
    // mutex_ held: the reading has been left; hands it to a waiting caller,
    // or asks the I/O thread to read when replies are due that nobody waits for.
    void passReadingLocked();
    bool ioShouldReadLocked() const;
    WaitEnd waitCore(Pending& pending, std::optional<Clock::time_point> limit, bool deadlineScoped);
    // Ends the connection: fails every waiting request once.
    void fail();
    static void Complete(Pending& pending, std::string body);

    const std::string host_;
    const int port_;

    // Read by the thread that holds the reading, written to by the writing
    // thread; closed by cleanup() under both locks when neither uses it.
    int fd_;

    std::mutex kickMutex_;
    int kick_ = -1;  // eventfd waking the I/O thread; guarded by kickMutex_
    std::atomic<bool> kicked_{false};

    static constexpr std::size_t kWriteChunk = std::size_t(64) << 10;

    mutable std::mutex writeMutex_;
    // Guarded by writeMutex_:
    std::string out_;  // bytes queued, not yet written: what is being written goes first
    std::deque<std::pair<uint64_t, std::string>> noReply_;  // fire-and-forget frames by number
    uint64_t noReplyCount_ = 0;                            // the number of the last one queued
    std::map<std::thread::id, uint64_t> lastNoReply_;      // each thread's last one queued
    std::size_t queued_ = 0;                               // bytes accepted, not yet written
    std::size_t inFlight_ = 0;  // bytes of fire-and-forget frames taken out of noReply_, not yet answered
    std::condition_variable room_;                         // queued_ fell below the bound, or the end
    bool writing_ = false;      // a thread writes to the socket, outside the lock
    bool writeQueued_ = false;  // the I/O thread was asked to write out_

    // The thread that holds the reading (reader_ == Caller or Io) only:
    FrameReader frames_;
    Message frame_;

    mutable std::mutex mutex_;
    // Guarded by mutex_:
    Reader reader_ = Reader::None;
    bool takeOver_ = false;  // a caller waits to read while the I/O thread reads
    bool ended_ = false;
    bool closing_ = false;  // close() waits for the last reply
    bool joinWanted_ = false;
    uint64_t releases_ = 0;  // callers that left the reading
    std::map<uint32_t, Entry> oneShot_;
    std::size_t unwaited_ = 0;  // entries of oneShot_ without a Pending
    std::map<uint32_t, Callback> persistent_;
    std::vector<Pending*> followers_;                   // threads waiting without reading
    std::deque<std::pair<Callback, std::string>> inbox_;  // persistent replies for the I/O thread
    std::condition_variable answered_;                  // oneShot_ emptied or ended_ set
    std::thread thread_;

    std::atomic<std::thread::id> ioThread_{};
    std::atomic<bool> open_{true};
};

}  // namespace MessageProtocol
}  // namespace RPC
}  // namespace Orvanta

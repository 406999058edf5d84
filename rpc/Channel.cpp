/*
 * Runs one socket connection to an RPC server, shared by calling threads and one background I/O
 * thread. Senders frame a body, register its id in the one-shot or persistent table, then either
 * write it themselves or leave it in `out_` or `noReply_` and wake the I/O thread through an
 * eventfd. One thread at a time holds the reading role (`reader_`): a waiting caller reads for
 * itself, other waiters queue as followers and are handed the role in turn, and the I/O thread
 * reads when replies nobody waits for are due or when nobody else has read for a pause.
 * `writeMutex_` guards the write queues, `mutex_` guards the tables and the reader state, and
 * where both are held `writeMutex_` is always taken first. `fail` ends the connection once and
 * fails every registered request; `close` drains the replies, then fails and joins the thread.
 */
#include "rpc/Channel.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "rpc/Logger.h"

namespace Orvanta {
namespace RPC {
namespace MessageProtocol {

namespace {

// How long the socket may stay unread while nobody calls before the I/O
// thread reads it, and the longest pause between its looks while a caller
// holds the reading.
constexpr std::chrono::milliseconds kIdlePause{2};
constexpr std::chrono::milliseconds kLongestPause{128};

// Rounds up so poll never wakes before the deadline: 1.5 ms left truncates to 1, plus 1 gives 2.
// Zero or negative time left gives 0, a check that does not wait, and the cap keeps the result in
// an int.
int PollMillis(Channel::Clock::duration left) {
    if (left <= Channel::Clock::duration::zero()) return 0;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1;
    return static_cast<int>(std::min<long long>(ms, 1000000));
}

}  // namespace

// The returned entry is already done, so waiting on it returns Ready at once and `take` rethrows
// `error`.
std::shared_ptr<Channel::Pending> Channel::Pending::Failed(std::exception_ptr error) {
    auto pending = std::make_shared<Pending>();
    pending->error_ = std::move(error);
    pending->done_ = true;
    return pending;
}

// The channel owns `fd` from here on; the destructor closes it unless `cleanup` has already set it
// to -1.
Channel::Channel(PrivateTag, int fd, const std::string& host, int port) : host_(host), port_(port), fd_(fd) {}

// Only descriptors still open are closed; `cleanup` sets both to -1 once it has closed them.
Channel::~Channel() {
    if (fd_ >= 0) ::close(fd_);
    if (kick_ >= 0) ::close(kick_);
}

std::shared_ptr<Channel> Channel::Start(int fd, const std::string& host, int port) {
    // Blocking reads that give up after a slice, so that a reading caller
    // looks at its wait bounds; writes never block (MSG_DONTWAIT).
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    timeval slice{};
    slice.tv_usec = static_cast<suseconds_t>(std::chrono::microseconds(kWaitSlice).count());
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice);

    // If creating the eventfd throws below, releasing this pointer closes `fd` through the
    // destructor, and no thread has started yet.
    auto channel = std::make_shared<Channel>(PrivateTag{}, fd, host, port);
    channel->kick_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (channel->kick_ < 0) throw ConnectionError(host, port);
    // The thread's loop takes `mutex_` first, so it waits until `thread_` is assigned. `cleanup`
    // reads `thread_` under the same mutex. The lambda holds a shared pointer, which keeps the
    // channel alive until `run` returns.
    std::lock_guard<std::mutex> lock(channel->mutex_);
    channel->thread_ = std::thread([channel] { channel->run(); });
    return channel;
}

// ---- sending ----------------------------------------------------------------------

uint32_t Channel::send(std::string body, std::shared_ptr<Pending> pending, Callback callback, bool now,
                       std::shared_ptr<void> timing) {
    // The frame is built with id 0 and gets its real id only after registration.
    Message frame(std::move(body), 0);  // framed outside the locks; the id follows
    std::unique_lock<std::mutex> writeLock(writeMutex_);
    bool wakeReader = false;
    // The entry is registered before any of its bytes can be written, so its reply always finds it
    // in `oneShot_`.
    const uint32_t id = registerLocked(Entry{std::move(pending), std::move(callback), std::move(timing)}, wakeReader);
    frame.set_id(id);
    queue(writeLock, std::move(frame.data()), now);
    // A request nobody waits on needs the I/O thread to read its reply when no one else reads.
    if (wakeReader) kick();
    return id;
}

WaitEnd Channel::sendNoReply(std::string body, std::shared_ptr<void> timing) {
    Message frame(std::move(body), 0);
    std::unique_lock<std::mutex> writeLock(writeMutex_);
    // On Deadline nothing has been registered or queued.
    if (awaitRoom(writeLock) == WaitEnd::Deadline) return WaitEnd::Deadline;
    bool wakeReader = false;
    // The frame size travels with the entry, so the reply can return that much of the in-flight
    // budget through `answeredNoReply`.
    const uint32_t id = registerLocked(Entry{nullptr, nullptr, std::move(timing), frame.data().size()}, wakeReader);
    frame.set_id(id);
    if (fd_ >= 0) {
        queued_ += frame.data().size();
        // Sequence numbers rise by one per frame. The mark for this thread lets its next `queue`
        // call send these frames ahead of its own.
        noReply_.emplace_back(++noReplyCount_, std::move(frame.data()));
        lastNoReply_[std::this_thread::get_id()] = noReplyCount_;
        if (!writing_ && !writeQueued_) {
            writeQueued_ = true;
            wakeReader = true;  // the same kick wakes the I/O thread to write
        }
    }
    writeLock.unlock();
    if (wakeReader) kick();
    return WaitEnd::Ready;
}

// Runs under `writeMutex_`, which the caller holds. Once the connection has ended it throws
// ConnectionError. Entries without a Pending count in `unwaited_`, and while that count is
// positive the I/O thread reads.
uint32_t Channel::registerLocked(Entry entry, bool& wakeReader) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_) {
        ORVANTA_LOG(ERROR) << "RPC::MessageProtocol::MessageClient: send failed because socket is not open.";
        throw ConnectionError(host_, port_);
    }
    const uint32_t id = Message::get_unique_id();
    const bool unwaited = !entry.pending;
    oneShot_.emplace(id, std::move(entry));
    if (unwaited) {
        ++unwaited_;
        wakeReader = reader_ == Reader::None;
    }
    return id;
}

// Blocks while the queued bytes reach `kMaxQueuedBytes`, waking at the deadline scope's deadline
// or, if interruptible, at each slice end to poll the interrupt check without the lock. When the
// channel ends it returns Ready, and registration then throws ConnectionError.
WaitEnd Channel::awaitRoom(std::unique_lock<std::mutex>& writeLock) {
    // The I/O thread writes what waits: it never waits for room itself.
    if (queued_ < kMaxQueuedBytes || onIoThread()) return WaitEnd::Ready;
    const std::optional<Clock::time_point> deadline = WaitDeadlineScope::Current();
    const bool interruptible = WaitInterruptScope::Active();
    while (queued_ >= kMaxQueuedBytes && isOpen() && fd_ >= 0) {
        std::optional<Clock::time_point> wakeAt = deadline;
        if (interruptible) {
            const auto sliceEnd = Clock::now() + kWaitSlice;
            if (!wakeAt || sliceEnd < *wakeAt) wakeAt = sliceEnd;
        }
        if (!wakeAt) {
            room_.wait(writeLock);
            continue;
        }
        if (room_.wait_until(writeLock, *wakeAt) == std::cv_status::no_timeout) continue;
        // A time-out may race with a writer that has just made room, or with the end of the
        // connection.
        if (queued_ < kMaxQueuedBytes || !isOpen()) break;
        if (deadline && Clock::now() >= *deadline) return WaitEnd::Deadline;
        if (interruptible) {
            writeLock.unlock();
            WaitInterruptScope::Poll();
            writeLock.lock();
        }
    }
    return WaitEnd::Ready;
}

// Counts bytes queued but not yet written, fire-and-forget frames included.
std::size_t Channel::queuedBytes() const {
    std::lock_guard<std::mutex> writeLock(writeMutex_);
    return queued_;
}

// The callback stays in `persistent_` until `removePersistent` and is called for every reply with
// this id. While the table is non-empty the I/O thread keeps reading.
uint32_t Channel::sendPersistent(std::string body, Callback callback) {
    Message frame(std::move(body), 0);
    std::unique_lock<std::mutex> writeLock(writeMutex_);
    uint32_t id;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (ended_) throw ConnectionError(host_, port_);
        id = Message::get_unique_id();
        persistent_[id] = std::move(callback);
    }
    frame.set_id(id);
    queue(writeLock, std::move(frame.data()), true);
    kick();
    return id;
}

// A reply already moved to `inbox_` still reaches its callback, because the inbox holds a copy of
// it.
void Channel::removePersistent(uint32_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    persistent_.erase(id);
}

// With the descriptor closed the frame is dropped. When another thread is writing, or `now` is
// false, the frame joins `out_` for the I/O thread. Otherwise this thread becomes the writer and
// sends `out_` first, then the frame, so older bytes keep their order.
void Channel::queue(std::unique_lock<std::mutex>& writeLock, std::string frame, bool now) {
    if (fd_ < 0) return;
    queued_ += frame.size();
    // This thread's earlier fire-and-forget frames must go out before its new frame.
    promoteLocked();
    if (writing_ || !now) {
        if (out_.empty()) {
            out_ = std::move(frame);
        } else {
            out_.append(frame);
        }
        if (!writing_ && !writeQueued_) {
            writeQueued_ = true;
            // The lock is released before the kick on this path; on the path without a kick it
            // stays held on return.
            writeLock.unlock();
            kick();
        }
        return;
    }
    std::string data;
    if (out_.empty()) {
        data = std::move(frame);
    } else {
        data.swap(out_);
        data.append(frame);
    }
    writing_ = true;
    writeLock.unlock();
    writeOut(std::move(data), false);
}

// `noReply_` is first in, first out, so every frame up to this thread's mark moves, other threads'
// frames included. Example: this thread queued frames 3 and 5 and another thread queued 4; the
// mark is 5, so 3, 4 and 5 move to `out_` in that order.
void Channel::promoteLocked() {
    const auto last = lastNoReply_.find(std::this_thread::get_id());
    if (last == lastNoReply_.end()) return;
    const uint64_t upTo = last->second;
    lastNoReply_.erase(last);
    while (!noReply_.empty() && noReply_.front().first <= upTo) {
        inFlight_ += noReply_.front().second.size();
        out_.append(noReply_.front().second);
        noReply_.pop_front();
    }
}

// Fire-and-forget frames are taken only for the I/O thread (`noReply`). They are added until a
// chunk reaches `kWriteChunk` or the in-flight budget `kMaxInFlight` is used up.
void Channel::takeLocked(std::string& data, bool noReply) {
    if (data.empty()) {
        data.swap(out_);
    } else {
        data.append(out_);
        out_.clear();
    }
    if (!noReply) return;
    while (!noReply_.empty() && data.size() < kWriteChunk && inFlight_ < kMaxInFlight) {
        inFlight_ += noReply_.front().second.size();
        data.append(noReply_.front().second);
        noReply_.pop_front();
    }
    // With the queue empty, every thread's mark has been written.
    if (noReply_.empty()) lastNoReply_.clear();
}

// The subtraction is clamped at zero. If the budget was full and now has room, the I/O thread is
// woken to write the held frames.
void Channel::answeredNoReply(std::size_t bytes) {
    std::lock_guard<std::mutex> writeLock(writeMutex_);
    const bool held = inFlight_ >= kMaxInFlight;
    inFlight_ -= std::min(bytes, inFlight_);
    if (held && inFlight_ < kMaxInFlight && !noReply_.empty() && !writing_ && !writeQueued_) {
        writeQueued_ = true;
        kick();
    }
}

// Called with `writing_` set and without `writeMutex_`. It keeps writing whatever piles up in
// `out_` meanwhile, until nothing is left or the socket is full.
void Channel::writeOut(std::string data, bool noReply) {
    for (;;) {
        const std::size_t written = writeSome(data.data(), data.size());
        std::lock_guard<std::mutex> writeLock(writeMutex_);
        const bool full = queued_ >= kMaxQueuedBytes;
        queued_ -= written;
        // Senders blocked in `awaitRoom` are woken only when the count crosses below the limit.
        if (full && queued_ < kMaxQueuedBytes) room_.notify_all();
        if (written < data.size()) {
            // The socket is full: the rest waits for the I/O thread, older bytes first.
            data.erase(0, written);
            data.append(out_);
            out_.swap(data);
            writing_ = false;
            // The I/O thread needs no kick: after `flushNow` it checks `out_` itself and watches
            // for POLLOUT.
            if (!writeQueued_ && !onIoThread()) {
                writeQueued_ = true;
                kick();
            }
            return;
        }
        data.clear();
        takeLocked(data, noReply);
        if (data.empty()) {
            writing_ = false;
            // Fire-and-forget frames are the I/O thread's to write.
            if (!noReply_.empty() && inFlight_ < kMaxInFlight && !writeQueued_ && !onIoThread()) {
                writeQueued_ = true;
                kick();
            }
            return;
        }
    }
}

// Does nothing while another thread writes. Only the I/O thread passes `noReply` true.
void Channel::flushNow(bool noReply) {
    std::unique_lock<std::mutex> writeLock(writeMutex_);
    if (writing_ || fd_ < 0) return;
    std::string data;
    takeLocked(data, noReply);
    if (data.empty()) return;
    writing_ = true;
    writeLock.unlock();
    writeOut(std::move(data), noReply);
}

// MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE. A zero return counts as broken as well,
// and returning `size` makes the caller drop the bytes.
std::size_t Channel::writeSome(const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::send(fd_, data + done, size - done, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return done;
        // The connection is broken: the reading side reports it.
        ::shutdown(fd_, SHUT_RDWR);
        return size;
    }
    return done;
}

// Only the first kick since the I/O thread cleared `kicked_` writes the eventfd, so repeated kicks
// cost one wake. `kickMutex_` keeps `cleanup` from closing `kick_` during the write.
void Channel::kick() {
    if (kicked_.exchange(true, std::memory_order_acq_rel)) return;
    std::lock_guard<std::mutex> lock(kickMutex_);
    if (kick_ >= 0) ::eventfd_write(kick_, 1);
}

// ---- reading ----------------------------------------------------------------------

Channel::ReadEnd Channel::readOnce(int flags) {
    // With flags 0 the call blocks up to the socket's receive time-out, which gives Idle. A
    // zero-byte read means the peer closed, and it ends the connection like any other error.
    const boost::asio::mutable_buffer space = frames_.prepare();
    const ssize_t n = ::recv(fd_, space.data(), space.size(), flags);
    if (n > 0) {
        frames_.commit(static_cast<std::size_t>(n));
        return deliverFrames() ? ReadEnd::Data : ReadEnd::Failed;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return ReadEnd::Idle;
    fail();
    return ReadEnd::Failed;
}

// Delivers every complete frame in the buffer. A bad header or a body that fails to decompress
// ends the connection and returns false.
bool Channel::deliverFrames() {
    for (;;) {
        switch (frames_.next(frame_)) {
            case FrameReader::Status::NeedMore:
                return true;
            case FrameReader::Status::BadHeader:
                fail();
                return false;
            case FrameReader::Status::Frame:
                break;
        }
        try {
            frame_.inflate_body();
        } catch (const std::exception& e) {
            ORVANTA_LOG(CRITICAL) << "RPC Error: Message decompression failed. Reason: " << e.what();
            fail();
            return false;
        }
        const uint32_t id = frame_.id();
        std::string body = frame_.take_body();
        frame_.release();  // a reply nobody took is not kept
        deliver(id, std::move(body));
    }
}

// Runs under `mutex_`. It notifies only a waiter that has registered itself as waiting.
void Channel::Complete(Pending& pending, std::string body) {
    pending.body_ = std::move(body);
    pending.done_ = true;
    if (pending.waiting_) pending.wake_.notify_one();
}

// The reading thread runs callbacks for one-shot entries. Persistent callbacks read by a caller go
// through `inbox_` to the I/O thread. No user code runs under `mutex_`.
void Channel::deliver(uint32_t id, std::string body) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = oneShot_.find(id);
    if (it != oneShot_.end()) {
        Entry entry = std::move(it->second);
        oneShot_.erase(it);
        if (!entry.pending) --unwaited_;
        // `close` waits on `answered_` for the table to empty.
        if (oneShot_.empty()) answered_.notify_all();
        if (entry.timing) {
            // The timing object is released without the lock, since its destruction may run
            // arbitrary code.
            lock.unlock();
            entry.timing.reset();
            lock.lock();
        }
        if (entry.pending) {
            Complete(*entry.pending, std::move(body));
            return;
        }
        lock.unlock();
        if (entry.noReplyBytes != 0) answeredNoReply(entry.noReplyBytes);
        if (!entry.callback) return;
        try {
            entry.callback(Expected<std::string>(std::move(body)));
        } catch (const std::exception& e) {
            ORVANTA_LOG(ERROR) << "Caught exception from the client callback: " << e.what();
        } catch (...) {
            ORVANTA_LOG(ERROR) << "Caught exception from the client callback: unknown exception";
        }
        return;
    }
    auto persistent = persistent_.find(id);
    if (persistent != persistent_.end()) {
        Callback callback = persistent->second;  // the callback may remove its own entry
        if (!onIoThread()) {
            inbox_.emplace_back(std::move(callback), std::move(body));
            lock.unlock();
            kick();
            return;
        }
        lock.unlock();
        try {
            callback(Expected<std::string>(std::move(body)));
        } catch (const std::exception& e) {
            ORVANTA_LOG(ERROR) << "Caught exception from the client callback: " << e.what();
        } catch (...) {
            ORVANTA_LOG(ERROR) << "Caught exception from the client callback: unknown exception";
        }
        return;
    }
    lock.unlock();
    ORVANTA_LOG(ERROR) << "Client received response with unknown message id: " << id;
}

// Returns true once `mine` is done or the connection has failed. It returns false when the bound
// passes: `until` through poll, the socket time-out when there is no `until`, or `sliceEnd` after
// other replies arrive.
bool Channel::readFor(Pending& mine, std::optional<Clock::time_point> until,
                      std::optional<Clock::time_point> sliceEnd) {
    for (;;) {
        ReadEnd end;
        if (!until) {
            end = readOnce(0);  // blocks for at most a slice (the socket's receive time-out)
        } else {
            pollfd watch{fd_, POLLIN, 0};
            const int ready = ::poll(&watch, 1, PollMillis(*until - Clock::now()));
            if (ready == 0) return false;
            end = readOnce(MSG_DONTWAIT);
        }
        if (end == ReadEnd::Failed) return true;
        if (end == ReadEnd::Idle) {
            if (!until) return false;
            if (Clock::now() >= *until) return false;
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (mine.done_) return true;
        }
        // Replies for others keep coming: look at the wait's bounds now and then.
        if (sliceEnd && Clock::now() >= *sliceEnd) return false;
    }
}

// ---- waiting ------------------------------------------------------------------------

bool Channel::ioShouldReadLocked() const { return unwaited_ > 0 || !persistent_.empty() || closing_; }

// Call after setting `reader_` back to None. Incrementing `releases_` tells the I/O thread the
// role changed hands. The first waiter that is not done takes over; if every waiter is done, the
// I/O thread is kicked when replies still need reading.
void Channel::passReadingLocked() {
    ++releases_;
    if (ended_) {
        // After the end every follower must wake to see `ended_`, and the I/O thread must leave
        // its loop.
        for (Pending* follower : followers_) follower->wake_.notify_one();
        kick();  // the I/O thread releases the socket
        return;
    }
    for (Pending* follower : followers_) {
        if (!follower->done_) {
            follower->wake_.notify_one();
            return;
        }
    }
    if (ioShouldReadLocked()) kick();
}

// The deadline scope bounds `wait`, which can return Deadline; `waitUntil` uses only its own
// limit.
WaitEnd Channel::wait(Pending& pending) { return waitCore(pending, std::nullopt, true); }

bool Channel::waitUntil(Pending& pending, Clock::time_point until) {
    return waitCore(pending, until, false) == WaitEnd::Ready;
}

bool Channel::done(const Pending& pending) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending.done_;
}

// Call after Ready. The body is moved out, so a second call returns an empty string.
std::string Channel::take(Pending& pending) {
    if (pending.error_) std::rethrow_exception(pending.error_);
    return std::move(pending.body_);
}

// Each pass either takes the reading role and reads without the mutex, or waits as a follower.
// Example: with a 5 s deadline and an interruptible scope, each read ends within one `kWaitSlice`,
// after which the interrupt check is polled. Once 5 s have passed the call returns Deadline.
WaitEnd Channel::waitCore(Pending& pending, std::optional<Clock::time_point> limit, bool deadlineScoped) {
    std::optional<Clock::time_point> until = limit;
    if (deadlineScoped) {
        if (const auto deadline = WaitDeadlineScope::Current()) {
            if (!until || *deadline < *until) until = *deadline;
        }
    }
    const bool interruptible = WaitInterruptScope::Active();
    // This thread waits for the reply, so its queued request must go out now rather than when the
    // I/O thread next runs.
    flushNow(false);  // whatever is still queued goes out: this thread waits for it
    if (interruptible) WaitInterruptScope::PollIfDue();

    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (pending.done_) return WaitEnd::Ready;
        if (ended_) {
            // Every registered request is failed when the connection ends;
            // this one never was.
            pending.error_ = std::make_exception_ptr(ConnectionError(host_, port_));
            pending.done_ = true;
            return WaitEnd::Ready;
        }
        bool sliceOver;
        if (reader_ == Reader::None) {
            reader_ = Reader::Caller;
            lock.unlock();
            // Without a deadline the socket's receive time-out ends each slice.
            std::optional<Clock::time_point> readUntil = until;
            std::optional<Clock::time_point> sliceEnd;
            if (interruptible) {
                sliceEnd = Clock::now() + kWaitSlice;
                if (readUntil && *sliceEnd < *readUntil) readUntil = sliceEnd;
            }
            bool finished;
            try {
                finished = readFor(pending, readUntil, sliceEnd);
            } catch (...) {
                lock.lock();
                reader_ = Reader::None;
                passReadingLocked();
                throw;
            }
            lock.lock();
            reader_ = Reader::None;
            passReadingLocked();
            if (pending.done_) return WaitEnd::Ready;
            sliceOver = !finished;
        } else {
            // The I/O thread is asked to hand over, and at the top of its loop it wakes the first
            // follower so a waiter reads for itself.
            if (reader_ == Reader::Io && !takeOver_) {
                takeOver_ = true;
                kick();
            }
            // `waiting_` lets `Complete` and `fail` notify this entry.
            pending.waiting_ = true;
            followers_.push_back(&pending);
            std::optional<Clock::time_point> wakeAt = until;
            if (interruptible) {
                const auto sliceEnd = Clock::now() + kWaitSlice;
                if (!wakeAt || sliceEnd < *wakeAt) wakeAt = sliceEnd;
            }
            std::cv_status status = std::cv_status::no_timeout;
            if (wakeAt) {
                status = pending.wake_.wait_until(lock, *wakeAt);
            } else {
                pending.wake_.wait(lock);
            }
            followers_.erase(std::find(followers_.begin(), followers_.end(), &pending));
            pending.waiting_ = false;
            if (pending.done_) return WaitEnd::Ready;
            sliceOver = status == std::cv_status::timeout;
        }
        // A notify rather than a time-out means the reading role may be free: loop to try for it
        // again.
        if (!sliceOver) continue;
        if (until && Clock::now() >= *until) return WaitEnd::Deadline;
        if (interruptible) {
            lock.unlock();
            WaitInterruptScope::Poll();
            lock.lock();
        }
    }
}

// ---- the I/O thread -------------------------------------------------------------------

void Channel::run() {
    // Publishes this thread's id for `onIoThread`.
    ioThread_.store(std::this_thread::get_id(), std::memory_order_release);
    auto pause = kIdlePause;
    bool pauseOver = false;
    uint64_t releasesSeen = 0;
    for (;;) {
        bool reading;
        std::deque<std::pair<Callback, std::string>> inbox;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The loop ends only once no caller is reading; a caller that holds the role releases
            // it and kicks.
            if (ended_) {
                if (reader_ == Reader::Io) reader_ = Reader::None;
                if (reader_ == Reader::None) break;
            } else {
                if (takeOver_) {
                    takeOver_ = false;
                    if (reader_ == Reader::Io) {
                        reader_ = Reader::None;
                        for (Pending* follower : followers_) {
                            if (!follower->done_) {
                                follower->wake_.notify_one();
                                break;
                            }
                        }
                    }
                } else if (reader_ == Reader::None && followers_.empty() &&
                           (ioShouldReadLocked() || (pauseOver && releases_ == releasesSeen))) {
                    // The I/O thread reads when replies nobody waits for are due, or after a whole
                    // idle pause with no hand-over, so the socket never stays unread long.
                    reader_ = Reader::Io;
                }
                if (reader_ == Reader::Caller && pauseOver && releases_ == releasesSeen) {
                    // While one caller reads without releasing, each idle look doubles the pause:
                    // 2, 4, 8 … up to 128 ms.
                    pause = std::min(pause * 2, kLongestPause);  // a long call: look less often
                } else {
                    pause = kIdlePause;
                }
                releasesSeen = releases_;
            }
            reading = reader_ == Reader::Io;
            // Persistent callbacks queued by reading callers run below, outside the lock.
            inbox.swap(inbox_);
        }
        pauseOver = false;
        for (auto& reply : inbox) {
            try {
                reply.first(Expected<std::string>(std::move(reply.second)));
            } catch (const std::exception& e) {
                ORVANTA_LOG(ERROR) << "Caught exception from the client callback: " << e.what();
            } catch (...) {
                ORVANTA_LOG(ERROR) << "Caught exception from the client callback: unknown exception";
            }
        }
        {
            std::lock_guard<std::mutex> writeLock(writeMutex_);
            // Cleared before flushing, so a kick after this point asks for another pass.
            writeQueued_ = false;
        }
        flushNow(true);
        bool writing;
        {
            // Left over when the socket was full (or another thread writes):
            // wait until it takes more.
            std::lock_guard<std::mutex> writeLock(writeMutex_);
            // POLLOUT is watched only while bytes remain and no other thread is writing.
            writing = (!out_.empty() || (!noReply_.empty() && inFlight_ < kMaxInFlight)) && !writing_;
            if (writing) writeQueued_ = true;
        }
        bool ended;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ended = ended_;
        }
        pollfd watch[2] = {{kick_, POLLIN, 0}, {fd_, 0, 0}};
        if (!ended) watch[1].events = static_cast<short>((reading ? POLLIN : 0) | (writing ? POLLOUT : 0));
        // An infinite wait is ended by the kick or by socket events. Otherwise the pause bounds
        // the wait, so the loop can reconsider reading.
        const int timeout =
            (reading || writing || ended) ? -1 : static_cast<int>(std::chrono::milliseconds(pause).count());
        const int ready = ::poll(watch, watch[1].events != 0 ? 2 : 1, timeout);
        if (ready == 0) {
            pauseOver = true;
            continue;
        }
        if (watch[0].revents & POLLIN) {
            // Drained before the flag is cleared: a kick after the drain
            // writes again, one before it is seen at the top of the loop.
            eventfd_t ignored;
            ::eventfd_read(kick_, &ignored);
            kicked_.store(false, std::memory_order_release);
        }
        if (reading && (watch[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            // Reads every available frame; it stops at Idle once the socket is drained, or at
            // Failed.
            while (readOnce(MSG_DONTWAIT) == ReadEnd::Data) {
            }
        } else if (watch[1].events != 0 && !reading && (watch[1].revents & (POLLHUP | POLLERR))) {
            // Seen while writing: the reading side reports it.
            std::lock_guard<std::mutex> lock(mutex_);
            // Taking the role makes the next read see the end and call `fail`.
            if (reader_ == Reader::None) reader_ = Reader::Io;
        }
    }
    cleanup();
}

// Waits for any writing thread to finish before closing the descriptor it uses. It then empties
// the write state and wakes senders waiting for room.
void Channel::cleanup() {
    for (;;) {
        std::unique_lock<std::mutex> writeLock(writeMutex_);
        if (writing_) {
            // A write never blocks: this one ends at once (the socket is shut down).
            writeLock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        std::string().swap(out_);
        noReply_.clear();
        lastNoReply_.clear();
        queued_ = 0;
        inFlight_ = 0;
        room_.notify_all();
        inbox_.clear();
        break;
    }
    frames_.release();
    frame_.release();
    {
        std::lock_guard<std::mutex> lock(kickMutex_);
        ::close(kick_);
        kick_ = -1;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // From here `onIoThread` is false on every thread.
    ioThread_.store(std::thread::id(), std::memory_order_release);
    // Nobody joins a thread whose connection failed by itself: it leaves on its own.
    if (!joinWanted_ && thread_.joinable()) thread_.detach();
}

// ---- ending -----------------------------------------------------------------------------

void Channel::fail() {
    // Only the first call acts. It fails every one-shot entry, failing Pending entries under the
    // lock and calling callbacks outside it; persistent callbacks get no failure call here.
    std::map<uint32_t, Entry> waiting;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (ended_) return;
        ended_ = true;
        open_.store(false, std::memory_order_release);
        waiting.swap(oneShot_);
        unwaited_ = 0;
        // A caller blocked in `recv` returns once the socket is shut down.
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);  // wakes a caller blocked reading
        answered_.notify_all();
    }
    kick();
    {
        // Senders waiting for room see the end.
        std::lock_guard<std::mutex> writeLock(writeMutex_);
        room_.notify_all();
    }
    for (auto& item : waiting) {
        Entry& entry = item.second;
        entry.timing.reset();
        if (entry.pending) {
            std::lock_guard<std::mutex> lock(mutex_);
            Pending& pending = *entry.pending;
            if (pending.done_) continue;  // its waiter saw the end first
            pending.error_ = std::make_exception_ptr(ConnectionError(host_, port_));
            pending.done_ = true;
            if (pending.waiting_) pending.wake_.notify_one();
            continue;
        }
        if (!entry.callback) continue;
        // Released right after its call, not with the whole table.
        const Callback callback = std::move(entry.callback);
        MessageClient::FailCallback(callback, host_, port_);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (Pending* follower : followers_) follower->wake_.notify_one();
}

void Channel::shutdown() { fail(); }

// Lets the I/O thread read the last replies (`closing_`) and waits until no one-shot request
// remains or `limit` passes, then fails and joins the thread. Example: with a limit of 500 ms and
// two replies outstanding, it goes on when both arrive or at 500 ms.
void Channel::close(std::chrono::milliseconds limit) {
    // The I/O thread cannot wait here, since it is the thread that would read the replies.
    if (onIoThread()) {
        // Nothing could be read while this waited: close at once.
        fail();
        return;
    }
    {
        std::unique_lock<std::mutex> lock(mutex_);
        closing_ = true;
        if (!ended_) {
            lock.unlock();
            kick();  // the I/O thread reads the last replies and writes what is queued
            lock.lock();
            const auto done = [&] { return ended_ || oneShot_.empty(); };
            const Clock::time_point until = Clock::now() + limit;
            if (!WaitInterruptScope::Active()) {
                answered_.wait_until(lock, until, done);
            } else {
                // The check runs between slices, without the lock; one that
                // asks to stop (or throws) ends the wait: the close goes on at once.
                while (!done() && Clock::now() < until) {
                    lock.unlock();
                    try {
                        WaitInterruptScope::Poll();
                    } catch (...) {
                        break;
                    }
                    lock.lock();
                    answered_.wait_until(lock, std::min(until, Clock::now() + kWaitSlice), done);
                }
            }
        }
    }
    fail();
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under `mutex_`, so `cleanup` either sees it and leaves the thread to this join, or
        // detaches the thread first and this join is skipped.
        joinWanted_ = true;
        thread = std::move(thread_);
    }
    kick();
    if (thread.joinable()) thread.join();
}

}  // namespace MessageProtocol
}  // namespace RPC
}  // namespace Orvanta

#include "connections.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#ifndef _WIN32
#include <poll.h>
#endif

namespace serve {

namespace {

using Clock = std::chrono::steady_clock;

// A wait is cut into slices this long so that a stopping server is seen.
const int SLICE_MS = 50;

// Whether sock becomes ready for events (POLLIN, POLLOUT) within ms;
// false also when the server stops meanwhile, if listening is given (an
// answer under way is still written whole).
bool ready(socket_t sock, short events, long ms, const std::atomic<socket_t> *listening)
{
    for (;;) {
        if (listening && *listening == INVALID_SOCKET)
            return false;
        int slice = int(std::min<long>(std::max<long>(ms, 0), SLICE_MS));
#ifdef _WIN32
        WSAPOLLFD one = {sock, events, 0};
        int got = WSAPoll(&one, 1, slice);
#else
        pollfd one = {sock, events, 0};
        int got = poll(&one, 1, slice);
        if (got < 0 && errno == EINTR)
            continue;
#endif
        if (got != 0)
            return got > 0 && (one.revents & (events | POLLHUP | POLLERR));
        ms -= slice;
        if (ms <= 0)
            return false;
    }
}

long ms_until(Clock::time_point when)
{
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count());
}

void address_of(socket_t sock, bool peer, std::string &ip, int &port)
{
    sockaddr_storage address = {};
    socklen_t size = sizeof address;
    sockaddr *at = reinterpret_cast<sockaddr *>(&address);
    ip.clear();
    port = 0;
    if ((peer ? getpeername(sock, at, &size) : getsockname(sock, at, &size)) != 0)
        return;
    char host[64];
    char service[16];
    if (getnameinfo(at, size, host, sizeof host, service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host;
        port = std::atoi(service);
    }
}

// One connection's bytes: reads buffered (the library reads a request's
// head a byte at a time) and kept from one request to the next, each
// request's reads bounded by its deadline, each write by the write timeout.
class Connection : public httplib::Stream {
public:
    Connection(socket_t sock, const std::atomic<socket_t> &listening, long write_ms)
        : sock_(sock), listening_(listening), write_ms_(write_ms)
    {
    }

    // Waits up to idle_ms for the next request's first byte, and starts its deadline.
    bool next_request(long idle_ms)
    {
        if (start_ == end_ && !ready(sock_, POLLIN, idle_ms, &listening_))
            return false;
        deadline_ = Clock::now() + std::chrono::seconds(REQUEST_SECONDS);
        return true;
    }

    bool is_readable() const override
    {
        if (start_ < end_ || ready(sock_, POLLIN, ms_until(deadline_), &listening_))
            return true;
        expired_ = Clock::now() >= deadline_;
        return false;
    }
    // A request was cut off at its deadline: what follows on the connection
    // is no request's start.
    bool expired() const { return expired_; }
    bool is_writable() const override { return ready(sock_, POLLOUT, write_ms_, nullptr); }

    ssize_t read(char *ptr, size_t size) override
    {
        if (start_ == end_) {
            if (!is_readable())
                return -1;
            ssize_t got = httplib::detail::read_socket(sock_, buffer_, sizeof buffer_, 0);
            if (got <= 0)
                return got;
            start_ = 0;
            end_ = size_t(got);
        }
        size_t n = std::min(size, end_ - start_);
        std::memcpy(ptr, buffer_ + start_, n);
        start_ += n;
        return ssize_t(n);
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
#ifdef MSG_NOSIGNAL
        return httplib::detail::send_socket(sock_, ptr, size, MSG_NOSIGNAL);
#else
        return httplib::detail::send_socket(sock_, ptr, size, 0);
#endif
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override { address_of(sock_, true, ip, port); }
    void get_local_ip_and_port(std::string &ip, int &port) const override { address_of(sock_, false, ip, port); }
    socket_t socket() const override { return sock_; }

private:
    socket_t sock_;
    const std::atomic<socket_t> &listening_;
    long write_ms_;
    Clock::time_point deadline_ = Clock::now();
    mutable bool expired_ = false;
    char buffer_[4096];
    size_t start_ = 0, end_ = 0;
};

// The library's queue of accepted connections, with a thread for each
// connection waiting, up to CONNECTION_THREADS; a thread takes the next
// waiting connection before it ends.
class ConnectionThreads : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> fn) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        waiting_.push_back(std::move(fn));
        if (running_ >= CONNECTION_THREADS)
            return;
        ++running_;
        lock.unlock();
        // Out of threads: the connection waits for one that ends.
        try {
            std::thread(&ConnectionThreads::run, this).detach();
        } catch (const std::system_error &) {
            lock.lock();
            --running_;
        }
    }

    void shutdown() override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return running_ == 0; });
        // Those no thread took: the server has stopped, so each only closes its socket.
        while (!waiting_.empty()) {
            std::function<void()> fn = std::move(waiting_.front());
            waiting_.pop_front();
            lock.unlock();
            fn();
            lock.lock();
        }
    }

private:
    void run()
    {
        for (;;) {
            std::function<void()> fn;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (waiting_.empty()) {
                    --running_;
                    done_.notify_all();
                    return; // the lock's release is this object's last use
                }
                fn = std::move(waiting_.front());
                waiting_.pop_front();
            }
            fn();
        }
    }

    std::mutex mutex_;
    std::condition_variable done_;
    int running_ = 0;
    std::deque<std::function<void()>> waiting_;
};

} // namespace

Http::Http()
{
    new_task_queue = [] { return new ConnectionThreads; };
}

void Http::widen_backlog()
{
    // The library listens with room for 5 connections not yet accepted:
    // a burst of clients then keeps the page's own from being accepted for
    // seconds. Listening again widens it (Linux; a Windows build sets
    // CPPHTTPLIB_LISTEN_BACKLOG instead).
    socket_t listening = svr_sock_;
    if (listening != INVALID_SOCKET)
        ::listen(listening, SOMAXCONN);
}

// The library's keep-alive loop, with one stream for the connection's life.
bool Http::process_and_close_socket(socket_t sock)
{
    Connection connection(sock, svr_sock_, long(write_timeout_sec_ * 1000 + write_timeout_usec_ / 1000));
    bool served = false;
    for (size_t left = keep_alive_max_count_; left > 0; --left) {
        if (!connection.next_request(long(keep_alive_timeout_sec_ * 1000)))
            break;
        bool closed = false;
        served = process_request(connection, left == 1, closed, nullptr);
        if (!served || closed || connection.expired())
            break;
    }
#ifdef _WIN32
    ::shutdown(sock, SD_BOTH);
#else
    ::shutdown(sock, SHUT_RDWR);
#endif
    httplib::detail::close_socket(sock);
    return served;
}

} // namespace serve

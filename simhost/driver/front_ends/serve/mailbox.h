#ifndef SIMHOST_SERVE_MAILBOX_H
#define SIMHOST_SERVE_MAILBOX_H

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace serve {

// Work for the engine's thread, posted from others.
class Mailbox {
public:
    // Runs work on the engine's thread at its next wait and returns when it
    // ran; false when the session has ended first.
    bool call(const std::function<void()> &work);
    // The engine's thread: runs what is posted until done() holds (true) or
    // the session is interrupted (false).
    bool serve_until(const std::function<bool()> &done);
    // SIGINT or SIGTERM: every wait ends.
    void interrupt();
    // The session is over: nothing posted runs any more.
    void close();

private:
    struct Task {
        const std::function<void()> *work;
        bool done = false;
    };
    std::mutex mutex_;
    std::condition_variable posted_, finished_;
    std::deque<Task *> tasks_;
    bool interrupted_ = false, closed_ = false;
};

} // namespace serve

#endif

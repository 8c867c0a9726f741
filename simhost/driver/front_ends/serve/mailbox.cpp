#include "mailbox.h"

namespace serve {


bool Mailbox::call(const std::function<void()> &work)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (closed_)
        return false;
    Task task;
    task.work = &work;
    tasks_.push_back(&task);
    posted_.notify_all();
    finished_.wait(lock, [&] { return task.done || closed_; });
    return task.done;
}

bool Mailbox::serve_until(const std::function<bool()> &done)
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (done())
            return true;
        if (interrupted_)
            return false;
        if (tasks_.empty()) {
            posted_.wait(lock);
            continue;
        }
        Task *task = tasks_.front();
        tasks_.pop_front();
        lock.unlock();
        try {
            (*task->work)();
        } catch (...) {
            // A request's work never takes the session down.
        }
        lock.lock();
        task->done = true;
        finished_.notify_all();
    }
}

void Mailbox::interrupt()
{
    std::lock_guard<std::mutex> lock(mutex_);
    interrupted_ = true;
    posted_.notify_all();
}

void Mailbox::close()
{
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    tasks_.clear();
    finished_.notify_all();
}

} // namespace serve

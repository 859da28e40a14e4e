/*
 * Keeps tasks in a map sorted by due time and posting number, from which a single thread takes the
 * first, sleeps until it is due and runs it unlocked.
 */
#include "EventLoop.h"

namespace lvmedia {

EventLoop::EventLoop() : thread_([this] { run(); }) {}

EventLoop::~EventLoop() { stop(); }

void EventLoop::postAt(Clock::time_point due, std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(mu_);
        if (quit_) return;
        tasks_.emplace(std::make_pair(due, seq_++), std::move(task));
    }
    cv_.notify_one();
}

void EventLoop::stop() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        quit_ = true;
    }
    cv_.notify_one();
    if (thread_.joinable() && !inLoop()) thread_.join();
    std::lock_guard<std::mutex> lock(mu_);
    tasks_.clear();
}

void EventLoop::run() {
    std::unique_lock<std::mutex> lock(mu_);
    while (!quit_) {
        if (tasks_.empty()) {
            cv_.wait(lock);
            continue;
        }
        const auto due = tasks_.begin()->first.first;
        if (Clock::now() < due) {
            // An earlier task may be posted meanwhile, so the loop looks at the front again after
            // each wake-up.
            cv_.wait_until(lock, due);
            continue;
        }
        std::function<void()> task = std::move(tasks_.begin()->second);
        tasks_.erase(tasks_.begin());
        lock.unlock();
        task();
        // Destroys the task's captures before the lock is taken again, since their destructors may
        // call postAt().
        task = nullptr;
        lock.lock();
    }
}

}  // namespace lvmedia

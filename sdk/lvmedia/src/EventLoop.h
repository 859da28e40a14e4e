// One worker thread per object: runs posted and timed tasks in order, without holding its lock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace lvmedia {

class EventLoop {
public:
    using Clock = std::chrono::steady_clock;

    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    void post(std::function<void()> task) { postAt(Clock::now(), std::move(task)); }
    // Tasks run by due time, tasks due at the same time in the order posted.
    void postAt(Clock::time_point due, std::function<void()> task);
    // Ends the thread after the running task and drops the rest; never from the loop's own thread.
    void stop();
    bool inLoop() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    void run();

    std::mutex mu_;
    std::condition_variable cv_;
    std::map<std::pair<Clock::time_point, uint64_t>, std::function<void()>> tasks_;
    uint64_t seq_ = 0;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace lvmedia

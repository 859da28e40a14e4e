#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace cloudsim {

// Runs delayed work on one thread of its own, in due order (for the device's later pushes).
class Timers {
public:
    Timers();
    ~Timers();
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;

    void after(int ms, std::function<void()> work);
    // Drops the pending work and ends the thread; later after() calls are ignored.
    void stop();

private:
    void run();

    using Clock = std::chrono::steady_clock;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::multimap<Clock::time_point, std::function<void()>> m_due;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace cloudsim

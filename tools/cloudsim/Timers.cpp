/*
 * Runs queued callbacks one at a time on a worker thread, earliest due time first. The worker
 * sleeps on the condition variable until that time, and after() and stop() change the queue under
 * the same mutex and wake it. After each wait the loop reads the queue afresh, since an earlier
 * entry may have arrived.
 */
#include "Timers.h"

namespace cloudsim {

Timers::Timers() : m_thread([this] { run(); }) {}

Timers::~Timers() { stop(); }

void Timers::after(int ms, std::function<void()> work) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopping) return;
    m_due.emplace(Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms), std::move(work));
    m_cv.notify_all();
}

void Timers::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_due.clear();
        m_cv.notify_all();
    }
    // Work that calls stop() runs on this very thread, which cannot join itself.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

void Timers::run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        if (m_due.empty()) {
            m_cv.wait(lock);
            continue;
        }
        const auto first = m_due.begin();
        // A copy: stop() may clear the map, and so the node, while this waits.
        const Clock::time_point due = first->first;
        if (Clock::now() < due) {
            m_cv.wait_until(lock, due);
            continue;
        }
        std::function<void()> work = std::move(first->second);
        m_due.erase(first);
        // Unlocked, so the work may itself call after() or stop().
        lock.unlock();
        work();
        lock.lock();
    }
}

}  // namespace cloudsim

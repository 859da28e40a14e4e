/*
 * Runs posted tasks one after another on dedicated threads and ends those threads at process exit.
 * post() appends to the queue under the mutex and wakes run(), which takes the front task and
 * executes it without the lock, so a task may post further ones. stop() raises the flag, empties
 * the queue and waits for the running task. Runtime holds weak references to the workers; its
 * shutdown runs the hooks first, then stops each worker still alive.
 */
#include "WorkerThread.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <vector>

namespace iotlib {

std::shared_ptr<WorkerThread> WorkerThread::create() {
    std::shared_ptr<WorkerThread> worker(new WorkerThread());
    Runtime& runtime = Runtime::instance();
    if (runtime.shuttingDown()) {
        // A worker made during shutdown gets no thread and refuses every post, so callers need no
        // special case.
        worker->m_stop = true;
        return worker;
    }
    {
        std::lock_guard<std::mutex> lock(worker->m_mutex);
        // The lock keeps the new thread from reading m_id or the queue before both fields are set.
        // The captured pointer keeps the worker alive until run() returns.
        worker->m_thread = std::thread([self = worker] { self->run(); });
        worker->m_id = worker->m_thread.get_id();
    }
    runtime.addWorker(worker);
    return worker;
}

WorkerThread::~WorkerThread() {
    // Only reached after stop() joined or detached the thread, or on the worker itself after it ended.
    if (m_thread.joinable()) m_thread.detach();
}

bool WorkerThread::post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stop) return false;
        m_tasks.push_back(std::move(task));
    }
    m_cv.notify_all();
    return true;
}

bool WorkerThread::pause(int ms) {
    if (ms <= 0) return !m_stop;
    std::unique_lock<std::mutex> lock(m_mutex);
    // A post also wakes this wait, but the predicate looks only at the stop flag, so the pause
    // goes on for its remaining time.
    return !m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
}

bool WorkerThread::onThisThread() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_id == std::this_thread::get_id();
}

void WorkerThread::stop() {
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_tasks.clear();
        // Moving the thread out under the lock lets one caller join it; a second stop() finds
        // nothing joinable. The join itself needs the lock released, because run() takes it to see
        // the flag.
        thread = std::move(m_thread);
    }
    m_cv.notify_all();
    if (!thread.joinable()) return;
    if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach();
    } else {
        thread.join();
    }
}

void WorkerThread::run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cv.wait(lock, [this] { return m_stop.load() || !m_tasks.empty(); });
            // Stop is tested before the queue, so tasks still waiting are not started.
            if (m_stop) return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        try {
            task();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "iot worker: task failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "iot worker: task failed\n");
        }
    }
}

void Latch::set() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
    }
    m_cv.notify_all();
}

bool Latch::isSet() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_set;
}

bool Latch::wait(const std::atomic<bool>& abort) {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_set && !abort.load()) m_cv.wait_for(lock, std::chrono::milliseconds(50));
    return m_set;
}

namespace {

// Its destructor runs at process exit and joins every worker of the library.
struct ShutdownAtExit {
    ~ShutdownAtExit() { Runtime::instance().shutdown(); }
};

}  // namespace

Runtime& Runtime::instance() {
    // Never destroyed, so that threads still finishing at exit find it intact.
    static Runtime* runtime = new Runtime();
    static ShutdownAtExit guard;
    return *runtime;
}

void Runtime::addWorker(const std::shared_ptr<WorkerThread>& worker) {
    bool late = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_shuttingDown) {
            // Shutdown may have begun after create() checked for it, and its list then misses this
            // worker. It is stopped here instead, after the lock is released, since stop() joins.
            late = true;
        } else {
            for (auto it = m_workers.begin(); it != m_workers.end();) {
                it = it->expired() ? m_workers.erase(it) : it + 1;
            }
            m_workers.push_back(worker);
        }
    }
    if (late) worker->stop();
}

void Runtime::addShutdownHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hooks.push_back(std::move(hook));
}

void Runtime::shutdown() {
    std::deque<std::function<void()>> hooks;
    std::vector<std::shared_ptr<WorkerThread>> workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The exchange lets only the first call go on.
        if (m_shuttingDown.exchange(true)) return;
        hooks.swap(m_hooks);
        for (const auto& weak : m_workers) {
            if (auto worker = weak.lock()) workers.push_back(worker);
        }
        m_workers.clear();
    }
    // Hooks and stops run without the mutex, so a task that creates a worker meanwhile can still
    // enter addWorker and finish.
    for (auto& hook : hooks) hook();
    for (auto& worker : workers) worker->stop();
}

}  // namespace iotlib

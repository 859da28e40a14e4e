#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace iotlib {

// One thread running posted tasks in order. Every worker of the library is stopped and joined when the
// process exits (see Runtime); pending tasks are then dropped.
class WorkerThread : public std::enable_shared_from_this<WorkerThread> {
public:
    static std::shared_ptr<WorkerThread> create();
    ~WorkerThread();

    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Queues a task; false (task dropped) once the worker is stopping.
    bool post(std::function<void()> task);
    // Waits ms on the worker; false when the worker is told to stop meanwhile.
    bool pause(int ms);
    bool stopping() const { return m_stop.load(); }
    const std::atomic<bool>& stopFlag() const { return m_stop; }
    bool onThisThread() const;
    // Drops pending tasks, lets the running one finish and joins (detaches when called from the worker).
    void stop();

private:
    WorkerThread() = default;
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_tasks;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::thread::id m_id;
};

// A one-shot flag that other threads wait for.
class Latch {
public:
    void set();
    bool isSet() const;
    // Waits until set or until abort becomes true; true when set.
    bool wait(const std::atomic<bool>& abort);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_set = false;
};

// Process-wide bookkeeping: the workers to join and the hooks to run at process exit.
class Runtime {
public:
    static Runtime& instance();

    void addWorker(const std::shared_ptr<WorkerThread>& worker);
    // Runs before the workers are stopped (for example to close network loops that post to them).
    void addShutdownHook(std::function<void()> hook);
    bool shuttingDown() const { return m_shuttingDown.load(); }
    void shutdown();

private:
    Runtime() = default;

    std::mutex m_mutex;
    std::deque<std::weak_ptr<WorkerThread>> m_workers;
    std::deque<std::function<void()>> m_hooks;
    std::atomic<bool> m_shuttingDown{false};
};

}  // namespace iotlib

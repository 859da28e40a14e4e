#pragma once

#include <QEventLoop>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QUrl>
#include <QWaitCondition>

class NetworkHandler;

// Probes the reachability address on its work thread: one GET, then a pause, again and again. Emits
// networkStatusChanged when an outcome differs from the previous one (the first reference is reachable).
class NetworkChecker : public QObject {
    Q_OBJECT

public:
    explicit NetworkChecker(int probeTimeoutMs, int pauseMs, QObject* parent = nullptr);
    ~NetworkChecker() override;

    // Ends the probe loop: no further probe, and a pause in progress ends at once. Any thread.
    void Stop();

signals:
    void networkStatusChanged(bool isConnected);

public slots:
    void DoWork();

private:
    void OnProbeFinished(bool success);

    NetworkHandler* m_handler;
    QEventLoop* m_eventLoop;
    bool m_running = true;
    bool m_stop = false;
    QWaitCondition m_waitCondition;
    QMutex m_mutex;
    bool m_lastStatus = true;
    bool m_probeFinished = false;

    const int m_probeTimeoutMs;
    const int m_pauseMs;
};

// Tells the client whether the internet can be reached; sig_NetworkStatusChanged comes on the thread of
// the monitor, once per change.
class BL_NetworkMonitor : public QObject {
    Q_OBJECT

public:
    static constexpr int kProbeTimeoutMs = 10000;
    static constexpr int kPauseMs = 15000;

    explicit BL_NetworkMonitor(QObject* parent = nullptr, int probeTimeoutMs = kProbeTimeoutMs,
                               int pauseMs = kPauseMs);
    // Stops the probes and joins the work thread before the worker goes.
    ~BL_NetworkMonitor() override;

    void StartMonitor();

signals:
    void sig_NetworkStatusChanged(bool isConnected);

public slots:
    void slot_NetworkStatusChanged(bool isConnected);

private:
    QThread m_workThread;
    NetworkChecker m_checker;
};

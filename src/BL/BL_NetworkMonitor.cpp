#include "BL/BL_NetworkMonitor.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

#include "Common/InstallSettings.h"
#include "Common/Log.h"
#include "Common/NetworkHandler.h"

NetworkChecker::NetworkChecker(int probeTimeoutMs, int pauseMs, QObject* parent)
    : QObject(parent),
      m_handler(new NetworkHandler(this)),
      m_eventLoop(new QEventLoop(this)),
      m_probeTimeoutMs(probeTimeoutMs),
      m_pauseMs(pauseMs) {}

NetworkChecker::~NetworkChecker() {
    delete m_handler;
    delete m_eventLoop;
    LOG(INFO) << "~NetworkChecker()";
}

void NetworkChecker::Stop() {
    QMutexLocker locker(&m_mutex);
    m_running = false;
    m_stop = true;
    m_waitCondition.wakeAll();
}

void NetworkChecker::DoWork() {
    for (;;) {
        {
            QMutexLocker locker(&m_mutex);
            if (!m_running) break;
        }
        const QUrl url(InstallSettings::instance().ReachabilityUrl());
        m_probeFinished = false;
        m_handler->startRequest(0, url, QString(), QByteArray(), m_probeTimeoutMs,
                                [this](QByteArray, bool success) { OnProbeFinished(success); });
        // Also ended by the thread's quit, which drops the outcome of the probe in flight.
        if (!m_probeFinished) m_eventLoop->exec();

        QMutexLocker locker(&m_mutex);
        if (m_stop) break;
        // A wake-up comes only from Stop; other early returns of the wait resume the pause.
        const QDeadlineTimer deadline(m_pauseMs);
        while (!m_stop && m_waitCondition.wait(&m_mutex, deadline)) {
        }
        if (m_stop) break;
    }
    // The handler belongs to this thread: drop it, and any probe still pending, before the thread ends.
    delete m_handler;
    m_handler = nullptr;
    LOG(INFO) << "NetworkChecker Finish DoWork";
}

void NetworkChecker::OnProbeFinished(bool success) {
    if (success != m_lastStatus) {
        m_lastStatus = success;
        emit networkStatusChanged(success);
        LOG(INFO) << "checkNetwork status: " << (success ? "connected" : "disconnected");
    }
    m_probeFinished = true;
    m_eventLoop->quit();
}

BL_NetworkMonitor::BL_NetworkMonitor(QObject* parent, int probeTimeoutMs, int pauseMs)
    : QObject(parent), m_checker(probeTimeoutMs, pauseMs) {
    connect(&m_checker, &NetworkChecker::networkStatusChanged, this,
            &BL_NetworkMonitor::slot_NetworkStatusChanged, Qt::QueuedConnection);
    m_checker.moveToThread(&m_workThread);
    connect(&m_workThread, &QThread::started, &m_checker, &NetworkChecker::DoWork);
}

BL_NetworkMonitor::~BL_NetworkMonitor() {
    m_checker.Stop();
    m_workThread.quit();
    if (!m_workThread.wait(3000)) {
        LOG(INFO) << "m_workThread did not quit normally!";
        // The worker must not go while its thread still runs.
        m_workThread.wait();
    }
    LOG(INFO) << "~BL_NetworkMonitor()";
}

void BL_NetworkMonitor::StartMonitor() { m_workThread.start(QThread::InheritPriority); }

void BL_NetworkMonitor::slot_NetworkStatusChanged(bool isConnected) {
    emit sig_NetworkStatusChanged(isConnected);
}

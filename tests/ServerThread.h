#pragma once

// A thread with an event loop of its own for a test server, so that blocking clients of the test thread
// are answered too. run() calls a function on that thread and waits for it.
#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <functional>

class ServerThread {
public:
    ServerThread() {
        m_anchor.moveToThread(&m_thread);
        m_thread.start();
    }
    ~ServerThread() {
        m_thread.quit();
        m_thread.wait();
    }
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    void run(const std::function<void()>& fn) {
        QMetaObject::invokeMethod(&m_anchor, fn, Qt::BlockingQueuedConnection);
    }

private:
    QThread m_thread;
    QObject m_anchor;
};

// Whether the buffer holds a whole request (head and Content-Length body); its path goes to path.
inline bool WholeRequest(const QByteArray& buffer, QByteArray* path = nullptr) {
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return false;
    int length = 0;
    for (const QByteArray& line : buffer.left(end).split('\n'))
        if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toInt();
    if (buffer.size() < end + 4 + length) return false;
    if (path) *path = buffer.left(buffer.indexOf("\r\n")).split(' ').value(1);
    return true;
}

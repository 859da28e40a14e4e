#pragma once

// A loopback HTTPS server (test CA) on a thread of its own (ServerThread.h). By path:
//   /drip/...     200 with a long Content-Length, then one body byte every dripMs
//   /endless/...  200 without an end: body bytes as fast as the client takes them
//   /hold/...     held until release(), then answered as below (at once after release())
//   anything else 200 with the body set by setBody
// A request's body (Content-Length) is read before it is answered.
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <mutex>

#include "ServerThread.h"
#include "TestTlsServer.h"

class DripServer {
public:
    explicit DripServer(int dripMs = 500) : m_dripMs(dripMs) {
        m_thread.run([this] {
            m_server = new TestTlsServer;
            m_server->listen(QHostAddress::LocalHost, 0);
            m_port = m_server->serverPort();
            QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
                while (QTcpSocket* s = m_server->nextPendingConnection()) serve(s);
            });
        });
    }
    ~DripServer() {
        m_thread.run([this] { delete m_server; });
    }
    quint16 port() const { return m_port; }
    QString url(const QString& path) const { return QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(path); }
    void setBody(const QByteArray& body) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_body = body;
    }
    // Answers the held requests, and every later /hold/ request at once.
    void release() {
        m_thread.run([this] {
            m_released = true;
            for (const QPointer<QTcpSocket>& s : m_held)
                if (s) answer(s, QByteArray());
            m_held.clear();
        });
    }
    // Requests whose head has arrived.
    int requests() const { return m_requests.load(); }

private:
    void serve(QTcpSocket* socket) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            m_buffers[socket] += socket->readAll();
            QByteArray path;
            if (!WholeRequest(m_buffers[socket], &path)) return;
            m_buffers.remove(socket);
            ++m_requests;
            answer(socket, path);
        });
    }

    void answer(QTcpSocket* socket, const QByteArray& path) {
        if (path.startsWith("/drip/")) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 100000\r\n"
                          "Cache-Control: no-store\r\n\r\n");
            auto* drip = new QTimer(socket);
            QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write("x", 1); });
            drip->start(m_dripMs);
        } else if (path.startsWith("/endless/")) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nCache-Control: no-store\r\n\r\n");
            const QByteArray block(16 * 1024, 'x');
            auto* flood = new QTimer(socket);
            QObject::connect(flood, &QTimer::timeout, socket, [socket, block] {
                if (socket->bytesToWrite() < 64 * 1024) socket->write(block);
            });
            flood->start(1);
        } else if (path.startsWith("/hold/") && !m_released) {
            m_held << socket;
        } else {
            QByteArray body;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                body = m_body;
            }
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nCache-Control: no-store\r\n"
                          "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        }
    }

    const int m_dripMs;
    ServerThread m_thread;
    TestTlsServer* m_server = nullptr;
    std::atomic<quint16> m_port{0};
    QHash<QTcpSocket*, QByteArray> m_buffers;
    std::mutex m_mutex;
    QByteArray m_body;
    QList<QPointer<QTcpSocket>> m_held;  // server thread only
    bool m_released = false;             // server thread only
    std::atomic<int> m_requests{0};
};

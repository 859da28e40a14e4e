/*
 * Answers HTTPS requests on the loopback address for tests. The TLS server wraps each accepted
 * descriptor in an encrypted socket and queues it. The request server takes sockets from that
 * queue, collects bytes per socket until a request head is complete, and calls its handler, which
 * answers through reply(). The file server is that request server with a handler that reads from a
 * folder. All of it runs on signals, so an event loop has to be running.
 */
#pragma once

// Loopback TLS servers under the test CA (TestCa.h): connections are handed out as encrypted sockets.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtDebug>
#include <functional>

#include "Common/InstallSettings.h"
#include "TestCa.h"

class TestTlsServer : public QTcpServer {
public:
    TestTlsServer() {
        QString why;
        // On failure the constructor only warns: certificate and key stay null, and no handshake
        // can succeed.
        if (!TestCa::Prepare(&m_ca, &why)) {
            qWarning() << "no test certificates:" << why;
            return;
        }
        QFile c(m_ca.certFile), k(m_ca.keyFile);
        if (c.open(QIODevice::ReadOnly) && k.open(QIODevice::ReadOnly)) {
            m_cert = QSslCertificate(c.readAll(), QSsl::Pem);
            // The key is read as RSA; PEM data of another key type would give a null key.
            m_key = QSslKey(k.readAll(), QSsl::Rsa, QSsl::Pem);
        }
    }
    const TestCa& ca() const { return m_ca; }

    // The installation settings trust the test CA (and name nothing else).
    bool trustInInstallSettings() const {
        const QJsonObject settings{{"ca_file", m_ca.caFile}};
        return InstallSettings::instance().LoadFromJson(QJsonDocument(settings).toJson());
    }

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* ssl = new QSslSocket(this);
        ssl->setSocketDescriptor(descriptor);
        ssl->setLocalCertificate(m_cert);
        ssl->setPrivateKey(m_key);
        // Returns at once; the handshake goes on in the event loop, so the socket is queued before
        // it is encrypted.
        ssl->startServerEncryption();
        // This override replaces the default that queues the socket; without this call
        // nextPendingConnection() would never return it.
        addPendingConnection(ssl);
    }

private:
    TestCa m_ca;
    QSslCertificate m_cert;
    QSslKey m_key;
};

// Reads the head of each request and hands the socket and the request's path to the handler.
class HttpsRequestServer : public QObject {
public:
    using Handler = std::function<void(QTcpSocket* socket, const QString& path)>;
    explicit HttpsRequestServer(Handler handler) : m_handler(std::move(handler)) {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        // Port 0 lets the system pick a free port, so test programs running side by side don't
        // collide; url() reads the chosen one.
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString url(const QString& path) const {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    bool trustInInstallSettings() const { return m_server.trustInInstallSettings(); }

    static void reply(QTcpSocket* s, const QByteArray& status, const QByteArray& type, const QByteArray& body,
                      const QByteArray& cacheControl = "no-store") {
        // The connection stays open after a reply, so the client finds the body's end by
        // Content-Length, counted in bytes.
        s->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\nCache-Control: " + cacheControl + "\r\n\r\n" + body);
    }

private:
    void onRead(QTcpSocket* s) {
        QByteArray& buffer = m_buffers[s];
        buffer += s->readAll();
        // A head may arrive in several pieces; until its blank line is there, the bytes wait for
        // the next readyRead.
        if (!buffer.contains("\r\n\r\n")) return;
        // "GET /a.png HTTP/1.1" gives "/a.png"; a line without a second word gives an empty path.
        const QString path = QString::fromUtf8(buffer.left(buffer.indexOf("\r\n")).split(' ').value(1));
        // Emptied before the handler runs, so the next request on this connection starts afresh.
        buffer.clear();
        m_handler(s, path);
    }

    Handler m_handler;
    TestTlsServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

// Serves the files of one folder: GET /<name> answers the file's bytes, or 404.
class HttpsFileServer : public HttpsRequestServer {
public:
    explicit HttpsFileServer(const QString& folder)
        : HttpsRequestServer([folder](QTcpSocket* s, const QString& path) {
              // Only the last path component counts: "/x/a.png" opens a.png directly in the
              // folder.
              QFile f(folder + "/" + QFileInfo(path).fileName());
              if (f.open(QIODevice::ReadOnly)) {
                  reply(s, "200 OK", "application/octet-stream", f.readAll());
              } else {
                  reply(s, "404 Not Found", "text/plain", "missing");
              }
          }) {}
};

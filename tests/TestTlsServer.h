#pragma once

// Loopback TLS servers under the test CA (TestCa.h): connections are handed out as encrypted sockets.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtDebug>

#include "Common/InstallSettings.h"
#include "TestCa.h"

class TestTlsServer : public QTcpServer {
public:
    TestTlsServer() {
        QString why;
        if (!TestCa::Prepare(&m_ca, &why)) {
            qWarning() << "no test certificates:" << why;
            return;
        }
        QFile c(m_ca.certFile), k(m_ca.keyFile);
        if (c.open(QIODevice::ReadOnly) && k.open(QIODevice::ReadOnly)) {
            m_cert = QSslCertificate(c.readAll(), QSsl::Pem);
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
        ssl->startServerEncryption();
        addPendingConnection(ssl);
    }

private:
    TestCa m_ca;
    QSslCertificate m_cert;
    QSslKey m_key;
};

// Serves the files of one folder: GET /<name> answers the file's bytes, or 404.
class HttpsFileServer : public QObject {
public:
    explicit HttpsFileServer(QString folder) : m_folder(std::move(folder)) {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString url(const QString& path) const {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    bool trustInInstallSettings() const { return m_server.trustInInstallSettings(); }

private:
    void onRead(QTcpSocket* s) {
        m_buffer += s->readAll();
        if (!m_buffer.contains("\r\n\r\n")) return;
        const QString path = QString::fromUtf8(m_buffer.left(m_buffer.indexOf("\r\n")).split(' ').value(1));
        m_buffer.clear();
        QFile f(m_folder + "/" + QFileInfo(path).fileName());
        const bool found = f.open(QIODevice::ReadOnly);
        const QByteArray body = found ? f.readAll() : QByteArray("missing");
        s->write("HTTP/1.1 " + QByteArray(found ? "200 OK" : "404 Not Found") +
                 "\r\nContent-Length: " + QByteArray::number(body.size()) +
                 "\r\nCache-Control: no-store\r\n\r\n" + body);
    }

    QString m_folder;
    TestTlsServer m_server;
    QByteArray m_buffer;
};

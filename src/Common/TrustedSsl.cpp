/*
 * Builds the TLS configuration on the first call, keeps it in function statics guarded by a mutex,
 * and returns a copy until the CA path changes.
 */
#include "Common/TrustedSsl.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSslCertificate>

#include "Common/InstallSettings.h"
#include "Common/Log.h"

QSslConfiguration TrustedSslConfiguration() {
    static QMutex mutex;
    static bool ready = false;
    static QString madeFor;
    static QSslConfiguration config;
    const QString caFile = InstallSettings::instance().CaFile();
    QMutexLocker lock(&mutex);
    // The flag matters on the first call: with no CA file set, caFile already equals the still
    // empty madeFor, and the unbuilt config would be returned.
    if (ready && madeFor == caFile) return config;
    config = QSslConfiguration::defaultConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!caFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (extra.isEmpty()) {
            LOG(ERROR) << "Installation CA file not loaded, path: " << caFile;
        } else {
            config.setCaCertificates(config.caCertificates() + QSslConfiguration::systemCaCertificates() + extra);
        }
    }
    madeFor = caFile;
    ready = true;
    return config;
}

#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

// Per-user protection of small secrets: authenticated encryption (AES-256-GCM) under a random key kept
// in an owner-only file, so only the same user on the same machine can unprotect the data.
class DataProtection {
public:
    // keyFile: where the per-user key lives; created (0600, folder 0700) on first use.
    explicit DataProtection(QString keyFile);

    // The default key file of this user: <data folder>/keys/user.key
    static QString DefaultKeyFile();

    // Returns the protected form, or an empty array when no key could be had.
    QByteArray Protect(const QByteArray& plain) const;
    // False when the data was not produced by Protect under this user's key or was altered.
    bool Unprotect(const QByteArray& data, QByteArray* plain) const;
    // Whether the data has the form Protect gives (under whatever key).
    static bool IsProtectedForm(const QByteArray& data);

private:
    bool LoadOrCreateKey(QByteArray* key) const;
    QString m_keyFile;
};

}  // namespace Platform

#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Uploads to the regional object-storage bucket under temporary credentials: a list of files under a key
// prefix (logs and crash reports), or the profile photo under a time-stamped key. Blocking; call from
// worker tasks only. Each call builds its own client, so calls from several threads share nothing.
class OssUploader {
public:
    static OssUploader& instance();

    // Limits of every upload: no progress for kStallLimitMs, or more than kTransferLimitMs in all, ends it.
    static constexpr long kStallLimitMs = 10000;
    static constexpr long kConnectTimeoutMs = 10000;
    static constexpr long kTransferLimitMs = 120000;

    // True when the list is empty or every file existed and was stored. uploaded, when given, receives
    // the paths that were stored.
    bool uploadLogFiles(const QStringList& filePaths, const QString& accessKeyId, const QString& accessKeySecret,
                        const QString& securityToken, const QString& bucket, const QString& endpoint,
                        const QString& region, const QString& keyPrefix, QStringList* uploaded = nullptr);

    // Stores the photo under "avatar/<userId>/<yyyyMMddHHmmss>.<suffix>" ("avatar/<...>" without a user
    // id); address is set to the object's address on every attempt that reaches the upload.
    bool UploadUserPhoto(QString& address, const QString& filePath, const QString& accessKeyId,
                         const QString& accessKeySecret, const QString& securityToken, const QString& bucket,
                         const QString& endpoint, const QString& region, const QString& userId = QString());

    // Key and address forms.
    static QString TrimSlashes(const QString& text);
    static QString FileKey(const QString& keyPrefix, const QString& filePath);
    static QString PhotoKey(const QString& userId, const QDateTime& at, const QString& filePath);
    static QString ObjectAddress(const QString& bucket, const QString& endpoint, const QString& key);

private:
    OssUploader();
};

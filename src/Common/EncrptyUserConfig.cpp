/*
 * Stores one sign-in record as JSON and reads it back. On saving, the password is sealed, turned
 * into base64 and then field-encoded, while the account is only field-encoded; loading undoes
 * these steps in reverse. SaveUserConfig and LoadUserConfig do the conversion and leave the file
 * to WriteFile and ReadFile, which handle the fields as stored. The mutex is held only in those
 * two, so that reads and writes through this object do not overlap.
 */
#include "Common/EncrptyUserConfig.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

#include "BL/utils/DevUtil.h"
#include "Common/DataPaths.h"
#include "Common/JsonFile.h"
#include "Common/Log.h"
#include "Platform/DataProtection.h"
#include "Platform/FileAccess.h"

EncrptyUserConfig& EncrptyUserConfig::instance() {
    // Never deleted, so it stays usable while other static objects are destroyed.
    static EncrptyUserConfig* s_instance = new EncrptyUserConfig;
    return *s_instance;
}

QString EncrptyUserConfig::FilePath() const { return DataFolder() + QStringLiteral("/config/configData.json"); }

QString EncrptyUserConfig::ProtectPassword(const QString& password) const {
    if (password.isEmpty()) return QString();
    const QByteArray sealed =
        Platform::DataProtection(Platform::DataProtection::DefaultKeyFile()).Protect(password.toUtf8());
    if (sealed.isEmpty()) {
        // Never fall back to storing the password readable.
        LOG(ERROR) << "Can't protect the remembered password; it is not stored";
        return QString();
    }
    // The sealed bytes are binary, and base64 makes them plain ASCII text that the field encoding
    // and JSON can carry.
    return DevUtil::EncodeUserField(QString::fromLatin1(sealed.toBase64()));
}

QString EncrptyUserConfig::RecoverPassword(const QString& stored) const {
    if (stored.isEmpty()) return QString();
    const QString decoded = DevUtil::DecodeUserField(stored);
    const QByteArray raw = decoded.toLatin1();
    // Strict decoding matters: the lenient mode skips foreign characters and would accept nearly
    // any old password. One such as "abcd1234" is still valid base64, so the sealed form is
    // checked as well.
    const auto base64 = QByteArray::fromBase64Encoding(raw, QByteArray::AbortOnBase64DecodingErrors);
    if (base64 && Platform::DataProtection::IsProtectedForm(*base64)) {
        QByteArray plain;
        // Needs the same key file that ProtectPassword used.
        if (Platform::DataProtection(Platform::DataProtection::DefaultKeyFile()).Unprotect(*base64, &plain))
            return QString::fromUtf8(plain);
        // Sealed under a key that is lost or damaged: nothing remembered, the page asks for it.
        LOG(ERROR) << "Can't unprotect the remembered password; it is not offered";
        return QString();
    }
    // Files written before the protection hold the encoded password itself.
    return decoded;
}

bool EncrptyUserConfig::SaveUserConfig(LoginRecord_t record) {
    record.key = record.key.isEmpty() ? QString() : DevUtil::EncodeUserField(record.key);
    // Must be noted before the next line replaces the value, which comes back empty when sealing
    // fails.
    const bool hasPassword = !record.value.isEmpty();
    record.value = ProtectPassword(record.value);
    // The account is still remembered without its password, and the save reports the loss.
    const bool written = WriteFile(record);
    // A password that could not be sealed gives false even though the file was written; a record
    // without a password gives true once written.
    return written && (!hasPassword || !record.value.isEmpty());
}

// Expects account and password already encoded and writes them unchanged, so a readable password
// passed here would be stored readable.
bool EncrptyUserConfig::WriteFile(const LoginRecord_t& encoded) {
    QMutexLocker lock(&m_mutex);
    Platform::MakeOwnerOnlyFolder(DataFolder() + QStringLiteral("/config"));
    QJsonObject obj;
    obj.insert(QStringLiteral("head"), encoded.head);
    obj.insert(QStringLiteral("index"), encoded.index);
    obj.insert(QStringLiteral("key"), encoded.key);
    obj.insert(QStringLiteral("region"), encoded.region);
    obj.insert(QStringLiteral("value"), encoded.value);
    // The single object is wrapped in an array because ReadFile takes only an array as root; a
    // bare object would read as no record.
    const QByteArray text = QJsonDocument(QJsonArray{obj}).toJson(QJsonDocument::Compact);
    if (!JsonFile::WriteAtomically(FilePath(), text)) {
        LOG(ERROR) << "Can't open configData.json to [ReadWrite]! :" << FilePath();
        return false;
    }
    Platform::MakeOwnerOnlyFile(FilePath());
    return true;
}

// A missing or malformed file gives a default record, so callers see empty fields and no separate
// error.
LoggedInfo_t EncrptyUserConfig::ReadFile() {
    QMutexLocker lock(&m_mutex);
    LoggedInfo_t info;
    QFile file(FilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        LOG(ERROR) << "Can't find configData.json to [Read], Please check file location! :" << FilePath();
        return info;
    }
    const QJsonArray array = QJsonDocument::fromJson(file.readAll()).array();
    for (const QJsonValue& element : array) {
        if (!element.isObject()) {
            LOG(ERROR) << "Parsing a single node failed";
            continue;
        }
        const QJsonObject o = element.toObject();
        // Each object overwrites the fields of the one before, so with several in the array the
        // last counts, and a field it lacks becomes 0 or empty.
        info.index = o.value(QStringLiteral("index")).toInt(0);
        info.key = o.value(QStringLiteral("key")).toString();
        info.value = o.value(QStringLiteral("value")).toString();
        // The photo is the client's own cached file or nothing: a file names no other path to be read.
        info.head = o.value(QStringLiteral("head")).toString();
        // Compared as exact text, so a photo path saved under a different data folder is dropped
        // too.
        if (!info.head.isEmpty() && info.head != CachedAvatarPath()) {
            LOG(WARNING) << "configData.json names another photo than the cached one; none is shown";
            info.head.clear();
        }
        info.region = o.value(QStringLiteral("region")).toString();
    }
    return info;
}

LoggedInfo_t EncrptyUserConfig::LoadUserConfig() {
    // ReadFile takes the mutex itself and QMutex is not recursive by default, so holding the lock
    // here would deadlock.
    LoggedInfo_t info = ReadFile();
    if (!info.key.isEmpty()) info.key = DevUtil::DecodeUserField(info.key);
    // Comes back empty when the password cannot be unsealed, while the account stays filled in.
    info.value = RecoverPassword(info.value);
    return info;
}

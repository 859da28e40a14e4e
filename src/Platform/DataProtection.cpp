/*
 * Encrypts small byte arrays into one self-contained block and opens such blocks again, with a key
 * that is made on first need and then read from its file at each call. The block is laid out as
 * magic, nonce, ciphertext and tag, and Unprotect cuts it by the same sizes, so a change to a size
 * or to the order makes stored data unreadable. Failures come back as an empty array or false.
 */
#include "Platform/DataProtection.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include "Common/DataPaths.h"
#include "Common/Log.h"
#include "Platform/FileAccess.h"

namespace Platform {

namespace {

constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
// Serves as the format mark and is also fed to the cipher as authenticated data, so the tag covers
// it.
const QByteArray kMagic("KVP1");

// One mutex for all instances in the process: two objects with the same key file must not both
// find it missing and each create a key.
QMutex& keyMutex() {
    static QMutex mutex;
    return mutex;
}

// Writes to a temporary file, flushes it and renames it into place, so a crash midway can't leave
// a partly written key under the final name.
bool writeNewKey(const QString& path, const QByteArray& key) {
    const QByteArray tmp = (path + QStringLiteral(".tmp")).toLocal8Bit();
    ::unlink(tmp.constData());
    // O_EXCL refuses a file that already exists, so the mode 0600 applies from creation; a
    // leftover temporary file is removed first for the same reason.
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = ::write(fd, key.constData(), key.size()) == key.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(tmp.constData(), path.toLocal8Bit().constData()) != 0) {
        ::unlink(tmp.constData());
        return false;
    }
    return true;
}

}  // namespace

DataProtection::DataProtection(QString keyFile) : m_keyFile(std::move(keyFile)) {}

QString DataProtection::DefaultKeyFile() { return DataFolder() + QStringLiteral("/keys/user.key"); }

bool DataProtection::LoadOrCreateKey(QByteArray* key) const {
    QMutexLocker lock(&keyMutex());
    QFile file(m_keyFile);
    // An existing key is never replaced, even when it is unreadable or has the wrong size: a new
    // one would make everything protected earlier impossible to open.
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            LOG(ERROR) << "Can't read the protection key: " << m_keyFile;
            return false;
        }
        *key = file.readAll();
        // Narrows the permissions again at each load, in case they were widened since.
        MakeOwnerOnlyFile(m_keyFile);
        if (key->size() != kKeySize) {
            LOG(ERROR) << "The protection key is damaged: " << m_keyFile;
            return false;
        }
        return true;
    }
    MakeOwnerOnlyFolder(QFileInfo(m_keyFile).absolutePath());
    QByteArray fresh(kKeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(fresh.data()), kKeySize) != 1 ||
        !writeNewKey(m_keyFile, fresh)) {
        LOG(ERROR) << "Can't create the protection key: " << m_keyFile;
        return false;
    }
    *key = fresh;
    return true;
}

QByteArray DataProtection::Protect(const QByteArray& plain) const {
    QByteArray key;
    if (!LoadOrCreateKey(&key)) return QByteArray();
    // Each call needs a fresh nonce, because GCM loses its protection when one repeats under the
    // same key. Equal inputs therefore give different outputs.
    QByteArray nonce(kNonceSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceSize) != 1) return QByteArray();

    QByteArray cipher(plain.size(), '\0');
    QByteArray tag(kTagSize, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    // The cipher is set first without key or nonce, so that the nonce length is fixed before the
    // nonce is read. The update with a null output only authenticates the magic. The tag exists
    // only after the final step, so it is fetched last.
    bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                                 reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
              EVP_EncryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(kMagic.constData()),
                                kMagic.size()) == 1 &&
              EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(cipher.data()), &len,
                                reinterpret_cast<const unsigned char*>(plain.constData()), plain.size()) == 1 &&
              EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(cipher.data()) + len, &len) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) return QByteArray();
    // 10 bytes of input become 4 + 12 + 10 + 16 = 42.
    return kMagic + nonce + cipher + tag;
}

bool DataProtection::IsProtectedForm(const QByteArray& data) {
    // The smallest block is 32 bytes, which is an empty input protected.
    return data.size() >= kMagic.size() + kNonceSize + kTagSize && data.startsWith(kMagic);
}

bool DataProtection::Unprotect(const QByteArray& data, QByteArray* plain) const {
    if (!IsProtectedForm(data)) return false;
    QByteArray key;
    // The existence check keeps a mere read from creating a key, which could not open the data
    // anyway.
    if (!QFile::exists(m_keyFile) || !LoadOrCreateKey(&key)) return false;
    const QByteArray nonce = data.mid(kMagic.size(), kNonceSize);
    const QByteArray cipher = data.mid(kMagic.size() + kNonceSize, data.size() - kMagic.size() - kNonceSize - kTagSize);
    QByteArray tag = data.right(kTagSize);
    QByteArray out(cipher.size(), '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    // Mirrors the steps of Protect, but the expected tag is set before the final call, which is
    // where it is compared.
    bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                                 reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
              EVP_DecryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(kMagic.constData()),
                                kMagic.size()) == 1 &&
              EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                                reinterpret_cast<const unsigned char*>(cipher.constData()), cipher.size()) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
              EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + len, &len) == 1;
    EVP_CIPHER_CTX_free(ctx);
    // The decrypted bytes stay in a local until the tag has matched, so the caller's plain is
    // untouched on failure.
    if (!ok) return false;
    *plain = out;
    return true;
}

}  // namespace Platform

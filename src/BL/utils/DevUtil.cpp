/*
 * Works out a stable id for this computer and holds the small hashing, hex and field-encoding
 * helpers used around it. An id starts in SystemIdSources, is chosen by ResolveDevId with
 * IsValidDevId as the judge at each step, passes through AppSpecificId, and is kept by
 * GetDevIdSystem for the life of the process. PasswordDigest and Md5Hex share the Digest and ToHex
 * helpers, where a failed hash shows up as an empty string. The cached id is the state that
 * callers share, and it is filled under a once flag.
 */
#include "BL/utils/DevUtil.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QStringList>
#include <QUuid>
#include <chrono>
#include <cstdlib>
#include <mutex>

#include "Common/Log.h"
#include "Platform/MachineIdentity.h"

namespace DevUtil {

namespace {

// Encoding and decoding must use the same count, or text stored earlier no longer decodes. Each
// pass adds about a third plus two characters, so a single byte ends up as 454 characters.
constexpr int kFieldPasses = 13;

const QRegularExpression& UuidForm() {
    static const QRegularExpression re(
        QStringLiteral("^[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}$"));
    return re;
}

// Eight digits is the minimum for the part after a prefix; IsValidDevId asks for sixteen when
// there is no prefix.
const QRegularExpression& HexForm() {
    static const QRegularExpression re(QStringLiteral("^[0-9A-Fa-f]{8,}$"));
    return re;
}

// The result is raw bytes and may contain zeros, so it is built with its length and must not be
// handled as a C string.
std::string Digest(const EVP_MD* md, const void* data, size_t size) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int outSize = 0;
    if (EVP_Digest(data, size, out, &outSize, md, nullptr) != 1) return {};
    return std::string(reinterpret_cast<const char*>(out), outSize);
}

std::string ToHex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    // The unsigned type keeps c >> 4 within 0 to 15; a negative char would index outside the
    // table. Byte 0xA7 gives "a7".
    for (unsigned char c : bytes) {
        hex.push_back(kDigits[c >> 4]);
        hex.push_back(kDigits[c & 0x0f]);
    }
    return hex;
}

// The hex text turned back into bytes.
std::string FromHex(const std::string& hex) {
    std::string bytes(hex.size() / 2, '\0');
    if (!HexToBytes(hex, reinterpret_cast<unsigned char*>(&bytes[0]))) return {};
    return bytes;
}

// First line of the product-UUID output that is not the "UUID" heading, trimmed.
QString ProductUuidFromOutput(const QString& output) {
    // Matching a run of breaks handles both line-ending styles. Output of "UUID", a break and a
    // value yields the value, and output with the heading alone yields an empty text.
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
    const QStringList lines = output.trimmed().split(lineBreaks, Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QString piece = line.trimmed();
        if (piece.compare(QLatin1String("UUID"), Qt::CaseInsensitive) != 0) return piece;
    }
    return {};
}

}  // namespace

IdSources SystemIdSources() {
    return {&Platform::MachineGuid, &Platform::ProductUuidText, &Platform::RootVolumeSerial};
}

QString AppSpecificId(const QString& source) {
    // Normalising first makes the id independent of the letter case and surrounding blanks in
    // which the source was reported.
    const QByteArray key = source.trimmed().toLower().toUtf8();
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macSize = 0;
    // sizeof counts the terminating zero, so one is taken off to hash the name alone. If the hash
    // fails, the id is random and differs from call to call.
    if (!HMAC(EVP_sha256(), key.constData(), key.size(),
              reinterpret_cast<const unsigned char*>(kTerminalIdApplication), sizeof kTerminalIdApplication - 1,
              mac, &macSize) ||
        macSize < 16)
        return QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Only the top four bits change: 0xA7 becomes 0x47. In the next step the top two bits change,
    // so 0xE5 becomes 0xA5.
    mac[6] = static_cast<unsigned char>((mac[6] & 0x0f) | 0x40);  // version 4
    mac[8] = static_cast<unsigned char>((mac[8] & 0x3f) | 0x80);  // RFC 4122 variant
    return QUuid::fromRfc4122(QByteArray(reinterpret_cast<const char*>(mac), 16)).toString(QUuid::WithoutBraces);
}

// Each later source is asked only while the candidate is still unusable, so a good machine GUID
// means the other two are not queried. An unset source function counts as one that gave nothing.
QString ResolveDevId(const IdSources& sources) {
    // The log names each step's outcome with the derived id only; an identity source never appears.
    const auto derived = [](const QString& candidate) {
        return IsValidDevId(candidate) ? AppSpecificId(candidate) : QString();
    };
    QString candidate = sources.machineGuid ? sources.machineGuid().trimmed() : QString();
    LOG(WARNING) << "GetDevIdSystem id[1]:" << derived(candidate);

    if (!IsValidDevId(candidate)) {
        const QString uuid = ProductUuidFromOutput(sources.productUuid ? sources.productUuid() : QString());
        if (!uuid.isEmpty()) {
            candidate = uuid;
            LOG(WARNING) << "GetDevIdSystem id[2]:" << derived(candidate);
        }
    }

    if (!IsValidDevId(candidate)) {
        quint32 serial = 0;
        if (sources.volumeSerial && sources.volumeSerial(&serial)) {
            // Padding to eight digits satisfies HexForm: serial 0x1A2B becomes "VS-00001A2B".
            // Serial 0 becomes "VS-00000000", which IsValidDevId refuses, so it ends in the random
            // id.
            candidate = QStringLiteral("VS-%1").arg(serial, 8, 16, QLatin1Char('0')).toUpper();
        }
        LOG(WARNING) << "GetDevIdSystem id[3]:" << derived(candidate);
    }

    // This id cannot be reproduced; it stays the same only as long as the cache of GetDevIdSystem
    // lives.
    if (!IsValidDevId(candidate)) return QUuid::createUuid().toString(QUuid::WithoutBraces);
    return AppSpecificId(candidate);
}

QString GetDevIdSystem() {
    static std::once_flag once;
    // The starting value is nine characters and matches none of the accepted forms, so the check
    // inside call_once fails and the real id is resolved. Threads that arrive meanwhile wait for
    // it.
    static QString cached = QStringLiteral("defaultid");
    std::call_once(once, [] {
        if (!IsValidDevId(cached)) cached = ResolveDevId(SystemIdSources());
    });
    return cached;
}

QString GetDevId() {
    const QString id = GetDevIdSystem();
    return id.isEmpty() ? QStringLiteral("defaultid") : id;
}

bool IsValidDevId(const QString& candidate) {
    const QString t = candidate.trimmed();
    if (t.size() < 8) return false;
    if (t.compare(QLatin1String("UUID"), Qt::CaseInsensitive) == 0) return false;
    const QString upper = t.toUpper();
    // The all-F and all-zero UUIDs have a correct form, so they must be refused before UuidForm is
    // tried.
    if (upper == QLatin1String("FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF") ||
        upper == QLatin1String("00000000-0000-0000-0000-000000000000") ||
        upper == QLatin1String("FFFFFFFFFFFF")) {
        return false;
    }
    if (UuidForm().match(t).hasMatch()) return true;
    // The prefixes are matched in upper case only, and the digits after them must not be the
    // all-zero value.
    if (t.startsWith(QLatin1String("MAC-"))) {
        const QString rest = t.mid(4);
        return HexForm().match(rest).hasMatch() && rest != QLatin1String("000000000000");
    }
    if (t.startsWith(QLatin1String("VS-"))) {
        const QString rest = t.mid(3);
        return HexForm().match(rest).hasMatch() && rest != QLatin1String("00000000");
    }
    return t.size() >= 16 && HexForm().match(t).hasMatch();
}

QString GetLocalIPv4() {
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        const auto flags = iface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack)) {
            continue;
        }
        const auto entries = iface.addressEntries();
        for (const QNetworkAddressEntry& entry : entries) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol) continue;
            const QString text = ip.toString();
            if (text != QLatin1String("127.0.0.1")) return text;
        }
    }
    return {};
}

// The digest is MD5 applied five times, first over the padded password followed by the 20 raw
// SHA-1 bytes of the identity. The receiver must repeat the same steps, so padding, order and pass
// count are all part of the format.
std::string PasswordDigest(std::string identity, const std::string& password) {
    const std::string identityHash = FromHex(ToHex(Digest(EVP_sha1(), identity.data(), identity.size())));

    std::string message = password;
    // Zeros fill up to a multiple of four: six bytes get two, while eight get none because the
    // outer remainder turns 4 into 0.
    message.append((4 - message.size() % 4) % 4, '\0');
    message += identityHash;

    std::string hex;
    for (int pass = 0; pass < 5; ++pass) {
        hex = ToHex(Digest(EVP_md5(), message.data(), message.size()));
        // The next pass hashes the 16 raw bytes, not their 32 hex digits.
        message = FromHex(hex);
    }
    return hex;
}

// The caller provides room for half as many bytes as there are digits; the length is checked
// before the first write.
bool HexToBytes(const std::string& hex, unsigned char* out) {
    if (hex.size() % 2 != 0) return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const char pair[3] = {hex[i], hex[i + 1], '\0'};
        out[i / 2] = static_cast<unsigned char>(std::strtol(pair, nullptr, 16));
    }
    return true;
}

QString Md5Hex(QString text) {
    const QByteArray utf8 = text.toUtf8();
    return QString::fromLatin1(ToHex(Digest(EVP_md5(), utf8.constData(), utf8.size())).c_str());
}

int64_t CurrentUnixSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

QString EncodeUserField(const QString& text) {
    if (text.isEmpty()) return {};
    QByteArray data = text.toUtf8();
    // The suffix goes on after each Base64 step and is itself encoded by the next, so decoding has
    // to remove it before each step.
    for (int pass = 0; pass < kFieldPasses; ++pass) data = data.toBase64() + "nk";
    return QString::fromLatin1(data);
}

QString DecodeUserField(const QString& text) {
    if (text.size() < 2) return {};
    QByteArray data = text.toUtf8();
    for (int pass = 0; pass < kFieldPasses; ++pass) {
        if (data.size() >= 2) data.chop(2);
        // Strict decoding makes text that is not valid Base64 in some pass come back empty instead
        // of as garbage.
        auto decoded = QByteArray::fromBase64Encoding(data, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return {};
        data = std::move(decoded.decoded);
    }
    return QString::fromUtf8(data);
}

}  // namespace DevUtil

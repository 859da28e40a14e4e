#pragma once

// Terminal id, local address, digests and the remembered-field encoding.
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <string>

namespace DevUtil {

// Where the terminal id may come from, tried in this order.
struct IdSources {
    std::function<QString()> machineGuid;        // text of the machine GUID
    std::function<QString()> productUuid;        // raw product-UUID output, may hold several lines
    std::function<bool(quint32*)> volumeSerial;  // false when the volume cannot be queried
};

// The sources of this computer.
IdSources SystemIdSources();

// Works the terminal id out from the given sources: the first usable one, never sent or logged as it
// is but turned into this application's own id of the computer; a random UUID as the last resort.
QString ResolveDevId(const IdSources& sources);

// This application's public name in its ids of a computer, as systemd's application-specific machine ids
// do: HMAC-SHA256 keyed with the identity source (trimmed, lower case) over this name.
inline constexpr char kTerminalIdApplication[] = "b7e3c1d2-5a4f-4e8b-9c6d-0f1e2a3b4c5d";

// This application's id of the computer with that identity source: the first 16 bytes of the keyed
// hash as a version-4 UUID in lower case (a form IsValidDevId accepts); the same source, the same id,
// and the source cannot be read back from it.
QString AppSpecificId(const QString& source);

// The terminal id, or "defaultid" should it be empty.
QString GetDevId();

// The terminal id of this computer, worked out on the first call and kept for the process.
QString GetDevIdSystem();

bool IsValidDevId(const QString& candidate);

// The first IPv4 address (other than 127.0.0.1) of an up, running, non-loopback interface, or empty.
QString GetLocalIPv4();

// 32 lower-case hex digits sent in place of the password.
std::string PasswordDigest(std::string identity, const std::string& password);

// Writes hex.size() / 2 bytes into out; false (nothing written) for an odd length.
bool HexToBytes(const std::string& hex, unsigned char* out);

// Lower-case hex MD5 of the text's UTF-8 bytes.
QString Md5Hex(QString text);

// Whole seconds since 1970-01-01 00:00 UTC.
int64_t CurrentUnixSeconds();

QString EncodeUserField(const QString& text);
QString DecodeUserField(const QString& text);

}  // namespace DevUtil

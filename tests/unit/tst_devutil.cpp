/*
 * Checks the DevUtil helpers: choosing and deriving a device id, digesting a password, hashing
 * text, and encoding user fields. The device id tests feed ResolveDevId through FakeSources, whose
 * call counters and captured warnings show which source was used and what was logged. The digest
 * tests rebuild the expected value step by step with Qt's own hash classes, so two separate
 * computations have to agree. A few tests run against the real machine instead and accept that
 * some of its sources may give nothing.
 */
#include <QCryptographicHash>
#include <QHostAddress>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <mutex>

#include "BL/utils/DevUtil.h"
#include "Common/Log.h"
#include "Platform/MachineIdentity.h"
#include "LogCapture.h"
#include "TestSupport.h"

namespace {


// Stands in for the three id sources of a machine and counts the calls to two of them. The tests
// fill it by position in braces, so the order of the first four fields matters; the counters stay
// at zero until a source is asked.
struct FakeSources {
    QString machineGuid;
    QString productOutput;
    bool volumeOk = false;
    quint32 volumeSerial = 0;
    int productCalls = 0;
    int volumeCalls = 0;

    // The three callbacks capture this, so the FakeSources object must outlive the returned
    // IdSources and must not be moved while that is in use.
    DevUtil::IdSources sources() {
        return {[this] { return machineGuid; },
                [this] {
                    ++productCalls;
                    return productOutput;
                },
                [this](quint32* serial) {
                    ++volumeCalls;
                    // The serial is written only on success; after a failure the caller's variable
                    // keeps whatever it held.
                    if (volumeOk) *serial = volumeSerial;
                    return volumeOk;
                }};
    }
};

// Matches lower case only, in the groups 8-4-4-4-12. It tells a derived or random id from a source
// UUID passed through in upper case.
const QRegularExpression kLowerUuid(QStringLiteral("^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$"));

QByteArray Md5Raw(const QByteArray& data) { return QCryptographicHash::hash(data, QCryptographicHash::Md5); }

// The first message: the password padded with zero bytes to a multiple of 4, then SHA-1 of the identity.
QByteArray FirstMessage(const QByteArray& identity, const QByteArray& password) {
    // "abcde" grows from 5 to 8 bytes, which with the 20 bytes of SHA-1 makes 28. An empty
    // password is already a multiple of 4, gets no padding and leaves the 20 hash bytes alone.
    QByteArray message = password;
    while (message.size() % 4 != 0) message.append('\0');
    return message + QCryptographicHash::hash(identity, QCryptographicHash::Sha1);
}

// Four rounds each hash the 16 raw bytes of the round before, and only the fifth result becomes
// hex. Hashing the hex text between rounds would give another digest.
QByteArray FiveMd5Hex(QByteArray message) {
    for (int i = 0; i < 4; ++i) message = Md5Raw(message);
    return Md5Raw(message).toHex();
}

}  // namespace

// Qt Test runs the private slots as tests; a slot whose name ends in _data fills the rows for the
// slot of the same name without that ending, which then runs once per row.
class TestDevUtil : public QObject {
    Q_OBJECT

private slots:
    // The rows fix the accepted forms: a dashed UUID, bare hex such as 16 or 32 digits, "MAC-"
    // with 12 digits and "VS-" with 8. Filler values made of one repeated F or 0 are refused in
    // the forms tried here.
    void validDevId_data() {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<bool>("valid");
        QTest::newRow("upper uuid") << "6F9619FF-8B86-D011-B42D-00CF4FC964FF" << true;
        // Surrounding spaces are ignored by the check, so a caller has to trim the text itself
        // before using it.
        QTest::newRow("lower uuid, spaces") << " 6f9619ff-8b86-d011-b42d-00cf4fc964ff " << true;
        QTest::newRow("uuid all F") << "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF" << false;
        QTest::newRow("uuid all f lower") << "ffffffff-ffff-ffff-ffff-ffffffffffff" << false;
        QTest::newRow("uuid all zero") << "00000000-0000-0000-0000-000000000000" << false;
        QTest::newRow("uuid bad digit") << "6F9619FF-8B86-D011-B42D-00CF4FC964FG" << false;
        QTest::newRow("16 hex") << "0123456789ABCDEF" << true;
        QTest::newRow("machine-id form") << "4c4c4544004d3510804bb2c04f4e3232" << true;
        QTest::newRow("15 hex") << "0123456789ABCDE" << false;
        QTest::newRow("12 F") << "FFFFFFFFFFFF" << false;
        QTest::newRow("MAC hex") << "MAC-A1B2C3D4E5F6" << true;
        QTest::newRow("MAC zeros") << "MAC-000000000000" << false;
        QTest::newRow("MAC not hex") << "MAC-A1B2C3D4E5FZ" << false;
        // The prefix is compared with its letter case, unlike the hex digits of a UUID.
        QTest::newRow("mac lower prefix") << "mac-A1B2C3D4E5F6" << false;
        QTest::newRow("VS hex") << "VS-1A2B3C4D" << true;
        QTest::newRow("VS zeros") << "VS-00000000" << false;
        QTest::newRow("VS short") << "VS-1A2B3C4" << false;
        QTest::newRow("PC_VS form") << "PC_VS-1A2B3C4D" << false;
        QTest::newRow("UUID") << "UUID" << false;
        // The bare column heading "UUID" is refused in any mix of case and with spaces around it,
        // so a heading is not taken for an id.
        QTest::newRow("uuid padded") << "  uUiD  " << false;
        QTest::newRow("7 characters") << "ABCDEF0" << false;
        // Eight hex digits alone are too short, while the same count after "VS-" is accepted.
        QTest::newRow("8 hex") << "ABCDEF01" << false;
        QTest::newRow("defaultid") << "defaultid" << false;
        QTest::newRow("empty") << "" << false;
    }
    void validDevId() {
        QFETCH(QString, candidate);
        QFETCH(bool, valid);
        QCOMPARE(DevUtil::IsValidDevId(candidate), valid);
    }

    // The expected column holds the source text that should win, not the final id; the test passes
    // it through AppSpecificId first. The logPrefixes column lists the warning lines in the order
    // the sources are tried.
    void resolveFromSources_data() {
        QTest::addColumn<QString>("machineGuid");
        QTest::addColumn<QString>("productOutput");
        QTest::addColumn<bool>("volumeOk");
        QTest::addColumn<uint>("volumeSerial");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("logPrefixes");
        const QStringList first{"GetDevIdSystem id[1]:"};
        // The volume would answer here too, with serial 1, so the row shows that a usable machine
        // GUID ends the search before it.
        QTest::newRow("guid upper kept")
            << "6F9619FF-8B86-D011-B42D-00CF4FC964FF"
            << "" << true << 1u << "6F9619FF-8B86-D011-B42D-00CF4FC964FF" << first;
        QTest::newRow("guid lower trimmed")
            << " 6f9619ff-8b86-d011-b42d-00cf4fc964ff "
            << "" << true << 1u << "6f9619ff-8b86-d011-b42d-00cf4fc964ff" << first;
        // The product text carries a heading, a blank line and padding; the id is the trimmed line
        // after them.
        QTest::newRow("product after heading")
            << ""
            << "UUID  \r\n\r\n  4C4C4544-004D-3510-804B-B2C04F4E3232  \r\n"
            << true << 1u << "4C4C4544-004D-3510-804B-B2C04F4E3232"
            << QStringList{"GetDevIdSystem id[1]:", "GetDevIdSystem id[2]:"};
        // "short" is no valid id, so the product text is asked. This form has no heading, and its
        // first line is the id itself.
        QTest::newRow("product file form") << "short"
                                           << "4c4c4544-004d-3510-804b-b2c04f4e3232\n"
                                           << false << 0u << "4c4c4544-004d-3510-804b-b2c04f4e3232"
                                           << QStringList{"GetDevIdSystem id[1]:", "GetDevIdSystem id[2]:"};
        // The serial is written as eight upper case digits with leading zeros: 0x1a2b3c becomes
        // VS-001A2B3C.
        QTest::newRow("product all F, volume")
            << ""
            << "UUID\r\nFFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF" << true << 0x1a2b3cu << "VS-001A2B3C"
            << QStringList{"GetDevIdSystem id[1]:", "GetDevIdSystem id[2]:", "GetDevIdSystem id[3]:"};
        // With nothing after the heading there is no candidate from the product text, so no id[2]
        // line is expected between id[1] and id[3].
        QTest::newRow("only heading, volume")
            << "UUID"
            << "UUID\r\n"
            << true << 0xdeadbeefu << "VS-DEADBEEF"
            << QStringList{"GetDevIdSystem id[1]:", "GetDevIdSystem id[3]:"};
    }
    void resolveFromSources() {
        QFETCH(QString, machineGuid);
        QFETCH(QString, productOutput);
        QFETCH(bool, volumeOk);
        QFETCH(uint, volumeSerial);
        QFETCH(QString, expected);
        QFETCH(QStringList, logPrefixes);
        FakeSources fake{machineGuid, productOutput, volumeOk, volumeSerial};
        WarningCapture capture;
        // The source chosen, turned into the application's own id.
        const QString id = DevUtil::AppSpecificId(expected);
        QCOMPARE(DevUtil::ResolveDevId(fake.sources()), id);

        const QStringList lines = capture.lines();
        // A failed QCOMPARE leaves the function, so the loop below cannot index past the end of
        // logPrefixes.
        QCOMPARE(lines.size(), logPrefixes.size());
        // Texts under eight characters are left out of the leak check. An empty machine GUID, for
        // instance, is contained in any line and would fail the row without cause.
        for (int i = 0; i < lines.size(); ++i) {
            QVERIFY2(lines[i].startsWith(logPrefixes[i]), qPrintable(lines[i]));
            // No identity source reaches the log.
            for (const QString& raw : {machineGuid.trimmed(), expected})
                if (raw.size() >= 8) QVERIFY2(!lines[i].contains(raw, Qt::CaseInsensitive), qPrintable(lines[i]));
        }
        // The last line must be its prefix followed by exactly the derived id, with nothing after
        // it.
        QCOMPARE(lines.last(), logPrefixes.last() + id);
        // A source is only asked when the earlier ones gave nothing usable.
        QCOMPARE(fake.productCalls, expected == machineGuid.trimmed() ? 0 : 1);
        // The winner is read from the expected text: one that starts with "VS-" came from the
        // volume, which must have been asked once, and otherwise not at all.
        QCOMPARE(fake.volumeCalls, expected.startsWith("VS-") ? 1 : 0);
    }

    void appSpecificId_data() {
        QTest::addColumn<QString>("source");
        QTest::newRow("machine id") << "4c4c4544004d3510804bb2c04f4e3232";
        QTest::newRow("product uuid") << "4C4C4544-004D-3510-804B-B2C04F4E3232";
        QTest::newRow("volume") << "VS-DEADBEEF";
    }
    void appSpecificId() {
        QFETCH(QString, source);
        const QString id = DevUtil::AppSpecificId(source);
        QVERIFY2(kLowerUuid.match(id).hasMatch(), qPrintable(id));
        QVERIFY(DevUtil::IsValidDevId(id));
        // Index 14 is the first digit of the third group: 8 digits, a dash, 4 digits and a dash
        // come before it.
        QCOMPARE(id.at(14), QChar('4'));  // version 4
        // Index 19 opens the fourth group. Its two top bits are fixed to 10, which leaves the
        // digits 8, 9, a and b.
        QVERIFY(QStringLiteral("89ab").contains(id.at(19)));
        // Stable, blind to letter case and surrounding space, and keyed.
        QCOMPARE(DevUtil::AppSpecificId(" " + source.toUpper() + "\n"), id);
        QVERIFY(DevUtil::AppSpecificId(source + "0") != id);
        // Rebuilds the id by hand: HMAC-SHA256 with the lower case source as the key and the
        // application constant as the message, cut from 32 bytes to 16. Swapping key and message
        // would give other ids.
        QByteArray mac = QMessageAuthenticationCode::hash(DevUtil::kTerminalIdApplication, source.toLower().toUtf8(),
                                                          QCryptographicHash::Sha256)
                             .left(16);
        // Keeps the low four bits and sets the high four to 4, so 0xb7 becomes 0x47. Byte 6
        // supplies the digit at index 14 of the dashed text.
        mac[6] = char((mac[6] & 0x0f) | 0x40);
        // Keeps the low six bits and sets the top two to 10, so 0xff becomes 0xbf.
        mac[8] = char((mac[8] & 0x3f) | 0x80);
        QCOMPARE(QString(id).remove('-'), QString::fromLatin1(mac.toHex()));
        QVERIFY(!id.contains(source.left(8), Qt::CaseInsensitive));
    }

    void resolveFallsBackToRandomUuid_data() {
        QTest::addColumn<QString>("machineGuid");
        QTest::addColumn<QString>("productOutput");
        QTest::addColumn<bool>("volumeOk");
        QTest::addColumn<uint>("volumeSerial");
        QTest::newRow("nothing") << ""
                                 << "" << false << 0u;
        QTest::newRow("all rejected") << "UUID"
                                      << "UUID\r\nFFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF" << false << 0u;
        // The volume is read successfully, but serial 0 would give VS-00000000, which is not a
        // valid id, so the random UUID is used.
        QTest::newRow("zero volume serial") << ""
                                            << "" << true << 0u;
    }
    void resolveFallsBackToRandomUuid() {
        QFETCH(QString, machineGuid);
        QFETCH(QString, productOutput);
        QFETCH(bool, volumeOk);
        QFETCH(uint, volumeSerial);
        FakeSources fake{machineGuid, productOutput, volumeOk, volumeSerial};
        QString first;
        QStringList lines;
        {
            // The inner scope ends the capture before the second resolve, so lines holds the
            // warnings of the first call alone.
            WarningCapture capture;
            first = DevUtil::ResolveDevId(fake.sources());
            lines = capture.lines();
        }
        const QString second = DevUtil::ResolveDevId(fake.sources());
        QCOMPARE(first.size(), 36);
        QVERIFY2(kLowerUuid.match(first).hasMatch(), qPrintable(first));
        QVERIFY(DevUtil::IsValidDevId(first));
        // Both calls see the same sources, so different results show that the id is random and not
        // derived from them.
        QVERIFY(first != second);
        // Just the first and last lines are compared, because the rows may differ in whether an
        // id[2] line comes between.
        QVERIFY(lines.first().startsWith("GetDevIdSystem id[1]:"));
        QVERIFY(lines.last().startsWith("GetDevIdSystem id[3]:"));
        // Each of the two resolves went on to the volume once before it fell back.
        QCOMPARE(fake.volumeCalls, 2);
    }

    // With no source filled in, resolving must still return an id of the usual form.
    void resolveWithoutProviders() {
        const QString id = DevUtil::ResolveDevId(DevUtil::IdSources{});
        QVERIFY2(kLowerUuid.match(id).hasMatch(), qPrintable(id));
    }

    void systemIdIsCachedAndUsable() {
        const QString id = DevUtil::GetDevIdSystem();
        QVERIFY2(DevUtil::IsValidDevId(id), qPrintable(id));
        // Derived from this machine's id (the same every start), never the machine id itself.
        const QString guid = Platform::MachineGuid();
        // Skipped where the machine has no usable GUID, since the id then comes from another
        // source or is random.
        if (DevUtil::IsValidDevId(guid)) {
            QCOMPARE(id, DevUtil::AppSpecificId(guid));
            QVERIFY(id.compare(guid, Qt::CaseInsensitive) != 0);
        }
        // Equal answers are required even when the id fell back to a random UUID, which is
        // possible only if the first result is kept.
        QCOMPARE(DevUtil::GetDevIdSystem(), id);
        QCOMPARE(DevUtil::GetDevId(), id);
    }

    void platformSources() {
        const QString guid = Platform::MachineGuid();
        QCOMPARE(guid, guid.trimmed());
        quint32 serial = 0;
        QVERIFY(Platform::RootVolumeSerial(&serial));
        // The product UUID file is usually readable by root only; unreadable gives empty text.
        const QString product = Platform::ProductUuidText();
        // The text may be empty or hold something readable, but not consist of white space alone.
        QVERIFY(product.isEmpty() || !product.trimmed().isEmpty());
    }

    void passwordDigest_data() {
        QTest::addColumn<QByteArray>("identity");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<int>("messageSize");
        QTest::newRow("empty password") << QByteArray("user@example.com") << QByteArray() << 20;
        QTest::newRow("5 bytes, 3 zeros") << QByteArray("user@example.com") << QByteArray("abcde") << 28;
        QTest::newRow("8 bytes, none") << QByteArray("13800138000") << QByteArray("abcdefgh") << 28;
        // Padding counts UTF-8 bytes, not characters: two Chinese characters of 3 bytes and one
        // digit make 7, padded to 8, plus 20.
        QTest::newRow("utf-8 password") << QByteArray("user@example.com") << QString("密码1").toUtf8() << 28;
        // SHA-1 of an empty identity is still 20 bytes, so the size is 8 + 20 as for any identity.
        QTest::newRow("empty identity") << QByteArray() << QByteArray("secret") << 28;
    }
    void passwordDigest() {
        QFETCH(QByteArray, identity);
        QFETCH(QByteArray, password);
        QFETCH(int, messageSize);
        const QByteArray message = FirstMessage(identity, password);
        // Checks the helper's own padding against a fixed number before its result serves as the
        // reference.
        QCOMPARE(message.size(), messageSize);

        const std::string digest = DevUtil::PasswordDigest(identity.toStdString(), password.toStdString());
        QCOMPARE(QByteArray::fromStdString(digest), FiveMd5Hex(message));
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(QString::fromStdString(digest)).hasMatch());
        QCOMPARE(DevUtil::PasswordDigest(identity.toStdString(), password.toStdString()), digest);
        QVERIFY(DevUtil::PasswordDigest(identity.toStdString() + "x", password.toStdString()) != digest);
        // Skipped for lengths that are multiples of 4, where padded and unpadded messages are the
        // same and the digests would be equal.
        if (password.size() % 4 != 0) {
            // The zero padding takes part in the digest.
            const QByteArray unpadded =
                password + QCryptographicHash::hash(identity, QCryptographicHash::Sha1);
            QVERIFY(QByteArray::fromStdString(digest) != FiveMd5Hex(unpadded));
        }
    }

    void hexToBytes() {
        unsigned char out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        // An odd number of digits is refused before anything is written, which the 0xAA filler
        // makes visible.
        QVERIFY(!DevUtil::HexToBytes("abc", out));
        for (unsigned char c : out) QCOMPARE(int(c), 0xAA);

        QVERIFY(DevUtil::HexToBytes("00ff7A10", out));
        QCOMPARE(int(out[0]), 0x00);
        QCOMPARE(int(out[1]), 0xff);
        QCOMPARE(int(out[2]), 0x7a);
        QCOMPARE(int(out[3]), 0x10);

        // Empty text counts as success and leaves the 0x00 of the previous decode in place.
        QVERIFY(DevUtil::HexToBytes("", out));
        QCOMPARE(int(out[0]), 0x00);
    }

    void md5Hex_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("ascii") << "abc";
        QTest::newRow("chinese") << "摄像头é";
        QTest::newRow("signature input") << "6F9619FF-8B86-D011-B42D-00CF4FC964FF1700000000key";
    }
    void md5Hex() {
        QFETCH(QString, text);
        const QString hex = DevUtil::Md5Hex(text);
        QCOMPARE(hex, QString::fromLatin1(Md5Raw(text.toUtf8()).toHex()));
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(hex).hasMatch());
        // Empty text has no bytes in either encoding, so the two digests would be equal.
        if (!text.isEmpty()) {
            // A QString holds 16-bit units, hence size times two: "abc" is 6 bytes here but 3 in
            // UTF-8. The digest must come from the UTF-8 bytes.
            const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
            QVERIFY(hex != QString::fromLatin1(Md5Raw(utf16).toHex()));
        }
    }

    // A published digest, independent of the Qt hash that the other rows compare with.
    void md5HexKnownValue() { QCOMPARE(DevUtil::Md5Hex("abc"), QString("900150983cd24fb0d6963f7d28e17f72")); }

    void unixSecondsAreSeconds() {
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        const int64_t now = DevUtil::CurrentUnixSeconds();
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        // Two seconds of slack on both sides allow for clocks read in different ways; a value in
        // milliseconds would be far outside.
        QVERIFY2(now >= before - 2 && now <= after + 2, qPrintable(QString::number(now)));
    }

    void encodeEmpty() { QCOMPARE(DevUtil::EncodeUserField(QString()), QString()); }

    // The length includes the two closing letters "nk". What remains, 452, 792 or 1092, divides by
    // 4 as Base64 text does.
    void encodeLength_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::newRow("1 byte") << "a" << 454;
        QTest::newRow("8 bytes") << "abcdefgh" << 794;
        QTest::newRow("16 bytes") << "abcdefghijklmnop" << 1094;
        // Three characters of 3 bytes, one of 2 and five of 1 make 16 bytes, so the length equals
        // that of 16 ASCII letters.
        QTest::newRow("6 chars, 16 utf-8 bytes") << "摄像头éabcde" << 1094;
    }
    void encodeLength() {
        QFETCH(QString, text);
        QFETCH(int, length);
        const QString encoded = DevUtil::EncodeUserField(text);
        QCOMPARE(encoded.size(), length);
        QVERIFY(encoded.endsWith("nk"));
        QVERIFY(QRegularExpression("^[A-Za-z0-9+/=]+$").match(encoded).hasMatch());
    }

    void roundTrip_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << "user@example.com";
        QTest::newRow("chinese") << "张伟的密码123";
        QTest::newRow("symbols") << "p@ss w0rd!+/=";
        QTest::newRow("one char") << "x";
    }
    void roundTrip() {
        QFETCH(QString, text);
        QCOMPARE(DevUtil::DecodeUserField(DevUtil::EncodeUserField(text)), text);
    }

    void decodeBadInput_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("one char") << "a";
        QTest::newRow("not base64") << "!!!!nk";
        // The length and the ending stay intact; a single character outside the Base64 alphabet is
        // enough to refuse the text.
        QTest::newRow("corrupted") << DevUtil::EncodeUserField("user@example.com").replace(100, 1, "*");
        QTest::newRow("one layer only") << "dXNlcg==nk";
    }
    void decodeBadInput() {
        QFETCH(QString, text);
        // Bad input gives an empty string. QCOMPARE treats null and empty strings as equal, so
        // this does not tell them apart.
        QCOMPARE(DevUtil::DecodeUserField(text), QString());
    }

    void localIPv4() {
        const QString ip = DevUtil::GetLocalIPv4();
        // A machine without a suitable address gives empty text, which is accepted here.
        if (ip.isEmpty()) return;
        QVERIFY2(QRegularExpression("^\\d{1,3}(\\.\\d{1,3}){3}$").match(ip).hasMatch(), qPrintable(ip));
        QHostAddress address;
        // The pattern above checks the shape and would let 999 through; parsing the address also
        // checks the range of each part.
        QVERIFY(address.setAddress(ip));
        QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
        QVERIFY(ip != "127.0.0.1");
    }
};

KVS_TEST_MAIN(TestDevUtil)
#include "tst_devutil.moc"

// Object keys and addresses of the uploader, the request signing of the storage client, and the
// version and calling-code readings of the account logic.
#include <ossclient.h>

#include "BL/BL_Login.h"
#include "Common/OSS.h"
#include "Common/UpgradeOffer.h"
#include "TestSupport.h"

// Calls the key, address, signing, version and number helpers directly with fixed input, so
// nothing here needs a server or an account. Most tests are tables: a _data function lists the
// input with the expected result, and the function of the same name makes one comparison per row.
// Signing takes its time as an argument, which is what makes its output repeatable.
class TestOssKeys : public QObject {
    Q_OBJECT

private slots:
    // The prefix loses its slashes at both ends, then one slash and the bare file name follow.
    // "/pc_log/u1/" with "/x/b.log" becomes "pc_log/u1/b.log". If nothing is left of the prefix,
    // the file name stands alone, so a key does not begin with a slash.
    void fileKey_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::newRow("plain") << "pc_log/u1/20240305/log" << "/data/log/a.INFO.log" << "pc_log/u1/20240305/log/a.INFO.log";
        QTest::newRow("slashes both ends") << "/pc_log/u1/" << "/x/b.log" << "pc_log/u1/b.log";
        QTest::newRow("two leading slashes") << "//pc_log" << "/x/b.log" << "pc_log/b.log";
        QTest::newRow("empty prefix") << "" << "/x/y/c.dmp" << "c.dmp";
        QTest::newRow("only slashes") << "///" << "/x/c.dmp" << "c.dmp";
    }
    void fileKey() {
        QFETCH(QString, prefix);
        QFETCH(QString, path);
        QFETCH(QString, key);
        QCOMPARE(OssUploader::FileKey(prefix, path), key);
    }

    // The key is "avatar", the user id, the time as fourteen digits and the suffix in lower case.
    // The picture's own name is dropped, so Me.JPEG leaves just ".jpeg". A file without a suffix
    // gets ".png", and an empty user id drops its segment and does not leave a double slash.
    void photoKey_data() {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::newRow("jpg") << "10000001" << "/d/config/avatar.jpg" << "avatar/10000001/20240305081502.jpg";
        QTest::newRow("upper-case JPEG") << "u1" << "/d/Me.JPEG" << "avatar/u1/20240305081502.jpeg";
        QTest::newRow("no suffix") << "u1" << "/d/picture" << "avatar/u1/20240305081502.png";
        QTest::newRow("no user id") << "" << "/d/a.jpg" << "avatar/20240305081502.jpg";
    }
    void photoKey() {
        QFETCH(QString, uid);
        QFETCH(QString, path);
        QFETCH(QString, key);
        // The fixed time that appears as 20240305081502 in each expected key.
        const QDateTime at(QDate(2024, 3, 5), QTime(8, 15, 2));
        QCOMPARE(OssUploader::PhotoKey(uid, at, path), key);
    }

    // Bucket and endpoint form the host and the key forms the path, with slashes trimmed from both
    // ends of the key. If any of the three is empty the result is an empty string and not a
    // partial address.
    void objectAddress_data() {
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("address");
        QTest::newRow("photo") << "norvik-china" << "oss-cn.example" << "avatar/u1/1.jpg"
                               << "https://norvik-china.oss-cn.example/avatar/u1/1.jpg";
        QTest::newRow("slashes") << "b" << "e" << "/k/" << "https://b.e/k";
        QTest::newRow("no bucket") << "" << "e" << "k" << "";
        QTest::newRow("no endpoint") << "b" << "" << "k" << "";
        QTest::newRow("no key") << "b" << "e" << "" << "";
    }
    void objectAddress() {
        QFETCH(QString, bucket);
        QFETCH(QString, endpoint);
        QFETCH(QString, key);
        QFETCH(QString, address);
        QCOMPARE(OssUploader::ObjectAddress(bucket, endpoint, key), address);
    }

    void emptyListNeedsNoStore() {
        // No client, no credentials, no network: true at once.
        QVERIFY(OssUploader::instance().uploadLogFiles({}, "", "", "", "", "", "", "p"));
    }

    // Slashes stay as they are because they separate the parts of the key; a space becomes %20 and
    // a plus %2B. Letters, the dot, the underscore and the tilde also stay.
    void encodeKey() {
        QCOMPARE(oss::EncodeKey("pc_log/u 1/a+b~.log"), std::string("pc_log/u%201/a%2Bb~.log"));
        // One character of two UTF-8 bytes: each byte is encoded by itself, with upper-case hex
        // digits.
        QCOMPARE(oss::EncodeKey("\xc3\xa9"), std::string("%C3%A9"));
    }

    // Checks the shape of a signed request and what the signature depends on. The exact value is
    // the business of signatureKnownAnswer().
    void signedRequestForm() {
        const oss::Credentials creds("STS.ID", "secret", "token-1");
        // 2024-03-05 08:15:02 UTC
        const oss::SignedRequest r = oss::SignPut("b.oss-x.example", "b", "dir/a b.log", "application/octet-stream",
                                                  42, "cn-hangzhou", creds, 1709626502);
        QCOMPARE(r.date, std::string("20240305T081502Z"));
        QCOMPARE(r.headers.at("x-oss-security-token"), std::string("token-1"));
        QCOMPARE(r.headers.at("content-length"), std::string("42"));
        const QString auth = QString::fromStdString(r.headers.at("authorization"));
        // The security token is in the list of signed headers because these credentials carry one.
        QVERIFY2(auth.startsWith("OSS4-HMAC-SHA256 Credential=STS.ID/20240305/cn-hangzhou/oss/oss4_request,"
                                 "SignedHeaders=content-type;host;x-oss-content-sha256;x-oss-date;x-oss-security-token,"
                                 "Signature="),
                 qPrintable(auth));
        // An HMAC-SHA256 has 32 bytes, written as 64 hex digits.
        QCOMPARE(r.signature.size(), size_t(64));
        // The signed path starts with the bucket although the host name already contains it, and
        // the space in the key is encoded.
        QVERIFY(QString::fromStdString(r.canonicalRequest).startsWith("PUT\n/b/dir/a%20b.log\n\ncontent-type:"));
        // The body takes no part in the signature, so a file can be signed for without being read
        // first.
        QVERIFY(QString::fromStdString(r.canonicalRequest).endsWith("\nUNSIGNED-PAYLOAD"));

        // Another secret, region or token signs differently; no token means no token header.
        const oss::SignedRequest otherSecret = oss::SignPut("b.oss-x.example", "b", "dir/a b.log",
                                                            "application/octet-stream", 42, "cn-hangzhou",
                                                            oss::Credentials("STS.ID", "secret2", "token-1"), 1709626502);
        QVERIFY(otherSecret.signature != r.signature);
        const oss::SignedRequest otherRegion = oss::SignPut("b.oss-x.example", "b", "dir/a b.log",
                                                            "application/octet-stream", 42, "us-east-1", creds,
                                                            1709626502);
        QVERIFY(otherRegion.signature != r.signature);
        const oss::SignedRequest noToken = oss::SignPut("b.oss-x.example", "b", "k", "image/jpeg", 1, "r",
                                                        oss::Credentials("id", "s"), 1709626502);
        // The header must be absent, not present with an empty value.
        QVERIFY(noToken.headers.find("x-oss-security-token") == noToken.headers.end());
    }

    // A worked example computed outside the code, step by step with openssl:
    //   CR  = the canonical request below, written to cr.txt (no newline at its end)
    //   H   = openssl dgst -sha256 cr.txt
    //       = c2d882532dc70242682551fa7ea06d437276450e8735c1eebe7a87ac59aa2e3b
    //   K1  = printf 20240305 | openssl dgst -sha256 -hmac OSS4secretEXAMPLE
    //       = d42ea7eb4aacc5db56b8432e6bfd398553c48993221f1f70873e286618145775
    //   K2  = printf cn-test | openssl dgst -sha256 -mac HMAC -macopt hexkey:$K1
    //       = 27711cbb222ba840e38a173d1fbf1b726d35aa91c70fa12f50b8455121a081d6
    //   K3  = printf oss | openssl dgst -sha256 -mac HMAC -macopt hexkey:$K2
    //       = d88b4e15104e9e87b256b0a3fa6bedc5440eeaa168ebef791efac549cf510b43
    //   K4  = printf oss4_request | openssl dgst -sha256 -mac HMAC -macopt hexkey:$K3
    //       = ebf54a13f3192327051347783d162d20c289e1259677a0a960c0198f6670cc95
    //   STS = printf 'OSS4-HMAC-SHA256\n20240305T100700Z\n20240305/cn-test/oss/oss4_request\n%s' $H > sts.txt
    //   SIG = openssl dgst -sha256 -mac HMAC -macopt hexkey:$K4 sts.txt
    //       = 1ec6a278bc50e9fbd4fa7f7f55ff5b393c660b6d6d97f46f5e2b4e5930947177
    void signatureKnownAnswer() {
        const oss::Credentials creds("AKIDEXAMPLE", "secretEXAMPLE", "tok-1");
        // 2024-03-05 10:07:00 UTC
        const oss::SignedRequest r =
            oss::SignPut("logs-bucket.store.example", "logs-bucket", "pc_log/10000001/20240305/a b+c.log",
                         "text/plain", 11, "cn-test", creds, 1709633220);
        // Method, path, an empty query line, the headers in alphabetical order, their names and
        // the payload mark. The blank line before the names is there because each header line ends
        // with its own line break and a separator follows. The length 11 passed to SignPut does
        // not show up, as content-length is sent but not signed.
        const std::string canonical =
            "PUT\n"
            "/logs-bucket/pc_log/10000001/20240305/a%20b%2Bc.log\n"
            "\n"
            "content-type:text/plain\n"
            "host:logs-bucket.store.example\n"
            "x-oss-content-sha256:UNSIGNED-PAYLOAD\n"
            "x-oss-date:20240305T100700Z\n"
            "x-oss-security-token:tok-1\n"
            "\n"
            "content-type;host;x-oss-content-sha256;x-oss-date;x-oss-security-token\n"
            "UNSIGNED-PAYLOAD";
        // The comparisons follow the order of the computation, so the first one to fail names the
        // stage that went wrong: canonical request, string to sign, signature, header.
        QCOMPARE(r.canonicalRequest, canonical);
        // The second line carries the full time, while the scope below it has just the day, the
        // same day that goes into the first key K1.
        QCOMPARE(r.stringToSign, std::string("OSS4-HMAC-SHA256\n20240305T100700Z\n20240305/cn-test/oss/oss4_request\n"
                                             "c2d882532dc70242682551fa7ea06d437276450e8735c1eebe7a87ac59aa2e3b"));
        QCOMPARE(r.signature, std::string("1ec6a278bc50e9fbd4fa7f7f55ff5b393c660b6d6d97f46f5e2b4e5930947177"));
        QCOMPARE(r.headers.at("authorization"),
                 std::string("OSS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20240305/cn-test/oss/oss4_request,"
                             "SignedHeaders=content-type;host;x-oss-content-sha256;x-oss-date;x-oss-security-token,"
                             "Signature=1ec6a278bc50e9fbd4fa7f7f55ff5b393c660b6d6d97f46f5e2b4e5930947177"));
    }

    void newerVersion_data() {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("newer");
        QTest::newRow("patch") << "1.0.7" << "1.0.6" << true;
        QTest::newRow("same") << "1.0.6" << "1.0.6" << false;
        QTest::newRow("older") << "1.0.5" << "1.0.6" << false;
        QTest::newRow("by number, not text") << "1.0.10" << "1.0.9" << true;
        QTest::newRow("text order would say newer") << "1.0.9" << "1.0.10" << false;
        QTest::newRow("longer") << "1.0.6.1" << "1.0.6" << true;
        QTest::newRow("trailing zero") << "1.0.6.0" << "1.0.6" << false;
        QTest::newRow("leading V") << "V2.0.0" << "1.0.6" << true;
        QTest::newRow("not a version") << "latest" << "1.0.6" << false;
        QTest::newRow("empty") << "" << "1.0.6" << false;
        QTest::newRow("junk inside") << "1.x.7" << "1.0.6" << false;
    }
    // The offered version goes first; swapping the arguments would turn the "patch" and "older"
    // rows round.
    void newerVersion() {
        QFETCH(QString, offered);
        QFETCH(QString, current);
        QFETCH(bool, newer);
        QCOMPARE(IsNewerVersion(offered, current), newer);
    }

    // Reads a number from the start of the text and ignores what follows it: "852x" gives 852.
    // Text without leading digits fails, and so does 99999999999, which is above 2147483647, the
    // largest 32-bit int.
    void leadingInt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::newRow("86") << "86" << true << 86;
        QTest::newRow("with tail") << "852x" << true << 852;
        QTest::newRow("negative") << "-1" << true << -1;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("letters") << "cn" << false << 0;
        QTest::newRow("too large") << "99999999999" << false << 0;
    }
    void leadingInt() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        int read = 0;
        QCOMPARE(BL_Login::LeadingInt(text.toStdString(), &read), ok);
        // For failing rows only the return value counts; the 0 in their last column is not
        // compared.
        if (ok) QCOMPARE(read, value);
    }
};

KVS_TEST_MAIN(TestOssKeys)
#include "tst_oss_keys.moc"

// Per-user protection of the remembered password.
#include "Platform/DataProtection.h"
#include "TestSupport.h"

class TestDataProtection : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // All rows share one key file, since m_dir lives as long as the test object. The binary row
    // gives its length because the data starts with a zero byte.
    void roundTrip_data() {
        QTest::addColumn<QByteArray>("plain");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("ascii") << QByteArray("Secret#123");
        QTest::newRow("utf-8") << QString::fromUtf8("\u5BC6\u7801\u00A5").toUtf8();
        QTest::newRow("binary") << QByteArray("\x00\x01\xff", 3);
    }
    void roundTrip() {
        QFETCH(QByteArray, plain);
        // Nothing in the test creates the folder "k", so Protect has to cope with a missing parent
        // folder.
        Platform::DataProtection protection(m_dir.path() + "/k/user.key");
        const QByteArray sealed = protection.Protect(plain);
        QVERIFY(!sealed.isEmpty());
        // Any byte array contains the empty one, so the check makes sense only for non-empty
        // input.
        if (!plain.isEmpty()) QVERIFY(!sealed.contains(plain));
        QVERIFY(protection.Protect(plain) != sealed);  // fresh nonce each time
        // The old content shows that Unprotect replaces the output even when the result is empty.
        QByteArray out("stale");
        QVERIFY(protection.Unprotect(sealed, &out));
        QCOMPARE(out, plain);
    }

    void refusesForeignOrAlteredData() {
        Platform::DataProtection mine(m_dir.path() + "/mine.key");
        Platform::DataProtection other(m_dir.path() + "/other.key");
        const QByteArray sealed = mine.Protect("password");
        QByteArray out;
        QVERIFY(!other.Unprotect(sealed, &out));
        // A single flipped bit at the start, near it, in the middle or at the very end must be
        // enough for a refusal.
        for (int i : {0, 5, sealed.size() / 2, sealed.size() - 1}) {
            QByteArray altered = sealed;
            altered[i] = char(altered[i] ^ 0x01);
            QVERIFY2(!mine.Unprotect(altered, &out), qPrintable(QString::number(i)));
        }
        QVERIFY(!mine.Unprotect(sealed.left(sealed.size() - 1), &out));
        QVERIFY(!mine.Unprotect("plainPass1", &out));
        QVERIFY(!mine.Unprotect(QByteArray(), &out));
    }

    void damagedKeyProtectsNothing() {
        const QString keyFile = m_dir.path() + "/short.key";
        QFile f(keyFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("short");
        // Closing writes the five bytes out before the key file is read.
        f.close();
        QVERIFY(Platform::DataProtection(keyFile).Protect("x").isEmpty());
    }
};

KVS_TEST_MAIN(TestDataProtection)
#include "tst_dataprotection.moc"

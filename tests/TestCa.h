/*
 * Hands a test the paths of a CA certificate, a server certificate and the server's key. Prepare
 * takes them from the folder named by the environment variable if it is set, and otherwise runs
 * openssl in a temporary folder that later calls in the same process reuse. Failures come back as
 * false with a text in why.
 */
#pragma once

// The test CA and a loopback server certificate signed by it (127.0.0.1, localhost and its sub-hosts): the files of
// $KVS_TEST_CA (made by run.sh), or a throw-away set made once per test process with openssl.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct TestCa {
    QString caFile;
    QString certFile;
    QString keyFile;

    // False (with why) when no set could be had.
    static bool Prepare(TestCa* out, QString* why) {
        const QString shared = QString::fromLocal8Bit(qgetenv("KVS_TEST_CA"));
        if (!shared.isEmpty()) {
            *out = {shared + "/ca.pem", shared + "/server.pem", shared + "/server.key"};
            // A shared folder that lacks a file is an error; there is no fallback to generating a
            // set.
            for (const QString& f : {out->caFile, out->certFile, out->keyFile})
                if (!QFile::exists(f)) return fail(why, "KVS_TEST_CA lacks " + f);
            return true;
        }
        // Being static, the folder outlives the call and is deleted with its files when the
        // process exits normally.
        static QTemporaryDir dir(QDir::tempPath() + "/kvs-test-ca-XXXXXX");
        if (!dir.isValid()) return fail(why, "no temporary folder for the test CA");
        *out = {dir.filePath("ca.pem"), dir.filePath("server.pem"), dir.filePath("server.key")};
        // The server certificate comes from the last openssl step, so a set that broke off before
        // it is generated again on the next call.
        if (QFile::exists(out->caFile) && QFile::exists(out->certFile) && QFile::exists(out->keyFile)) return true;
        QFile ext(dir.filePath("server.ext"));
        if (!ext.open(QIODevice::WriteOnly)) return fail(why, "cannot write " + ext.fileName());
        // The object store's bucket hosts have two labels under localhost.
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost,DNS:*.localhost,DNS:*.oss-china.localhost,"
                  "DNS:*.oss-europe.localhost,DNS:*.oss-america.localhost,DNS:*.oss-singapore.localhost\n"
                  "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
        // Closing flushes the text to disk; openssl, a separate process, must find the extension
        // file complete.
        ext.close();
        // The order matters: first the self-signed CA and its key, then the server key with its
        // signing request, and last the CA's signature on that request, which also brings in the
        // host names from the extension file.
        const QList<QStringList> steps = {
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=kvs test CA", "-keyout",
             dir.filePath("ca.key"), "-out", out->caFile},
            {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", out->keyFile, "-out",
             dir.filePath("server.csr")},
            {"x509", "-req", "-in", dir.filePath("server.csr"), "-CA", out->caFile, "-CAkey", dir.filePath("ca.key"),
             "-CAcreateserial", "-days", "2", "-extfile", ext.fileName(), "-out", out->certFile}};
        for (const QStringList& args : steps) {
            QProcess p;
            p.start("openssl", args);
            // waitForFinished is also false when openssl cannot be started or needs more than 60
            // seconds; the first failing step ends the run, as later ones need its output.
            if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
                return fail(why, "openssl: " + QString::fromLocal8Bit(p.readAllStandardError()));
        }
        QFile::setPermissions(out->keyFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return true;
    }

private:
    // Returns false so that callers can report and leave in one statement; why may be null.
    static bool fail(QString* why, const QString& text) {
        if (why) *why = text;
        return false;
    }
};

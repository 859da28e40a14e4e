#pragma once

// Test entry that gives each test process its own home, data and cache folders, so tests never touch
// the user's files and can run in parallel.
#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "BL/utils/httpsrequest.h"
#include "Common/Log.h"

namespace TestSupport {

inline QTemporaryDir& isolatedHome() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kvs-test-XXXXXX"));
    return dir;
}

inline void isolateEnvironment() {
    const QString home = isolatedHome().path();
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").toUtf8());
    qputenv("XDG_CACHE_HOME", (home + "/.cache").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
    qputenv("TMPDIR", (home + "/tmp").toUtf8());
    QDir().mkpath(home + "/tmp");
}

// The data folder the program would use in this test process.
inline QString dataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

// Runs a timer's timeout now, as if its interval had passed. A single-shot timer is stopped first, as a
// real timeout would leave it; a repeating one keeps running. False if there is no timer to fire.
inline bool FireTimer(QTimer* timer) {
    if (!timer) return false;
    if (timer->isSingleShot()) timer->stop();
    return QMetaObject::invokeMethod(timer, "timeout");
}

// The int values of a signal, collected on the test's thread. QSignalSpy appends on the emitting thread,
// which races with the test reading it when the signal comes from a library thread; here the emission
// is queued to this object.
class QueuedIntLog : public QObject {
public:
    template <typename Sender, typename Signal>
    QueuedIntLog(Sender* sender, Signal signal) {
        connect(sender, signal, this, [this](int value) { values << value; }, Qt::QueuedConnection);
    }
    QList<int> values;
};

}  // namespace TestSupport

#define KVS_TEST_MAIN(TestObject)                          \
    int main(int argc, char** argv) {                      \
        TestSupport::isolateEnvironment();                 \
        httpsGlobalInit();                                 \
        FLAGS_minloglevel = 1;                             \
        QApplication app(argc, argv);                      \
        app.setAttribute(Qt::AA_Use96Dpi, true);           \
        TestObject tc;                                     \
        QTEST_SET_MAIN_SOURCE_PATH                         \
        return QTest::qExec(&tc, argc, argv);              \
    }

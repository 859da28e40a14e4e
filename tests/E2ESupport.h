#pragma once
// What the end-to-end tests share: the start of a test run against the local cloud, a data folder made
// empty without pulling it from under the open event store, and screenshots of the windows.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <QtTest>

#include "CloudSim.h"
#include "Common/ConfigMgr.h"
#include "Common/Constants.h"
#include "Common/DataPaths.h"
#include "Common/CountryCodeConfig.h"
#include "Common/EventMsgModel.h"
#include "UiProbe.h"

namespace E2E {

// Empties the data folder as a fresh installation has it. The process-wide event store keeps its
// database open for the whole run, so that file stays (a deleted one would turn every later write into
// a failure) and the store forgets what it holds in memory instead.
inline void ClearDataFolder() {
    EventMsgModel& store = EventMsgModel::instance();
    store.Flush();
    const QString database = QFileInfo(store.DatabasePath()).fileName();
    QDir folder(DataFolder());
    const QFileInfoList entries =
        folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().startsWith(database)) continue;  // the database and its journal
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
    store.ClearAll();
}

// A fresh English installation with the settings read as at start.
inline void FreshSettings() {
    ClearDataFolder();
    ConfigMgr::instance().Init();
    ConfigMgr::instance().SetLanguage(LANGUAGE_EN_US, false);
}

// The start of every end-to-end test run: the display platform in the log, the local cloud started.
// Check QTest::currentTestFailed() afterwards.
inline void StartRun(CloudSimProcess& sim) {
    qInfo("display platform: %s", qPrintable(QGuiApplication::platformName()));
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    qRegisterMetaType<AreaInfo_t>("AreaInfo_t");
}

// Grabs the widget after settleMs of event processing (so that frames and late paints are in), checks
// that it shows something and saves it under the build folder; the path goes into shots if given.
inline void Screenshot(QWidget* w, const QString& name, QStringList* shots = nullptr, int settleMs = 0) {
    if (settleMs > 0) QTest::qWait(settleMs);
    const QImage image = w->grab().toImage();
    QVERIFY(UiProbe::NotUniform(image));
    const QString path = UiProbe::SaveScreenshot(image, name);
    QVERIFY(!path.isEmpty());
    if (shots) *shots << path;
}

}  // namespace E2E

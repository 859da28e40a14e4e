// The whole road against the local cloud: sign in through the login window, the device-cloud binding, the
// main window with the account's devices in its tree, a device going offline by a push, network loss and
// return with the network dialog, live play with a local recording, sign-out back to the login window,
// a second sign-in of the same account, and closing the window, which finishes the recording before the
// process would end.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

#include "BL/BL_IotManage.h"
#include "BL/BL_LivePlayControl.h"
#include "BL/BL_Login.h"
#include "CloudSim.h"
#include "E2ESupport.h"
#include "Common/ConfigMgr.h"
#include "Common/Constants.h"
#include "Common/DataPaths.h"
#include "Common/UploadDumpLog.h"
#include "Common/IotModel.h"
#include "TestSupport.h"
#include "UiProbe.h"
#include "UI/Login/UI_LoginNext.h"
#include "UI/Login/UI_MainLogin.h"
#include "UI/MainWindow/DeviceTree/UI_DeviceTreeLabel.h"
#include "UI/MainWindow/DeviceTree/UI_Equipment.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveStackWidget.h"
#include "UI/MainWindow/PersonalCenter/UI_PersonalCenter.h"
#include "UI/MainWindow/UI_MainDlg.h"
#include "UI/MainWindow/PersonalCenter/UI_EditUserInfo.h"
#include "UI/MainWindow/UI_MenuBar.h"
#include "UI/MainWindow/UI_NetworkTips.h"
#include "WindowManage/WindowManage.h"

namespace {

const QString kAccount = QStringLiteral("13800000001");
const QString kPassword = QStringLiteral("Demo@1234");
const QString kCamera = QStringLiteral("iot-cam-0001");
const QStringList kDevices{"iot-cam-0001", "iot-cam-0002", "iot-nvr-0001", "iot-cam-0003"};


}  // namespace

class TestE2EMain : public QObject {
    Q_OBJECT

    CloudSimProcess m_sim;
    qint64 m_clockMs = 1000000;

    static WindowManage::Options Options() {
        WindowManage::Options options;
        // Short probes: a hanging probe counts as a lost network after 1.5 s.
        options.probeTimeoutMs = 1500;
        options.probePauseMs = 300;
        return options;
    }




    static bool writeFile(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }

    // Ends the upload's 20 s wait now and waits for the run.
    static void runUpload(WindowManage& root) {
        UploadDumpLog* up = root.signInLogic()->uploader();
        QTRY_VERIFY_WITH_TIMEOUT(up->delayTimer()->isActive(), 20000);
        QSignalSpy finished(up, &UploadDumpLog::sig_RunFinished);
        QVERIFY(TestSupport::FireTimer(up->delayTimer()));
        QVERIFY(finished.wait(30000));
    }

    void screenshot(QWidget* w, const QString& name) { E2E::Screenshot(w, name); }

    // Plays the camera in pane 0 as the live page asks for it, then starts a local recording there whose
    // clock has run 6 s by the time it is stopped.
    void playAndRecord(WindowManage& root, QString* recordFile) {
        BL_LivePlayControl* live = root.liveControl();
        live->SetMonotonicClock([this] { return m_clockMs; });
        UI_LiveStackWidget* page = root.mainDialog()->liveStack();
        emit page->sig_LiveStartPlay(0, kCamera, 0);
        QTRY_COMPARE_WITH_TIMEOUT(live->PlayState(0), 2, 20000);
        emit page->sig_Record(kCamera, true);
        QCOMPARE(live->RecordStatus(0), 1);
        *recordFile = live->RecordFile(0);
        QVERIFY(recordFile->endsWith(".mp4"));
        m_clockMs += 6000;
        QTest::qWait(500);
    }

private slots:
    void initTestCase() {
        E2E::StartRun(m_sim);
    }
    void init() {
        E2E::FreshSettings();
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        QVERIFY(m_sim.reset());
    }
    void cleanup() {
        for (QWidget* top : QApplication::topLevelWidgets()) top->hide();
    }

    // Every window of the program, signed in, carries the main windows' title; so does the live page that
    // becomes a window of its own in full screen.
    void everyWindowHasTheProgramTitle() {
        WindowManage root(true, Options());
        UiProbe::SignIn(root.loginWindow(), kAccount, kPassword);
        QTRY_VERIFY_WITH_TIMEOUT(root.mainDialog()->isVisible(), 30000);
        const QString title = QStringLiteral("Pellox Studio");
        QCOMPARE(root.mainDialog()->windowTitle(), title);
        QStringList wrong;
        QList<QWidget*> windows = QApplication::topLevelWidgets();
        windows << root.mainDialog()->liveStack();
        for (QWidget* w : windows) {
            // Qt's own menus, drop-down lists and tool tips are not windows of the program.
            if (QString(w->metaObject()->className()).startsWith('Q')) continue;
            if (w->windowTitle() != title)
                wrong << QString("%1 \"%2\"").arg(w->metaObject()->className(), w->windowTitle());
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(", ")));
    }

    void wholeRoad() {
        WindowManage root(true, Options());
        UI_MainLogin* login = root.loginWindow();
        UI_MainDlg* main = root.mainDialog();
        QVERIFY(login->isVisible());
        QVERIFY(main->isHidden());

        // Sign-in and device-cloud binding: the main window comes with the world's devices.
        UiProbe::SignIn(login, kAccount, kPassword);
        QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), 30000);
        QVERIFY(!login->isVisible());
        QVERIFY(root.liveControl()->Player(0));
        QTRY_VERIFY_WITH_TIMEOUT(UiProbe::AllTreeRows(main, kDevices), 30000);
        QVERIFY(UiProbe::TreeRow(main, "iot-nvr-0001-ch1"));
        QCOMPARE(UiProbe::TreeRow(main, "iot-cam-0003")->GetnStatus(), 3);
        QCOMPARE(UiProbe::TreeRow(main, kCamera)->GetnStatus(), 1);
        QCOMPARE(UiProbe::TreeRow(main, kCamera)->GetsNickName(), QString("Front door"));
        QTest::qWait(300);
        screenshot(main, "e2e_main_window_en");

        // Search runs on Return and keeps the matching row; a refresh lists the devices again and the
        // rebuilt tree shows every row.
        const QStringList shown = UiProbe::VisibleTreeIds(main);
        QVERIFY(shown.size() > 1);
        auto* box = main->equipment()->findChild<QLineEdit*>("lineEdit");
        QTest::keyClicks(box, "Front");
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(UiProbe::VisibleTreeIds(main), QStringList{kCamera});
        screenshot(main->equipment(), "e2e_device_tree_search_en");
        const QString listPath = QStringLiteral("/iot/api/uc/listBindingByAccount");
        const int lists = m_sim.requests(listPath).size();
        QVERIFY(lists > 0);
        QTest::mouseClick(main->equipment()->findChild<QPushButton*>("pushButton_Refresh"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_sim.requests(listPath).size() > lists, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(UiProbe::VisibleTreeIds(main), shown, 20000);

        // The cloud takes a camera offline: the push changes its row and its record.
        QVERIFY(m_sim.setDeviceOnline(kCamera, false));
        QTRY_COMPARE_WITH_TIMEOUT(UiProbe::TreeRow(main, kCamera)->GetnStatus(), 3, 20000);
        QCOMPARE(IotModel::instance().GetDeviceInfo(kCamera).status, 3);
        QVERIFY(m_sim.setDeviceOnline(kCamera, true));
        QTRY_COMPARE_WITH_TIMEOUT(UiProbe::TreeRow(main, kCamera)->GetnStatus(), 1, 20000);

        QString recordFile;
        playAndRecord(root, &recordFile);
        if (QTest::currentTestFailed()) return;

        // The probe hangs: the network dialog shows; it goes again when the probe is answered.
        UI_NetworkTips* tips = root.networkTips();
        QVERIFY(m_sim.scriptReply("/generate_204", CloudSimProcess::kNoCode, 4000, 0, QString(), 0));
        QTRY_VERIFY_WITH_TIMEOUT(tips->isVisible(), 20000);
        screenshot(tips, "e2e_network_tips_en");
        QVERIFY(m_sim.clearScripts("/generate_204"));
        QTRY_VERIFY_WITH_TIMEOUT(tips->isHidden(), 20000);

        // Sign-out: the recording is finished and kept, the pane stops, the login window is back and the
        // device model is empty.
        emit main->personalCenter()->sig_Logout();
        QVERIFY(main->isHidden());
        QCOMPARE(root.liveControl()->RecordStatus(0), 0);
        QVERIFY(QFileInfo(recordFile).size() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(root.liveControl()->PlayState(0) != 2, 10000);
        QVERIFY(root.liveControl()->IsStopByUser(0));
        QVERIFY(login->isVisible());
        QCOMPARE(UiProbe::LoginPage(login), int(UI_MainLogin::PageNext));
        QVERIFY(IotModel::instance().GetDeviceList().isEmpty());
        QVERIFY(!UiProbe::TreeRow(main, kCamera));
        // Nothing of the old account comes back later. A fixed pause: a late answer of the old session
        // would land within it, and nothing marks that none is on its way.
        QTest::qWait(2500);
        QVERIFY(IotModel::instance().GetDeviceList().isEmpty());
        QVERIFY(!UiProbe::TreeRow(main, kCamera));
    }

    void chineseMainWindow() {
        ConfigMgr::instance().SetLanguage(LANGUAGE_ZH_CN, false);
        WindowManage root(false, Options());
        UI_MainDlg* main = root.mainDialog();
        UiProbe::SignIn(root.loginWindow(), kAccount, kPassword);
        QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(UiProbe::AllTreeRows(main, kDevices), 30000);
        QCOMPARE(main->windowTitle(), QString::fromUtf8("Pellox Studio"));
        QTest::qWait(300);
        screenshot(main, "e2e_main_window_zh");
        emit main->personalCenter()->sig_Logout();
        QVERIFY(root.loginWindow()->isVisible());
    }

    void sameAccountAgainThenClose() {
        // A log file and a crash report from earlier runs.
        const QString logName = "KVS.host.root.log.INFO.20240305-101010.42.log";
        QVERIFY(writeFile(DataFolder() + "/log/" + logName, "earlier run\n"));
        QVERIFY(writeFile(DataFolder() + "/dumps/crash-7.dmp", "signal 11\n"));
        WindowManage root(true, Options());
        UI_MainLogin* login = root.loginWindow();
        UI_MainDlg* main = root.mainDialog();
        UiProbe::SignIn(login, kAccount, kPassword);
        QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(UiProbe::AllTreeRows(main, kDevices), 30000);
        // The menu bar shows the account's name; the profile remembers the sign-in.
        QTRY_COMPARE_WITH_TIMEOUT(main->menuBar()->findChild<QPushButton*>("pushButton_UserInfo")->text(),
                                  QString("Lin"), 20000);
        // 20 s later the log and the crash report reach the object store.
        runUpload(root);
        const QString folder = "pc_log/10000001/" + QDate::currentDate().toString("yyyyMMdd");
        QCOMPARE(m_sim.objectKeys(), (QStringList{folder + "/dumps/crash-7.dmp", folder + "/log/" + logName}));

        // A new photo chosen in the profile dialog goes to the object store and shows in the menu bar.
        QImage photo(96, 96, QImage::Format_RGB32);
        photo.fill(QColor(20, 200, 60));
        const QString chosen = TestSupport::dataFolder() + "/../chosen.png";
        QVERIFY(photo.save(chosen));
        auto* icon = main->menuBar()->findChild<QLabel*>("IconLabel");
        emit main->menuBar()->editUserInfo()->sig_ChangeUserPhoto(chosen.toStdString());
        QTRY_COMPARE_WITH_TIMEOUT(main->menuBar()->editUserInfo()->UserPhoto(), DataFolder() + "/avatar.jpg", 20000);
        const QImage shown = icon->pixmap(Qt::ReturnByValue).toImage();
        const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        QVERIFY2(centre.green() > 150 && centre.red() < 80, qPrintable(centre.name()));
        QVERIFY(m_sim.objectKeys().filter(QRegularExpression("^avatar/10000001/[0-9]{14}\\.jpg$")).size() == 1);
        screenshot(main, "e2e_main_photo");

        emit main->personalCenter()->sig_Logout();
        QTRY_VERIFY(login->isVisible());

        // The same account signs in again.
        UiProbe::SignIn(login, kAccount, kPassword);
        QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), 30000);
        QVERIFY(login->IsContinueLastPlay());
        // Nothing is sent twice.
        const int stored = m_sim.objects().size();
        runUpload(root);
        QCOMPARE(m_sim.objects().size(), stored);
        QTRY_VERIFY_WITH_TIMEOUT(UiProbe::AllTreeRows(main, kDevices), 30000);
        // The first list takes up the remembered layout.
        QTRY_VERIFY(!login->IsContinueLastPlay());

        QString recordFile;
        playAndRecord(root, &recordFile);
        if (QTest::currentTestFailed()) return;

        // Closing: the recording is finished before the process would end with 0.
        QList<int> codes;
        int recordStatusAtEnd = -1;
        qint64 sizeAtEnd = -1;
        const auto savedEnd = UI_MainDlg::EndProcess();
        UI_MainDlg::EndProcess() = [&](int code) {
            codes << code;
            recordStatusAtEnd = root.liveControl()->RecordStatus(0);
            sizeAtEnd = QFileInfo(recordFile).size();
        };
        QTest::mouseClick(main->findChild<QPushButton*>("pushButton_close"), Qt::LeftButton);
        UI_MainDlg::EndProcess() = savedEnd;
        QCOMPARE(codes, QList<int>{0});
        QCOMPARE(recordStatusAtEnd, 0);
        QVERIFY(sizeAtEnd > 0);
        QVERIFY(!main->isVisible());
    }
};

KVS_TEST_MAIN(TestE2EMain)
#include "tst_e2e_main.moc"

// The live page against the local cloud, as a user works it: sign in, drag devices from the tree onto the
// page, each pane shows its own device's picture, layouts up to 64 panes, swap and enlarge, snapshot and
// local recording, PTZ moves reaching the device cloud, a device going offline and coming back, and the
// layout found again after closing the program and starting it again (not for another account). Saves
// screenshots of the 1, 9 and 64-pane layouts and of the restored one.
#include <QLabel>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <cmath>

#include "BL/BL_LivePlayControl.h"
#include "BL/BL_Login.h"
#include "CloudSim.h"
#include "E2ESupport.h"
#include "Common/RenderView.h"
#include "Common/ConfigMgr.h"
#include "Common/Constants.h"
#include "Common/DataPaths.h"
#include "Common/UploadDumpLog.h"
#include "Common/RenderViewMgr.h"
#include "ShaderColour.h"
#include "TestSupport.h"
#include "UI/Common/UI_PushButton.h"
#include "UI/Login/UI_MainLogin.h"
#include "UI/MainWindow/DeviceTree/UI_DeviceTreeLabel.h"
#include "UI/MainWindow/DisplayWidget/live/UI_Live.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveBar.h"
#include "UI/Common/UI_LiveFlowBar.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LivePlayExistTips.h"
#include "UI/Common/UI_LiveReminder.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveStackWidget.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveTips.h"
#include "UI/MainWindow/DisplayWidget/live/UI_PTZ.h"
#include "UI/MainWindow/DisplayWidget/live/UI_PTZTips.h"
#include "UI/MainWindow/DisplayWidget/live/UI_SplitDisplay.h"
#include "UI/MainWindow/PersonalCenter/UI_PersonalCenter.h"
#include "UI/MainWindow/UI_MainDlg.h"
#include "UiProbe.h"
#include "WindowManage/WindowManage.h"
#include "lvmedia_sim.h"

namespace {

const QString kAccount = QStringLiteral("13800000001");
const QString kPassword = QStringLiteral("Demo@1234");
const QString kOtherAccount = QStringLiteral("demo@example.com");
// Online devices of the test world, in the order they are dragged; the first can pan and tilt.
const QStringList kDevices{"iot-cam-0001", "iot-cam-0002", "iot-nvr-0001-ch1", "iot-nvr-0001-ch2"};

// Counts the events of one type that reach an object.
class EventCounter : public QObject {
public:
    EventCounter(QObject* target, QEvent::Type type, int* count) : m_type(type), m_count(count) {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == m_type) ++*m_count;
        return false;
    }

private:
    QEvent::Type m_type;
    int* m_count;
};

}  // namespace

class TestE2ELive : public QObject {
    Q_OBJECT

    CloudSimProcess m_sim;
    qint64 m_clockMs = 5000000;
    QStringList m_shots;

    static WindowManage::Options Options() {
        WindowManage::Options options;
        options.probeTimeoutMs = 1500;
        options.probePauseMs = 300;
        return options;
    }

    static UI_LiveStackWidget* page(UI_MainDlg* w) { return w->liveStack(); }
    static UI_SplitDisplay* split(UI_MainDlg* w) { return w->liveStack()->splitDisplay(); }
    static UI_PushButton* barButton(UI_MainDlg* w, const char* name) {
        return page(w)->liveBar()->findChild<UI_PushButton*>(name);
    }

    // Drags a device row from the tree and lets it go over the live area.
    static void dragToLive(UI_MainDlg* w, const QString& id) {
        UI_DeviceTreeLabel* row = UiProbe::TreeRow(w, id);
        QVERIFY(row);
        QCursor::setPos(split(w)->mapToGlobal(QPoint(split(w)->width() / 2, split(w)->height() / 2)));
        QTest::mousePress(row, Qt::LeftButton);
        QTest::mouseRelease(row, Qt::LeftButton);
    }

    // The pane's picture: its device's colour and a block code of a running stream.
    static void checkPicture(UI_MainDlg* w, WindowManage& root, int paneIndex, const QString& id) {
        QTRY_COMPARE_WITH_TIMEOUT(root.liveControl()->PlayState(paneIndex), 2, 20000);
        RenderView* view = RenderViewMgr::instance().GetLiveView(paneIndex);
        QVERIFY(view);
        // The path the run asked for (KVS_RENDER) draws it.
        QCOMPARE(qobject_cast<QOpenGLWidget*>(view->widget()) != nullptr,
                 RenderViewMgr::instance().renderPath() == RenderPath::Gl);
        QCOMPARE(view->widget()->parentWidget(), static_cast<QWidget*>(split(w)->Pane(paneIndex)));
        const quint64 drawn = view->drawCount();
        QTRY_VERIFY_WITH_TIMEOUT(view->drawCount() >= drawn + 3, 20000);
        const QImage image = view->grabPicture();
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        int frameNo = -1;
        int64_t mediaSeconds = -1;
        QVERIFY2(lvsim::decodeBlockCode(grey.constBits(), grey.width(), grey.height(), grey.bytesPerLine(),
                                        &frameNo, &mediaSeconds),
                 qPrintable(id));
        QVERIFY(frameNo >= 0);
        const QColor background = image.pixelColor(image.width() / 2, image.height() * 3 / 4);
        QVERIFY2(ColourDistance(background, DeviceColour(id)) <= 12,
                 qPrintable(id + ": " + background.name() + " expected " + DeviceColour(id).name()));
    }

    // One set of screenshots per render path.
    void screenshot(QWidget* w, const QString& name) {
        const bool gl = RenderViewMgr::instance().renderPath() == RenderPath::Gl;
        E2E::Screenshot(w, name + (gl ? "-gl" : "-raster"), &m_shots, 400);
    }

    // The close button, as the user ends the program (the process itself goes on for the next test).
    static void closeProgram(UI_MainDlg* main) {
        QList<int> codes;
        const auto savedEnd = UI_MainDlg::EndProcess();
        UI_MainDlg::EndProcess() = [&codes](int code) { codes << code; };
        QTest::mouseClick(main->findChild<QPushButton*>("pushButton_close"), Qt::LeftButton);
        UI_MainDlg::EndProcess() = savedEnd;
        QCOMPARE(codes, QList<int>{0});
        QThreadPool::globalInstance()->waitForDone();
    }

    static void signIn(WindowManage& root) {
        UiProbe::SignIn(root.loginWindow(), kAccount, kPassword);
        QTRY_VERIFY_WITH_TIMEOUT(root.mainDialog()->isVisible(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(UiProbe::AllTreeRows(root.mainDialog(), kDevices), 30000);
    }

private slots:
    void initTestCase() {
        E2E::StartRun(m_sim);
        if (QTest::currentTestFailed()) return;
        E2E::FreshSettings();
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        UI_LiveReminder::SetFolderOpener([](const QUrl&) { return true; });
    }
    void cleanupTestCase() {
        for (const QString& shot : m_shots) qInfo("saved %s", qPrintable(shot));
    }

    void liveRoad() {
        WindowManage root(true, Options());
        UI_MainDlg* main = root.mainDialog();
        signIn(root);
        main->resize(1600, 900);
        QVERIFY(QTest::qWaitForWindowExposed(main));
        root.liveControl()->SetMonotonicClock([this] { return m_clockMs; });

        // Four devices dragged one by one: each goes to the next free pane and plays there.
        for (const QString& id : kDevices) dragToLive(main, id);
        QCOMPARE(split(main)->SplitCount(), 6);
        for (int i = 0; i < kDevices.size(); ++i) QCOMPARE(split(main)->Pane(i)->GetLastIotId(), kDevices[i]);
        for (int i = 0; i < kDevices.size(); ++i) {
            checkPicture(main, root, i, kDevices[i]);
            if (QTest::currentTestFailed()) return;
        }
        // The same device again: the notice, nothing new plays.
        dragToLive(main, kDevices[0]);
        QVERIFY(page(main)->playExistTips()->isVisible());
        page(main)->playExistTips()->hide();

        // Layouts: 1, 9 and 64 panes, with screenshots.
        QTest::mouseClick(barButton(main, "pushButton_DSP1"), Qt::LeftButton);
        QCOMPARE(split(main)->ShownPanes().size(), 1);
        QCOMPARE(split(main)->Pane(0)->GetResolution(), 0);
        screenshot(main, "e2e_live_1");
        QTest::mouseClick(barButton(main, "pushButton_DSP9"), Qt::LeftButton);
        QCOMPARE(split(main)->ShownPanes().size(), 9);
        for (UI_Live* pane : split(main)->ShownPanes()) QCOMPARE(pane->GetResolution(), 1);
        screenshot(main, "e2e_live_9");
        QTest::mouseClick(barButton(main, "pushButton_DSP64"), Qt::LeftButton);
        QCOMPARE(split(main)->ShownPanes().size(), 64);
        screenshot(main, "e2e_live_64");
        // Every device still plays through the layout changes.
        for (int i = 0; i < kDevices.size(); ++i) QCOMPARE(root.liveControl()->PlayState(i), 2);
        QTest::mouseClick(barButton(main, "pushButton_DSP4"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(root.liveControl()->PlayState(3), 2, 20000);
        checkPicture(main, root, 3, kDevices[3]);

        // Swap: pane 0 dragged onto pane 1 with the mouse.
        QTest::qWait(200);
        UI_Live* first = split(main)->Pane(0);
        UI_Live* second = split(main)->Pane(1);
        QTest::mousePress(first, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QTest::mouseRelease(first, Qt::LeftButton, Qt::NoModifier, second->geometry().center() - first->pos());
        QCOMPARE(split(main)->DisplayOrder().at(0), second);
        QCOMPARE(split(main)->DisplayOrder().at(1), first);
        // Enlarge the pane now in front and back.
        QTest::mouseDClick(second, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
        QTRY_COMPARE(split(main)->ShownPanes().size(), 1);
        QTest::qWait(400);
        QTest::mouseDClick(second, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
        QTRY_COMPARE(split(main)->ShownPanes().size(), 4);
        // Back in home order.
        QTest::mouseClick(barButton(main, "pushButton_DSP4"), Qt::LeftButton);
        QCOMPARE(split(main)->DisplayOrder().at(0), first);

        // Focus on the first camera, then snapshot.
        QTest::qWait(400);
        QTest::mousePress(first, Qt::LeftButton, Qt::NoModifier, QPoint(25, 25));
        QTest::mouseRelease(first, Qt::LeftButton, Qt::NoModifier, QPoint(25, 25));
        QTRY_VERIFY(first->IsLiveFocus());
        QCOMPARE(main->liveIotId(), kDevices[0]);
        QTRY_VERIFY(barButton(main, "pushButton_Photo")->isEnabled());
        UI_LiveReminder* reminder = page(main)->reminder();
        QTest::mouseClick(barButton(main, "pushButton_Photo"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(reminder->isVisible() && reminder->Status() == 0, 20000);
        QImage snapshot(reminder->FilePath());
        QVERIFY2(!snapshot.isNull(), qPrintable(reminder->FilePath()));
        QVERIFY(reminder->FilePath().endsWith(".jpg"));
        reminder->hide();

        // A local recording of six seconds.
        QTest::mouseClick(barButton(main, "pushButton_Record"), Qt::LeftButton);
        QTRY_COMPARE(root.liveControl()->RecordStatus(0), 1);
        QVERIFY(first->FlowBar() && !first->FlowBar()->isHidden());
        m_clockMs += 6000;
        QTest::qWait(300);
        QTest::mouseClick(barButton(main, "pushButton_Record"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(reminder->isVisible() && reminder->Status() == 2, 20000);
        QFile video(reminder->FilePath());
        QVERIFY(video.open(QIODevice::ReadOnly));
        const QByteArray head = video.read(12);
        QVERIFY2(head.mid(4, 4) == "ftyp", qPrintable(reminder->FilePath()));
        QVERIFY(video.size() > 1000);
        QVERIFY(first->FlowBar()->isHidden());
        reminder->hide();

        // PTZ: the panel opens beside the video; a held direction and its release reach the device.
        QVERIFY(m_sim.clearDeviceCommands());
        const int widthBefore = main->width();
        // On a screen with room for it the window grows by the panel's width.
        UI_MainDlg::AvailableWidth() = [](const QWidget*) { return 1920; };
        QTest::mouseClick(barButton(main, "pushButton_PTZ"), Qt::LeftButton);
        QVERIFY(page(main)->ptzPanel()->isVisible());
        QCOMPARE(main->width(), widthBefore + 174);
        UI_MainDlg::AvailableWidth() = {};
        auto* up = page(main)->ptzPanel()->findChild<QPushButton*>("pushBtn_Up");
        QTest::mousePress(up, Qt::LeftButton);
        QTest::qWait(100);
        QTest::mouseRelease(up, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!m_sim.deviceCommands(kDevices[0], "StartPTZAction").isEmpty(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_sim.deviceCommands(kDevices[0], "StopPTZAction").isEmpty(), 20000);
        const QJsonObject start = m_sim.deviceCommands(kDevices[0], "StartPTZAction").at(0).toObject();
        QVERIFY2(QJsonDocument(start).toJson().contains("ActionType"), QJsonDocument(start).toJson().constData());
        QTest::mouseClick(barButton(main, "pushButton_PTZ"), Qt::LeftButton);
        QVERIFY(page(main)->ptzPanel()->isHidden());
        QCOMPARE(main->width(), widthBefore);

        // The cloud takes the second camera offline: its pane shows the offline page; back online it plays.
        UI_Live* offlinePane = split(main)->Pane(1);
        QVERIFY(m_sim.setDeviceOnline(kDevices[1], false));
        QTRY_VERIFY_WITH_TIMEOUT(!offlinePane->LiveTips()->isHidden(), 20000);
        QCOMPARE(offlinePane->LiveTips()->CurrentPage(), int(UI_LiveTips::PageError));
        QCOMPARE(offlinePane->GetIotId(), kDevices[1]);
        QVERIFY(m_sim.setDeviceOnline(kDevices[1], true));
        QTRY_VERIFY_WITH_TIMEOUT(offlinePane->LiveTips()->isHidden(), 20000);
        QCOMPARE(offlinePane->GetLastIotId(), kDevices[1]);
        QTRY_COMPARE_WITH_TIMEOUT(root.liveControl()->PlayState(1), 2, 20000);

        // The layout of this moment: 9 panes with the four devices.
        QTest::mouseClick(barButton(main, "pushButton_DSP9"), Qt::LeftButton);
        QThreadPool::globalInstance()->waitForDone();

        // Close the program once the sign-in is remembered (the profile has come).
        QTRY_VERIFY_WITH_TIMEOUT(root.signInLogic()->uploader()->delayTimer()->isActive(), 20000);
        closeProgram(main);
    }

    // Started again: the remembered account is offered; one click signs in and the layout plays again.
    void restartRestoresLayout() {
        WindowManage root(true, Options());
        UI_MainLogin* login = root.loginWindow();
        UI_MainDlg* main = root.mainDialog();
        QCOMPARE(UiProbe::LoginPage(login), int(UI_MainLogin::PageLast));
        QWidget* last = login->findChild<QWidget*>("page_Last");
        QCOMPARE(last->findChild<QLabel*>("label_user")->text(), kAccount);
        QTest::mouseClick(last->findChild<QPushButton*>("pushButton_Login"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), 30000);
        main->resize(1600, 900);
        QTRY_COMPARE_WITH_TIMEOUT(split(main)->SplitCount(), 9, 20000);
        for (int i = 0; i < kDevices.size(); ++i) {
            QTRY_COMPARE_WITH_TIMEOUT(split(main)->Pane(i)->GetLastIotId(), kDevices[i], 20000);
            QTRY_COMPARE_WITH_TIMEOUT(root.liveControl()->PlayState(i), 2, 20000);
        }
        QVERIFY(barButton(main, "pushButton_DSP9")->GetState() != barButton(main, "pushButton_DSP6")->GetState());
        screenshot(main, "e2e_live_restored");

        // Another account on the same machine: the last account's layout is not restored.
        emit main->personalCenter()->sig_Logout();
        QTRY_VERIFY(login->isVisible());
        UiProbe::SignIn(login, kOtherAccount, kPassword);
        QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(UiProbe::AllTreeRows(main, {"iot-cam-0002", "iot-nvr-0001"}), 30000);
        // A restore runs with the list that filled the tree; the pause lets panes it would start show.
        QTest::qWait(500);
        QCOMPARE(split(main)->SplitCount(), 6);
        for (int i = 0; i < 64; ++i) QVERIFY(split(main)->Pane(i)->GetLastIotId().isEmpty());
        emit main->personalCenter()->sig_Logout();
    }

    // PTZ as a user meets it, counted at the local cloud: a click, a hold and a hold into a limit each give
    // one start per second held and one stop, and nothing follows.
    void ptzCommandsAtTheCloud() {
        E2E::ClearDataFolder();
        WindowManage root(true, Options());
        UI_MainDlg* main = root.mainDialog();
        signIn(root);
        main->resize(1600, 900);
        QVERIFY(QTest::qWaitForWindowExposed(main));
        dragToLive(main, kDevices[0]);
        QTRY_COMPARE_WITH_TIMEOUT(root.liveControl()->PlayState(0), 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(barButton(main, "pushButton_PTZ")->isEnabled(), 20000);
        QTest::mouseClick(barButton(main, "pushButton_PTZ"), Qt::LeftButton);
        UI_PTZ* panel = page(main)->ptzPanel();
        QVERIFY(panel->isVisible());
        auto* up = panel->findChild<QPushButton*>("pushBtn_Up");
        QTRY_VERIFY(up->isEnabled());
        int tipsShown = 0;
        EventCounter tipShows(page(main)->ptzTips(), QEvent::Show, &tipsShown);

        const auto count = [this](const char* identifier) {
            return m_sim.deviceCommands(kDevices[0], QString::fromLatin1(identifier)).size();
        };
        // Nothing more reaches the device in the five seconds after a move ended.
        const auto quietAfter = [&](int starts) {
            QTRY_COMPARE_WITH_TIMEOUT(count("StopPTZAction"), 1, 20000);
            QCOMPARE(count("StartPTZAction"), starts);
            QTest::qWait(5000);
            QCOMPARE(count("StartPTZAction"), starts);
            QCOMPARE(count("StopPTZAction"), 1);
            QCOMPARE(m_sim.deviceCommands(kDevices[0]).size(), starts + 1);
        };

        // One click and the hold start at the lower end of tilt, so that neither runs into the upper one
        // however slowly the commands go (earlier tests turned the camera too).
        QVERIFY(m_sim.setDeviceKey(kDevices[0], "ptz", QJsonObject{{"pan", 0}, {"tilt", -45}}));
        // One click.
        QVERIFY(m_sim.clearDeviceCommands());
        QTest::mouseClick(up, Qt::LeftButton);
        quietAfter(1);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(tipsShown, 0);

        // A hold of 2.5 s: the start again at 1 s and 2 s (the panel's repeat), one stop at the release.
        QVERIFY(m_sim.setDeviceKey(kDevices[0], "ptz", QJsonObject{{"pan", 0}, {"tilt", -45}}));
        QVERIFY(m_sim.clearDeviceCommands());
        // The repeats come a second apart, so each has reached the device before the next is sent. The test
        // fires the repeat itself and puts the panel's own second out of reach: on a slow machine that second
        // passes before the cloud has counted a command.
        auto* repeat = panel->findChild<QTimer*>("ptzRepeatTimer");
        QVERIFY(repeat);
        QTest::mousePress(up, Qt::LeftButton);
        QVERIFY(repeat->isActive());
        repeat->setInterval(3600 * 1000);
        QTRY_COMPARE_WITH_TIMEOUT(count("StartPTZAction"), 1, 20000);
        QVERIFY(TestSupport::FireTimer(repeat));
        QTRY_COMPARE_WITH_TIMEOUT(count("StartPTZAction"), 2, 20000);
        QVERIFY(TestSupport::FireTimer(repeat));
        QTRY_COMPARE_WITH_TIMEOUT(count("StartPTZAction"), 3, 20000);
        QTest::mouseRelease(up, Qt::LeftButton);
        quietAfter(3);
        if (QTest::currentTestFailed()) return;
        for (const QJsonValue& v : m_sim.deviceCommands(kDevices[0], "StartPTZAction"))
            QCOMPARE(v.toObject().value("args").toObject().value("ActionType").toInt(), 2);
        QCOMPARE(tipsShown, 0);

        // Held into the upper limit: the device reports it, the page shows the tip once and stops the move;
        // the later release sends nothing.
        QVERIFY(m_sim.setDeviceKey(kDevices[0], "ptz", QJsonObject{{"pan", 0}, {"tilt", 44}}));
        QVERIFY(m_sim.clearDeviceCommands());
        QTest::mousePress(up, Qt::LeftButton);
        repeat->setInterval(3600 * 1000);
        QTRY_VERIFY_WITH_TIMEOUT(page(main)->ptzTips()->isVisible(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(count("StopPTZAction"), 1, 20000);
        QTest::mouseRelease(up, Qt::LeftButton);
        quietAfter(1);
        QCOMPARE(tipsShown, 1);
        QCOMPARE(m_sim.ptzState(kDevices[0]).value("tilt").toDouble(), 45.0);
        emit main->personalCenter()->sig_Logout();
    }
};

KVS_TEST_MAIN(TestE2ELive)
#include "tst_e2e_live.moc"

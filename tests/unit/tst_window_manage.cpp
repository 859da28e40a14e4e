// The composition root: the objects it makes, the daily log clean-up, the network dialog, the
// device-cloud sign-in road to the main window with its device list, logout and forced logout, the
// language restart and the connections between the windows and the business objects. The device cloud
// is the platform layer's in-process responder; the reachability probe answers from a loopback stub.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QThreadPool>
#include <QStackedWidget>
#include <QTreeWidget>
#include <mutex>

#include "BL/BL_ConfigInfo.h"
#include "BL/BL_IotManage.h"
#include "BL/BL_LivePlayControl.h"
#include "BL/BL_Login.h"
#include "BL/BL_NetworkMonitor.h"
#include "BL/BL_VodPlayControl.h"
#include "Common/DataPaths.h"
#include "Common/IIotOaManage.h"
#include "Common/InstallSettings.h"
#include "Common/IotConnectChannelMgr.h"
#include "Common/IotModel.h"
#include "Common/Translate.h"
#include "LogCapture.h"
#include "ReachableStub.h"
#include "TestSupport.h"
#include "UiProbe.h"
#include "UI/Login/UI_LoginTips.h"
#include "UI/Login/UI_MainLogin.h"
#include "UI/MainWindow/DeviceTree/UI_DeviceTreeLabel.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_PlaybackStackWidget.h"
#include "UI/MainWindow/DeviceTree/UI_Equipment.h"
#include "Common/RememberPlayConfig.h"
#include "UI/Common/UI_PushButton.h"
#include "UI/MainWindow/DisplayWidget/live/UI_Live.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveBar.h"
#include "UI/Common/UI_LiveReminder.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveStackWidget.h"
#include "UI/MainWindow/DisplayWidget/live/UI_PTZTips.h"
#include "UI/MainWindow/DisplayWidget/live/UI_SplitDisplay.h"
#include "UI/MainWindow/PersonalCenter/UI_ForceLogout.h"
#include "UI/MainWindow/PersonalCenter/UI_PersonalCenter.h"
#include "UI/Common/CalendarV2.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_PlaybackBar.h"
#include "UI/MainWindow/UI_MainDlg.h"
#include "UI/MainWindow/UI_NetworkTips.h"
#include "WindowManage/WindowManage.h"
#include "iot_sim.h"

namespace {

// A remembered layout of the split count with one device in pane 0.
void RememberLayout(int count, const QString& iot) {
    // Work still waiting in the global thread pool finishes before the layout is set, so a task
    // queued earlier cannot run after it and undo what the test has just stored.
    QThreadPool::globalInstance()->waitForDone();
    RememberPlayInfo_t info;
    info.count = count;
    // The list gets 64 entries whatever the count is. Entry 0 carries the device and the others an
    // empty id, so RememberLayout(4, "cam-a") describes four panes with a device in the first.
    for (int i = 0; i < 64; ++i) info.list.append({i, i == 0 ? iot : QString()});
    RememberPlayConfig::instance().SetRememberPlay(info);
}

// The device cloud: two cameras bound to the account; every request is noted.
struct DeviceCloud {
    // Held for each access to asks, so that the responder may run on another thread than the test
    // function that reads the list.
    std::mutex mutex;
    // The list grows through the whole run and is not cleared between test functions. A check with
    // contains() therefore needs an id and call that no earlier test has asked for, such as cam-p,
    // and a check for a repeated request has to compare with a count taken before.
    QStringList asks;  // "path iotId"

    // Returns a copy made under the lock, so callers can search it while further requests are
    // being noted.
    QStringList paths() {
        std::lock_guard<std::mutex> lock(mutex);
        return asks;
    }
    // Notes the request, then picks the answer by its path. The noted text is the path, a space,
    // the iotId and the identifier with nothing between the last two: a reboot of cam-r becomes
    // "/thing/service/invoke cam-rReboot". A request with neither field ends in the bare space,
    // which the checks on the binding list have to include when they compare the whole text.
    bool answer(const IotRequest& request, IotResponse* response) {
        const QJsonObject params =
            QJsonDocument::fromJson(QByteArray::fromStdString(request.params)).object();
        {
            // The lock covers just the append; the reply is built without it.
            std::lock_guard<std::mutex> lock(mutex);
            asks << QString::fromStdString(request.path) + " " + params.value("iotId").toString() +
                        params.value("identifier").toString();
        }
        response->code = 200;
        if (request.path == "/uc/listBindingByAccount") {
            QJsonArray data;
            // Page 1 holds both cameras. Another page number, or none, gets an empty list, so a
            // caller that reads page after page comes to an end.
            if (params.value("pageNo").toInt() == 1) {
                // The names derive from the id: cam-a gets the device name CAM-A and the nickname
                // "Camera cam-a", which the sign-in test looks for in the tree.
                for (const char* id : {"cam-a", "cam-b"})
                    data.append(QJsonObject{{"iotId", id},
                                            {"productKey", "pk-camera"},
                                            {"productModel", "M"},
                                            {"categoryKey", "Camera"},
                                            {"deviceName", QString(id).toUpper()},
                                            {"nickName", QString("Camera ") + id},
                                            {"status", 1},
                                            {"owned", 1}});
            }
            response->data =
                QJsonDocument(QJsonObject{{"data", data}}).toJson(QJsonDocument::Compact).toStdString();
            return true;
        }
        if (request.path == "/thing/status/get") {
            response->data = R"({"status":1,"time":5})";
            return true;
        }
        // Paths without a case of their own also succeed, with an empty object as data. Tests of
        // such calls can therefore check that the request was made, but not a result with content.
        response->data = "{}";
        return true;
    }
};

// Collects debug messages while it lives by replacing the process-wide Qt message handler.
// Messages of the other types are dropped meanwhile, as nothing is passed on to the previous
// handler. The list is static because a message handler is a plain function with no object to
// reach.
struct DebugCapture {
    static QStringList& lines() {
        static QStringList l;
        return l;
    }
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtDebugMsg) lines() << message;
    }
    DebugCapture() {
        // The static list outlives each capture, so lines of an earlier one are removed before the
        // handler is installed.
        lines().clear();
        m_previous = qInstallMessageHandler(&DebugCapture::handler);
    }
    ~DebugCapture() { qInstallMessageHandler(m_previous); }
    QtMessageHandler m_previous;
};

// Makes a one-byte file with the given modification time, and the folders above it where they do
// not exist. A failing QVERIFY here marks the test as failed but returns from this helper alone.
void Touch(const QString& path, const QDateTime& modified) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    // The byte has to reach the file before its time is set; a buffered write carried out on
    // closing would put the current time back.
    QVERIFY(f.flush());
    QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

}  // namespace

// Each test function that needs the composition root builds its own on the stack and drives it by
// emitting the signals of its parts, so no real sign-in page or network change is involved. The
// device cloud, the device model and the remembered layout are shared by the whole run. Where a
// connection is queued, the tests check first that nothing has happened right after the emit, then
// wait for the effect.
class TestWindowManage : public QObject {
    Q_OBJECT

    ReachableStub m_reachable;
    // Shared with the responder set in initTestCase, which holds its own reference.
    std::shared_ptr<DeviceCloud> m_cloud;


    // Leaves the clock option at its default and sends the log clean-up of the constructor to a
    // folder under the test data.
    static WindowManage::Options FastOptions() {
        WindowManage::Options options;
        options.logFolder = DataFolder() + "/log";
        return options;
    }

    // The main window's stop-recordings request must not end the test process.
    static void hideAll() {
        for (QWidget* top : QApplication::topLevelWidgets()) top->hide();
    }

private slots:
    void initTestCase() {
        // The stub has to listen before its URL is read for the settings below.
        QVERIFY(m_reachable.listen(QHostAddress::LocalHost));
        const QJsonObject settings{
            {"reachability_url", m_reachable.url()}};
        QVERIFY(InstallSettings::instance().LoadFromJson(QJsonDocument(settings).toJson()));
        m_cloud = std::make_shared<DeviceCloud>();
        // A local copy lets the lambda capture the shared pointer itself; capturing m_cloud
        // directly would capture this instead.
        std::shared_ptr<DeviceCloud> cloud = m_cloud;
        iotsim::setResponder([cloud](const IotRequest& request, IotResponse* response,
                                     IotException*) { return cloud->answer(request, response); },
                             5);
        // rfind with position 0 can match at the very start only, so this is a test for the
        // prefix: "good-code-1" is accepted, "bad-code" is refused.
        iotsim::setOaAccepts([](const std::string& code) { return code.rfind("good", 0) == 0; });
        // EndProcess() gives access to a replaceable function. With one that does nothing in its
        // place, a call to it returns and the test run goes on.
        UI_MainDlg::EndProcess() = [](int) {};
    }
    void cleanupTestCase() { iotsim::clearResponder(); }
    // The device model is a singleton, so devices left by one test function would otherwise show
    // up in the next.
    void init() { IotModel::instance().ClearDeviceList(); }
    void cleanup() { hideAll(); }

    void makesEveryObject() {
        WindowManage root(true, FastOptions());
        QVERIFY(root.loginWindow()->isVisible());
        // Before a sign-in the login window counts as the main window.
        QCOMPARE(root.mainWindow(), static_cast<QWidget*>(root.loginWindow()));
        QVERIFY(root.mainDialog() && root.mainDialog()->isHidden());
        QVERIFY(root.networkTips() && root.networkTips()->isHidden());
        QVERIFY(root.signInLogic() && root.customerConfig() && root.deviceLogic() && root.eventChannel());
        QVERIFY(root.networkMonitor() && root.liveControl() && root.deviceManage() && root.iotOaManage());
        // No player pool before a sign-in.
        QVERIFY(!root.liveControl()->Player(0));
        QVERIFY(root.vodControl() && !root.vodControl()->Player(0));
        QVERIFY(root.logCleanupTimer()->isActive());
        QVERIFY(!root.logCleanupTimer()->isSingleShot());
        // 24 * 60 * 60 * 1000 milliseconds, one day.
        QCOMPARE(root.logCleanupTimer()->interval(), 86400000);
        // Being a child of the root, the timer is deleted with it and cannot fire afterwards.
        QCOMPARE(root.logCleanupTimer()->parent(), &root);
        QCOMPARE(Tr("Title%1").arg(QString()), QString("Pellox Studio"));
        QVERIFY(root.isEnglish());
    }

    void clearsExpiredLogsAtStartAndDaily() {
        const QString folder = DataFolder() + "/log-cleanup";
        // Files left by an earlier run would upset the checks on what exists and on how many
        // deletions were logged.
        QDir(folder).removeRecursively();
        // A fixed clock makes the ages exact: a.log dates from 5 January and b.log from 7 January,
        // so the limit is pinned between 13 and 15 days. The three 30-day-old files show what age
        // alone does not remove: another suffix, the suffix in capitals and a file in a subfolder.
        QDateTime now(QDate(2030, 1, 20), QTime(12, 0));
        Touch(folder + "/a.log", now.addDays(-15));
        Touch(folder + "/b.log", now.addDays(-13));
        Touch(folder + "/c.txt", now.addDays(-30));
        Touch(folder + "/e.LOG", now.addDays(-30));
        Touch(folder + "/sub/old.log", now.addDays(-30));
        WindowManage::Options options;
        options.logFolder = folder;
        // The clock is captured by reference, so changing now later moves the time the root sees.
        // The variable is declared before the root and so outlives it.
        options.now = [&now] { return now; };
        // Installed before the root is made, because the first clean-up runs inside the
        // constructor.
        DebugCapture debug;
        WindowManage root(true, options);
        QVERIFY(!QFile::exists(folder + "/a.log"));
        QVERIFY(QFile::exists(folder + "/b.log"));
        QVERIFY(QFile::exists(folder + "/c.txt"));
        QVERIFY(QFile::exists(folder + "/e.LOG"));
        QVERIFY(QFile::exists(folder + "/sub/old.log"));
        QCOMPARE(DebugCapture::lines().filter("Deleted:").size(), 1);
        QVERIFY(DebugCapture::lines().filter("Deleted:").first().contains("a.log"));
        // Two days later the timer's run takes b.log too.
        now = now.addDays(2);
        // b.log is now 15 days old, the age at which a.log went at the start, while c.txt stays at
        // 32 days.
        QVERIFY(TestSupport::FireTimer(root.logCleanupTimer()));
        QVERIFY(!QFile::exists(folder + "/b.log"));
        QVERIFY(QFile::exists(folder + "/c.txt"));
        QCOMPARE(DebugCapture::lines().filter("Deleted:").size(), 2);
    }

    void networkDialogFollowsTheMonitor() {
        WindowManage root(true, FastOptions());
        UI_NetworkTips* tips = root.networkTips();
        UI_LiveStackWidget* live = root.mainDialog()->liveStack();
        // A device plays in pane 0 and records.
        live->splitDisplay()->Pane(0)->SelIot("cam-n", true);
        live->LiveFirstFrameArrived(0);
        QTest::mouseClick(live->liveBar()->findChild<UI_PushButton*>("pushButton_Record"), Qt::LeftButton);
        // Both spies are made after the click on the record button, so they count nothing but what
        // the network changes cause.
        QSignalSpy records(live, &UI_LiveStackWidget::sig_Record);
        QSignalSpy starts(live, &UI_LiveStackWidget::sig_LiveStartPlay);
        emit root.networkMonitor()->sig_NetworkStatusChanged(false);
        QVERIFY(tips->isHidden());  // queued
        QTRY_VERIFY(tips->isVisible());
        // Signed out too: the dialog shows and is the modal window.
        QVERIFY(root.mainDialog()->isHidden());
        QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(tips));
        // The recording stops; the pane keeps its device.
        QCOMPARE(records.count(), 1);
        QCOMPARE(records.at(0).at(0).toString(), QString("cam-n"));
        // Losing the network must not start playback; the retry belongs to its return.
        QCOMPARE(starts.count(), 0);
        // Closed by the user while the network is down: it stays closed.
        QTest::mouseClick(tips->findChild<QPushButton*>("pushButton_ok"), Qt::LeftButton);
        QVERIFY(tips->isHidden());
        emit root.networkMonitor()->sig_NetworkStatusChanged(true);
        // The pane retries its device.
        QTRY_COMPARE(starts.count(), 1);
        QCOMPARE(starts.at(0).at(1).toString(), QString("cam-n"));
        QVERIFY(tips->isHidden());
        // A second outage opens the dialog again although the user closed it during the first, and
        // this time the returning network closes it.
        emit root.networkMonitor()->sig_NetworkStatusChanged(false);
        QTRY_VERIFY(tips->isVisible());
        emit root.networkMonitor()->sig_NetworkStatusChanged(true);
        QTRY_VERIFY(tips->isHidden());
    }

    // The code does not begin with "good", so the responder refuses it. The login window has to
    // come back to its PageNext page with the toast showing, while the main window stays hidden
    // and no live player is made.
    void failedDeviceCloudSignIn() {
        WindowManage root(true, FastOptions());
        UI_MainLogin* login = root.loginWindow();
        login->slot_Logging();
        emit root.signInLogic()->sig_AuthCode("bad-code");
        QTRY_COMPARE(UiProbe::LoginPage(login), int(UI_MainLogin::PageNext));
        QVERIFY(login->tipToast()->isVisible());
        QVERIFY(root.mainDialog()->isHidden());
        QVERIFY(!root.liveControl()->Player(0));
    }

    void emptyAuthCodeIsRefusedByTheDeviceCloud() {
        WindowManage root(true, FastOptions());
        UI_MainLogin* login = root.loginWindow();
        login->slot_Logging();
        // Installed before the code is sent, so that the error line written on the way is caught.
        ErrorCapture errors;
        QSignalSpy answered(root.iotOaManage(), &IIotOaManage::sig_LoginCB);
        emit root.signInLogic()->sig_AuthCode(QString());
        // The refusal still comes as one ordinary answer, with false as its first argument, so the
        // login window goes back through the same path as after any refused code.
        QTRY_COMPARE(answered.count(), 1);
        QCOMPARE(answered.at(0).at(0).toBool(), false);
        QCOMPARE(errors.lines().filter("]is Empty. m_IIotOaManage will onFailure.").size(), 1);
        QTRY_COMPARE(UiProbe::LoginPage(login), int(UI_MainLogin::PageNext));
        QVERIFY(root.mainDialog()->isHidden());
    }

    void signInRoadToTheMainWindow() {
        WindowManage root(true, FastOptions());
        root.deviceLogic()->SetTimings(20, 50);
        UI_MainLogin* login = root.loginWindow();
        UI_MainDlg* main = root.mainDialog();
        // A layout is stored beforehand so that the test can see it disappear: the checks after
        // the sign-in expect 6 panes and an empty list instead of 4 panes with cam-a.
        RememberLayout(4, "cam-a");
        QSignalSpy userInfo(main, &UI_MainDlg::sig_GetUserInfo);
        QSignalSpy lists(root.deviceLogic(), &BL_IotManage::sig_UpdateDeviceList);
        // Catches warnings from before the code is sent until the end of the test; the auth code
        // must not turn up in them.
        WarningCapture warnings;
        emit root.signInLogic()->sig_AuthCode("good-code-1");
        QTRY_VERIFY(main->isVisible());
        QVERIFY(!login->isVisible());
        // Showing the main window asks for the user information once, not again for each later
        // step.
        QCOMPARE(userInfo.count(), 1);
        // Both player pools and their render timers exist as soon as the main window is visible,
        // without waiting for the device list.
        QVERIFY(root.liveControl()->Player(0));
        QVERIFY(root.liveControl()->IsRenderTimerActive());
        QVERIFY(root.vodControl()->Player(0) && root.vodControl()->Player(1));
        QVERIFY(root.vodControl()->IsRenderTimerActive());
        QVERIFY(warnings.lines().filter("good-code-1").isEmpty());
        // Another account than the remembered one: its remembered layout goes.
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(RememberPlayConfig::instance().GetRememberPlay().count, 6);
        QVERIFY(RememberPlayConfig::instance().GetRememberPlay().list.isEmpty());
        QVERIFY(!login->IsContinueLastPlay());
        QVERIFY(main->forceLogoutDialog()->IsArmed());
        // The list arrives later and fills the tree.
        QTRY_VERIFY_WITH_TIMEOUT(UiProbe::TreeRow(main, "cam-a") && UiProbe::TreeRow(main, "cam-b"), 10000);
        // The trailing space is part of the noted text, as this request has no iotId.
        QVERIFY(m_cloud->paths().contains("/uc/listBindingByAccount "));
        QCOMPARE(UiProbe::TreeRow(main, "cam-a")->GetsNickName(), QString("Camera cam-a"));
        // Nothing was restored.
        QVERIFY(main->liveStack()->splitDisplay()->Pane(0)->GetLastIotId().isEmpty());
        QCOMPARE(main->liveStack()->splitDisplay()->SplitCount(), 6);

        // A status push of the event channel reaches the row.
        iotsim::pushDownstream(
            "/sys/pk/dn/app/down/thing/status",
            R"({"method":"thing.status","params":{"iotId":"cam-b","status":{"value":3,"time":99}}})");
        // The responder reported status 1 for cam-b, so 3 can only come from the push. The row and
        // the device model are both checked, since a change might reach one and not the other.
        QTRY_COMPARE(UiProbe::TreeRow(main, "cam-b")->GetnStatus(), 3);
        QCOMPARE(IotModel::instance().GetDeviceInfo("cam-b").status, 3);

        // The tree's refresh asks the device cloud again.
        const int asked = m_cloud->paths().filter("/uc/listBindingByAccount").size();
        // A refresh is sent only once the running load has ended, so that it does not meet a list
        // still being fetched.
        QTRY_VERIFY(!root.deviceLogic()->IsLoading());
        emit main->equipment()->sig_Refresh();
        QTRY_VERIFY(m_cloud->paths().filter("/uc/listBindingByAccount").size() > asked);
        QTRY_VERIFY(!root.deviceLogic()->IsLoading());

        // Sign-out: the login window returns on its account page and the device model is empty.
        emit main->personalCenter()->sig_Logout();
        // Checked straight after the emit, with no event loop in between: the change of windows on
        // sign-out is immediate.
        QVERIFY(main->isHidden());
        QVERIFY(login->isVisible());
        QCOMPARE(UiProbe::LoginPage(login), int(UI_MainLogin::PageNext));
        QVERIFY(!login->IsContinueLastPlay());
        QVERIFY(IotModel::instance().GetDeviceList().isEmpty());
        QVERIFY(!UiProbe::TreeRow(main, "cam-a"));
        // Gives a late answer of the device cloud time to arrive; it must not fill the emptied
        // model again.
        QTest::qWait(200);
        QVERIFY(IotModel::instance().GetDeviceList().isEmpty());
    }

    // Puts a device in the model by hand and emits the list signal itself, so no sign-in is
    // needed. The restore depends on the login window's flag to continue the last play, which the
    // first list uses up.
    void firstListRestoresTheLivePanesOnce() {
        WindowManage root(true, FastOptions());
        UI_MainDlg* main = root.mainDialog();
        Iot_DeviceInfo device;
        device.iotId = "cam-x";
        IotModel::instance().SetDeviceList({device});
        root.loginWindow()->SetContinueLastPlay(true);
        RememberLayout(4, "cam-x");
        UI_SplitDisplay* split = main->liveStack()->splitDisplay();
        emit root.deviceLogic()->sig_UpdateDeviceList();
        QVERIFY(!UiProbe::TreeRow(main, "cam-x"));  // queued
        QTRY_VERIFY(UiProbe::TreeRow(main, "cam-x"));
        QCOMPARE(split->SplitCount(), 4);
        QCOMPARE(split->Pane(0)->GetLastIotId(), QString("cam-x"));
        // The flag is cleared by the restore, which is what keeps the next list from repeating it.
        QVERIFY(!root.loginWindow()->IsContinueLastPlay());
        // A later list only re-checks the panes: a changed remembered layout is not restored again.
        RememberLayout(16, "cam-x");
        // Made after the restore, so that playback started by the first list is not counted.
        QSignalSpy starts(main->liveStack(), &UI_LiveStackWidget::sig_LiveStartPlay);
        emit root.deviceLogic()->sig_UpdateDeviceList();
        // There is no signal to wait for when nothing should happen, so the queued list gets a
        // fixed time to be handled. A second restore would show as 16 panes instead of 4.
        QTest::qWait(100);
        QCOMPARE(split->SplitCount(), 4);
        QCOMPARE(split->Pane(0)->GetLastIotId(), QString("cam-x"));
        QCOMPARE(starts.count(), 0);
        // Hidden window: the tree still fills.
        QVERIFY(main->isHidden());
    }

    // Four signals from three objects lead to the same dialog. It is hidden between them, so that
    // its being visible proves the latest signal and not an earlier one.
    void forcedLogoutSignals() {
        WindowManage root(true, FastOptions());
        UI_ForceLogout* dialog = root.mainDialog()->forceLogoutDialog();
        emit root.signInLogic()->sig_ForceLogout();
        QVERIFY(dialog->isVisible());  // direct
        dialog->hide();
        emit root.deviceLogic()->sig_TokenFailLogout();
        QVERIFY(!dialog->isVisible());  // queued
        QTRY_VERIFY(dialog->isVisible());
        dialog->hide();
        emit root.customerConfig()->sig_TokenFailLogout();
        QTRY_VERIFY(dialog->isVisible());
        dialog->hide();
        emit root.signInLogic()->sig_TokenFailLogout();
        QTRY_VERIFY(dialog->isVisible());
        dialog->hide();
    }

    void languageChangeEndsTheLoopForARestart() {
        WindowManage root(false, FastOptions());
        QCOMPARE(root.language(), 0);
        // The timer fires once exec() below is running; a request to leave the loop made before
        // that would have no loop to end.
        QTimer::singleShot(0, root.mainDialog(), [&root] {
            emit root.mainDialog()->personalCenter()->sig_ChangeLanguage(Language_EN_US);
        });
        // If the language change fails to end the loop, this does after ten seconds with another
        // exit code, so the test fails on the comparison instead of hanging.
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(77); });
        // The exit code tells the caller of the loop that a restart is wanted, apart from an
        // ordinary end.
        QCOMPARE(QApplication::exec(), 9528);
        QCOMPARE(root.language(), 1);
    }

    // The button sits in the main window, but the request goes out through the login window, which
    // is why the spy watches that one.
    void contactUsAsksForTheConfiguration() {
        WindowManage root(true, FastOptions());
        QSignalSpy asked(root.loginWindow(), &UI_MainLogin::sig_GetCustomerConfig);
        QTest::mouseClick(root.mainDialog()->findChild<QPushButton*>("pushButton_service"), Qt::LeftButton);
        QCOMPARE(asked.count(), 1);
    }

    void mainWindowRequestsReachTheBusinessObjects() {
        WindowManage root(true, FastOptions());
        UI_MainDlg* main = root.mainDialog();
        emit main->sig_ReqIotPro("cam-p");
        emit main->sig_RebootDevice("cam-r");
        // The requests are answered outside this call, so the test waits for them to be noted.
        QTRY_VERIFY(m_cloud->paths().contains("/thing/properties/get cam-p"));
        QTRY_VERIFY(m_cloud->paths().contains("/thing/service/invoke cam-rReboot"));
        // Without a sign-in no pool exists, so one is made by hand to give the destroy request
        // something to remove. Its effect is checked without waiting.
        root.liveControl()->CreateLivePlayers();
        QVERIFY(root.liveControl()->Player(0));
        emit main->sig_DestroyLivePlayers();
        QVERIFY(!root.liveControl()->Player(0));
    }

    void liveResultsReachTheMainWindow() {
        WindowManage root(true, FastOptions());
        UI_LiveStackWidget* live = root.mainDialog()->liveStack();
        // Neither signal needs a running player; emitting them on the live control is enough to
        // test the way to the page.
        emit root.liveControl()->sig_LivePlayStatus("cam-a", 2);
        emit root.liveControl()->sig_LiveRecordStatus("cam-a", 0, "/v.mp4", 7);
        // The event channel's PTZ state goes through the live control to the live page, which explains
        // the end of the held move.
        UiProbe::HoldPtzMove(live->ptzPanel(), "cam-a");
        // The device has to be the one whose move is held, because the tip explains the end of
        // that move.
        emit root.eventChannel()->sig_PTZ_Status("cam-a", 1, 5);
        QVERIFY(live->reminder()->isHidden());  // queued
        QVERIFY(live->ptzTips()->isHidden());
        QTRY_VERIFY(live->reminder()->isVisible());
        // Result 0 together with a path is shown as a saved recording, and the path is kept for
        // the user.
        QCOMPARE(live->reminder()->Status(), int(UI_LiveReminder::Reminder_RecordSaved));
        QCOMPARE(live->reminder()->FilePath(), QString("/v.mp4"));
        QTRY_VERIFY(live->ptzTips()->isVisible());
    }

    // The playback page's requests reach the playback control through the main window, its results come
    // back to the page.
    void playbackIsRouted() {
        WindowManage root(true, FastOptions());
        UI_MainDlg* main = root.mainDialog();
        BL_VodPlayControl* vod = root.vodControl();
        // The two month queries take different ways to the device cloud: the cloud one has a path
        // of its own, the card one is a service call to the device with QueryMonthRecord as its
        // identifier.
        emit main->sig_QueryCloudMonthRecord("cam-m", "202407");
        emit main->sig_QuerySDMonthRecord("cam-n", "202407");
        QTRY_VERIFY(m_cloud->paths().contains("/vision/customer/monthrecord/query cam-m"));
        QTRY_VERIFY(m_cloud->paths().contains("/thing/service/invoke cam-nQueryMonthRecord"));
        // The card month's answer is on the page before its calls are counted below.
        QTRY_COMPARE(main->playbackStack()->Bar()->Calendar()->IotId(), QString("cam-n"));
        vod->CreateVodPlayers();
        QVERIFY(vod->Player(0));
        emit main->sig_DestroyVodPlayers();
        QVERIFY(!vod->Player(0));

        UI_LiveReminder* reminder = main->playbackStack()->Reminder();
        auto* sound = main->playbackStack()->Bar()->findChild<UI_PushButton*>("pushButton_Sound");
        QCOMPARE(sound->GetState(), 12);
        // Makes sure that the reminder does not already have the state waited for below, as the
        // wait would then pass at once and prove nothing.
        QVERIFY(reminder->Status() != UI_LiveReminder::Reminder_RecordTooShort);
        emit vod->sig_VodMuteStatus("cam-v", false);
        emit vod->sig_VodRecordStatus("cam-v", -4, QString(), 3);
        // Queued: the page shows neither yet.
        QCOMPARE(sound->GetState(), 12);
        QVERIFY(reminder->Status() != UI_LiveReminder::Reminder_RecordTooShort);
        // Result -4 with an empty path shows as a recording that is too short, in contrast to the
        // saved one in the live test.
        QTRY_COMPARE(reminder->Status(), int(UI_LiveReminder::Reminder_RecordTooShort));
        // The mute signal was emitted before the record result, so once that result shows, the
        // button is expected to have changed from 12 to 11 without a wait of its own.
        QCOMPARE(sound->GetState(), 11);
    }

    void stopRecordingsWithNothingRecording() {
        WindowManage root(true, FastOptions());
        // The pool is made so that the request meets existing but idle players; none of them may
        // report a recording result.
        root.liveControl()->CreateLivePlayers();
        QSignalSpy records(root.liveControl(), &BL_LivePlayControl::sig_LiveRecordStatus);
        emit root.mainDialog()->sig_StopLocalRecordings();
        QCOMPARE(records.count(), 0);
    }
};

KVS_TEST_MAIN(TestWindowManage)
#include "tst_window_manage.moc"

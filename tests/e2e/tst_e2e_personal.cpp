// Device management and the personal centre against the local cloud, driven as a user would: the device
// cards page by page, a reboot followed to its end and a refused one, the upgrade check, a nickname
// change seen in the menu bar, an expired session that ends in one forced logout, and a logout after
// which another account finds nothing of the first: no pane, layout, recording, message or profile.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTreeWidget>

#include "BL/BL_LivePlayControl.h"
#include "BL/BL_Login.h"
#include "BL/BL_VodPlayControl.h"
#include "CloudSim.h"
#include "E2ESupport.h"
#include "Common/ConfigMgr.h"
#include "Common/Constants.h"
#include "Common/AccountInfoModel.h"
#include "Common/DataPaths.h"
#include "Common/EventMsgModel.h"
#include "Common/IotModel.h"
#include "Common/RememberPlayConfig.h"
#include "TestSupport.h"
#include "UiProbe.h"
#include "UI/Common/UI_PageWidget.h"
#include "UI/Login/UI_MainLogin.h"
#include "UI/Common/UI_UpgradeNotice.h"
#include "UI/MainWindow/DisplayWidget/DeviceManage/UI_DevInfoCard.h"
#include "UI/MainWindow/DisplayWidget/DeviceManage/UI_DeviceManageStackWidget.h"
#include "UI/MainWindow/DisplayWidget/DeviceManage/UI_RebootPopupWindow.h"
#include "UI/MainWindow/DisplayWidget/DeviceManage/UI_RebootProgressWidget.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgStackWidget.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgTips.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgView.h"
#include "UI/Common/CalendarV2.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_PlaybackBar.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_PlaybackStackWidget.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_SplitPlayback.h"
#include "UI/MainWindow/DisplayWidget/live/UI_Live.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveBar.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveStackWidget.h"
#include "UI/MainWindow/DisplayWidget/live/UI_SplitDisplay.h"
#include "UI/MainWindow/PersonalCenter/UI_EditUserInfo.h"
#include "UI/MainWindow/PersonalCenter/UI_ForceLogout.h"
#include "UI/MainWindow/PersonalCenter/UI_Logout.h"
#include "UI/MainWindow/PersonalCenter/UI_PersonalCenter.h"
#include "UI/MainWindow/PersonalCenter/UI_SystemSetting.h"
#include "UI/MainWindow/PersonalCenter/UI_ChangeLanguageTips.h"
#include "UI/MainWindow/PersonalCenter/UI_UpgradeNotFound.h"
#include "UI/MainWindow/UI_MainDlg.h"
#include "UI/MainWindow/UI_MenuBar.h"
#include "WindowManage/WindowManage.h"
#include "main/Startup.h"
#include <QComboBox>

namespace {

const QString kAccount = QStringLiteral("13800009999");
const QString kPassword = QStringLiteral("Bench@1234");
constexpr int kDeviceCount = 14;
constexpr int kWaitMs = 30000;

const QString kOtherAccount = QStringLiteral("13800008888");
const QString kOtherPassword = QStringLiteral("Other@1234");
constexpr int kOtherDevices = 2;
// Devices of the first account the other account must not meet again: one live, one played back, one
// whose messages are listed.
const QString kLiveCam = QStringLiteral("bench-cam-00001");
const QString kPlaybackCam = QStringLiteral("bench-cam-00002");
const QString kMessageCam = QStringLiteral("bench-cam-00003");

// The generated world with a second account that owns its last two devices.
QString GeneratedWorld(const QString& folder) {
    const QString world = folder + "/world.json";
    QProcess gen;
    gen.start(CloudSimProcess::binaryPath(), {"--generate-world", QString::number(kDeviceCount), "--out", world});
    if (!gen.waitForFinished(60000) || gen.exitCode() != 0) return QString();
    QFile file(world);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QJsonArray accounts = root.value("accounts").toArray();
    QJsonObject other = accounts.first().toObject();
    other.insert("uid", "20000002");
    other.insert("phone", kOtherAccount);
    other.insert("password", kOtherPassword);
    other.insert("name", "Other");
    other.insert("identity_id", "ident-20000002");
    accounts.append(other);
    root.insert("accounts", accounts);
    QJsonArray devices = root.value("devices").toArray();
    for (int i = devices.size() - kOtherDevices; i < devices.size(); ++i) {
        QJsonObject d = devices.at(i).toObject();
        d.insert("owner", "20000002");
        devices.replace(i, d);
    }
    root.insert("devices", devices);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QString();
    file.write(QJsonDocument(root).toJson());
    return world;
}

QStringList ModelIds() {
    QStringList ids;
    for (const Iot_DeviceInfo& d : IotModel::instance().GetDeviceList()) ids << d.iotId;
    return ids;
}

QTemporaryDir& WorldFolder() {
    static QTemporaryDir dir(QDir::tempPath() + "/e2e-personal-XXXXXX");
    return dir;
}

void Click(QWidget* parent, const char* name) {
    auto* button = parent->findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Picks a photo of one colour with the profile dialog's photo button, as the user would.
void ChoosePhoto(UI_EditUserInfo* dialog, const QString& name, const QColor& colour) {
    QImage photo(96, 96, QImage::Format_RGB32);
    photo.fill(colour);
    const QString chosen = WorldFolder().path() + "/" + name;
    QVERIFY(photo.save(chosen));
    UI_EditUserInfo::SetFileChooser([chosen] { return chosen; });
    Click(dialog, "EditPhotoButton");
    UI_EditUserInfo::SetFileChooser({});
}

// Yesterday on the device's clock: a day with card recordings and messages in the generated world.
QDate Yesterday(const QString& iotId) {
    return QDateTime::currentDateTimeUtc().toTimeZone(IotModel::instance().GetDeviceTimeZone(iotId)).date().addDays(-1);
}

}  // namespace

class TestE2EPersonal : public QObject {
    Q_OBJECT

    std::unique_ptr<CloudSimProcess> m_sim;

    static WindowManage::Options Options() {
        WindowManage::Options options;
        options.probeTimeoutMs = 1500;
        options.probePauseMs = 300;
        return options;
    }

    void signIn(WindowManage& root) {
        UiProbe::SignIn(root.loginWindow(), kAccount, kPassword);
        QTRY_VERIFY_WITH_TIMEOUT(root.mainDialog()->isVisible(), kWaitMs);
    }

    void openDeviceManagement(UI_MainDlg* main) {
        Click(main->menuBar(), "pushButton_DeviceSetting");
        QTRY_VERIFY_WITH_TIMEOUT(!main->deviceManageStack()->Devices().isEmpty(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!main->deviceManageStack()->card(0)->isHidden(), kWaitMs);
    }

    void screenshot(QWidget* w, const QString& name) { E2E::Screenshot(w, name); }

    // Lists the device's messages of yesterday on the message page and marks the first one read with its
    // tick and "Mark as read"; the day key, or empty when the page did not get there.
    static QString Fail(const char* step) {
        qWarning("the message page did not get to: %s", step);
        return QString();
    }
    static QString MarkFirstTileRead(UI_MainDlg* main, const QString& iotId) {
        Click(main->menuBar(), "pushButton_Message");
        UI_MsgStackWidget* messages = main->msgStack();
        if (!QTest::qWaitFor([&] { return messages->isVisible(); }, kWaitMs)) return Fail("page");
        QTest::mouseDClick(UiProbe::TreeRow(main, iotId), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return messages->CurrentIot() == iotId; }, kWaitMs)) return Fail("device");
        Click(messages, "pushButton_DateEdit");
        messages->calendar()->setSelectedDate(Yesterday(iotId));
        const QString key = iotId + "+" + Yesterday(iotId).toString("yyyy.MM.dd");
        // The tiles of that day (not those of the day shown before).
        auto dayShown = [&] {
            if (messages->DayKey() != key || messages->tiles().isEmpty()) return false;
            for (const EventMsg_t& m : EventMsgModel::instance().GetEventMsgs(key))
                if (m.eventId == messages->tiles().first()->GetEventId()) return true;
            return false;
        };
        if (!QTest::qWaitFor(dayShown, kWaitMs)) return Fail("tiles");
        messages->tiles().first()->findChild<QPushButton*>("pushButton_Check")->click();
        Click(messages, "pushButton_Read");
        return messages->tiles().first()->ShowsUnread() ? Fail("read") : key;
    }

private slots:
    void initTestCase() {
        const QString world = GeneratedWorld(WorldFolder().path());
        QVERIFY(!world.isEmpty());
        m_sim = std::make_unique<CloudSimProcess>(world);
        E2E::StartRun(*m_sim);
    }
    void init() {
        E2E::FreshSettings();
        QVERIFY(m_sim->reset());
    }
    void cleanup() {
        for (QWidget* top : QApplication::topLevelWidgets()) top->hide();
    }

    // First in the run: the process-wide message store opens its file during this test.
    // Account A marks a message read and signs out; account B signs in while the cloud fails B's profile.
    // A's mark is filed under A, B's are never filed under A, the identity is gone before the login window
    // shows, and from the moment B's sign-in starts no frame of the device tree shows A's devices.
    void marksAndTreeStayWithTheirAccount() {
        WindowManage root(true, Options());
        UI_MainDlg* main = root.mainDialog();
        signIn(root);
        main->resize(1600, 900);
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QTRY_VERIFY_WITH_TIMEOUT(UiProbe::AllTreeRows(main, {kMessageCam}), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(AccountInfoModel::instance().GetAccountInfo().uid, QString("20000001"), kWaitMs);
        const QString firstUid = AccountInfoModel::instance().GetAccountInfo().uid;
        const QString firstKey = MarkFirstTileRead(main, kMessageCam);
        QVERIFY(!firstKey.isEmpty());
        const QString firstEvent = main->msgStack()->tiles().first()->GetEventId();
        const QStringList first = ModelIds();

        Click(main->menuBar(), "pushButton_menu");
        Click(main->personalCenter(), "pushButton_Logout");
        struct IdentityAtLogin : QObject {
            QString uid = "unseen";
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Show) uid = AccountInfoModel::instance().GetAccountInfo().uid;
                return false;
            }
        } atLogin;
        root.loginWindow()->installEventFilter(&atLogin);
        Click(main->personalCenter()->logoutDialog(), "ConfirmButton");
        QTRY_VERIFY_WITH_TIMEOUT(root.loginWindow()->isVisible(), kWaitMs);
        root.loginWindow()->removeEventFilter(&atLogin);
        QCOMPARE(atLogin.uid, QString());

        // Every frame of the tree from B's sign-in on: none may hold a row of A's devices.
        struct TreeFrames : QObject {
            UI_MainDlg* main;
            QStringList ids;
            QStringList seen;
            int frames = 0;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint || e->type() == QEvent::Show) {
                    ++frames;
                    for (const QString& id : ids)
                        if (UiProbe::TreeRow(main, id) && !seen.contains(id)) seen << id;
                }
                return false;
            }
        } frames;
        frames.main = main;
        frames.ids = first;
        auto* tree = main->equipment()->findChild<QTreeWidget*>("treeWidget");
        tree->viewport()->installEventFilter(&frames);
        main->installEventFilter(&frames);
        QVERIFY(m_sim->scriptReply(API_USER_INFO, 100001, 0, 0, QString(), 0));
        UiProbe::SignIn(root.loginWindow(), kOtherAccount, kOtherPassword);
        QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(ModelIds().size(), kOtherDevices, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(UiProbe::AllTreeRows(main, ModelIds()), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_sim->requests(API_USER_INFO).isEmpty(), kWaitMs);
        QVERIFY(AccountInfoModel::instance().GetAccountInfo().uid.isEmpty());

        // B marks one of its own messages read while its profile is unknown.
        const QString otherCam = ModelIds().first();
        const QString otherKey = MarkFirstTileRead(main, otherCam);
        QVERIFY(!otherKey.isEmpty());
        const QString otherEvent = main->msgStack()->tiles().first()->GetEventId();
        tree->viewport()->removeEventFilter(&frames);
        main->removeEventFilter(&frames);
        QVERIFY(frames.frames > 0);
        QVERIFY2(frames.seen.isEmpty(), qPrintable(frames.seen.join(',')));
        QVERIFY(m_sim->clearScripts(API_USER_INFO));

        // The store's file: A's mark under A, nothing of B under A (nor under an empty user).
        EventMsgModel::instance().Flush();
        const QString path = EventMsgModel::instance().DatabasePath();
        QVERIFY2(QFile::exists(path), qPrintable(path));
        QList<QStringList> rows;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "marks-probe");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("SELECT user_id, iot_id, event_id, is_read FROM tEventMsg"));
            while (q.next()) rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                 q.value(3).toString()};
        }
        QSqlDatabase::removeDatabase("marks-probe");
        QVERIFY(rows.contains(QStringList{firstUid, firstKey, firstEvent, "1"}));
        for (const QStringList& row : rows) {
            QVERIFY2(!row.at(0).isEmpty(), qPrintable(row.join(' ')));
            if (row.at(1) == otherKey) QVERIFY2(row.at(0) != firstUid, qPrintable(row.join(' ')));
        }
        QVERIFY(!otherEvent.isEmpty());
    }

    // A's chosen photo goes with A's confirmation: B, after A's logout, changes only the nickname and
    // B's photo in the cloud and its object store stays as it was.
    void chosenPhotoStaysWithItsAccount() {
        WindowManage root(true, Options());
        UI_MainDlg* main = root.mainDialog();
        signIn(root);
        Click(main->menuBar(), "pushButton_UserInfo");
        UI_EditUserInfo* dialog = main->menuBar()->editUserInfo();
        auto* field = dialog->findChild<QLineEdit*>("lineEdit_Name");
        QTRY_COMPARE_WITH_TIMEOUT(field->text(), QString("Bench"), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_sim->requests(API_USER_INFO).size() >= 2, kWaitMs);
        QTest::qWait(300);
        ChoosePhoto(dialog, "first-account.png", QColor(200, 30, 30));
        const QString firstAvatar = m_sim->account(kAccount).value("avatar").toString();
        Click(dialog, "ConfirmButton");
        QTRY_VERIFY_WITH_TIMEOUT(m_sim->account(kAccount).value("avatar").toString() != firstAvatar, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->UserPhoto(), DataFolder() + "/avatar.jpg", kWaitMs);

        Click(main->menuBar(), "pushButton_menu");
        Click(main->personalCenter(), "pushButton_Logout");
        Click(main->personalCenter()->logoutDialog(), "ConfirmButton");
        QTRY_VERIFY_WITH_TIMEOUT(root.loginWindow()->isVisible(), kWaitMs);

        const QString otherAvatar = m_sim->account(kOtherAccount).value("avatar").toString();
        auto objectsOf = [this](const QString& uid) {
            int n = 0;
            for (const QJsonValue& v : m_sim->objects()) n += v.toObject().value("uid").toString() == uid ? 1 : 0;
            return n;
        };
        QCOMPARE(objectsOf("20000002"), 0);
        UiProbe::SignIn(root.loginWindow(), kOtherAccount, kOtherPassword);
        QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), kWaitMs);
        Click(main->menuBar(), "pushButton_UserInfo");
        QTRY_COMPARE_WITH_TIMEOUT(field->text(), QString("Other"), kWaitMs);
        QVERIFY(m_sim->clearRequests());
        field->clear();
        QTest::keyClicks(field, "Renamed");
        Click(dialog, "ConfirmButton");
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->account(kOtherAccount).value("name").toString(), QString("Renamed"), kWaitMs);
        // A later profile fetch is the marker: a photo change would have asked for credentials before it.
        Click(main->menuBar(), "pushButton_UserInfo");
        QTRY_COMPARE_WITH_TIMEOUT(field->text(), QString("Renamed"), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_sim->requests(API_USER_INFO).isEmpty(), kWaitMs);
        QVERIFY(m_sim->requests(API_STS_TOKEN).isEmpty());
        for (const CloudSimRequest& r : m_sim->requests(API_USER_EDIT)) QVERIFY2(!r.body.contains("avatar"), qPrintable(r.body));
        QCOMPARE(m_sim->account(kOtherAccount).value("avatar").toString(), otherAvatar);
        QCOMPARE(objectsOf("20000002"), 0);
        dialog->hide();
    }

    void deviceCardsPageAndReboot() {
        WindowManage root(true, Options());
        UI_MainDlg* main = root.mainDialog();
        signIn(root);
        openDeviceManagement(main);
        UI_DeviceManageStackWidget* page = main->deviceManageStack();
        const int owned = page->Devices().size();
        QVERIFY2(owned > 9, qPrintable(QString::number(owned)));
        QCOMPARE(page->PageCount(), (owned + 8) / 9);
        QTest::qWait(200);
        screenshot(main, "e2e_device_cards_page1");

        // Page 2 holds the rest; asking past the end stays on the last page.
        UI_PageWidget* pager = page->pager();
        QTest::mouseClick(pager->findChild<QPushButton*>("pushButton_Right"), Qt::LeftButton);
        QCOMPARE(pager->GetPage(), 2);
        int filled = 0;
        for (int i = 0; i < 9; ++i) {
            auto* stack = page->card(i)->findChild<QStackedWidget*>("stackedWidget");
            if (stack->currentIndex() == 0) ++filled;
        }
        QCOMPARE(filled, owned - 9);
        QTest::mouseClick(pager->findChild<QPushButton*>("pushButton_Right"), Qt::LeftButton);
        QTest::mouseClick(pager->findChild<QPushButton*>("pushButton_Right"), Qt::LeftButton);
        QCOMPARE(pager->GetPage(), page->PageCount());
        QTest::mouseClick(pager->findChild<QPushButton*>("pushButton_Left"), Qt::LeftButton);
        QCOMPARE(pager->GetPage(), 1);

        // Reboot the first card's device and follow it until it is back.
        UI_DevInfoCard* card = page->card(0);
        const QString iotId = card->IotId();
        QCOMPARE(IotModel::instance().GetDeviceInfo(iotId).status, 1);
        Click(card, "RebootButton");
        QVERIFY(card->rebootPopup()->isVisible());
        Click(card->rebootPopup(), "RebootButton");
        UI_RebootProgressWidget* progress = page->rebootProgress();
        QVERIFY(progress->isVisible());
        // The device goes offline and comes back by the event channel.
        QTRY_COMPARE_WITH_TIMEOUT(IotModel::instance().GetDeviceInfo(iotId).status, 3, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(IotModel::instance().GetDeviceInfo(iotId).status, 1, kWaitMs);
        // The seconds of the run, without waiting for them; the polls ask the cloud again.
        while (progress->Ticks() < 45) progress->UpdateProgress();
        QTRY_COMPARE_WITH_TIMEOUT(IotModel::instance().GetIotProperties(iotId).RebootStatus, 1, kWaitMs);
        while (progress->IsRunning() && progress->Ticks() < 120) progress->UpdateProgress();
        QVERIFY(!progress->IsRunning());
        QCOMPARE(progress->Percent(), 100);
        QCOMPARE(progress->TipText(), QObject::tr("Rebooting Tip"));
        QVERIFY(TestSupport::FireTimer(progress->hideTimer()));
        QVERIFY(!progress->isVisible());
    }

    void refusedRebootEndsWithTheFailure() {
        WindowManage root(true, Options());
        UI_MainDlg* main = root.mainDialog();
        signIn(root);
        openDeviceManagement(main);
        UI_DeviceManageStackWidget* page = main->deviceManageStack();
        UI_DevInfoCard* card = page->card(1);
        QVERIFY(m_sim->scriptReply("/iot/api/thing/service/invoke", 429));
        Click(card, "RebootButton");
        Click(card->rebootPopup(), "RebootButton");
        UI_RebootProgressWidget* progress = page->rebootProgress();
        QTRY_VERIFY_WITH_TIMEOUT(!progress->IsRunning(), kWaitMs);
        QCOMPARE(progress->TipText(), QObject::tr("Reboot Failed"));
        QCOMPARE(progress->Percent(), 0);
        QVERIFY(progress->Ticks() < 10);
        QCOMPARE(IotModel::instance().GetDeviceInfo(card->IotId()).status, 1);
    }

    // The menu's check against the cloud's answer: an older version, an address that is not https or no
    // address at all is no offer.
    void upgradeCheck_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("url");  // "-": the answer has no address
        QTest::addColumn<int>("notice");   // 0: no update
        const QString https = "https://download.example/client.exe";
        QTest::newRow("none") << "1.0.6" << 2 << https << 0;
        QTest::newRow("optional") << "1.0.9" << 2 << https << int(UI_UpgradeNotice::kOptionalUpgrade);
        QTest::newRow("forced") << "1.0.9" << 1 << https << int(UI_UpgradeNotice::kForcedUpgrade);
        QTest::newRow("older, forced") << "1.0.5" << 1 << https << 0;
        QTest::newRow("http address") << "1.0.9" << 1 << "http://download.example/client.exe" << 0;
        QTest::newRow("no address") << "1.0.9" << 1 << "-" << 0;
    }
    void upgradeCheck() {
        QFETCH(QString, version);
        QFETCH(int, rule);
        QFETCH(QString, url);
        QFETCH(int, notice);
        WindowManage root(true, Options());
        UI_MainDlg* main = root.mainDialog();
        signIn(root);
        // The sign-in's own check first, so that the scripted offer answers the menu's.
        QTRY_VERIFY_WITH_TIMEOUT(!m_sim->requests(API_UPGRADE).isEmpty(), kWaitMs);
        QJsonObject offer{{"soft_ver", version},
                          {"soft_url", url},
                          {"soft_hash", ""},
                          {"description", "Faster playback"},
                          {"upgrade_rule_code", rule}};
        if (url == "-") offer.remove("soft_url");
        QVERIFY(m_sim->scriptReply(QJsonObject{{"path", API_UPGRADE}, {"code", 0}, {"data", offer}, {"count", 1}}));
        Click(main->menuBar(), "pushButton_menu");
        UI_PersonalCenter* centre = main->personalCenter();
        QTRY_VERIFY(centre->isVisible());
        Click(centre, "pushButton_Upgrade");
        QTRY_VERIFY_WITH_TIMEOUT(!centre->IsCheckingUpgrade(), kWaitMs);
        QCOMPARE(centre->upgradeNotFound()->isVisible(), notice == 0);
        QCOMPARE(centre->upgradeNotice()->isVisible(), notice != 0);
        if (notice) {
            QCOMPARE(centre->upgradeNotice()->GetNoticeType(), notice);
            QCOMPARE(centre->upgradeNotice()->findChild<QLabel*>("label_Content")->text(),
                     "Version: V" + version + "\n\nFaster playback");
            centre->upgradeNotice()->hide();
        }
    }

    void nicknameChangeShowsInTheMenuBar() {
        WindowManage root(true, Options());
        UI_MainDlg* main = root.mainDialog();
        signIn(root);
        auto* nameButton = main->menuBar()->findChild<QPushButton*>("pushButton_UserInfo");
        QTRY_COMPARE_WITH_TIMEOUT(nameButton->text(), QString("Bench"), kWaitMs);
        Click(main->menuBar(), "pushButton_UserInfo");
        UI_EditUserInfo* dialog = main->menuBar()->editUserInfo();
        QVERIFY(dialog->isVisible());
        auto* field = dialog->findChild<QLineEdit*>("lineEdit_Name");
        QTRY_COMPARE_WITH_TIMEOUT(field->text(), QString("Bench"), kWaitMs);
        // Both profile answers (the sign-in's and the dialog's) are in before the edit.
        QTRY_VERIFY_WITH_TIMEOUT(m_sim->requests(API_USER_INFO).size() >= 2, kWaitMs);
        QTest::qWait(300);
        field->clear();
        QTest::keyClicks(field, "Night Owl");  // the blank is refused
        QCOMPARE(field->text(), QString("NightOwl"));
        // A new photo from the chooser goes with the same confirmation.
        ChoosePhoto(dialog, "chosen.png", QColor(20, 200, 60));
        Click(dialog, "ConfirmButton");
        QVERIFY(!dialog->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->account(kAccount).value("name").toString(), QString("NightOwl"), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(nameButton->text(), QString("NightOwl"), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->UserPhoto(), DataFolder() + "/avatar.jpg", kWaitMs);
        QVERIFY(m_sim->objectKeys().filter(QRegularExpression("^avatar/.*\\.jpg$")).size() == 1);
        const QImage shown = main->menuBar()->findChild<QLabel*>("IconLabel")->pixmap(Qt::ReturnByValue).toImage();
        const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        QVERIFY2(centre.green() > 150 && centre.red() < 80, qPrintable(centre.name()));
        screenshot(main, "e2e_profile_changed");
        // Opening the profile again reads it back from the cloud.
        Click(main->menuBar(), "pushButton_UserInfo");
        QTRY_COMPARE_WITH_TIMEOUT(field->text(), QString("NightOwl"), kWaitMs);
    }

    void expiredSessionEndsInOneForcedLogout() {
        WindowManage root(true, Options());
        UI_MainDlg* main = root.mainDialog();
        signIn(root);
        QVERIFY(m_sim->expireToken(kAccount) > 0);
        QVERIFY(m_sim->scriptReply(API_TOKEN_REFRESH, 100411, 0, 0, QString(), 0));
        // Several requests fail on the token at once: the profile and the upgrade check.
        UI_ForceLogout* notice = main->forceLogoutDialog();
        int shows = 0;
        struct Counter : QObject {
            int* n;
            explicit Counter(int* count) : n(count) {}
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Show) ++*n;
                return false;
            }
        } counter(&shows);
        notice->installEventFilter(&counter);
        Click(main->menuBar(), "pushButton_UserInfo");
        Click(main->menuBar(), "pushButton_menu");
        Click(main->personalCenter(), "pushButton_Upgrade");
        QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!main->personalCenter()->IsCheckingUpgrade(), kWaitMs);
        // Both failed requests are answered by now; the pause lets a second notice, if any, show.
        QTest::qWait(500);
        QCOMPARE(shows, 1);
        QVERIFY(!main->menuBar()->editUserInfo()->isVisible());
        notice->close();
        QVERIFY(notice->isVisible());
        QVERIFY(m_sim->clearScripts(API_TOKEN_REFRESH));
        Click(notice, "ConfirmButton");
        QTRY_VERIFY_WITH_TIMEOUT(root.loginWindow()->isVisible(), kWaitMs);
        QVERIFY(!main->isVisible());
        QVERIFY(main->deviceManageStack()->Devices().isEmpty());
        QVERIFY(IotModel::instance().GetDeviceList().isEmpty());
        QCOMPARE(shows, 1);
    }

    void languageChangeRestartsInEnglish() {
        ConfigMgr::instance().SetLanguage(LANGUAGE_ZH_CN, false);
        auto root = std::make_unique<WindowManage>(Startup::IsEnglish(ConfigMgr::instance().GetCurLanguage()),
                                                   Options());
        UI_MainDlg* main = root->mainDialog();
        signIn(*root);
        auto* settingsEntry = main->personalCenter()->findChild<QPushButton*>("pushButton_SystemSetting");
        QCOMPARE(settingsEntry->text(), QString::fromUtf8("系统设置"));
        Click(main->menuBar(), "pushButton_menu");
        Click(main->personalCenter(), "pushButton_SystemSetting");
        UI_SystemSetting* settings = main->personalCenter()->systemSetting();
        QVERIFY(settings->isVisible());
        auto* box = settings->findChild<QComboBox*>("comboBox_Language");
        box->setCurrentIndex(1);
        QVERIFY(settings->languageTips()->isVisible());
        // The answer ends the event loop with the restart code, as the running program's would.
        QTimer::singleShot(0, this, [&] { Click(settings->languageTips(), "pushButton_Yes"); });
        QCOMPARE(QApplication::exec(), Startup::kRestartExitCode);
        QCOMPARE(ConfigMgr::instance().GetCurLanguage(), LANGUAGE_EN_US);
        root.reset();

        // The restarted program reads the stored language and comes back in English.
        ConfigMgr::instance().Init();
        WindowManage again(Startup::IsEnglish(ConfigMgr::instance().GetCurLanguage()), Options());
        QVERIFY(again.loginWindow()->isVisible());
        QCOMPARE(again.mainDialog()->personalCenter()->findChild<QPushButton*>("pushButton_SystemSetting")->text(),
                 QString("Settings"));
        signIn(again);
        screenshot(again.mainDialog(), "e2e_restarted_in_english");
    }

    // The first account at work: a device playing live in a nine-pane layout, one played back from its
    // card, one's messages of a day listed.
    void useLivePlaybackAndMessages(WindowManage& root, UI_MainDlg* main) {
        main->resize(1600, 900);
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QTRY_VERIFY_WITH_TIMEOUT(UiProbe::AllTreeRows(main, {kLiveCam, kPlaybackCam, kMessageCam}), kWaitMs);
        UI_SplitDisplay* split = main->liveStack()->splitDisplay();
        QTest::mouseClick(main->liveStack()->liveBar()->findChild<QPushButton*>("pushButton_DSP9"), Qt::LeftButton);
        QCOMPARE(split->SplitCount(), 9);
        // Dragged from the tree and let go over the live area.
        QCursor::setPos(split->mapToGlobal(QPoint(split->width() / 2, split->height() / 2)));
        QTest::mousePress(UiProbe::TreeRow(main, kLiveCam), Qt::LeftButton);
        QTest::mouseRelease(UiProbe::TreeRow(main, kLiveCam), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(split->Pane(0)->GetLastIotId(), kLiveCam, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(root.liveControl()->PlayState(0), 2, kWaitMs);
        QCOMPARE(root.liveControl()->PlayIotId(0), kLiveCam);
        QTRY_VERIFY_WITH_TIMEOUT(!IotModel::instance().GetIotProperties(kLiveCam).ChannelOSDName.isEmpty(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(RememberPlayConfig::instance().GetRememberPlay().count == 9, kWaitMs);

        Click(main->menuBar(), "pushButton_Playback");
        UI_PlaybackStackWidget* playback = main->playbackStack();
        QTRY_VERIFY(playback->isVisible());
        Click(playback->Bar(), "pushButton_DateEdit");
        QTRY_VERIFY(playback->Bar()->Calendar()->isVisible());
        playback->Bar()->Calendar()->setSelectedDate(Yesterday(kPlaybackCam));
        QTest::mouseDClick(UiProbe::TreeRow(main, kPlaybackCam), Qt::LeftButton);
        QCOMPARE(playback->CurrentIot(), kPlaybackCam);
        QTRY_COMPARE_WITH_TIMEOUT(root.vodControl()->PlayState(0), 2, kWaitMs);
        QCOMPARE(root.vodControl()->PlayerDevice(0), kPlaybackCam);

        Click(main->menuBar(), "pushButton_Message");
        UI_MsgStackWidget* messages = main->msgStack();
        QTRY_VERIFY(messages->isVisible());
        QTest::mouseDClick(UiProbe::TreeRow(main, kMessageCam), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(messages->CurrentIot(), kMessageCam, kWaitMs);
        Click(messages, "pushButton_DateEdit");
        messages->calendar()->setSelectedDate(Yesterday(kMessageCam));
        QTRY_COMPARE_WITH_TIMEOUT(messages->DayKey(), kMessageCam + "+" + Yesterday(kMessageCam).toString("yyyy.MM.dd"),
                                  kWaitMs);
        // The day's answer is in the store, and the tiles show it (not the messages of the day before).
        const QString key = messages->DayKey();
        QTRY_VERIFY_WITH_TIMEOUT(!EventMsgModel::instance().GetEventMsgs(key).isEmpty(), kWaitMs);
        const QString newest = EventMsgModel::instance().GetEventMsgs(key).first().eventId;
        QTRY_VERIFY_WITH_TIMEOUT(!messages->tiles().isEmpty() && messages->tiles().first()->GetEventId() == newest,
                                 kWaitMs);
    }

    void logoutBackToTheLoginWindow() {
        WindowManage root(true, Options());
        UI_MainDlg* main = root.mainDialog();
        signIn(root);
        useLivePlaybackAndMessages(root, main);
        const QString messageKey = main->msgStack()->DayKey();
        QTRY_VERIFY_WITH_TIMEOUT(!AccountInfoModel::instance().GetAccountInfo().uid.isEmpty(), kWaitMs);
        const AccountInfo_t firstProfile = AccountInfoModel::instance().GetAccountInfo();
        openDeviceManagement(main);
        Click(main->menuBar(), "pushButton_menu");
        Click(main->personalCenter(), "pushButton_Logout");
        UI_Logout* confirm = main->personalCenter()->logoutDialog();
        QVERIFY(confirm->isVisible());
        const QStringList first = ModelIds();
        QVERIFY(first.size() > kOtherDevices);
        QVERIFY(first.contains(kLiveCam) && first.contains(kPlaybackCam) && first.contains(kMessageCam));
        QVERIFY(m_sim->clearRequests());
        Click(confirm, "ConfirmButton");
        // The window stays responsive while the cloud is told.
        QVERIFY(main->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(root.loginWindow()->isVisible(), kWaitMs);
        QVERIFY(!main->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!m_sim->requests(API_LOGOUT).isEmpty(), kWaitMs);
        for (int i = 0; i < 9; ++i) QVERIFY(main->deviceManageStack()->card(i)->isHidden());
        QVERIFY(main->deviceManageStack()->Devices().isEmpty());
        QVERIFY(IotModel::instance().GetDeviceList().isEmpty());

        // Another account signs in: nothing of the first is left in the tree, the cards or the profile.
        UiProbe::SignIn(root.loginWindow(), kOtherAccount, kOtherPassword);
        QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), kWaitMs);
        auto* nameButton = main->menuBar()->findChild<QPushButton*>("pushButton_UserInfo");
        QTRY_COMPARE_WITH_TIMEOUT(nameButton->text(), QString("Other"), kWaitMs);
        QCOMPARE(main->currentPage(), int(DisplayWidget_Live));
        QTRY_COMPARE_WITH_TIMEOUT(ModelIds().size(), kOtherDevices, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(UiProbe::AllTreeRows(main, ModelIds()), kWaitMs);
        QTest::qWait(500);  // a restore would have come with the device list

        // The live page: the first account's layout is not restored and no pane holds or plays its device.
        UI_SplitDisplay* split = main->liveStack()->splitDisplay();
        QCOMPARE(split->SplitCount(), int(UI_SplitDisplay::kStartSplitCount));
        for (int i = 0; i < 64; ++i) {
            QVERIFY2(!first.contains(split->Pane(i)->GetLastIotId()), qPrintable(QString::number(i)));
            QVERIFY2(!first.contains(root.liveControl()->PlayIotId(i)), qPrintable(QString::number(i)));
            QVERIFY(root.liveControl()->PlayState(i) != 2);
        }
        for (const RememberPlayItem_t& item : RememberPlayConfig::instance().GetRememberPlay().list)
            QVERIFY2(!first.contains(item.iot), qPrintable(item.iot));
        QVERIFY(!first.contains(main->liveIotId()));

        // The playback page shows none of its devices.
        Click(main->menuBar(), "pushButton_Playback");
        UI_PlaybackStackWidget* playback = main->playbackStack();
        QTRY_VERIFY(playback->isVisible());
        QTest::qWait(300);
        QVERIFY2(!first.contains(playback->CurrentIot()), qPrintable(playback->CurrentIot()));
        QVERIFY(!first.contains(playback->Split()->IotId()));
        QVERIFY(!first.contains(main->playbackIotId()));
        for (int player = 0; player < 2; ++player) {
            QVERIFY(!first.contains(root.vodControl()->PlayerDevice(player)));
            QVERIFY(root.vodControl()->PlayState(player) != 2);
        }

        // The message page lists none of its messages, and none are kept in memory.
        Click(main->menuBar(), "pushButton_Message");
        UI_MsgStackWidget* messages = main->msgStack();
        QTRY_VERIFY(messages->isVisible());
        QTest::qWait(300);
        QVERIFY2(!first.contains(messages->CurrentIot()), qPrintable(messages->CurrentIot()));
        QVERIFY(!first.contains(main->msgIotId()));
        QVERIFY(messages->tiles().isEmpty());
        QVERIFY(messages->emptyTips()->isVisible());
        QVERIFY(EventMsgModel::instance().GetEventMsgs(messageKey).isEmpty());

        // The cards, the device model and the profile.
        openDeviceManagement(main);
        QTRY_COMPARE_WITH_TIMEOUT(main->deviceManageStack()->Devices().size(), kOtherDevices, kWaitMs);
        for (const QString& id : ModelIds()) QVERIFY2(!first.contains(id), qPrintable(id));
        for (const DeviceTree_t& d : main->deviceManageStack()->Devices()) QVERIFY(!first.contains(d.iotId));
        for (const QString& id : first) {
            QVERIFY2(!UiProbe::TreeRow(main, id), qPrintable(id));
            QVERIFY2(IotModel::instance().GetDeviceInfo(id).iotId.isEmpty(), qPrintable(id));
            QVERIFY2(IotModel::instance().GetIotProperties(id).ChannelOSDName.isEmpty(), qPrintable(id));
        }
        const AccountInfo_t profile = AccountInfoModel::instance().GetAccountInfo();
        QCOMPARE(profile.uid, QString("20000002"));
        QCOMPARE(profile.name, QString("Other"));
        QVERIFY(profile.uid != firstProfile.uid);
        QVERIFY(profile.phone != firstProfile.phone);
        Click(main->menuBar(), "pushButton_UserInfo");
        auto* field = main->menuBar()->editUserInfo()->findChild<QLineEdit*>("lineEdit_Name");
        QTRY_COMPARE_WITH_TIMEOUT(field->text(), QString("Other"), kWaitMs);
        screenshot(main, "e2e_other_account");
    }
};

KVS_TEST_MAIN(TestE2EPersonal)
#include "tst_e2e_personal.moc"

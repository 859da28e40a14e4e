// The alarm messages as a user meets them against the local cloud: sign in, open the message page, pick
// a camera in the tree and a day in the calendar, page through the tiles, filter, mark read and delete
// with the confirmation; the marks hold when the day is fetched again.
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedWidget>

#include "BL/BL_MsgPlayControl.h"
#include "CloudSim.h"
#include "Common/ConfigMgr.h"
#include "Common/Constants.h"
#include "Common/DataPaths.h"
#include "Common/EventMsgModel.h"
#include "Common/IotModel.h"
#include "TestSupport.h"
#include "UI/Common/UI_PageWidget.h"
#include "UI/Login/UI_MainLogin.h"
#include "UI/MainWindow/DeviceTree/UI_DeviceTreeLabel.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_DeleteMsgWidget.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgStackWidget.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgTips.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgView.h"
#include "UI/MainWindow/DisplayWidget/Playback/CalendarV2.h"
#include "UI/MainWindow/UI_MainDlg.h"
#include "UI/MainWindow/UI_MenuBar.h"
#include "UiProbe.h"
#include "WindowManage/WindowManage.h"

namespace {

const QString kAccount = QStringLiteral("13800000001");
const QString kPassword = QStringLiteral("Demo@1234");
const QString kCamera = QStringLiteral("iot-cam-0001");  // an event every ten minutes, 144 a day
constexpr int kWaitMs = 30000;

QStringList TileIds(UI_MsgStackWidget* page) {
    QStringList ids;
    for (UI_MsgView* t : page->tiles()) ids << t->GetEventId();
    return ids;
}

}  // namespace

class TestE2EMessages : public QObject {
    Q_OBJECT

    CloudSimProcess m_sim;

    void click(QWidget* parent, const char* name) {
        auto* b = parent->findChild<QPushButton*>(QLatin1String(name));
        QVERIFY2(b, name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void tick(UI_MsgStackWidget* page, int index) {
        QTest::mouseClick(page->tiles().at(index)->findChild<QPushButton*>("pushButton_Check"),
                          Qt::LeftButton);
    }

private slots:
    void initTestCase() {
        QVERIFY2(m_sim.start(), qPrintable(m_sim.error()));
        qRegisterMetaType<AreaInfo_t>("AreaInfo_t");
        QDir(DataFolder()).removeRecursively();
        ConfigMgr::instance().Init();
        ConfigMgr::instance().SetLanguage(LANGUAGE_EN_US, false);
    }

    void messageRoad() {
        WindowManage root(true);
        UI_MainDlg* main = root.mainDialog();
        UiProbe::SignIn(root.loginWindow(), kAccount, kPassword);
        QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(UiProbe::TreeRow(main, kCamera), kWaitMs);

        // The message page: nothing chosen yet.
        click(main->menuBar(), "pushButton_Message");
        UI_MsgStackWidget* page = main->msgStack();
        QVERIFY(page->isVisible());
        QVERIFY(page->emptyTips()->isVisible());
        QCOMPARE(page->emptyTips()->UserStyle(), 0);

        // The camera double-clicked in the tree, then the day before dayBefore of its clock chosen in the
        // calendar.
        QTest::mouseDClick(UiProbe::TreeRow(main, kCamera), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(page->CurrentIot(), kCamera, kWaitMs);
        const QDate dayBefore = QDateTime::currentDateTimeUtc()
                                    .toTimeZone(IotModel::instance().GetDeviceTimeZone(kCamera))
                                    .date()
                                    .addDays(-2);
        const int fills = page->calls().count("SetMsgIot(" + kCamera + ")");
        click(page, "pushButton_DateEdit");
        QVERIFY(page->calendar()->isVisible());
        page->calendar()->setSelectedDate(dayBefore);  // what a click on the day's cell does
        QVERIFY(page->calendar()->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(page->calls().count("SetMsgIot(" + kCamera + ")") > fills, kWaitMs);
        QCOMPARE(page->tiles().size(), 15);
        QVERIFY(page->emptyTips()->isHidden());
        const QString key = page->DayKey();
        QCOMPARE(key, kCamera + "+" + dayBefore.toString("yyyy.MM.dd"));
        QTRY_COMPARE_WITH_TIMEOUT(EventMsgModel::instance().GetEventMsgs(key).size(), 144, kWaitMs);
        QCOMPARE(page->tiles().first()->findChild<QLabel*>("label_Time")->text(),
                 dayBefore.toString("yyyy-MM-dd") + " 23:55:00");
        QTRY_VERIFY_WITH_TIMEOUT(page->tiles().first()->HasThumbnail(), kWaitMs);
        QTest::qWait(200);
        UiProbe::SaveScreenshot(main->grab().toImage(), "e2e_messages_en");

        // Paging.
        const QStringList first = TileIds(page);
        click(page->pager(), "pushButton_Right");
        QCOMPARE(page->pager()->GetPage(), 2);
        QVERIFY(TileIds(page) != first);
        click(page->pager(), "pushButton_Left");
        QCOMPARE(TileIds(page), first);

        // Mark two read; the read filter lists exactly them, the unread one the rest.
        tick(page, 0);
        tick(page, 1);
        click(page, "pushButton_Read");
        auto* filter = page->findChild<QComboBox*>("comboBox_Type");
        filter->setCurrentIndex(1);
        QCOMPARE(TileIds(page), first.mid(0, 2));
        filter->setCurrentIndex(2);
        QCOMPARE(TileIds(page).first(), first.at(2));
        filter->setCurrentIndex(0);

        // Delete the third after the confirmation.
        tick(page, 2);
        click(page, "pushButton_Delete");
        QVERIFY(page->deleteConfirmation()->isVisible());
        UiProbe::SaveScreenshot(page->deleteConfirmation()->grab().toImage(), "e2e_messages_delete_en");
        click(page->deleteConfirmation(), "pushButton_Delete");
        QVERIFY(!TileIds(page).contains(first.at(2)));
        QCOMPARE(EventMsgModel::instance().GetEventMsgs(key).size(), 143);

        // The day fetched again: the marks are kept in the store's file and come back with it.
        const int before = page->calls().count("SetMsgIot(" + kCamera + ")");
        click(page, "pushButton_Fresh");
        QTRY_VERIFY_WITH_TIMEOUT(page->calls().count("SetMsgIot(" + kCamera + ")") > before, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(EventMsgModel::instance().GetEventMsgs(key).size(), 143, kWaitMs);
        QCOMPARE(EventMsgModel::instance().GetReadEventMsgs(key).size(), 2);
        QVERIFY(!TileIds(page).contains(first.at(2)));
        QVERIFY(!page->tiles().at(0)->ShowsUnread());
        QVERIFY(page->tiles().at(2)->ShowsUnread());

        // A mark given just before the window closes is in the file when the process would end.
        tick(page, 3);
        click(page, "pushButton_Read");
        const QString marked = page->tiles().at(3)->GetEventId();
        int readRows = -1;
        const auto savedEnd = UI_MainDlg::EndProcess();
        UI_MainDlg::EndProcess() = [&](int) {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "e2e-reader");
            db.setDatabaseName(DataFolder() + "/KVS.db");
            if (db.open()) {
                QSqlQuery q(db);
                q.prepare("SELECT COUNT(*) FROM tEventMsg WHERE event_id = ? AND is_read = 1");
                q.addBindValue(marked);
                if (q.exec() && q.next()) readRows = q.value(0).toInt();
            }
        };
        main->slot_CloseWindow();
        UI_MainDlg::EndProcess() = savedEnd;
        QSqlDatabase::removeDatabase("e2e-reader");
        QCOMPARE(readRows, 1);

        // Closing reset the page.
        QVERIFY(page->tiles().isEmpty());
        QCOMPARE(page->emptyTips()->UserStyle(), 0);
    }

    // A message whose camera uploaded the alarm's clip: the clip request of the message (as its detail
    // dialog sends it) finds the clip in the cloud and the message player plays it.
    void clipPlays() {
        QVERIFY(m_sim.setDeviceKey(
            kCamera, "events",
            QJsonArray{
                QJsonObject{{"days", QJsonArray{-1}}, {"time", "12:00:00"}, {"type", 1}, {"clip_s", 30}}}));
        WindowManage root(true);
        UI_MainDlg* main = root.mainDialog();
        UiProbe::SignIn(root.loginWindow(), kAccount, kPassword);
        QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(UiProbe::TreeRow(main, kCamera), kWaitMs);
        click(main->menuBar(), "pushButton_Message");
        UI_MsgStackWidget* page = main->msgStack();
        QTest::mouseDClick(UiProbe::TreeRow(main, kCamera), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(page->CurrentIot(), kCamera, kWaitMs);
        const QDate day = QDateTime::currentDateTimeUtc()
                              .toTimeZone(IotModel::instance().GetDeviceTimeZone(kCamera))
                              .date()
                              .addDays(-1);
        const int fills = page->calls().count("SetMsgIot(" + kCamera + ")");
        click(page, "pushButton_DateEdit");
        page->calendar()->setSelectedDate(day);
        if (page->calendar()->isVisible()) {  // the day was on the button already
            page->calendar()->hide();
            click(page, "pushButton_Fresh");
        }
        QTRY_VERIFY_WITH_TIMEOUT(page->calls().count("SetMsgIot(" + kCamera + ")") > fills, kWaitMs);
        const QVector<EventMsg_t> msgs = EventMsgModel::instance().GetEventMsgs(page->DayKey());
        QCOMPARE(msgs.size(), 1);

        page->clearCalls();
        page->slot_MsgPlayVod(kCamera, day, true, msgs.first().eventTimeUTC);
        QTRY_VERIFY_WITH_TIMEOUT(page->calls().contains("MsgVodPlayStatus(" + kCamera + ",2)"), kWaitMs);
        QVERIFY(!page->calls().contains("MsgVodEmpty(0," + kCamera + ")"));
        QVERIFY(!page->calls().contains("MsgVodPlayError"));
        QVERIFY(root.msgPlayControl()->CloudRecords(kCamera).first().fileName.endsWith("_alarm.mp4"));
        emit page->sig_MsgVodStop(0);
        QTRY_VERIFY_WITH_TIMEOUT(root.msgPlayControl()->Player()->GetPlayerState() == 0, kWaitMs);
        QVERIFY(m_sim.reset());
    }
};

KVS_TEST_MAIN(TestE2EMessages)
#include "tst_e2e_messages.moc"

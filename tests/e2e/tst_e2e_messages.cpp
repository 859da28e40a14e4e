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

#include "BL/BL_EventMsg.h"
#include "BL/BL_MsgPlayControl.h"
#include "CloudSim.h"
#include "E2ESupport.h"
#include "Common/RenderView.h"
#include "Common/ConfigMgr.h"
#include "Common/Constants.h"
#include "Common/DataPaths.h"
#include "Common/EventMsgModel.h"
#include "Common/IotModel.h"
#include "Common/RenderViewMgr.h"
#include "ShaderColour.h"
#include "FrameCode.h"
#include "TestSupport.h"
#include "UI/Common/UI_PageWidget.h"
#include "UI/Common/UI_PushButton.h"
#include "UI/Common/UrlImageWidget.h"
#include "UI/Login/UI_MainLogin.h"
#include "UI/MainWindow/DeviceTree/UI_DeviceTreeLabel.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_DeleteMsgWidget.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgStackWidget.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgTips.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgVideo.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgView.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgPlayback.h"
#include "UI/Common/CalendarV2.h"
#include "UI/MainWindow/UI_MainDlg.h"
#include "UI/MainWindow/UI_MenuBar.h"
#include "UiProbe.h"
#include "WindowManage/WindowManage.h"

namespace {

const QString kAccount = QStringLiteral("13800000001");
const QString kPassword = QStringLiteral("Demo@1234");
const QString kCamera = QStringLiteral("iot-cam-0001");  // an event every ten minutes, 144 a day
constexpr int kWaitMs = 30000;

// The media second of the day (UTC) that the message view shows, or -1.
qint64 ShownSecond() { return ShownMediaSecond(RenderViewMgr::instance().GetMsgView(0)); }

QStringList TileIds(UI_MsgStackWidget* page) {
    QStringList ids;
    for (UI_MsgView* t : page->tiles()) ids << t->GetEventId();
    return ids;
}

// The day lists that reached the message page: the event query's refresh, queued to the GUI thread after
// the composition root's own connection, so counted once the page has taken the list.
struct PageFills : QObject {
    QStringList ids;
    explicit PageFills(BL_EventMsg* bl) {
        connect(bl, &BL_EventMsg::sig_RefreshEventMsgPage, this, [this](const QString& id) { ids << id; },
                Qt::QueuedConnection);
    }
    int count(const QString& id) const { return ids.count(id); }
};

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
        E2E::StartRun(m_sim);
        if (QTest::currentTestFailed()) return;
        E2E::FreshSettings();
    }

    void messageRoad() {
        WindowManage root(true);
        UI_MainDlg* main = root.mainDialog();
        UiProbe::SignIn(root.loginWindow(), kAccount, kPassword);
        QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(UiProbe::TreeRow(main, kCamera), kWaitMs);
        PageFills fills(root.eventMsg());

        // The message page: nothing chosen yet.
        click(main->menuBar(), "pushButton_Message");
        UI_MsgStackWidget* page = main->msgStack();
        QVERIFY(page->isVisible());
        QVERIFY(page->emptyTips()->isVisible());
        QCOMPARE(page->emptyTips()->UserStyle(), int(UI_MsgTips::StyleChooseDevice));

        // The camera double-clicked in the tree, then the day before dayBefore of its clock chosen in the
        // calendar.
        QTest::mouseDClick(UiProbe::TreeRow(main, kCamera), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(page->CurrentIot(), kCamera, kWaitMs);
        const QDate dayBefore = QDateTime::currentDateTimeUtc()
                                    .toTimeZone(IotModel::instance().GetDeviceTimeZone(kCamera))
                                    .date()
                                    .addDays(-2);
        const int filled = fills.count(kCamera);
        click(page, "pushButton_DateEdit");
        QVERIFY(page->calendar()->isVisible());
        page->calendar()->setSelectedDate(dayBefore);  // what a click on the day's cell does
        QVERIFY(page->calendar()->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(fills.count(kCamera) > filled, kWaitMs);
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
        const int before = fills.count(kCamera);
        click(page, "pushButton_Fresh");
        QTRY_VERIFY_WITH_TIMEOUT(fills.count(kCamera) > before, kWaitMs);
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
        QCOMPARE(page->emptyTips()->UserStyle(), int(UI_MsgTips::StyleChooseDevice));
    }

    // A message whose camera uploaded the alarm's clip: the user opens the message's dialog from its tile,
    // plays the clip from the cloud in it and closes it, which stops the message player.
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
        PageFills fills(root.eventMsg());
        click(main->menuBar(), "pushButton_Message");
        UI_MsgStackWidget* page = main->msgStack();
        QTest::mouseDClick(UiProbe::TreeRow(main, kCamera), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(page->CurrentIot(), kCamera, kWaitMs);
        const QDate day = QDateTime::currentDateTimeUtc()
                              .toTimeZone(IotModel::instance().GetDeviceTimeZone(kCamera))
                              .date()
                              .addDays(-1);
        const int filled = fills.count(kCamera);
        click(page, "pushButton_DateEdit");
        page->calendar()->setSelectedDate(day);
        if (page->calendar()->isVisible()) {  // the day was on the button already
            page->calendar()->hide();
            click(page, "pushButton_Fresh");
        }
        QTRY_VERIFY_WITH_TIMEOUT(fills.count(kCamera) > filled, kWaitMs);
        const QVector<EventMsg_t> msgs = EventMsgModel::instance().GetEventMsgs(page->DayKey());
        QCOMPARE(msgs.size(), 1);

        // The user clicks the tile: the dialog shows the message's picture; play brings the clip.
        // The player's results, taken on this thread (they come from the player's threads).
        QStringList results;
        BL_MsgPlayControl* control = root.msgPlayControl();
        connect(control, &BL_MsgPlayControl::sig_MsgVodPlayStatus, &fills,
                [&results](const QString& id, int status) {
                    results << QStringLiteral("status %1 %2").arg(id).arg(status);
                },
                Qt::QueuedConnection);
        connect(control, &BL_MsgPlayControl::sig_MsgVodEmpty, &fills,
                [&results](int, const QString& id) { results << "empty " + id; }, Qt::QueuedConnection);
        connect(control, &BL_MsgPlayControl::sig_MsgVodPlayError, &fills,
                [&results](int, int, int, const QString&) { results << "error"; }, Qt::QueuedConnection);
        QCOMPARE(page->tiles().size(), 1);
        QTest::mouseClick(page->tiles().first(), Qt::LeftButton);
        UI_MsgVideo* dialog = page->msgVideo();
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->Picture()->isVisible());
        QCOMPARE(dialog->findChild<QLabel*>("label_4")->text(), msgs.first().eventLocalTime);
        QTest::mouseClick(dialog->findChild<UI_PushButton*>("btn_play"), Qt::LeftButton);
        QVERIFY(dialog->Pane()->isVisible());
        // The dialog shows the player's "playing" once the page has passed it on.
        QTRY_COMPARE_WITH_TIMEOUT(dialog->PlayStatus(), 2, kWaitMs);
        QVERIFY(results.contains(QStringLiteral("status %1 2").arg(kCamera)));
        QVERIFY(results.filter(QRegularExpression("^(empty|error)")).isEmpty());
        QVERIFY(root.msgPlayControl()->CloudRecords(kCamera).first().fileName.endsWith("_alarm.mp4"));
        QCOMPARE(dialog->PlayStatus(), 2);
        QCOMPARE(dialog->findChild<UI_PushButton*>("btn_play")->GetState(), int(UI_MsgVideo::kPause));

        // The pane shows the clip: frames of the event's time, in the camera's colour.
        QDateTime utc = QDateTime::fromString(msgs.first().eventTimeUTC, Qt::ISODate);
        utc.setTimeSpec(Qt::UTC);
        const qint64 eventSecond = utc.toSecsSinceEpoch() % 86400;
        qint64 shown = -1;
        QTRY_VERIFY_WITH_TIMEOUT((shown = ShownSecond()) >= 0 && (shown - eventSecond + 86400) % 86400 <= 30,
                                 kWaitMs);
        const QImage picture = RenderViewMgr::instance().GetMsgView(0)->grabPicture();
        const QColor background = picture.pixelColor(picture.width() / 2, picture.height() * 3 / 4);
        QVERIFY2(ColourDistance(background, DeviceColour(kCamera)) <= 12,
                 qPrintable(background.name() + " expected " + DeviceColour(kCamera).name()));
        UiProbe::SaveScreenshot(dialog->grab().toImage(), "e2e_messages_clip_en");

        // Closing the dialog stops the player and gives the view back.
        QTest::mouseClick(dialog->findChild<QPushButton*>("pushButton_close_2"), Qt::LeftButton);
        QVERIFY(dialog->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(root.msgPlayControl()->Player()->GetPlayerState() == 0, kWaitMs);
        QVERIFY(RenderViewMgr::instance().GetMsgView(0)->widget()->parentWidget() == nullptr);
        QVERIFY(m_sim.reset());
    }
};

KVS_TEST_MAIN(TestE2EMessages)
#include "tst_e2e_messages.moc"

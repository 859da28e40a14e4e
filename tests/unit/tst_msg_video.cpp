// The message video dialog and its video pane: the picture and texts of a message, the choice of the
// clip's source (storage card or cloud) and the refusal pages, the play, pause and mute buttons by the
// player's reports, the why-no-video texts and closing in any state.
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "Common/RenderView.h"
#include "Common/IotModel.h"
#include "Common/RenderViewMgr.h"
#include "Common/Translate.h"
#include "DeviceWorld.h"
#include "TestLanguage.h"
#include "ProductKeys.h"
#include "TestSupport.h"
#include "UI/Common/UI_PushButton.h"
#include "UI/Common/UrlImageWidget.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgPlayback.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgStackWidget.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgVideo.h"
#include "UI/Common/UI_FlowTips.h"
#include "UI/Common/UI_PlaybackTips.h"

namespace {

// The UTC and local times are set independently: passing another utc leaves the local text at
// 18:00:00, so the default 10:00 UTC fits the +08:00 device but an overridden time need not match
// the label.
EventMsg_t Message(int type = 1, const QString& utc = "2024-03-05T10:00:00Z") {
    EventMsg_t msg;
    msg.eventId = "ev-1";
    msg.eventType = type;
    msg.eventTimeUTC = utc;
    msg.eventLocalTime = "2024-03-05 18:00:00";
    msg.eventPicUrl = "https://127.0.0.1:1/none.jpg";
    return msg;
}

}  // namespace

// Each test installs a World before it makes the dialog or page, so the device "dev" is already
// known when ShowMsg looks it up.
class TestMsgVideo : public QObject {
    Q_OBJECT

    struct Rig {
        // The dialog must stay the first member: members are built in order and destroyed in
        // reverse, so the spies attach to a finished dialog and go before it does.
        UI_MsgVideo dlg;
        // The tests read the arguments by position: 0 is the device id, 1 the clip's day at the
        // device, 2 true for cloud and false for card or disk, 3 the event's UTC time.
        QSignalSpy plays{&dlg, &UI_MsgVideo::sig_MsgPlayVod};
        // The second argument is true when the sound is on and false when it is off, the reverse
        // of what the signal's name suggests.
        QSignalSpy mutes{&dlg, &UI_MsgVideo::sig_MsgVodMute};
        QSignalSpy pauses{&dlg, &UI_MsgVideo::sig_MsgVodPause};
        QSignalSpy stops{&dlg, &UI_MsgVideo::sig_MsgVodStop};
        // The lookups go by object name and their result is used unchecked, so renaming a widget
        // in the dialog means changing the name here too.
        UI_PushButton* play() { return dlg.findChild<UI_PushButton*>("btn_play"); }
        UI_PushButton* mute() { return dlg.findChild<UI_PushButton*>("btn_mute"); }
        QString text(const char* name) { return dlg.findChild<QLabel*>(name)->text(); }
        // The click goes through Qt's event handling instead of calling a slot, so a disabled play
        // button would not react to it.
        void press() { QTest::mouseClick(play(), Qt::LeftButton); }
        void close() { QTest::mouseClick(dlg.findChild<QPushButton*>("pushButton_close_2"), Qt::LeftButton); }
    };

    TestLanguage m_language;

private slots:
    // Qt Test runs no test function when initTestCase fails, so missing keys show up as one
    // failure here.
    void initTestCase() { QVERIFY(TestProductKeys::Install()); }
    // Runs before every test function and every data row. It brings back English, which the
    // literal texts below rely on, after showMessage has ended in the other language.
    void init() { QVERIFY(m_language.use(true)); }

    void showMessage() {
        Install(World());
        Rig r;
        QCOMPARE(r.dlg.windowTitle(), ProgramTitle());
        QVERIFY(r.dlg.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(r.dlg.windowModality(), Qt::ApplicationModal);
        r.dlg.ShowMsg("dev", Message(3));
        QVERIFY(r.dlg.isVisible());
        QCOMPARE(r.text("label_Title_2"), QString("Message Details"));
        QCOMPARE(r.text("label_4"), QString("2024-03-05 18:00:00"));
        // The name comes from the model instead of a literal; the check that it is not empty keeps
        // the label comparison from passing on a bare dash.
        const QString name = IotModel::instance().GetChannelShowName("dev");
        QVERIFY(!name.isEmpty());
        QCOMPARE(r.text("label_2"), name + "-" + Tr("alarm_detect_type_person"));
        QVERIFY(r.dlg.Picture()->isVisible());
        QVERIFY(r.dlg.Pane()->isHidden());
        QCOMPARE(r.dlg.Picture()->size(), QSize(848, 477));
        // kMuteOn goes with the tooltip "Audio ON": the state means that sound is heard, and it is
        // the state a newly shown message starts in.
        QCOMPARE(r.mute()->GetState(), UI_MsgVideo::kMuteOn);
        QCOMPARE(r.mute()->toolTip(), QString("Audio ON"));
        QCOMPARE(r.play()->GetState(), UI_MsgVideo::kPlay);
        QCOMPARE(r.play()->toolTip(), QString("Play"));
        QCOMPARE(r.plays.size(), 0);  // nothing plays before the button

        // An event type without a text leaves the part after the dash empty. The call also shows
        // that ShowMsg can replace the message of a dialog that is still open.
        r.dlg.ShowMsg("dev", Message(999));
        QCOMPARE(r.text("label_2"), name + "-");

        QVERIFY(m_language.use(false));
        // The title is compared only after another ShowMsg, so this covers texts set when a
        // message is shown, not a dialog that changes language by itself.
        r.dlg.ShowMsg("dev", Message());
        QCOMPARE(r.text("label_Title_2"), QString::fromUtf8("消息详情"));
    }

    // Which source a clip comes from, or why none plays.
    void source_data() {
        // The values of a row are streamed in the order of these columns and must have exactly
        // their types, which is why the enum styles are cast to int.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("owned");
        // In the rows 1 is a usable cloud, 0 one that is not activated and 3 one that is not
        // supported; only 0 makes the dialog pass over the cloud of an owned device.
        QTest::addColumn<int>("cloudStatus");
        // In the rows 1 is a usable card, 0 no card and 4 a card error. The recorder rows keep
        // this at 1 and vary the disk column instead, where 0 is usable and 4 an error.
        QTest::addColumn<int>("storage");
        QTest::addColumn<int>("disk");
        QTest::addColumn<int>("shareCloud");
        QTest::addColumn<int>("sharePlayback");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("sdSupported");
        QTest::addColumn<int>("cloud");  // 1 cloud, 0 card, -1 no clip
        QTest::addColumn<int>("style");  // the overlay's style when no clip is asked for
        QTest::newRow("camera both usable: cloud") << "cam" << 1 << 1 << 1 << 0 << 1 << 1 << 1 << true << 1 << 0;
        QTest::newRow("camera without cloud: card") << "cam" << 1 << 0 << 1 << 0 << 1 << 1 << 1 << true << 0 << 0;
        // Differs from the first row only in the kind: a camera tries the cloud first, a recorder
        // its disk first.
        QTest::newRow("recorder both usable: card") << "nvr" << 1 << 1 << 1 << 0 << 1 << 1 << 1 << true << 0 << 0;
        QTest::newRow("recorder disk error: cloud") << "nvr" << 1 << 1 << 1 << 4 << 1 << 1 << 1 << true << 1 << 0;
        // Cloud and card are both usable here, but owned 0 makes the share columns count, and both
        // are 0. The page shown names the card, the source a camera tries last.
        QTest::newRow("shared camera nothing granted") << "cam" << 0 << 1 << 1 << 0 << 0 << 0 << 1 << true
                                                       << -1 << int(UI_PlaybackTips::StyleNoCardGrant);
        QTest::newRow("camera no cloud no card")
            << "cam" << 1 << 0 << 0 << 0 << 1 << 1 << 1 << true << -1 << int(UI_PlaybackTips::StyleNoCard);
        QTest::newRow("camera card error")
            << "cam" << 1 << 0 << 4 << 0 << 1 << 1 << 1 << true << -1 << int(UI_PlaybackTips::StyleCardError);
        // The same values as "camera without cloud: card" except sdSupported, so the missing
        // support outweighs a storage value of 1.
        QTest::newRow("camera card unsupported") << "cam" << 1 << 0 << 1 << 0 << 1 << 1 << 1 << false << -1
                                                 << int(UI_PlaybackTips::StyleNotSupport);
        // Status 3 is offline. With neither cloud nor card the offline page replaces the "no card"
        // page that the same values give at status 1.
        QTest::newRow("camera offline")
            << "cam" << 1 << 0 << 0 << 0 << 1 << 1 << 3 << true << -1 << int(UI_PlaybackTips::kOfflineStyle);
        // The judges try the cloud unless it is not activated, and the card whatever the online state.
        QTest::newRow("camera cloud not supported: cloud")
            << "cam" << 1 << 3 << 1 << 0 << 1 << 1 << 1 << true << 1 << 0;
        QTest::newRow("camera offline without cloud: card")
            << "cam" << 1 << 0 << 1 << 0 << 1 << 1 << 3 << true << 0 << 0;
        // The disk fails with 4, then the cloud with 0, and the page gives the reason of the
        // cloud, the last source tried for a recorder.
        QTest::newRow("recorder without cloud, disk error")
            << "nvr" << 1 << 0 << 1 << 4 << 1 << 1 << 1 << true << -1
            << int(UI_PlaybackTips::StyleCloudNotActivated);
        QTest::newRow("shared recorder, cloud not granted")
            << "nvr" << 0 << 1 << 1 << 4 << 0 << 1 << 1 << true << -1
            << int(UI_PlaybackTips::StyleNoCloudGrant);
    }
    void source() {
        // QFETCH declares a local variable named after the column, so the names here must match
        // those in source_data.
        QFETCH(QString, kind);
        World w;
        w.kind = kind;
        QFETCH(int, owned);
        w.owned = owned;
        QFETCH(int, cloudStatus);
        w.cloudStatus = cloudStatus;
        QFETCH(int, storage);
        w.storage = storage;
        QFETCH(int, disk);
        w.disk = disk;
        QFETCH(int, shareCloud);
        w.shareCloud = shareCloud;
        QFETCH(int, sharePlayback);
        w.sharePlayback = sharePlayback;
        QFETCH(int, status);
        w.status = status;
        QFETCH(bool, sdSupported);
        w.sdSupported = sdSupported;
        QFETCH(int, cloud);
        QFETCH(int, style);
        // The world is complete before it is installed, and the dialog is made only afterwards.
        Install(w);
        Rig r;
        r.dlg.ShowMsg("dev", Message());
        r.press();
        // The picture gives way to the pane even when the clip is refused, because the refusal
        // page is drawn in the pane.
        QVERIFY(r.dlg.Picture()->isHidden());
        QVERIFY(r.dlg.Pane()->isVisible());
        QCOMPARE(r.dlg.Pane()->size(), QSize(848, 477));
        if (cloud < 0) {
            QCOMPARE(r.plays.size(), 0);
            QCOMPARE(r.dlg.Pane()->TipsStyle(), style);
            QVERIFY(r.dlg.Pane()->Tips()->isVisible());
            // A refusal leaves the button enabled so that the user can try again; only a real
            // request disables it.
            QVERIFY(r.play()->isEnabled());
            if (style == UI_PlaybackTips::kOfflineStyle) {
                // The time on the offline page is the device's, 18:07, not the event's 18:00. The
                // text is searched for the minutes only, so other words and seconds may surround
                // it.
                QCOMPARE(r.dlg.Pane()->Tips()->CurrentPage(), int(UI_PlaybackTips::PageOffline));
                QVERIFY(r.dlg.Pane()->Tips()->findChild<QLabel*>("label_offtime")->text().contains(
                    "2024-03-05 18:07"));
            }
            // The checks below hold only when a clip was asked for.
            return;
        }
        QCOMPARE(r.plays.size(), 1);
        QCOMPARE(r.plays.at(0).at(0).toString(), QString("dev"));
        QCOMPARE(r.plays.at(0).at(2).toBool(), cloud == 1);
        QCOMPARE(r.plays.at(0).at(3).toString(), Message().eventTimeUTC);
        // The button stays disabled until the player reports, so a second click cannot send a
        // second request.
        QVERIFY(!r.play()->isEnabled());
        QCOMPARE(r.dlg.Pane()->LastIotId(), QString("dev"));
        // The video view belongs to no dialog: RenderViewMgr hands it out, and the pane shows it
        // by becoming its parent.
        RenderView* view = RenderViewMgr::instance().GetMsgView(0);
        QVERIFY(view);
        QCOMPARE(view->widget()->parentWidget(), r.dlg.Pane());
        QVERIFY(r.dlg.Pane()->FlowTips() && r.dlg.Pane()->FlowTips()->isVisible());
    }

    // The clip's day is the device's: 20:00 UTC is the next day at +08:00.
    void deviceLocalDay() {
        Install(World());
        Rig r;
        // 20:00 UTC plus eight hours is 04:00 on 6 March. The default 10:00 would give 18:00 on
        // the same day and could not tell a UTC day from a local one.
        r.dlg.ShowMsg("dev", Message(1, "2024-03-05T20:00:00Z"));
        r.press();
        QCOMPARE(r.plays.size(), 1);
        QCOMPARE(r.plays.at(0).at(1).toDate(), QDate(2024, 3, 6));
    }

    void badEventTimeAsksForNothing() {
        Install(World());
        Rig r;
        r.dlg.ShowMsg("dev", Message(1, "not a time"));
        r.press();
        // Without a valid time there is no day to ask for, so the request stops in the dialog and
        // the error page appears without any player report.
        QCOMPARE(r.plays.size(), 0);
        QCOMPARE(r.dlg.Pane()->TipsStyle(), int(UI_PlaybackTips::StylePlayError));
        QVERIFY(r.play()->isEnabled());
    }

    void playerReports() {
        Install(World());
        Rig r;
        r.dlg.ShowMsg("dev", Message());
        r.press();
        r.dlg.SetPlayStatus("other", 2);  // another device's report changes nothing
        QCOMPARE(r.dlg.PlayStatus(), 0);
        QVERIFY(!r.play()->isEnabled());
        // Status 1 means still loading and keeps the button disabled; 2 means playing and enables
        // it as a pause button.
        r.dlg.SetPlayStatus("dev", 1);
        QVERIFY(!r.play()->isEnabled());
        r.dlg.SetPlayStatus("dev", 2);
        QVERIFY(r.play()->isEnabled());
        QCOMPARE(r.play()->GetState(), UI_MsgVideo::kPause);
        QCOMPARE(r.play()->toolTip(), QString("Pause"));
        r.dlg.MsgVodFirstFrameArrived();
        QVERIFY(r.dlg.Pane()->FlowTips()->isHidden());

        // Playing: the button only pauses and continues.
        r.press();
        QCOMPARE(r.pauses.size(), 1);
        QCOMPARE(r.pauses.at(0).at(0).toInt(), 0);
        QCOMPARE(r.pauses.at(0).at(1).toBool(), true);
        // The button changes its state on the click itself, without waiting for a report from the
        // player.
        QCOMPARE(r.play()->GetState(), UI_MsgVideo::kPlay);
        r.press();
        QCOMPARE(r.pauses.at(1).at(1).toBool(), false);
        // Continuing sends only a pause signal with false; the clip is not requested anew.
        QCOMPARE(r.plays.size(), 1);

        // The end: the view goes, "Vod End" shows and play (status 3) asks again.
        r.dlg.MsgVodCompletion();
        QCOMPARE(r.dlg.Pane()->TipsStyle(), int(UI_PlaybackTips::StyleEnd));
        QVERIFY(r.dlg.Pane()->LastIotId().isEmpty());
        // Qt deletes child widgets together with their parent, so the view must leave the pane
        // while the manager can still hand it out.
        QVERIFY(RenderViewMgr::instance().GetMsgView(0)->widget()->parentWidget() == nullptr);
        r.dlg.SetPlayStatus("dev", 3);
        QCOMPARE(r.play()->GetState(), UI_MsgVideo::kPlay);
        r.press();
        QCOMPARE(r.plays.size(), 2);
        QCOMPARE(RenderViewMgr::instance().GetMsgView(0)->widget()->parentWidget(), r.dlg.Pane());

        // The error arrives while the second request is still waiting for its first report, and it
        // must detach the view just as the end of a clip does.
        r.dlg.MsgVodPlayError();
        QCOMPARE(r.dlg.Pane()->TipsStyle(), int(UI_PlaybackTips::StylePlayError));
        QVERIFY(RenderViewMgr::instance().GetMsgView(0)->widget()->parentWidget() == nullptr);
    }

    void mute() {
        Install(World());
        Rig r;
        r.dlg.ShowMsg("dev", Message());
        // Muting works before anything plays, and the signal is sent all the same.
        QTest::mouseClick(r.mute(), Qt::LeftButton);
        QCOMPARE(r.mutes.size(), 1);
        QCOMPARE(r.mutes.at(0).at(1).toBool(), false);
        QCOMPARE(r.mute()->GetState(), UI_MsgVideo::kMuteOff);
        QCOMPARE(r.mute()->toolTip(), QString("Audio OFF"));
        QTest::mouseClick(r.mute(), Qt::LeftButton);
        QCOMPARE(r.mutes.at(1).at(1).toBool(), true);
        QCOMPARE(r.mute()->GetState(), UI_MsgVideo::kMuteOn);
    }

    // No recording: the why button tells the source that was tried.
    void whyNoVideo_data() {
        // The text depends on the source tried: "Vod Empty 1" for a camera's card, 2 for a
        // recorder's disk and 3 for the cloud of either kind.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("cloudStatus");
        QTest::addColumn<int>("disk");
        QTest::addColumn<QString>("text");
        QTest::newRow("camera from the cloud") << "cam" << 1 << 0 << "Vod Empty 3";
        QTest::newRow("camera from the card") << "cam" << 0 << 0 << "Vod Empty 1";
        QTest::newRow("recorder from the disk") << "nvr" << 1 << 0 << "Vod Empty 2";
        // Only the disk value differs from the row above: error 4 sends the recorder on to its
        // cloud, so the text changes from 2 to 3.
        QTest::newRow("recorder from the cloud") << "nvr" << 1 << 4 << "Vod Empty 3";
    }
    void whyNoVideo() {
        QFETCH(QString, kind);
        QFETCH(int, cloudStatus);
        QFETCH(int, disk);
        QFETCH(QString, text);
        World w;
        w.kind = kind;
        w.cloudStatus = cloudStatus;
        w.disk = disk;
        Install(w);
        Rig r;
        r.dlg.ShowMsg("dev", Message());
        r.press();
        // An empty result can only follow a request, so this first makes sure that a source was
        // chosen and not refused.
        QCOMPARE(r.plays.size(), 1);
        r.dlg.MsgVodEmpty(0, "other");  // another device's report is ignored
        QCOMPARE(r.dlg.Pane()->LastIotId(), QString("dev"));
        r.dlg.MsgVodEmpty(0, "dev");
        QCOMPARE(r.dlg.Pane()->TipsStyle(), int(UI_PlaybackTips::StyleEmpty));
        QCOMPARE(r.dlg.Pane()->Tips()->CurrentPage(), int(UI_PlaybackTips::PageVodEmpty));
        QTest::mouseClick(r.dlg.Pane()->Tips()->findChild<QPushButton*>("pushButton_Why"), Qt::LeftButton);
        QVERIFY(r.dlg.VodEmptyDialog()->isVisible());
        QCOMPARE(r.dlg.VodEmptyDialog()->findChild<QLabel*>("label_Text")->text(), Tr(qPrintable(text)));
        r.dlg.VodEmptyDialog()->hide();
    }

    void closeWhileLoading() {
        Install(World());
        Rig r;
        r.dlg.ShowMsg("dev", Message());
        // The sound is switched off first so that closing has something to restore.
        QTest::mouseClick(r.mute(), Qt::LeftButton);
        r.press();
        r.dlg.SetPlayStatus("dev", 1);
        r.close();
        QVERIFY(r.dlg.isHidden());
        // Closing sends a stop although the clip had only reached status 1, so a request still
        // loading is ended too.
        QCOMPARE(r.stops.size(), 1);
        QCOMPARE(r.stops.at(0).at(0).toInt(), 0);
        QCOMPARE(r.mutes.last().at(0).toInt(), 0);
        // Closing also sends the sound-on signal, which keeps the player in step with the button
        // the next message shows.
        QCOMPARE(r.mutes.last().at(1).toBool(), true);
        QVERIFY(RenderViewMgr::instance().GetMsgView(0)->widget()->parentWidget() == nullptr);
        QVERIFY(r.dlg.Pane()->FlowTips()->isHidden());
        // The press had disabled the button; without this reset the next message would open with a
        // play button that does nothing.
        QVERIFY(r.play()->isEnabled());
        QCOMPARE(r.dlg.PlayStatus(), 0);

        r.dlg.ShowMsg("dev", Message());
        QVERIFY(r.dlg.Picture()->isVisible());
        QVERIFY(r.dlg.Pane()->isHidden());
        QCOMPARE(r.play()->GetState(), UI_MsgVideo::kPlay);
        QCOMPARE(r.mute()->GetState(), UI_MsgVideo::kMuteOn);
        r.press();
        // One request came before closing and one after, so the reopened dialog can play again.
        QCOMPARE(r.plays.size(), 2);
    }

    // The page relays the dialog's requests, and its reset (logout, closing) closes an open dialog.
    void pageRelaysAndResetCloses() {
        Install(World());
        UI_MsgStackWidget page;
        QSignalSpy plays(&page, &UI_MsgStackWidget::sig_MsgPlayVod);
        QSignalSpy stops(&page, &UI_MsgStackWidget::sig_MsgVodStop);
        UI_MsgVideo* dlg = page.msgVideo();
        // The dialog has no parent and opens as a window of its own; the page itself is never
        // shown in this test.
        QVERIFY(dlg && !dlg->parent());
        dlg->ShowMsg("dev", Message());
        QTest::mouseClick(dlg->findChild<UI_PushButton*>("btn_play"), Qt::LeftButton);
        QCOMPARE(plays.size(), 1);
        // Player reports take the opposite way: the page receives them and passes them to the
        // dialog.
        page.MsgVodPlayStatus("dev", 2);
        QCOMPARE(dlg->PlayStatus(), 2);
        page.MsgVodCompletion();
        QCOMPARE(dlg->Pane()->TipsStyle(), int(UI_PlaybackTips::StyleEnd));
        page.ResetMsgPage();
        QVERIFY(dlg->isHidden());
        // The stop is sent even though the clip had already ended, because the dialog was still
        // open when the page was reset.
        QCOMPARE(stops.size(), 1);
        page.ResetMsgPage();  // nothing open: nothing more to stop
        QCOMPARE(stops.size(), 1);
    }
};

// The moc file is included after this because a class with Q_OBJECT is defined in this source
// file, and Qt Test finds the test slots through that generated code.
KVS_TEST_MAIN(TestMsgVideo)
#include "tst_msg_video.moc"

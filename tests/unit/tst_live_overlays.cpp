// Pane overlays and notices: state pages, loading strip, recording badge, capture reminder, full-screen
// and intercom hints. Timers are stepped by hand.
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>

#include "Common/IconPathsLivePane.h"
#include "Common/Translate.h"
#include "LogCapture.h"
#include "TestLanguage.h"
#include "TestSupport.h"
#include "UI/Common/UI_FullScreenTips.h"
#include "UI/Common/UI_LiveFlowBar.h"
#include "UI/Common/UI_LiveReminder.h"
#include "UI/MainWindow/DisplayWidget/live/UI_IntercomTips.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveLoading.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveTips.h"

namespace {

// Labels are searched before buttons, so a label wins if both carry the name. A missing child
// gives "<missing name>" instead of a null dereference, and the failed comparison then prints
// which name was not found.
QString Text(QWidget* w, const char* name) {
    if (auto* label = w->findChild<QLabel*>(name)) return label->text();
    if (auto* button = w->findChild<QPushButton*>(name)) return button->text();
    return QStringLiteral("<missing %1>").arg(name);
}

// Both button styles are compared with styleSheet() character for character, so the runs of spaces
// inside them count as much as the colours.
const QString kAccentStyle = QStringLiteral(
    "QPushButton{   color:#FFFFFF;   font-size: 14px;   background-color:#FF801F;   border-radius:2px; }");
const QString kPlainStyle = QStringLiteral(
    "QPushButton{   color:#A6FFFFFF;   font-size: 14px;   background-color:#FF1F1F1F;   border:1px solid "
    "#33FFFFFF;   border-radius:2px; }");

// Searches by QWidget, so it serves labels and buttons alike. The marker returned for a missing
// child equals none of the expected style strings.
QString Style(QWidget* w, const char* name) {
    QWidget* child = w->findChild<QWidget*>(name);
    return child ? child->styleSheet() : QStringLiteral("<missing>");
}

// A small picture on disk; returns its path.
QString WritePicture(const QString& path, QColor color) {
    // QImage::save does not create folders, so the parent folder has to exist before the picture
    // is written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The 64 by 36 size is what the reminder tests look for later. It tells this picture apart
    // from a stock one and shows that the pixmap was not scaled up to the 450 by 250 label.
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(color);
    image.save(path, "JPG");
    return path;
}

}  // namespace

// Each slot whose name ends in _data feeds rows to the slot named without that ending. Widgets are
// built inside the tests, so what passes from one test to the next is m_opened and the static
// folder opener, both reset in init().
class TestLiveOverlays : public QObject {
    Q_OBJECT

    QList<QUrl> m_opened;

private slots:
    void init() {
        m_opened.clear();
        UI_LiveReminder::SetFolderOpener([this](const QUrl& url) {
            m_opened << url;
            return true;
        });
    }
    // The opener is static and its lambda captures this, so it is cleared while the test object
    // still exists.
    void cleanupTestCase() { UI_LiveReminder::SetFolderOpener(nullptr); }

    // One row per icon path, named after the path, so that a failed run lists each bad icon rather
    // than stopping at the first.
    void iconConstantsExist_data() {
        QTest::addColumn<QString>("path");
        for (const QString& path : LivePaneIconConstants()) QTest::newRow(qPrintable(path)) << path;
    }
    void iconConstantsExist() {
        QFETCH(QString, path);
        // QPixmap does not report an error for a path it cannot load; it just stays null, so that
        // is what is tested.
        QVERIFY2(!QPixmap(path).isNull(), qPrintable(path));
    }

    // ---- state overlay ----

    void tipsStartOnIdlePage() {
        UI_LiveTips tips;
        QCOMPARE(tips.CurrentPage(), int(UI_LiveTips::PageIdle));
        // "-1" is the text before any SetIndex call. Real indexes are shown one higher, so it
        // cannot be mistaken for one of them.
        QCOMPARE(Text(&tips, "label_index"), QStringLiteral("-1"));
        QVERIFY(tips.GetIotId().isEmpty());
        QCOMPARE(tips.styleSheet(), QStringLiteral("border:none;"));
        // A QWidget subclass does not paint a style sheet background by itself unless this
        // attribute is set.
        QVERIFY(tips.testAttribute(Qt::WA_StyledBackground));
        QVERIFY(tips.findChild<QLabel*>("label_Title")->testAttribute(Qt::WA_StyledBackground));
        QVERIFY(!tips.findChild<QLabel*>("label_MaskIcon")->pixmap(Qt::ReturnByValue).isNull());
        QVERIFY(!tips.findChild<QPushButton*>("pushButton_Retry")->icon().isNull());
    }

    // The word "before" stands for a text the state must leave alone, since tipsStates() writes it
    // into the labels first. Page 0 carries the title, subtitle and button, page 1 is the idle
    // page and page 2 is the mask.
    void tipsStates_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("button");
        const QString before = QStringLiteral("before");
        QTest::newRow("0 idle") << int(UI_LiveTips::StyleIdle) << 1 << before << before << before;
        // Offline sets the title and button but not the subtitle; that line is filled separately
        // through SetOfflineTime().
        QTest::newRow("1 offline") << int(UI_LiveTips::StyleOffline) << 0 << Tr("Live Device Offline")
                                   << before << Tr("Live Refresh");
        QTest::newRow("2 play error") << int(UI_LiveTips::StylePlayError) << 0 << Tr("Live Play Error")
                                      << Tr("Live Connect Error") << Tr("Live Retry");
        QTest::newRow("3 viewer limit") << int(UI_LiveTips::StyleOverLimit) << 0 << Tr("Live Over Limit")
                                        << Tr("Live Close Other") << Tr("Live Retry");
        QTest::newRow("4 long view") << int(UI_LiveTips::StylePause) << 0 << Tr("Live pause")
                                     << Tr("Live Play too long") << Tr("Live Continue Play");
        // The empty title here is a real expectation: this state must clear the title, whereas
        // "before" would mean it was left untouched.
        QTest::newRow("5 4G pause") << int(UI_LiveTips::Style4GPause) << 0 << QString() << Tr("Live4GPause")
                                    << Tr("Live Continue Play");
        QTest::newRow("6 mask") << int(UI_LiveTips::StyleMask) << 2 << before << before << before;
        // Values outside the named states, above and below, must land on the idle page and change
        // no text.
        QTest::newRow("7 unknown") << 7 << 1 << before << before << before;
        QTest::newRow("-1 unknown") << -1 << 1 << before << before << before;
    }
    void tipsStates() {
        QFETCH(int, state);
        QFETCH(int, page);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, button);
        UI_LiveTips tips;
        // These markers must be written before SetUserStyle(), or a text that was skipped could
        // not be told from one that was set to its old value.
        tips.findChild<QLabel*>("label_Title")->setText("before");
        tips.findChild<QLabel*>("label_Tips")->setText("before");
        tips.findChild<QPushButton*>("pushButton_Retry")->setText("before");
        tips.SetUserStyle(state);
        QCOMPARE(tips.CurrentPage(), page);
        QCOMPARE(Text(&tips, "label_Title"), title);
        QCOMPARE(Text(&tips, "label_Tips"), subtitle);
        QCOMPARE(Text(&tips, "pushButton_Retry"), button);
        // The mask text starts empty and is filled only by the mask state, so for the other rows
        // it must still be empty.
        QCOMPARE(Text(&tips, "label_MaskTips"),
                 state == UI_LiveTips::StyleMask ? Tr("Live Mask") : QString());
        // isHidden() is used because the overlay is never shown here: isVisible() would be false
        // for any child, while isHidden() tells whether the button itself was hidden.
        QVERIFY(!tips.findChild<QPushButton*>("pushButton_Retry")->isHidden());
    }

    void tipsEnglishTexts_data() { TestLanguage::addRows(); }
    // The wording is spelled out in both languages. Tests that compare with Tr() of the same key
    // would still pass if the translation were wrong.
    void tipsEnglishTexts() {
        QFETCH(bool, english);
        TestLanguage language;
        // The language has to be switched before the widgets are built, because the loading strip
        // is read straight after construction with no call in between to refresh its text.
        QVERIFY(language.use(english));
        UI_LiveTips tips;
        tips.SetUserStyle(UI_LiveTips::Style4GPause);
        QCOMPARE(Text(&tips, "label_Tips"),
                 english ? QStringLiteral("Still watching?") : QString::fromUtf8("还在观看吗？"));
        tips.SetOfflineTime(QStringLiteral("2024-01-02 03:04"));
        // The offline time goes into the same label as the pause question, so it replaces that
        // text.
        QCOMPARE(Text(&tips, "label_Tips"), english ? QStringLiteral("Offline: 2024-01-02 03:04")
                                                    : QString::fromUtf8("离线时间：2024-01-02 03:04"));
        UI_LiveLoading loading;
        QCOMPARE(Text(&loading, "label"),
                 english ? QStringLiteral("Loading...") : QString::fromUtf8("加载中..."));
    }

    // Changing state does not clear the subtitle. The play error text survives the idle page and
    // shows up again under the offline title, until SetOfflineTime() overwrites it.
    void tipsSubtitlePersists() {
        UI_LiveTips tips;
        tips.SetUserStyle(UI_LiveTips::StylePlayError);
        tips.SetUserStyle(UI_LiveTips::StyleIdle);
        QCOMPARE(tips.CurrentPage(), int(UI_LiveTips::PageIdle));
        tips.SetUserStyle(UI_LiveTips::StyleOffline);
        QCOMPARE(Text(&tips, "label_Tips"), Tr("Live Connect Error"));
        tips.SetOfflineTime(QStringLiteral("2024-05-06 07:08"));
        QCOMPARE(tips.CurrentPage(), int(UI_LiveTips::PageError));
        QCOMPARE(Text(&tips, "label_Tips"), Tr("Live Offline Time:%1").arg("2024-05-06 07:08"));
    }

    // The index is zero-based and the label one-based, so 0 shows as "1" and 63 as "64".
    void tipsIndex_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("shown");
        QTest::newRow("first") << 0 << QStringLiteral("1");
        QTest::newRow("last") << 63 << QStringLiteral("64");
    }
    void tipsIndex() {
        QFETCH(int, index);
        QFETCH(QString, shown);
        UI_LiveTips tips;
        tips.SetIndex(index);
        QCOMPARE(Text(&tips, "label_Norvik"), QStringLiteral("Norvik"));
        QCOMPARE(Text(&tips, "label_index"), shown);
    }

    // Each row holds the full style sheet of one child in normal and compact form. Any change to a
    // font size or colour in the overlay has to be repeated here exactly.
    void tipsStyles_data() {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("normal");
        QTest::addColumn<QString>("compact");
        QTest::newRow("brand") << "label_Norvik"
                               << "color:#595959; border:none;font-size:18px;"
                               << "color:#595959; border:none;font-size:14px;";
        QTest::newRow("index") << "label_index"
                               << "color:#595959; border:none;font-size:18px;"
                               << "color:#595959; border:none;font-size:14px;";
        QTest::newRow("title") << "label_Title"
                               << "color:#D9FFFFFF; border:none;font-size:16px;"
                               << "color:#D9FFFFFF; border:none;font-size:12px;";
        QTest::newRow("subtitle") << "label_Tips"
                                  << "color:#A6FFFFFF; border:none;font-size:16px;"
                                  << "color:#A6FFFFFF; border:none;font-size:9px;";
        // Minimum and maximum are equal in each form, which fixes the button at 68 by 20 normally
        // and 60 by 15 when compact.
        QTest::newRow("button")
            << "pushButton_Retry"
            << "color:#A6FFFFFF;border:1px solid #33FFFFFF;border-radius:2px;font-size:14px;min-width:68px; "
               "max-width:68px;min-height:20px; max-height:20px;padding:0px;"
            << "color:#A6FFFFFF;border:1px solid #33FFFFFF;border-radius:2px;font-size:9px;min-width:60px; "
               "max-width:60px;min-height:15px; max-height:15px;padding:0px;";
        QTest::newRow("mask") << "label_MaskTips"
                              << "color:#A6FFFFFF; border:none;font-size:14px;"
                              << "color:#A6FFFFFF; border:none;font-size:10px;";
    }
    void tipsStyles() {
        QFETCH(QString, widget);
        QFETCH(QString, normal);
        QFETCH(QString, compact);
        // Kept in a named variable so that the bytes behind constData() stay valid for all three
        // Style() calls.
        const QByteArray name = widget.toLatin1();
        UI_LiveTips tips;
        QCOMPARE(Style(&tips, name.constData()), normal);
        tips.SetCompactStyle(true);
        QCOMPARE(Style(&tips, name.constData()), compact);
        // SetSmallFont(false) must undo what SetCompactStyle(true) did, so both calls work on the
        // same set of styles.
        tips.SetSmallFont(false);
        QCOMPARE(Style(&tips, name.constData()), normal);
    }

    void tipsRetryIgnoresQuickSecondClick() {
        UI_LiveTips tips;
        tips.SetUserStyle(UI_LiveTips::StylePlayError);
        QSignalSpy retry(&tips, &UI_LiveTips::sig_Retry);
        auto* button = tips.findChild<QPushButton*>("pushButton_Retry");
        // click() emits at once and no event loop runs between the two calls, so the 2000 ms block
        // cannot run out between them and the second click must be swallowed.
        button->click();
        button->click();
        QCOMPARE(retry.count(), 1);
        auto* unblock = tips.findChild<QTimer*>("retryUnblockTimer");
        QVERIFY(unblock->isActive());
        QCOMPARE(unblock->interval(), 2000);
        // Firing the timer by hand ends the block without a two second wait; the third click then
        // brings the count to 2.
        QVERIFY(TestSupport::FireTimer(unblock));
        button->click();
        QCOMPARE(retry.count(), 2);
    }

    void tipsIotId() {
        UI_LiveTips tips;
        tips.SetIotId(QStringLiteral("dev-1"));
        QCOMPARE(tips.GetIotId(), QStringLiteral("dev-1"));
        // An empty id must overwrite the stored one, not be ignored.
        tips.SetIotId(QString());
        QVERIFY(tips.GetIotId().isEmpty());
    }

    // ---- loading strip ----

    void loadingLook() {
        UI_LiveLoading loading;
        auto* label = loading.findChild<QLabel*>("label");
        QVERIFY(label);
        QCOMPARE(label->text(), Tr("Live Loading"));
        QCOMPARE(label->styleSheet(), QStringLiteral("color:#D9FFFFFF;border:none;font-size:14px;"));
        // Equal minimum and maximum fix the height of the text at 32.
        QCOMPARE(label->minimumHeight(), 32);
        QCOMPARE(label->maximumHeight(), 32);
        QCOMPARE(loading.styleSheet(), QStringLiteral("background-color:transparent; border:none;"));
    }

    // ---- recording badge ----

    void flowBarCounts_data() {
        // The hours field appears only from 3600 s on: 3599 s is 59 min 59 s and gives "59:59",
        // while 3725 s is 1 h, 2 min and 5 s and gives "01:02:05".
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "00:00";
        QTest::newRow("59 s") << 59 << "00:59";
        QTest::newRow("60 s") << 60 << "01:00";
        QTest::newRow("65 s") << 65 << "01:05";
        QTest::newRow("3599 s") << 3599 << "59:59";
        QTest::newRow("3600 s") << 3600 << "01:00:00";
        QTest::newRow("3725 s") << 3725 << "01:02:05";
    }
    void flowBarCounts() {
        QFETCH(int, ticks);
        QFETCH(QString, text);
        UI_LiveFlowBar bar;
        bar.StartCount();
        // Tick() is called directly, so an hour of recording takes no real time. The bar's own
        // timer adds nothing, as no event loop runs during the loop.
        for (int i = 0; i < ticks; ++i) bar.Tick();
        QCOMPARE(bar.Text(), text);
        QCOMPARE(bar.Elapsed(), ticks);
    }

    // Hours are padded to two digits but neither capped nor wrapped into days: 359999 s gives
    // "99:59:59" and one second more gives "100:00:00".
    void flowBarFormat_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("99 h") << 99 * 3600 + 59 * 60 + 59 << "99:59:59";
        QTest::newRow("100 h") << 100 * 3600 << "100:00:00";
    }
    void flowBarFormat() {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(UI_LiveFlowBar::FormatElapsed(seconds), text);
    }

    void flowBarPauseKeepsCount() {
        UI_LiveFlowBar bar;
        bar.StartCount();
        for (int i = 0; i < 10; ++i) bar.Tick();
        bar.SetPause(true);
        QVERIFY(!bar.IsCounting());
        bar.SetPause(false);
        QVERIFY(bar.IsCounting());
        bar.Tick();
        // Ten ticks before the pause and one after it make 11, so resuming goes on from the old
        // count. StartCount() in its place would have given "00:01".
        QCOMPARE(bar.Text(), QStringLiteral("00:11"));
    }

    void flowBarRestartAndStop() {
        UI_LiveFlowBar bar;
        QVERIFY(!bar.IsCounting());
        bar.StartCount();
        for (int i = 0; i < 42; ++i) bar.Tick();
        // Starting again while running sets the count back to zero and must reuse the timer. A
        // second timer would advance the count twice a second.
        bar.StartCount();
        QCOMPARE(bar.Text(), QStringLiteral("00:00"));
        QCOMPARE(bar.findChildren<QTimer*>().size(), 1);
        QVERIFY(bar.IsCounting());
        QCOMPARE(bar.findChild<QTimer*>()->interval(), 1000);
        bar.Tick();
        bar.Tick();
        bar.StopCount();
        QVERIFY(!bar.IsCounting());
        // Stopping leaves the last time on display; only the next StartCount() clears it.
        QCOMPARE(bar.Text(), QStringLiteral("00:02"));
        // The timer drives the count.
        bar.StartCount();
        QVERIFY(TestSupport::FireTimer(bar.findChild<QTimer*>()));
        QCOMPARE(bar.Text(), QStringLiteral("00:01"));
    }

    void flowBarLook() {
        UI_LiveFlowBar bar;
        QCOMPARE(bar.size(), QSize(94, 22));
        QCOMPARE(bar.minimumSize(), QSize(66, 22));
        QCOMPARE(bar.findChild<QLabel*>("label_Point")->size(), QSize(12, 12));
        // A radius of 6 on a 12 by 12 label rounds it into a full circle, so size and radius have
        // to change together.
        QCOMPARE(Style(&bar, "label_Point"),
                 QStringLiteral("background-color:#FF801F;border:none;border-radius:6px;"));
        QVERIFY(bar.testAttribute(Qt::WA_StyledBackground));
    }

    // ---- capture reminder ----

    void reminderSnapshotSaved() {
        const QString file = WritePicture(TestSupport::dataFolder() + "/Pics/a.jpg", Qt::red);
        UI_LiveReminder reminder;
        reminder.SetFile(file, 0);
        reminder.SetStatus(UI_LiveReminder::Reminder_PhotoSaved);
        QVERIFY(reminder.isVisible());
        QCOMPARE(Text(&reminder, "label_Title"), Tr("Live Save Success"));
        QCOMPARE(Text(&reminder, "label_Text"), Tr("Live Photo Saved"));
        QCOMPARE(Text(&reminder, "pushButton_Show"), Tr("Live Show File"));
        QCOMPARE(Style(&reminder, "pushButton_Show"), kAccentStyle);
        const QPixmap photo = reminder.findChild<QLabel*>("label_Photo")->pixmap(Qt::ReturnByValue);
        QVERIFY(!photo.isNull());
        // The pixmap keeps the size of the file, although the label that holds it is 450 by 250.
        QCOMPARE(photo.size(), QSize(64, 36));
        QVERIFY(reminder.findChild<QLabel*>("label_Duration")->isHidden());

        reminder.findChild<QPushButton*>("pushButton_Show")->click();
        // The opener is given the folder that holds the picture, not the picture itself.
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(TestSupport::dataFolder() + "/Pics")});
        QVERIFY(!reminder.isVisible());
        // The show button stops the countdown as well as hiding the window, unlike the close
        // button.
        QVERIFY(!reminder.IsHideTimerActive());
    }

    // A saved and an interrupted recording differ only in title and text. Thumbnail, duration and
    // show button must behave the same for both.
    void reminderRecordingSaved_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("saved") << int(UI_LiveReminder::Reminder_RecordSaved) << Tr("Live Save Success")
                               << Tr("Live Video Saved");
        QTest::newRow("interrupted") << int(UI_LiveReminder::Reminder_RecordInterrupted)
                                     << Tr("Live Save error") << Tr("Live Record error");
    }
    void reminderRecordingSaved() {
        QFETCH(int, status);
        QFETCH(QString, title);
        QFETCH(QString, text);
        const QString folder = TestSupport::dataFolder() + "/Vid";
        // The thumbnail is found beside the video under the same base name, b.jpg for b.mp4, so
        // the video file itself need not exist.
        WritePicture(folder + "/b.jpg", Qt::blue);
        UI_LiveReminder reminder;
        // The duration is in milliseconds: 3725000 is 3725 s, shown as "01:02:05".
        reminder.SetFile(folder + "/b.mp4", 3725000);
        reminder.SetStatus(status);
        QCOMPARE(reminder.FilePath(), folder + "/b.mp4");
        QCOMPARE(Text(&reminder, "label_Title"), title);
        QCOMPARE(Text(&reminder, "label_Text"), text);
        const QPixmap photo = reminder.findChild<QLabel*>("label_Photo")->pixmap(Qt::ReturnByValue);
        QVERIFY(!photo.isNull());
        QCOMPARE(photo.size(), QSize(64, 36));  // the thumbnail, not the failure picture
        auto* duration = reminder.findChild<QLabel*>("label_Duration");
        QCOMPARE(duration->text(), QStringLiteral("01:02:05"));
        QVERIFY(!duration->isHidden());
        // This works out to (200, 220): a 50 wide label centred across 450, with 10 left under its
        // 20 height in the 250 high picture.
        QCOMPARE(duration->pos(), QPoint(450 / 2 - 50 / 2, 250 - 10 - 20));
        reminder.findChild<QPushButton*>("pushButton_Show")->click();
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
    }

    // The folder does not exist, so there is no thumbnail to load and the failure picture takes
    // its place. The duration keeps its hours field even at zero: 9000 ms gives "00:00:09", where
    // the recording badge would show "00:09".
    void reminderInterruptedWithoutPicture() {
        UI_LiveReminder reminder;
        reminder.SetFile(TestSupport::dataFolder() + "/none/c.mp4", 9000);
        reminder.SetStatus(UI_LiveReminder::Reminder_RecordInterrupted);
        const QPixmap photo = reminder.findChild<QLabel*>("label_Photo")->pixmap(Qt::ReturnByValue);
        QVERIFY(!photo.isNull());
        // QPixmap has no comparison by content, so both sides are turned into QImage first.
        QCOMPARE(photo.toImage(), QPixmap(":/img/icon/mainWindow/play/RecordFail.png").toImage());
        QCOMPARE(Text(&reminder, "label_Duration"), QStringLiteral("00:00:09"));
    }

    // A failed snapshot has an empty text line, so the title and picture alone carry the message.
    void reminderFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("picture");
        QTest::newRow("snapshot failed") << int(UI_LiveReminder::Reminder_PhotoFailed) << QString()
                                         << ":/img/icon/mainWindow/play/PhotoFail.png";
        QTest::newRow("recording too short")
            << int(UI_LiveReminder::Reminder_RecordTooShort) << Tr("Live Record too short")
            << ":/img/icon/mainWindow/play/RecordFail.png";
    }
    void reminderFailures() {
        QFETCH(int, status);
        QFETCH(QString, text);
        QFETCH(QString, picture);
        const QString file = WritePicture(TestSupport::dataFolder() + "/Pics/ok.jpg", Qt::green);
        UI_LiveReminder reminder;
        reminder.SetFile(file, 5000);
        // A success comes first so that there is something to undo: the failure must replace its
        // picture, accent button and texts, and hide the duration label that 5000 ms had filled.
        reminder.SetStatus(UI_LiveReminder::Reminder_RecordSaved);
        reminder.SetStatus(status);
        QCOMPARE(Text(&reminder, "label_Title"), Tr("Live Save Fail"));
        QCOMPARE(Text(&reminder, "label_Text"), text);
        QCOMPARE(Text(&reminder, "pushButton_Show"), Tr("Live Close Show"));
        QCOMPARE(Style(&reminder, "pushButton_Show"), kPlainStyle);
        QCOMPARE(reminder.findChild<QLabel*>("label_Photo")->pixmap(Qt::ReturnByValue).toImage(), QPixmap(picture).toImage());
        QVERIFY(reminder.findChild<QLabel*>("label_Duration")->isHidden());
        QCOMPARE(reminder.FilePath(), file);  // a failure keeps the path of the last success
        // After a failure the same button only closes the window, even though a valid path is
        // still stored, so no folder may be opened.
        reminder.findChild<QPushButton*>("pushButton_Show")->click();
        QVERIFY(!reminder.isVisible());
        QVERIFY(m_opened.isEmpty());
    }

    // The window goes away on the sixth tick after the latest result. Without the restart, the
    // four earlier ticks would count and the second tick of the next loop would hide it.
    void reminderHidesOnSixthTick() {
        UI_LiveReminder reminder;
        reminder.SetStatus(UI_LiveReminder::Reminder_PhotoFailed);
        auto* timer = reminder.findChild<QTimer*>("hideTimer");
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        for (int i = 0; i < 4; ++i) reminder.OnHideTick();
        reminder.SetStatus(UI_LiveReminder::Reminder_PhotoSaved);  // a second result restarts the six seconds
        for (int i = 0; i < 5; ++i) reminder.OnHideTick();
        QVERIFY(reminder.isVisible());
        reminder.OnHideTick();
        QVERIFY(!reminder.isVisible());
        QVERIFY(!reminder.IsHideTimerActive());
    }

    // Closing by hand only hides the window. The countdown runs on and stops itself at the sixth
    // tick.
    void reminderCloseLeavesTimerRunning() {
        UI_LiveReminder reminder;
        reminder.SetStatus(UI_LiveReminder::Reminder_PhotoSaved);
        reminder.findChild<QPushButton*>("pushButton_close")->click();
        QVERIFY(!reminder.isVisible());
        QVERIFY(reminder.IsHideTimerActive());
        for (int i = 0; i < 6; ++i) reminder.OnHideTick();
        QVERIFY(!reminder.IsHideTimerActive());
    }

    void reminderUnknownStatus() {
        UI_LiveReminder reminder;
        reminder.SetFile(QStringLiteral("/tmp/x.jpg"), 0);
        reminder.SetStatus(UI_LiveReminder::Reminder_RecordTooShort);
        // Hidden first, so that the visibility check proves that SetStatus() shows the window even
        // for a number it does not know.
        reminder.hide();
        reminder.SetStatus(7);
        QVERIFY(reminder.isVisible());
        QCOMPARE(reminder.Status(), 7);
        // The unknown status is stored but leaves the earlier texts standing. The show button then
        // does nothing: it opens no folder, and both window and countdown carry on.
        QCOMPARE(Text(&reminder, "label_Title"), Tr("Live Save Fail"));
        QCOMPARE(Text(&reminder, "label_Text"), Tr("Live Record too short"));
        reminder.findChild<QPushButton*>("pushButton_Show")->click();
        QVERIFY(reminder.isVisible());
        QVERIFY(m_opened.isEmpty());
        QVERIFY(reminder.IsHideTimerActive());
    }

    // The path has no slash, so there is no folder to open. The click must log the path and still
    // hide the window and stop the timer.
    void reminderFileWithoutFolder() {
        UI_LiveReminder reminder;
        reminder.SetFile(QStringLiteral("a.jpg"), 0);
        reminder.SetStatus(UI_LiveReminder::Reminder_PhotoSaved);
        ErrorCapture errors;
        reminder.findChild<QPushButton*>("pushButton_Show")->click();
        QVERIFY(!reminder.isVisible());
        QVERIFY(!reminder.IsHideTimerActive());
        QVERIFY(m_opened.isEmpty());
        QVERIFY(errors.lines().join("\n").contains("Can't open the file folder, m_filePath:a.jpg"));
    }

    // The slash is at position 0, the border case next to a path without any: the folder is "/",
    // not empty, and must be opened.
    void reminderFileUnderRoot() {
        UI_LiveReminder reminder;
        reminder.SetFile(QStringLiteral("/a.jpg"), 0);
        reminder.SetStatus(UI_LiveReminder::Reminder_PhotoSaved);
        reminder.findChild<QPushButton*>("pushButton_Show")->click();
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile("/")});
    }

    void reminderWindow() {
        UI_LiveReminder reminder;
        // The mask leaves out flags that Qt or the widget may add, so only the three wanted ones
        // are compared.
        QCOMPARE(int(reminder.windowFlags() &
                     (Qt::SubWindow | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)),
                 int(Qt::SubWindow | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint));
        QCOMPARE(reminder.windowModality(), Qt::ApplicationModal);
        // Building the reminder must not show it; that is left to SetStatus().
        QVERIFY(reminder.isHidden());
        QCOMPARE(reminder.size(), QSize(500, 420));
        QCOMPARE(reminder.findChild<QLabel*>("label_Photo")->size(), QSize(450, 250));
    }

    // ---- full-screen hint ----

    void fullScreenTipsShowAndHide() {
        UI_FullScreenTips tips;
        QCOMPARE(Text(&tips, "label"), Tr("Live Exit FullScreen"));
        QVERIFY(tips.testAttribute(Qt::WA_TranslucentBackground));
        auto* timer = tips.findChild<QTimer*>("hideTimer");
        tips.ShowTips();
        QVERIFY(tips.isVisible());
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 5000);
        QVERIFY(TestSupport::FireTimer(timer));
        QVERIFY(!tips.isVisible());
        QVERIFY(timer->isActive());  // runs on until HideTips or the next show
        tips.ShowTips();
        // Shows are not counted: after two in a row, a single HideTips() hides the hint and stops
        // the timer.
        tips.ShowTips();
        QVERIFY(tips.isVisible());
        tips.HideTips();
        QVERIFY(!tips.isVisible());
        QVERIFY(!timer->isActive());
    }

    // Enter and a letter are there to check that Escape alone leaves full screen and other keys
    // keep the hint open.
    void fullScreenTipsKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("leave");
        QTest::newRow("Esc") << int(Qt::Key_Escape) << true;
        QTest::newRow("Enter") << int(Qt::Key_Return) << false;
        QTest::newRow("A") << int(Qt::Key_A) << false;
    }
    void fullScreenTipsKeys() {
        QFETCH(int, key);
        QFETCH(bool, leave);
        UI_FullScreenTips tips;
        tips.ShowTips();
        QSignalSpy spy(&tips, &UI_FullScreenTips::sig_FullScreen);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent() hands the key straight to the widget, so the test does not depend on the
        // hint having keyboard focus.
        QCoreApplication::sendEvent(&tips, &press);
        QCOMPARE(spy.count(), leave ? 1 : 0);
        // The signal's argument is the wanted full-screen state, so leaving sends false.
        if (leave) QCOMPARE(spy.at(0).at(0).toBool(), false);
        QCOMPARE(tips.isVisible(), !leave);
    }

    void fullScreenTipsEnglish() {
        TestLanguage language;
        QVERIFY(language.use(true));
        UI_FullScreenTips tips;
        QCOMPARE(Text(&tips, "label"), QStringLiteral("Press ESC to exit fullscreen"));
    }

    // ---- intercom hint ----

    void intercomTexts_data() {
        // Codes 8 and 9 share one text. The gap at 4 is on purpose: it is covered with the unknown
        // codes below.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("english");
        QTest::newRow("2") << 2 << "Intercom Failed";
        QTest::newRow("3") << 3 << "Failed to establish intercom channel";
        QTest::newRow("5") << 5 << "Failed to send audio data";
        QTest::newRow("6") << 6 << "Failed to receive audio data";
        QTest::newRow("7") << 7 << "Recorder initialization error";
        QTest::newRow("8")
            << 8 << "Insert mic or enable permission in [Settings > Privacy & Security > App Permissions]";
        QTest::newRow("9")
            << 9 << "Insert mic or enable permission in [Settings > Privacy & Security > App Permissions]";
        QTest::newRow("10") << 10 << "Failed to create audio player";
    }
    void intercomTexts() {
        QFETCH(int, code);
        QFETCH(QString, english);
        TestLanguage language;
        QVERIFY(language.use(true));
        UI_IntercomTips tips;
        tips.SetCode(code, QStringLiteral("detail"));
        // The message passed along with a known code must not appear in the hint.
        QCOMPARE(tips.Text(), english);
        QVERIFY(tips.isVisible());
    }

    // The rows lie below, inside and above the range of known codes, so a plain range check would
    // not be enough to pass.
    void intercomUnknownCodeKeepsText_data() {
        QTest::addColumn<int>("code");
        QTest::newRow("1") << 1;
        QTest::newRow("4") << 4;
        QTest::newRow("11") << 11;
    }
    void intercomUnknownCodeKeepsText() {
        QFETCH(int, code);
        UI_IntercomTips tips;
        // Sets a known text and then hides the hint, so the checks can show that an unknown code
        // brings the hint back with its old text and writes the code and message to the log.
        tips.SetError(3, QString());
        tips.hide();
        ErrorCapture errors;
        tips.SetCode(code, QStringLiteral("bad"));
        QCOMPARE(tips.Text(), Tr("LiveIntercom 3"));
        QVERIFY(tips.isVisible());
        QVERIFY(errors.lines().join("\n").contains(
            QStringLiteral("Unknown code! code:%1 message:bad").arg(code)));
    }

    // Each SetCode() adds its own one-shot timer and leaves the earlier one running. If the second
    // code came 3 s after the first, its text would stay for 2 s, not 5.
    void intercomEarlierTimerHidesLaterTip() {
        UI_IntercomTips tips;
        tips.SetCode(2, QString());
        tips.SetCode(5, QString());
        QList<QTimer*> timers = tips.findChildren<QTimer*>("hideTimer");
        QCOMPARE(timers.size(), 2);
        for (QTimer* t : timers) {
            QVERIFY(t->isActive());
            QVERIFY(t->isSingleShot());
            QCOMPARE(t->interval(), 5000);
        }
        QCOMPARE(tips.Text(), Tr("LiveIntercom 5"));
        // Children are listed in the order they were created, so first() is the timer started by
        // code 2 while the text on show belongs to code 5.
        QVERIFY(TestSupport::FireTimer(timers.first()));
        QVERIFY(!tips.isVisible());
    }

    void tipsWindows_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("full screen") << 0;
        QTest::newRow("intercom") << 1;
    }
    // Both hints share window flags, frame and text style and differ only in size, so one test
    // handles them through a QWidget pointer.
    void tipsWindows() {
        QFETCH(int, which);
        std::unique_ptr<QWidget> w;
        if (which == 0)
            w.reset(new UI_FullScreenTips);
        else
            w.reset(new UI_IntercomTips);
        const Qt::WindowFlags wanted = Qt::SubWindow | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
        QCOMPARE(int(w->windowFlags() & wanted), int(wanted));
        QCOMPARE(
            w->styleSheet(),
            QStringLiteral("background-color:rgba(0,0,0,0.4);border:1px solid #333333;border-radius:2px;"));
        QCOMPARE(Style(w.get(), "label"), QStringLiteral("color:#FFFFFF;font-size:22px;border:none;"));
        QCOMPARE(w->size(), which == 0 ? QSize(386, 72) : QSize(388, 82));
    }
};

// Q_OBJECT is used inside a .cpp file, so the generated .moc has to be included here, after the
// class is complete.
KVS_TEST_MAIN(TestLiveOverlays)
#include "tst_live_overlays.moc"

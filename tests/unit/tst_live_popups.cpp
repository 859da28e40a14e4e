// The live pop-ups: the stream-quality chooser, the one-key alarm confirmation and the
// cannot-play notice.
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "TestLanguage.h"
#include "TestSupport.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LivePlayExistTips.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveResolution.h"
#include "UI/MainWindow/DisplayWidget/live/UI_OneKeyAlarm.h"

namespace {

// Checks the three live pop-ups from outside: window flags, texts of child widgets found by object
// name, and the signals sent when a button is clicked. Tests of translated texts choose the
// language before they build the pop-up, and that order has to stay, as the texts are read without
// any later refresh by the test. Closing tests reuse one object for two rounds where it matters
// that it can be shown again. The chosen quality is read back from the raw data of the recorded
// QVariant, which holds a ResolutionType only because that type is registered before the first spy
// is built.
ResolutionType TypeOf(const QVariant& v) { return *static_cast<const ResolutionType*>(v.constData()); }

// Masks with the wanted flags and compares with the whole set, so all of them must be present
// while additional flags are allowed. A plain non-zero test would pass with just one of them.
bool HasFlags(const QWidget& w, Qt::WindowFlags flags) { return (w.windowFlags() & flags) == flags; }

}  // namespace

class TestLivePopups : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. QSignalSpy can store an argument only if its type is known to
    // the meta-type system, so without this the quality signal's value could not be recorded.
    void initTestCase() { qRegisterMetaType<ResolutionType>("ResolutionType"); }

    // The width of the pop-up is that of its wider button and must stay between 45 and 70. The
    // flag value is 9 for a popup plus 2048 for no frame, which gives 2057.
    void resolutionLooks() {
        UI_LiveResolution popup;
        QCOMPARE(int(Qt::Popup | Qt::FramelessWindowHint), 2057);
        QVERIFY(HasFlags(popup, Qt::Popup | Qt::FramelessWindowHint));
        QVERIFY(popup.testAttribute(Qt::WA_TranslucentBackground));
        auto* sq = popup.findChild<QPushButton*>("pushButton_SQ");
        auto* hq = popup.findChild<QPushButton*>("pushButton_HQ");
        QVERIFY(sq && hq);
        QVERIFY(sq->styleSheet().contains("border-top-left-radius:4px"));
        QVERIFY(hq->styleSheet().contains("border-bottom-left-radius:4px"));
        QCOMPARE(popup.GetMaxWidth(), qMax(sq->width(), hq->width()));
        QCOMPARE(popup.GetWidth(), popup.GetMaxWidth());
        QVERIFY(popup.GetMaxWidth() >= 45 && popup.GetMaxWidth() <= 70);
        popup.show();
        // The buttons get their final positions from the layout once the window is shown, so their
        // order is compared only after this.
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        QCOMPARE(sq->y() < hq->y(), true);  // high definition on top
        QCOMPARE(popup.GetMaxWidth(), qMax(sq->width(), hq->width()));
        popup.hide();
    }

    void resolutionTexts_data() { TestLanguage::addRows(); }
    // The button texts show which is which: pushButton_SQ is high definition and pushButton_HQ is
    // standard, the reverse of what the names suggest.
    void resolutionTexts() {
        QFETCH(bool, english);
        TestLanguage lang;
        QVERIFY(lang.use(english));
        UI_LiveResolution popup;
        QCOMPARE(popup.findChild<QPushButton*>("pushButton_SQ")->text(),
                 english ? QStringLiteral("HD") : QStringLiteral("超清画质"));
        QCOMPARE(popup.findChild<QPushButton*>("pushButton_HQ")->text(),
                 english ? QStringLiteral("SD") : QStringLiteral("流畅画质"));
    }

    // The values are those the live pane takes as its resolution: 0 for high and 1 for standard
    // definition.
    void resolutionChoice_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("value");
        QTest::newRow("high definition") << "pushButton_SQ" << 0;
        QTest::newRow("standard definition") << "pushButton_HQ" << 1;
    }
    // Each click must both emit the choice and hide the pop-up. The pop-up does not filter out a
    // repeated choice, so two rounds give two signals with the same value.
    void resolutionChoice() {
        QFETCH(QString, name);
        QFETCH(int, value);
        UI_LiveResolution popup;
        QSignalSpy chosen(&popup, &UI_LiveResolution::sig_ChangeResolution);
        for (int round = 0; round < 2; ++round) {  // the active quality again still emits
            popup.show();
            QTest::mouseClick(popup.findChild<QPushButton*>(name), Qt::LeftButton);
            QVERIFY(!popup.isVisible());
        }
        QCOMPARE(chosen.count(), 2);
        QCOMPARE(TypeOf(chosen.at(0).at(0)), ResolutionType(value));
        QCOMPARE(TypeOf(chosen.at(1).at(0)), ResolutionType(value));
    }

    // A click elsewhere must close the pop-up without choosing a quality. The pop-up starts at
    // (10, 10) and is at most 70 wide and 64 high, so it cannot cover the other window at (600,
    // 400).
    void resolutionOutsideClickCloses() {
        QWidget other;
        other.setGeometry(600, 400, 200, 200);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        UI_LiveResolution popup;
        QSignalSpy chosen(&popup, &UI_LiveResolution::sig_ChangeResolution);
        popup.setFixedSize(popup.GetMaxWidth(), 64);
        popup.move(10, 10);
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        QCOMPARE(QApplication::activePopupWidget(), &popup);
        // The click goes to the window handle, not the widget, so it passes through Qt's normal
        // window event handling, where an open popup is closed. A click sent straight to the
        // widget would skip that step.
        QTest::mouseClick(other.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        // The closing may need the event loop, so this polls for it and does not check just once.
        QTRY_VERIFY(!popup.isVisible());
        QCOMPARE(chosen.count(), 0);
    }

    void alarmLooks_data() { TestLanguage::addRows(); }
    // The flag value is 1 for a window plus 2048 for no frame, or 2049. The English content must
    // have exactly two lines, and both languages must name the duration of 16 seconds.
    void alarmLooks() {
        QFETCH(bool, english);
        TestLanguage lang;
        QVERIFY(lang.use(english));
        UI_OneKeyAlarm dialog;
        QCOMPARE(int(Qt::Window | Qt::FramelessWindowHint), 2049);
        QVERIFY(HasFlags(dialog, Qt::Window | Qt::FramelessWindowHint));
        QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
        QVERIFY(dialog.testAttribute(Qt::WA_StyledBackground));
        QCOMPARE(dialog.minimumSize(), QSize(412, 187));
        const QString content = dialog.findChild<QLabel*>("label_Content")->text();
        if (english) {
            QCOMPARE(dialog.findChild<QLabel*>("label_Title")->text(), QStringLiteral("Manual Alarm"));
            QCOMPARE(dialog.findChild<QPushButton*>("pushButton_Ok")->text(), QStringLiteral("Alarm"));
            QCOMPARE(dialog.findChild<QPushButton*>("pushButton_Cancel")->text(), QStringLiteral("Cancel"));
            QCOMPARE(content.split('\n').size(), 2);
            QVERIFY(content.startsWith("1. Manual alarm siren"));
            QVERIFY(content.contains("16 seconds"));
        } else {
            QCOMPARE(dialog.findChild<QLabel*>("label_Title")->text(), QString::fromUtf8("手动报警"));
            QCOMPARE(dialog.findChild<QPushButton*>("pushButton_Ok")->text(), QString::fromUtf8("报警"));
            QCOMPARE(dialog.findChild<QPushButton*>("pushButton_Cancel")->text(), QString::fromUtf8("取消"));
            QVERIFY(
                content.startsWith(QString::fromUtf8("1. 手动报警将开启设备警笛并闪烁白光，全程持续16秒")));
        }
    }

    // way: 0 close button, 1 cancel button, 2 window close request, 3 ok button
    void alarmClosing_data() {
        QTest::addColumn<int>("way");
        QTest::addColumn<int>("emitted");
        QTest::newRow("close button") << 0 << 0;
        QTest::newRow("cancel") << 1 << 0;
        QTest::newRow("close request") << 2 << 0;
        QTest::newRow("ok") << 3 << 1;
    }
    // Of the four ways to close the dialog only the ok button confirms the alarm. The second round
    // shows that closing merely hides the dialog and that it works again afterwards.
    void alarmClosing() {
        QFETCH(int, way);
        QFETCH(int, emitted);
        UI_OneKeyAlarm dialog;
        QSignalSpy confirmed(&dialog, &UI_OneKeyAlarm::sig_OneKeyAlarm);
        for (int round = 1; round <= 2; ++round) {
            dialog.show();
            QVERIFY(dialog.isVisible());
            switch (way) {
                case 0:
                    QTest::mouseClick(dialog.findChild<QPushButton*>("pushButton_Close"), Qt::LeftButton);
                    break;
                case 1:
                    QTest::mouseClick(dialog.findChild<QPushButton*>("pushButton_Cancel"), Qt::LeftButton);
                    break;
                case 2:
                    dialog.close();
                    break;
                default:
                    QTest::mouseClick(dialog.findChild<QPushButton*>("pushButton_Ok"), Qt::LeftButton);
                    break;
            }
            QVERIFY(!dialog.isVisible());
            // The count grows with the rounds: ok gives 1 and then 2, while the other ways stay at
            // 0. A signal sent twice per click would fail in the first round.
            QCOMPARE(confirmed.count(), emitted * round);
        }
    }

    // The flag value is 18 for a sub-window plus 2048 for no frame, or 2066. The title is compared
    // with the translated key, so the test holds for whichever language is loaded.
    void playExistLooks() {
        UI_LivePlayExistTips tips;
        QCOMPARE(int(Qt::SubWindow | Qt::FramelessWindowHint), 2066);
        QVERIFY(HasFlags(tips, Qt::SubWindow | Qt::FramelessWindowHint));
        QCOMPARE(tips.windowModality(), Qt::ApplicationModal);
        QCOMPARE(tips.minimumSize(), QSize(480, 176));
        QVERIFY(!tips.isVisible());
        QCOMPARE(tips.findChild<QLabel*>("label_Title")->text(), QObject::tr("Live Iot playing Title"));
    }

    // Each step sets a variant; the texts are those of the last variant 0 or 1.
    void playExistVariants_data() {
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("constructed") << QList<int>{} << true << "Playing"
                                     << "Device is currently playing";
        QTest::newRow("no free pane")
            << QList<int>{UI_LivePlayExistTips::VariantNoFreePane} << true << "Failed to play"
            << "Insufficient window resources. Close some windows to continue.";
        QTest::newRow("2 keeps no free pane")
            << QList<int>{UI_LivePlayExistTips::VariantNoFreePane, 2} << true << "Failed to play"
            << "Insufficient window resources. Close some windows to continue.";
        QTest::newRow("back to playing") << QList<int>{UI_LivePlayExistTips::VariantNoFreePane,
                                                       UI_LivePlayExistTips::VariantAlreadyPlaying}
                                         << true << "Playing"
                                         << "Device is currently playing";
        QTest::newRow("Chinese, -1 keeps playing")
            << QList<int>{UI_LivePlayExistTips::VariantAlreadyPlaying, -1} << false << "正在播放"
            << "设备正在播放";
    }
    // The language is loaded before the notice is built, and the steps are then applied in order,
    // so the texts depend on the last valid step. With no steps, the notice must already show the
    // playing texts.
    void playExistVariants() {
        QFETCH(QList<int>, steps);
        QFETCH(bool, english);
        QFETCH(QString, title);
        QFETCH(QString, text);
        TestLanguage lang;
        QVERIFY(lang.use(english));
        UI_LivePlayExistTips tips;
        for (int v : steps) tips.SetUserStyle(v);
        QCOMPARE(tips.findChild<QLabel*>("label_Title")->text(), title);
        QCOMPARE(tips.findChild<QLabel*>("label_Tips")->text(), text);
        QVERIFY(!tips.isVisible());  // setting a variant never shows it
        QCOMPARE(tips.findChild<QPushButton*>("pushButton_ok")->text(),
                 english ? QStringLiteral("Close") : QObject::tr("Live Close Show"));
    }

    void playExistButtonsHide_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("close") << "pushButton_close";
        QTest::newRow("ok") << "pushButton_ok";
    }
    // Both buttons do the same, and hiding is all that is expected of them.
    void playExistButtonsHide() {
        QFETCH(QString, name);
        UI_LivePlayExistTips tips;
        tips.show();
        QVERIFY(tips.isVisible());
        QTest::mouseClick(tips.findChild<QPushButton*>(name), Qt::LeftButton);
        QVERIFY(!tips.isVisible());
    }
};

KVS_TEST_MAIN(TestLivePopups)
#include "tst_live_popups.moc"

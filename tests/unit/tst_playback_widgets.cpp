// The playback page's small widgets: speed chooser, pane notices, why-no-video dialog, pane state overlay
// and the recording calendar.
#include <QImage>
#include <QSet>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>

#include "Common/ConfigMgr.h"
#include "Common/IconPathsPlayback.h"
#include "Common/Translate.h"
#include "TestLanguage.h"
#include "TestSupport.h"
#include "UI/Common/CalendarV2.h"
#include "UI/Common/UI_FlowTips.h"
#include "UI/Common/UI_PlaybackTips.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_PlaybackSpeed.h"

namespace {

// Labels are searched before buttons, at any depth below w. A name that matches neither gives a
// text such as "<missing btn1>", so a comparison fails with the missing name in its message
// instead of crashing on a null pointer.
QString Text(QWidget* w, const char* name) {
    if (auto* label = w->findChild<QLabel*>(name)) return label->text();
    if (auto* button = w->findChild<QPushButton*>(name)) return button->text();
    return QStringLiteral("<missing %1>").arg(name);
}

// isHidden() reports the child's own hidden state, so this works on widgets that were never shown;
// isVisible() would be false for all of their children. A missing child counts as not shown.
bool Shown(QWidget* w, const char* name) {
    QWidget* child = w->findChild<QWidget*>(name);
    return child && !child->isHidden();
}

// The order of the result comes from this name list, fastest button first, and not from the
// layout. btn8 is 16 x, btn4 is 1 x and btn1 is 1/8 x, so hidden buttons simply leave gaps at
// either end.
QStringList ShownSpeeds(UI_PlaybackSpeed& chooser) {
    QStringList texts;
    for (const char* name : {"btn8", "btn7", "btn6", "btn5", "btn4", "btn3", "btn2", "btn1"})
        if (Shown(&chooser, name)) texts << Text(&chooser, name);
    return texts;
}

// The named child must exist, because its pointer is used without a check.
QString Style(QWidget* w, const char* name) { return w->findChild<QWidget*>(name)->styleSheet(); }

}  // namespace

// Expected texts are the English ones selected in initTestCase(). Qt Test runs the slots in the
// order they are declared, and calendarLanguage() comes last because it changes the language in
// the shared ConfigMgr and does not set it back.
class TestPlaybackWidgets : public QObject {
    Q_OBJECT

    TestLanguage m_language;

private slots:
    // Runs once before all other slots. If the check here fails, Qt Test runs none of the tests,
    // which keeps a language problem from showing up as many wrong texts.
    void initTestCase() {
        ConfigMgr::instance().Init();
        QVERIFY(m_language.use(true));
    }

    void iconsAreDrawn_data() {
        QTest::addColumn<QString>("path");
        // Cutting the first 29 characters keeps the row names short. The whole path still travels
        // as the row's data and appears in the failure messages.
        for (const QString& p : PlaybackIconPaths()) QTest::newRow(qPrintable(p.mid(29))) << p;
    }
    void iconsAreDrawn() {
        QFETCH(QString, path);
        // An unreadable path gives a null image, and converting a null image gives a null image
        // again, so one check after the conversion covers both steps.
        const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!image.isNull(), qPrintable(path));
        // Fully transparent pixels are left out, so a blank picture gives 0 colours and a single
        // flat fill gives 1; both fail the check for at least 2. QRgb includes alpha, so the
        // half-transparent edge pixels of a one-colour drawing count as further colours.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0) colours.insert(image.pixel(x, y));
        QVERIFY2(colours.size() >= 2, qPrintable(path));
    }

    void speedButtonsEmitTheirSpeed() {
        UI_PlaybackSpeed chooser;
        QVERIFY(chooser.windowFlags() & Qt::Popup);
        // The spy has to exist before the first click, since it records signals from its creation
        // on.
        QSignalSpy spy(&chooser, &UI_PlaybackSpeed::sig_ChangeSpeed);
        chooser.show();
        QTest::mouseClick(chooser.findChild<QPushButton*>("btn1"), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toDouble(), 0.125);
        QVERIFY(chooser.isVisible());  // the bar hides it, not the chooser
        // The same chooser is clicked a second time without being shown again, which works because
        // a click leaves it open. The slowest and the fastest button are the two ends of the
        // range.
        QTest::mouseClick(chooser.findChild<QPushButton*>("btn8"), Qt::LeftButton);
        QCOMPARE(spy.at(1).at(0).toDouble(), 16.0);
    }

    // One chooser goes through both sources, so the second half also proves that SetCloud(true)
    // undoes what SetCloud(false) did to the buttons.
    void sourceChoosesTheOfferedSpeeds() {
        UI_PlaybackSpeed chooser;
        chooser.SetCloud(false);
        QCOMPARE(ShownSpeeds(chooser), QStringList({"8 x", "4 x", "2 x", "1 x"}));
        // The rounded corners belong to the ends of the visible column. With four speeds the
        // column runs from btn7 (8 x) down to btn4 (1 x), so these two carry the top and bottom
        // radius.
        QVERIFY(Style(&chooser, "btn7").contains("border-top-left-radius"));
        QVERIFY(Style(&chooser, "btn4").contains("border-bottom-left-radius"));
        chooser.SetCloud(true);
        QCOMPARE(ShownSpeeds(chooser),
                 QStringList({"16 x", "8 x", "4 x", "2 x", "1 x", "1/2 x", "1/4 x", "1/8 x"}));
        // With all eight speeds btn7 and btn4 sit inside the column. A radius left over from the
        // short list would show as notches between neighbouring buttons.
        QVERIFY(!Style(&chooser, "btn7").contains("radius"));
        QVERIFY(!Style(&chooser, "btn4").contains("radius"));
    }

    // An empty list in the last column means that no signal may be sent at all, which differs from
    // a signal carrying 1.0.
    void reappliedSpeedIsLimitedBySource_data() {
        QTest::addColumn<bool>("all");
        QTest::addColumn<double>("speed");
        QTest::addColumn<QVariantList>("emitted");
        // The card offers 1 x to 8 x, so a speed beyond either end is moved to that end: 16
        // becomes 8, and 0.25 in the next row becomes 1.
        QTest::newRow("card 16") << false << 16.0 << QVariantList{8.0};
        QTest::newRow("card 1/4") << false << 0.25 << QVariantList{1.0};
        QTest::newRow("card 4") << false << 4.0 << QVariantList{4.0};
        // 3 lies inside the card's range but has no button. The card source then stays silent,
        // while the cloud source in the next row goes back to 1 x.
        QTest::newRow("card 3") << false << 3.0 << QVariantList{};
        QTest::newRow("cloud 3") << true << 3.0 << QVariantList{1.0};
        QTest::newRow("cloud 1/8") << true << 0.125 << QVariantList{0.125};
        QTest::newRow("cloud 16") << true << 16.0 << QVariantList{16.0};
    }
    void reappliedSpeedIsLimitedBySource() {
        QFETCH(bool, all);
        QFETCH(double, speed);
        QFETCH(QVariantList, emitted);
        UI_PlaybackSpeed chooser;
        QSignalSpy spy(&chooser, &UI_PlaybackSpeed::sig_ChangeSpeed);
        chooser.SetSpeed(all, speed);
        // Collecting every emission checks the number of signals as well as their values, so a
        // duplicate signal would fail too.
        QVariantList got;
        for (const auto& args : spy) got << args.at(0);
        QCOMPARE(got, emitted);
    }

    // The styles are applied one after another to the same object, so each step must also undo
    // what the step before it hid or changed.
    void flowTipsStyles() {
        UI_FlowTips tips;
        auto* stack = tips.findChild<QStackedWidget*>("stackedWidget");
        QCOMPARE(tips.GetUserStyle(), int(UI_FlowTips::_FlowLoading));
        QCOMPARE(stack->currentIndex(), 0);
        QCOMPARE(Text(&tips, "label_Loading"), QStringLiteral("Loading..."));

        tips.SetUserStyle(UI_FlowTips::_FlowVodPause);
        QCOMPARE(stack->currentIndex(), 1);
        QCOMPARE(Text(&tips, "label_Title"), QStringLiteral("Video Paused"));
        QCOMPARE(Text(&tips, "label_Pause"), QStringLiteral("You have been watching for a long time"));
        QVERIFY(Shown(&tips, "label_Pause"));
        QCOMPARE(Text(&tips, "pushButton_Continue"), QStringLiteral("Play"));
        tips.SetUserStyle(UI_FlowTips::_FlowVod4GPause);
        QCOMPARE(Text(&tips, "label_Title"), QStringLiteral("Still watching?"));
        QVERIFY(!Shown(&tips, "label_Pause"));
        // Going back to the pause style checks that label_Pause, hidden by the style before, is
        // shown again.
        tips.SetUserStyle(UI_FlowTips::_FlowVodPause);
        QVERIFY(Shown(&tips, "label_Pause"));
        tips.SetUserStyle(UI_FlowTips::_FlowSeekOverRange);
        QCOMPARE(Text(&tips, "label_Title"), QStringLiteral("No video at the current time"));
        QVERIFY(!Shown(&tips, "pushButton_Continue"));
        // 7 is no style the widget accepts. The call is ignored and the last valid style stays in
        // force.
        tips.SetUserStyle(7);
        QCOMPARE(tips.GetUserStyle(), int(UI_FlowTips::_FlowSeekOverRange));
    }

    // One button serves two purposes, and the current style decides which signal a click sends:
    // after the end it asks for a reload, in a pause it asks to continue.
    void flowTipsButton() {
        UI_FlowTips tips;
        tips.show();
        QSignalSpy cont(&tips, &UI_FlowTips::sig_ContinuePlay);
        QSignalSpy reload(&tips, &UI_FlowTips::sig_RefreshVod);
        tips.SetUserStyle(UI_FlowTips::_FlowVodEnd);
        QCOMPARE(Text(&tips, "pushButton_Continue"), QStringLiteral("Play Again"));
        QTest::mouseClick(tips.findChild<QPushButton*>("pushButton_Continue"), Qt::LeftButton);
        QCOMPARE(reload.count(), 1);
        QCOMPARE(cont.count(), 0);
        // Play Again also resets the notice to its loading style and hides it, so the next time it
        // appears it does not offer the finished video again.
        QCOMPARE(tips.GetUserStyle(), int(UI_FlowTips::_FlowLoading));
        QVERIFY(tips.isHidden());
        tips.SetUserStyle(UI_FlowTips::_FlowVod4GPause);
        // The first click hid the widget, so it is shown again before the second one.
        tips.show();
        QTest::mouseClick(tips.findChild<QPushButton*>("pushButton_Continue"), Qt::LeftButton);
        QCOMPARE(cont.count(), 1);
        // Continuing leaves the style as it was, unlike Play Again.
        QCOMPARE(tips.GetUserStyle(), int(UI_FlowTips::_FlowVod4GPause));
    }

    // The title is the same for all cases; the style number changes the advice in label_Text.
    // Styles 2 and 5 both speak of the HDD, and style 0 of the SD card.
    void vodEmptyTexts() {
        UI_VodEmpty dialog;
        QCOMPARE(dialog.size(), QSize(480, 240));
        QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
        QCOMPARE(Text(&dialog, "label_Title"), QStringLiteral("No Video Available"));
        dialog.SetEmptyStyle(2);
        QVERIFY(Text(&dialog, "label_Text").contains("HDD"));
        dialog.SetEmptyStyle(5);
        QVERIFY(Text(&dialog, "label_Text").contains("HDD"));
        dialog.SetEmptyStyle(1);
        // The check runs across the line break, so it fixes the heading and the start of the first
        // numbered item together.
        QVERIFY(Text(&dialog, "label_Text").startsWith("Try the following solutions:\n1. No event"));
        dialog.SetEmptyStyle(0);
        QVERIFY(Text(&dialog, "label_Text").contains("SD card"));
        dialog.show();
        QTest::mouseClick(dialog.findChild<QPushButton*>("pushButton_OK"), Qt::LeftButton);
        QVERIFY(dialog.isHidden());
    }

    // Each row gives a style with the title, hint and button text it must produce. Styles that
    // depend on the earlier state of the overlay are left to overlayPagesAndButtons().
    void overlayStyles_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("tips");
        QTest::addColumn<QString>("button");  // empty: hidden
        QTest::newRow("0") << int(UI_PlaybackTips::StyleChooseDevice) << "Please select a device"
                           << ""
                           << "";
        QTest::newRow("1") << int(UI_PlaybackTips::StyleNoCloudGrant)
                           << "No cloud recording playback permission"
                           << "Contact the sharer to share in the Pellox App"
                           << "";
        QTest::newRow("2") << int(UI_PlaybackTips::StyleCloudNotActivated) << "Cloud Storage Not Activated"
                           << "Please activate cloud storage on the Pellox APP and try again"
                           << "Try Again";
        // This title is expected with no-break spaces (0xA0) between its words, which keep a label
        // from wrapping there. QString compares character by character, so ordinary spaces would
        // not match.
        QTest::newRow("3") << int(UI_PlaybackTips::StyleCloudNotSupported)
                           << QString("This device does not support cloud storage").replace(' ', QChar(0xA0))
                           << ""
                           << "";
        QTest::newRow("5") << int(UI_PlaybackTips::StylePlayError) << "Failed to play"
                           << "Check your network connection or refresh the device list"
                           << "";
        QTest::newRow("8") << int(UI_PlaybackTips::StyleEnd) << "Video Ended"
                           << ""
                           << "Play Again";
        QTest::newRow("11") << int(UI_PlaybackTips::StyleNoCard) << "No SD card"
                            << "Insert the SD card and format it on the Pellox App and try again"
                            << "Try Again";
        QTest::newRow("13") << int(UI_PlaybackTips::StyleCardFormatting) << "Formatting SD Card"
                            << "Check the SD card status on the Pellox App and try again"
                            << "Try Again";
        QTest::newRow("16") << int(UI_PlaybackTips::StyleNoDisk) << "No HDD"
                            << "Insert the HDD and format it on the Pellox App and try again"
                            << "";
        QTest::newRow("17") << int(UI_PlaybackTips::StyleDiskError) << "HDD Error"
                            << "Check the HDD status on the Pellox App and try again"
                            << "";
    }
    void overlayStyles() {
        QFETCH(int, style);
        QFETCH(QString, title);
        QFETCH(QString, tips);
        QFETCH(QString, button);
        // A new overlay for each row keeps texts and buttons of an earlier style from making a row
        // pass.
        UI_PlaybackTips overlay;
        overlay.SetUserStyle(style);
        QCOMPARE(overlay.CurrentPage(), 0);
        QCOMPARE(Text(&overlay, "label_Text"), title);
        QCOMPARE(Text(&overlay, "label_Tips"), tips);
        QCOMPARE(Shown(&overlay, "pushButton_Retry"), !button.isEmpty());
        // The text of a hidden button is left unchecked, since nobody sees it.
        if (!button.isEmpty()) QCOMPARE(Text(&overlay, "pushButton_Retry"), button);
    }

    // This test depends on the order of its steps: one overlay is kept throughout, and several
    // checks look for what a style leaves unchanged from the one before.
    void overlayPagesAndButtons() {
        UI_PlaybackTips overlay;
        overlay.show();
        QSignalSpy refresh(&overlay, &UI_PlaybackTips::sig_Refresh);
        QSignalSpy why(&overlay, &UI_PlaybackTips::sig_VodEmptyTips);
        auto* retry = overlay.findChild<QPushButton*>("pushButton_Retry");
        // Style 14 keeps the icon of the style before it.
        overlay.SetUserStyle(UI_PlaybackTips::StyleEnd);
        // The cache key identifies the icon's content. An equal key later means the button still
        // holds this very icon, and a different key means another one was set.
        const qint64 retryIcon = retry->icon().cacheKey();
        overlay.SetUserStyle(UI_PlaybackTips::StyleCardError);
        QCOMPARE(retry->icon().cacheKey(), retryIcon);
        QCOMPARE(retry->text(), QStringLiteral("Try Again"));
        overlay.SetUserStyle(UI_PlaybackTips::StyleCloudNotActivated);
        QVERIFY(retry->icon().cacheKey() != retryIcon);
        QTest::mouseClick(retry, Qt::LeftButton);
        QCOMPARE(refresh.count(), 1);
        QCOMPARE(Text(&overlay, "label_Text"), QStringLiteral("Cloud Storage Not Activated"));

        // The empty style has a page of its own. The texts of page 0 are not touched, so
        // label_Text still holds the cloud title from the step before.
        overlay.SetUserStyle(UI_PlaybackTips::StyleEmpty);
        QCOMPARE(overlay.CurrentPage(), 1);
        QCOMPARE(Text(&overlay, "label_VodEmpty"), QStringLiteral("No Video Available"));
        QCOMPARE(Text(&overlay, "label_Text"), QStringLiteral("Cloud Storage Not Activated"));
        QTest::mouseClick(overlay.findChild<QPushButton*>("pushButton_Why"), Qt::LeftButton);
        QCOMPARE(why.count(), 1);

        // An unknown style such as 19 returns to page 0 and hides the retry button, but keeps the
        // last title.
        overlay.SetUserStyle(19);
        QCOMPARE(overlay.CurrentPage(), 0);
        QVERIFY(!Shown(&overlay, "pushButton_Retry"));
        QCOMPARE(Text(&overlay, "label_Text"), QStringLiteral("Cloud Storage Not Activated"));

        // Setting the time is enough to switch to the offline page; no style call is needed.
        overlay.SetOfflineTime("2024-03-05 18:07");
        QCOMPARE(overlay.CurrentPage(), 2);
        QCOMPARE(Text(&overlay, "label_Title"), QStringLiteral("Device Offline"));
        QVERIFY(Text(&overlay, "label_offtime").startsWith("Offline time: 2024-03-05 18:07\n"));
    }

    void calendarMarksTheShownMonth() {
        CalendarV2 calendar;
        calendar.setSelectedDate(QDate(2024, 4, 10));  // a 30-day month
        // The string holds one character for each day, with day 1 at index 0. Index 30 therefore
        // stands for day 31, which April does not have.
        QString flags(31, '0');
        flags[0] = '1';
        flags[30] = '1';
        calendar.setRecordFlags("dev", "202404", flags, false);
        // IsMarked() takes the day of the month counted from 1, not the index into the flags.
        QVERIFY(calendar.IsMarked(1));
        QVERIFY(!calendar.IsMarked(2));
        QCOMPARE(calendar.IotId(), QStringLiteral("dev"));
        calendar.resize(300, 260);
        calendar.show();
        // The image has the calendar's own size, so a position in widget coordinates is also the
        // pixel position in the image.
        QImage image(calendar.size(), QImage::Format_ARGB32);
        calendar.render(&image);
        // A marked day's cell carries the accent triangle in its top-right corner; an unmarked one not.
        auto* view = calendar.findChild<QTableView*>();
        QVERIFY(view);
        const auto corner = [&](int day) {
            // The first cell showing the number is the shown month's: earlier days of March come later
            // than 24, and May's follow April's.
            for (int row = 0; row < view->model()->rowCount(); ++row)
                for (int col = 0; col < view->model()->columnCount(); ++col) {
                    const QModelIndex index = view->model()->index(row, col);
                    if (index.data(Qt::DisplayRole).toString() != QString::number(day)) continue;
                    // Two pixels in from the right edge and one down lands inside the triangle and
                    // off the cell's border. The rectangle is in viewport coordinates, hence the
                    // mapping to the calendar before the pixel is read.
                    const QPoint tr = view->visualRect(index).topRight() + QPoint(-2, 1);
                    return image.pixelColor(view->viewport()->mapTo(&calendar, tr));
                }
            // No cell found gives an invalid colour, which differs from the accent and so fails
            // the check for day 1.
            return QColor();
        };
        const QColor accent("#FF801F");
        QCOMPARE(corner(1), accent);
        QVERIFY2(corner(2) != accent, qPrintable(corner(2).name()));
        QVERIFY2(corner(30) != accent, qPrintable(corner(30).name()));  // flag 31 names no April day

        // Read by index, this string would mark day 1. The whole answer is refused instead, and
        // the marks set earlier are gone as well.
        calendar.setRecordFlags("dev", "202404", "1", false);  // not 31 characters: marks nothing
        QVERIFY(!calendar.IsMarked(1));
    }

    void calendarPageChangeAsksForTheMonth() {
        CalendarV2 calendar;
        calendar.setSelectedDate(QDate(2024, 4, 10));
        QSignalSpy query(&calendar, &CalendarV2::sig_QueryMonthRecord);
        QSignalSpy chosen(&calendar, &CalendarV2::sig_ChooseDate);
        // Moves the page from April to May, which is why the answer below is given for 202405.
        calendar.showNextMonth();  // no device yet: only clears
        QCOMPARE(query.count(), 0);
        calendar.SetCloud(true);
        calendar.setRecordFlags("dev", "202405", QString(31, '1'), true);
        QVERIFY(calendar.IsMarked(3));
        QVERIFY(calendar.IsCloud());
        // The old marks vanish as soon as the page turns, before any answer for June arrives.
        // Otherwise May's days would be shown under June.
        calendar.showNextMonth();
        QVERIFY(!calendar.IsMarked(3));
        QCOMPARE(query.count(), 1);
        // The query carries device, month and source, and the first two have the same form that
        // setRecordFlags() takes back with the answer.
        QCOMPARE(query.at(0), QVariantList({"dev", "202406", true}));
        // The owner selecting a day of another month while choices are off: a query, no choice.
        calendar.SetChooseEnable(false);
        calendar.setSelectedDate(QDate(2024, 8, 2));
        QCOMPARE(query.count(), 2);
        QCOMPARE(query.at(1).at(1).toString(), QStringLiteral("202408"));
        QCOMPARE(chosen.count(), 0);
        calendar.SetChooseEnable(true);
        // Shown first so that the hiding after a choice can be observed. The next date stays
        // within August, so it is a choice without a page change.
        calendar.show();
        calendar.setSelectedDate(QDate(2024, 8, 3));
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toDate(), QDate(2024, 8, 3));
        QVERIFY(calendar.isHidden());
        calendar.setSelectedDate(QDate(2024, 8, 3));  // the same day: no change, no choice
        QCOMPARE(chosen.count(), 1);
    }

    // An answer counts when both its month and its source match what the calendar shows at that
    // moment. Each refused case differs from the accepted one in just one of these.
    void lateOrStaleCalendarAnswersMarkNothing() {
        CalendarV2 calendar;
        calendar.setSelectedDate(QDate(2024, 4, 10));
        calendar.SetCloud(false);
        calendar.setRecordFlags("dev", "202403", QString(31, '1'), false);  // the user has left March
        QVERIFY(!calendar.IsMarked(5));
        calendar.setRecordFlags("dev", "202404", QString(31, '1'), true);  // an answer of the other source
        QVERIFY(!calendar.IsMarked(5));
        // A refused answer must not switch the calendar to its source either.
        QVERIFY(!calendar.IsCloud());
        // The matching answer marks the day, which shows that the earlier ones were refused for
        // their month or source and not for their flags.
        calendar.setRecordFlags("dev", "202404", QString(31, '1'), false);
        QVERIFY(calendar.IsMarked(5));
        // Changing the source drops the marks, since they describe the recordings of the other
        // one.
        calendar.SetCloud(true);
        QVERIFY(!calendar.IsMarked(5));
    }

    void calendarLanguage_data() { TestLanguage::addRows(); }
    void calendarLanguage() {
        QFETCH(bool, english);
        QVERIFY(ConfigMgr::instance().SetLanguage(english ? "en-US" : "zh-CN", false));
        // The language is set before the calendar is built, so the test covers the locale it has
        // from construction.
        CalendarV2 calendar;
        QCOMPARE(calendar.locale().language(), english ? QLocale::English : QLocale::Chinese);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output is included after it, where
// the class is already known.
KVS_TEST_MAIN(TestPlaybackWidgets)
#include "tst_playback_widgets.moc"

// Verification-code dialog and region picker of the login window, and the dialogs' own icons.
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>

#include "Common/ConfigMgr.h"
#include "Common/CountryCodeConfig.h"
#include "Common/IconPathsLoginDialogs.h"
#include "Common/ThemeStyles.h"
#include "LogCapture.h"
#include "LoginDialogsTestUtil.h"
#include "TestSupport.h"
#include "UI/Login/UI_CountryCode.h"
#include "UI/Login/UI_LoginCodeLineEdit.h"
#include "UI/Login/UI_VerificationCode.h"
#include "main/Startup.h"

using LoginDialogsTest::Language;

namespace {

// Counts a line once however often it holds the text, and matches by substring. A test can thus
// require an exact number of messages while unrelated log output passes unnoticed.
int countLines(const QStringList& lines, const QString& text) {
    int n = 0;
    for (const QString& line : lines) n += line.contains(text) ? 1 : 0;
    return n;
}

// The verification dialog with its six fields, shown for an account.
struct CodeDialog {
    // The dialog is a value member and the pointers below only refer to widgets inside it. They
    // become invalid together with the dialog, so none of them may be deleted or kept beyond this
    // struct.
    UI_VerificationCode dialog;
    UI_LoginCodeLineEdit* fields[6] = {};
    QPushButton* sendAgain = nullptr;
    QLabel* error = nullptr;
    QLabel* tips = nullptr;
    QTimer* timer = nullptr;

    // Looks the widgets up by object name, so renaming one in the dialog breaks these tests. The
    // field names count from 1 and the array from 0: fields[0] is lineEdit_1 and fields[5] is
    // lineEdit_6. A name that is not found leaves a null pointer.
    CodeDialog() {
        for (int i = 0; i < 6; ++i)
            fields[i] = dialog.findChild<UI_LoginCodeLineEdit*>(QStringLiteral("lineEdit_%1").arg(i + 1));
        sendAgain = dialog.findChild<QPushButton*>(QStringLiteral("pushButton_SendAgain"));
        error = dialog.findChild<QLabel*>(QStringLiteral("label_Error"));
        tips = dialog.findChild<QLabel*>(QStringLiteral("label_Tips"));
        timer = dialog.findChild<QTimer*>(QStringLiteral("timer_CountDown"));
    }
    // Tells whether each lookup of the constructor succeeded. A renamed widget then shows up as a
    // plain test failure instead of a crash on a null pointer.
    bool complete() const {
        for (auto* f : fields)
            if (!f) return false;
        return sendAgain && error && tips && timer;
    }
    // Focused field of the dialog (the window need not be the active one).
    QWidget* focused() const { return dialog.focusWidget(); }
    // One key press as the user types it into whatever field has the focus.
    void type(Qt::Key key) { QTest::keyClick(focused(), key); }
    // Fires the timer's timeout signal by name through the meta-object system, since QTimer does
    // not let outside code emit it directly. The connected slots run before the call returns, so
    // 120 seconds of countdown pass without waiting. The signal alone does not stop the timer: if
    // isActive() turns false afterwards, the dialog has stopped it.
    void tick(int times = 1) {
        for (int i = 0; i < times; ++i) QMetaObject::invokeMethod(timer, "timeout");
    }
};

// Indexed by the digit itself, so kDigitKeys[7] is the key for 7.
const Qt::Key kDigitKeys[] = {Qt::Key_0, Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4,
                              Qt::Key_5, Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9};

}  // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies the rows for the slot
// of the same name, which then runs once per row and reads its values with QFETCH. Most tests
// build their own dialog or picker, but ConfigMgr and CountryCodeConfig are single instances
// shared by the whole run.
class TestLoginDialogs : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first test. The language in ConfigMgr can be changed by
    // later tests, so a test that compares translated text sets the language itself.
    void initTestCase() {
        Startup::InstallApplicationFont();
        ConfigMgr::instance().Init();
    }

    // ---- Verification-code dialog -------------------------------------------------------------

    void dialogHasItsWidgetsAndStaysHiddenUntilAnAccount() {
        CodeDialog d;
        QVERIFY(d.complete());
        QVERIFY(d.dialog.findChild<QLabel*>("label_Title"));
        QVERIFY(d.dialog.findChild<QPushButton*>("pushButton_Close"));
        QVERIFY(d.dialog.findChild<QLabel*>("label_Line"));
        QVERIFY(d.dialog.isHidden());
        QVERIFY(d.dialog.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(d.dialog.windowModality(), Qt::ApplicationModal);
        QVERIFY(!d.timer->isActive());
        // Neighbours are linked left to right, and only there.
        QCOMPARE(d.fields[0]->Prev(), nullptr);
        QCOMPARE(d.fields[5]->Next(), nullptr);
        // Each of the five neighbouring pairs is checked in both directions, because the right
        // arrow and typing go forward while Backspace and the left arrow go back. A link set on
        // one side only would fail here.
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(d.fields[i]->Next(), d.fields[i + 1]);
            QCOMPARE(d.fields[i + 1]->Prev(), d.fields[i]);
        }
        d.dialog.SetAccount(QStringLiteral("13812345678"));
        QVERIFY(d.dialog.isVisible());
    }

    // A number keeps its first three and last four digits around four stars. With only five digits
    // the tail is dropped, giving 123****, because three and four would overlap and reveal
    // everything. A mailbox keeps the first and last letter before the at sign around three stars,
    // and a single letter is not repeated. The numbers are announced as valid for 5 minutes,
    // everything else for 30.
    void accountIsMaskedWithItsValidity_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("masked");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<int>("errorLines");
        QTest::newRow("eleven digits") << "13812345678"
                                       << "138****5678"
                                       << "5" << 0;
        QTest::newRow("five digits") << "12345"
                                     << "123****"
                                     << "5" << 0;
        QTest::newRow("one-letter mailbox") << "a@x.com"
                                            << "a***@x.com"
                                            << "30" << 0;
        QTest::newRow("two-letter mailbox") << "ab@x.com"
                                            << "a***b@x.com"
                                            << "30" << 0;
        QTest::newRow("six-letter mailbox") << "abcdef@x.com"
                                            << "a***f@x.com"
                                            << "30" << 0;
        // With nothing before the at sign there is no letter to keep, so the account is shown
        // unmasked and one error is logged. The user name below, neither a number nor a mailbox,
        // ends the same way.
        QTest::newRow("leading at sign") << "@x.com"
                                         << "@x.com"
                                         << "30" << 1;
        QTest::newRow("user name") << "user_01"
                                   << "user_01"
                                   << "30" << 1;
    }
    void accountIsMaskedWithItsValidity() {
        QFETCH(QString, account);
        QFETCH(QString, masked);
        QFETCH(QString, minutes);
        QFETCH(int, errorLines);
        Language en(QStringLiteral("en-US"));
        // The expected sentence is the English one, so a language that failed to load is reported
        // here rather than as a puzzling text mismatch below.
        QVERIFY(en.loaded());
        // Must exist before SetAccount, because the masking and its log messages happen inside
        // that call.
        ErrorCapture errors;
        CodeDialog d;
        d.dialog.SetAccount(account);
        QCOMPARE(d.tips->text(),
                 QStringLiteral("For your account security, we have sent a verification code "
                                "(valid %1 mins) to your account %2. Enter the verification code:")
                     .arg(minutes, masked));
        // Either of two messages can report an account that could not be masked. Their counts are
        // added, so a row expects one error in total without saying which of the two it is, and
        // logging both would fail.
        const int logged =
            countLines(errors.lines(), "The mobile phone number or email address cannot be encrypted!") +
            countLines(errors.lines(), "contains NOT match the indexOf, acc:" + account);
        QCOMPARE(logged, errorLines);
        // A QLabel guesses the format by default and would render markup found in its text. The
        // account is typed by the user, so it has to be shown literally.
        QCOMPARE(d.tips->textFormat(), Qt::PlainText);
    }

    // Keys go to whatever field has the focus, never to a field by index, so the test gets past
    // the first digit only if the dialog itself moves the focus on. The signal count is checked
    // after each key, which also catches a code sent too early.
    void typingSixDigitsEmitsTheCodeOnceOnTheSixth() {
        CodeDialog d;
        QSignalSpy entered(&d.dialog, &UI_VerificationCode::sig_EnterCode);
        d.dialog.SetAccount(QStringLiteral("13812345678"));
        d.fields[0]->setFocus();
        const Qt::Key typed[] = {Qt::Key_3, Qt::Key_1, Qt::Key_4, Qt::Key_1, Qt::Key_5, Qt::Key_9};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(d.focused(), d.fields[i]);
            d.type(typed[i]);
            QCOMPARE(entered.count(), i == 5 ? 1 : 0);
            if (i < 5) QCOMPARE(d.focused(), d.fields[i + 1]);
        }
        // takeFirst also removes the entry from the spy. The count is back at 0, so the 1 expected
        // further down stands for one new signal.
        QCOMPARE(entered.takeFirst().at(0).toString(), QStringLiteral("314159"));

        // Typing over the fourth digit replaces it, moves on and sends the new code.
        d.fields[3]->setFocus();
        // The other five fields are still filled, so this single key completes a code again. Index
        // 3 held the second 1 of 314159, and replacing it gives 314759.
        d.type(Qt::Key_7);
        QCOMPARE(d.fields[3]->text(), QStringLiteral("7"));
        QCOMPARE(d.focused(), d.fields[4]);
        QCOMPARE(entered.count(), 1);
        QCOMPARE(entered.takeFirst().at(0).toString(), QStringLiteral("314759"));
    }

    void fieldRefusesWhatIsNotOneDigit_data() {
        QTest::addColumn<QString>("clipboard");  // empty: type the key below instead of pasting
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("letter") << QString() << int(Qt::Key_A) << QString();
        QTest::newRow("blank") << QString() << int(Qt::Key_Space) << QString();
        QTest::newRow("digit") << QString() << int(Qt::Key_8) << QStringLiteral("8");
        // A paste that is too long is refused as a whole: the field stays empty instead of taking
        // the 1, and the digits are not spread over the neighbouring fields.
        QTest::newRow("paste six digits") << QStringLiteral("123456") << 0 << QString();
        QTest::newRow("paste letters") << QStringLiteral("ab") << 0 << QString();
        QTest::newRow("paste one digit") << QStringLiteral("4") << 0 << QStringLiteral("4");
    }
    // Uses a field in the middle, so that digits spilling over to either side would be seen in the
    // other five. No code may be sent in any row: even an accepted digit leaves five fields empty.
    void fieldRefusesWhatIsNotOneDigit() {
        QFETCH(QString, clipboard);
        QFETCH(int, key);
        QFETCH(QString, expected);
        CodeDialog d;
        QSignalSpy entered(&d.dialog, &UI_VerificationCode::sig_EnterCode);
        d.dialog.SetAccount(QStringLiteral("a@x.com"));
        d.fields[2]->setFocus();
        if (clipboard.isEmpty()) {
            QTest::keyClick(d.fields[2], Qt::Key(key));
        } else {
            QApplication::clipboard()->setText(clipboard);
            // Pastes with the keyboard shortcut, as a user would, so the text passes through the
            // field's own input checks. Calling setText would skip a validator.
            QTest::keyClick(d.fields[2], Qt::Key_V, Qt::ControlModifier);
        }
        QCOMPARE(d.fields[2]->text(), expected);
        for (int i : {0, 1, 3, 4, 5}) QVERIFY(d.fields[i]->text().isEmpty());
        QCOMPARE(entered.count(), 0);
    }

    // One press clears the focused field and moves the focus left in the same step, while the
    // digit in the newly focused field stays until the next press. Six filled fields therefore
    // need six presses.
    void backspaceWalksLeftClearingOneFieldPerPress() {
        CodeDialog d;
        QSignalSpy entered(&d.dialog, &UI_VerificationCode::sig_EnterCode);
        d.dialog.SetAccount(QStringLiteral("13812345678"));
        d.fields[0]->setFocus();
        // Field i receives the digit i + 1, so the fields hold 1 to 6. That is why the checks
        // below expect 5 at index 4 and 4 at index 3.
        for (int i = 0; i < 6; ++i) d.type(kDigitKeys[i + 1]);
        QCOMPARE(entered.count(), 1);
        // The last field has no right neighbour, so the focus stays on it after the sixth digit
        // and the first Backspace starts there.
        QCOMPARE(d.focused(), d.fields[5]);

        d.type(Qt::Key_Backspace);
        QVERIFY(d.fields[5]->text().isEmpty());
        QCOMPARE(d.fields[4]->text(), QStringLiteral("5"));
        QCOMPARE(d.focused(), d.fields[4]);
        d.type(Qt::Key_Backspace);
        QVERIFY(d.fields[4]->text().isEmpty());
        QCOMPARE(d.fields[3]->text(), QStringLiteral("4"));
        QCOMPARE(d.focused(), d.fields[3]);
        // Two presses have emptied fields 5 and 4. These four empty 3, 2, 1 and 0, and the last of
        // them finds no left neighbour, so the focus remains on field 0.
        for (int i = 0; i < 4; ++i) d.type(Qt::Key_Backspace);
        QCOMPARE(d.focused(), d.fields[0]);
        QVERIFY(d.fields[0]->text().isEmpty());
        // An empty first field keeps the focus.
        d.type(Qt::Key_Backspace);
        QCOMPARE(d.focused(), d.fields[0]);
        for (auto* f : d.fields) QVERIFY(f->text().isEmpty());
        // Clearing is no edit: nothing more was sent.
        QCOMPARE(entered.count(), 1);
    }

    // From field 2, one step left and two right end on field 3. At both ends the focus stays put
    // and does not wrap round. The fields are empty throughout, so moving does not depend on their
    // content.
    void arrowKeysMoveBetweenFields() {
        CodeDialog d;
        d.dialog.SetAccount(QStringLiteral("13812345678"));
        d.fields[2]->setFocus();
        d.type(Qt::Key_Left);
        QCOMPARE(d.focused(), d.fields[1]);
        d.type(Qt::Key_Right);
        d.type(Qt::Key_Right);
        QCOMPARE(d.focused(), d.fields[3]);
        d.fields[5]->setFocus();
        d.type(Qt::Key_Right);
        QCOMPARE(d.focused(), d.fields[5]);
        d.fields[0]->setFocus();
        d.type(Qt::Key_Left);
        QCOMPARE(d.focused(), d.fields[0]);
    }

    // Follows one full countdown: SetAccount starts it at 120, one tick gives 119, 118 more give
    // 1, and the last tick unlocks the button and stops the timer. Clicks are tried at the start,
    // at 1 second, and twice after zero, so both edges of the waiting time are covered.
    void resendCountsDownAndUnlocksAtZero() {
        Language en(QStringLiteral("en-US"));
        CodeDialog d;
        QSignalSpy again(&d.dialog, &UI_VerificationCode::sig_SendAgain);
        d.dialog.SetAccount(QStringLiteral("13812345678"));
        QVERIFY(d.timer->isActive());
        // With an interval of 1000 ms each tick stands for one second, which makes the tick counts
        // below equal to seconds.
        QCOMPARE(d.timer->interval(), 1000);
        QCOMPARE(d.sendAgain->text(), QStringLiteral("Retrieve (120s)"));
        QCOMPARE(d.sendAgain->styleSheet(), BUTTON_CODE_WAIT_STYLE);
        QTest::mouseClick(d.sendAgain, Qt::LeftButton);
        QCOMPARE(again.count(), 0);

        d.tick();
        QCOMPARE(d.sendAgain->text(), QStringLiteral("Retrieve (119s)"));
        d.tick(118);
        QCOMPARE(d.sendAgain->text(), QStringLiteral("Retrieve (1s)"));
        QVERIFY(d.timer->isActive());
        QTest::mouseClick(d.sendAgain, Qt::LeftButton);
        QCOMPARE(again.count(), 0);
        d.tick();
        // The trailing blank is expected: the English text has a blank before the bracket, and it
        // remains when the seconds are dropped. The Chinese text has none.
        QCOMPARE(d.sendAgain->text(), QStringLiteral("Retrieve "));
        QCOMPARE(d.sendAgain->styleSheet(), BUTTON_CODE_READY_STYLE);
        QVERIFY(!d.timer->isActive());

        QTest::mouseClick(d.sendAgain, Qt::LeftButton);
        QCOMPARE(again.count(), 1);
        // The first click used up the permission to resend, so a second one sends nothing although
        // the countdown is not running. The button works again only after SetAccount has started a
        // new countdown and that has run out.
        QTest::mouseClick(d.sendAgain, Qt::LeftButton);
        QCOMPARE(again.count(), 1);
        // The next code request starts the countdown again.
        d.dialog.SetAccount(QStringLiteral("13812345678"));
        QCOMPARE(d.sendAgain->text(), QStringLiteral("Retrieve (120s)"));
        QCOMPARE(d.sendAgain->styleSheet(), BUTTON_CODE_WAIT_STYLE);
    }

    void resendTextInChinese() {
        Language zh(QStringLiteral("zh-CN"));
        CodeDialog d;
        d.dialog.SetAccount(QStringLiteral("13812345678"));
        QCOMPARE(d.sendAgain->text(), QStringLiteral("重新获取(120s)"));
        d.tick(120);
        QCOMPARE(d.sendAgain->text(), QStringLiteral("重新获取"));
    }

    // 120 - 30 = 90 seconds are left when the account is set again. The same account is used on
    // purpose: the restart must not depend on the account having changed. RemainingSeconds() has
    // to agree with the number on the button.
    void secondAccountRestartsTheCountdownAndClearsTheError() {
        Language en(QStringLiteral("en-US"));
        CodeDialog d;
        d.dialog.SetAccount(QStringLiteral("13812345678"));
        d.tick(30);
        QCOMPARE(d.sendAgain->text(), QStringLiteral("Retrieve (90s)"));
        d.dialog.SetError(1);
        QCOMPARE(d.error->text(), QStringLiteral("Incorrect verification code"));
        d.dialog.SetAccount(QStringLiteral("13812345678"));
        QCOMPARE(d.sendAgain->text(), QStringLiteral("Retrieve (120s)"));
        QVERIFY(d.error->text().isEmpty());
        QCOMPARE(d.dialog.RemainingSeconds(), 120);
    }

    // Codes 0 to 3 each have their own text. The 7 stands for any code without one, for which the
    // line is empty.
    void errorLineByCode_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("expired") << 0 << "Verification code expired. Please get a new one.";
        QTest::newRow("wrong") << 1 << "Incorrect verification code";
        QTest::newRow("too often") << 2
                                   << "Verification code request too frequent. Please wait and try again.";
        QTest::newRow("daily limit") << 3
                                     << "Daily verification code limit reached. Please try again tomorrow.";
        QTest::newRow("other") << 7 << "";
    }
    void errorLineByCode() {
        QFETCH(int, code);
        QFETCH(QString, text);
        Language en(QStringLiteral("en-US"));
        CodeDialog d;
        // Puts a text into the label first. Without it the row for code 7 would pass even if
        // SetError ignored unknown codes, while here it proves that the old text is removed.
        d.dialog.SetError(1);
        d.dialog.SetError(code);
        QCOMPARE(d.error->text(), text);
        // Only the text changes: the dialog is not shown and no countdown starts.
        QVERIFY(d.dialog.isHidden());
        QVERIFY(!d.timer->isActive());
    }

    // Closing only hides the dialog, and the same object is used again for the next account. The
    // timer and the typed digits therefore survive, and code that needs empty fields on reopening
    // cannot rely on SetAccount for that.
    void closeHidesEmitsCancelAndKeepsCounting() {
        CodeDialog d;
        QSignalSpy cancelled(&d.dialog, &UI_VerificationCode::sig_CancelInputLoginCode);
        d.dialog.SetAccount(QStringLiteral("13812345678"));
        d.fields[0]->setText(QStringLiteral("1"));
        QTest::mouseClick(d.dialog.findChild<QPushButton*>("pushButton_Close"), Qt::LeftButton);
        QVERIFY(d.dialog.isHidden());
        QCOMPARE(cancelled.count(), 1);
        QVERIFY(d.timer->isActive());
        // Shown again by the next account; the fields keep what they hold.
        d.dialog.SetAccount(QStringLiteral("13812345678"));
        QVERIFY(d.dialog.isVisible());
        QCOMPARE(d.fields[0]->text(), QStringLiteral("1"));
    }

    void verificationScreenshots_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QStringLiteral("en-US");
        QTest::newRow("zh") << QStringLiteral("zh-CN");
    }
    // Takes two pictures per language: three digits typed with an error line while the button
    // waits, then the button ready after 120 ticks. The data tag in the file name, as in
    // verification_code_en, keeps the languages from overwriting each other.
    void verificationScreenshots() {
        QFETCH(QString, language);
        Language lang(language);
        CodeDialog d;
        d.dialog.SetAccount(QStringLiteral("13812345678"));
        d.fields[0]->setFocus();
        for (Qt::Key k : {Qt::Key_1, Qt::Key_2, Qt::Key_3}) d.type(k);
        d.dialog.SetError(1);
        QVERIFY(LoginDialogsTest::saveShot(&d.dialog,
                                           QStringLiteral("verification_code_") + QTest::currentDataTag()));
        d.tick(120);
        QVERIFY(LoginDialogsTest::saveShot(
            &d.dialog, QStringLiteral("verification_code_ready_") + QTest::currentDataTag()));
    }

    // ---- Region picker --------------------------------------------------------------------------

    void pickerListsEveryArea() {
        UI_CountryCode picker;
        auto* table = picker.findChild<QTableWidget*>("tableWidget");
        QVERIFY(table);
        QCOMPARE(table->columnCount(), 1);
        QVERIFY(picker.windowFlags() & Qt::Popup);
        // The constructor adds no rows; they come from SetAreaList. The picker must be given its
        // list before a region is set or a row is read.
        QCOMPARE(table->rowCount(), 0);
        picker.SetAreaList(CountryCodeConfig::instance().GetAllAreas());
        // The count is tied to the configured area list. Adding or removing an area means changing
        // it here and in currentAreaMovesToTheTop.
        QCOMPARE(table->rowCount(), 249);
        QCOMPARE(picker.Areas().size(), 249);
        QCOMPARE(table->rowHeight(0), 40);
        QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(table->verticalHeader()->isHidden());
        QVERIFY(table->horizontalHeader()->isHidden());
    }

    void rowShowsCodeAndNameInTheLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::newRow("English") << "en-US"
                                 << "China";
        QTest::newRow("Chinese") << "zh-CN"
                                 << "中国大陆";
    }
    void rowShowsCodeAndNameInTheLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, name);
        // Set before the picker is filled, because the row text is made in the language that
        // applies when the rows are built.
        ConfigMgr::instance().SetLanguage(language, false);
        UI_CountryCode picker;
        picker.SetAreaList(CountryCodeConfig::instance().GetAllAreas());
        // Brings China to row 0, so the test can read a fixed row wherever the area stands in the
        // list. The code 86 has two digits and is followed by 12 blanks.
        picker.SetCurrentRegion(86, QStringLiteral("CN"), QStringLiteral("cn"));
        auto* table = picker.findChild<QTableWidget*>("tableWidget");
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("86") + QString(12, QLatin1Char(' ')) + name);
        QCOMPARE(table->item(0, 0)->font().pixelSize(), 14);
    }

    // The code is padded with two blanks for each digit it falls short of eight: one digit gives 2
    // * 7 = 14, two give 12, four give 8. Eight digits are the limit where no blank is left
    // between code and name.
    void rowPadsTheCodeToACommonWidth_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("blanks");
        QTest::newRow("one digit") << 1 << 14;
        QTest::newRow("two digits") << 86 << 12;
        QTest::newRow("four digits") << 1264 << 8;
        QTest::newRow("eight digits") << 12345678 << 0;
    }
    // RowText is called without a picker. Its flag picks the name, true for English and false for
    // Chinese, and the padding must be the same for both.
    void rowPadsTheCodeToACommonWidth() {
        QFETCH(int, code);
        QFETCH(int, blanks);
        AreaInfo_t a;
        a.code = code;
        a.en = QStringLiteral("Name");
        a.zh = QStringLiteral("名");
        QCOMPARE(UI_CountryCode::RowText(a, true),
                 QString::number(code) + QString(blanks, QLatin1Char(' ')) + QStringLiteral("Name"));
        QCOMPARE(UI_CountryCode::RowText(a, false),
                 QString::number(code) + QString(blanks, QLatin1Char(' ')) + QStringLiteral("名"));
    }

    void currentAreaMovesToTheTop() {
        ConfigMgr::instance().SetLanguage(QStringLiteral("en-US"), false);
        UI_CountryCode picker;
        // A copy taken before any move. It keeps the original order, against which the later
        // positions in picker.Areas() are compared.
        const QVector<AreaInfo_t> all = CountryCodeConfig::instance().GetAllAreas();
        picker.SetAreaList(all);
        auto* table = picker.findChild<QTableWidget*>("tableWidget");
        const QString firstRow = table->item(0, 0)->text();

        // The first area again: nothing changes.
        picker.SetCurrentRegion(all[0].code, all[0].locale, all[0].region);
        QCOMPARE(table->item(0, 0)->text(), firstRow);
        // Row 0 alone would not show a change further down, so the second entry is checked as
        // well.
        QCOMPARE(picker.Areas()[1].locale, all[1].locale);

        // An area from the middle goes to row 0; the rows above it shift down by one.
        const int middle = 120;
        const AreaInfo_t m = all[middle];
        picker.SetCurrentRegion(m.code, m.locale, m.region);
        QCOMPARE(picker.Areas()[0].locale, m.locale);
        QCOMPARE(table->item(0, 0)->text(), UI_CountryCode::RowText(m, true));
        // The entries from 0 to 119 must now be at 1 to 120, and those from 121 on must not have
        // moved. Together with row 0 this accounts for all 249 areas, so none is lost or doubled
        // and the order of the others is kept.
        for (int i = 0; i < middle; ++i) QCOMPARE(picker.Areas()[i + 1].locale, all[i].locale);
        for (int i = middle + 1; i < all.size(); ++i) QCOMPARE(picker.Areas()[i].locale, all[i].locale);
        QCOMPARE(table->rowCount(), 249);

        // Choices collect at the top, the latest first.
        const AreaInfo_t other = all[200];
        picker.SetCurrentRegion(other.code, other.locale, other.region);
        QCOMPARE(picker.Areas()[0].locale, other.locale);
        QCOMPARE(picker.Areas()[1].locale, m.locale);

        // An area that is not in the list changes nothing.
        const QVector<AreaInfo_t> before = picker.Areas();
        picker.SetCurrentRegion(99999, QStringLiteral("ZZ"), QStringLiteral("cn"));
        QCOMPARE(picker.Areas()[0].locale, before[0].locale);
    }

    // Each row spoils one argument and leaves the other two usable: a negative code, an empty
    // locale or an empty region is each enough to reject the call.
    void badArgumentsOnlyLog_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("region");
        QTest::newRow("no code") << -1 << "US"
                                 << "na";
        QTest::newRow("no locale") << 1 << ""
                                   << "na";
        QTest::newRow("no region") << 1 << "US"
                                   << "";
    }
    void badArgumentsOnlyLog() {
        QFETCH(int, code);
        QFETCH(QString, locale);
        QFETCH(QString, region);
        UI_CountryCode picker;
        const QVector<AreaInfo_t> all = CountryCodeConfig::instance().GetAllAreas();
        picker.SetAreaList(all);
        // Starts after the list is loaded, so only messages from SetCurrentRegion are counted. A
        // rejected call has to log exactly one.
        ErrorCapture errors;
        picker.SetCurrentRegion(code, locale, region);
        QCOMPARE(countLines(errors.lines(), "ShowRegionSignal Param Error. code:"), 1);
        QCOMPARE(picker.Areas()[0].locale, all[0].locale);
        QCOMPARE(picker.Areas()[1].locale, all[1].locale);  // the US stayed where it was
    }

    void clickOnARowHidesAndEmitsTheNameOnce_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::newRow("English") << "en-US"
                                 << "Germany";
        QTest::newRow("Chinese") << "zh-CN"
                                 << "德国";
    }
    void clickOnARowHidesAndEmitsTheNameOnce() {
        QFETCH(QString, language);
        QFETCH(QString, name);
        ConfigMgr::instance().SetLanguage(language, false);
        UI_CountryCode picker;
        picker.SetAreaList(CountryCodeConfig::instance().GetAllAreas());
        // Rebuilt several times: the click is still reported once.
        picker.SetCurrentRegion(1, QStringLiteral("US"), QStringLiteral("na"));
        // The latest choice is on top, so Germany is in row 0 and the United States in row 1. The
        // click below relies on that.
        picker.SetCurrentRegion(49, QStringLiteral("DE"), QStringLiteral("eu"));
        QSignalSpy chosen(&picker, &UI_CountryCode::ChooseRegionSignal);
        // The picker has to be shown before the cell is measured, so that the table is laid out
        // and can receive the click.
        picker.show();
        auto* table = picker.findChild<QTableWidget*>("tableWidget");
        const QRect cell = table->visualItemRect(table->item(0, 0));
        // Item views take mouse events on their viewport, and visualItemRect gives viewport
        // coordinates. A click sent to the table itself would miss the row.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), name);
        QVERIFY(picker.isHidden());
        // The owner turns the name back into the area.
        const AreaInfo_t area = CountryCodeConfig::instance().FindByZhName(name);
        QCOMPARE(area.locale, QStringLiteral("DE"));
        QCOMPARE(area.code, 49);
    }

    // Entering with the mouse changes nothing, while leaving and losing the focus each hide the
    // picker on their own. It is shown again in between so that the second case is really tested.
    // sendEvent delivers at once and does not take ownership, so the events can live on the stack
    // and the result can be checked on the next line.
    void leavingThePopupHidesItWithoutAChoice() {
        UI_CountryCode picker;
        picker.SetAreaList(CountryCodeConfig::instance().GetAllAreas());
        QSignalSpy chosen(&picker, &UI_CountryCode::ChooseRegionSignal);
        picker.show();
        QVERIFY(picker.isVisible());
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&picker, &enter);
        QVERIFY(picker.isVisible());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&picker, &leave);
        QVERIFY(picker.isHidden());
        picker.show();
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(&picker, &out);
        QVERIFY(picker.isHidden());
        QCOMPARE(chosen.count(), 0);
    }

    void pickerScreenshots_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QStringLiteral("en-US");
        QTest::newRow("zh") << QStringLiteral("zh-CN");
    }
    void pickerScreenshots() {
        QFETCH(QString, language);
        Language lang(language);
        UI_CountryCode picker;
        picker.SetAreaList(CountryCodeConfig::instance().GetAllAreas());
        picker.SetCurrentRegion(86, QStringLiteral("CN"), QStringLiteral("cn"));
        // Selects the row below China, so the picture shows a selected row next to a normal one.
        picker.findChild<QTableWidget*>("tableWidget")->selectRow(1);
        picker.show();
        QVERIFY(
            LoginDialogsTest::saveShot(&picker, QStringLiteral("region_picker_") + QTest::currentDataTag()));
    }

    // ---- Icons of the dialogs -------------------------------------------------------------------

    void dialogIconsAreDrawn_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::newRow("right arrow") << ICON_LOGIN_RIGHT_ARROW << QSize(20, 20);
        QTest::newRow("copy") << ICON_LOGIN_COPY << QSize(20, 20);
        QTest::newRow("copy, main window") << ICON_COPY << QSize(24, 24);
        QTest::newRow("notice close") << ICON_DEVICEMANAGE_CLOSE << QSize(16, 16);
    }
    void dialogIconsAreDrawn() {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        // Ties the rows of this test to the list: an icon tested here must also be listed there.
        QVERIFY(LoginDialogIconPaths().contains(path));
        const QImage image(path);
        // An image that cannot be loaded is null. Checking this first reports the path, where the
        // size comparison would only show a mismatch.
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), size);
        const PictureContent c = MeasurePicture(image);
        const int total = size.width() * size.height();
        // The limits scale with the icon: at 20 x 20 there are 400 pixels, so more than 20 must be
        // visible and more than 200 transparent. An empty picture fails the first limit and a
        // filled square the second.
        QVERIFY2(c.visible > total / 20, qPrintable(path));     // a real glyph ...
        QVERIFY2(c.transparent > total / 2, qPrintable(path));  // ... on a transparent ground
        QVERIFY2(c.colours > 1, qPrintable(path));              // anti-aliased, not a flat block
    }
    // A set drops repeated entries, so equal sizes mean that each path is listed once. The fixed
    // count of 4 matches the rows of dialogIconsAreDrawn; a new icon needs a row there and a new
    // count here.
    void iconListHasNoDuplicates() {
        const QStringList paths = LoginDialogIconPaths();
        QCOMPARE(QSet<QString>(paths.begin(), paths.end()).size(), paths.size());
        QCOMPARE(paths.size(), 4);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc file has to be included
// below, after the full definition. Without it the program would not link.
KVS_TEST_MAIN(TestLoginDialogs)
#include "tst_login_dialogs.moc"

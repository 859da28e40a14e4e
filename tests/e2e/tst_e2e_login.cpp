// Signing in through the login window against the local cloud: the password road, the verification-code
// road and the customer-service contacts.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QThreadPool>
#include <QTranslator>

#include "BL/BL_Login.h"
#include "CloudSim.h"
#include "E2ESupport.h"
#include "Common/ConfigMgr.h"
#include "Common/Constants.h"
#include "Common/DataPaths.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "UiProbe.h"
#include "UI/Login/UI_CustomerServiceCenter.h"
#include "UI/Login/UI_LoginNext.h"
#include "UI/Login/UI_LoginTips.h"
#include "UI/Login/UI_MainLogin.h"
#include "UI/Login/UI_VerificationCode.h"
#include "WindowManage/WindowManage.h"

// Drives the login window with typed input and checks both what it shows and what the sign-in
// logic emits. Each test builds its own WindowManage, while one CloudSimProcess, started once for
// the run and reset before each test, answers in place of the cloud. Answers arrive
// asynchronously, so results that depend on them are awaited with a timeout and the plain checks
// follow only after such a wait. A signal spy or log capture has to exist before the sign-in
// starts, or it could miss what the sign-in produces.
class TestE2ELogin : public QObject {
    Q_OBJECT

    CloudSimProcess m_sim;



private slots:
    void initTestCase() {
        E2E::StartRun(m_sim);
        // The tests compare English texts such as "Incorrect verification code", so the language
        // is fixed before a window is built.
        ConfigMgr::instance().SetLanguage(LANGUAGE_EN_US, false);
    }
    void init() {
        // An earlier test's account tasks still write the remembered sign-in: they end before the folder goes.
        QThreadPool::globalInstance()->waitForDone();
        E2E::ClearDataFolder();
        // A mainland locale: the account page opens with China (86, cn) preselected.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        m_sim.reset();
    }

    void passwordSignIn() {
        WindowManage root(true);
        UI_MainLogin* w = root.loginWindow();
        QVERIFY(w->isVisible());
        QCOMPARE(UiProbe::LoginPage(w), 1);
        QSignalSpy authCode(root.signInLogic(), &BL_Login::sig_AuthCode);
        WarningCapture warnings;
        UiProbe::SignIn(w, "13800000001", "Demo@1234");
        QTRY_COMPARE_WITH_TIMEOUT(authCode.count(), 1, 20000);
        // Kept for the end of the test, where the captured log lines are searched for it.
        const QString code = authCode.first().at(0).toString();
        QVERIFY(!code.isEmpty());
        // The window shows the waiting page, then the sign-in ends and the window goes.
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
        // The page can still be read once the window is hidden, so this shows which page the
        // sign-in ended on.
        QCOMPARE(UiProbe::LoginPage(w), 3);
        QVERIFY(!w->mask()->isVisible());
        QCOMPARE(warnings.lines().filter("sign-in succeeded").size(), 1);
        // The log may report the success but must not contain the authorization code itself.
        for (const QString& line : warnings.lines()) QVERIFY2(!line.contains(code), qPrintable(line));
    }

    void wrongPasswordShowsTheTip() {
        WindowManage root(true);
        UI_MainLogin* w = root.loginWindow();
        UiProbe::SignIn(w, "13800000001", "Wrong@1234");
        QTRY_VERIFY_WITH_TIMEOUT(w->tipToast()->isVisible(), 20000);
        QCOMPARE(w->tipToast()->findChild<QLabel*>("label_text")->text(),
                 QString("Incorrect account or password. Try again."));
        QVERIFY(w->isVisible());
        QCOMPARE(UiProbe::LoginPage(w), 1);
        // A refused sign-in leaves the window open, so the test hides it itself.
        w->hide();
    }

    void verificationCodeSignIn() {
        WindowManage root(true);
        UI_MainLogin* w = root.loginWindow();
        QSignalSpy authCode(root.signInLogic(), &BL_Login::sig_AuthCode);
        UiProbe::SignIn(w, "13800000003", "Code@1234");
        UI_VerificationCode* dialog = w->verificationDialog();
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 20000);
        QVERIFY(w->mask()->isVisible());
        // The tip keeps the first three and last four digits: 13800000003 becomes 138****0003.
        QVERIFY(dialog->findChild<QLabel*>("label_Tips")->text().contains("138****0003"));
        const QString code = m_sim.lastVerificationCode("13800000003");
        QCOMPARE(code.size(), 6);

        // A wrong code first: the dialog says so and stays.
        const QString wrong = code == "000000" ? "111111" : "000000";
        // Fields are named from 1 and the string is indexed from 0, so i = 0 types the first digit
        // into lineEdit_1.
        for (int i = 0; i < 6; ++i)
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QString("lineEdit_%1").arg(i + 1)),
                             wrong.mid(i, 1));
        QTRY_COMPARE_WITH_TIMEOUT(dialog->findChild<QLabel*>("label_Error")->text(),
                                  QString("Incorrect verification code"), 20000);
        QVERIFY(dialog->isVisible());
        // No signal so far means that the single one awaited below comes from the correct code.
        QCOMPARE(authCode.count(), 0);

        // Then the code the cloud sent, into emptied fields (every edit with six digits is sent).
        for (int i = 0; i < 6; ++i) dialog->findChild<QLineEdit*>(QString("lineEdit_%1").arg(i + 1))->clear();
        // With the fields empty, only the sixth keystroke completes a code.
        for (int i = 0; i < 6; ++i)
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QString("lineEdit_%1").arg(i + 1)),
                             code.mid(i, 1));
        QTRY_COMPARE_WITH_TIMEOUT(authCode.count(), 1, 20000);
        QVERIFY(!authCode.first().at(0).toString().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
        QVERIFY(!dialog->isVisible());
        QVERIFY(!w->mask()->isVisible());
    }

    void customerServiceShowsTheConfiguredContacts() {
        WindowManage root(true);
        UI_MainLogin* w = root.loginWindow();
        w->RequestCustomerService();
        QTRY_VERIFY_WITH_TIMEOUT(w->customerService()->isVisible(), 20000);
        // The height stands in for the number of contacts: there must be room for at least two
        // rows.
        QVERIFY(w->customerService()->height() >= UI_CustomerServiceCenter::kRowHeight * 2);
        w->customerService()->hide();
        w->hide();
    }
};

KVS_TEST_MAIN(TestE2ELogin)
#include "tst_e2e_login.moc"

// The personal centre: menu entries, upgrade answers, about links, settings with the language
// confirmation, folders and automatic pause, the logout dialogs and the profile dialog.
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "Common/ConfigMgr.h"
#include "Common/Constants.h"
#include "Common/RequestManage.h"
#include "Common/Translate.h"
#include "Common/UpgradeOffer.h"
#include "TestSupport.h"
#include "UI/Common/UI_PopupTips.h"
#include "UI/Common/UI_PushButton.h"
#include "UI/Common/UI_UpgradeNotice.h"
#include "UI/Common/UI_UrlOpener.h"
#include "UI/MainWindow/PersonalCenter/UI_AboutUs.h"
#include "UI/MainWindow/PersonalCenter/UI_ChangeLanguageTips.h"
#include "UI/MainWindow/PersonalCenter/UI_EditUserInfo.h"
#include "UI/MainWindow/PersonalCenter/UI_ForceLogout.h"
#include "UI/MainWindow/PersonalCenter/UI_Logout.h"
#include "UI/MainWindow/PersonalCenter/UI_PersonalCenter.h"
#include "UI/MainWindow/PersonalCenter/UI_SystemSetting.h"
#include "UI/MainWindow/PersonalCenter/UI_UpgradeNotFound.h"

namespace {

// Logs the missing name before returning null, because callers use the pointer straight away and
// the log then tells which child was absent.
template <typename T>
T* Child(QWidget* w, const QString& name) {
    T* child = w->findChild<T*>(name);
    if (!child) qWarning("no child %s", qPrintable(name));
    return child;
}

// click() works on a hidden button too, so tests can press buttons of a dialog that is not shown.
// A disabled button ignores it.
void Click(QWidget* w, const QString& name) { Child<QPushButton>(w, name)->click(); }

// Reads the settings file itself and does not ask ConfigMgr, so a test sees what was really
// written and not what is held in memory. A missing or unreadable file gives an empty object.
QJsonObject StoredSettings() {
    QFile f(ConfigMgr::instance().SettingsFilePath());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// The image format follows from the suffix of the path. The path is returned so that the call can
// be used as a value.
QString WritePicture(const QString& path, const QColor& colour) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path);
    return path;
}

// Records what the dialog sends on confirmation, nicknames and photo paths apart. The lists are
// held by pointer and have to exist while the dialog can still emit.
void Collect(UI_EditUserInfo* dialog, QStringList* names, QStringList* photos) {
    QObject::connect(dialog, &UI_EditUserInfo::sig_ChangeUserNickName, dialog,
                     [names](std::string s) { *names << QString::fromStdString(s); });
    QObject::connect(dialog, &UI_EditUserInfo::sig_ChangeUserPhoto, dialog,
                     [photos](std::string s) { *photos << QString::fromStdString(s); });
}

}  // namespace

// Drives the real dialogs with everything outside them replaced: opened addresses land in
// m_opened, and the folder and file choosers are answered by lambdas. Dialogs are built anew in
// each test, but ConfigMgr and the hooks are shared by the process, so init() and cleanup() bring
// them back to a known state. Where a call goes to the cloud, the tests count on it failing and
// wait for that failure.
class TestPersonalCentre : public QObject {
    Q_OBJECT
    QList<QUrl> m_opened;

private slots:
    // Runs once, before any dialog reads its settings.
    void initTestCase() { ConfigMgr::instance().Init(); }
    void init() {
        m_opened.clear();
        // Returning true reports the address as opened, so no browser starts and the dialogs take
        // their normal path.
        UI_UrlOpener::SetHook([this](const QUrl& url) {
            m_opened << url;
            return true;
        });
    }
    // Runs after failed tests as well. The choosers capture local variables of the tests by
    // reference, so they must be gone before another test can call them. The language and pause
    // values are the starting point that the settings tests expect: box index 0 and button state
    // 67.
    void cleanup() {
        UI_UrlOpener::SetHook({});
        UI_SystemSetting::SetFolderChooser({});
        UI_EditUserInfo::SetFileChooser({});
        ConfigMgr::instance().SetLanguage("zh-CN", false);
        ConfigMgr::instance().SetVideoAutoPause(false);
    }

    // ---- menu and upgrade check ----

    // The menu's check reads an answer as the sign-in's check does: a newer version (field by field, as
    // numbers) with an https address, or no offer at all.
    void upgradeAnswers_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("noticeType");  // 0: the no-update dialog
        // The rows take 1.0.6 as the running version. An offer needs code 0, a newer version, a
        // rule from 1 to 3 and an https address with a host; rule 1 is forced, 2 and 3 are
        // optional. Most refused rows break one of these conditions and keep the rest valid, so
        // each condition is tested by itself.
        const QString https = "https://dl.example/p.exe";
        QTest::newRow("same version, forced rule") << 0 << "1.0.6" << 1 << https << 0;
        QTest::newRow("forced") << 0 << "1.0.7" << 1 << https << int(UI_UpgradeNotice::kForcedUpgrade);
        QTest::newRow("optional 2") << 0 << "1.0.7" << 2 << https << int(UI_UpgradeNotice::kOptionalUpgrade);
        QTest::newRow("optional 3") << 0 << "1.0.7" << 3 << https << int(UI_UpgradeNotice::kOptionalUpgrade);
        QTest::newRow("older, forced") << 0 << "1.0.5" << 1 << https << 0;
        QTest::newRow("older major, optional") << 0 << "0.9.9" << 2 << https << 0;
        // As numbers 10 is above 6; as text "10" would sort before "6" and the upgrade would be
        // missed.
        QTest::newRow("newer by number, not text") << 0 << "1.0.10" << 2 << https
                                                   << int(UI_UpgradeNotice::kOptionalUpgrade);
        QTest::newRow("one field more") << 0 << "1.0.6.1" << 1 << https << int(UI_UpgradeNotice::kForcedUpgrade);
        QTest::newRow("same with a zero field") << 0 << "1.0.6.0" << 1 << https << 0;
        QTest::newRow("not a version") << 0 << "latest" << 1 << https << 0;
        QTest::newRow("http address") << 0 << "1.0.7" << 1 << "http://dl.example/p.exe" << 0;
        QTest::newRow("no address") << 0 << "1.0.7" << 1 << "" << 0;
        // Right scheme but nothing between the slashes, so checking the scheme alone would let it
        // through.
        QTest::newRow("address without host") << 0 << "1.0.7" << 2 << "https:///p.exe" << 0;
        QTest::newRow("file address") << 0 << "1.0.7" << 2 << "file:///tmp/p.exe" << 0;
        QTest::newRow("rule 0") << 0 << "1.0.7" << 0 << https << 0;
        QTest::newRow("rule 4") << 0 << "1.0.7" << 4 << https << 0;
        QTest::newRow("other failure") << 100410 << "1.0.7" << 1 << https << 0;
        QTest::newRow("transport failure") << -1 << "" << 0 << https << 0;
    }
    // Hands the answer straight to the handler, without a request. Exactly one of the two dialogs
    // must show, and ReadUpgradeOffer() must come to the same result for the same answer, which
    // keeps the menu and the sign-in from drifting apart.
    void upgradeAnswers() {
        QFETCH(int, code);
        QFETCH(QString, version);
        QFETCH(int, rule);
        QFETCH(QString, url);
        QFETCH(int, noticeType);
        UI_PersonalCenter centre;
        QSignalSpy fail(&centre, &UI_PersonalCenter::sig_TokenFailLogout);
        VersionUpgradeInfo_t info;
        info.soft_ver = version;
        info.upgrade_rule_code = rule;
        info.soft_url = url;
        info.description = "better";
        centre.HandleUpgradeResult(code, info);
        // None of the codes in the table is the one for a rejected token, so none may log the user
        // out.
        QCOMPARE(fail.size(), 0);
        QCOMPARE(centre.upgradeNotFound()->isVisible(), noticeType == 0);
        QCOMPARE(centre.upgradeNotice()->isVisible(), noticeType != 0);
        // The sign-in's check makes the same offer or none.
        const UpgradeOffer offer = ReadUpgradeOffer(code, info, APP_VERSION);
        QCOMPARE(offer.offered(), noticeType != 0);
        if (noticeType != 0) {
            QCOMPARE(centre.upgradeNotice()->GetNoticeType(), noticeType);
            QCOMPARE(offer.kind == UpgradeOffer::Forced, noticeType == int(UI_UpgradeNotice::kForcedUpgrade));
            QCOMPARE(centre.upgradeNotice()->GetUpgradeUrl(), url);
            // The version line of the sign-in's notice, then the description.
            QCOMPARE(Child<QLabel>(centre.upgradeNotice(), "label_Content")->text(),
                     Tr("Version") + ": V" + version + "\n\nbetter");
        }
        centre.upgradeNotice()->hide();
        centre.upgradeNotFound()->hide();
    }

    // Code 100475 goes another way than the failures in the table: one logout signal, and neither
    // dialog appears.
    void upgradeTokenFailureLogsOut() {
        UI_PersonalCenter centre;
        QSignalSpy fail(&centre, &UI_PersonalCenter::sig_TokenFailLogout);
        centre.HandleUpgradeResult(100475, VersionUpgradeInfo_t());
        QCOMPARE(fail.size(), 1);
        QVERIFY(!centre.upgradeNotFound()->isVisible());
        QVERIFY(!centre.upgradeNotice()->isVisible());
    }

    void upgradeCheckDoesNotBlock() {
        // No cloud answers here: the check ends with its failure, off the GUI thread.
        UI_PersonalCenter centre;
        centre.show();
        Click(&centre, "pushButton_Upgrade");
        QVERIFY(!centre.isVisible());
        // Still checking right after click() has returned, so the click did not wait for the
        // answer.
        QVERIFY(centre.IsCheckingUpgrade());
        QTRY_VERIFY_WITH_TIMEOUT(!centre.IsCheckingUpgrade(), 20000);
        QVERIFY(centre.upgradeNotFound()->isVisible());
    }

    void menuEntriesOpenTheirDialogs_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("settings") << "pushButton_SystemSetting";
        QTest::newRow("about") << "pushButton_aboutUs";
        QTest::newRow("logout") << "pushButton_Logout";
    }
    // Each entry hides the menu and opens its own application-modal window.
    void menuEntriesOpenTheirDialogs() {
        QFETCH(QString, button);
        UI_PersonalCenter centre;
        centre.show();
        Click(&centre, button);
        QVERIFY(!centre.isVisible());
        // The last branch catches every other name, so a new row without a branch of its own would
        // be checked against the logout dialog.
        QWidget* dialog = button.endsWith("SystemSetting") ? static_cast<QWidget*>(centre.systemSetting())
                          : button.endsWith("aboutUs")     ? static_cast<QWidget*>(centre.aboutUs())
                                                           : static_cast<QWidget*>(centre.logoutDialog());
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isWindow());
        QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
        dialog->hide();
    }

    // The addresses are translation entries in QObject's context, which lets each language lead to
    // its own page. The second click reaches a menu that the first has already hidden.
    void webEntriesOpenTheTranslatedAddress() {
        UI_PersonalCenter centre;
        centre.show();
        Click(&centre, "pushButton_Norvikcom");
        QVERIFY(!centre.isVisible());
        Click(&centre, "pushButton_Guide");
        QCOMPARE(m_opened.size(), 2);
        QCOMPARE(m_opened.at(0), QUrl(QObject::tr("Norvik Official Web")));
        QCOMPARE(m_opened.at(1), QUrl(QObject::tr("Norvik PC Guide")));
    }

    // ---- about ----

    void aboutLinksFollowTheRegion_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("path");
        QTest::newRow("agreement") << "pushButton_UserAgreement" << "/security/v2/#/agreement";
        QTest::newRow("policy") << "pushButton_PrivacyPolicy" << "/security/v2/#/policy";
    }
    // The link is the current service domain with a fixed path behind it, so it changes along with
    // the domain.
    void aboutLinksFollowTheRegion() {
        QFETCH(QString, button);
        QFETCH(QString, path);
        UI_AboutUs about;
        about.show();
        Click(&about, button);
        QVERIFY(!about.isVisible());
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.first(), QUrl(RequestManage::instance().GetDomain() + path, QUrl::TolerantMode));
        // Still flagged to stay on top after it was hidden, so the next show keeps that.
        QVERIFY(about.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(Child<QLabel>(&about, "label_Version")->text().endsWith(": V1.0.6" + BUILD_TAG));
    }

    // ---- settings ----

    void languageChangeConfirmed() {
        // Choosing an entry only opens the question; the change takes effect with Yes. Index 0 is
        // Chinese and index 1 is English.
        UI_SystemSetting settings;
        auto* box = Child<QComboBox>(&settings, "comboBox_Language");
        QCOMPARE(box->currentIndex(), 0);
        QList<LanguageStyle> change;
        QString storedAtSignal;
        connect(&settings, &UI_SystemSetting::sig_ChangeLanguage, this, [&](LanguageStyle language) {
            change << language;
            // Reads the file inside the signal handler, which proves the order: the language is
            // stored first and announced second. A receiver that restarts or reloads on the signal
            // would otherwise find the old one.
            storedAtSignal = StoredSettings().value("cur_language").toString();
        });
        box->setCurrentIndex(1);
        QVERIFY(settings.languageTips()->isVisible());
        Click(settings.languageTips(), "pushButton_Yes");
        QCOMPARE(change.size(), 1);
        QCOMPARE(change.at(0), Language_EN_US);
        QCOMPARE(storedAtSignal, QString("en-US"));
        QVERIFY(!settings.languageTips()->isVisible());
    }

    void languageChangeDeclined_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("not now") << "pushButton_No";
        QTest::newRow("close") << "pushButton_Close";
    }
    // No and the close button must act alike.
    void languageChangeDeclined() {
        QFETCH(QString, button);
        UI_SystemSetting settings;
        auto* box = Child<QComboBox>(&settings, "comboBox_Language");
        QList<LanguageStyle> change;
        connect(&settings, &UI_SystemSetting::sig_ChangeLanguage, this, [&](LanguageStyle l) { change << l; });
        box->setCurrentIndex(1);
        Click(settings.languageTips(), button);
        // Putting the box back is itself an index change. The checks that follow show that it
        // neither sends the signal nor asks again.
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(change.size(), 0);
        QVERIFY(!settings.languageTips()->isVisible());
        QCOMPARE(StoredSettings().value("cur_language").toString(), QString("zh-CN"));
    }

    // Filling the box from the stored language must not be taken for a choice by the user, so no
    // question appears.
    void storedEnglishShowsEnglish() {
        ConfigMgr::instance().SetLanguage("en-US", false);
        UI_SystemSetting settings;
        QCOMPARE(Child<QComboBox>(&settings, "comboBox_Language")->currentIndex(), 1);
        QVERIFY(!settings.languageTips()->isVisible());
    }

    // State 67 is off and 66 is on. Four clicks must give on, off, on, off, both in the signal's
    // argument and in the file.
    void autoPauseToggles() {
        UI_SystemSetting settings;
        auto* check = Child<UI_PushButton>(&settings, "pushButton_Check");
        QCOMPARE(check->GetState(), 67);
        QList<bool> stored;
        QSignalSpy state(&settings, &UI_SystemSetting::sig_CheckState);
        // Reads the file at the moment of the signal, so each value must have been stored before
        // it was announced.
        connect(&settings, &UI_SystemSetting::sig_CheckState, this,
                [&] { stored << StoredSettings().value("video_auto_pause").toBool(); });
        for (int i = 0; i < 4; ++i) check->click();
        QCOMPARE(state.size(), 4);
        QCOMPARE(stored, QList<bool>({true, false, true, false}));
        for (int i = 0; i < 4; ++i) QCOMPARE(state.at(i).at(0).toBool(), i % 2 == 0);
        ConfigMgr::instance().SetVideoAutoPause(true);
        // A new dialog is needed because the state under test is the one taken from the settings
        // at construction.
        UI_SystemSetting again;
        QCOMPARE(Child<UI_PushButton>(&again, "pushButton_Check")->GetState(), 66);
    }

    // The label, ConfigMgr and the file must all name the chosen folder, and the open button must
    // use that same folder as a local file address.
    void writableFolderIsStored() {
        QTemporaryDir folder;
        UI_SystemSetting::SetFolderChooser([&] { return folder.path(); });
        UI_SystemSetting settings;
        Click(&settings, "pushButton_EditVideoPath");
        QCOMPARE(Child<QLabel>(&settings, "label_SaveVideoPath")->text(), folder.path());
        QCOMPARE(ConfigMgr::instance().GetVideoPath(), folder.path());
        QCOMPARE(StoredSettings().value("video_path").toString(), folder.path());
        Click(&settings, "pushButton_OpenVideoPath");
        QCOMPARE(m_opened, QList<QUrl>({QUrl::fromLocalFile(folder.path())}));
    }

    // A non-empty "fixed" path decides the choice by itself; otherwise readOnly picks between the
    // temporary folder and one that does not exist.
    void unwritableFolderIsRefused_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("fixed");
        QTest::newRow("read-only folder") << true << "";
        QTest::newRow("missing folder") << false << "";
        // Refused to every user, root included.
        QTest::newRow("kernel folder") << false << "/proc";
    }
    // A refused folder leaves the label and the stored path alone and shows a hint to the user.
    void unwritableFolderIsRefused() {
        QFETCH(bool, readOnly);
        QFETCH(QString, fixed);
        // File permissions do not stop root from writing, so this row would prove nothing there.
        if (readOnly && geteuid() == 0) QSKIP("root writes into read-only folders");
        QTemporaryDir folder;
        const QString chosen = !fixed.isEmpty() ? fixed : readOnly ? folder.path() : folder.path() + "/gone";
        // Read and enter remain, so only the missing right to write can cause the refusal.
        if (readOnly) QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
        UI_SystemSetting::SetFolderChooser([&] { return chosen; });
        const QString before = ConfigMgr::instance().GetPhotoPath();
        UI_SystemSetting settings;
        Click(&settings, "pushButton_EditPhotoPath");
        QCOMPARE(Child<QLabel>(&settings, "label_SavePhotoPath")->text(), before);
        QCOMPARE(ConfigMgr::instance().GetPhotoPath(), before);
        QVERIFY(settings.folderTips()->isVisible());
        QCOMPARE(settings.folderTips()->Text(), QObject::tr("Folder Not Writable"));
        settings.folderTips()->slot_ClosePopupTips();
        // Gives the write permission back before QTemporaryDir cleans up the folder.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The folder exists when it is chosen and is gone when it is to be opened, so the check has to
    // happen again at opening time.
    void deletedFolderDoesNotOpen() {
        // On the heap so that reset() can delete the folder in the middle of the test; the path is
        // copied first.
        auto folder = std::make_unique<QTemporaryDir>();
        const QString path = folder->path();
        UI_SystemSetting::SetFolderChooser([&] { return path; });
        UI_SystemSetting settings;
        Click(&settings, "pushButton_EditPhotoPath");
        folder.reset();
        Click(&settings, "pushButton_OpenPhotoPath");
        QVERIFY(m_opened.isEmpty());
    }

    // ---- logout ----

    void logoutCloseSendsNothing() {
        UI_Logout logout;
        QSignalSpy done(&logout, &UI_Logout::sig_Logout);
        QSignalSpy started(&logout, &UI_Logout::sig_LogoutStarted);
        logout.show();
        Click(&logout, "CloseButton");
        QVERIFY(!logout.isVisible());
        // Leaves time for a signal sent late from the event loop, which the counts below would
        // then show.
        QTest::qWait(50);
        QCOMPARE(done.size(), 0);
        QCOMPARE(started.size(), 0);
    }

    // Logging out must not depend on the server: the failed call still ends in one sig_Logout. The
    // second click comes while the first is being handled and must start nothing, so
    // sig_LogoutStarted stays at 1.
    void logoutWithoutNetworkStillLogsOutOnce() {
        UI_Logout logout;
        QSignalSpy done(&logout, &UI_Logout::sig_Logout);
        QSignalSpy started(&logout, &UI_Logout::sig_LogoutStarted);
        logout.show();
        Click(&logout, "ConfirmButton");
        Click(&logout, "ConfirmButton");
        QVERIFY(!logout.isVisible());
        QCOMPARE(started.size(), 1);
        // The call runs off the GUI thread: nothing yet, then one logout once it has failed.
        QCOMPARE(done.size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000);
        // A second logout could still follow the first, so the count is read again a little later.
        QTest::qWait(50);
        QCOMPARE(done.size(), 1);
    }

    // The user cannot dismiss this dialog: close() leaves it visible, and only the confirm button
    // hides it. Confirming also disarms it, so a later ShowOnce() shows nothing.
    void forcedLogoutIgnoresClose() {
        UI_ForceLogout dialog;
        dialog.ShowOnce();
        QVERIFY(dialog.isVisible());
        dialog.close();
        QVERIFY(dialog.isVisible());
        QSignalSpy done(&dialog, &UI_ForceLogout::sig_Logout);
        Click(&dialog, "ConfirmButton");
        QVERIFY(!dialog.isVisible());
        QVERIFY(!dialog.IsArmed());
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000);
        dialog.ShowOnce();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(Child<QLabel>(&dialog, "LogoutTipLabel")->text(), QObject::tr("Acc Expired Tips"));
    }

    // ---- profile ----

    void emailMask_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("shown");
        QTest::newRow("four before @") << "abcd@x.io" << "a***d@x.io";
        QTest::newRow("two before @") << "ab@x.io" << "a***b@x.io";
        QTest::newRow("one before @") << "a@x.io" << "a***@x.io";
        QTest::newRow("no @") << "abcd" << "abcd";
        QTest::newRow("starts with @") << "@x.io" << "@x.io";
    }
    void emailMask() {
        QFETCH(QString, email);
        QFETCH(QString, shown);
        QCOMPARE(UI_EditUserInfo::MaskEmail(email), shown);
    }

    // Eleven digits keep the first three and the last four around four stars. With five digits, no
    // tail follows the stars, since it would show digits that the mask should hide. A number that
    // begins with a plus sign is left unchanged.
    void phoneMask_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("shown");
        QTest::newRow("eleven digits") << "13812345678" << "138****5678";
        QTest::newRow("five digits") << "12345" << "123****";
        QTest::newRow("plus sign") << "+8613812345678" << "+8613812345678";
        QTest::newRow("empty") << "" << "";
    }
    void phoneMask() {
        QFETCH(QString, phone);
        QFETCH(QString, shown);
        QCOMPARE(UI_EditUserInfo::MaskPhone(phone), shown);
    }

    void truncateUtf8_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        // The character takes 3 bytes in UTF-8 and the limit is 32. Ten of them and two letters
        // make exactly 32 and fit. Eleven make 33, and the last goes as a whole, which leaves 30
        // bytes and no broken character.
        const QString cjk10 = QString(10, QChar(0x4E2D));
        QTest::newRow("ten CJK and two letters fit") << cjk10 + "ab" << cjk10 + "ab";
        QTest::newRow("eleventh CJK is cut") << cjk10 + QChar(0x4E2D) << cjk10;
        // The yen sign takes 2 bytes: 30 + 2 = 32, just inside the limit.
        QTest::newRow("30 letters and a yen sign") << QString(30, 'a') + QString::fromUtf8("¥")
                                                   << QString(30, 'a') + QString::fromUtf8("¥");
        // 15 + 3 + 15 = 33 bytes. One letter is lost at the end, even though the wide character in
        // the middle caused the excess.
        QTest::newRow("cut at the end when typed in the middle")
            << QString(15, 'a') + QChar(0x4E2D) + QString(15, 'b') << QString(15, 'a') + QChar(0x4E2D) + QString(14, 'b');
    }
    void truncateUtf8() {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        // The function first, then the input field, which must apply the same limit of 32 bytes.
        QCOMPARE(UI_EditUserInfo::TruncateUtf8(text, 32), kept);
        UI_EditUserInfo dialog;
        auto* field = Child<QLineEdit>(&dialog, "lineEdit_Name");
        field->setText(text);
        QCOMPARE(field->text(), kept);
    }

    // Typed key by key, because the filter concerns input: the blank and the question mark vanish
    // and the letters around them stay in order.
    void nicknameRefusesBlanksAndQuestionMarks() {
        UI_EditUserInfo dialog;
        auto* field = Child<QLineEdit>(&dialog, "lineEdit_Name");
        dialog.show();
        field->setFocus();
        QTest::keyClicks(field, "ab c?d");
        QCOMPARE(field->text(), QString("abcd"));
    }

    // Loads a profile with an overlong name and no phone number, then confirms without editing
    // anything.
    void profileFieldsAndConfirm() {
        UI_EditUserInfo dialog;
        AccountInfo_t info;
        info.name = QString(40, 'n');
        info.uid = "10000001";
        info.phone = "";
        info.email = "abcd@x.io";
        dialog.show();
        dialog.SetUserInfo(info);
        // 40 letters came in and 32 are kept, one byte each.
        QCOMPARE(Child<QLineEdit>(&dialog, "lineEdit_Name")->text(), QString(32, 'n'));
        QCOMPARE(Child<QLabel>(&dialog, "label_UserEmail")->text(), QString("a***d@x.io"));
        // Without a number there is nothing to copy, so the button goes away.
        QVERIFY(Child<QPushButton>(&dialog, "pushButton_CopyPhone")->isHidden());
        QVERIFY(!Child<QPushButton>(&dialog, "pushButton_CopyEmail")->isHidden());
        QStringList name, photo;
        Collect(&dialog, &name, &photo);
        Click(&dialog, "ConfirmButton");
        QVERIFY(!dialog.isVisible());
        // The cut name differs from the received one, so it is sent.
        QCOMPARE(name.size(), 1);
        QCOMPARE(name.at(0), QString(32, 'n'));
        QCOMPARE(photo.size(), 0);
    }

    // An unchanged name closes the dialog and sends nothing. An empty one sends nothing either,
    // but the dialog stays open so that the user can correct it.
    void unchangedOrEmptyNickname() {
        UI_EditUserInfo dialog;
        AccountInfo_t info;
        info.name = "same";
        dialog.SetUserInfo(info);
        QStringList name, photo;
        Collect(&dialog, &name, &photo);
        dialog.show();
        Click(&dialog, "ConfirmButton");
        QVERIFY(!dialog.isVisible());
        QCOMPARE(name.size(), 0);
        Child<QLineEdit>(&dialog, "lineEdit_Name")->clear();
        dialog.show();
        Click(&dialog, "ConfirmButton");
        QVERIFY(dialog.isVisible());
        QCOMPARE(name.size(), 0);
    }

    // Follows a chosen photo through its life: it is sent with the next confirmation and then
    // forgotten, and it is dropped early when the shown photo is replaced, the user data is
    // cleared or a second chooser is cancelled. The photo count therefore stays at 1 from the
    // first confirmation to the end.
    void chosenPhotoIsSent() {
        QTemporaryDir folder;
        const QString picture = WritePicture(folder.filePath("me.png"), Qt::red);
        QString answer = picture;
        // Captures the variable and not its value, so later changes to answer alter what the
        // chooser returns.
        UI_EditUserInfo::SetFileChooser([&] { return answer; });
        UI_EditUserInfo dialog;
        AccountInfo_t info;
        info.name = "same";
        dialog.SetUserInfo(info);
        dialog.SetUserPhoto(folder.filePath("missing.jpg"));
        // A photo file that does not exist falls back to the default picture.
        QCOMPARE(dialog.UserPhoto(), ICON_LOGIN_DEFAULT_USER);
        QStringList name, photo;
        Collect(&dialog, &name, &photo);
        Click(&dialog, "EditPhotoButton");
        const QImage shown = Child<QLabel>(&dialog, "label_Photo")->pixmap(Qt::ReturnByValue).toImage();
        // The middle pixel shows that the label displays the chosen picture and not the default
        // one.
        QCOMPARE(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::red));
        QCOMPARE(qAlpha(shown.pixel(0, 0)), 0);  // round: the corner is transparent
        dialog.show();
        Click(&dialog, "ConfirmButton");
        QCOMPARE(photo.size(), 1);
        QCOMPARE(photo.at(0), picture);
        // The choice went with that confirmation: a later one changes only the nickname.
        Child<QLineEdit>(&dialog, "lineEdit_Name")->setText("other");
        dialog.show();
        Click(&dialog, "ConfirmButton");
        QCOMPARE(name, QStringList{"other"});
        QCOMPARE(photo.size(), 1);
        QVERIFY(dialog.ChosenPhoto().isEmpty());
        // A choice the shown photo replaced (the account's own, another account's) is not sent.
        answer = picture;
        Click(&dialog, "EditPhotoButton");
        QCOMPARE(dialog.ChosenPhoto(), picture);
        dialog.SetUserPhoto(folder.filePath("missing.jpg"));
        // The photo was replaced from outside, so the earlier choice no longer matches what the
        // user sees.
        QVERIFY(dialog.ChosenPhoto().isEmpty());
        Click(&dialog, "EditPhotoButton");
        dialog.ClearUserInfo();
        QVERIFY(dialog.ChosenPhoto().isEmpty());
        QVERIFY(Child<QLabel>(&dialog, "label_UserID")->text().isEmpty());
        QVERIFY(Child<QLineEdit>(&dialog, "lineEdit_Name")->text().isEmpty());
        dialog.show();
        Click(&dialog, "ConfirmButton");  // an empty name: nothing at all
        QCOMPARE(photo.size(), 1);
        Child<QLineEdit>(&dialog, "lineEdit_Name")->setText("third");
        // The refused confirmation left the dialog open, so this one needs no new show(). It has a
        // valid name but no photo to go with it.
        Click(&dialog, "ConfirmButton");
        QCOMPARE(photo.size(), 1);
        // A cancelled second chooser forgets the choice.
        Click(&dialog, "EditPhotoButton");
        // An empty path is what the chooser returns when the user cancels.
        answer.clear();
        Click(&dialog, "EditPhotoButton");
        dialog.show();
        Click(&dialog, "ConfirmButton");
        QCOMPARE(photo.size(), 1);
    }

    // The clipboard gets the masked text as displayed, not the full number.
    void copyPutsTheShownTextOnTheClipboard() {
        UI_EditUserInfo dialog;
        AccountInfo_t info;
        info.name = "n";
        info.uid = "10000001";
        info.phone = "13812345678";
        dialog.SetUserInfo(info);
        dialog.show();
        Click(&dialog, "pushButton_CopyPhone");
        QCOMPARE(QApplication::clipboard()->text(), QString("138****5678"));
        QVERIFY(dialog.popupTips()->isVisible());
        QCOMPARE(dialog.popupTips()->Text(), QObject::tr("Successful replication"));
        // Fires the hint's timer by hand, so the test need not wait for the hint to expire.
        QVERIFY(TestSupport::FireTimer(dialog.popupTips()->Timer()));
        QVERIFY(!dialog.popupTips()->isVisible());
    }
};

KVS_TEST_MAIN(TestPersonalCentre)
#include "tst_personal_centre.moc"

#pragma once

#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <string>

#include "Common/AccountRecords.h"
#include "Common/SharedTypes.h"

class QLabel;
class QPaintEvent;
class QPushButton;
class UI_EditUserInfo;
class UI_PushButton;

// The 51-pixel strip across the top of the main window: logo, the four page tabs, the signed-in user's
// round avatar and name, the personal-centre and customer-service buttons and the window buttons. It
// owns the profile dialog and asks for a token check at most once per 10 seconds of tab clicks.
class UI_MenuBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTokenThrottleMs = 10000;
    static constexpr int kAvatarSize = 28;

    explicit UI_MenuBar(QWidget* parent = nullptr);
    ~UI_MenuBar() override;

    // Each tab shows its selected picture when its page is the argument, else its normal one.
    void SetTabStyle(int page);
    // The default avatar and the name "user".
    void ResetUserInfo();
    void SetUserInfo(AccountInfo_t info);
    // A newly downloaded avatar file.
    void ShowHeadPortrait(QString path);
    // Maximise button state: 3 maximised, 2 normal.
    void SetMaxState(bool bMax);
    // The menu button's top-left corner on the screen.
    QPoint GetPersonalCenterPos() const;
    void HideEditUserInfo();

    // The account name with its middle masked: "a***@x", "a***b@x", "138****0000".
    static QString EncodeName(const QString& name);

    // Length of the token-check pause (tests shorten it) and whether one is running.
    static int& TokenThrottleInterval();
    static bool IsTokenCheckPending();

    UI_EditUserInfo* editUserInfo() const { return m_pEditUserInfo; }
    // The avatar file last drawn (a resource path for the default icon).
    QString avatarPath() const { return m_sAvatarPath; }

signals:
    void sig_ContactUs();
    void sig_Minimized();
    void sig_Maximized(bool bMax);
    void sig_Close();
    void sig_ShowPersonalCenter();
    void sig_GetUserInfo();
    void sig_ChangeDisplay(DisplayWidgetStyle style);
    void sig_JudgeToken();
    void sig_ChangeUserNickName(std::string strNickName);
    void sig_ChangeUserPhoto(std::string strPhotoPath);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildForm();
    void InitUi();
    void ConnectSignals();
    void JudgeTokenThrottle();
    void OnTabClicked(DisplayWidgetStyle page);
    void OnMaxClicked();
    void OnUserInfoClicked();
    void OnNickNameChanged(const std::string& strNickName);
    // Draws the file (or, when it does not load, the default icon) as the round avatar.
    void SetHeadPortrait(const QString& path);
    void DrawAvatar(const QPixmap& source);
    void SetUserName(const QString& name);

    QPixmap m_background;
    QPixmap m_scaledBackground;  // m_background at m_scaledFor
    QSize m_scaledFor;
    UI_EditUserInfo* m_pEditUserInfo = nullptr;

    QLabel* label = nullptr;
    UI_PushButton* pushButton_Live = nullptr;
    UI_PushButton* pushButton_Playback = nullptr;
    UI_PushButton* pushButton_Message = nullptr;
    UI_PushButton* pushButton_DeviceSetting = nullptr;
    QLabel* IconLabel = nullptr;
    QPushButton* pushButton_UserInfo = nullptr;
    QPushButton* pushButton_menu = nullptr;
    QPushButton* pushButton_service = nullptr;
    QPushButton* pushButton_min = nullptr;
    UI_PushButton* pushButton_max = nullptr;
    QPushButton* pushButton_close = nullptr;

    QString m_sAvatarPath;

    static bool s_tokenCheckPending;
};

#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include "Common/CountryCodeConfig.h"

class QKeyEvent;
class QLabel;
class QPushButton;

// Remembered-account page of the login window: the avatar, account and area of the last sign-in, and a
// one-click sign-in with the remembered record.
class UI_LoginLast : public QWidget {
    Q_OBJECT
public:
    explicit UI_LoginLast(QWidget* parent = nullptr);

    void SetLoggedUser(const QString& account, const QString& password, const QString& avatarPath);
    void setAreaInfo(const AreaInfo_t& area);
    bool HasLoggedUser() const;

    // The avatar as the page shows it: scaled into 84x84 and clipped to the inscribed ellipse.
    static QPixmap RoundAvatar(const QString& avatarPath);

signals:
    void LoginSignal(int code, QString region, QString local, QString account, QString pwd);
    void SwitchUserInputSignal(QString user);
    void sig_ShowDownloadApp();

public slots:
    void proLoginLast();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildForm();

    QLabel* label_Title = nullptr;
    QLabel* label_HeadPortrait = nullptr;
    QLabel* label_user = nullptr;
    QLabel* label_region = nullptr;
    QPushButton* pushButton_Login = nullptr;
    QPushButton* pushButton_switch = nullptr;
    QPushButton* pushButton_App = nullptr;
};

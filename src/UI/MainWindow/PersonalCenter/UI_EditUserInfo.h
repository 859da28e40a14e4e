#pragma once

#include <QString>
#include <QWidget>
#include <string>

#include "Common/AccountRecords.h"

// The profile dialog of the menu bar. For now an empty styled dialog that keeps the photo path and the
// account record it is given; the editing form comes later.
class UI_EditUserInfo : public QWidget {
    Q_OBJECT
public:
    explicit UI_EditUserInfo(QWidget* parent = nullptr);
    ~UI_EditUserInfo() override;

    // The avatar file to show (the default icon when it does not load).
    void SetUserPhoto(QString sPhotoPath);
    void SetUserInfo(AccountInfo_t info);

    QString UserPhoto() const { return m_sPhotoPath; }
    AccountInfo_t UserInfo() const { return m_info; }

signals:
    void sig_ChangeUserNickName(std::string strNickname);
    void sig_ChangeUserPhoto(std::string strPhotoPath);

private:
    QString m_sPhotoPath;
    AccountInfo_t m_info;
};

#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "Common/AccountRecords.h"

class QLabel;
class QLineEdit;
class QPushButton;
class UI_PopupTips;

// The profile dialog of the menu bar: photo, nickname, user id and the masked phone and e-mail, with
// copy buttons. A confirmed change leaves as sig_ChangeUserNickName and sig_ChangeUserPhoto.
class UI_EditUserInfo : public QWidget {
    Q_OBJECT
public:
    using FileChooser = std::function<QString()>;
    static constexpr int kMaxNicknameBytes = 32;

    explicit UI_EditUserInfo(QWidget* parent = nullptr);
    ~UI_EditUserInfo() override;

    // The avatar file to show (the default icon when it does not load).
    void SetUserPhoto(QString sPhotoPath);
    void SetUserInfo(AccountInfo_t info);
    // Nothing of an account: empty fields, the default photo, no chosen photo (logout).
    void ClearUserInfo();

    QString UserPhoto() const { return m_sPhotoPath; }
    QString ChosenPhoto() const { return m_sChosenPhotoPath; }
    UI_PopupTips* popupTips() const { return m_pPopupTips; }

    // The longest leading part of text, in whole characters, whose UTF-8 form fits in limit bytes.
    static QString TruncateUtf8(const QString& text, int limit);
    static QString MaskEmail(const QString& email);
    static QString MaskPhone(const QString& phone);
    // Replaces the photo file dialog (tests); an empty chooser restores it.
    static void SetFileChooser(FileChooser chooser);

signals:
    void sig_ChangeUserNickName(std::string strNickname);
    void sig_ChangeUserPhoto(std::string strPhotoPath);

public slots:
    void slot_EditPhoto();

private:
    void InitUi();
    void SetTexts();
    void ConnectSignals();
    void OnNameChanged(const QString& text);
    void SetRoundPhoto(const QString& path);
    void ConfirmChange();
    void Copy(QLabel* label);

    QLabel* label_Title = nullptr;
    QPushButton* pushButton_Close = nullptr;
    QLabel* LineLabel = nullptr;
    QLabel* label_Photo = nullptr;
    QPushButton* EditPhotoButton = nullptr;
    QLabel* label_Name = nullptr;
    QLineEdit* lineEdit_Name = nullptr;
    QLabel* label_ID = nullptr;
    QLabel* label_UserID = nullptr;
    QPushButton* pushButton_CopyID = nullptr;
    QLabel* label_Phone = nullptr;
    QLabel* label_UserPhone = nullptr;
    QPushButton* pushButton_CopyPhone = nullptr;
    QLabel* label_Email = nullptr;
    QLabel* label_UserEmail = nullptr;
    QPushButton* pushButton_CopyEmail = nullptr;
    QPushButton* ConfirmButton = nullptr;

    UI_PopupTips* m_pPopupTips = nullptr;
    std::string m_strNickname;
    QString m_sPhotoPath;
    QString m_sChosenPhotoPath;
};

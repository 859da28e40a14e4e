#pragma once

#include <QString>
#include <QWidget>

#include "Common/CountryCodeConfig.h"

class QKeyEvent;
class QLabel;
class QPushButton;
class UI_LoginInputLineEdit;

// Account and password page of the login window: the area (region field), the account and the
// password, and the gate in front of the password sign-in.
class UI_LoginNext : public QWidget {
    Q_OBJECT
public:
    explicit UI_LoginNext(QWidget* parent = nullptr);

    void setAreaInfo(const AreaInfo_t& area);
    // Fills the account field and empties the password field.
    void SetAccount(const QString& account);
    void SetBackVisible(bool visible);

    // The advisory input rules: the account is a phone number of the area or an e-mail address, and the
    // password mixes character classes. Their outcome never blocks the sign-in.
    static bool AccountRuleHolds(const QString& account, int phoneCode);
    static bool PasswordRuleHolds(const QString& password);
    bool InputRulesHold() const { return m_rulesHold; }

    static constexpr int kMinPasswordLength = 6;
    static constexpr int kMaxPasswordLength = 20;
    static constexpr int kMaxAccountLength = 64;

signals:
    void LoginSignal(int code, QString region, QString local, QString account, QString pwd);
    void ShowRegionSignal(int code, QString local, QString region);
    void sig_ShowDownloadApp();
    void sig_BackLast();

public slots:
    void proLogin();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildForm();
    void onRegionButton();
    void EvaluateRules();

    QLabel* label_Title = nullptr;
    UI_LoginInputLineEdit* lineEdit_Region = nullptr;
    UI_LoginInputLineEdit* lineEdit_User = nullptr;
    UI_LoginInputLineEdit* lineEdit_Pwd = nullptr;
    QPushButton* pushButton_Login = nullptr;
    QPushButton* pushButton_back = nullptr;
    QPushButton* pushButton_downApp = nullptr;
    bool m_rulesHold = false;
};

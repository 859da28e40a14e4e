#pragma once

#include <QString>
#include <functional>

#include "Common/AccountRecords.h"
#include "UI/Common/UI_MoveWidget.h"

class QLabel;
class QPushButton;
class UI_PopupTips;

// The maker's customer-service contacts as the cloud configures them: an online-service row that opens
// the chat page in the browser, and e-mail and phone rows whose entries can be copied. Opens only when a
// configuration arrives and takes the height of the rows that it switches on.
class UI_CustomerServiceCenter : public UI_MoveWidget {
    Q_OBJECT
public:
    explicit UI_CustomerServiceCenter(QWidget* parent = nullptr);
    ~UI_CustomerServiceCenter() override;

    // Height of one row (the title row and the online-service row always count).
    static constexpr int kRowHeight = 45;

    // Applies the configuration, sizes the window and shows it.
    void SetCustomerConfig(CustomerConfigInfo_t info);
    // The identity that the chat page carries: the signed-in account's user id.
    void SetUserId(const QString& userId);
    // Before sign-in: takes this computer's product UUID as the identity. The file is read on a worker
    // thread; a SetUserId that comes in meanwhile wins over the late result.
    void SetUserIdFromMachine();

    QString UserId() const { return m_userId; }
    // The chat page with the identity appended (provider 1), or as configured (provider 2); empty before
    // any configuration with a known provider.
    QString ChatPageUrl() const;

    // Replaces the machine identity source (tests); an empty reader restores the product UUID file.
    using MachineIdReader = std::function<QString()>;
    static void SetMachineIdReader(MachineIdReader reader);

signals:
    // Emitted by the owner on this window when it is to be opened; relayed to the configuration service.
    void sig_GetCustomerConfig();
    void sig_Close();

private:
    void BuildUi();
    void CopyText(const QString& text);
    void OpenOnlineService();
    static MachineIdReader& machineIdReader();

    QLabel* m_title = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_lineService = nullptr;
    QLabel* m_onlineService = nullptr;
    QPushButton* m_onlineServiceButton = nullptr;
    QLabel* m_lineEmail = nullptr;
    QLabel* m_mail = nullptr;
    QLabel* m_userMail = nullptr;
    QPushButton* m_copyEmail = nullptr;
    QLabel* m_linePhone = nullptr;
    QLabel* m_phone = nullptr;
    QLabel* m_userPhone = nullptr;
    QPushButton* m_copyPhone = nullptr;

    QString m_userId;
    quint64 m_userIdGeneration = 0;
    QString m_chatAddress;
    int m_chatProvider = 0;
    int m_height = 0;
    UI_PopupTips* m_toast = nullptr;  // top-level, deleted with this window
};

#pragma once

#include <QString>

#include "UI/Common/UI_MoveWidget.h"

class QLabel;
class QPushButton;
class QTimer;
class UI_LoginCodeLineEdit;

// Second-factor dialog: names the account in masked form, takes the six-digit code and hands it on as
// soon as all six fields hold a digit. The resend button stays locked for a 120 s countdown after each
// code request. Created once, hidden, without a parent; SetAccount shows it.
class UI_VerificationCode : public UI_MoveWidget {
    Q_OBJECT
public:
    explicit UI_VerificationCode(QWidget* parent = nullptr);
    ~UI_VerificationCode() override;

    // Seconds the resend button stays locked after a code request.
    static constexpr int kResendSeconds = 120;

    // Masks the account into the tips text, clears the error line, locks the resend button, (re)starts
    // the countdown and shows the dialog if it is hidden.
    void SetAccount(const QString& account);
    // 0 expired, 1 wrong code, 2 requested too often, 3 daily limit; any other code empties the line.
    void SetError(int code);

    // The account as the tips text shows it, and the validity in minutes ("5" or "30").
    static QString MaskAccount(const QString& account, QString* minutes = nullptr);

    QTimer* CountDownTimer() const { return m_timer; }
    int RemainingSeconds() const { return m_remaining; }

signals:
    void sig_EnterCode(const QString& code);
    void sig_SendAgain();
    void sig_CancelInputLoginCode();

public slots:
    // One second of the resend countdown (the timer's timeout).
    void onTimeCountDown();

private:
    void BuildUi();
    void InitUi();
    void ConnectSignals();
    void OnCodeEdited();

    QLabel* m_title = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_line = nullptr;
    QLabel* m_tips = nullptr;
    UI_LoginCodeLineEdit* m_fields[6] = {};
    QLabel* m_error = nullptr;
    QPushButton* m_sendAgain = nullptr;
    QTimer* m_timer = nullptr;
    int m_remaining = 0;
};

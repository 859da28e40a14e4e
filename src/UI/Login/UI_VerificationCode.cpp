/*
 * Runs a frameless, application-modal dialog that collects a login code and meters requests for a
 * new one. SetAccount starts a round: it fills the tips text, locks the resend button and starts
 * the timer, whose ticks lower m_remaining until onTimeCountDown unlocks the button at zero. Edits
 * in the code fields run through OnCodeEdited, which reports the joined code by signal. The dialog
 * checks no code itself; results come back through SetError, and a later SetAccount clears that
 * text and starts the countdown over.
 */
#include "UI/Login/UI_VerificationCode.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include "Common/Log.h"
#include "Common/ThemeStyles.h"
#include "Common/Translate.h"
#include "UI/Common/DialogTitleBar.h"
#include "UI/Login/UI_LoginCodeLineEdit.h"

namespace {

// Puts the countdown into the translated caption: 120 gives the suffix "(120s)", while 0 or less
// gives an empty suffix, so the caption then stands alone.
QString ResendText(int remaining) {
    const QString seconds = remaining > 0 ? QStringLiteral("(%1s)").arg(remaining) : QString();
    return Tr("Login GetCodeAgain%1").arg(seconds);
}

}  // namespace

UI_VerificationCode::UI_VerificationCode(QWidget* parent) : UI_MoveWidget(parent) {
    setWindowTitle(ProgramTitle());
    // The order is fixed: InitUi writes to the widgets BuildUi creates, and ConnectSignals needs
    // m_timer, which InitUi creates.
    BuildUi();
    InitUi();
    ConnectSignals();
}

UI_VerificationCode::~UI_VerificationCode() = default;

void UI_VerificationCode::BuildUi() {
    // Row 0: title bar and separator.
    const DialogTitleBar bar =
        DialogTitleBar::Build(this, QStringLiteral("UI_VerificationCode"), QSize(412, 306),
                              QMargins(20, 4, 0, 4), 16, QSize(32, 32));
    QGridLayout* grid = bar.grid;
    m_title = bar.title;
    m_close = bar.close;
    m_line = bar.line;

    // Row 1: tips text.
    auto* tipsRow = new QHBoxLayout();
    tipsRow->setSpacing(0);
    tipsRow->setContentsMargins(0, 5, 0, 5);
    m_tips = new QLabel(this);
    m_tips->setObjectName(QStringLiteral("label_Tips"));
    m_tips->setMinimumSize(352, 40);
    // The text will contain the account, so it is taken as plain text and markup characters in it
    // are shown literally.
    m_tips->setTextFormat(Qt::PlainText);
    tipsRow->addSpacerItem(new QSpacerItem(21, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    tipsRow->addWidget(m_tips);
    tipsRow->addSpacerItem(new QSpacerItem(35, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    grid->addLayout(tipsRow, 1, 0);

    // Row 2: the six digit fields.
    auto* codeRow = new QHBoxLayout();
    codeRow->setSpacing(16);
    codeRow->setContentsMargins(21, 5, 21, 5);
    // The array order is the left-to-right order on screen and also the order in which
    // OnCodeEdited joins the digits.
    for (int i = 0; i < 6; ++i) {
        m_fields[i] = new UI_LoginCodeLineEdit(this);
        m_fields[i]->setObjectName(QStringLiteral("lineEdit_%1").arg(i + 1));
        m_fields[i]->setFixedSize(48, 48);
        codeRow->addWidget(m_fields[i]);
    }
    grid->addLayout(codeRow, 2, 0);

    // Row 3: error line.
    auto* errorRow = new QHBoxLayout();
    errorRow->setSpacing(0);
    errorRow->setContentsMargins(0, 20, 0, 16);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("label_Error"));
    m_error->setMinimumSize(300, 40);
    m_error->setFont(QFont(QStringLiteral("Microsoft YaHei")));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    errorRow->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    errorRow->addWidget(m_error);
    errorRow->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(errorRow, 3, 0);

    // Row 4: resend button.
    auto* buttonRow = new QHBoxLayout();
    buttonRow->setSpacing(0);
    buttonRow->setContentsMargins(0, 0, 0, 35);
    m_sendAgain = new QPushButton(this);
    m_sendAgain->setObjectName(QStringLiteral("pushButton_SendAgain"));
    m_sendAgain->setFixedSize(149, 32);
    buttonRow->addSpacerItem(new QSpacerItem(58, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttonRow->addWidget(m_sendAgain);
    buttonRow->addSpacerItem(new QSpacerItem(48, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(buttonRow, 4, 0);
}

void UI_VerificationCode::InitUi() {
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);

    m_title->setText(Tr("Login Code verification"));

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("timer_CountDown"));
    m_timer->setInterval(1000);

    m_tips->setWordWrap(true);

    for (int i = 0; i < 6; ++i) {
        // Links the fields into a chain for moving between neighbours. Field 0 gets no predecessor
        // and field 5 no successor, which also keeps the index inside the array.
        if (i > 0) m_fields[i]->SetPrev(m_fields[i - 1]);
        if (i < 5) m_fields[i]->SetNext(m_fields[i + 1]);
    }

    m_error->setText(QString());

    m_title->setStyleSheet(VERIFICATION_CODE_TEXT_16_STYLE);
    m_tips->setStyleSheet(VERIFICATION_CODE_TEXT_14_STYLE);
    m_error->setStyleSheet(VERIFICATION_CODE_ERROR_STYLE);
    m_sendAgain->setStyleSheet(BUTTON_CODE_WAIT_STYLE);
    // The caption shows the full countdown from the start, but the timer does not run until
    // SetAccount starts it.
    m_sendAgain->setText(ResendText(kResendSeconds));
    setStyleSheet(VERIFICATION_CODE_FRAME_STYLE);
}

void UI_VerificationCode::ConnectSignals() {
    connect(m_sendAgain, &QPushButton::clicked, this, [this] {
        // Locked until the next SetAccount restarts the countdown.
        m_sendAgain->blockSignals(true);
        // The block above is on the button, not on this dialog, so this signal still goes out.
        emit sig_SendAgain();
    });
    connect(m_timer, &QTimer::timeout, this, &UI_VerificationCode::onTimeCountDown);
    connect(m_close, &QPushButton::clicked, this, [this] {
        // Hiding does not stop the timer; a running countdown goes on behind the hidden dialog.
        hide();
        emit sig_CancelInputLoginCode();
    });
    for (UI_LoginCodeLineEdit* field : m_fields) {
        // QLineEdit emits textEdited for edits by the user and not for setText, so filling a field
        // from code does not trigger a code report by itself.
        connect(field, &QLineEdit::textEdited, this, &UI_VerificationCode::OnCodeEdited);
    }
}

// Gives up at the first empty field, so nothing is sent for a partial code. Once the six are
// filled, a further edit that leaves them filled sends the code again, for instance after one
// digit was corrected.
void UI_VerificationCode::OnCodeEdited() {
    QString code;
    for (UI_LoginCodeLineEdit* field : m_fields) {
        if (field->text().isEmpty()) return;
        code += field->text();
    }
    emit sig_EnterCode(code);
}

// Works on the position of the first @. Digits without an @ keep the first three and everything
// from index 7: 13812345678 becomes 138****5678, with validity "5". A mail name keeps its first
// and last character: alice@host has the @ at 5 and becomes a***e@host, with validity "30". An
// account that fits no case is returned unchanged with "30".
QString UI_VerificationCode::MaskAccount(const QString& account, QString* minutes) {
    QString masked = account;
    QString validity = QStringLiteral("30");
    const int at = account.indexOf(QLatin1Char('@'));
    if (at < 0) {
        // Static, so the pattern is built once, on first use.
        static const QRegularExpression digitsOnly(QStringLiteral("^\\d+$"));
        if (digitsOnly.match(account).hasMatch()) {
            masked = account.left(3) + QStringLiteral("****") + account.mid(7);
            validity = QStringLiteral("5");
        } else {
            LOG(ERROR) << "The mobile phone number or email address cannot be encrypted!";
        }
    } else if (at == 0) {
        LOG(ERROR) << "contains NOT match the indexOf, acc:" << account;
    } else if (at == 1) {
        // With a one-character name, first and last are the same character; taking the rest from
        // index 1 avoids showing it twice: a@host becomes a***@host.
        masked = account.left(1) + QStringLiteral("***") + account.mid(1);
    } else {
        masked = account.left(1) + QStringLiteral("***") + account.mid(at - 1);
    }
    // The pointer may be null when the caller wants just the masked text.
    if (minutes) *minutes = validity;
    return masked;
}

void UI_VerificationCode::SetAccount(const QString& account) {
    QString minutes;
    const QString masked = MaskAccount(account, &minutes);
    // Both values go into one arg call, which replaces the markers in a single pass. With two
    // chained calls a "%2" inside the account would be taken for the second marker.
    m_tips->setText(Tr("Login CodeTips%1%2").arg(masked, minutes));

    // Blocking signals silences clicked but leaves the button enabled, so the waiting look has to
    // come from the style sheet.
    m_sendAgain->blockSignals(true);
    m_sendAgain->setStyleSheet(BUTTON_CODE_WAIT_STYLE);

    m_remaining = kResendSeconds;
    // Starting a running timer restarts it, so the first tick comes a full second after this call
    // even if an older countdown was under way.
    m_timer->start(1000);

    m_error->setText(QString());
    m_sendAgain->setText(ResendText(m_remaining));

    if (isHidden()) show();
}

// The guard keeps the counter from going below zero, since this public slot can be called without
// the timer. On the tick from 1 to 0 the caption loses its suffix, the timer stops and the
// button's clicks get through again.
void UI_VerificationCode::onTimeCountDown() {
    if (m_remaining <= 0) return;
    --m_remaining;
    m_sendAgain->setText(ResendText(m_remaining));
    if (m_remaining == 0) {
        m_timer->stop();
        m_sendAgain->blockSignals(false);
        m_sendAgain->setStyleSheet(BUTTON_CODE_READY_STYLE);
    }
}

// The text stays until the next SetError or SetAccount; neither the countdown nor typing clears
// it.
void UI_VerificationCode::SetError(int code) {
    QString text;
    switch (code) {
        case 0:
            text = Tr("LoginCode Expired");
            break;
        case 1:
            text = Tr("LoginCode wrong");
            break;
        case 2:
            text = Tr("LoginCode TooOften");
            break;
        case 3:
            text = Tr("LoginCode Overmuch");
            break;
        default:
            break;
    }
    m_error->setText(text);
}

/*
 * Builds a small modal question with a close button and a confirm button. Closing it has no
 * further effect, while confirming runs slot_Confirm, which announces the logout, hands it to
 * RunCloudLogout and reports the end from the callback. m_bPending spans that time, so the dialog
 * can be shown and confirmed again without starting a second call.
 */
#include "UI/MainWindow/PersonalCenter/UI_Logout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "UI/MainWindow/PersonalCenter/SmallDialogRows.h"
#include "UI/MainWindow/PersonalCenter/CloudLogout.h"
#include "Common/Translate.h"

UI_Logout::UI_Logout(QWidget* parent) : QWidget(parent) {
    setWindowTitle(ProgramTitle());
    setObjectName(QStringLiteral("UI_Logout"));
    resize(410, 170);
    auto* box = new QVBoxLayout(this);
    box->setSpacing(0);
    box->setContentsMargins(0, 0, 0, 10);

    auto* titleRow = new QHBoxLayout();
    titleRow->setContentsMargins(24, 0, 0, 0);
    // The helper creates the title label and close button and stores them through the two
    // pointers, so it has to run before the lines that size the label.
    titleRow->addLayout(MakeTitleCloseRow(this, &TitleLabel, &CloseButton));
    TitleLabel->setMinimumSize(128, 40);
    TitleLabel->setMaximumSize(256, 40);
    TitleLabel->setAlignment(Qt::AlignCenter);
    box->addLayout(titleRow);

    LineLabel = MakeLineLabel(this, 410);
    box->addWidget(LineLabel);

    auto* tipRow = new QHBoxLayout();
    // The left margin of 40 and the label's minimum of 360 take 400 of the 410 pixels of width.
    tipRow->setContentsMargins(40, 0, 0, 0);
    LogoutTipLabel = new QLabel(this);
    LogoutTipLabel->setObjectName(QStringLiteral("LogoutTipLabel"));
    LogoutTipLabel->setMinimumSize(360, 40);
    tipRow->addWidget(LogoutTipLabel);
    tipRow->addStretch();
    box->addLayout(tipRow);
    box->addSpacerItem(new QSpacerItem(20, 25, QSizePolicy::Minimum, QSizePolicy::Expanding));

    box->addLayout(MakeConfirmRow(this, &ConfirmButton));
    box->addSpacerItem(new QSpacerItem(20, 25, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // InitUi dereferences the child widgets, so it comes after all of them exist.
    InitUi();
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    connect(ConfirmButton, &QPushButton::clicked, this, &UI_Logout::slot_Confirm);
}

UI_Logout::~UI_Logout() = default;

void UI_Logout::InitUi() {
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    setStyleSheet(QStringLiteral("background:#1F1F1F;"));
    TitleLabel->setStyleSheet(QStringLiteral("font-weight: 500;font-size: 16px;color: #FFFFFF;text-align: center;"));
    TitleLabel->setText(QObject::tr("Logout"));
    LogoutTipLabel->setStyleSheet(QStringLiteral("opacity: 0.65;font-weight: 400;font-size: 14px;color: #FFFFFF;"));
    LogoutTipLabel->setText(QObject::tr("Logout Tip"));
    LineLabel->setStyleSheet(QStringLiteral("border: 1px solid #333333;"));
    CloseButton->setStyleSheet(QStringLiteral("QPushButton{border:none;background-color:#1F1F1F;}"));
    ConfirmButton->setStyleSheet(
        QStringLiteral("QPushButton{border: 1px solid rgba(255,255,255,0.2);border-radius: 2px;font-weight: 500;"
                       "font-size: 14px;color: rgba(255,255,255,0.65);}"));
    ConfirmButton->setText(QObject::tr("Confirm"));
}

void UI_Logout::slot_Confirm() {
    close();
    // A second confirmation while the call runs starts no second logout.
    if (m_bPending) return;
    // Set before the signal, so a confirmation arriving from a connected slot is already ignored.
    m_bPending = true;
    // Directly connected slots finish here, before the cloud call starts.
    emit sig_LogoutStarted();
    RunCloudLogout(this, [this] {
        // Cleared before sig_Logout, so its receivers find the dialog ready for another logout.
        m_bPending = false;
        emit sig_Logout();
    });
}

/*
 * Builds a modal, frameless prompt and gates it with the m_bEnableShow flag. ShowOnce puts it on
 * screen while the flag is set; slot_Confirm clears the flag, hides the prompt and starts the
 * cloud logout; SetEnableShow sets the flag again. sig_LogoutStarted goes out before
 * RunCloudLogout is called, and sig_Logout comes from its callback.
 */
#include "UI/MainWindow/PersonalCenter/UI_ForceLogout.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "Common/Translate.h"
#include "UI/Common/Spacers.h"
#include "UI/MainWindow/PersonalCenter/CloudLogout.h"
#include "UI/MainWindow/PersonalCenter/SmallDialogRows.h"

UI_ForceLogout::UI_ForceLogout(QWidget* parent) : QWidget(parent) {
    QGridLayout* grid = MakeDialogGrid(this, "UI_ForceLogout", QSize(502, 203), QSize(412, 203));
    // The tip row takes the spare height, so the title and the button keep their own.
    grid->setRowStretch(1, 1);

    TitleLabel = new QLabel(this);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    TitleLabel->setFixedHeight(24);
    TitleLabel->setAlignment(Qt::AlignCenter);
    QHBoxLayout* titleRow = CentredInRow(nullptr, TitleLabel, QSize(0, 0), QSize(0, 0));
    titleRow->setContentsMargins(0, 8, 0, 8);
    label_Line = AddHeadOverLine(grid, this, titleRow);

    auto* tipRow = new QHBoxLayout();
    tipRow->setSpacing(0);
    LogoutTipLabel = new QLabel(this);
    LogoutTipLabel->setObjectName(QStringLiteral("LogoutTipLabel"));
    LogoutTipLabel->setWordWrap(true);
    tipRow->addSpacing(20);
    tipRow->addWidget(LogoutTipLabel);
    tipRow->addSpacing(20);
    grid->addLayout(tipRow, 1, 0);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 28);
    ConfirmButton = new QPushButton(this);
    ConfirmButton->setObjectName(QStringLiteral("ConfirmButton"));
    ConfirmButton->setMinimumSize(82, 32);
    ConfirmButton->setCursor(Qt::PointingHandCursor);
    row->addStretch();
    row->addWidget(ConfirmButton);
    row->addStretch();
    grid->addLayout(row, 2, 0);

    InitUi();
    connect(ConfirmButton, &QPushButton::clicked, this, &UI_ForceLogout::slot_Confirm);
}

UI_ForceLogout::~UI_ForceLogout() = default;

void UI_ForceLogout::InitUi() {
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    // A QWidget subclass without its own paintEvent draws a style sheet background only with this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);
    // The sheet has no selector and so reaches the children too, which is why the title and tip
    // labels set border:none. Alpha comes first in these colours: #33FFFFFF is white at 0x33 of
    // 0xFF, 20 percent.
    setStyleSheet(QStringLiteral("background:#1F1F1F;border:1px solid #33FFFFFF;border-radius:2px;"));
    TitleLabel->setStyleSheet(QStringLiteral(
        "font-weight: 500;font-size: 16px;color: #D9FFFFFF;text-align: center;border:none;"));
    TitleLabel->setText(QObject::tr("Tip Title"));
    LogoutTipLabel->setStyleSheet(QStringLiteral("font-size: 14px;color: #A6FFFFFF;border:none;"));
    LogoutTipLabel->setText(QObject::tr("Acc Expired Tips"));
    label_Line->setStyleSheet(QStringLiteral("border:1px solid #1FFFFFFF;"));
    ConfirmButton->setStyleSheet(QStringLiteral(
        "QPushButton{   color:#FFFFFF;   font-size: 14px;   background-color:#FF801F;   border-radius:2px; }"));
    ConfirmButton->setText(QObject::tr("Login Retry"));
}

void UI_ForceLogout::SetEnableShow() { m_bEnableShow = true; }

void UI_ForceLogout::ShowOnce() {
    // Showing does not clear the flag, only confirming does; repeated calls while the prompt is up
    // stop at isVisible().
    if (!m_bEnableShow || isVisible()) return;
    show();
    raise();
    activateWindow();
}

void UI_ForceLogout::slot_Confirm() {
    if (!m_bEnableShow) return;
    // Cleared before the signal, so a slot that calls ShowOnce in between shows nothing.
    m_bEnableShow = false;
    hide();
    emit sig_LogoutStarted();
    RunCloudLogout(this, [this] { emit sig_Logout(); });
}

// Refuses close requests such as Alt+F4. slot_Confirm uses hide(), which sends no close event.
void UI_ForceLogout::closeEvent(QCloseEvent* event) { event->ignore(); }

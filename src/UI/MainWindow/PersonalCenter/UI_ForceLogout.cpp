#include "UI/MainWindow/PersonalCenter/UI_ForceLogout.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "UI/MainWindow/PersonalCenter/CloudLogout.h"
#include "Common/Translate.h"

UI_ForceLogout::UI_ForceLogout(QWidget* parent) : QWidget(parent) {
    setWindowTitle(ProgramTitle());
    setObjectName(QStringLiteral("UI_ForceLogout"));
    resize(502, 203);
    setMinimumSize(412, 203);

    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setRowStretch(1, 1);

    auto* head = new QVBoxLayout();
    head->setSpacing(0);
    auto* titleRow = new QHBoxLayout();
    titleRow->setContentsMargins(0, 8, 0, 8);
    TitleLabel = new QLabel(this);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    TitleLabel->setFixedHeight(24);
    TitleLabel->setAlignment(Qt::AlignCenter);
    titleRow->addStretch();
    titleRow->addWidget(TitleLabel);
    titleRow->addStretch();
    head->addLayout(titleRow);
    label_Line = new QLabel(this);
    label_Line->setObjectName(QStringLiteral("label_Line"));
    label_Line->setFixedHeight(1);
    head->addWidget(label_Line);
    grid->addLayout(head, 0, 0);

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
    setAttribute(Qt::WA_StyledBackground);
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
    if (!m_bEnableShow || isVisible()) return;
    show();
    raise();
    activateWindow();
}

void UI_ForceLogout::slot_Confirm() {
    if (!m_bEnableShow) return;
    m_bEnableShow = false;
    hide();
    emit sig_LogoutStarted();
    RunCloudLogout(this, [this] { emit sig_Logout(); });
}

void UI_ForceLogout::closeEvent(QCloseEvent* event) { event->ignore(); }

#include "UI/MainWindow/PersonalCenter/UI_ForceLogout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>

#include "Common/RequestManage.h"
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
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 28);
    ConfirmButton = new QPushButton(this);
    ConfirmButton->setObjectName(QStringLiteral("ConfirmButton"));
    ConfirmButton->setMinimumSize(82, 32);
    ConfirmButton->setCursor(Qt::PointingHandCursor);
    ConfirmButton->setText(QObject::tr("Confirm"));
    ConfirmButton->setStyleSheet(
        QStringLiteral("QPushButton{border: 1px solid rgba(255,255,255,0.2);border-radius: 2px;"
                       "font-size: 14px;color: rgba(255,255,255,0.65);}"));
    row->addStretch();
    row->addWidget(ConfirmButton);
    row->addStretch();
    grid->addLayout(row, 2, 0);

    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background: #1F1F1F;"));

    connect(ConfirmButton, &QPushButton::clicked, this, &UI_ForceLogout::slot_Confirm);
}

UI_ForceLogout::~UI_ForceLogout() = default;

void UI_ForceLogout::SetEnableShow() { m_bEnableShow = true; }

void UI_ForceLogout::ShowOnce() {
    if (!m_bEnableShow || isVisible()) return;
    show();
    raise();
    activateWindow();
}

void UI_ForceLogout::slot_Confirm() {
    m_bEnableShow = false;
    hide();
    // The result does not matter: the terminal signs out locally in any case.
    RequestManage::instance().Logout();
    emit sig_Logout();
}

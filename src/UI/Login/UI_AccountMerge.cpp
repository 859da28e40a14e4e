#include "UI/Login/UI_AccountMerge.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Common/IconPathsLoginDialogs.h"
#include "Common/ThemeStyles.h"
#include "Common/Translate.h"

namespace {

QSpacerItem* Expanding() { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); }

}  // namespace

UI_AccountMerge::UI_AccountMerge(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UI_AccountMerge"));
    resize(635, 200);
    setMinimumSize(560, 200);
    setMaximumHeight(200);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->setContentsMargins(0, 0, 0, 5);

    // Title row; the left spacer balances the close button so that the title stays centred.
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(0);
    titleRow->setContentsMargins(0, 0, 20, 0);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("Title"));
    m_title->setFixedHeight(32);
    m_title->setAlignment(Qt::AlignCenter);
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("pushButton_Close"));
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setIcon(QIcon(ICON_DEVICEMANAGE_CLOSE));
    m_close->setFixedSize(32, 32);
    titleRow->addSpacerItem(new QSpacerItem(52, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    titleRow->addSpacerItem(Expanding());
    titleRow->addWidget(m_title);
    titleRow->addSpacerItem(Expanding());
    titleRow->addWidget(m_close);
    column->addLayout(titleRow);

    m_line = new QLabel(this);
    m_line->setObjectName(QStringLiteral("Line"));
    m_line->setFixedHeight(1);
    m_line->setMinimumWidth(560);
    m_line->setMaximumWidth(9999);
    column->addWidget(m_line);

    auto* tipsRow = new QHBoxLayout();
    m_tips = new QLabel(this);
    m_tips->setObjectName(QStringLiteral("LabelTips"));
    m_tips->setFixedHeight(100);
    m_tips->setAlignment(Qt::AlignCenter);
    tipsRow->addSpacerItem(Expanding());
    tipsRow->addWidget(m_tips);
    tipsRow->addSpacerItem(Expanding());
    column->addLayout(tipsRow);

    auto* buttons = new QHBoxLayout();
    m_yes = new QPushButton(this);
    m_yes->setObjectName(QStringLiteral("pushButton_Yes"));
    m_yes->setFixedSize(80, 32);
    m_yes->setCursor(Qt::PointingHandCursor);
    buttons->addSpacerItem(Expanding());
    buttons->addWidget(m_yes);
    buttons->addSpacerItem(Expanding());
    column->addLayout(buttons);

    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);

    m_title->setText(Tr("Account Merge Title"));
    m_tips->setText(Tr("Account Merge Tips"));
    m_yes->setText(Tr("Version Knew"));

    m_yes->setStyleSheet(BUTTON_PRIMARY_STYLE);
    m_close->setStyleSheet(NOTICE_DIALOG_BACKGROUND_STYLE);
    m_title->setStyleSheet(NOTICE_DIALOG_TEXT_16_STYLE);
    m_tips->setStyleSheet(NOTICE_DIALOG_TEXT_14_STYLE);
    m_line->setStyleSheet(QStringLiteral("border: 1px solid #33FFFFFF;"));
    setStyleSheet(ACCOUNT_MERGE_FRAME_STYLE);

    connect(m_yes, &QPushButton::clicked, this, &QWidget::close);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
}

UI_AccountMerge::~UI_AccountMerge() = default;

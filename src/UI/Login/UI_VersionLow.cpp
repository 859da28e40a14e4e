#include "UI/Login/UI_VersionLow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Common/IconPathsLoginDialogs.h"
#include "Common/ThemeStyles.h"
#include "Common/Translate.h"
#include "UI/Login/UI_UrlOpener.h"

namespace {

QSpacerItem* Expanding() { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); }

}  // namespace

UI_VersionLow::UI_VersionLow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UI_VersionLow"));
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
    m_no = new QPushButton(this);
    m_no->setObjectName(QStringLiteral("pushButton_No"));
    m_yes = new QPushButton(this);
    m_yes->setObjectName(QStringLiteral("pushButton_Yes"));
    for (QPushButton* b : {m_no, m_yes}) {
        b->setFixedSize(80, 32);
        b->setCursor(Qt::PointingHandCursor);
    }
    buttons->addSpacerItem(Expanding());
    buttons->addWidget(m_no);
    buttons->addWidget(m_yes);
    buttons->addSpacerItem(Expanding());
    column->addLayout(buttons);

    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);

    m_title->setText(Tr("Version Upgrade"));
    m_tips->setText(Tr("Version low"));
    m_yes->setText(Tr("Version Download"));
    m_no->setText(Tr("Version Knew"));

    m_yes->setStyleSheet(BUTTON_PRIMARY_STYLE);
    m_no->setStyleSheet(NOTICE_DIALOG_BORDERED_TEXT_STYLE);
    m_close->setStyleSheet(NOTICE_DIALOG_BACKGROUND_STYLE);
    m_title->setStyleSheet(NOTICE_DIALOG_TEXT_16_STYLE);
    m_tips->setStyleSheet(NOTICE_DIALOG_TEXT_14_STYLE);
    m_line->setStyleSheet(QStringLiteral("border: 1px solid #33FFFFFF;"));
    setStyleSheet(VERSION_LOW_FRAME_STYLE);

    connect(m_yes, &QPushButton::clicked, this, [this] {
        // The download page is a translation: one address per language.
        UI_UrlOpener::OpenHttps(Tr("Pellox Download Website"));
        close();
    });
    connect(m_no, &QPushButton::clicked, this, &QWidget::close);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
}

UI_VersionLow::~UI_VersionLow() = default;

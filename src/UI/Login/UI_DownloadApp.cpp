/*
 * Lays out a page of four centred rows: title, code image, explanation and a link button. All the
 * work happens in the constructor, and the page keeps no state afterwards. A click on the link
 * only leaves as sig_ShowLoginNext; the page neither hides itself nor picks its successor, so
 * whoever receives the signal has to switch pages.
 */
#include "UI/Login/UI_DownloadApp.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "Common/IconPaths.h"
#include "Common/ThemeStyles.h"
#include "Common/Translate.h"
#include "UI/Common/Spacers.h"

namespace {

// Width of the spacers either side of each centred row.
constexpr int kRowSpacerWidth = 40;

}  // namespace

UI_DownloadApp::UI_DownloadApp(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UI_DownloadApp"));
    setMinimumSize(376, 367);

    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("label_Title"));
    m_title->setMinimumHeight(25);
    QFont titleFont = m_title->font();
    titleFont.setPointSize(12);
    m_title->setFont(titleFont);
    grid->addLayout(CentredRow(m_title, 28, 43, kRowSpacerWidth), 0, 0);

    m_code = new QLabel(this);
    m_code->setObjectName(QStringLiteral("label_Code"));
    m_code->setFixedSize(136, 136);
    // The image is stretched to the fixed 136 by 136 label whatever its own size, so it has to be
    // square to keep its proportions.
    m_code->setScaledContents(true);
    m_code->setAlignment(Qt::AlignCenter);
    m_code->setStyleSheet(QStringLiteral("background-color: rgb(65, 65, 65);"));
    grid->addLayout(CentredRow(m_code, 10, 10, kRowSpacerWidth), 1, 0);

    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("label_Text"));
    m_text->setMinimumSize(300, 20);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    grid->addLayout(CentredRow(m_text, 10, 30, kRowSpacerWidth), 2, 0);

    m_loginNext = new QPushButton(this);
    m_loginNext->setObjectName(QStringLiteral("pushButton_LoginNext"));
    m_loginNext->setCursor(Qt::PointingHandCursor);
    grid->addLayout(CentredRow(m_loginNext, 0, 20, kRowSpacerWidth), 3, 0);

    m_title->setText(Tr("Login DownloadApp"));
    m_text->setText(Tr("Scan download"));
    m_loginNext->setText(Tr("Login Use Pwd"));

    m_code->setPixmap(QPixmap(ICON_LOGIN_APP_DOWNLOAD));

    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the background from the frame style would not show.
    setAttribute(Qt::WA_StyledBackground);
    m_loginNext->setStyleSheet(DOWNLOAD_APP_ACCENT_TEXT_STYLE);
    m_title->setStyleSheet(DOWNLOAD_APP_TEXT_18_STYLE);
    m_text->setStyleSheet(DOWNLOAD_APP_TEXT_14_STYLE);
    setStyleSheet(DOWNLOAD_APP_FRAME_STYLE);

    // Signal to signal: the clicked flag is dropped.
    connect(m_loginNext, &QPushButton::clicked, this, &UI_DownloadApp::sig_ShowLoginNext);
}

UI_DownloadApp::~UI_DownloadApp() = default;

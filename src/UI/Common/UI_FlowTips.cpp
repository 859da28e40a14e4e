/*
 * Implements two notices as hand-built widgets. UI_FlowTips keeps a stack of two pages, one for
 * loading and one shared by the pause, end and out-of-range styles; SetUserStyle picks the page,
 * resets it and fills in the texts, and the stored style later decides which signal a click on the
 * button emits. UI_VodEmpty is a fixed-size box whose close and OK buttons both just hide it, so
 * one instance can be shown again with another text from SetEmptyStyle.
 */
#include "UI_FlowTips.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>

#include "Common/IconPaths.h"
#include "Common/Translate.h"
#include "UI/Common/Spacers.h"
#include "Common/IconPathsLogin.h"

namespace {

const QString kYaHei = QStringLiteral("微软雅黑");


}  // namespace

UI_FlowTips::UI_FlowTips(QWidget* parent) : QWidget(parent) {
    m_pStack = StackedForm(this, "UI_FlowTips", QSize(367, 169), Tr("Form"));

    auto* pageLoading = new QWidget(m_pStack);
    pageLoading->setObjectName(QStringLiteral("page_Loading"));
    auto* loadingGrid = new QGridLayout(pageLoading);
    loadingGrid->setObjectName(QStringLiteral("gridLayout"));
    m_pLoading = new QLabel(QStringLiteral("TextLabel"), pageLoading);
    m_pLoading->setObjectName(QStringLiteral("label_Loading"));
    m_pLoading->setAlignment(Qt::AlignCenter);
    m_pLoading->setMinimumSize(0, 0);
    loadingGrid->addWidget(m_pLoading, 0, 0);
    // The order of the two addWidget calls fixes the page indexes: this page becomes 0 and the
    // button page 1, the numbers SetUserStyle passes to setCurrentIndex.
    m_pStack->addWidget(pageLoading);

    auto* pagePause = new QWidget(m_pStack);
    pagePause->setObjectName(QStringLiteral("page_PauseEnd"));
    auto* pauseGrid = new QGridLayout(pagePause);
    pauseGrid->setObjectName(QStringLiteral("gridLayout_3"));
    // This spacer and its twin in row 4 take up the spare height above and below, which keeps rows
    // 1 to 3 together in the middle of the page.
    pauseGrid->addItem(VSpacer(20, 2), 0, 0);
    const QFont font(kYaHei);
    m_pTitle = new QLabel(QStringLiteral("TextLabel"), pagePause);
    m_pTitle->setObjectName(QStringLiteral("label_Title"));
    m_pTitle->setFont(font);
    pauseGrid->addLayout(CentredInRow("horizontalLayout_3", m_pTitle, QSize(40, 20), QSize(38, 20)), 1, 0);
    m_pPause = new QLabel(QStringLiteral("TextLabel"), pagePause);
    m_pPause->setObjectName(QStringLiteral("label_Pause"));
    m_pPause->setFont(font);
    m_pPause->setAlignment(Qt::AlignCenter);
    m_pPause->setWordWrap(false);
    // The spacers are 2 px high instead of the usual 20, so this row nearly collapses while the
    // pause label is hidden, as it is for the other styles of this page.
    pauseGrid->addLayout(CentredInRow("horizontalLayout", m_pPause, QSize(40, 2), QSize(40, 2)), 2, 0);
    m_pContinue = new QPushButton(QStringLiteral("PushButton"), pagePause);
    m_pContinue->setObjectName(QStringLiteral("pushButton_Continue"));
    m_pContinue->setMinimumSize(75, 32);
    m_pContinue->setFont(font);
    m_pContinue->setCursor(Qt::PointingHandCursor);
    m_pContinue->setIcon(QIcon(ICON_PLAYBACK_REFRESH_TIPS));
    m_pContinue->setIconSize(QSize(24, 24));
    pauseGrid->addLayout(CentredInRow("horizontalLayout_2", m_pContinue), 3, 0);
    pauseGrid->addItem(VSpacer(20, 2), 4, 0);
    m_pStack->addWidget(pagePause);

    const QString clear = QStringLiteral("background-color:transparent; border:none;");
    setStyleSheet(clear);
    m_pStack->setStyleSheet(clear);
    pageLoading->setStyleSheet(clear);
    // A style sheet without a selector also reaches the child widgets. The labels below therefore
    // set their own background and border:none, or each would be drawn with the page's dark fill
    // and frame.
    pagePause->setStyleSheet(QStringLiteral("background-color:#FF1F1F1F;border:1px solid #333333;border-radius:2px;"));
    // Qt reads eight-digit colours as #AARRGGBB: #D9FFFFFF is white with alpha 217 of 255, about
    // 85 %, and #A6FFFFFF below has 166, about 65 %.
    m_pLoading->setStyleSheet(QStringLiteral("color:#D9FFFFFF;background-color:transparent;border:none;font-size:16px;"));
    const QString label = QStringLiteral("color:#A6FFFFFF;background-color:transparent;border:none;font-size:16px;");
    m_pTitle->setStyleSheet(label);
    m_pPause->setStyleSheet(label);
    m_pContinue->setStyleSheet(QStringLiteral(
        "color:#A6FFFFFF;background-color:transparent;border:1px solid #333333;border-radius:2px;font-size:16px;"));

    // Has to follow the creation of the stack and labels, which SetUserStyle uses unchecked. It
    // also replaces the placeholder text, so the widget starts out as a complete loading notice.
    SetUserStyle(_FlowLoading);
    connect(m_pContinue, &QPushButton::clicked, this, &UI_FlowTips::OnContinueClicked);
}

UI_FlowTips::~UI_FlowTips() = default;

void UI_FlowTips::SetUserStyle(int style) {
    // The range test relies on the styles being contiguous from 0 to 4: a 5 returns here and the
    // previous style stays. A new style needs this bound raised and a case of its own, or the
    // default branch would present it as out of range.
    if (style < _FlowLoading || style > _FlowSeekOverRange) return;
    m_nUserStyle = style;
    if (style == _FlowLoading) {
        m_pStack->setCurrentIndex(0);
        m_pLoading->setText(Tr("Live Loading"));
        return;
    }
    // Brings the shared page to a common state before the switch, because the previous style may
    // have left it otherwise. After _FlowSeekOverRange, which hides the button, _FlowVodEnd would
    // come up without one if it were not shown again here.
    m_pStack->setCurrentIndex(1);
    m_pPause->clear();
    m_pPause->hide();
    m_pContinue->show();
    m_pContinue->setIconSize(QSize(24, 24));
    switch (style) {
        case _FlowVodPause:
            m_pTitle->setText(Tr("Live pause"));
            m_pPause->setText(Tr("Live Play too long"));
            m_pPause->show();
            m_pContinue->setText(Tr("Live Continue Play"));
            m_pContinue->setIcon(QIcon(ICON_PLAYBACK_REFRESH_TIPS));
            break;
        case _FlowVod4GPause:
            m_pTitle->setText(Tr("Live4GPause"));
            m_pContinue->setText(Tr("Live Continue Play"));
            m_pContinue->setIcon(QIcon(ICON_PLAYBACK_REFRESH_TIPS));
            break;
        case _FlowVodEnd:
            m_pTitle->setText(Tr("Vod End"));
            m_pContinue->setText(Tr("Vod Reload Tips"));
            m_pContinue->setIcon(QIcon(ICON_PLAYBACK_RETRY_TIPS));
            break;
        default:  // _FlowSeekOverRange
            m_pTitle->setText(Tr("Seek Over Range"));
            m_pContinue->hide();
            break;
    }
}

void UI_FlowTips::OnContinueClicked() {
    // Hides before emitting: a directly connected slot runs inside the emit and may show the
    // notice again with a new style, which a later hide would undo.
    hide();
    if (m_nUserStyle == _FlowVodEnd) {
        // Reset before the signal, so a slot that asks GetUserStyle already sees _FlowLoading.
        // Just the number changes; page and texts stay until the next SetUserStyle. The pause
        // styles keep their value.
        m_nUserStyle = _FlowLoading;
        emit sig_RefreshVod();
    } else if (m_nUserStyle == _FlowVodPause || m_nUserStyle == _FlowVod4GPause) {
        emit sig_ContinuePlay();
    }
}

UI_VodEmpty::UI_VodEmpty(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UI_VodEmpty"));
    setFixedSize(480, 240);
    setWindowTitle(ProgramTitle());
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    int top = 0;
    // Reads just the top margin, null skipping the other sides, so that the default top survives
    // while the rest are replaced.
    grid->getContentsMargins(nullptr, &top, nullptr, nullptr);
    grid->setContentsMargins(0, top, 0, 15);
    const QFont font(kYaHei);

    auto* titleRow = new QHBoxLayout();
    titleRow->setObjectName(QStringLiteral("horizontalLayout"));
    titleRow->setContentsMargins(12, 0, 6, 6);
    titleRow->addItem(HSpacer(33, 17));
    auto* title = new QLabel(QStringLiteral("TextLabel"), this);
    title->setObjectName(QStringLiteral("label_Title"));
    title->setFixedHeight(20);
    title->setFont(font);
    titleRow->addWidget(title);
    titleRow->addItem(HSpacer());
    auto* close = new QPushButton(this);
    close->setObjectName(QStringLiteral("pushButton_close"));
    close->setFixedSize(20, 20);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("border:none;"));
    close->setIcon(QIcon(ICON_LOGINWIN_CLOSE));
    close->setIconSize(QSize(20, 20));
    titleRow->addWidget(close);
    grid->addLayout(titleRow, 0, 0);

    auto* line = new QLabel(this);
    line->setObjectName(QStringLiteral("label_line3"));
    line->setMaximumHeight(1);
    grid->addWidget(line, 1, 0);

    auto* textRow = new QHBoxLayout();
    textRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    textRow->setContentsMargins(12, 2, 12, 0);
    textRow->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    // The placeholder stays until SetEmptyStyle gets a known style, so that call belongs before
    // the first show.
    m_pText = new QLabel(QStringLiteral("TextLabel"), this);
    m_pText->setObjectName(QStringLiteral("label_Text"));
    m_pText->setFont(font);
    m_pText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The box cannot grow beyond 480 x 240, so a long translation has to wrap.
    m_pText->setWordWrap(true);
    textRow->addWidget(m_pText);
    textRow->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    grid->addLayout(textRow, 2, 0);

    auto* ok = new QPushButton(QStringLiteral("btn"), this);
    ok->setObjectName(QStringLiteral("pushButton_OK"));
    ok->setFixedSize(64, 32);
    ok->setFont(font);
    ok->setCursor(Qt::PointingHandCursor);
    grid->addLayout(CentredInRow("horizontalLayout_2", ok), 3, 0);

    // A QWidget subclass without its own paintEvent draws the background and border of its style
    // sheet only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    title->setText(Tr("Vod Empty"));
    ok->setText(Tr("OK"));
    setStyleSheet(QStringLiteral("background-color:#1F1F1F;border:1px #666666 solid;"));
    title->setStyleSheet(QStringLiteral("color:#D9FFFFFF;font-size:16px;"));
    m_pText->setStyleSheet(QStringLiteral("color:#A6FFFFFF;font-size:14px;"));
    ok->setStyleSheet(QStringLiteral("color:#A6FFFFFF;border:1px solid #33FFFFFF;border-radius:2px;font-size:14px;"));
    line->setStyleSheet(QStringLiteral("border:1px solid #33FFFFFF;"));
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    connect(ok, &QPushButton::clicked, this, &QWidget::hide);
}

UI_VodEmpty::~UI_VodEmpty() = default;

void UI_VodEmpty::SetEmptyStyle(int style) {
    // The text keys do not follow the enum order: _CloudEmpty is 1 but takes key 3, and _HDDEmpty
    // is 2 and takes key 2. The key therefore cannot be computed from the style.
    switch (style) {
        case _SDEmpty:
            m_pText->setText(Tr("Vod Empty 1"));
            break;
        case _CloudEmpty:
            m_pText->setText(Tr("Vod Empty 3"));
            break;
        case _HDDEmpty:
            m_pText->setText(Tr("Vod Empty 2"));
            break;
        default:
            break;
    }
}

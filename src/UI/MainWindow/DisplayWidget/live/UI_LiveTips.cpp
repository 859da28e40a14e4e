/*
 * Builds the state overlay of a live pane as one stack of three pages, created once in the
 * constructor and afterwards switched and relabelled. SetUserStyle picks the page and its texts
 * for a state, SetOfflineTime and SetIndex fill in labels without switching, and SetCompactStyle
 * changes the style sheets of the same widgets. Five states share the notice page's labels and
 * button, so a text stays until another call overwrites it. A click on that button leaves as
 * sig_Retry, and further clicks are then dropped for kRetryBlockMs.
 */
#include "UI_LiveTips.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTimer>

#include "Common/Constants.h"
#include "Common/IconPathsLivePane.h"
#include "Common/Log.h"
#include "Common/ThemeStyles.h"
#include "Common/Translate.h"

namespace {

// One style sheet for each widget that changes with the pane size. kNormal and kCompact fill the
// fields by position, so a field added or moved here must be added or moved in both lists, or a
// label gets the sheet of another.
struct TipsStyles {
    QString norvik, index, title, tips, retry, maskTips;
};

const TipsStyles kNormal = {
    LIVE_TIPS_BRAND_STYLE, LIVE_TIPS_INDEX_STYLE, LIVE_TIPS_TITLE_STYLE,
    LIVE_TIPS_TIPS_STYLE,  LIVE_TIPS_RETRY_STYLE, LIVE_TIPS_MASK_STYLE,
};

const TipsStyles kCompact = {
    LIVE_TIPS_BRAND_COMPACT_STYLE, LIVE_TIPS_INDEX_COMPACT_STYLE, LIVE_TIPS_TITLE_COMPACT_STYLE,
    LIVE_TIPS_TIPS_COMPACT_STYLE,  LIVE_TIPS_RETRY_COMPACT_STYLE, LIVE_TIPS_MASK_COMPACT_STYLE,
};

// Returns a new item on each call because a layout owns and deletes the items added to it; one
// shared spacer would be deleted more than once.
QSpacerItem* HSpacer() { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); }

}  // namespace

UI_LiveTips::UI_LiveTips(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UI_LiveTips"));
    resize(362, 250);
    setWindowTitle(Tr("Form"));

    auto* outer = new QGridLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pStack = new QStackedWidget(this);
    m_pStack->setObjectName(QStringLiteral("stackedWidget"));
    outer->addWidget(m_pStack, 0, 0);

    // Page 0: notice page.
    auto* pageError = new QWidget(m_pStack);
    pageError->setObjectName(QStringLiteral("page_Error"));
    auto* errorGrid = new QGridLayout(pageError);
    errorGrid->setSpacing(2);
    errorGrid->setContentsMargins(3, 3, 3, 3);
    // This spacer in row 0 and its partner in row 4 take up the spare height, which keeps title,
    // subtitle and button together in the middle.
    errorGrid->addItem(new QSpacerItem(20, 24, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 0, 1, 3);
    m_pTitle = new QLabel(pageError);
    m_pTitle->setObjectName(QStringLiteral("label_Title"));
    m_pTitle->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    errorGrid->addItem(HSpacer(), 1, 0);
    errorGrid->addWidget(m_pTitle, 1, 1);
    errorGrid->addItem(HSpacer(), 1, 2);
    m_pTips = new QLabel(pageError);
    m_pTips->setObjectName(QStringLiteral("label_Tips"));
    m_pTips->setWordWrap(true);
    m_pTips->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    auto* tipsRow = new QHBoxLayout();
    tipsRow->setContentsMargins(0, 6, 0, 6);
    tipsRow->addItem(HSpacer());
    tipsRow->addWidget(m_pTips);
    tipsRow->addItem(HSpacer());
    errorGrid->addLayout(tipsRow, 2, 0, 1, 3);
    m_pRetry = new QPushButton(pageError);
    m_pRetry->setObjectName(QStringLiteral("pushButton_Retry"));
    m_pRetry->setMinimumSize(68, 28);
    m_pRetry->setCursor(Qt::PointingHandCursor);
    m_pRetry->setIcon(QIcon(ICON_LIVEPANE_RETRY));
    m_pRetry->setIconSize(QSize(24, 24));
    auto* retryRow = new QHBoxLayout();
    retryRow->setContentsMargins(0, 0, 0, 2);
    retryRow->addItem(HSpacer());
    retryRow->addWidget(m_pRetry);
    retryRow->addItem(HSpacer());
    errorGrid->addLayout(retryRow, 3, 0, 1, 3);
    errorGrid->addItem(new QSpacerItem(20, 25, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0, 1, 3);
    // The stack numbers its pages in the order they are added, so the three addWidget calls must
    // follow the values of the Page enum: notice 0, idle 1, mask 2.
    m_pStack->addWidget(pageError);

    // Page 1: idle page.
    auto* pageIdle = new QWidget(m_pStack);
    pageIdle->setObjectName(QStringLiteral("page_Norvik"));
    auto* idleRow = new QHBoxLayout(pageIdle);
    idleRow->setSpacing(0);
    QFont italic(QStringLiteral("微软雅黑"));
    italic.setItalic(true);
    m_pNorvik = new QLabel(BRAND_WORD, pageIdle);
    m_pNorvik->setObjectName(QStringLiteral("label_Norvik"));
    m_pNorvik->setFont(italic);
    // Placeholder that stays visible on the idle page until SetIndex is called.
    m_pIndex = new QLabel(QStringLiteral("-1"), pageIdle);
    m_pIndex->setObjectName(QStringLiteral("label_index"));
    m_pIndex->setFont(italic);
    idleRow->addItem(HSpacer());
    idleRow->addWidget(m_pNorvik);
    idleRow->addWidget(m_pIndex);
    idleRow->addItem(HSpacer());
    m_pStack->addWidget(pageIdle);

    // Page 2: masked lens.
    auto* pageMask = new QWidget(m_pStack);
    pageMask->setObjectName(QStringLiteral("page_Mask"));
    auto* maskGrid = new QGridLayout(pageMask);
    maskGrid->setVerticalSpacing(8);
    maskGrid->addItem(new QSpacerItem(20, 42, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 0);
    m_pMaskIcon = new QLabel(pageMask);
    m_pMaskIcon->setObjectName(QStringLiteral("label_MaskIcon"));
    m_pMaskIcon->setMaximumSize(30, 30);
    m_pMaskIcon->setPixmap(QPixmap(ICON_LIVEPANE_MASK));
    m_pMaskIcon->setScaledContents(true);
    maskGrid->addWidget(m_pMaskIcon, 1, 0, Qt::AlignHCenter);
    m_pMaskTips = new QLabel(pageMask);
    m_pMaskTips->setObjectName(QStringLiteral("label_MaskTips"));
    m_pMaskTips->setAlignment(Qt::AlignCenter);
    maskGrid->addWidget(m_pMaskTips, 2, 0, Qt::AlignHCenter);
    maskGrid->addItem(new QSpacerItem(20, 41, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);
    m_pStack->addWidget(pageMask);

    // The stack makes the first page added the current one, so without this line a new overlay
    // would open on the notice page with empty texts.
    m_pStack->setCurrentIndex(PageIdle);

    // A plain QWidget subclass without its own paintEvent draws a style sheet background only with
    // this attribute.
    setAttribute(Qt::WA_StyledBackground);
    m_pNorvik->setAttribute(Qt::WA_StyledBackground);
    m_pTips->setAttribute(Qt::WA_StyledBackground);
    m_pTitle->setAttribute(Qt::WA_StyledBackground);
    // Needs all six styled widgets, so it has to come after the three pages are built.
    SetCompactStyle(false);
    setStyleSheet(QStringLiteral("border:none;"));

    m_pUnblockTimer = new QTimer(this);
    m_pUnblockTimer->setObjectName(QStringLiteral("retryUnblockTimer"));
    m_pUnblockTimer->setSingleShot(true);
    // Lifts the block that OnRetryClicked sets; nothing else in this class does, so the button
    // would stay dead without it.
    connect(m_pUnblockTimer, &QTimer::timeout, this, [this] { m_pRetry->blockSignals(false); });
    connect(m_pRetry, &QPushButton::clicked, this, &UI_LiveTips::OnRetryClicked);
}

UI_LiveTips::~UI_LiveTips() = default;

// Switches the page and sets the texts of the given state. StyleOffline leaves the subtitle alone,
// as that text comes from SetOfflineTime, which may be called before or after. The other notice
// states overwrite the subtitle, so a time set earlier is lost when one of them follows.
void UI_LiveTips::SetUserStyle(int state) {
    switch (state) {
        case StyleIdle:
            m_pStack->setCurrentIndex(PageIdle);
            break;
        case StyleOffline:
            m_pStack->setCurrentIndex(PageError);
            m_pTitle->setText(Tr("Live Device Offline"));
            m_pRetry->setText(Tr("Live Refresh"));
            break;
        case StylePlayError:
            m_pStack->setCurrentIndex(PageError);
            m_pTitle->setText(Tr("Live Play Error"));
            m_pTips->setText(Tr("Live Connect Error"));
            m_pRetry->setText(Tr("Live Retry"));
            break;
        case StyleOverLimit:
            m_pStack->setCurrentIndex(PageError);
            m_pTitle->setText(Tr("Live Over Limit"));
            m_pTips->setText(Tr("Live Close Other"));
            m_pRetry->setText(Tr("Live Retry"));
            break;
        case StylePause:
            m_pStack->setCurrentIndex(PageError);
            m_pTitle->setText(Tr("Live pause"));
            m_pTips->setText(Tr("Live Play too long"));
            m_pRetry->setText(Tr("Live Continue Play"));
            break;
        case Style4GPause:
            m_pStack->setCurrentIndex(PageError);
            // This state has no title; clearing it removes the one an earlier notice state left in
            // the shared label.
            m_pTitle->setText(QString());
            m_pTips->setText(Tr("Live4GPause"));
            m_pRetry->setText(Tr("Live Continue Play"));
            break;
        case StyleMask:
            m_pStack->setCurrentIndex(PageMask);
            m_pMaskTips->setText(Tr("Live Mask"));
            break;
        default:
            return;
    }
    // Reached for the known states only, since default returns above. In the idle and mask states
    // the button still stays out of sight, because its page is not the current one.
    m_pRetry->show();
}

void UI_LiveTips::SetCompactStyle(bool bCompact) {
    const TipsStyles& s = bCompact ? kCompact : kNormal;
    m_pNorvik->setStyleSheet(s.norvik);
    m_pIndex->setStyleSheet(s.index);
    m_pTitle->setStyleSheet(s.title);
    m_pTips->setStyleSheet(s.tips);
    m_pRetry->setStyleSheet(s.retry);
    m_pMaskTips->setStyleSheet(s.maskTips);
}

void UI_LiveTips::SetSmallFont(bool bSmall) { SetCompactStyle(bSmall); }

void UI_LiveTips::SetOfflineTime(QString sTime) { m_pTips->setText(Tr("Live Offline Time:%1").arg(sTime)); }

// Takes a zero-based index and shows it one-based: index 0 gives "1", index 3 gives "4".
void UI_LiveTips::SetIndex(int index) {
    m_pNorvik->setText(BRAND_WORD);
    m_pIndex->setText(QString::number(index + 1));
}

// The id is only kept for GetIotId; setting it changes neither page nor texts.
void UI_LiveTips::SetIotId(QString sIotId) { m_sIotId = sIotId; }

QString UI_LiveTips::GetIotId() const { return m_sIotId; }

int UI_LiveTips::CurrentPage() const { return m_pStack->currentIndex(); }

void UI_LiveTips::OnRetryClicked() {
    // Blocking the button's signals drops clicks while it still looks enabled. It happens before
    // the emit, so a click handled while a slot of sig_Retry is running cannot emit a second time.
    // The block is not tied to the state: if SetUserStyle changes the notice meanwhile, the button
    // stays blocked until the timer fires.
    m_pRetry->blockSignals(true);
    LOG(INFO) << "Clicked Retry btn.";
    emit sig_Retry();
    // The 2000 ms count from here, after directly connected slots have returned. If they return at
    // once, a click 1500 ms after the first is dropped and one after 2100 ms gets through.
    m_pUnblockTimer->start(kRetryBlockMs);
}

/*
 * Fills a stack of three pages that explain why no playback picture is shown: a message page with
 * an optional button, a page for an empty result, and an offline page. SetUserStyle chooses
 * between the first two and takes the message texts from TextsOf, while SetOfflineTime switches to
 * the third. CardStatusStyle and CloudStatusStyle translate status numbers into styles for
 * SetUserStyle and change nothing on screen themselves. The buttons only emit signals, so
 * reloading or explaining is left to the receiver.
 */
#include "UI_PlaybackTips.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Common/IconPaths.h"
#include "Common/IconPathsPlayback.h"
#include "Common/Translate.h"
#include "UI/Common/Spacers.h"

namespace {


// What SetUserStyle does with the button. Refresh and Retry show it with their own icon, and
// KeepIcon shows it with whichever icon it had last. The caption doesn't follow this value but
// depends on the style.
enum class Button { Hidden, Refresh, Retry, KeepIcon };

struct StyleTexts {
    QString title;
    QString tips;
    Button button = Button::Hidden;
};

// Page-0 styles: title, second line and the retry button; false for a style without a row.
bool TextsOf(int style, StyleTexts* t) {
    switch (style) {
        case UI_PlaybackTips::StyleChooseDevice:
            *t = {Tr("Vod ChooseDevice"), QString(), Button::Hidden};
            break;
        case UI_PlaybackTips::StyleNoCloudGrant:
            *t = {Tr("Vod SD ERROR10"), Tr("Vod SD ERROR10 Tips"), Button::Hidden};
            break;
        case UI_PlaybackTips::StyleCloudNotActivated:
            *t = {Tr("Vod Cloud ERROR1"), Tr("Vod Cloud ERROR1 Tips"), Button::Refresh};
            break;
        case UI_PlaybackTips::StyleCloudNotSupported:
            *t = {Tr("Vod Cloud ERROR2 Tips"), QString(), Button::Hidden};
            break;
        case UI_PlaybackTips::StyleNotSupport:
            *t = {Tr("Vod NotSupport"), Tr("Vod NotSupport Tips"), Button::Hidden};
            break;
        case UI_PlaybackTips::StylePlayError:
            *t = {Tr("Vod Error"), Tr("Vod Error Tips"), Button::Hidden};
            break;
        case UI_PlaybackTips::StyleOverLimit:
            *t = {Tr("Vod OverLimit"), QString(), Button::Hidden};
            break;
        case UI_PlaybackTips::StylePause:
            *t = {Tr("Vod Pause"), QString(), Button::Hidden};
            break;
        case UI_PlaybackTips::StyleEnd:
            *t = {Tr("Vod End"), QString(), Button::Retry};
            break;
        case UI_PlaybackTips::StyleNoCardGrant:
            *t = {Tr("Vod SD ERROR9"), Tr("Vod SD ERROR9 Tips"), Button::Hidden};
            break;
        case UI_PlaybackTips::StyleNoCard:
            *t = {Tr("Vod SD ERROR1"), Tr("Vod SD ERROR1 Tips"), Button::Retry};
            break;
        case UI_PlaybackTips::StyleCardNotFormatted:
            *t = {Tr("Vod SD ERROR2"), Tr("Vod SD ERROR2 Tips"), Button::Hidden};
            break;
        case UI_PlaybackTips::StyleCardFormatting:
            *t = {Tr("Vod SD ERROR3"), Tr("Vod SD ERROR4 Tips"), Button::Refresh};
            break;
        case UI_PlaybackTips::StyleCardError:
            *t = {Tr("Vod SD ERROR4"), Tr("Vod SD ERROR4 Tips"), Button::KeepIcon};
            break;
        case UI_PlaybackTips::StyleCardFormatFailed:
            *t = {Tr("Vod SD ERROR5"), Tr("Vod SD ERROR4 Tips"), Button::Hidden};
            break;
        case UI_PlaybackTips::StyleNoDisk:
            *t = {Tr("Vod SD ERROR6"), Tr("Vod SD ERROR6 Tips"), Button::Hidden};
            break;
        case UI_PlaybackTips::StyleDiskError:
            *t = {Tr("Vod SD ERROR7"), Tr("Vod SD ERROR7 Tips"), Button::Hidden};
            break;
        case UI_PlaybackTips::StyleDiskNotFormatted:
            *t = {Tr("Vod SD ERROR8"), Tr("Vod SD ERROR8 Tips"), Button::Hidden};
            break;
        default: return false;
    }
    return true;
}

}  // namespace

UI_PlaybackTips::UI_PlaybackTips(QWidget* parent) : QWidget(parent) {
    // The pages added to this stack below are selected by index, so the order of the addWidget
    // calls has to agree with PageText, PageVodEmpty and PageOffline.
    m_pStack = StackedForm(this, "UI_PlaybackTips", QSize(379, 195), Tr("Form"));
    const QFont yahei(QStringLiteral("微软雅黑"));

    auto* pageText = new QWidget(m_pStack);
    pageText->setObjectName(QStringLiteral("page_Loading"));
    auto* textGrid = new QGridLayout(pageText);
    textGrid->setObjectName(QStringLiteral("gridLayout"));
    // This spacer and its twin in row 2 keep the message centred vertically, as the two beside the
    // column do horizontally.
    textGrid->addItem(VSpacer(72, 30), 0, 0);
    auto* middle = new QHBoxLayout();
    middle->setObjectName(QStringLiteral("horizontalLayout_2"));
    middle->addItem(HSpacer(178, 97));
    auto* column = new QVBoxLayout();
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(9);
    m_pText = new QLabel(pageText);
    m_pText->setObjectName(QStringLiteral("label_Text"));
    m_pText->setFont(QFont(QStringLiteral("Microsoft YaHei")));
    m_pText->setAlignment(Qt::AlignCenter);
    column->addWidget(m_pText);
    m_pTips = new QLabel(pageText);
    m_pTips->setObjectName(QStringLiteral("label_Tips"));
    m_pTips->setFont(yahei);
    m_pTips->setAlignment(Qt::AlignCenter);
    column->addWidget(m_pTips);
    auto* buttonRow = new QHBoxLayout();
    buttonRow->setObjectName(QStringLiteral("horizontalLayout"));
    buttonRow->setSpacing(0);
    buttonRow->addItem(HSpacer(40, 20));
    m_pRetry = new QPushButton(pageText);
    m_pRetry->setObjectName(QStringLiteral("pushButton_Retry"));
    m_pRetry->setMinimumSize(75, 32);
    // With the minimum height also 32, this fixes the height and leaves the width free to grow
    // with the translated caption.
    m_pRetry->setMaximumHeight(32);
    m_pRetry->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QFont retryFont(yahei);
    retryFont.setPointSize(9);
    retryFont.setKerning(true);
    m_pRetry->setFont(retryFont);
    m_pRetry->setCursor(Qt::PointingHandCursor);
    // The starting icon, which stays for a KeepIcon style if no other style has changed it.
    m_pRetry->setIcon(QIcon(ICON_PLAYBACK_REFRESH_TIPS));
    m_pRetry->setIconSize(QSize(20, 20));
    buttonRow->addWidget(m_pRetry);
    buttonRow->addItem(HSpacer(40, 20));
    column->addLayout(buttonRow);
    middle->addLayout(column);
    middle->addItem(HSpacer(179, 97));
    textGrid->addLayout(middle, 1, 0);
    textGrid->addItem(VSpacer(72, 30), 2, 0);
    m_pStack->addWidget(pageText);

    // The page for a search without recordings: one line of text and a small button that asks for
    // an explanation.
    auto* pageEmpty = new QWidget(m_pStack);
    pageEmpty->setObjectName(QStringLiteral("page_VodEmpty"));
    auto* emptyGrid = new QGridLayout(pageEmpty);
    emptyGrid->setObjectName(QStringLiteral("gridLayout_3"));
    emptyGrid->setHorizontalSpacing(12);
    emptyGrid->addItem(HSpacer(151, 20), 0, 0);
    m_pVodEmpty = new QLabel(pageEmpty);
    m_pVodEmpty->setObjectName(QStringLiteral("label_VodEmpty"));
    m_pVodEmpty->setMinimumWidth(80);
    m_pVodEmpty->setFont(yahei);
    emptyGrid->addWidget(m_pVodEmpty, 0, 1);
    auto* why = new QPushButton(pageEmpty);
    why->setObjectName(QStringLiteral("pushButton_Why"));
    why->setFixedSize(28, 28);
    why->setCursor(Qt::PointingHandCursor);
    why->setIcon(QIcon(ICON_PLAYBACK_WHY));
    why->setIconSize(QSize(20, 20));
    emptyGrid->addWidget(why, 0, 2);
    emptyGrid->addItem(HSpacer(151, 20), 0, 4);
    m_pStack->addWidget(pageEmpty);

    // The offline page. Its two labels stay blank until SetOfflineTime fills them.
    auto* pageOffline = new QWidget(m_pStack);
    pageOffline->setObjectName(QStringLiteral("page_Offline"));
    auto* offGrid = new QGridLayout(pageOffline);
    offGrid->setObjectName(QStringLiteral("gridLayout_4"));
    offGrid->addItem(VSpacer(20, 46), 0, 0);
    m_pOffTitle = new QLabel(pageOffline);
    m_pOffTitle->setObjectName(QStringLiteral("label_Title"));
    m_pOffTitle->setFont(yahei);
    offGrid->addLayout(CentredInRow("horizontalLayout_3", m_pOffTitle), 1, 0);
    m_pOffTime = new QLabel(pageOffline);
    m_pOffTime->setObjectName(QStringLiteral("label_offtime"));
    m_pOffTime->setFont(yahei);
    m_pOffTime->setAlignment(Qt::AlignCenter);
    offGrid->addLayout(CentredInRow("horizontalLayout_4", m_pOffTime), 2, 0);
    offGrid->addItem(VSpacer(20, 45), 3, 0);
    m_pStack->addWidget(pageOffline);

    // Gives the widget a defined first state. It needs the stack, the labels and the button, so it
    // can't move above the code that builds them.
    SetUserStyle(StyleChooseDevice);
    setAttribute(Qt::WA_StyledBackground);
    m_pText->setAttribute(Qt::WA_StyledBackground);
    m_pTips->setAttribute(Qt::WA_StyledBackground);
    const QString labelStyle = QStringLiteral("color:#CCCCCC; border:none;font-size:16px;");
    m_pText->setStyleSheet(labelStyle);
    m_pTips->setStyleSheet(labelStyle);
    m_pVodEmpty->setStyleSheet(labelStyle);
    // A widget's own sheet wins over the one inherited from its parent, so the button keeps this
    // border despite the "border:none;" set on the whole widget below.
    m_pRetry->setStyleSheet(QStringLiteral("color:#CCCCCC; border:1px solid #666666;border-radius:2px;font-size:14px;"));
    m_pOffTitle->setStyleSheet(QStringLiteral("color:#D9FFFFFF;font-size:16px;border:none;"));
    m_pOffTime->setStyleSheet(QStringLiteral("color:#A6FFFFFF;font-size:14px;border:none;"));
    setStyleSheet(QStringLiteral("border:none;"));

    connect(why, &QPushButton::clicked, this, &UI_PlaybackTips::sig_VodEmptyTips);
    // The same signal is sent whether the button reads as reload or refresh, so a receiver that
    // needs the difference has to know the current style.
    connect(m_pRetry, &QPushButton::clicked, this, &UI_PlaybackTips::sig_Refresh);
}

UI_PlaybackTips::~UI_PlaybackTips() = default;

// Starts from the message page with the button hidden, so nothing from an earlier style or the
// offline page stays in view. Each branch then adds only what its style needs.
void UI_PlaybackTips::SetUserStyle(int style) {
    m_pStack->setCurrentIndex(PageText);
    m_pRetry->hide();
    if (style == StyleEmpty) {
        m_pStack->setCurrentIndex(PageVodEmpty);
        m_pVodEmpty->setText(Tr("Vod Empty"));
        // The second line belongs to the message page, which is out of sight here. Clearing it
        // keeps an old explanation from outliving its style.
        m_pTips->clear();
        return;
    }
    StyleTexts t;
    // An unknown style still brings up the message page without a button, but with the texts of
    // the previous style.
    if (!TextsOf(style, &t)) return;
    m_pText->setText(t.title);
    m_pTips->setText(t.tips);
    if (t.button == Button::Hidden) return;
    // Only StyleEnd offers to reload. StyleNoCard has the same retry icon but the refresh caption.
    m_pRetry->setText(style == StyleEnd ? Tr("Vod Reload Tips") : Tr("Vod Refresh Tips"));
    if (t.button == Button::Refresh) m_pRetry->setIcon(QIcon(ICON_PLAYBACK_REFRESH_TIPS));
    if (t.button == Button::Retry) m_pRetry->setIcon(QIcon(ICON_PLAYBACK_RETRY_TIPS));
    m_pRetry->show();
}

// The time is shown exactly as passed in. The page stays until the next SetUserStyle call, which
// returns to one of the other two.
void UI_PlaybackTips::SetOfflineTime(QString time) {
    m_pStack->setCurrentIndex(PageOffline);
    m_pOffTitle->setText(Tr("Vod Device Offline"));
    // The translated text must keep its %1, or the time has no place to go.
    m_pOffTime->setText(Tr("Vod Offline Time:%1").arg(time));
}

int UI_PlaybackTips::CurrentPage() const { return m_pStack->currentIndex(); }

// Has an answer for every number: -1 means no permission, 2 to 5 have styles of their own, and the
// rest, such as 0 or 1, count as no card.
int UI_PlaybackTips::CardStatusStyle(int status) {
    switch (status) {
        case -1: return StyleNoCardGrant;
        case 2: return StyleCardNotFormatted;
        case 3: return StyleCardFormatting;
        case 4: return StyleCardError;
        case 5: return StyleCardFormatFailed;
        default: return StyleNoCard;
    }
}

// Returns true only for a status that has a message. For others, such as 1 or 2, it returns false
// and leaves *style as it was, so the caller must check the result before using it.
bool UI_PlaybackTips::CloudStatusStyle(int status, int* style) {
    switch (status) {
        case -1: *style = StyleNoCloudGrant; return true;
        case 0: *style = StyleCloudNotActivated; return true;
        case 3: *style = StyleCloudNotSupported; return true;
        default: return false;
    }
}

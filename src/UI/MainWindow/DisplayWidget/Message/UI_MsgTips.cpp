/*
 * Builds a one-column panel of picture, text and button, and swaps the picture and text between
 * two styles. The constructor runs BuildForm before anything else, because SetUserStyle and the
 * style sheet calls write to widgets that BuildForm creates. It then picks the choose-a-device
 * style, so the panel has content before a caller sets one.
 */
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgTips.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>

#include "Common/Constants.h"
#include "Common/Translate.h"
#include "UI/Common/FormFont.h"

namespace {

// One widget centred between two expanding spacers.
QHBoxLayout* Centred(QWidget* widget) {
    // The row has no parent yet: the caller must add it to a layout, which then owns it.
    auto* row = new QHBoxLayout();
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(widget);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return row;
}

}  // namespace

UI_MsgTips::UI_MsgTips(QWidget* parent) : QWidget(parent) {
    BuildForm();
    SetUserStyle(StyleChooseDevice);
    pushButton_Refresh->setText(Tr("Live Refresh"));
    label_text->setStyleSheet(MSG_TIPS_TEXT_STYLE);
    pushButton_Refresh->setStyleSheet(MSG_TIPS_BORDERED_TEXT_STYLE);
}

UI_MsgTips::~UI_MsgTips() = default;

void UI_MsgTips::BuildForm() {
    setObjectName(QStringLiteral("UI_MsgTips"));
    resize(328, 296);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("page_Empty"));
    auto* inner = new QGridLayout(page);
    inner->setObjectName(QStringLiteral("gridLayout_2"));

    label_Pic = new QLabel(page);
    label_Pic->setObjectName(QStringLiteral("label_Pic"));
    label_Pic->setFixedSize(190, 190);
    label_Pic->setAlignment(Qt::AlignCenter);
    inner->addLayout(Centred(label_Pic), 0, 0);

    label_text = new QLabel(page);
    label_text->setObjectName(QStringLiteral("label_text"));
    label_text->setFont(YaHeiFont(label_text->font(), 9));
    label_text->setAlignment(Qt::AlignCenter);
    inner->addLayout(Centred(label_text), 1, 0);

    pushButton_Refresh = new QPushButton(page);
    pushButton_Refresh->setObjectName(QStringLiteral("pushButton_Refresh"));
    pushButton_Refresh->setFixedSize(75, 32);
    pushButton_Refresh->setCursor(Qt::PointingHandCursor);
    pushButton_Refresh->setFont(YaHeiFont(pushButton_Refresh->font(), 9));
    pushButton_Refresh->setIcon(QIcon(ICON_PLAYBACK_REFRESH_TIPS));
    pushButton_Refresh->setIconSize(QSize(20, 20));
    inner->addLayout(Centred(pushButton_Refresh), 2, 0);

    // The page was created without a parent; the stack takes ownership here and shows it, as its
    // first page.
    stackedWidget->addWidget(page);
    grid->addWidget(stackedWidget, 0, 0);
}

void UI_MsgTips::SetUserStyle(int style) {
    // An unknown style changes nothing, so UserStyle() keeps matching what is on screen.
    if (style != StyleChooseDevice && style != StyleEmpty) return;
    m_style = style;
    const QPixmap picture(style == StyleChooseDevice ? ICON_MSG_DEVICE : ICON_MSG_EMPTY);
    // Scaling keeps the proportions: a 380x190 picture becomes 190x95, and the label's alignment
    // centres it in its fixed square.
    label_Pic->setPixmap(picture.scaled(190, 190, Qt::KeepAspectRatio, Qt::FastTransformation));
    label_text->setText(style == StyleChooseDevice ? Tr("Vod ChooseDevice") : Tr("Msg Empty"));
    // An explicit hide lasts: showing the panel later does not bring the button back.
    pushButton_Refresh->hide();
}

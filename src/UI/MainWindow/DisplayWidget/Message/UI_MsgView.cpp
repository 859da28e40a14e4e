/*
 * Fills a message tile and turns clicks on it into signals. SetData writes the texts at once and
 * puts the error picture in place of the thumbnail until the image cache answers. The tile has two
 * separate inputs: the tick button flips its own state and emits sig_CheckState, while a press on
 * the tile hides the unread dot and emits sig_showMsg with the event id. Ticked and unread are not
 * stored as members; they are read back from the button state and the dot's visibility.
 */
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QSpacerItem>

#include "Common/Constants.h"
#include "Common/Log.h"
#include "Common/NetworkImageCache.h"
#include "UI/Common/FormFont.h"
#include "UI/Common/UI_PushButton.h"

UI_MsgView::UI_MsgView(QWidget* parent) : QWidget(parent) {
    BuildForm();
    setAttribute(Qt::WA_StyledBackground);
    pushButton_Check->SetState(kUnticked);
    setStyleSheet(MSG_VIEW_TILE_STYLE);
    label_Pic->setStyleSheet(MSG_VIEW_PICTURE_STYLE);
    label_Title->setStyleSheet(MSG_VIEW_TITLE_STYLE);
    label_Time->setStyleSheet(MSG_VIEW_TIME_STYLE);
    label_Read->setStyleSheet(MSG_VIEW_UNREAD_MARK_STYLE);
    // The new state is set before the signal, so a slot that calls IsChecked gets the result of
    // this click. A state other than kTicked counts as unticked and becomes ticked.
    connect(pushButton_Check, &UI_PushButton::clicked, this, [this] {
        pushButton_Check->SetState(pushButton_Check->GetState() == kTicked ? kUnticked : kTicked);
        emit sig_CheckState();
    });
}

UI_MsgView::~UI_MsgView() = default;

void UI_MsgView::BuildForm() {
    setObjectName(QStringLiteral("UI_MsgView"));
    resize(281, 177);
    setMinimumSize(200, 177);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);

    auto* picRow = new QHBoxLayout();
    picRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    picRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    label_Pic = new QLabel(this);
    label_Pic->setObjectName(QStringLiteral("label_Pic"));
    label_Pic->setMaximumHeight(150);
    picRow->addWidget(label_Pic);
    picRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(picRow, 0, 0);

    auto* titleRow = new QHBoxLayout();
    titleRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    titleRow->setSpacing(0);
    titleRow->setContentsMargins(6, 0, 4, 0);
    label_Title = new QLabel(this);
    label_Title->setObjectName(QStringLiteral("label_Title"));
    label_Title->setFont(YaHeiFont(label_Title->font()));
    label_Title->setWordWrap(true);
    // Plain text shows a title holding characters such as angle brackets as it stands instead of
    // treating it as rich text.
    label_Title->setTextFormat(Qt::PlainText);
    titleRow->addWidget(label_Title);
    titleRow->addItem(new QSpacerItem(2, 10, QSizePolicy::Fixed, QSizePolicy::Minimum));
    grid->addLayout(titleRow, 1, 0);

    auto* bottomRow = new QHBoxLayout();
    bottomRow->setObjectName(QStringLiteral("horizontalLayout"));
    bottomRow->setSpacing(8);
    bottomRow->setContentsMargins(6, 0, 6, 10);
    label_Time = new QLabel(this);
    label_Time->setObjectName(QStringLiteral("label_Time"));
    label_Time->setFont(YaHeiFont(label_Time->font(), 8));
    label_Time->setTextFormat(Qt::PlainText);
    bottomRow->addWidget(label_Time, 1);
    bottomRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    label_Read = new QLabel(this);
    label_Read->setObjectName(QStringLiteral("label_Read"));
    label_Read->setFixedSize(8, 8);
    bottomRow->addWidget(label_Read);
    pushButton_Check = new UI_PushButton(this);
    pushButton_Check->setObjectName(QStringLiteral("pushButton_Check"));
    pushButton_Check->setFixedSize(15, 15);
    pushButton_Check->setCursor(Qt::PointingHandCursor);
    pushButton_Check->setIcon(QIcon(ICON_MSG_UNCHECKED));
    pushButton_Check->setIconSize(QSize(15, 15));
    bottomRow->addWidget(pushButton_Check);
    grid->addLayout(bottomRow, 2, 0);

    // Picture and title rows share the spare height 6 to 2; the bottom row has stretch 0 and keeps
    // to its own height.
    grid->setRowStretch(0, 6);
    grid->setRowStretch(1, 2);
}

void UI_MsgView::SetData(QString sThumbUrl, QString sTitle, QString sTime, bool bRead, QString sEventId) {
    m_sEventId = sEventId;
    // Placeholder and flag are reset before the load starts, so an answer delivered while
    // LoadImage is still running is not overwritten.
    label_Pic->setPixmap(QPixmap(ICON_MSG_PIX_ERROR));
    m_bThumbnail = false;
    QPointer<QLabel> pic(label_Pic);
    NetworkImageCache::instance().LoadImage(sThumbUrl, [this, pic](const QPixmap& picture) {
        // The label is a child of the tile and dies with it, so a null pic means that the captured
        // this is gone too. The check has to stay ahead of every use of m_sEventId, size() and
        // m_bThumbnail.
        if (!pic) return;
        if (picture.isNull()) {
            LOG(INFO) << "UI_MsgView thumbnail not loaded, eventId:" << m_sEventId;
            pic->setPixmap(QPixmap(ICON_MSG_PIX_ERROR));
            return;
        }
        // The picture is fitted into the tile size at the time of the answer, keeping its
        // proportions: 1920x1080 in a 281x177 tile becomes 281x158. The scaled contents setting
        // below then fits it to the label, whose height is capped at 150.
        pic->setPixmap(picture.scaled(size(), Qt::KeepAspectRatio, Qt::FastTransformation));
        m_bThumbnail = true;
    });
    label_Pic->setScaledContents(true);
    label_Title->setText(sTitle);
    label_Time->setText(sTime);
    label_Read->setVisible(!bRead);
}

bool UI_MsgView::IsChecked() const { return pushButton_Check->GetState() == kTicked; }

// Emits no sig_CheckState, so a caller that ticks tiles from code must itself update whatever
// depends on the selection.
void UI_MsgView::SetChecked(bool bChecked) { pushButton_Check->SetState(bChecked ? kTicked : kUnticked); }

void UI_MsgView::SetRead(bool bRead) { label_Read->setVisible(!bRead); }

void UI_MsgView::SetTitle(const QString& sTitle) { label_Title->setText(sTitle); }

// isHidden reflects the dot's own show or hide; isVisible would also be false while the page
// around the tile is not on screen.
bool UI_MsgView::ShowsUnread() const { return !label_Read->isHidden(); }

QString UI_MsgView::Title() const { return label_Title->text(); }

// The event is not examined, so a press of any mouse button opens the message. The dot is hidden
// before the signal, so ShowsUnread already returns false in a directly connected slot.
void UI_MsgView::mousePressEvent(QMouseEvent* event) {
    Q_UNUSED(event);
    LOG(INFO) << "UI_MsgView clicked, eventId:" << m_sEventId;
    label_Read->hide();
    emit sig_showMsg(m_sEventId);
}

/*
 * Shows one device's messages for one day as pages of tiles, with filtering, ticking, marking as
 * read, deleting and opening in a video dialog. The device id and the text of the date button form
 * the key under which ChangePage reads the message store, and nearly every action ends in
 * ChangePage to bring the tiles in line with the store. The page does not alter the store itself:
 * queries, read marks and deletions leave as signals. m_list holds the tiles on screen, while the
 * grid layout decides when their widgets are removed.
 */
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgStackWidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QResizeEvent>
#include <QSet>
#include <QSpacerItem>
#include <QTimer>

#include "Common/Constants.h"
#include "Common/IotModel.h"
#include "Common/Log.h"
#include "Common/Translate.h"
#include "UI/Common/CalendarV2.h"
#include "UI/Common/UI_PageWidget.h"
#include "UI/Common/UI_PushButton.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_DeleteMsgWidget.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgTips.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgVideo.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgView.h"

namespace {

// Used both to write the date button and to parse it back, and its output is part of the store
// key, so this format must match the one used where messages are stored.
const QString kDayFormat = QStringLiteral("yyyy.MM.dd");

}  // namespace

UI_MsgStackWidget::UI_MsgStackWidget(QWidget* parent) : QWidget(parent) {
    BuildForm();
    InitializeUI();
    InitConnect();
}

UI_MsgStackWidget::~UI_MsgStackWidget() {
    // These three windows are created without a parent, so no parent deletes them; it has to be
    // done here.
    delete m_msgVideo;
    delete m_deleteMsg;
    delete m_CalendarV2;
}

// Maps an event code to its translated label. Some codes share one, such as 2 and 10005. An
// unknown code gives an empty string, which leaves a tile title of the channel name followed by a
// bare hyphen.
QString UI_MsgStackWidget::EventTypeText(int eventType) {
    switch (eventType) {
        case 1:
            return Tr("alarm_detect_type_move");
        case 2:
        case 10005:
            return Tr("alarm_detect_type_car");
        case 3:
            return Tr("alarm_detect_type_person");
        case 4:
            return Tr("alarm_detect_type_person_cross");
        case 5:
            return Tr("alarm_detect_type_car_cross");
        case 6:
            return Tr("alarm_detect_type_person_region");
        case 7:
            return Tr("alarm_detect_type_car_region");
        case 11:
            return Tr("alarm_detect_type_baby");
        case 10003:
        case 10010:
            return Tr("alarm_detect_type_mask");
        case 11018:
            return Tr("alarm_detect_type_pet");
        case 13001:
            return Tr("alarm_detect_type_bike");
        case 13002:
            return Tr("alarm_detect_type_bike_begin");
        case 13003:
            return Tr("alarm_detect_type_bike_cross");
        default:
            return QString();
    }
}

void UI_MsgStackWidget::BuildForm() {
    setObjectName(QStringLiteral("UI_MsgStackWidget"));
    resize(1218, 734);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(18);
    grid->setContentsMargins(0, 0, 0, 0);

    auto* top = new QHBoxLayout();
    top->setObjectName(QStringLiteral("horizontalLayout"));
    top->setSpacing(12);
    pushButton_DateEdit = new QPushButton(this);
    pushButton_DateEdit->setObjectName(QStringLiteral("pushButton_DateEdit"));
    pushButton_DateEdit->setFixedSize(124, 32);
    pushButton_DateEdit->setCursor(Qt::PointingHandCursor);
    pushButton_DateEdit->setIcon(QIcon(ICON_PLAYBACK_CALENDAR_ICON));
    pushButton_DateEdit->setIconSize(QSize(24, 24));
    top->addWidget(pushButton_DateEdit);
    pushButton_Fresh = new QPushButton(this);
    pushButton_Fresh->setObjectName(QStringLiteral("pushButton_Fresh"));
    pushButton_Fresh->setFixedSize(32, 32);
    pushButton_Fresh->setCursor(Qt::PointingHandCursor);
    pushButton_Fresh->setIcon(QIcon(ICON_MSG_REFRESH));
    pushButton_Fresh->setIconSize(QSize(20, 20));
    top->addWidget(pushButton_Fresh);
    top->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    comboBox_Type = new QComboBox(this);
    comboBox_Type->setObjectName(QStringLiteral("comboBox_Type"));
    comboBox_Type->setMinimumSize(120, 32);
    comboBox_Type->setMaximumSize(16777215, 32);
    top->addWidget(comboBox_Type);
    auto sized = [](QPushButton* b) {
        b->setMinimumSize(82, 32);
        b->setMaximumSize(16777215, 32);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        b->setCursor(Qt::PointingHandCursor);
    };
    pushButton_ChooseAll = new UI_PushButton(this);
    pushButton_ChooseAll->setObjectName(QStringLiteral("pushButton_ChooseAll"));
    sized(pushButton_ChooseAll);
    top->addWidget(pushButton_ChooseAll);
    pushButton_Read = new QPushButton(this);
    pushButton_Read->setObjectName(QStringLiteral("pushButton_Read"));
    sized(pushButton_Read);
    top->addWidget(pushButton_Read);
    pushButton_Delete = new QPushButton(this);
    pushButton_Delete->setObjectName(QStringLiteral("pushButton_Delete"));
    sized(pushButton_Delete);
    top->addWidget(pushButton_Delete);
    grid->addLayout(top, 0, 0);

    widget_SplitMsg = new QWidget(this);
    widget_SplitMsg->setObjectName(QStringLiteral("widget_SplitMsg"));
    grid->addWidget(widget_SplitMsg, 1, 0);
    widget_Page = new UI_PageWidget(this);
    widget_Page->setObjectName(QStringLiteral("widget_Page"));
    widget_Page->setMinimumHeight(32);
    grid->addWidget(widget_Page, 2, 0);
    // The tile area takes all spare height, while the control row and the pager keep theirs.
    grid->setRowStretch(1, 1);
}

void UI_MsgStackWidget::InitializeUI() {
    // Created before InitConnect runs, because that connects to signals of all three windows.
    m_deleteMsg = new UI_DeleteMsgWidget();
    m_CalendarV2 = new CalendarV2();
    m_msgVideo = new UI_MsgVideo(nullptr);

    comboBox_Type->addItem(Tr("Msg ShowAll"));
    comboBox_Type->addItem(Tr("Msg ShowRead"));
    comboBox_Type->addItem(Tr("Msg ShowUnread"));
    comboBox_Type->setCurrentIndex(0);
    pushButton_ChooseAll->setText(Tr("Msg ChooseAll"));
    pushButton_Read->setText(Tr("Msg Read"));
    pushButton_Delete->setText(Tr("Msg Delete"));

    pushButton_DateEdit->setText(QDate::currentDate().toString(kDayFormat));
    pushButton_DateEdit->setLayoutDirection(Qt::RightToLeft);
    pushButton_DateEdit->setStyleSheet(DROPDOWN_BUTTON_STYLE);
    pushButton_DateEdit->setToolTip(Tr("Tooltips Choose Date"));

    m_tips = new UI_MsgTips(this);
    PlaceTips();

    m_tileGrid = new QGridLayout(widget_SplitMsg);
    m_tileGrid->setSpacing(14);
    m_tileGrid->setContentsMargins(1, 1, 1, 1);

    SetChooseAllState(kChooseAll);
    pushButton_ChooseAll->setStyleSheet(DROPDOWN_FRAME_TEXT_STYLE);
    pushButton_Read->setStyleSheet(DROPDOWN_FRAME_TEXT_STYLE);
    pushButton_Delete->setStyleSheet(DROPDOWN_FRAME_TEXT_STYLE);
    pushButton_Fresh->setStyleSheet(DROPDOWN_FRAME_STYLE);
    // The controls stay hidden until a device id is set, since without one there is nothing to
    // filter, query or tick.
    SetControlsVisible(false);

    comboBox_Type->setView(new QListView(comboBox_Type));
    comboBox_Type->setStyleSheet(COMBO_STYLE);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(MSG_PAGE_STYLE);

    m_freshTimer = new QTimer(this);
    m_freshTimer->setSingleShot(true);
    m_freshTimer->setInterval(kRefreshBlockMs);
}

void UI_MsgStackWidget::InitConnect() {
    connect(widget_Page, &UI_PageWidget::sig_ChangePage, this, &UI_MsgStackWidget::ChangePage);
    // Handled apart from sig_ChangePage because here the pager is also told to give up its focus
    // to this page.
    connect(widget_Page, &UI_PageWidget::sig_LineChangePage, this, [this](int page) {
        ChangePage(page);
        widget_Page->GiveUpFocusTo(this);
    });
    connect(pushButton_ChooseAll, &QPushButton::clicked, this, &UI_MsgStackWidget::slot_ChooseAll);
    connect(pushButton_Read, &QPushButton::clicked, this, &UI_MsgStackWidget::slot_ReadMsg);
    connect(pushButton_Delete, &QPushButton::clicked, this, &UI_MsgStackWidget::slot_DeleteMsg);
    connect(m_deleteMsg, &UI_DeleteMsgWidget::sig_ConfirmDeleteMsg, this,
            &UI_MsgStackWidget::slot_ConfirmDeleteMsg);
    connect(pushButton_DateEdit, &QPushButton::clicked, this, &UI_MsgStackWidget::slot_ShowCalender);
    connect(m_CalendarV2, &CalendarV2::sig_ChooseDate, this, &UI_MsgStackWidget::OnDateChosen);
    // Connected only after InitializeUI has filled the box; adding the first item already changes
    // the current text and would otherwise trigger a page fill.
    connect(comboBox_Type, &QComboBox::currentTextChanged, this, &UI_MsgStackWidget::slot_ChangeShowMsgType);
    connect(pushButton_Fresh, &QPushButton::clicked, this, &UI_MsgStackWidget::OnRefreshClicked);
    connect(m_msgVideo, &UI_MsgVideo::sig_MsgPlayVod, this, &UI_MsgStackWidget::slot_MsgPlayVod);
    connect(m_msgVideo, &UI_MsgVideo::sig_MsgVodMute, this, &UI_MsgStackWidget::sig_MsgVodMute);
    connect(m_msgVideo, &UI_MsgVideo::sig_MsgVodPause, this, &UI_MsgStackWidget::sig_MsgVodPause);
    connect(m_msgVideo, &UI_MsgVideo::sig_MsgVodStop, this, &UI_MsgStackWidget::sig_MsgVodStop);
    // Lifts the block that OnRefreshClicked puts on the button.
    connect(m_freshTimer, &QTimer::timeout, this, [this] { pushButton_Fresh->blockSignals(false); });
}

void UI_MsgStackWidget::SetControlsVisible(bool visible) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{pushButton_DateEdit, pushButton_Fresh, comboBox_Type,
                                         pushButton_ChooseAll, pushButton_Read, pushButton_Delete}) {
        w->setVisible(visible);
    }
}

// The button text is the only place where the chosen day is kept, so any change of that text
// changes what is queried and shown.
QDate UI_MsgStackWidget::CurrentDate() const {
    return QDate::fromString(pushButton_DateEdit->text(), kDayFormat);
}

// Joins id and day with a plus sign: for the id "dev1" the key is "dev1+" followed by the text of
// the date button. The same key goes out with read and delete signals.
QString UI_MsgStackWidget::DayKey() const {
    return m_sIotId + QLatin1Char('+') + pushButton_DateEdit->text();
}

// ---- operations of the main window ----

void UI_MsgStackWidget::ResetMsgPage() {
    // An open detail dialog is application-modal: left open it would block the sign-in window.
    if (m_msgVideo->isVisible()) m_msgVideo->CloseMsg();
    // Without an id, a later ChangePage that finds no messages shows the choose-device notice
    // instead of the empty-day one.
    m_sIotId.clear();
    SetControlsVisible(false);
    // The tiles leave the list before ClearTileGrid schedules their deletion, so no later loop
    // over m_list can reach a deleted tile.
    m_list.clear();
    m_shownKey.clear();
    ClearTileGrid();
    ShowTips(UI_MsgTips::StyleChooseDevice);
    widget_Page->SetPage(1);
}

// Returns to page 1 of the current device and day, reading the store afresh.
void UI_MsgStackWidget::RefreshMsgList() {
    if (!m_sIotId.isEmpty()) SetControlsVisible(true);
    ChangePage(1);
}

// Passes on the id it is given, which need not be the one on screen, together with the day shown.
// It does not refill the tiles.
void UI_MsgStackWidget::QueryEventMsg(QString sIotId) {
    emit sig_QueryEventMsg(sIotId, CurrentDate());
}

// Shows what the store already holds for the device and the chosen day; it sends no query of its
// own.
void UI_MsgStackWidget::SetMsgIot(QString sIotId) {
    m_sIotId = sIotId;
    if (!m_sIotId.isEmpty()) SetControlsVisible(true);
    ChangePage(1);
}

// This and the next four methods hand playback events straight to the video dialog; the tiles are
// not involved.
void UI_MsgStackWidget::MsgVodPlayStatus(QString sIotId, int nPlayStatus) {
    m_msgVideo->SetPlayStatus(sIotId, nPlayStatus);
}

void UI_MsgStackWidget::MsgVodEmpty(int nPlayId, QString sIotId) {
    m_msgVideo->MsgVodEmpty(nPlayId, sIotId);
}

void UI_MsgStackWidget::MsgVodPlayError() {
    m_msgVideo->MsgVodPlayError();
}

void UI_MsgStackWidget::MsgVodFirstFrameArrived() {
    m_msgVideo->MsgVodFirstFrameArrived();
}

void UI_MsgStackWidget::MsgVodCompletion() {
    m_msgVideo->MsgVodCompletion();
}

// ---- page fill ----

void UI_MsgStackWidget::ChangePage(int page) {
    // The mutex is not recursive: nothing called while it is held may lead back into ChangePage on
    // the same thread, or that thread would block itself. This also covers signals the pager or a
    // tile may emit during the fill.
    std::lock_guard<std::mutex> lock(m_pageMutex);
    const QString key = DayKey();
    EventMsgModel& store = EventMsgModel::instance();
    // m_showType follows the order in which InitializeUI fills the combo box: 0 all, 1 read, 2
    // unread.
    const QVector<EventMsg_t> msgs = m_showType == 1   ? store.GetReadEventMsgs(key)
                                     : m_showType == 2 ? store.GetUnReadEventMsgs(key)
                                                       : store.GetEventMsgs(key);
    if (msgs.isEmpty()) {
        LOG(INFO) << "UI_MsgStackWidget no messages, sIotId:" << m_sIotId;
        m_list.clear();
        // Forgetting the shown key makes the next fill count as a new page, so no ticks are
        // carried over from before the empty state.
        m_shownKey.clear();
        ClearTileGrid();
        ShowTips(m_sIotId.isEmpty() ? UI_MsgTips::StyleChooseDevice : UI_MsgTips::StyleEmpty);
        widget_Page->SetPage(1);
        return;
    }
    if (m_tips->isVisible()) m_tips->hide();
    const int n = msgs.size();
    const int p = std::max(page, 1);
    // Rounds up so that a partly filled last page counts. Were there 12 tiles to a page, 25
    // messages would give 2 + 1 = 3 pages.
    const int pages = n / kTilesPerPage + (n % kTilesPerPage > 0 ? 1 : 0);
    // Brings a page number that is too high back to the last page, which happens when a deletion
    // or a filter shortens the list. There is at least one message here, so pages is at least 1.
    const int current = std::min(p, pages);
    // The range runs from first up to but not including end. With 12 tiles to a page and 25
    // messages, page 3 covers index 24 alone.
    const int first = (current - 1) * kTilesPerPage;
    const int end = std::min(current * kTilesPerPage, n);

    // A refill of the page on screen keeps what the user ticked there.
    const bool samePage = key == m_shownKey && current == m_shownPage;
    QSet<QString> ticked;
    QStringList shownIds;
    for (UI_MsgView* tile : qAsConst(m_list)) {
        // Ticks are remembered by event id rather than by position, so they stay with their
        // message when new ones shift the order.
        if (samePage && tile->IsChecked()) ticked.insert(tile->GetEventId());
        shownIds << tile->GetEventId();
    }
    QStringList ids;
    for (int i = first; i < end; ++i) ids << msgs.at(i).eventId;
    m_shownKey = key;
    m_shownPage = current;

    if (samePage && ids == shownIds) {
        // The same messages: the tiles stay (one of them may be under the mouse right now).
        for (int i = first; i < end; ++i) SetMsgView(m_list.at(i - first), msgs.at(i), false);
    } else {
        // Only the pointers are dropped here. The old tiles are still in the grid, and
        // LayoutMsgViews removes them below.
        m_list.clear();
        for (int i = first; i < end; ++i) {
            auto* tile = new UI_MsgView(widget_SplitMsg);
            // The click handler captures its own copy of the message, because msgs ends with this
            // call while the tile lives on.
            const EventMsg_t msg = msgs.at(i);
            connect(tile, &UI_MsgView::sig_CheckState, this, &UI_MsgStackWidget::slot_CheckState);
            connect(tile, &UI_MsgView::sig_showMsg, this, [this, msg] { OnTileClicked(msg); });
            SetMsgView(tile, msg, true);
            tile->SetChecked(ticked.contains(msg.eventId));
            m_list.append(tile);
        }
        // Runs after the loop because it reads the finished m_list; cells beyond its end become
        // placeholders.
        LayoutMsgViews();
    }
    // Writes back the clamped number, so the pager shows the page really displayed rather than the
    // one asked for.
    widget_Page->SetPage(current);
    // Tiles may have been replaced or ticks lost, so the choose-all button is worked out again
    // from the tiles now in the list.
    slot_CheckState();
}

// Fills a tile from its message. A new tile gets everything, including picture, time and event id;
// a kept one gets only title and read state, the parts that can differ while the event id stays
// the same, so its picture is not set again.
void UI_MsgStackWidget::SetMsgView(UI_MsgView* tile, const EventMsg_t& msg, bool fresh) {
    const QString title =
        IotModel::instance().GetChannelShowName(m_sIotId) + QLatin1Char('-') + EventTypeText(msg.eventType);
    if (fresh) {
        tile->SetData(msg.eventPicThumbUrl, title, msg.eventLocalTime, msg.isRead == 1, msg.eventId);
    } else {
        tile->SetTitle(title);
        tile->SetRead(msg.isRead == 1);
    }
}

void UI_MsgStackWidget::ClearTileGrid() {
    // A tile may be the receiver of the event being delivered: it goes once that event is done.
    while (QLayoutItem* item = m_tileGrid->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deletion is deferred, so without hiding it the old tile would stay visible until
            // control returns to the event loop.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the layout item to the caller, and deleting the item does not delete its
        // widget; both need their own release.
        delete item;
    }
}

void UI_MsgStackWidget::LayoutMsgViews() {
    ClearTileGrid();
    // A widget can have only one layout, so the old grid must be gone before a new one is
    // installed on widget_SplitMsg.
    delete m_tileGrid;
    m_tileGrid = new QGridLayout(widget_SplitMsg);
    m_tileGrid->setSpacing(14);
    m_tileGrid->setContentsMargins(1, 1, 1, 1);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            // Fills row by row: with 4 columns, row 1 and column 2 would give 1 * 4 + 2 = 6, the
            // seventh message of the page.
            const int at = r * kColumns + c;
            if (at < m_list.size()) {
                m_tileGrid->addWidget(m_list.at(at), r, c);
            } else {
                // Empty cells get a blank label so that a page with few messages keeps the full
                // grid instead of stretching its tiles.
                auto* placeholder = new QLabel(widget_SplitMsg);
                placeholder->setMinimumSize(100, 100);
                m_tileGrid->addWidget(placeholder, r, c);
            }
        }
    }
    // Equal stretch for all rows and columns gives the cells equal shares of the spare space.
    for (int r = 0; r < kRows; ++r) m_tileGrid->setRowStretch(r, 1);
    for (int c = 0; c < kColumns; ++c) m_tileGrid->setColumnStretch(c, 1);
}

// Centres the notice and lifts it by 20 pixels. On a page of 1218 by 734, a notice of 200 by 100
// goes to x = 609 - 100 = 509 and y = 367 - 50 - 20 = 297.
void UI_MsgStackWidget::PlaceTips() {
    m_tips->move(width() / 2 - m_tips->width() / 2, height() / 2 - m_tips->height() / 2 - 20);
}

void UI_MsgStackWidget::ShowTips(int style) {
    m_tips->SetUserStyle(style);
    // Placed after the style is set, so that a size changed by the new style is already taken into
    // account.
    PlaceTips();
    m_tips->show();
    // Tiles and placeholders may have been created after the notice and would otherwise lie above
    // it.
    m_tips->raise();
}

void UI_MsgStackWidget::resizeEvent(QResizeEvent* event) {
    Q_UNUSED(event);
    // The notice is in no layout and has to follow the page by hand. A hidden one can wait,
    // because ShowTips places it before showing it.
    if (m_tips->isVisible()) PlaceTips();
}

// ---- user actions ----

void UI_MsgStackWidget::SetChooseAllState(int state) {
    // State and text change together here. The state names what the next click will do, not what
    // is ticked now.
    pushButton_ChooseAll->SetState(state);
    pushButton_ChooseAll->setText(state == kCancelAll ? Tr("Msg CancelAll") : Tr("Msg ChooseAll"));
}

void UI_MsgStackWidget::slot_ChooseAll() {
    // Read once before the loop, because a sig_CheckState from a tile runs slot_CheckState, which
    // can change the button's state while the loop is still going.
    const bool tick = pushButton_ChooseAll->GetState() == kChooseAll;
    for (UI_MsgView* tile : m_list) tile->SetChecked(tick);
    SetChooseAllState(tick ? kCancelAll : kChooseAll);
}

void UI_MsgStackWidget::slot_CheckState() {
    int ticked = 0;
    for (UI_MsgView* tile : m_list) ticked += tile->IsChecked() ? 1 : 0;
    // The button offers to cancel only when every tile is ticked. The test against 0 covers an
    // empty list, where 0 ticked out of 0 would otherwise count as all.
    SetChooseAllState(ticked == m_list.size() && ticked != 0 ? kCancelAll : kChooseAll);
}

void UI_MsgStackWidget::slot_ReadMsg() {
    const QString key = DayKey();
    for (UI_MsgView* tile : m_list) {
        if (!tile->IsChecked()) continue;
        // Marks the tile at once and leaves the stored message to the receiver of the signal.
        tile->SetRead(true);
        emit sig_ReadMsg(key, tile->GetEventId());
    }
    // Reads the store again, so under the unread filter messages that it now holds as read drop
    // out of the page.
    ChangePage(widget_Page->GetPage());
}

void UI_MsgStackWidget::slot_DeleteMsg() {
    // Starting afresh on each click discards what a cancelled confirmation left behind.
    m_deleteList.clear();
    // The day is taken now: a confirmation after the day changed still deletes what was ticked.
    const QString key = DayKey();
    for (UI_MsgView* tile : m_list) {
        if (tile->IsChecked()) m_deleteList.append({key, tile->GetEventId()});
    }
    // With nothing ticked the confirmation does not open.
    if (!m_deleteList.isEmpty()) {
        m_deleteMsg->show();
        m_deleteMsg->raise();
    }
}

void UI_MsgStackWidget::slot_ConfirmDeleteMsg() {
    // Uses the pairs saved by slot_DeleteMsg, not the present ticks, so ticks changed while the
    // window was open have no effect.
    for (const auto& pair : m_deleteList) emit sig_DeleteMsg(pair.first, pair.second);
    m_deleteList.clear();
    // If the deletion emptied the last page, the clamp in ChangePage moves to the page before it:
    // asking for page 3 when only 2 remain shows page 2.
    ChangePage(widget_Page->GetPage());
}

void UI_MsgStackWidget::slot_MsgPlayVod(QString sIotId, QDate date, bool bCloud, QString sDevTime) {
    LOG(INFO) << "UI_MsgStackWidget::slot_MsgPlayVod sIotId:" << sIotId;
    emit sig_MsgPlayVod(sIotId, date, bCloud, sDevTime);
}

void UI_MsgStackWidget::slot_ChangeShowMsgType() {
    const int index = comboBox_Type->currentIndex();
    // An index outside 0 to 2, such as the -1 of a box without a selection, leaves the previous
    // filter in force.
    if (index >= 0 && index <= 2) m_showType = index;
    ChangePage(widget_Page->GetPage());
}

// Works as a toggle: a second click on the date button hides the calendar again.
void UI_MsgStackWidget::slot_ShowCalender() {
    if (m_CalendarV2->isVisible()) {
        m_CalendarV2->hide();
        return;
    }
    // Choosing is switched off while the shown day is preset, so that the preset does not pass for
    // a user's pick and start a query through OnDateChosen.
    m_CalendarV2->SetChooseEnable(false);
    m_CalendarV2->setSelectedDate(CurrentDate());
    m_CalendarV2->SetChooseEnable(true);
    // The calendar is a window of its own and needs screen coordinates; it opens 2 pixels below
    // the date button.
    m_CalendarV2->move(pushButton_DateEdit->mapToGlobal(QPoint(0, 0)) +
                       QPoint(0, pushButton_DateEdit->height() + 2));
    m_CalendarV2->show();
}

void UI_MsgStackWidget::OnDateChosen(const QDate& date) {
    // The text is set before the signal goes out, so a receiver that refreshes the page directly
    // already gets the key of the new day. The tiles change only with the next ChangePage.
    pushButton_DateEdit->setText(date.toString(kDayFormat));
    emit sig_QueryEventMsg(m_sIotId, date);
}

void UI_MsgStackWidget::OnRefreshClicked() {
    // Blocking the signals swallows further clicks without giving the button a disabled look. The
    // single-shot timer ends this after kRefreshBlockMs, whether or not the query has been
    // answered by then.
    pushButton_Fresh->blockSignals(true);
    emit sig_QueryEventMsg(m_sIotId, CurrentDate());
    m_freshTimer->start();
}

void UI_MsgStackWidget::OnTileClicked(const EventMsg_t& msg) {
    // The key is built at the time of the click, whereas the message is the copy taken when the
    // tile was created.
    emit sig_ReadMsg(DayKey(), msg.eventId);
    m_msgVideo->ShowMsg(m_sIotId, msg);
}

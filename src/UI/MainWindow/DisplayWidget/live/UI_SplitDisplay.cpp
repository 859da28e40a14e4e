/*
 * Arranges a fixed set of live panes in split layouts and routes device choices, playback events
 * and focus to the right pane. The panes are created once and only hidden, shown or moved.
 * m_listHome holds them by pane index and keeps that order; m_listDisplay holds the same panes by
 * slot, which drags and a restored layout change. m_vecRemember holds the device to restore for
 * each pane, also by slot, so a reordering has to treat both lists alike. Layout rebuilds the grid
 * from m_nSplitCount and m_listDisplay, and Save hands the remembered state to a worker thread.
 */
#include "UI/MainWindow/DisplayWidget/live/UI_SplitDisplay.h"

#include <QBoxLayout>
#include <QCursor>
#include <QGridLayout>
#include <QMouseEvent>
#include <QSet>
#include <QtConcurrent/QtConcurrent>

#include "Common/IotModel.h"
#include "Common/Log.h"
#include "Common/RememberPlayConfig.h"
#include "Common/SharedTypes.h"
#include "UI/MainWindow/DisplayWidget/live/UI_Live.h"

namespace {

constexpr int kOnline = 1;

// Passing the owner to the constructor installs the grid as its layout. A widget can have only
// one, so the old grid must be deleted first, as EmptyGrid does.
QGridLayout* NewGrid(QWidget* owner) {
    auto* grid = new QGridLayout(owner);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    return grid;
}

// The box has no parent yet; the layout it is added to takes ownership of it.
template <class Box>
Box* NewBox(const char* name) {
    auto* box = new Box();
    box->setObjectName(QString::fromLatin1(name));
    box->setSpacing(0);
    box->setContentsMargins(0, 0, 0, 0);
    return box;
}

}  // namespace

UI_SplitDisplay::UI_SplitDisplay(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UI_SplitDisplay"));
    resize(772, 568);
    gridLayout = NewGrid(this);
    // The largest layout, 64, reads slots 0 to 63, so there must be at least that many panes.
    for (int i = 0; i < m_nPaneCount; ++i) {
        m_vecRemember.append(RememberPlayItem{i, QString()});
        // Parented here so that a pane no layout ever placed still goes with the split display.
        auto* pane = new UI_Live(this);
        pane->hide();
        // Gives pane 0 the focus from the start, since PlayIot and stopFocusPlay look for a
        // focused pane.
        if (i == 0) pane->SetLiveFocus(true);
        m_listDisplay.append(pane);
        pane->SetIndex(i);
        ConnectPane(pane);
    }
    // Copied while slot and pane index still agree. Pane relies on this list having pane i at
    // position i.
    m_listHome = m_listDisplay;
    Layout();
}

UI_SplitDisplay::~UI_SplitDisplay() = default;

// Swallows the release: without a call to the base class the event stays accepted and does not
// reach the parent.
void UI_SplitDisplay::mouseReleaseEvent(QMouseEvent* event) { Q_UNUSED(event); }

// Called once per pane; a second call would deliver each signal twice. Four signals are passed
// straight on, while focus, drag, double click and device selection are handled here first.
void UI_SplitDisplay::ConnectPane(UI_Live* pane) {
    connect(pane, &UI_Live::sig_FocusChange, this, &UI_SplitDisplay::OnPaneFocusChange);
    connect(pane, &UI_Live::sig_UpdateBtnState, this, &UI_SplitDisplay::sig_UpdateBtnState);
    connect(pane, &UI_Live::sig_UpdateResolution, this, &UI_SplitDisplay::sig_UpdateResolution);
    connect(pane, &UI_Live::sig_LiveStartPlay, this, &UI_SplitDisplay::sig_LiveStartPlay);
    connect(pane, &UI_Live::sig_LiveStopPlay, this, &UI_SplitDisplay::sig_LiveStopPlay);
    connect(pane, &UI_Live::sig_DragLive, this, &UI_SplitDisplay::slot_DragLive);
    connect(pane, &UI_Live::sig_LiveDoubleClicked, this, &UI_SplitDisplay::OnPaneDoubleClicked);
    connect(pane, &UI_Live::sig_SelIotSuccess, this, &UI_SplitDisplay::OnSelIotSuccess);
}

// Takes a pane index, not a slot. The two differ after a drag, so code that has an index from a
// signal must come through here and not through m_listDisplay.
UI_Live* UI_SplitDisplay::Pane(int index) const {
    if (index < 0 || index >= m_listHome.size()) return nullptr;
    return m_listHome.at(index);
}

QList<UI_Live*> UI_SplitDisplay::ShownPanes() const {
    // Tests each pane's own hidden flag, so the result is the same while the whole split display
    // is out of sight. The panes come in slot order.
    QList<UI_Live*> shown;
    for (UI_Live* pane : m_listDisplay)
        if (!pane->isHidden()) shown.append(pane);
    return shown;
}

// ---------------------------------------------------------------------------------------------------
// Layout

void UI_SplitDisplay::TakeItems(QLayout* layout) {
    // Each takeAt(0) shortens the layout, so the loop ends when nothing is left.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deleting the item removes only the layout's wrapper; the pane lives on, still owned
            // by this widget. Hiding it here matters because the next layout shows just the panes
            // it places.
            widget->hide();
            delete item;
        } else if (QLayout* nested = item->layout()) {
            TakeItems(nested);
            // A nested layout is its own layout item, so this one delete frees both; deleting item
            // as well would free it twice.
            delete nested;
        } else {
            delete item;
        }
    }
}

void UI_SplitDisplay::EmptyGrid() {
    // Empties the grid before deleting it, so the panes are hidden and the nested boxes of the old
    // layout are freed.
    TakeItems(gridLayout);
    delete gridLayout;
    gridLayout = NewGrid(this);
}

void UI_SplitDisplay::ShowPane(int slot) { m_listDisplay.at(slot)->show(); }

void UI_SplitDisplay::PlaceSquare(int columns) {
    // Fills row by row: with 3 columns, slot 5 goes to row 5 / 3 = 1 and column 5 % 3 = 2.
    for (int k = 0; k < columns * columns; ++k) {
        gridLayout->addWidget(m_listDisplay.at(k), k / columns, k % columns);
        ShowPane(k);
    }
}

// Layouts 6 and 8: the big slot 0 with a column of (column) slots beside it, the rest in a row below.
void UI_SplitDisplay::PlaceBigLeft(int column) {
    auto* top = NewBox<QHBoxLayout>("HLayout_1");
    auto* side = NewBox<QVBoxLayout>("VLayout_1");
    auto* bottom = NewBox<QHBoxLayout>("HLayout_2");
    // The stretch makes the big pane as wide as (column) small ones. With column 2, slots 1 and 2
    // stand beside it and 3 to 5 below, 6 in all; with column 3, slots 1 to 3 stand beside it and
    // 4 to 7 below, 8 in all.
    top->addWidget(m_listDisplay.at(0), column);
    for (int k = 1; k <= column; ++k) side->addWidget(m_listDisplay.at(k), 1);
    top->addLayout(side, 1);
    for (int k = column + 1; k <= 2 * column + 1; ++k) bottom->addWidget(m_listDisplay.at(k), 1);
    gridLayout->addLayout(top, 0, 0);
    gridLayout->addLayout(bottom, 1, 0);
    // Same ratio as the width, so the small panes beside the big one are as high as those in the
    // bottom row.
    gridLayout->setRowStretch(0, column);
    gridLayout->setRowStretch(1, 1);
    for (int k = 0; k <= 2 * column + 1; ++k) ShowPane(k);
}

// Works like a 4 x 4 grid whose four middle cells are one big pane: slots 1 to 4 on top, 5 to 8 at
// the bottom, 9 and 10 on the left, 11 and 12 on the right, and slot 0 in the centre. That makes 4
// + 4 + 2 + 2 + 1 = 13.
void UI_SplitDisplay::PlaceThirteen() {
    auto* top = NewBox<QHBoxLayout>("HLayout_1");
    auto* middle = NewBox<QHBoxLayout>("HLayout_2");
    auto* left = NewBox<QVBoxLayout>("VLayout_1");
    auto* right = NewBox<QVBoxLayout>("VLayout_2");
    auto* bottom = NewBox<QHBoxLayout>("HLayout_3");
    for (int k = 1; k <= 4; ++k) top->addWidget(m_listDisplay.at(k), 1);
    left->addWidget(m_listDisplay.at(9), 1);
    left->addWidget(m_listDisplay.at(10), 1);
    right->addWidget(m_listDisplay.at(11), 1);
    right->addWidget(m_listDisplay.at(12), 1);
    middle->addLayout(left, 1);
    // Stretch 2 between two columns of stretch 1 gives the centre half the width; the row
    // stretches 1, 2, 1 do the same for the height.
    middle->addWidget(m_listDisplay.at(0), 2);
    middle->addLayout(right, 1);
    for (int k = 5; k <= 8; ++k) bottom->addWidget(m_listDisplay.at(k), 1);
    gridLayout->addLayout(top, 0, 0);
    gridLayout->addLayout(middle, 1, 0);
    gridLayout->addLayout(bottom, 2, 0);
    gridLayout->setRowStretch(0, 1);
    gridLayout->setRowStretch(1, 2);
    gridLayout->setRowStretch(2, 1);
    for (int k = 0; k < 13; ++k) ShowPane(k);
}

namespace {

// The split layouts the live page has.
bool IsSplitCount(int count) {
    // These counts must match the cases in Layout and the results of LayoutFor; a new layout needs
    // an entry in all three places.
    static const QSet<int> kCounts{1, 4, 6, 8, 9, 13, 16, 25, 64};
    return kCounts.contains(count);
}

}  // namespace

void UI_SplitDisplay::Layout() {
    // Checked before the grid is emptied, so an unknown count leaves the present arrangement on
    // screen.
    if (!IsSplitCount(m_nSplitCount)) {
        LOG(ERROR) << "Change SplitDisplay Error, please check!";
        return;
    }
    EmptyGrid();
    // Slots that play high definition: the single pane, the 2 x 2 panes and the big pane.
    int hdSlots = 0;
    switch (m_nSplitCount) {
        case 1:
            PlaceSquare(1);
            hdSlots = 1;
            break;
        case 4:
            PlaceSquare(2);
            hdSlots = 4;
            break;
        case 6:
            PlaceBigLeft(2);
            hdSlots = 1;
            break;
        case 8:
            PlaceBigLeft(3);
            hdSlots = 1;
            break;
        case 9:
            PlaceSquare(3);
            break;
        case 13:
            PlaceThirteen();
            hdSlots = 1;
            break;
        case 16:
            PlaceSquare(4);
            break;
        case 25:
            PlaceSquare(5);
            break;
        case 64:
            PlaceSquare(8);
            break;
    }
    // Only the layout with 64 panes uses the compact style; each smaller one sets it back.
    const bool compact = m_nSplitCount == 64;
    for (int k = 0; k < m_nSplitCount; ++k) {
        UI_Live* pane = m_listDisplay.at(k);
        // Goes by slot and not by pane, so a pane dragged into the big slot becomes HD. In the
        // layout of 8, slot 0 gets HD and slots 1 to 7 get SD. A resolution set by
        // ChangeResolution is replaced here too.
        pane->SetResolution(k < hdSlots ? Resolution_HD : Resolution_SD);
        pane->SetCompactStyle(compact);
    }
}

// Rounds up to the next layout that has enough slots: 5 gives 6, 10 gives 13 and 26 gives 64. Zero
// and negative values give 1.
int UI_SplitDisplay::LayoutFor(int needed) {
    if (needed <= 1) return 1;
    if (needed <= 4) return 4;
    if (needed <= 6) return 6;
    if (needed <= 8) return 8;
    if (needed <= 9) return 9;
    if (needed <= 13) return 13;
    if (needed <= 16) return 16;
    if (needed <= 25) return 25;
    return 64;
}

// ---------------------------------------------------------------------------------------------------
// Pane signals

void UI_SplitDisplay::OnPaneFocusChange(QString sIotId, bool bPlayError, int index) {
    Q_UNUSED(bPlayError);
    // A click on the pane that already has the focus ends here, so it neither interrupts a
    // recording nor sends the focus signals again.
    for (UI_Live* pane : qAsConst(m_listDisplay))
        if (pane->IsLiveFocus() && pane->GetIndex() == index) return;
    for (UI_Live* pane : qAsConst(m_listDisplay)) {
        if (!pane->IsLiveFocus()) continue;
        // Sent while the old pane still has the focus, before the flag moves on.
        emit sig_InterruptRecord();
        pane->SetLiveFocus(false);
    }
    emit sig_SelLiveView(sIotId);
    emit sig_SendLiveFocusIot(sIotId);
    if (UI_Live* pane = Pane(index)) pane->SetLiveFocus(true);
}

void UI_SplitDisplay::OnPaneDoubleClicked(int index, bool bForward) {
    if (!bForward) {
        // Going back needs no saved state: enlarging a pane leaves m_nSplitCount and m_listDisplay
        // unchanged, so Layout rebuilds what was there before.
        Layout();
        return;
    }
    UI_Live* pane = Pane(index);
    if (!pane) return;
    // Hides all placed panes; just the enlarged one is added and shown again. The others keep
    // their devices.
    EmptyGrid();
    gridLayout->addWidget(pane, 0, 0);
    pane->show();
    // A pane from the layout of 64 would otherwise keep its compact look at full size. Layout sets
    // the style again on the way back.
    pane->SetCompactStyle(false);
}

void UI_SplitDisplay::OnSelIotSuccess(int index, QString sIotId) {
    // Searched by pane index, because the entries are in slot order and the index is no position
    // in the vector.
    for (RememberPlayItem& item : m_vecRemember)
        if (item.index == index) item.sIotId = sIotId;
    Save();
}

// ---------------------------------------------------------------------------------------------------
// Operations of the live page

void UI_SplitDisplay::DragList(QStringList list) {
    const QPoint cursor = QCursor::pos();
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    // Both sides are in screen coordinates. The comparisons are strict, so a drop exactly on an
    // edge counts as outside.
    if (!(origin.x() < cursor.x() && cursor.x() < origin.x() + width() && origin.y() < cursor.y() &&
          cursor.y() < origin.y() + height())) {
        LOG(INFO) << "Drop outside the live area ignored.";
        return;
    }
    if (list.isEmpty()) return;

    int freePanes = 0;
    QSet<QString> playing;
    // Hidden panes count as well, because the layout can grow to show them.
    for (UI_Live* pane : qAsConst(m_listDisplay)) {
        const QString id = pane->GetLastIotId();
        if (id.isEmpty()) {
            ++freePanes;
        } else {
            playing.insert(id);
        }
    }
    if (list.size() > freePanes) {
        emit sig_PlayOverSplit();
        return;
    }
    QStringList left;
    // Keeps the order of the drop and leaves out devices that already play and repeats within the
    // list.
    for (const QString& id : qAsConst(list))
        if (!playing.contains(id) && !left.contains(id)) left << id;
    if (left.isEmpty()) {
        emit sig_AlreadyExistLive();
        return;
    }

    // Panes in use plus the new devices: with 3 in use and 2 to add, 5 are needed and LayoutFor
    // gives 6.
    const int needed = m_nPaneCount - freePanes + left.size();
    const int count = LayoutFor(needed);
    // A drop can enlarge the layout but does not shrink it. The new count is stored before Layout
    // runs, because Layout reads it from the member.
    if (m_nSplitCount < count) {
        m_nSplitCount = count;
        emit sig_ContinuePlayBtn(count);
        Layout();
    }
    emit sig_InterruptRecord();
    for (const QString& id : qAsConst(left)) {
        for (UI_Live* pane : qAsConst(m_listDisplay)) {
            // Takes the first free pane in slot order. The next device searches again from the
            // start, so it depends on SelIot having given this pane a device id by then.
            if (!pane->GetLastIotId().isEmpty()) continue;
            pane->SelIot(id, true);
            if (pane->IsLiveFocus()) emit sig_SendLiveFocusIot(id);
            break;
        }
    }
}

void UI_SplitDisplay::PlayIot(QString sIotId) {
    // Looks through all panes, hidden ones included, before anything changes, so one device is not
    // opened twice.
    for (UI_Live* pane : qAsConst(m_listDisplay)) {
        if (pane->GetLastIotId() == sIotId) {
            emit sig_AlreadyExistLive();
            return;
        }
    }
    bool focused = false;
    for (UI_Live* pane : qAsConst(m_listDisplay)) {
        if (!pane->IsLiveFocus()) continue;
        focused = true;
        // The focused pane gets the new device even if it already plays another one.
        pane->SelIot(sIotId, true);
        emit sig_SendLiveFocusIot(sIotId);
    }
    // Without a focused pane, pane 0 takes the focus and the device.
    if (!focused) {
        UI_Live* first = Pane(0);
        first->SetLiveFocus(true);
        first->SelIot(sIotId, true);
        emit sig_SendLiveFocusIot(sIotId);
    }
}

void UI_SplitDisplay::ContinuePlay(QVector<DeviceTree_t> tree) {
    QSet<QString> playable;
    for (const DeviceTree_t& device : qAsConst(tree)) {
        // A device with children stands only for its channels: the ids of the children are
        // playable, its own is not. One level of children is read.
        if (device.children.isEmpty()) {
            playable.insert(device.iotId);
        } else {
            for (const DeviceTree_t& channel : device.children) playable.insert(channel.iotId);
        }
    }
    const RememberPlayInfo_t info = RememberPlayConfig::instance().GetRememberPlay();
    // A usable record has one entry for each pane. The record written by ClearRememberPlay has an
    // empty list, so it ends here and nothing is restored.
    if (info.list.size() != m_nPaneCount || info.count == 0) {
        LOG(INFO) << "No remembered live layout to restore.";
        return;
    }
    // A pane count the page has no layout for is refused, so it is never taken over and saved back.
    if (!IsSplitCount(info.count)) {
        LOG(ERROR) << "Remembered live layout has an impossible pane count, nothing restored.";
        return;
    }
    // The entries must name every pane exactly once, or the display order cannot be rebuilt.
    QVector<bool> seen(m_nPaneCount, false);
    for (const RememberPlayItem_t& item : info.list) {
        // With as many entries as panes, indexes in range and no repeats, each pane is named
        // exactly once. The range tests come first, since seen must not be read outside its
        // bounds.
        if (item.index < 0 || item.index >= m_nPaneCount || seen[item.index]) {
            LOG(ERROR) << "Remembered live layout has an invalid pane index, nothing restored.";
            return;
        }
        seen[item.index] = true;
    }

    // Built on the side, so the members change only after the whole record has passed the checks.
    QVector<RememberPlayItem> entries;
    QSet<QString> placed;
    for (const RememberPlayItem_t& item : info.list) {
        RememberPlayItem entry{item.index, item.iot};
        if (!entry.sIotId.isEmpty()) {
            const bool listed = playable.contains(entry.sIotId);
            // The model is asked only for a device found in the tree.
            const bool online = listed && IotModel::instance().GetDeviceInfo(entry.sIotId).status == kOnline;
            // A device the account no longer has, one that is offline, or one already placed is skipped.
            if (!online || placed.contains(entry.sIotId)) {
                // Clears the device but keeps the entry, since its position still decides which
                // slot the pane gets.
                entry.sIotId.clear();
            } else {
                placed.insert(entry.sIotId);
            }
        }
        entries.append(entry);
    }
    m_vecRemember = entries;
    // Rebuilt from the entries, so both lists again describe the same slots. If the first entry
    // has index 2, pane 2 moves to slot 0.
    m_listDisplay.clear();
    for (const RememberPlayItem& entry : qAsConst(m_vecRemember)) m_listDisplay.append(Pane(entry.index));

    m_nSplitCount = info.count;
    emit sig_ContinuePlayBtn(m_nSplitCount);
    // Runs before any device is selected, so each placed pane already has its resolution when
    // SelIot is called.
    Layout();
    for (const RememberPlayItem& entry : qAsConst(m_vecRemember))
        if (!entry.sIotId.isEmpty()) Pane(entry.index)->SelIot(entry.sIotId, false);
    // The focused pane may now have another device or none, so the listeners are told its current
    // id.
    for (UI_Live* pane : qAsConst(m_listDisplay)) {
        if (!pane->IsLiveFocus()) continue;
        emit sig_FocusChange(pane->GetLastIotId(), false);
        emit sig_SendLiveFocusIot(pane->GetLastIotId());
    }
}

void UI_SplitDisplay::ResetSplit() {
    // Covers all panes, not just the shown ones, and reports each stop with the pane index.
    for (UI_Live* pane : qAsConst(m_listDisplay)) {
        pane->stopFocusPlay();
        emit sig_LiveStopPlay(pane->GetIndex());
    }
    // Drops the order made by drags before Layout places the panes again.
    m_listDisplay = m_listHome;
    m_nSplitCount = kStartSplitCount;
    Layout();
}

void UI_SplitDisplay::ClearRememberPlay() {
    // The list stays empty, which is what makes ContinuePlay turn this record down later.
    RememberPlayInfo_t info;
    info.count = kStartSplitCount;
    const quint64 ticket = RememberPlayConfig::instance().BeginSave(info);
    // Info and ticket are captured by value, because the worker may run after this method has
    // returned. The lambda does not use this object.
    QtConcurrent::run([info, ticket] { RememberPlayConfig::instance().SetRememberPlay(info, ticket); });
}

void UI_SplitDisplay::Save() {
    RememberPlayInfo_t info;
    info.count = m_nSplitCount;
    info.list.reserve(m_vecRemember.size());
    // Written in slot order, which is how ContinuePlay gets the arrangement back.
    for (const RememberPlayItem& entry : qAsConst(m_vecRemember))
        info.list.append(RememberPlayItem_t{entry.index, entry.sIotId});
    // The ticket is taken here, in the order of the changes, so the last change started is the one kept.
    const quint64 ticket = RememberPlayConfig::instance().BeginSave(info);
    QtConcurrent::run([info, ticket] { RememberPlayConfig::instance().SetRememberPlay(info, ticket); });
}

// Stops the focused pane and also forgets its device, so the next restore leaves that pane empty.
// The pane keeps its place in the layout.
void UI_SplitDisplay::stopFocusPlay() {
    int index = -1;
    for (UI_Live* pane : qAsConst(m_listDisplay)) {
        if (!pane->IsLiveFocus()) continue;
        index = pane->GetIndex();
        pane->stopFocusPlay();
        emit sig_SendLiveFocusIot(QString());
    }
    // No pane had the focus, so nothing changed and nothing is saved.
    if (index < 0) return;
    for (RememberPlayItem& item : m_vecRemember)
        if (item.index == index) item.sIotId.clear();
    Save();
}

int UI_SplitDisplay::GetFocusIndex() {
    for (UI_Live* pane : qAsConst(m_listDisplay))
        if (pane->IsLiveFocus()) return pane->GetIndex();
    LOG(ERROR) << "Can't find focus wid, please check the close btn state and focus state.";
    // The fallback is also the index of pane 0, so a caller cannot tell the two cases apart by the
    // result.
    return 0;
}

void UI_SplitDisplay::UpdateDeviceList() {
    for (UI_Live* pane : qAsConst(m_listDisplay)) {
        const QString id = pane->GetIotId();
        if (id.isEmpty()) continue;
        const Iot_DeviceInfo device = IotModel::instance().GetDeviceInfo(id);
        // A record with a different id means that the model did not find the device.
        if (device.iotId == id) {
            pane->setUpdateIotStatus(device.status, device.statusTime);
            continue;
        }
        // The device left the list: the pane goes idle and its player is stopped.
        if (pane->IsLiveFocus()) {
            pane->stopFocusPlay();
            // The empty id tells the listeners that the focused pane has no device any more.
            emit sig_SendLiveFocusIot(QString());
        } else {
            pane->ResetIdle();
        }
        emit sig_LiveStopPlay(pane->GetIndex());
    }
}

// Retries each pane that has a current device, shown or not; idle panes are left alone.
void UI_SplitDisplay::NetworkReconnected() {
    for (UI_Live* pane : qAsConst(m_listDisplay))
        if (!pane->GetIotId().isEmpty()) pane->slot_Retry();
}

// Applies to the focused pane and lasts until the next Layout, which sets the resolution by slot
// again.
void UI_SplitDisplay::ChangeResolution(int type) {
    for (UI_Live* pane : qAsConst(m_listDisplay))
        if (pane->IsLiveFocus()) pane->SetResolution(type);
}

void UI_SplitDisplay::ShowRecordTime(bool bShow) {
    for (UI_Live* pane : qAsConst(m_listDisplay))
        if (pane->IsLiveFocus()) pane->ShowRecordTime(bShow);
}

void UI_SplitDisplay::RequestFocusIotInfo() {
    for (UI_Live* pane : qAsConst(m_listDisplay))
        if (pane->IsLiveFocus()) emit sig_GetSingleIotInfo(pane->GetLastIotId());
}

void UI_SplitDisplay::LiveFirstFrameArrived(int nPlayId) {
    // The play id is compared with the pane index, the same number that sig_LiveStopPlay sends
    // out.
    for (UI_Live* pane : qAsConst(m_listDisplay))
        if (pane->GetIndex() == nPlayId) pane->setLiveFirstFrame();
}

void UI_SplitDisplay::LivePlayError(int nPlayId, int code, int subCode, QString message) {
    for (UI_Live* pane : qAsConst(m_listDisplay))
        if (pane->GetIndex() == nPlayId) pane->setLivePlayError(code, subCode, message);
}

void UI_SplitDisplay::SetVideoAutoPause(bool bAutoPause) {
    for (UI_Live* pane : qAsConst(m_listHome)) pane->SetVideoAutoPause(bAutoPause);
}

void UI_SplitDisplay::OneClickMaskingStatus(QString sIotId, int nOneClickMasking, qlonglong nTime) {
    for (UI_Live* pane : qAsConst(m_listDisplay))
        if (pane->GetLastIotId() == sIotId) pane->setOneClickMaskingStatus(sIotId, nOneClickMasking, nTime);
}

void UI_SplitDisplay::RemainConnNumStatus(QString sIotId, int nRemainConnNum, qlonglong nTime) {
    for (UI_Live* pane : qAsConst(m_listDisplay))
        if (pane->GetLastIotId() == sIotId) pane->setRemainConnNumStatus(sIotId, nRemainConnNum, nTime);
}

void UI_SplitDisplay::UpdateIotStatus(QString sIotId, int nStatus, qlonglong nTime) {
    // Idle panes have an empty id, so an empty argument would match them all.
    if (sIotId.isEmpty()) return;
    for (UI_Live* pane : qAsConst(m_listDisplay))
        if (pane->GetLastIotId() == sIotId || pane->GetIotId() == sIotId) pane->setUpdateIotStatus(nStatus, nTime);
}

void UI_SplitDisplay::LivePlayStatus(QString sIotId, int nPlayStatus) {
    Q_UNUSED(sIotId);
    Q_UNUSED(nPlayStatus);
}

// ---------------------------------------------------------------------------------------------------
// Slots

void UI_SplitDisplay::slot_ChangeDisplay(int count) {
    emit sig_InterruptRecord();
    m_nSplitCount = count;
    // Choosing a layout undoes earlier drags: pane k is back in slot k.
    m_listDisplay = m_listHome;
    Layout();
    // Puts the remembered entries into the same order, so entry k again belongs to slot k. Entries
    // for panes 2, 0, 1 become 0, 1, 2, each with its own device.
    QVector<RememberPlayItem> ordered;
    ordered.reserve(m_vecRemember.size());
    for (int k = 0; k < m_nPaneCount; ++k)
        for (const RememberPlayItem& item : qAsConst(m_vecRemember))
            if (item.index == k) ordered.append(item);
    m_vecRemember = ordered;
    Save();
}

void UI_SplitDisplay::slot_DragLive(QPoint pos, int index) {
    emit sig_InterruptRecord();
    // The signal brings a pane index, but the swap needs slots, so begin and end are both
    // positions in m_listDisplay.
    int begin = -1;
    for (int k = 0; k < m_listDisplay.size(); ++k)
        if (m_listDisplay.at(k)->GetIndex() == index) begin = k;
    if (begin < 0) return;
    // The position is relative to the dragged pane; adding the pane's own position turns it into
    // coordinates of this widget, the ones geometry() uses. For a pane at (386, 0), a drop at
    // (-100, 50) becomes (286, 50).
    const QPoint point = pos + m_listDisplay.at(begin)->pos();
    int end = -1;
    for (int k = 0; k < m_listDisplay.size(); ++k) {
        const UI_Live* pane = m_listDisplay.at(k);
        // A hidden pane may keep the geometry of an earlier layout and could otherwise be hit.
        if (pane->isHidden()) continue;
        const QRect r = pane->geometry();
        if (r.x() < point.x() && point.x() < r.x() + r.width() && r.y() < point.y() &&
            point.y() < r.y() + r.height())
            end = k;
    }
    // A drop on a border, outside all panes or on the dragged pane itself changes nothing.
    if (end < 0 || end == begin) return;
    // Both lists are swapped at the same two slots, so each remembered device stays with its pane.
    // Swapping one alone would save the devices under the wrong slots.
    m_listDisplay.swapItemsAt(begin, end);
    std::swap(m_vecRemember[begin], m_vecRemember[end]);
    Save();
    // Places the panes by their new slots, which may also change their resolution.
    Layout();
    // The focus moves along with its pane, so the id is sent again after the new arrangement is in
    // place.
    for (UI_Live* pane : qAsConst(m_listDisplay))
        if (pane->IsLiveFocus()) emit sig_SendLiveFocusIot(pane->GetLastIotId());
}

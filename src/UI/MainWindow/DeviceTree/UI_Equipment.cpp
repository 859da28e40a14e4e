/*
 * Shows the account's devices as a two-level tree with a title, a refresh button and a search
 * field. UpdateDeviceTree rebuilds the rows from a device list, and the other methods find a row
 * again by walking the items and asking its label, since the items hold no data of their own. Row
 * signals are forwarded, filtered or handled here before they reach the outside. The remembered
 * ids for live, playback and message views let a rebuild mark the current device again, depending
 * on m_eDisplay.
 */
#include "UI/MainWindow/DeviceTree/UI_Equipment.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStyleFactory>
#include <QTreeWidget>

#include "Common/Constants.h"
#include "Common/IconPathsTree.h"
#include "Common/IotModel.h"
#include "Common/Log.h"
#include "Common/Translate.h"
#include "UI/MainWindow/DeviceTree/UI_DeviceTreeEmpty.h"
#include "UI/MainWindow/DeviceTree/UI_DeviceTreeLabel.h"
#include "UI/MainWindow/DeviceTree/UI_EquipmentLineEdit.h"

namespace {

const QString kCategoryNvr = QStringLiteral("NVR");

// "model-tail" for a device without nick name.
QString RowName(const DeviceTree_t& node) {
    if (!node.nickName.isEmpty()) return node.nickName;
    return node.modelName + QLatin1Char('-') + node.deviceNameTail;
}

}  // namespace

UI_Equipment::UI_Equipment(QWidget* parent) : QWidget(parent) {
    m_sLiveFocusIot.clear();
    m_sCurPlaybackIot.clear();
    m_sCurMsgIot.clear();
    // The live view is assumed until slot_ChangeDisplay says otherwise.
    m_eDisplay = DisplayWidget_Live;
    BuildForm();
    InitUi();

    m_refreshTimer.setObjectName(QStringLiteral("refreshGuardTimer"));
    // Single shot: it is started by a click on refresh and ends the lock once.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(kRefreshGuardMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &UI_Equipment::slot_UnlockRefresh);

    connect(pushButton_Refresh, &QPushButton::clicked, this, &UI_Equipment::onRefreshClicked);
    connect(lineEdit, &UI_EquipmentLineEdit::sig_Search, this, &UI_Equipment::onSearchDevice);
}

void UI_Equipment::BuildForm() {
    setObjectName(QStringLiteral("UI_Equipment"));
    resize(262, 380);
    setStyleSheet(QString());

    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(8);
    grid->setContentsMargins(8, 12, 8, 12);

    auto* titleRow = new QHBoxLayout();
    titleRow->setObjectName(QStringLiteral("horizontalLayout"));
    titleRow->setContentsMargins(titleRow->contentsMargins().left(), titleRow->contentsMargins().top(), 4,
                                 titleRow->contentsMargins().bottom());
    label_Title = new QLabel(this);
    label_Title->setObjectName(QStringLiteral("label_Title"));
    QFont titleFont = label_Title->font();
    titleFont.setFamily(QStringLiteral("微软雅黑"));
    label_Title->setFont(titleFont);
    label_Title->setTextFormat(Qt::PlainText);
    titleRow->addWidget(label_Title);
    titleRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButton_Refresh = new QPushButton(this);
    pushButton_Refresh->setObjectName(QStringLiteral("pushButton_Refresh"));
    pushButton_Refresh->setCursor(Qt::PointingHandCursor);
    pushButton_Refresh->setIcon(QIcon(ICON_TREE_REFRESH));
    pushButton_Refresh->setText(QString());
    titleRow->addWidget(pushButton_Refresh);
    grid->addLayout(titleRow, 0, 0);

    lineEdit = new UI_EquipmentLineEdit(this);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setMinimumSize(162, 22);
    lineEdit->setMaximumHeight(22);
    QFont editFont = lineEdit->font();
    editFont.setFamily(QStringLiteral("微软雅黑"));
    lineEdit->setFont(editFont);
    grid->addWidget(lineEdit, 1, 0);

    treeWidget = new QTreeWidget(this);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->setColumnCount(1);
    grid->addWidget(treeWidget, 2, 0);
}

void UI_Equipment::InitUi() {
    label_Title->setText(Tr("DeviceTree Title"));
    label_Title->setStyleSheet(DEVICE_TREE_TEXT_STYLE);
    pushButton_Refresh->setStyleSheet(EQUIPMENT_BUTTON_STYLE);

    // A child of this widget but not part of the grid, so it lies over the tree and has to be
    // sized and placed by hand.
    m_pEmpty = new UI_DeviceTreeEmpty(this);
    m_pEmpty->hide();

    // This sets the style of the whole application, not just of the tree: creating this widget
    // changes how other widgets look as well. QApplication takes ownership of the style object.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    treeWidget->setStyleSheet(DEVICE_TREE_STYLE);
    // The tree's own selection is off because the highlight is drawn by the row labels through
    // SetSelected.
    treeWidget->setSelectionMode(QAbstractItemView::NoSelection);
    treeWidget->verticalScrollBar()->setStyleSheet(TREE_VSCROLL_STYLE);
    treeWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    treeWidget->horizontalScrollBar()->setStyleSheet(TREE_HSCROLL_STYLE);
    treeWidget->setHeaderHidden(true);
    // The column width depends on the viewport's width, which also changes when the vertical
    // scroll bar comes or goes; the filter catches both cases.
    treeWidget->viewport()->installEventFilter(this);

    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(DEVICE_TREE_FRAME_STYLE);
}

// Returns null for a null item and for an item without a row widget, such as one whose widget was
// taken away, so callers have to check the result.
UI_DeviceTreeLabel* UI_Equipment::LabelOf(QTreeWidget* tree, QTreeWidgetItem* item) {
    if (!item) return nullptr;
    return qobject_cast<UI_DeviceTreeLabel*>(tree->itemWidget(item, 0));
}

// The button's signals stay blocked until the guard timer fires, whether or not the refresh has
// finished by then. The button remains enabled, so further clicks in that time are simply not
// reported.
void UI_Equipment::onRefreshClicked() {
    pushButton_Refresh->blockSignals(true);
    emit sig_Refresh();
    m_refreshTimer.start();
}

void UI_Equipment::slot_UnlockRefresh() { pushButton_Refresh->blockSignals(false); }

// Just stores the view; the rows and the mark follow at the next UpdateDeviceTree.
void UI_Equipment::slot_ChangeDisplay(DisplayWidgetStyle style) { m_eDisplay = style; }

// Throws the old rows away and builds new ones, so label pointers from before the call are no
// longer usable. New items start folded and visible, which means earlier unfolding and search
// results are not carried over.
void UI_Equipment::UpdateDeviceTree(QVector<DeviceTree_t> list) {
    treeWidget->clear();
    treeWidget->setColumnWidth(0, 160);
    int maxWidth = 0;
    // The narrowest the column may get: each row at its narrowest, where its level puts it.
    int narrowest = 0;
    // Item widgets start to the right of the indentation. With an indentation of 20 and a
    // decorated root, a device row starts at 20 and a channel row at 40.
    const int topOffset = treeWidget->rootIsDecorated() ? treeWidget->indentation() : 0;
    const int channelOffset = topOffset + treeWidget->indentation();
    bool anyChannelRow = false;

    for (const DeviceTree_t& device : qAsConst(list)) {
        const QString name = RowName(device);
        const bool isNvr = device.categoryKey == kCategoryNvr;
        QStringList dragList;
        bool haveChild = false;
        bool sharedChild = false;
        // A device without children drags itself; otherwise the list holds the channels the user
        // may see. With channels a, b and c and no permission for b, it becomes a and c. If
        // permission is missing for each of them, the list is empty and the row does not count as
        // having children.
        if (device.children.isEmpty()) dragList << device.iotId;
        for (const DeviceTree_t& child : device.children) {
            if (!child.noPermission) {
                dragList << child.iotId;
                haveChild = true;
            }
            // Looks at channels without permission too, so a hidden shared channel still counts.
            if (child.owned == 0) sharedChild = true;
        }

        // The management view lists own devices only: a device is left out if it, or one of its
        // channels, is shared. This happens before the item is created, so nothing has to be
        // undone.
        if (m_eDisplay == DisplayWidget_DeviceManage && (device.owned == 0 || sharedChild)) continue;

        auto* item = new QTreeWidgetItem(treeWidget);
        // Created without a parent; setItemWidget below hands it to the tree, which then owns it.
        auto* label =
            new UI_DeviceTreeLabel(device.iotId, name, device.status, device.owned, isNvr, haveChild);
        label->SetList(dragList);
        connect(label, &UI_DeviceTreeLabel::sig_DragList, this, &UI_Equipment::slot_DragList);
        connect(label, &UI_DeviceTreeLabel::sig_FoldTreeItem, this, &UI_Equipment::FoldTreeItem);
        connect(label, &UI_DeviceTreeLabel::sig_DoubleClicked, this, &UI_Equipment::sig_TreeDoubleClick);
        connect(label, &UI_DeviceTreeLabel::sig_ShowDevInfoCard, this, &UI_Equipment::sig_ShowDevInfoCard);
        treeWidget->setItemWidget(item, 0, label);
        maxWidth = qMax(maxWidth, label->FullWidth());
        narrowest = qMax(narrowest, topOffset + label->NarrowestWidth());

        for (const DeviceTree_t& child : device.children) {
            if (child.noPermission) continue;
            AddChannelItem(child, item, maxWidth);
            // The channel just added is the last child. Its narrowest width is counted from the
            // deeper channel offset.
            if (auto* row = LabelOf(treeWidget, item->child(item->childCount() - 1)))
                narrowest = qMax(narrowest, channelOffset + row->NarrowestWidth());
            anyChannelRow = true;
        }
    }

    // Room added to the widest row, with 20 more if there are channel rows. A widest row of 180
    // gives 210 without channels and 230 with them.
    const int margins = (anyChannelRow ? 20 : 0) + 30;
    m_nWidestRow = maxWidth + margins;
    m_nNarrowestRow = narrowest;
    // Has to follow the two assignments above, which it reads.
    FitColumn();

    // The new rows are unmarked, so the remembered id of the current view is applied again. The
    // management view keeps no id and therefore starts without a mark.
    switch (m_eDisplay) {
        case DisplayWidget_Live:
            UpdateLiveFocusIot(m_sLiveFocusIot);
            break;
        case DisplayWidget_Playback:
            UpdateCurPlaybackIot(m_sCurPlaybackIot);
            break;
        case DisplayWidget_Message:
            UpdateCurMsgIot(m_sCurMsgIot);
            break;
        default:
            break;
    }

    // Counts the rows actually created, so the empty page also appears when the management view
    // has filtered out every device.
    if (treeWidget->topLevelItemCount() > 0) {
        m_pEmpty->hide();
    } else {
        m_pEmpty->resize(341, 112);
        // Centred for the present width: 400 gives (400 - 341) / 2 = 29. The position is worked
        // out here and not again when the widget is resized.
        m_pEmpty->move((width() - m_pEmpty->width()) / 2, 80);
        m_pEmpty->RefreshTexts();
        m_pEmpty->show();
    }
}

// Follows the viewport between two limits. With a narrowest row of 120 and a widest of 230, a
// viewport of 300 gives 230, one of 200 gives 200 and one of 100 gives 120; in the last case the
// horizontal scroll bar makes up the difference.
void UI_Equipment::FitColumn() {
    const int shown = treeWidget->viewport()->width();
    treeWidget->setColumnWidth(0, qMax(m_nNarrowestRow, qMin(m_nWidestRow, shown)));
}

bool UI_Equipment::eventFilter(QObject* watched, QEvent* event) {
    if (watched == treeWidget->viewport() && event->type() == QEvent::Resize) FitColumn();
    return QWidget::eventFilter(watched, event);
}

// Appends a channel row under parentItem and raises maxWidth, which is shared by reference with
// the loop in UpdateDeviceTree, if this row is wider. The label is told it has no children, so a
// double click on it does not ask for folding.
void UI_Equipment::AddChannelItem(const DeviceTree_t& child, QTreeWidgetItem* parentItem, int& maxWidth) {
    auto* item = new QTreeWidgetItem(parentItem);
    auto* label = new UI_DeviceTreeLabel(child.iotId, GetChannelShowName(child), child.status, child.owned,
                                         child.categoryKey == kCategoryNvr, false);
    label->SetList(QStringList{child.iotId});
    // A channel that is not listed goes out of normal state, so it neither drags nor reports
    // double clicks.
    label->SetNormalState(child.channelListed);
    // Sends the same one-entry list as both arguments, without the online filter that
    // slot_DragList applies to device rows.
    connect(label, &UI_DeviceTreeLabel::sig_DragList, this,
            [this](QPoint pos, QStringList list) { emit sig_DragList(pos, list, list); });
    connect(label, &UI_DeviceTreeLabel::sig_DoubleClicked, this, &UI_Equipment::sig_TreeDoubleClick);
    treeWidget->setItemWidget(item, 0, label);
    maxWidth = qMax(maxWidth, label->FullWidth());
}

// A node without a parent keeps its plain name. A channel 3 with nick name Door becomes the
// translated word for channel followed by "3-Door"; without a nick name, "-IPC3" is added to the
// model and tail.
QString UI_Equipment::GetChannelShowName(const DeviceTree_t& node) {
    QString name = RowName(node);
    if (node.parentIotId.isEmpty()) return name;

    const QString number = QString::number(node.channelNumber);
    const IotModel& model = IotModel::instance();
    // For these devices the name is made from the parent's nick name, taken from IotModel rather
    // than from the list, and the channel number chooses the lens: 1 or 2. Other numbers are
    // logged and get the generic "-IPC" ending.
    if (model.IsQX6(node.iotId) || model.IsMcs(node.iotId)) {
        const QString parentName = model.GetDeviceInfo(node.parentIotId).nickName;
        if (node.channelNumber == 1) return parentName + QLatin1Char('-') + Tr("PT Lens");
        if (node.channelNumber == 2) return parentName + QLatin1Char('-') + Tr("Fixed Lens");
        LOG(ERROR) << "QX6 nChannelNum is wrong:" << node.channelNumber;
        return parentName + QStringLiteral("-IPC") + number;
    }

    if (node.nickName.isEmpty()) name = RowName(node) + QStringLiteral("-IPC") + number;
    name = Tr("Channel") + number + QLatin1Char('-') + name;
    // Replaces the name built above, so a channel that is not listed shows the no-device text even
    // if it has a nick name.
    if (!node.channelListed) name = Tr("Channel") + number + QLatin1Char('-') + Tr("No Device2");
    return name;
}

// Stores the id before marking, so the next rebuild in the live view can restore the mark; the
// playback and message versions work in the same way.
void UI_Equipment::UpdateLiveFocusIot(const QString& sIotId) {
    m_sLiveFocusIot = sIotId;
    MarkCurrent(sIotId);
}

void UI_Equipment::UpdateCurPlaybackIot(const QString& sIotId) {
    m_sCurPlaybackIot = sIotId;
    MarkCurrent(sIotId);
}

void UI_Equipment::UpdateCurMsgIot(const QString& sIotId) {
    m_sCurMsgIot = sIotId;
    MarkCurrent(sIotId);
}

// Stores nothing, so this mark is lost when the tree is rebuilt.
void UI_Equipment::UpdateCurDeviceIot(const QString& sIotId) { MarkCurrent(sIotId); }

// Sets the selected state on each row that has a label, which also clears the previous mark. An
// empty id clears them all.
void UI_Equipment::MarkCurrent(const QString& sIotId) {
    const bool none = sIotId.isEmpty();
    for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = treeWidget->topLevelItem(i);
        bool channelMarked = false;
        // Channels come first because the device row needs to know whether one of them was marked.
        // If channel c of device d is current, both rows are highlighted, so the mark can still be
        // seen when d is folded.
        for (int c = 0; c < top->childCount(); ++c) {
            UI_DeviceTreeLabel* channel = LabelOf(treeWidget, top->child(c));
            if (!channel) continue;
            const bool marked = !none && channel->GetsIotId() == sIotId;
            channel->SetSelected(marked);
            channelMarked = channelMarked || marked;
        }
        UI_DeviceTreeLabel* label = LabelOf(treeWidget, top);
        if (!label) continue;
        label->SetSelected(!none && (label->GetsIotId() == sIotId || channelMarked));
    }
}

// A match on a device row ends the search. A match on a channel ends only the loop over that
// device's channels, so the same id under another device is updated too. SetStatus ignores values
// other than 1 and 3.
void UI_Equipment::UpdateIotStatus(const QString& sIotId, int nStatus) {
    for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = treeWidget->topLevelItem(i);
        UI_DeviceTreeLabel* label = LabelOf(treeWidget, top);
        if (label && label->GetsIotId() == sIotId) {
            label->SetStatus(nStatus);
            return;
        }
        for (int c = 0; c < top->childCount(); ++c) {
            UI_DeviceTreeLabel* channel = LabelOf(treeWidget, top->child(c));
            if (channel && channel->GetsIotId() == sIotId) {
                channel->SetStatus(nStatus);
                break;
            }
        }
    }
}

void UI_Equipment::UpdateIotPermission(const QString& sIotId) {
    for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = treeWidget->topLevelItem(i);
        UI_DeviceTreeLabel* label = LabelOf(treeWidget, top);
        if (label && label->GetsNickName() == sIotId) {
            treeWidget->removeItemWidget(top, 0);
            return;
        }
        for (int c = 0; c < top->childCount(); ++c) {
            QTreeWidgetItem* item = top->child(c);
            UI_DeviceTreeLabel* channel = LabelOf(treeWidget, item);
            if (channel && channel->GetsNickName() == sIotId) {
                treeWidget->removeItemWidget(item, 0);
                break;
            }
        }
    }
}

// Matches the shown names, case-sensitively, so generated parts such as the channel number can be
// found as well. An empty text is contained in every name and brings all labelled rows back.
void UI_Equipment::onSearchDevice(const QString& text) {
    for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = treeWidget->topLevelItem(i);
        UI_DeviceTreeLabel* label = LabelOf(treeWidget, top);
        if (!label) continue;
        top->setHidden(!label->GetsNickName().contains(text));
        bool channelMatch = false;
        for (int c = 0; c < top->childCount(); ++c) {
            QTreeWidgetItem* item = top->child(c);
            UI_DeviceTreeLabel* channel = LabelOf(treeWidget, item);
            if (!channel) continue;
            const bool match = channel->GetsNickName().contains(text);
            item->setHidden(!match);
            channelMatch = channelMatch || match;
        }
        // A matching channel keeps its device visible, since a hidden parent would hide the
        // channel with it. The reverse does not hold: if just the device name matches, its
        // channels stay hidden.
        if (channelMatch) top->setHidden(false);
    }
}

// Toggles the device row with this id. It is reached from a double click on a row that has
// channels.
void UI_Equipment::FoldTreeItem(const QString& sIotId) {
    for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = treeWidget->topLevelItem(i);
        UI_DeviceTreeLabel* label = LabelOf(treeWidget, top);
        if (label && label->GetsIotId() == sIotId) top->setExpanded(!top->isExpanded());
    }
}

// Reduces a device row's drag list to the ids whose rows have status 1, keeping their order, and
// sends it along with the full list. If b in a, b, c is offline, the signal carries a, c and then
// a, b, c, so the receiver can tell that something was left out.
void UI_Equipment::slot_DragList(QPoint pos, QStringList list) {
    QStringList online;
    for (const QString& id : qAsConst(list)) {
        for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
            QTreeWidgetItem* top = treeWidget->topLevelItem(i);
            UI_DeviceTreeLabel* label = LabelOf(treeWidget, top);
            // A device stands for itself only while it has no channel rows; otherwise its channels
            // are checked one by one.
            if (label && top->childCount() == 0 && label->GetsIotId() == id && label->GetnStatus() == 1)
                online << id;
            for (int c = 0; c < top->childCount(); ++c) {
                UI_DeviceTreeLabel* channel = LabelOf(treeWidget, top->child(c));
                if (channel && channel->GetsIotId() == id && channel->GetnStatus() == 1) online << id;
            }
        }
    }
    emit sig_DragList(pos, online, list);
}

// Accepting presses and releases here keeps clicks on the free area of this widget from travelling
// on to its parent.
void UI_Equipment::mousePressEvent(QMouseEvent* event) { event->accept(); }

void UI_Equipment::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

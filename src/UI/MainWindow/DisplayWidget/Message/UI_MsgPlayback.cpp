/*
 * Switches one pane between a borrowed render view, a loading notice and a state overlay. SetIot
 * attaches the view and remembers the device id; a non-empty id is what lets StopView detach the
 * view again. The end, empty and error handlers call StopView first, then clear the id and choose
 * the overlay page. Overlay and notice are placed by hand, so resizeEvent has to keep them in step
 * with the pane.
 */
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgPlayback.h"

#include <QGridLayout>
#include <QResizeEvent>

#include "Common/Log.h"
#include "Common/RenderViewMgr.h"
#include "UI/Common/UI_FlowTips.h"
#include "UI/Common/UI_PlaybackTips.h"

namespace {
constexpr int kFlowTipsHeight = 80;
}

UI_MsgPlayback::UI_MsgPlayback(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UI_MsgPlayback"));
    resize(400, 300);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background-color:rgb(55,55,55);border:1px;"));
    m_GLayout = new QGridLayout(this);
    m_GLayout->setSpacing(0);
    m_GLayout->setContentsMargins(1, 1, 1, 1);
    // The overlay exists before any view, so an attached view lies above it.
    m_pTips = new UI_PlaybackTips(this);
    m_pTips->move(2, 2);
    m_pTips->setFixedSize(width() - 4, height() - 4);
    m_pTips->SetUserStyle(UI_PlaybackTips::StyleChooseDevice);
    m_pTips->show();
    connect(m_pTips, &UI_PlaybackTips::sig_Refresh, this, &UI_MsgPlayback::sig_Refresh);
    connect(m_pTips, &UI_PlaybackTips::sig_VodEmptyTips, this, &UI_MsgPlayback::sig_VodEmptyTips);
}

UI_MsgPlayback::~UI_MsgPlayback() {
    // The view belongs to the view manager: give it back rather than delete it with the pane.
    if (QWidget* view = ViewWidget(RenderViewMgr::instance().GetMsgView(m_nIndex))) {
        // Takes the view back only if it is still a child of this pane; as a child it would be
        // deleted together with the pane. A view already detached or attached elsewhere is left
        // alone.
        if (view->parentWidget() == this) view->setParent(nullptr);
    }
}

void UI_MsgPlayback::SetIot(QString sIotId) {
    if (sIotId.isEmpty()) {
        LOG(ERROR) << "sIotId is empty, please check the data source.";
        return;
    }
    RenderViewMgr::instance().CreateMsgView(m_nIndex);
    // The manager may return no view; the id and the loading notice are set all the same.
    if (QWidget* view = ViewWidget(RenderViewMgr::instance().GetMsgView(m_nIndex))) {
        m_GLayout->addWidget(view, 0, 0);
        view->show();
    }
    m_sLastIotId = sIotId;
    delete m_FlowTips;
    // Created after the view is attached, so the notice is stacked above it. A notice from an
    // earlier call was deleted just before.
    m_FlowTips = new UI_FlowTips(this);
    PlaceFlowTips();
    m_FlowTips->show();
}

void UI_MsgPlayback::StopView() {
    if (m_sLastIotId.isEmpty()) {
        LOG(INFO) << "UI_MsgPlayback::StopView without a clip";
        return;
    }
    if (m_FlowTips) m_FlowTips->hide();
    if (QWidget* view = ViewWidget(RenderViewMgr::instance().GetMsgView(m_nIndex))) {
        // Removing the view from the layout does not change its parent, so both steps are needed
        // to uncover the overlay and release the view.
        m_GLayout->removeWidget(view);
        view->setParent(nullptr);
    }
}

void UI_MsgPlayback::VodCompletion() {
    StopView();
    // Cleared only after StopView: with an empty id StopView returns early, and the view would
    // stay over the overlay.
    m_sLastIotId.clear();
    ShowTips(UI_PlaybackTips::StyleEnd);
}

void UI_MsgPlayback::VodEmpty() {
    StopView();
    m_sLastIotId.clear();
    // StopView leaves the notice alone when no clip is set, so it is hidden here as well.
    if (m_FlowTips) m_FlowTips->hide();
    ShowTips(UI_PlaybackTips::StyleEmpty);
}

void UI_MsgPlayback::FirstFrameArrived() {
    if (m_FlowTips) m_FlowTips->hide();
}

void UI_MsgPlayback::PlayError() {
    StopView();
    m_sLastIotId.clear();
    if (m_FlowTips) m_FlowTips->hide();
    ShowTips(UI_PlaybackTips::StylePlayError);
}

void UI_MsgPlayback::SetCloudStatusStyle(int status) {
    int style = 0;
    // When the status maps to no style, the overlay appears with the page it already had and
    // m_nTipsStyle keeps its value.
    if (UI_PlaybackTips::CloudStatusStyle(status, &style))
        ShowTips(style);
    else
        m_pTips->show();
}

void UI_MsgPlayback::SetCardStatusStyle(int status) { ShowTips(UI_PlaybackTips::CardStatusStyle(status)); }

void UI_MsgPlayback::SetNotSupportStyle() { ShowTips(UI_PlaybackTips::StyleNotSupport); }

void UI_MsgPlayback::SetOfflineStyle(QString time) {
    m_pTips->SetOfflineTime(time);
    // The offline page is set through its own call with a time, not through ShowTips, so the style
    // is recorded here by hand.
    m_nTipsStyle = UI_PlaybackTips::kOfflineStyle;
    m_pTips->show();
}

void UI_MsgPlayback::ShowTips(int style) {
    m_pTips->SetUserStyle(style);
    m_nTipsStyle = style;
    m_pTips->show();
}

void UI_MsgPlayback::PlaceFlowTips() {
    if (!m_FlowTips) return;
    m_FlowTips->resize(width(), kFlowTipsHeight);
    // Puts the top edge, not the centre, at half height: in a pane 300 high the notice covers 150
    // to 229.
    m_FlowTips->move(0, height() / 2);
}

void UI_MsgPlayback::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The overlay is in no layout. Taking 4 off each dimension leaves 2 pixels on every side,
    // matching the move(2, 2) in the constructor.
    m_pTips->setFixedSize(width() - 4, height() - 4);
    PlaceFlowTips();
}

/*
 * Runs one video pane. SelIot takes the render view of the pane's index from RenderViewMgr, puts
 * it in the grid and makes a new time badge and notice; StopPlay takes the view out again. Pause,
 * stop and refresh requests leave as signals, and the outcome comes back through methods such as
 * VodFirstFrameArrived and setVodPlayError. A non-empty m_sLastIotId marks the pane as in use. A
 * one-second timer counts viewing time in m_count, and OnTick pauses playback when a limit is
 * passed.
 */
#include "UI_Playback.h"

#include <QDateTime>
#include <QGridLayout>
#include <QMouseEvent>
#include <QTimer>

#include "Common/IotModel.h"
#include "Common/Log.h"
#include "Common/RenderViewMgr.h"
#include "UI/Common/UI_FlowTips.h"
#include "UI/Common/UI_LiveFlowBar.h"
#include "UI/Common/UI_PlaybackTips.h"

UI_Playback::UI_Playback(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UI_Playback"));
    resize(400, 297);
    setWindowTitle(QStringLiteral("Form"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background-color:rgb(55,55,55);border:1px;"));
    m_GLayout = new QGridLayout(this);
    m_GLayout->setSpacing(0);
    m_GLayout->setContentsMargins(1, 1, 1, 1);
    m_pTimer = new QTimer(this);
    m_pTimer->setObjectName(QStringLiteral("viewTimer"));
    m_pTips = new UI_PlaybackTips(this);
    ShowOverlay(UI_PlaybackTips::StyleChooseDevice);
    // The overlay is placed by hand, not by the grid, with a margin of 2 pixels on each side: a
    // 400x297 pane gives it 396x293. PlaceChildren repeats the size on each resize.
    m_pTips->move(2, 2);
    m_pTips->setFixedSize(width() - 4, height() - 4);
    connect(m_pTimer, &QTimer::timeout, this, &UI_Playback::OnTick);
    connect(m_pTips, &UI_PlaybackTips::sig_VodEmptyTips, this, &UI_Playback::sig_VodEmptyTips);
    connect(m_pTips, &UI_PlaybackTips::sig_Refresh, this, &UI_Playback::sig_Refresh);
}

UI_Playback::~UI_Playback() {
    // The render view belongs to RenderViewMgr: hand it back rather than delete it with the pane.
    if (QWidget* view = ViewWidget(RenderViewMgr::instance().GetVodView(m_index))) {
        // A view that has meanwhile been given another parent is left where it is.
        if (view->parentWidget() == this) view->setParent(nullptr);
    }
}

// The style is kept for OverlayStyle. raise is needed because the render view, badge and notice
// are siblings that may lie above the overlay.
void UI_Playback::ShowOverlay(int style) {
    m_nOverlayStyle = style;
    m_pTips->SetUserStyle(style);
    m_pTips->show();
    m_pTips->raise();
}

// SetIndex has to come first, since the render view is created and looked up by m_index. An empty
// id changes nothing.
void UI_Playback::SelIot(QString sIotId) {
    if (sIotId.isEmpty()) {
        LOG(ERROR) << " [" << m_index << "]" << "SelIot param sIotId is empty, please check the data source.";
        return;
    }
    m_pTips->hide();
    RenderViewMgr::instance().CreateVodView(m_index);
    if (QWidget* view = ViewWidget(RenderViewMgr::instance().GetVodView(m_index))) {
        m_GLayout->addWidget(view, 0, 0);
        view->show();
    }
    m_sLastIotId = sIotId;

    // Badge and notice are rebuilt for each selection, so no style or count carries over from the
    // last one. Deleting the old notice also drops its connections, which keeps the connects below
    // from doubling up. On the first call both pointers are null and delete does nothing.
    delete m_pFlowBar;
    m_pFlowBar = new UI_LiveFlowBar(this);
    m_pFlowBar->move(2, height() - 36);
    m_pFlowBar->hide();

    delete m_FlowTips;
    m_FlowTips = new UI_FlowTips(this);
    m_FlowTips->resize(360, 140);
    m_FlowTips->move(width() / 2 - 180, height() / 2 - 70);
    // The new notice stays up in its initial style until VodFirstFrameArrived hides it.
    m_FlowTips->show();
    m_FlowTips->raise();
    connect(m_FlowTips, &UI_FlowTips::sig_ContinuePlay, this, &UI_Playback::OnContinuePlay, Qt::DirectConnection);
    connect(m_FlowTips, &UI_FlowTips::sig_RefreshVod, this, &UI_Playback::sig_Refresh, Qt::DirectConnection);

    m_count = 0;
    m_pTimer->start(kTickMs);
    // The answer is looked up once per selection and kept, because OnTick needs it every second to
    // decide whether k4GLimit applies.
    specType = IotModel::instance().JudgeSpeacailType(sIotId);
}

// Resumes after a pause made by OnTick, which stopped the timer; the zeroed count grants a full
// new viewing period.
void UI_Playback::OnContinuePlay() {
    emit sig_VodPause(false);
    m_count = 0;
    m_pTimer->start(kTickMs);
}

// Ends playback and gives the render view back. The device id is cleared last, so slots directly
// connected to sig_StopPlay can still read LastIotId, and a second call finds it empty and returns
// without emitting the signal again.
void UI_Playback::StopPlay() {
    LOG(WARNING) << "[" << m_index << "] call StopPlay.";
    if (m_sLastIotId.isEmpty()) {
        LOG(INFO) << "[" << m_index << "] callend m_sLastIotId is empty, not be Playback.";
        return;
    }
    if (m_FlowTips) m_FlowTips->hide();
    if (m_pFlowBar) m_pFlowBar->hide();
    m_count = 0;
    m_pTimer->stop();
    emit sig_StopPlay(m_index);
    LOG(WARNING) << "[" << m_index << "] callend StopPlay. m_GLayout->removeWidget m_sLastIotId" << m_sLastIotId;
    if (QWidget* view = ViewWidget(RenderViewMgr::instance().GetVodView(m_index))) {
        m_GLayout->removeWidget(view);
        view->hide();
        // Removing the view from the layout leaves it a child of the pane; clearing the parent
        // completes the return to RenderViewMgr.
        view->setParent(nullptr);
    }
    m_sLastIotId.clear();
}

void UI_Playback::ClearPlaybackCache() {
    LOG(WARNING) << " [" << m_index << "]" << "ClearPlaybackCache.";
    StopPlay();
    // StopPlay returns early on an idle pane without touching the notice, so it is hidden here for
    // that case too.
    if (m_FlowTips) m_FlowTips->hide();
    ShowOverlay(UI_PlaybackTips::StyleChooseDevice);
}

void UI_Playback::VodFirstFrameArrived() {
    if (m_FlowTips) m_FlowTips->hide();
    // Starting a running timer only begins its current second anew; m_count keeps the time already
    // viewed.
    m_pTimer->start(kTickMs);
    emit sig_UpdateBtnStates();
}

void UI_Playback::VodPlayCompletion(QString sIotId) {
    // A completion report for a device that is no longer in this pane is dropped.
    if (sIotId != m_sLastIotId || !m_FlowTips) return;
    m_FlowTips->SetUserStyle(UI_FlowTips::_FlowVodEnd);
    m_FlowTips->show();
    m_FlowTips->raise();
}

void UI_Playback::setVodEmpty() {
    LOG(WARNING) << " [" << m_index << "]" << "setVodEmpty.";
    StopPlay();
    if (m_FlowTips) m_FlowTips->hide();
    ShowOverlay(UI_PlaybackTips::StyleEmpty);
}

void UI_Playback::setVodPlayError(int nPlayId, int code, int subCode, QString message) {
    LOG(WARNING) << " [" << m_index << "]" << "setVodPlayError nPlayId:" << nPlayId << " code:" << code
                 << " subcode:" << subCode << " msg:" << message;
    StopPlay();
    if (m_FlowTips) m_FlowTips->hide();
    ShowOverlay(UI_PlaybackTips::StylePlayError);
    // StopPlay hides the badge but leaves its count running, so the count is ended here.
    if (m_pFlowBar) {
        m_pFlowBar->StopCount();
        m_pFlowBar->hide();
    }
}

void UI_Playback::SetVodPlayStatus(QString, int) {}

void UI_Playback::SetRemainConn(QString sIotId) {
    if (sIotId == m_sLastIotId) ShowOverlay(UI_PlaybackTips::StyleOverLimit);
}

void UI_Playback::setUpdateIotStatus(QString sIotId, int nStatus, qlonglong nTime) {
    if (sIotId.isEmpty() || sIotId != m_sLastIotId) {
        LOG(INFO) << "[" << m_index << "]cur wid is playing or sIotId is empty. setUpdateIotStatus sIotId:" << sIotId;
        return;
    }
    if (nStatus == 1) {
        LOG(INFO) << "[" << m_index << "] " << sIotId << " slot_Retry.";
        // A device that comes back online triggers a refresh only while the overlay covers the
        // pane; a pane that is playing is not restarted.
        if (m_pTips->isVisible()) emit sig_Refresh();
    } else if (nStatus == 3) {
        // nTime is in milliseconds since the epoch and is shown in the computer's local time.
        m_pTips->SetOfflineTime(QDateTime::fromMSecsSinceEpoch(nTime).toString(QStringLiteral("yyyy-MM-dd hh:mm")));
        m_pTips->show();
        m_pTips->raise();
    }
}

// Switching the limit on starts a fresh period. Switching it off keeps the count and leaves the
// k4GLimit check in force.
void UI_Playback::SetAutoPause(bool bAutoPause) {
    m_TimeCount = bAutoPause;
    if (bAutoPause) m_count = 0;
}

// A pause stops the timer but keeps m_count, so viewing time adds up across pauses: after 300
// seconds, a pause and a resume, counting goes on from 300. Resuming closes only the automatic
// pause notice; another one, such as the over-range notice, stays.
void UI_Playback::setPauseTime(bool bPause) {
    if (!bPause) {
        if (!m_sLastIotId.isEmpty()) m_pTimer->start(kTickMs);
        if (m_FlowTips && m_FlowTips->GetUserStyle() == UI_FlowTips::_FlowVodPause && !m_FlowTips->isHidden()) {
            LOG(INFO) << " [" << m_index << "]" << "setPauseTime m_FlowTips->setHidden(true).";
            m_FlowTips->hide();
        }
    } else {
        m_pTimer->stop();
    }
    if (m_pFlowBar) m_pFlowBar->SetPause(bPause);
}

void UI_Playback::SetOverRange(bool bOver) {
    if (!m_FlowTips) return;
    if (bOver) {
        m_FlowTips->SetUserStyle(UI_FlowTips::_FlowSeekOverRange);
        m_FlowTips->show();
        m_FlowTips->raise();
        return;
    }
    // With no notice showing there is nothing to undo, and the count runs on; otherwise the notice
    // is closed, whatever its style, and a new viewing period starts.
    if (m_FlowTips->isHidden()) return;
    LOG(INFO) << "Hide FlowSeekOverRange Tips";
    m_FlowTips->hide();
    m_count = 0;
    m_pTimer->start(kTickMs);
}

void UI_Playback::SetFlowTipsHidden(bool bHide) {
    if (m_FlowTips) m_FlowTips->setHidden(bHide);
    if (m_pFlowBar) m_pFlowBar->setHidden(bHide);
    // Counting runs while the notices are hidden and stops while they are shown; an empty pane is
    // not counted at all.
    if (bHide && !m_sLastIotId.isEmpty())
        m_pTimer->start(kTickMs);
    else
        m_pTimer->stop();
}

void UI_Playback::ShowRecordTime(bool bShow) {
    if (!m_pFlowBar) return;
    if (bShow) {
        m_pFlowBar->StartCount();
        m_pFlowBar->move(2, height() - 36);
        m_pFlowBar->show();
        m_pFlowBar->raise();
    } else {
        m_pFlowBar->StopCount();
        m_pFlowBar->hide();
    }
}

void UI_Playback::SetNotSupport() { ShowOverlay(UI_PlaybackTips::StyleNotSupport); }

void UI_Playback::SetCloudState(int status) {
    int style = 0;
    if (UI_PlaybackTips::CloudStatusStyle(status, &style)) {
        ShowOverlay(style);
        return;
    }
    // A status without a style of its own brings the overlay up as it last looked and leaves
    // m_nOverlayStyle unchanged.
    m_pTips->show();
    m_pTips->raise();
}

void UI_Playback::SetDiskState(int state) {
    ShowOverlay(state == kNoDisk ? UI_PlaybackTips::StyleNoDisk : UI_PlaybackTips::StyleDiskError);
}

void UI_Playback::SetStorageState(int status) { ShowOverlay(UI_PlaybackTips::CardStatusStyle(status)); }

void UI_Playback::SetOffline(QString sTime) {
    // The style is recorded by hand because the offline text is set through SetOfflineTime and not
    // through ShowOverlay.
    m_nOverlayStyle = UI_PlaybackTips::kOfflineStyle;
    m_pTips->SetOfflineTime(sTime);
    m_pTips->show();
    m_pTips->raise();
}

// Both limits share m_count and are compared with a greater-than sign, so they trip on tick 601
// and tick 1201. The 4G limit is tested first, returns, and does not depend on SetAutoPause.
void UI_Playback::OnTick() {
    ++m_count;
    if (specType && m_count > k4GLimit) {
        LOG(INFO) << "4G IPC Time Over Limit! Stop Playback index:" << m_index;
        m_count = 0;
        m_pTimer->stop();
        emit sig_VodPause(true);
        if (m_FlowTips) {
            m_FlowTips->SetUserStyle(UI_FlowTips::_FlowVod4GPause);
            m_FlowTips->show();
            m_FlowTips->raise();
        }
        return;
    }
    if (m_TimeCount && m_count > kAutoPauseLimit) {
        LOG(INFO) << " Time Over Limit! Stop Playback index:" << m_index;
        // Count and timer are settled before sig_VodPause goes out, so a directly connected slot
        // that restarts the timer is not undone afterwards.
        m_count = 0;
        m_pTimer->stop();
        if (m_pFlowBar) m_pFlowBar->SetPause(true);
        emit sig_VodPause(true);
        if (m_FlowTips) {
            m_FlowTips->SetUserStyle(UI_FlowTips::_FlowVodPause);
            m_FlowTips->show();
            m_FlowTips->raise();
        }
    }
}

void UI_Playback::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The flag starts as true, so the first left double click reports false and the next one true.
    bOneWid = !bOneWid;
    emit sig_PlaybackDoubleClicked(m_index, bOneWid);
}

// The grid manages only the render view, so the other children are placed here. In an 800x600 pane
// the notice lands at (220, 230) and the badge at (2, 564).
void UI_Playback::PlaceChildren() {
    m_pTips->setFixedSize(width() - 4, height() - 4);
    if (m_pFlowBar) m_pFlowBar->move(2, height() - 36);
    if (m_FlowTips) {
        m_FlowTips->resize(360, 140);
        m_FlowTips->move(width() / 2 - 180, height() / 2 - 70);
    }
}

void UI_Playback::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceChildren();
}

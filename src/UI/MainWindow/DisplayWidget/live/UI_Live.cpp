/*
 * Runs one video pane: it asks for a device's stream by signal, hosts the render view that
 * RenderViewMgr keeps for its index, and covers it with an overlay page when there is no picture
 * to show. Retry, quality change, return online and unmasking all start through SelIot. Closing,
 * play errors and viewing limits go through StopPlay, after which the caller picks the page with
 * ShowOverlay. m_sLastIotId tells whether the pane is occupied, while the overlay keeps an id of
 * its own that outlives an error, so a retry knows what to start.
 */
#include "UI_Live.h"

#include <QDateTime>
#include <QGridLayout>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTimer>

#include "Common/IotModel.h"
#include "Common/Log.h"
#include "Common/RenderViewMgr.h"
#include "Common/ThemeStyles.h"
#include "Common/Translate.h"
#include "UI/Common/UI_LiveFlowBar.h"
#include "UI_LiveLoading.h"
#include "UI_LiveTips.h"

const QString UI_Live::kFocusStyle = LIVE_PANE_FOCUSED_STYLE;
const QString UI_Live::kNormalStyle = LIVE_PANE_STYLE;

namespace {
constexpr int kLoadingHeight = 45;
constexpr int kLoadingAboveCentre = 25;
constexpr int kFlowBarBottomGap = 10;
constexpr int kTipsInset = 2;
}  // namespace

UI_Live::UI_Live(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UI_Live"));
    resize(184, 74);
    setWindowTitle(Tr("Form"));
    // A QWidget subclass paints the background of its style sheet only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(kNormalStyle);

    m_pLayout = new QGridLayout(this);
    m_pLayout->setSpacing(0);
    m_pLayout->setContentsMargins(1, 1, 1, 1);

    m_pLiveTips = new UI_LiveTips(this);
    m_pLiveTips->SetUserStyle(UI_LiveTips::StyleIdle);
    // The overlay, flow bar and loading strip are placed by hand, so they can lie over the render
    // view that fills the grid.
    PlaceTips();
    m_pLiveTips->show();

    m_pTimer = new QTimer(this);
    m_pTimer->setObjectName(QStringLiteral("viewTimer"));
    m_pTimer->setInterval(kViewTickMs);

    m_pReconnectTimer = new QTimer(this);
    m_pReconnectTimer->setObjectName(QStringLiteral("reconnectTimer"));
    m_pReconnectTimer->setSingleShot(true);
    m_pReconnectTimer->setInterval(kReconnectDelayMs);

    connect(m_pTimer, &QTimer::timeout, this, &UI_Live::OnTimeCount);
    connect(m_pLiveTips, &UI_LiveTips::sig_Retry, this, &UI_Live::slot_Retry);
    // Presses and releases travel through signals so that the enlarged view can cut them off while
    // double clicks stay connected.
    ConnectPressRelease();
    connect(this, &UI_Live::sig_MouseDoubleClick, this, &UI_Live::slot_MouseDoubleClick);
    connect(m_pReconnectTimer, &QTimer::timeout, this, &UI_Live::ConnectPressRelease);
}

UI_Live::~UI_Live() {
    // The render view belongs to the view manager: give it back rather than delete it with the pane.
    DetachView();
}

int UI_Live::GetIndex() const { return m_nIndex; }
bool UI_Live::IsFocus() const { return m_bFocus; }
bool UI_Live::IsLiveFocus() const { return m_bFocus; }
QString UI_Live::GetLastIotId() const { return m_sLastIotId; }
QString UI_Live::GetIotId() const { return m_pLiveTips->GetIotId(); }
QString UI_Live::GetTipsIotId() const { return m_pLiveTips->GetIotId(); }
int UI_Live::GetResolution() const { return m_nResolution; }
bool UI_Live::IsEnlarged() const { return m_bEnlarged; }
int UI_Live::TimeCount() const { return m_TimeCount; }
bool UI_Live::IsViewTimerActive() const { return m_pTimer->isActive(); }
UI_LiveTips* UI_Live::LiveTips() const { return m_pLiveTips; }
UI_LiveFlowBar* UI_Live::FlowBar() const { return m_pFlowBar; }
UI_LiveLoading* UI_Live::Loading() const { return m_pLoading; }

void UI_Live::SetIndex(int index) {
    // Change the index only while no view is attached: DetachView looks the view up by it.
    m_nIndex = index;
    m_pLiveTips->SetIndex(index);
}

void UI_Live::SetSmallFont(bool bSmall) { m_pLiveTips->SetSmallFont(bSmall); }

void UI_Live::SetCompactStyle(bool bCompact) { m_pLiveTips->SetCompactStyle(bCompact); }

void UI_Live::SelIot(QString sIotId, bool bEmitSel) {
    if (sIotId.isEmpty()) {
        LOG(ERROR) << "SelIot param sIotId is empty, please check the data source.";
        return;
    }
    // A masked device gets no stream. Its id is still stored below, so the pane counts as
    // occupied.
    if (IotModel::instance().GetOneClickMasking(sIotId) == 1) {
        // A stream the pane still runs would go on drawing and counting under the mask page.
        if (m_pTimer->isActive()) {
            if (m_pLoading) m_pLoading->hide();
            ReleaseStream();
        }
        ShowOverlay(UI_LiveTips::StyleMask);
        emit sig_UpdateBtnState(sIotId);
        m_sLastIotId = sIotId;
        return;
    }
    // StopPlay clears m_sLastIotId, so it has to run before the new id is stored.
    StopPlay();
    m_sLastIotId = sIotId;
    m_pLiveTips->SetIotId(sIotId);
    m_pTimer->start(kViewTickMs);

    // The view is created and put into the grid before sig_LiveStartPlay goes out, so a directly
    // connected receiver finds it in place.
    RenderViewMgr::instance().CreateLiveView(m_nIndex);
    if (QWidget* view = ViewWidget(RenderViewMgr::instance().GetLiveView(m_nIndex))) {
        m_pLayout->addWidget(view, 0, 0);
    }
    emit sig_LiveStartPlay(m_nIndex, sIotId, m_nResolution == 1 ? 1 : 0);

    // Each start gets a new bar, so a recording time from the previous device cannot carry over.
    // It stays hidden until ShowRecordTime(true).
    delete m_pFlowBar;
    m_pFlowBar = new UI_LiveFlowBar(this);
    m_pFlowBar->hide();
    PlaceFlowBar();

    m_pLiveTips->hide();

    delete m_pLoading;
    m_pLoading = new UI_LiveLoading(this);
    PlaceLoading();
    m_pLoading->show();
    m_pLoading->raise();

    // Has to follow StopPlay, because ReleaseStream resets this flag.
    m_bSpecailType = IotModel::instance().JudgeSpeacailType(sIotId);
    if (bEmitSel) emit sig_SelIotSuccess(m_nIndex, sIotId);
}

void UI_Live::StopPlay() {
    if (m_pLoading) m_pLoading->hide();
    // An empty id means the pane is already stopped, so a repeated call neither signals nor
    // releases again.
    if (m_sLastIotId.isEmpty()) return;
    if (m_bFocus) emit sig_UpdateBtnState(QString());
    // For a masked device only the id is cleared: the paths that show the mask page have already
    // stopped the timer and detached the view.
    if (IotModel::instance().GetOneClickMasking(m_sLastIotId) != 1) {
        m_sLastIotId.clear();
        ReleaseStream();
    } else {
        m_sLastIotId.clear();
    }
}

void UI_Live::ClosePlay() {
    StopPlay();
    ShowOverlay(UI_LiveTips::StyleIdle);
    // Error and limit pages keep this id for a retry; an idle pane forgets it.
    m_pLiveTips->SetIotId(QString());
}

void UI_Live::ResetIdle() { ClosePlay(); }

void UI_Live::stopFocusPlay() {
    ClosePlay();
    emit sig_UpdateBtnState(m_sLastIotId);
}

void UI_Live::SetLiveFocus(bool bFocus) {
    m_bFocus = bFocus;
    // A new sheet reaches the rules already cached for this pane only once it has been polished.
    ensurePolished();
    if (!bFocus) {
        setStyleSheet(kNormalStyle);
        return;
    }
    setStyleSheet(kFocusStyle);
    // While the strip shows there is no picture yet, so an empty id goes out; FirstFrameArrived
    // sends the real one later. isHidden also answers correctly when a parent of the pane is not
    // visible.
    if (m_pLoading && !m_pLoading->isHidden()) {
        emit sig_UpdateBtnState(QString());
    } else {
        emit sig_UpdateBtnState(m_sLastIotId);
    }
}

void UI_Live::SetResolution(int type) {
    if (type == m_nResolution) return;
    // Stored for an idle pane too, where it applies to the next start.
    m_nResolution = type;
    if (m_sLastIotId.isEmpty()) return;
    SelIot(m_pLiveTips->GetIotId(), true);
}

void UI_Live::ShowRecordTime(bool bShow) {
    if (!m_pFlowBar) return;
    if (bShow) {
        m_pFlowBar->StartCount();
        PlaceFlowBar();
        m_pFlowBar->show();
        m_pFlowBar->raise();
    } else {
        m_pFlowBar->StopCount();
        m_pFlowBar->hide();
    }
}

void UI_Live::FirstFrameArrived(int nPlayId) {
    Q_UNUSED(nPlayId)
    if (m_pLoading) m_pLoading->hide();
    if (m_bFocus) {
        emit sig_UpdateBtnState(m_sLastIotId);
        emit sig_UpdateResolution(m_sLastIotId, m_nResolution);
    }
}

void UI_Live::setLiveFirstFrame() { FirstFrameArrived(m_nIndex); }

void UI_Live::setLivePlayError(int code, int subCode, QString message) {
    // An error that arrives after the pane has stopped is dropped, so it cannot replace the page
    // now showing.
    if (m_sLastIotId.isEmpty()) return;
    LOG(INFO) << "Live pane " << m_nIndex << " play error code:" << code << " subCode:" << subCode
              << " message:" << message;
    StopPlay();
    ShowOverlay(UI_LiveTips::StylePlayError);
    if (m_bFocus) emit sig_UpdateBtnState(m_sLastIotId);
}

// Only a count of exactly 0 stops the pane. The device id is ignored, so the caller has to address
// the right pane.
void UI_Live::setRemainConnNumStatus(QString sIotId, int nRemainConnNum, qlonglong nTime) {
    Q_UNUSED(sIotId)
    Q_UNUSED(nTime)
    if (nRemainConnNum != 0) return;
    StopPlay();
    ShowOverlay(UI_LiveTips::StyleOverLimit);
    emit sig_UpdateBtnState(m_sLastIotId);
}

// 1 masks, 0 unmasks, and other values change nothing. Masking does not use StopPlay, so
// m_sLastIotId survives and still names the device.
void UI_Live::SetOneClickMasking(QString sIotId, int nOneClickMasking, qlonglong nTime) {
    Q_UNUSED(nTime)
    if (nOneClickMasking == 1) {
        if (m_pLoading) m_pLoading->hide();
        m_TimeCount = 0;
        m_pTimer->stop();
        emit sig_UpdateBtnState(m_sLastIotId);
        DetachView();
        ShowOverlay(UI_LiveTips::StyleMask);
    } else if (nOneClickMasking == 0) {
        // A stream that still runs (the pane never showed the mask) is released first, so the restart
        // begins with a fresh count.
        if (m_pTimer->isActive()) ReleaseStream();
        // With the id empty, the StopPlay inside SelIot returns early. SelIot asks the model
        // again, so the model must already report the device as unmasked or the mask page comes
        // back.
        m_sLastIotId.clear();
        SelIot(sIotId, true);
    }
}

void UI_Live::setOneClickMaskingStatus(QString sIotId, int nOneClickMasking, qlonglong nTime) {
    SetOneClickMasking(sIotId, nOneClickMasking, nTime);
}

void UI_Live::setUpdateIotStatus(int nStatus, qlonglong nTime) {
    if (nStatus == 1) {
        // A visible overlay means there is no picture, so the device is started again; a playing
        // pane is left alone.
        if (!m_pLiveTips->isHidden()) SelIot(m_pLiveTips->GetIotId(), true);
        return;
    }
    // An idle pane has no id of its own, so the overlay's id then picks the time zone. The offline
    // time is shown in the device's local time.
    const QString device = m_sLastIotId.isEmpty() ? m_pLiveTips->GetIotId() : m_sLastIotId;
    const QTimeZone zone = IotModel::instance().GetDeviceTimeZone(device);
    const QString text =
        QDateTime::fromMSecsSinceEpoch(nTime, zone).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    m_pLiveTips->SetOfflineTime(text);
    ShowOverlay(UI_LiveTips::StyleOffline);
}

void UI_Live::SetVideoAutoPause(bool bAutoPause) {
    m_bVideoAutoPause = bAutoPause;
    if (bAutoPause) m_TimeCount = 0;
}

void UI_Live::OnTimeCount() {
    ++m_TimeCount;
    // Tick 600 gives 600 > 600, which is false; tick 601 stops the pane. The second limit works
    // the same way at tick 1201.
    if (m_bSpecailType && m_TimeCount > kSpecialTypeLimit) StopForLimit(UI_LiveTips::Style4GPause);
    if (m_bVideoAutoPause && m_TimeCount > kAutoPauseLimit) StopForLimit(UI_LiveTips::StylePause);
}

void UI_Live::StopForLimit(int overlayState) {
    // StopPlay only cleans up locally, so the request to end the stream is sent here.
    emit sig_LiveStopPlay(m_nIndex);
    StopPlay();
    ShowOverlay(overlayState);
    emit sig_UpdateBtnState(m_sLastIotId);
}

void UI_Live::slot_Retry() { SelIot(m_pLiveTips->GetIotId(), true); }

void UI_Live::slot_MousePress(QMouseEvent* event) {
    Q_UNUSED(event)
    emit sig_FocusChange(m_sLastIotId, false, m_nIndex);
}

void UI_Live::slot_MouseRelease(QMouseEvent* event) {
    // Qt sends the release to the widget that was pressed, so the position can lie outside it, and
    // that is what makes it a drag. In a pane 184 wide, x = 184 still counts as inside; 185 and -1
    // do not.
    const QPoint p = event->pos();
    if (p.x() >= 0 && p.x() <= width() && p.y() >= 0 && p.y() <= height()) return;
    emit sig_DragLive(p, m_nIndex);
}

void UI_Live::slot_MouseDoubleClick(QMouseEvent* event) {
    Q_UNUSED(event)
    if (!m_bEnlarged) {
        m_bEnlarged = true;
        // A reconnect still pending from leaving the enlarged view must not undo this.
        m_pReconnectTimer->stop();
        DisconnectPressRelease();
    } else {
        m_bEnlarged = false;
        // The release that ends this double click comes after the pane may have shrunk away from
        // the pointer. While the slots stay disconnected it is not taken for a drag.
        m_pReconnectTimer->start();
    }
    emit sig_LiveDoubleClicked(m_nIndex, m_bEnlarged);
}

void UI_Live::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit sig_MousePress(event);
}

void UI_Live::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit sig_MouseRelease(event);
}

void UI_Live::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit sig_MouseDoubleClick(event);
}

// Moves end here; the QWidget default would ignore them and pass them on to the parent.
void UI_Live::mouseMoveEvent(QMouseEvent* event) { Q_UNUSED(event) }

void UI_Live::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceTips();
    PlaceFlowBar();
    PlaceLoading();
}

void UI_Live::ShowOverlay(int state) {
    m_pLiveTips->SetUserStyle(state);
    m_pLiveTips->show();
    m_pLiveTips->raise();
}

void UI_Live::ReleaseStream() {
    m_TimeCount = 0;
    m_pTimer->stop();
    DetachView();
    m_bSpecailType = false;
}

void UI_Live::DetachView() {
    QWidget* view = ViewWidget(RenderViewMgr::instance().GetLiveView(m_nIndex));
    // A view that now sits under another parent is left there. Removing it from the layout does
    // not change its parent, so setParent(nullptr) is what keeps it from being deleted with the
    // pane.
    if (!view || view->parentWidget() != this) return;
    m_pLayout->removeWidget(view);
    view->setParent(nullptr);
}

void UI_Live::PlaceTips() {
    m_pLiveTips->move(kTipsInset, kTipsInset);
    // A pane of 184 by 74 gives an overlay of 180 by 70; qMax stops the size going negative in a
    // pane under 4 pixels.
    m_pLiveTips->setFixedSize(qMax(0, width() - 2 * kTipsInset), qMax(0, height() - 2 * kTipsInset));
}

void UI_Live::PlaceFlowBar() {
    if (!m_pFlowBar) return;
    m_pFlowBar->move(width() / 2 - m_pFlowBar->width() / 2,
                     height() - m_pFlowBar->height() - kFlowBarBottomGap);
}

void UI_Live::PlaceLoading() {
    if (!m_pLoading) return;
    // At a height of 400 the strip runs from 175 to 220, roughly around the middle.
    m_pLoading->setGeometry(0, height() / 2 - kLoadingAboveCentre, width(), kLoadingHeight);
}

void UI_Live::ConnectPressRelease() {
    // This runs from the constructor and after every reconnect delay. UniqueConnection keeps a
    // repeat from doubling the focus and drag requests.
    connect(this, &UI_Live::sig_MousePress, this, &UI_Live::slot_MousePress, Qt::UniqueConnection);
    connect(this, &UI_Live::sig_MouseRelease, this, &UI_Live::slot_MouseRelease, Qt::UniqueConnection);
}

void UI_Live::DisconnectPressRelease() {
    disconnect(this, &UI_Live::sig_MousePress, this, &UI_Live::slot_MousePress);
    disconnect(this, &UI_Live::sig_MouseRelease, this, &UI_Live::slot_MouseRelease);
}

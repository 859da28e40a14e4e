/*
 * Joins the split grid, the PTZ panel and the control bar into one page and routes signals between
 * them. Requests from the parts are either handled here, passed to a sibling or re-emitted for the
 * page's owner; results come back through the public methods, which hand them to the part or
 * pop-up concerned. The bar holds the running state of recording and intercom, so operations that
 * replace or end a stream go through its Interrupt methods first. Full screen and the panel's
 * extra window width are the states the page keeps itself.
 */
#include "UI/MainWindow/DisplayWidget/live/UI_LiveStackWidget.h"

#include <QGridLayout>
#include <QKeyEvent>

#include "Common/ThemeStyles.h"
#include "Common/Translate.h"
#include "UI/Common/UI_FullScreenTips.h"
#include "UI/Common/UI_LiveReminder.h"
#include "UI/MainWindow/DisplayWidget/live/UI_IntercomTips.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveBar.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LivePlayExistTips.h"
#include "UI/MainWindow/DisplayWidget/live/UI_PTZ.h"
#include "UI/MainWindow/DisplayWidget/live/UI_PTZTips.h"
#include "UI/MainWindow/DisplayWidget/live/UI_SplitDisplay.h"

// The order matters: ConnectParts copies the pointers made by BuildForm into its connections and
// also connects the full-screen tips, so the parts and the pop-ups must exist by then.
UI_LiveStackWidget::UI_LiveStackWidget(QWidget* parent) : QWidget(parent) {
    setWindowTitle(ProgramTitle());
    BuildForm();
    // Without a parent each pop-up is a top-level window that Qt's parent-child cleanup does not
    // reach; the destructor deletes them.
    m_pLiveReminder = new UI_LiveReminder(nullptr);
    m_pPlayExistTips = new UI_LivePlayExistTips(nullptr);
    m_pFullScreenTips = new UI_FullScreenTips(nullptr);
    m_pIntercomTips = new UI_IntercomTips(nullptr);
    m_pPTZTips = new UI_PTZTips(nullptr);
    ConnectParts();
}

// The pop-ups are windows of their own and go with the page.
UI_LiveStackWidget::~UI_LiveStackWidget() {
    delete m_pLiveReminder;
    delete m_pPlayExistTips;
    delete m_pFullScreenTips;
    delete m_pIntercomTips;
    delete m_pPTZTips;
}

void UI_LiveStackWidget::BuildForm() {
    setObjectName(QStringLiteral("UI_LiveStackWidget"));
    resize(1028, 673);
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(LIVE_PAGE_STYLE);

    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);

    widget_Live = new UI_SplitDisplay(this);
    widget_Live->setObjectName(QStringLiteral("widget_Live"));
    gridLayout->addWidget(widget_Live, 0, 0);

    widget_PTZ = new UI_PTZ(this);
    widget_PTZ->setObjectName(QStringLiteral("widget_PTZ"));
    widget_PTZ->setStyleSheet(QString());
    widget_PTZ->setMaximumWidth(kPtzPanelWidth);
    gridLayout->addWidget(widget_PTZ, 0, 1);
    // A hidden widget takes no room in the grid, so the live view has the full width until the
    // panel is shown.
    widget_PTZ->hide();

    widget_LiveBar = new UI_LiveBar(this);
    widget_LiveBar->setObjectName(QStringLiteral("widget_LiveBar"));
    widget_LiveBar->setFixedHeight(kLiveBarHeight);
    gridLayout->addWidget(widget_LiveBar, 1, 0, 1, 2);

    // Spare width goes to the live view's column, while the panel's column gets none and stays
    // within kPtzPanelWidth.
    gridLayout->setColumnStretch(0, 1);
}

void UI_LiveStackWidget::ConnectParts() {
    UI_SplitDisplay* split = widget_Live;
    UI_LiveBar* bar = widget_LiveBar;
    UI_PTZ* ptz = widget_PTZ;

    // Panel and bar must switch to the reported device together; otherwise a PTZ command and a bar
    // button could act on different devices.
    connect(split, &UI_SplitDisplay::sig_UpdateBtnState, this, [ptz, bar](QString sIotId) {
        ptz->SetIot(sIotId);
        bar->SetIot(sIotId, false);
    });
    connect(split, &UI_SplitDisplay::sig_UpdateResolution, bar, &UI_LiveBar::setLiveStreamTypeStatus);
    connect(split, &UI_SplitDisplay::sig_LiveStartPlay, this, &UI_LiveStackWidget::sig_LiveStartPlay);
    connect(split, &UI_SplitDisplay::sig_SelLiveView, this, &UI_LiveStackWidget::sig_SelLiveView);
    connect(split, &UI_SplitDisplay::sig_GetSingleIotInfo, this, &UI_LiveStackWidget::sig_GetSingleIotInfo);
    connect(split, &UI_SplitDisplay::sig_SendLiveFocusIot, this, &UI_LiveStackWidget::sig_SendLiveFocusIot);
    // The recording is ended before the stop is passed on. InterruptRecord makes the bar emit
    // sig_Record(id, false), which the connection further down forwards, so receivers hear of the
    // record's end ahead of the stream's.
    connect(split, &UI_SplitDisplay::sig_LiveStopPlay, this, [this, bar](int index) {
        bar->InterruptRecord();
        emit sig_LiveStopPlay(index);
    });
    connect(split, &UI_SplitDisplay::sig_AlreadyExistLive, this, [this] {
        m_pPlayExistTips->SetUserStyle(UI_LivePlayExistTips::VariantAlreadyPlaying);
        m_pPlayExistTips->show();
    });
    connect(split, &UI_SplitDisplay::sig_PlayOverSplit, this, [this] {
        m_pPlayExistTips->SetUserStyle(UI_LivePlayExistTips::VariantNoFreePane);
        m_pPlayExistTips->show();
    });
    connect(split, &UI_SplitDisplay::sig_InterruptRecord, this, &UI_LiveStackWidget::InterruptRecord);
    connect(split, &UI_SplitDisplay::sig_ContinuePlayBtn, bar, &UI_LiveBar::ContinuePlayBtn);

    connect(bar, &UI_LiveBar::sig_ShowPTZ, this, &UI_LiveStackWidget::OnShowPTZ);
    connect(bar, &UI_LiveBar::sig_LiveStopPlay, this, &UI_LiveStackWidget::OnBarStopPlay);
    connect(bar, &UI_LiveBar::sig_Photo, this, &UI_LiveStackWidget::sig_Photo);
    connect(bar, &UI_LiveBar::sig_InterCom, this, &UI_LiveStackWidget::sig_InterCom);
    connect(bar, &UI_LiveBar::sig_SoundOff, this, &UI_LiveStackWidget::sig_SoundOff);
    connect(bar, &UI_LiveBar::sig_OneClickMasking, this, &UI_LiveStackWidget::sig_OneClickMasking);
    connect(bar, &UI_LiveBar::sig_OneKeyAlarm, this, &UI_LiveStackWidget::sig_OneKeyAlarm);
    // The one place where the page's record request and the grid's record time are kept in step,
    // for clicks and for InterruptRecord alike.
    connect(bar, &UI_LiveBar::sig_Record, this, [this, split](QString sIotId, bool bStart) {
        emit sig_Record(sIotId, bStart);
        split->ShowRecordTime(bStart);
    });
    connect(bar, &UI_LiveBar::sig_ChangeResolution, split,
            [split](ResolutionType type) { split->ChangeResolution(type); });
    connect(bar, &UI_LiveBar::sig_ChangeDisplay, split, &UI_SplitDisplay::slot_ChangeDisplay);
    connect(bar, &UI_LiveBar::sig_FullScreen, this, &UI_LiveStackWidget::SetFullScreen);

    connect(ptz, &UI_PTZ::sig_ClosePTZ, this, &UI_LiveStackWidget::OnClosePTZ);
    connect(ptz, &UI_PTZ::sig_PTZCalibrate, this, &UI_LiveStackWidget::sig_PTZCalibrate);
    connect(ptz, &UI_PTZ::sig_PTZControl, this, &UI_LiveStackWidget::sig_PTZControl);

    // The flag is ignored: whatever value the tips send, the page leaves full screen.
    connect(m_pFullScreenTips, &UI_FullScreenTips::sig_FullScreen, this,
            [this](bool) { LeaveFullScreenByKey(); });
}

// ---------------------------------------------------------------------------------------------------
// Operations of the main window

void UI_LiveStackWidget::InterruptRecord() { widget_LiveBar->InterruptRecord(); }

// The stop is one toggle of the intercom; the bar is marked off at once so that a second interrupt before
// the result arrives (a page switch followed by the reset of a logout) does not toggle it on again.
void UI_LiveStackWidget::InterruptIntercom() {
    bool stopped = false;
    // The bar's method returns nothing, so this temporary connection finds out whether a stop
    // really went out. Both objects live in one thread, so the lambda runs before
    // InterruptIntercom returns. It refers to a local variable and must be disconnected before
    // this method ends.
    const QMetaObject::Connection sent =
        connect(widget_LiveBar, &UI_LiveBar::sig_InterCom, this, [&stopped] { stopped = true; });
    widget_LiveBar->InterruptIntercom();
    disconnect(sent);
    if (stopped) widget_LiveBar->LiveInterComStatus(QString(), 0);
}

// The intercom is ended first, because SetIot clears the bar, and the bar's button state is what
// tells a running intercom. The grid is emptied next, then the split buttons go back to the 6-pane
// choice.
void UI_LiveStackWidget::ResetLive() {
    InterruptIntercom();
    widget_Live->ResetSplit();
    widget_LiveBar->SetIot(QString(), false);
    widget_LiveBar->ResetSplitButtons();
}

void UI_LiveStackWidget::ClearRememberPlay() { widget_Live->ClearRememberPlay(); }

void UI_LiveStackWidget::ContinuePlay(QVector<DeviceTree_t> list) { widget_Live->ContinuePlay(list); }

void UI_LiveStackWidget::UpdateDeviceList() { widget_Live->UpdateDeviceList(); }

void UI_LiveStackWidget::NetworkReconnected() { widget_Live->NetworkReconnected(); }

void UI_LiveStackWidget::SetVideoAutoPause(bool bAutoPause) {
    m_bVideoAutoPause = bAutoPause;
    widget_Live->SetVideoAutoPause(bAutoPause);
}

// Read when the PTZ panel opens; a change while it is open neither adds nor removes width.
void UI_LiveStackWidget::SetMaximized(bool bMax) { m_bMaximized = bMax; }

void UI_LiveStackWidget::PlayIot(QString sIotId) {
    // Ends the recording while the bar still serves the old device, so the stop carries the right
    // id.
    widget_LiveBar->InterruptRecord();
    widget_Live->PlayIot(sIotId);
}

void UI_LiveStackWidget::DragList(QStringList list) { widget_Live->DragList(list); }

void UI_LiveStackWidget::IotPropertiesChanged(QString sIotId) { widget_LiveBar->IotPropertiesChanged(sIotId); }

void UI_LiveStackWidget::LiveFirstFrameArrived(int nPlayId) { widget_Live->LiveFirstFrameArrived(nPlayId); }

void UI_LiveStackWidget::LiveInterComError(QString sIotId, int errorCode, QString sErrorMsg) {
    widget_LiveBar->LiveInterComError(sIotId, errorCode, sErrorMsg);
    m_pIntercomTips->SetError(errorCode, sErrorMsg);
    // Placed after SetError, so that the centring uses the size the tips have once their text is
    // set.
    m_pIntercomTips->move(CentredFor(m_pIntercomTips->size()));
}

void UI_LiveStackWidget::LiveInterComStatus(QString sIotId, int nStatus) {
    widget_LiveBar->LiveInterComStatus(sIotId, nStatus);
}

void UI_LiveStackWidget::LiveMuteStatus(QString sIotId, bool bMute) { widget_LiveBar->LiveMuteStatus(sIotId, bMute); }

void UI_LiveStackWidget::LivePlayError(int nPlayId, int code, int subCode, QString message) {
    widget_LiveBar->InterruptRecord();
    widget_Live->LivePlayError(nPlayId, code, subCode, message);
}

void UI_LiveStackWidget::LivePlayStatus(QString sIotId, int nPlayStatus) {
    widget_Live->LivePlayStatus(sIotId, nPlayStatus);
}

void UI_LiveStackWidget::LiveStreamTypeStatus(QString sIotId, int nStreamType) {
    widget_LiveBar->setLiveStreamTypeStatus(sIotId, nStreamType);
}

void UI_LiveStackWidget::OneClickMaskingStatus(QString sIotId, int nOneClickMasking, qlonglong nTime) {
    widget_Live->OneClickMaskingStatus(sIotId, nOneClickMasking, nTime);
}

void UI_LiveStackWidget::PtzSpeedStatus(QString sIotId, int ptzSpeed, qlonglong nTime) {
    Q_UNUSED(nTime);
    widget_PTZ->PtzSpeedStatus(sIotId, ptzSpeed);
}

void UI_LiveStackWidget::PtzLimitReached(QString sIotId, int ptzStatus, qlonglong nTime) {
    Q_UNUSED(sIotId);
    Q_UNUSED(ptzStatus);
    Q_UNUSED(nTime);
    // The device reports the limit of a move; without a held move there is nothing to stop or to explain.
    if (!widget_PTZ->IsMoving()) return;
    // A repeated report leaves tips that are already up where they are, but the held move is still
    // stopped.
    if (m_pPTZTips->isHidden()) {
        m_pPTZTips->move(CentredFor(m_pPTZTips->size()));
        m_pPTZTips->ShowTips();
    }
    widget_PTZ->StopHeldMove();
}

// Only positions the reminder, raised kReminderRaise pixels above the page's centre; callers set
// the file and the status afterwards.
void UI_LiveStackWidget::ShowReminder() {
    const QPoint centre = CentredFor(m_pLiveReminder->size());
    m_pLiveReminder->move(centre.x(), centre.y() - kReminderRaise);
}

void UI_LiveStackWidget::LivePhotoStatus(QString sIotId, int nStatus, QString sSnapShotFile) {
    Q_UNUSED(sIotId);
    ShowReminder();
    // Status 0 means the photo was saved, and the file is set before the status. On failure
    // SetFile is not called, so no path is handed over.
    if (nStatus == 0) {
        m_pLiveReminder->SetFile(sSnapShotFile, 0);
        m_pLiveReminder->SetStatus(UI_LiveReminder::Reminder_PhotoSaved);
    } else {
        m_pLiveReminder->SetStatus(UI_LiveReminder::Reminder_PhotoFailed);
    }
}

// Status 0 is a saved recording, -1 an interrupted one that still has a file, and other values one
// too short, with no file passed on. The id check keeps a late result of another device from
// ending the recording of the device the bar now serves. When the bar does show a recording,
// InterruptRecord also sends sig_Record(id, false) and switches off the grid's record time.
void UI_LiveStackWidget::LiveRecordStatus(QString sIotId, int nStatus, QString sRecordFile, long RecordTime) {
    // The recording has ended (the hour's limit, a failed start): the bar no longer shows it running.
    if (widget_LiveBar->IotId() == sIotId) widget_LiveBar->InterruptRecord();
    ShowReminder();
    if (nStatus == 0) {
        m_pLiveReminder->SetFile(sRecordFile, static_cast<int>(RecordTime));
        m_pLiveReminder->SetStatus(UI_LiveReminder::Reminder_RecordSaved);
    } else if (nStatus == -1) {
        m_pLiveReminder->SetFile(sRecordFile, static_cast<int>(RecordTime));
        m_pLiveReminder->SetStatus(UI_LiveReminder::Reminder_RecordInterrupted);
    } else {
        m_pLiveReminder->SetStatus(UI_LiveReminder::Reminder_RecordTooShort);
    }
}

void UI_LiveStackWidget::RemainConnNumStatus(QString sIotId, int nRemainConnNum, qlonglong nTime) {
    widget_Live->RemainConnNumStatus(sIotId, nRemainConnNum, nTime);
}

void UI_LiveStackWidget::UpdateIotStatus(QString sIotId, int nStatus, qlonglong nTime) {
    widget_Live->UpdateIotStatus(sIotId, nStatus, nTime);
}

void UI_LiveStackWidget::UpdateOneClickMasking() { widget_Live->RequestFocusIotInfo(); }

// ---------------------------------------------------------------------------------------------------
// Full screen

QPoint UI_LiveStackWidget::CentredFor(const QSize& size) const {
    // The pop-ups are top-level windows, so move needs screen coordinates. For a 1028 by 673 page
    // at (100, 50) and a 300 by 100 pop-up, x is 100 + 514 - 150 = 464 and y is 50 + 336 - 50 =
    // 336.
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    return QPoint(topLeft.x() + width() / 2 - size.width() / 2, topLeft.y() + height() / 2 - size.height() / 2);
}

// Handles the bar's request. Both branches change the window and m_bFullScreen before emitting, so
// a receiver that asks the page finds the new state.
void UI_LiveStackWidget::SetFullScreen(bool bFull) {
    if (!bFull) {
        m_pFullScreenTips->HideTips();
        m_fullScreen.Leave(this);
        m_bFullScreen = false;
        emit sig_FullScreen(false);
        return;
    }
    m_fullScreen.Enter(this, m_pFullScreenTips);
    widget_LiveBar->SetFullScreenState(true);
    m_bFullScreen = true;
    emit sig_FullScreen(true);
}

// Shared by the Escape key and the full-screen tips. Neither passes through the bar, so its button
// look is set here. m_bFullScreen is not consulted: sig_FullScreen(false) also goes out when the
// page was not in full screen.
void UI_LiveStackWidget::LeaveFullScreenByKey() {
    m_fullScreen.Leave(this);
    m_bFullScreen = false;
    emit sig_FullScreen(false);
    widget_LiveBar->SetFullScreenState(false);
}

void UI_LiveStackWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        LeaveFullScreenByKey();
        return;
    }
    // Keys other than Escape keep the default handling, which lets the parent widget see them.
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------------
// PTZ panel and the bar's stop

void UI_LiveStackWidget::OnShowPTZ(bool bShow, QString sIotId) {
    // Acts only when the wanted state differs from the current one, so a repeated request cannot
    // add the width twice. isHidden tells whether the panel itself was hidden, even while the
    // whole page is off screen.
    if (widget_PTZ->isHidden() && bShow) {
        widget_PTZ->show();
        if (!m_bMaximized) {
            // Remembers that width was requested. If the panel opens while maximized, the flag
            // stays false, and closing it after a restore does not shrink the window.
            m_bPtzWidthAdded = true;
            emit sig_AdjustPTZWidth(true);
        }
    } else if (!widget_PTZ->isHidden() && !bShow) {
        // Stopped before hiding, since a hidden panel may not receive the release that would end
        // the move.
        widget_PTZ->StopHeldMove();
        widget_PTZ->hide();
        // Only the width that was added is given back.
        if (m_bPtzWidthAdded) {
            m_bPtzWidthAdded = false;
            emit sig_AdjustPTZWidth(false);
        }
    }
    // The panel takes over the device whether it was opened, closed or left as it was.
    widget_PTZ->SetIot(sIotId);
}

// The panel closes itself here, so the bar has to be told. SetPTZState changes only the button
// look and emits nothing, so this does not lead back into OnShowPTZ.
void UI_LiveStackWidget::OnClosePTZ() {
    widget_PTZ->StopHeldMove();
    widget_PTZ->hide();
    if (m_bPtzWidthAdded) {
        m_bPtzWidthAdded = false;
        emit sig_AdjustPTZWidth(false);
    }
    widget_LiveBar->SetPTZState(true);
}

void UI_LiveStackWidget::OnBarStopPlay() {
    // Read before the stop, so the signal names the pane that was stopped even if stopping moves
    // the focus.
    const int index = widget_Live->GetFocusIndex();
    widget_Live->stopFocusPlay();
    emit sig_LiveStopPlay(index);
}

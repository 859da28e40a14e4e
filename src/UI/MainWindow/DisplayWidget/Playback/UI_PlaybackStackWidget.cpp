/*
 * Joins the video area and the control bar into one playback page and relays between them and the
 * application. User actions come in as signals from either child and leave as player commands,
 * sent once per id that PlayerIds gives for the current device. Results and positions come back
 * through the public methods and are passed to the child that shows them. m_sIotId ties this
 * together: StartDevice sets it, and commands, refreshes and time conversion read it. Choosing,
 * refreshing or dragging in a device, or switching the source, ends in StartDevice.
 */
#include "UI/MainWindow/DisplayWidget/Playback/UI_PlaybackStackWidget.h"

#include <QCursor>
#include <QGridLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QTimeZone>

#include "Common/DayLightUtils.h"
#include "Common/IotModel.h"
#include "Common/Log.h"
#include "UI/Common/UI_FlowTips.h"
#include "UI/Common/UI_FullScreenTips.h"
#include "UI/Common/UI_LiveReminder.h"
#include "UI_PlaybackBar.h"
#include "UI_SplitPlayback.h"

namespace {

// A rule text that names no daylight-saving moment.
bool NoRule(const QString& rule) { return rule.isEmpty() || rule == QLatin1String("0"); }

// Keeps the date and clock reading and only attaches the zone; 02:00 stays 02:00 there, with no
// conversion.
QDateTime InZone(const QDateTime& wall, const QTimeZone& zone) { return QDateTime(wall.date(), wall.time(), zone); }

}  // namespace

UI_PlaybackStackWidget::UI_PlaybackStackWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UI_PlaybackStackWidget"));
    resize(812, 579);
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    setWindowTitle(QStringLiteral("Form"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    m_pSplit = new UI_SplitPlayback(this);
    m_pSplit->setObjectName(QStringLiteral("widget_SplitPlayback"));
    m_pBar = new UI_PlaybackBar(this);
    m_pBar->setObjectName(QStringLiteral("widget_PlaybackBar"));
    m_pBar->setMinimumSize(0, 110);
    m_pBar->setMaximumSize(16777215, 110);
    grid->addWidget(m_pSplit, 1, 0);
    grid->addWidget(m_pBar, 2, 0);

    m_pFullScreenTips = new UI_FullScreenTips(nullptr);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background-color:#242427;border:0px;"));
    m_pSplit->setAttribute(Qt::WA_StyledBackground);
    m_pSplit->setStyleSheet(QStringLiteral("background-color:rgb(255,255,255);border:1px;"));
    m_pReminder = new UI_LiveReminder(nullptr);
    m_pVodEmpty = new UI_VodEmpty(nullptr);
    m_pPauseLockTimer = new QTimer(this);
    m_pPauseLockTimer->setObjectName(QStringLiteral("pauseLockTimer"));
    m_pPauseLockTimer->setSingleShot(true);
    InitConnect();
    m_bPauseLock = false;
}

// These three windows were created without a parent, so Qt does not free them; the layout, split,
// bar and timer go with this widget.
UI_PlaybackStackWidget::~UI_PlaybackStackWidget() {
    delete m_pFullScreenTips;
    delete m_pReminder;
    delete m_pVodEmpty;
}

void UI_PlaybackStackWidget::InitConnect() {
    connect(m_pSplit, &UI_SplitPlayback::sig_VodPause, this, &UI_PlaybackStackWidget::OnSplitPause);
    connect(m_pSplit, &UI_SplitPlayback::sig_StopPlay, this, &UI_PlaybackStackWidget::sig_StopVod);
    connect(m_pSplit, &UI_SplitPlayback::sig_QueryMonthRecord, this, &UI_PlaybackStackWidget::sig_QueryMonthRecord);
    connect(m_pSplit, &UI_SplitPlayback::sig_PlayVod, this, &UI_PlaybackStackWidget::sig_PlayVod);
    connect(m_pSplit, &UI_SplitPlayback::sig_UpdateBtnStates, m_pBar, &UI_PlaybackBar::UpdateBtnStates);
    connect(m_pSplit, &UI_SplitPlayback::sig_VodEmptyTips, this, &UI_PlaybackStackWidget::OnVodEmptyTips);
    // Starting the current device again is how a refresh works, so the day and source are read
    // anew from the bar.
    connect(m_pSplit, &UI_SplitPlayback::sig_Refresh, this, [this] { setIot(m_sIotId); });
    connect(m_pBar, &UI_PlaybackBar::sig_SeekTo, this, &UI_PlaybackStackWidget::slot_SeekTo);
    connect(m_pBar, &UI_PlaybackBar::sig_OverRange, this, &UI_PlaybackStackWidget::slot_OverRange);
    // Unlike OnSplitPause, this path does not set the pause lock, and it tells the split because
    // the request began in the bar.
    connect(m_pBar, &UI_PlaybackBar::sig_VodPause, this, [this](bool pause) {
        m_pSplit->SetVodPause(pause);
        for (int id : PlayerIds()) emit sig_VodPause(id, pause);
    });
    connect(m_pBar, &UI_PlaybackBar::sig_VodSetSpeed, this, [this](double speed) {
        for (int id : PlayerIds()) emit sig_VodSetSpeed(id, float(speed));
    });
    connect(m_pBar, &UI_PlaybackBar::sig_VodMute, this, [this](bool mute) {
        for (int id : PlayerIds()) emit sig_VodMute(id, mute);
    });
    connect(m_pBar, &UI_PlaybackBar::sig_VodSnapShot, this, [this] {
        for (int id : PlayerIds()) emit sig_VodSnapShot(id);
    });
    connect(m_pBar, &UI_PlaybackBar::sig_VodRecorder, this, [this](bool record) {
        for (int id : PlayerIds()) emit sig_VodRecorder(id, record);
        m_pSplit->ShowRecordTime(record);
    });
    connect(m_pBar, &UI_PlaybackBar::sig_SwitchCloud, this, &UI_PlaybackStackWidget::slot_SwitchCloud);
    connect(m_pBar, &UI_PlaybackBar::sig_Refresh, this, [this] { setIot(m_sIotId); });
    connect(m_pBar, &UI_PlaybackBar::sig_FullScreen, this, &UI_PlaybackStackWidget::setFullScreen);
    connect(m_pBar, &UI_PlaybackBar::sig_QueryMonthRecord, this, &UI_PlaybackStackWidget::sig_QueryMonthRecord);
    connect(m_pFullScreenTips, &UI_FullScreenTips::sig_FullScreen, this, [this](bool) { LeaveFullScreenByKey(); });
    connect(m_pPauseLockTimer, &QTimer::timeout, this, [this] { m_bPauseLock = false; });
}

// Some models play through two players, and a command must reach both. The answer follows m_sIotId
// at the moment of the call, so that id has to be right before a command is emitted.
QList<int> UI_PlaybackStackWidget::PlayerIds() const {
    const IotModel& model = IotModel::instance();
    if (model.IsQX6(m_sIotId) || model.IsMcs(m_sIotId)) return {0, 1};
    return {0};
}

// Common start for every way of choosing a device. Day and source come from the bar, so they must
// be set there before this is called.
void UI_PlaybackStackWidget::StartDevice(const QString& sIotId, bool bSetCalendar) {
    // A local recording belongs to what was playing: it ends before another device, day or source starts.
    m_pBar->InterruptRecord();
    // From here on PlayerIds answers for the new device; a command raised by the step above still
    // goes to the previous one's players.
    m_sIotId = sIotId;
    const QDate day = m_pBar->GetSelectedDate();
    const bool cloud = m_pBar->IsCloud();
    m_pBar->ClearTimeLine();
    if (bSetCalendar) m_pBar->SetCalendarCloud(cloud);
    m_pSplit->setIot(sIotId, day, cloud);
}

void UI_PlaybackStackWidget::setIot(QString sIotId) { StartDevice(sIotId, true); }

void UI_PlaybackStackWidget::InterruptRecord() {
    m_pBar->InterruptRecord();
}

// Keeps m_sIotId, unlike ResetPlayback, so a later refresh or device list can start the same
// device again.
void UI_PlaybackStackWidget::ClearPlayback() {
    m_pSplit->ClearPlayback();
}

void UI_PlaybackStackWidget::ResetPlayback() {
    m_pSplit->ResetSplit();
    m_pBar->ResetBar();
    // Cleared last, so that commands raised while the split and the bar reset still resolve to the
    // device that was playing.
    m_sIotId.clear();
}

void UI_PlaybackStackWidget::SetAutoPause(bool bAutoPause) {
    m_bAutoPause = bAutoPause;
    m_pSplit->SetAutoPause(bAutoPause);
}

// The speed goes back first, so a newly selected device does not inherit it; a plain setIot, as
// used for a refresh, leaves the speed alone.
void UI_PlaybackStackWidget::SelectIot(QString sIotId) {
    m_pBar->ResetSpeed();
    setIot(sIotId);
}

// Plays the first id of a dropped list; the rest are ignored. The drop point is the cursor's
// position now, not one carried by the drag, so this must be called while the cursor is still
// where the drop happened.
void UI_PlaybackStackWidget::DragListToPlayback(QStringList fullList) {
    if (fullList.isEmpty()) {
        LOG(ERROR) << "invalid list size";
        return;
    }
    const QPoint cursor = QCursor::pos();
    const QRect area(mapToGlobal(QPoint(0, 0)), size());
    // The edges are excluded: with left 100 and width 812, x from 101 to 911 is accepted.
    if (!(cursor.x() > area.left() && cursor.x() < area.left() + area.width() && cursor.y() > area.top() &&
          cursor.y() < area.top() + area.height())) {
        LOG(INFO) << "Drag List not in playback area.";
        return;
    }
    const QString id = fullList.first();
    // An empty parent id marks the recorder itself; an entry that has a parent passes this test.
    if (IotModel::instance().IsNvr(id) && IotModel::instance().GetDeviceInfo(id).parentIotId.isEmpty()) {
        LOG(ERROR) << "NVR parent dragging in playback is not supported.";
        return;
    }
    m_pBar->ResetSpeed();
    StartDevice(id, false);
}

// Restarts the current device if the new list still holds it, at the top level or as a permitted
// child, and otherwise clears the picture. The id stays, so playback starts again once a later
// list contains the device.
void UI_PlaybackStackWidget::RefreshVod(QVector<DeviceTree_t> list) {
    if (m_sIotId.isEmpty()) return;
    bool present = false;
    for (const DeviceTree_t& top : list) {
        if (top.iotId == m_sIotId) present = true;
        for (const DeviceTree_t& child : top.children)
            if (child.iotId == m_sIotId && !child.noPermission) present = true;
    }
    if (present)
        setIot(m_sIotId);
    else
        m_pSplit->ClearPlayback();
}

void UI_PlaybackStackWidget::SetMonthRecord(QString sIotId, QString sMonth, QString sRecordFlags, bool bCloud) {
    m_pBar->SetMonthRecord(sIotId, sMonth, sRecordFlags, bCloud);
}

// Turns a player's position into the device's local time for the bar. Milliseconds are cut to
// whole seconds, so 5000 and 5999 are the same position and the second report returns at once,
// sparing the model lookups and the redraw.
void UI_PlaybackStackWidget::SetCurVodPosition(qlonglong timestampInMs) {
    const qint64 seconds = timestampInMs / 1000;
    if (seconds == m_lastPosition) return;
    m_lastPosition = seconds;
    const IotModel& model = IotModel::instance();
    const QTimeZone zone = model.GetDeviceTimeZone(m_sIotId);
    const Iot_Properties props = model.GetIotPropertiesOrParent(m_sIotId, true);
    QDateTime t = QDateTime::fromSecsSinceEpoch(seconds, zone);
    // Without rules the period lies a year ahead, as the rule parser's fallback would put it.
    if (!NoRule(props.DSTBeginTime) && !NoRule(props.DSTEndTime)) {
        // The rule gives plain clock times, so both ends are placed in the device's zone before
        // being compared with t.
        const QDateTime begin = InZone(DayLightUtils::GetDSTPeriod(props.DSTBeginTime), zone);
        const QDateTime end = InZone(DayLightUtils::GetDSTPeriod(props.DSTEndTime), zone);
        // The start belongs to the period and the end does not. DSTOffset is in minutes: 60 adds
        // 3600 seconds. Only t is shifted; the bar also receives the unshifted timestamp.
        if (t >= begin && t < end) t = t.addSecs(qint64(props.DSTOffset) * 60);
    }
    // Reports still arriving just after a pause are dropped here, so they neither move the bar nor
    // cancel the over-range state.
    if (m_bPauseLock) return;
    m_pBar->SetCurVodPosition(t, timestampInMs);
    m_pSplit->SetOverRange(false);
}

// A pause that began in the video area: the bar is brought into line and the players are told. The
// lock is set on pausing only; pausing again restarts its time, and resuming does not end it
// early.
void UI_PlaybackStackWidget::OnSplitPause(bool bPause) {
    m_pBar->SetVodPause(bPause);
    for (int id : PlayerIds()) emit sig_VodPause(id, bPause);
    if (bPause) {
        m_bPauseLock = true;
        m_pPauseLockTimer->start(kPauseLockMs);
    }
}

void UI_PlaybackStackWidget::slot_SeekTo(qlonglong qtime) {
    for (int id : PlayerIds()) emit sig_VodSeekTo(id, qtime);
}

void UI_PlaybackStackWidget::slot_OverRange(bool bOver) { m_pSplit->SetOverRange(bOver); }

// The flag is unused because StartDevice asks the bar for its source, so the bar must have
// switched before it emits the signal.
void UI_PlaybackStackWidget::slot_SwitchCloud(bool) { setIot(m_sIotId); }

void UI_PlaybackStackWidget::RefreshCloudRecords(QString sIotId) {
    m_pBar->RefreshCloudRecords(sIotId);
}

void UI_PlaybackStackWidget::RefreshSDRecords(QString sIotId) {
    m_pBar->RefreshSDRecords(sIotId);
}

void UI_PlaybackStackWidget::SetRemainConnNum(QString sIotId, int nRemainConnNum, qlonglong nTime) {
    m_pSplit->SetRemainConnNum(sIotId, nRemainConnNum, nTime);
}

void UI_PlaybackStackWidget::SetUpdateIotStatus(QString sIotId, int nStatus, qlonglong nTime) {
    m_pSplit->SetUpdateIotStatus(sIotId, nStatus, nTime);
}

void UI_PlaybackStackWidget::SetVodEmpty(int nPlayId, QString sIotId) {
    m_pSplit->SetVodEmpty(nPlayId, sIotId);
}

// The first frame of one player mutes every player of the device and applies the bar's speed
// again, with the full speed range allowed for the cloud source.
void UI_PlaybackStackWidget::VodFirstFrameArrived(int nPlayId) {
    m_pSplit->VodFirstFrameArrived(nPlayId);
    const bool cloud = m_pBar->IsCloud();
    for (int id : PlayerIds()) emit sig_VodMute(id, true);
    m_pBar->ApplySpeed(cloud);
}

void UI_PlaybackStackWidget::SetVodMuteStatus(QString sIotId, bool bMute) {
    m_pBar->SetMuteState(sIotId, bMute);
}

void UI_PlaybackStackWidget::VodPlayCompletion(QString sIotId) {
    // The recording is ended before the bar and the split take in the end of playback.
    m_pBar->InterruptRecord();
    m_pBar->VodPlayCompletion(sIotId);
    m_pSplit->VodPlayCompletion(sIotId);
}

void UI_PlaybackStackWidget::SetVodPlayError(int nPlayId, int code, int subCode, QString message) {
    m_pSplit->SetVodPlayError(nPlayId, code, subCode, message);
}

void UI_PlaybackStackWidget::SetVodPlayStatus(QString sIotId, int nPlayStatus) {
    m_pSplit->SetVodPlayStatus(sIotId, nPlayStatus);
}

// Centres a top-level window over this page, 50 pixels above the middle, using the window's
// present size. For a page of 812 by 579 at the screen origin and a window of 200 by 100, the
// corner is at 306, 189.
void UI_PlaybackStackWidget::CentreAbove(QWidget* window) {
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    window->move(topLeft.x() + width() / 2 - window->width() / 2,
                 topLeft.y() + height() / 2 - 50 - window->height() / 2);
}

void UI_PlaybackStackWidget::SetVodSnapShotStatus(QString sIotId, int nStatus, QString sSnapShotFile) {
    CentreAbove(m_pReminder);
    if (nStatus == 0) {
        m_pReminder->SetFile(sSnapShotFile, 0);
        m_pReminder->SetStatus(UI_LiveReminder::Reminder_PhotoSaved);
    } else {
        m_pReminder->SetStatus(UI_LiveReminder::Reminder_PhotoFailed);
    }
}

// Status 0 is a saved recording and -1 an interrupted one that still has a file to offer; any
// other value is shown as too short, without a file.
void UI_PlaybackStackWidget::SetVodRecordStatus(QString sIotId, int nStatus, QString sRecordFile, long RecordTime) {
    CentreAbove(m_pReminder);
    if (nStatus == 0 || nStatus == -1) {
        m_pReminder->SetFile(sRecordFile, int(RecordTime));
        m_pReminder->SetStatus(nStatus == 0 ? UI_LiveReminder::Reminder_RecordSaved
                                            : UI_LiveReminder::Reminder_RecordInterrupted);
    } else {
        m_pReminder->SetStatus(UI_LiveReminder::Reminder_RecordTooShort);
    }
    // Runs for every status, so the bar and the time display leave recording however it ended.
    m_pBar->InterruptRecord();
    m_pSplit->ShowRecordTime(false);
}

// The cloud source decides first, even for a recorder; the device type matters only for local
// storage, with the card as the default.
void UI_PlaybackStackWidget::OnVodEmptyTips() {
    int style = UI_VodEmpty::_SDEmpty;
    if (m_pBar->IsCloud())
        style = UI_VodEmpty::_CloudEmpty;
    else if (IotModel::instance().IsNvr(m_sIotId))
        style = UI_VodEmpty::_HDDEmpty;
    m_pVodEmpty->SetEmptyStyle(style);
    CentreAbove(m_pVodEmpty);
    m_pVodEmpty->show();
}

// On leaving, the bar is not told, since its own button sends this request; LeaveFullScreenByKey
// covers exits that start elsewhere.
void UI_PlaybackStackWidget::setFullScreen(bool bFull) {
    if (!bFull) {
        m_pFullScreenTips->HideTips();
        m_fullScreen.Leave(this);
        emit sig_FullScreen(false);
        return;
    }
    m_fullScreen.Enter(this, m_pFullScreenTips);
    m_pBar->SetFullScreenState(true);
    emit sig_FullScreen(true);
}

// Serves both Escape and the tips window. It does not check the current mode, so receivers must
// accept a false that follows no true.
void UI_PlaybackStackWidget::LeaveFullScreenByKey() {
    m_fullScreen.Leave(this);
    emit sig_FullScreen(false);
    m_pBar->SetFullScreenState(false);
}

void UI_PlaybackStackWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        LeaveFullScreenByKey();
        // Escape stops here; other keys go to the base class, which lets them travel on to the
        // parent.
        return;
    }
    QWidget::keyPressEvent(event);
}

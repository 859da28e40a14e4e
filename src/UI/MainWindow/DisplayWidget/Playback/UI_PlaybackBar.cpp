/*
 * Runs the control strip under the playback panes: clicks become signals, and the device, records
 * and position handed in are shown on the buttons, the time line and the calendar. UpdateBtnStates
 * selects the device, and RefreshSDRecords or RefreshCloudRecords turns the model's records into
 * segments for the time line. Pause, sound, recording and speed are held only as button states,
 * which the handlers read back with GetState. m_bCloud names the source on show, and m_bOverRange
 * notes that the play buttons are locked until a seek or a position report.
 */
#include "UI_PlaybackBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimeZone>
#include <QTimer>
#include <algorithm>

#include "UI/Common/CalendarV2.h"
#include "Common/DayLightUtils.h"
#include "Common/IconPathsLiveBar.h"
#include "Common/IconPathsPlayback.h"
#include "Common/IotModel.h"
#include "Common/Log.h"
#include "Common/ThemeStyles.h"
#include "Common/VodModel.h"
#include "Common/Translate.h"
#include "UI/Common/Spacers.h"
#include "UI/Common/UI_PushButton.h"
#include "UI_PlaybackSpeed.h"

namespace {

// Used both to write the date button's text and to parse it back in GetSelectedDate, so one format
// has to serve both ways, as in 2024.03.05.
const char* const kDayFormat = "yyyy.MM.dd";
const char* const kStamp = "yyyy-MM-dd hh:mm:ss";

// Speed icon states and their speeds.
struct SpeedState {
    int state;
    double speed;
};
// Read in both directions: ApplySpeed looks up a speed by state, OnSpeedChosen a state by speed.
// The exact comparison of doubles there works because these values are powers of two, which a
// double holds exactly.
const SpeedState kSpeedStates[] = {{53, 1}, {54, 2}, {55, 4}, {56, 8}, {57, 16}, {58, 0.5}, {59, 0.25}, {60, 0.125}};

UI_PushButton* MakeButton(QWidget* parent, const char* name, int state, const QSize& size) {
    auto* b = new UI_PushButton(parent, state);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(size);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}


}  // namespace

UI_PlaybackBar::UI_PlaybackBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UI_PlaybackBar"));
    resize(1171, 100);
    setWindowTitle(Tr("Form"));
    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(12, 0, 12, 0);

    auto* top = new QHBoxLayout();
    top->setObjectName(QStringLiteral("horizontalLayout"));
    top->setSpacing(8);
    const QSize k32(32, 32);
    m_pPause = MakeButton(this, "pushButton_Pause", 48, k32);
    m_pSpeed = MakeButton(this, "pushButton_Speed", 53, QSize(45, 32));
    m_pSound = MakeButton(this, "pushButton_Sound", 12, k32);
    m_pPhoto = MakeButton(this, "pushButton_Photo", 5, k32);
    m_pRecord = MakeButton(this, "pushButton_Record", 7, k32);
    for (QWidget* w : {static_cast<QWidget*>(m_pPause), static_cast<QWidget*>(m_pSpeed),
                       static_cast<QWidget*>(m_pSound), static_cast<QWidget*>(m_pPhoto),
                       static_cast<QWidget*>(m_pRecord)})
        top->addWidget(w);
    m_pDateEdit = new QPushButton(this);
    m_pDateEdit->setObjectName(QStringLiteral("pushButton_DateEdit"));
    m_pDateEdit->setFixedSize(124, 32);
    m_pDateEdit->setCursor(Qt::PointingHandCursor);
    m_pDateEdit->setIcon(QIcon(ICON_PLAYBACK_CALENDAR_ICON));
    m_pDateEdit->setIconSize(QSize(24, 24));
    top->addWidget(m_pDateEdit);
    top->addItem(HSpacer());
    m_pLabel = new QLabel(this);
    m_pLabel->setObjectName(QStringLiteral("label"));
    top->addWidget(m_pLabel);
    top->addItem(HSpacer());
    top->addItem(new QSpacerItem(150, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_pSourceBox = new QWidget(this);
    m_pSourceBox->setObjectName(QStringLiteral("widget"));
    m_pSourceBox->setMaximumSize(112, 36);
    auto* sourceGrid = new QGridLayout(m_pSourceBox);
    sourceGrid->setObjectName(QStringLiteral("gridLayout"));
    sourceGrid->setSpacing(0);
    sourceGrid->setContentsMargins(2, 2, 2, 2);
    m_pLocal = MakeButton(m_pSourceBox, "pushButton_Local", 49, QSize(52, 32));
    m_pCloud = MakeButton(m_pSourceBox, "pushButton_Cloud", 52, QSize(52, 32));
    sourceGrid->addWidget(m_pLocal, 0, 0);
    sourceGrid->addWidget(m_pCloud, 0, 1);
    top->addWidget(m_pSourceBox);
    m_pRefresh = MakeButton(this, "pushButton_Refresh", 63, k32);
    m_pFullScreen = MakeButton(this, "pushButton_FullScreen", 4, k32);
    top->addWidget(m_pRefresh);
    top->addWidget(m_pFullScreen);
    outer->addLayout(top, 0, 0);

    auto* bottom = new QHBoxLayout();
    bottom->setObjectName(QStringLiteral("horizontalLayout_2"));
    bottom->setSpacing(15);
    m_pDecrease = MakeButton(this, "pushButton_Decrease", 62, k32);
    m_pTimeLine = new UI_TimeLine(this);
    m_pTimeLine->setObjectName(QStringLiteral("timeline"));
    m_pTimeLine->setMinimumHeight(40);
    m_pIncrease = MakeButton(this, "pushButton_Increase", 61, k32);
    bottom->addWidget(m_pDecrease);
    bottom->addWidget(m_pTimeLine);
    bottom->addWidget(m_pIncrease);
    outer->addLayout(bottom, 1, 0);
    outer->setRowStretch(1, 1);

    InitUi();
    InitConnect();
}

// Both popups are created without a parent, so Qt does not delete them along with the bar.
UI_PlaybackBar::~UI_PlaybackBar() {
    delete m_PlaybackSpeed;
    delete m_CalendarV2;
}

void UI_PlaybackBar::InitUi() {
    // The popups must exist before InitConnect runs, since it connects to their signals.
    m_PlaybackSpeed = new UI_PlaybackSpeed(nullptr);
    m_CalendarV2 = new CalendarV2(nullptr);
    m_pSpeed->SetState(53);
    m_pPause->SetState(48);
    m_pSound->SetState(12);
    m_pPhoto->SetState(5);
    m_pRecord->SetState(7);
    m_pFullScreen->SetState(4);
    m_pRefresh->SetState(63);
    m_pIncrease->SetState(61);
    m_pDecrease->SetState(62);
    m_pLocal->SetState(49);
    m_pCloud->SetState(52);
    m_bCloud = false;
    m_pRecord->show();

    // The casts give the braced list a single element type; button and label pointers together
    // would not deduce one.
    for (QWidget* w : {static_cast<QWidget*>(m_pPause), static_cast<QWidget*>(m_pSpeed),
                       static_cast<QWidget*>(m_pSound), static_cast<QWidget*>(m_pPhoto),
                       static_cast<QWidget*>(m_pRecord), static_cast<QWidget*>(m_pRefresh),
                       static_cast<QWidget*>(m_pFullScreen), static_cast<QWidget*>(m_pDecrease),
                       static_cast<QWidget*>(m_pIncrease), static_cast<QWidget*>(m_pLabel)})
        w->setAttribute(Qt::WA_TranslucentBackground);

    m_pSourceBox->setStyleSheet(QStringLiteral("background-color: #1A1A1A;border:0px;border-radius:5px;"));
    m_pLabel->setStyleSheet(QStringLiteral("color: #D9FFFFFF;font-size:16px;"));
    for (UI_PushButton* b : {m_pPause, m_pSpeed, m_pSound, m_pPhoto, m_pRecord, m_pLocal, m_pCloud, m_pRefresh,
                             m_pFullScreen, m_pDecrease, m_pIncrease})
        b->setStyleSheet(TOOLTIP_STYLE);
    m_pDateEdit->setStyleSheet(DATE_BUTTON_STYLE);
    m_pDateEdit->setText(QDate::currentDate().toString(QString::fromLatin1(kDayFormat)));
    // Right-to-left layout puts the calendar icon to the right of the date.
    m_pDateEdit->setLayoutDirection(Qt::RightToLeft);

    m_pPause->setToolTip(Tr("Tooltips Continue"));
    m_pSpeed->setToolTip(Tr("Tooltips 1x"));
    m_pSound->setToolTip(Tr("Tooltips Sound ON"));
    m_pPhoto->setToolTip(Tr("Tooltips Photo"));
    m_pRecord->setToolTip(Tr("Tooltips Record"));
    m_pDateEdit->setToolTip(Tr("Tooltips Choose Date"));
    m_pLocal->setToolTip(Tr("Tooltips SD"));
    m_pCloud->setToolTip(Tr("Tooltips Cloud"));
    m_pRefresh->setToolTip(Tr("Tooltips Refresh"));
    m_pFullScreen->setToolTip(Tr("Tooltips FullScreen"));
    m_pDecrease->setToolTip(Tr("Tooltips Decrease"));
    m_pIncrease->setToolTip(Tr("Tooltips Increase"));

    m_pixBackground = QPixmap(ICON_LIVEBAR_BACKGROUND);
    m_pRefreshTimer = new QTimer(this);
    m_pRefreshTimer->setObjectName(QStringLiteral("refreshUnblockTimer"));
    m_pRefreshTimer->setSingleShot(true);
    // An empty id gives the idle look: play and zoom buttons stay disabled until a device is
    // selected.
    UpdateIotBtns(QString());
}

void UI_PlaybackBar::InitConnect() {
    connect(m_pTimeLine, &UI_TimeLine::sig_SeekTo, this, &UI_PlaybackBar::OnSeekTo);
    connect(m_pTimeLine, &UI_TimeLine::sig_OverRange, this, &UI_PlaybackBar::OnOverRange);
    connect(m_pPause, &QPushButton::clicked, this, &UI_PlaybackBar::OnPauseClicked);
    connect(m_pSpeed, &QPushButton::clicked, this, &UI_PlaybackBar::slot_ChooseSpeed);
    connect(m_pSound, &QPushButton::clicked, this, &UI_PlaybackBar::OnSoundClicked);
    connect(m_pPhoto, &QPushButton::clicked, this, &UI_PlaybackBar::sig_VodSnapShot);
    connect(m_pRecord, &QPushButton::clicked, this, &UI_PlaybackBar::OnRecordClicked);
    connect(m_pDecrease, &QPushButton::clicked, this, [this] { m_pTimeLine->ChangeInterval(true); });
    connect(m_pIncrease, &QPushButton::clicked, this, [this] { m_pTimeLine->ChangeInterval(false); });
    connect(m_pLocal, &QPushButton::clicked, this, &UI_PlaybackBar::OnLocalClicked);
    connect(m_pCloud, &QPushButton::clicked, this, &UI_PlaybackBar::OnCloudClicked);
    connect(m_pRefresh, &QPushButton::clicked, this, &UI_PlaybackBar::OnRefreshClicked);
    connect(m_pFullScreen, &QPushButton::clicked, this, &UI_PlaybackBar::OnFullScreenClicked);
    connect(m_PlaybackSpeed, &UI_PlaybackSpeed::sig_ChangeSpeed, this, &UI_PlaybackBar::OnSpeedChosen);
    connect(m_pDateEdit, &QPushButton::clicked, this, &UI_PlaybackBar::OnDateClicked);
    connect(m_CalendarV2, &CalendarV2::sig_ChooseDate, this, &UI_PlaybackBar::OnDateChosen);
    connect(m_CalendarV2, &CalendarV2::sig_QueryMonthRecord, this, &UI_PlaybackBar::sig_QueryMonthRecord);
    // The button is the context object, so the connection ends with it and the captured pointer is
    // not used after that.
    connect(m_pRefreshTimer, &QTimer::timeout, m_pRefresh, [button = m_pRefresh] { button->blockSignals(false); });
}

// Date, source, refresh and full screen buttons are left out, so the user can still move on while
// nothing can be played.
void UI_PlaybackBar::SetPlayBtnsEnabled(bool bEnabled) {
    for (UI_PushButton* b : {m_pPause, m_pSpeed, m_pSound, m_pPhoto, m_pRecord}) b->setEnabled(bEnabled);
}

// Sets the buttons without emitting a signal. State 47 offers Pause and 48 offers Continue. Sound
// and recording go back to 12 and 7 only for an empty id; selecting a device leaves them as they
// are.
void UI_PlaybackBar::UpdateIotBtns(const QString& sIotId) {
    if (!sIotId.isEmpty()) {
        m_pPause->SetState(47);
        m_pPause->setToolTip(Tr("Tooltips Pause"));
        SetPlayBtnsEnabled(true);
        m_pIncrease->setEnabled(true);
        m_pDecrease->setEnabled(true);
        return;
    }
    m_pLabel->clear();
    SetPlayBtnsEnabled(false);
    m_pIncrease->setEnabled(false);
    m_pDecrease->setEnabled(false);
    m_pPause->SetState(48);
    m_pPause->setToolTip(Tr("Tooltips Continue"));
    m_pSound->SetState(12);
    m_pRecord->SetState(7);
}

void UI_PlaybackBar::UpdateBtnStates(QString sIotId) {
    LOG(INFO) << "UpdateBtnStates sIotId:" << sIotId;
    UpdateIotBtns(sIotId);
    if (sIotId.isEmpty()) {
        LOG(INFO) << "sIotId is empty.";
        m_pLabel->clear();
        m_pTimeLine->SetDataTimeInfoVec({});
        m_pTimeLine->update();
        // The early return leaves m_sIotId as it was, which is why ResetBar clears it before
        // calling here.
        return;
    }
    m_sIotId = sIotId;
    SetDSTRangeFor(sIotId);
    // The speed button is shown first and then hidden again for card playback on devices that do
    // not qualify, so a choice made for the previous device does not stick.
    m_pSpeed->show();
    if (m_bCloud) return;
    IotModel& model = IotModel::instance();
    const bool bQX6 = model.IsQX6(sIotId) || model.IsMcs(sIotId);
    const bool bNVR = model.IsNvr(sIotId);
    const bool bSpeed = model.GetIotPropertiesOrParent(sIotId, true).SupportSpeedPlayBack == 1;
    LOG(INFO) << "bQX6:" << bQX6 << " bNVR:" << bNVR << " bSpeed:" << bSpeed;
    // A recorder loses the button even if its properties report speed support; another device
    // keeps it when bQX6 or bSpeed is true. Cloud playback has already returned above and keeps it
    // in each case.
    if (!bNVR && (bQX6 || bSpeed)) return;
    m_pSpeed->hide();
    // A hidden button must not hold on to a faster state, because ApplySpeed takes the speed from
    // it; 53 stands for 1x.
    m_pSpeed->SetState(53);
}

void UI_PlaybackBar::SetDSTRangeFor(const QString& sIotId) {
    const Iot_Properties props = IotModel::instance().GetIotPropertiesOrParent(sIotId, true);
    const QString b = props.DSTBeginTime;
    const QString e = props.DSTEndTime;
    QDateTime begin, end;
    // An empty or "0" time at either end means that the device has no daylight saving period.
    if (!b.isEmpty() && !e.isEmpty() && b != QLatin1String("0") && e != QLatin1String("0")) {
        begin = DayLightUtils::GetDSTPeriod(b);
        end = DayLightUtils::GetDSTPeriod(e);
        LOG(INFO) << "DayLight param beginDay:" << begin.toString(kStamp) << " endDay:" << end.toString(kStamp);
    } else {
        const QDateTime now = DayLightUtils::Now();
        // The time line still gets a range, but one that starts a year ahead, so it does not touch
        // recordings made up to now.
        begin = now.addDays(365);
        end = now.addDays(366);
    }
    m_pTimeLine->SetDSTRange(begin, end);
}

void UI_PlaybackBar::ResetBar() {
    m_sIotId.clear();
    UpdateBtnStates(QString());
}

void UI_PlaybackBar::ClearTimeLine() {
    m_pTimeLine->SetDataTimeInfoVec({});
    m_pTimeLine->update();
}

// Works on its own copy of the segments, so sorting and trimming do not reach the caller. The
// order matters because the first begin and the last end set the visible range. An empty list
// clears the segments and leaves the range alone.
void UI_PlaybackBar::ShowSegments(QVector<RecordSegment_t> segments, bool logCut) {
    std::sort(segments.begin(), segments.end(),
              [](const RecordSegment_t& a, const RecordSegment_t& b) { return a.begin < b.begin; });
    if (segments.isEmpty()) {
        m_pTimeLine->SetDataTimeInfoVec(segments);
        return;
    }
    RecordSegment_t& last = segments.last();
    if (last.end.date() > last.begin.date()) {
        // The cut starts as a copy of the segment's begin so that it keeps the same time zone. A
        // last segment from 23:50 to 00:10 is trimmed to end at 00:00, which keeps the range from
        // running into the next day.
        QDateTime cut = last.begin;
        cut.setDate(last.end.date());
        cut.setTime(QTime(0, 0));
        if (logCut)
            LOG(INFO) << "Last TimeInfo is not same day." << " begin:" << last.begin.toString(kStamp)
                      << " end:" << last.end.toString(kStamp);
        last.end = cut;
    }
    m_pTimeLine->setTimeRange(segments.first().begin, last.end);
    m_pTimeLine->SetDataTimeInfoVec(segments);
}

void UI_PlaybackBar::RefreshCloudRecords(QString sIotId) {
    // An answer that arrives after the user has switched to the card is dropped, since it would
    // replace the card's segments.
    if (!m_bCloud) {
        LOG(INFO) << "CurBar is SD, can't refresh.";
        return;
    }
    const QTimeZone zone = IotModel::instance().GetDeviceTimeZone(sIotId);
    QVector<RecordSegment_t> segments;
    for (const CloudRecord_t& r : VodModel::instance().GetCloudRecords(sIotId)) {
        // The service's times are UTC whatever designator the text carries.
        const QDateTime b = QDateTime::fromString(r.beginTimeUTC, Qt::ISODate);
        const QDateTime e = QDateTime::fromString(r.endTimeUTC, Qt::ISODate);
        // One unreadable record costs only its own segment; the rest are still shown.
        if (!b.isValid() || !e.isValid()) {
            LOG(WARNING) << "Cloud record with unreadable times skipped:" << r.fileName;
            continue;
        }
        RecordSegment_t s;
        // Only the written date and time are taken from the text, then read as UTC and converted:
        // 16:30 becomes 00:30 on the following day for a device at UTC+8.
        s.begin = QDateTime(b.date(), b.time(), Qt::UTC).toTimeZone(zone);
        s.end = QDateTime(e.date(), e.time(), Qt::UTC).toTimeZone(zone);
        s.type = r.recordType;
        segments << s;
    }
    ShowSegments(segments, false);
}

void UI_PlaybackBar::RefreshSDRecords(QString sIotId) {
    if (m_bCloud) {
        LOG(INFO) << "CurBar is Cloud, can't refresh.";
        return;
    }
    const Iot_Properties props = IotModel::instance().GetIotPropertiesOrParent(sIotId, true);
    const QTimeZone zone = IotModel::instance().GetDeviceTimeZone(sIotId);
    QVector<RecordSegment_t> segments;
    for (const SDRecord_t& r : VodModel::instance().GetSDRecords(sIotId)) {
        RecordSegment_t s;
        // Card records hold seconds since the epoch and need no parsing: 1700000000 is 22:13:20
        // UTC on 14 November 2023, and 06:13:20 on the 15th for a device at UTC+8.
        s.begin = QDateTime::fromSecsSinceEpoch(r.BeginTime, zone);
        s.end = QDateTime::fromSecsSinceEpoch(r.EndTime, zone);
        s.type = r.Type;
        // Card segments carry the daylight saving data with them; the segments built from cloud
        // records leave these fields unset.
        s.DSTBegin = props.DSTBeginTime;
        s.DSTEnd = props.DSTEndTime;
        s.DSTOffset = props.DSTOffset;
        segments << s;
    }
    const QDateTime begin = DayLightUtils::GetDSTPeriod(props.DSTBeginTime);
    const QDateTime end = DayLightUtils::GetDSTPeriod(props.DSTEndTime);
    // The zone is attached to the clock time without converting it, so a period that begins at
    // 02:00 still begins at 02:00, now in the device's zone. This replaces the range set by
    // SetDSTRangeFor.
    m_pTimeLine->SetDSTRange(QDateTime(begin.date(), begin.time(), zone), QDateTime(end.date(), end.time(), zone));
    ShowSegments(segments, true);
}

void UI_PlaybackBar::SetCurVodPosition(QDateTime dt, qint64 posMs) {
    if (!m_sIotId.isEmpty()) {
        // A report for a day other than the one on the date button is logged and not shown, so the
        // label and the cursor keep to the chosen day.
        if (dt.date() != GetSelectedDate()) {
            LOG(ERROR) << "Not same date, dt:" << dt.toString(kStamp);
        } else {
            m_pLabel->setText(dt.toString(QStringLiteral("hh:mm:ss")));
            m_pTimeLine->SetCurTime(dt, posMs);
        }
    }
    // Runs even when the position itself was dropped: a report of any kind is taken as a sign that
    // playback is moving again, and it unlocks the buttons locked by OnOverRange or
    // VodPlayCompletion.
    if (m_bOverRange) {
        SetPlayBtnsEnabled(true);
        m_bOverRange = false;
    }
}

// The button's text is the only place where the selected day is stored. Text that does not match
// the format gives an invalid date.
QDate UI_PlaybackBar::GetSelectedDate() const {
    return QDate::fromString(m_pDateEdit->text(), QString::fromLatin1(kDayFormat));
}

void UI_PlaybackBar::SetCalendarCloud(bool bCloud) { m_CalendarV2->SetCloud(bCloud); }

void UI_PlaybackBar::SetMonthRecord(QString sIotId, QString sMonth, QString sRecordFlags, bool bCloud) {
    m_CalendarV2->setRecordFlags(sIotId, sMonth, sRecordFlags, bCloud);
}

// Changes only the button; the player hears of it when ApplySpeed or OnSpeedChosen is called.
void UI_PlaybackBar::ResetSpeed() { m_pSpeed->SetState(53); }

// Passes the speed shown on the button to the speed popup instead of emitting sig_VodSetSpeed
// here. A state not found in the table counts as 1x.
void UI_PlaybackBar::ApplySpeed(bool bAll) {
    double speed = 1;
    for (const SpeedState& s : kSpeedStates)
        if (s.state == m_pSpeed->GetState()) speed = s.speed;
    m_PlaybackSpeed->SetSpeed(bAll, speed);
}

void UI_PlaybackBar::SetMuteState(QString, bool bMute) { m_pSound->SetState(bMute ? 12 : 11); }

// Emits no sig_FullScreen, so the button can follow a change made elsewhere without asking for it
// a second time.
void UI_PlaybackBar::SetFullScreenState(bool bFull) {
    m_pFullScreen->SetState(bFull ? 6 : 4);
    m_pFullScreen->setToolTip(bFull ? Tr("Tooltips FullScreening") : Tr("Tooltips FullScreen"));
}

// Follows a pause or resume decided outside the bar. Recording is ended in both cases; a pause
// then locks the play buttons, and a resume unlocks them with the Pause state showing.
void UI_PlaybackBar::SetVodPause(bool bPause) {
    InterruptRecord();
    if (bPause) {
        SetPlayBtnsEnabled(false);
        return;
    }
    m_pPause->SetState(47);
    m_pPause->setToolTip(Tr("Tooltips Pause"));
    SetPlayBtnsEnabled(true);
}

void UI_PlaybackBar::VodPlayCompletion(QString sIotId) {
    if (sIotId != m_sIotId) return;
    // Sharing the over-range flag lets the next seek or position report unlock the buttons after
    // the clip has ended.
    m_bOverRange = true;
    SetPlayBtnsEnabled(false);
}

// Can be called at any time: unless the button is in state 8, recording, it emits nothing.
// Seeking, leaving the recorded range and outside pauses all go through here, so a recording ends
// before playback jumps or stops.
void UI_PlaybackBar::InterruptRecord() {
    if (m_pRecord->GetState() != 8) {
        LOG(INFO) << "Not in Record!";
        return;
    }
    emit sig_VodRecorder(false);
    m_pRecord->SetState(7);
    m_pRecord->setToolTip(Tr("Tooltips Record"));
    LOG(INFO) << "InterruptRecord success!";
}

// Opens the speed popup above the button with a gap of 10 pixels: the offsets are 256 + 10 for the
// cloud and 128 + 10 for the card. With the button's top at 900, the cloud popup covers 634 to
// 890.
void UI_PlaybackBar::slot_ChooseSpeed() {
    const QPoint at = m_pSpeed->mapToGlobal(QPoint(0, 0));
    if (m_bCloud) {
        m_PlaybackSpeed->setFixedSize(48, 256);
        m_PlaybackSpeed->move(at.x(), at.y() - 266);
    } else {
        m_PlaybackSpeed->setFixedSize(48, 128);
        m_PlaybackSpeed->move(at.x(), at.y() - 138);
    }
    m_PlaybackSpeed->SetCloud(m_bCloud);
    m_PlaybackSpeed->show();
}

void UI_PlaybackBar::OnSpeedChosen(double speed) {
    m_PlaybackSpeed->hide();
    // A speed missing from the table leaves the icon as it was but is still sent to the player.
    for (const SpeedState& s : kSpeedStates)
        if (s.speed == speed) m_pSpeed->SetState(s.state);
    emit sig_VodSetSpeed(speed);
    // Sound can be switched only at 1x. The disabled button keeps its state, so the user's choice
    // outlasts fast or slow playback.
    if (speed != 1) {
        m_pSound->setEnabled(false);
        return;
    }
    m_pSound->setEnabled(true);
    // Back at 1x the remembered choice is sent again: state 11 gives sig_VodMute(false) and state
    // 12 gives sig_VodMute(true).
    if (m_pSound->GetState() == 11) {
        emit sig_VodMute(false);
        m_pSound->SetState(11);
        m_pSound->setToolTip(Tr("Tooltips Sound OFF"));
    } else if (m_pSound->GetState() == 12) {
        emit sig_VodMute(true);
        m_pSound->SetState(12);
        m_pSound->setToolTip(Tr("Tooltips Sound ON"));
    }
}

// The recording is ended before the seek goes out, so it does not run across the jump. A seek also
// counts as resuming: the pause button goes to 47, the over-range condition is withdrawn and the
// play buttons are unlocked.
void UI_PlaybackBar::OnSeekTo(qlonglong secs) {
    InterruptRecord();
    emit sig_SeekTo(secs);
    m_pPause->SetState(47);
    m_pPause->setToolTip(Tr("Tooltips Pause"));
    emit sig_OverRange(false);
    m_bOverRange = false;
    SetPlayBtnsEnabled(true);
}

// Playback is paused and the play buttons are locked, but the time line stays usable, so seeking
// back to a recorded stretch leads out of this state.
void UI_PlaybackBar::OnOverRange() {
    InterruptRecord();
    emit sig_VodPause(true);
    emit sig_OverRange(true);
    m_bOverRange = true;
    SetPlayBtnsEnabled(false);
}

void UI_PlaybackBar::OnPauseClicked() {
    if (m_pPause->GetState() == 47) {
        emit sig_VodPause(true);
        m_pPause->SetState(48);
        m_pPause->setToolTip(Tr("Tooltips Continue"));
        // Recording cannot be started while playback is paused; the button is enabled again on
        // resume.
        m_pRecord->setEnabled(false);
    } else if (m_pPause->GetState() == 48) {
        emit sig_VodPause(false);
        m_pPause->SetState(47);
        m_pPause->setToolTip(Tr("Tooltips Pause"));
        m_pRecord->setEnabled(true);
    }
}

void UI_PlaybackBar::OnSoundClicked() {
    // The signal carries the wanted mute state: a click in state 11, sound on, sends true, and one
    // in state 12 sends false. The tooltip names what the next click will do.
    if (m_pSound->GetState() == 11) {
        emit sig_VodMute(true);
        m_pSound->SetState(12);
        m_pSound->setToolTip(Tr("Tooltips Sound ON"));
    } else if (m_pSound->GetState() == 12) {
        emit sig_VodMute(false);
        m_pSound->SetState(11);
        m_pSound->setToolTip(Tr("Tooltips Sound OFF"));
    }
}

void UI_PlaybackBar::OnRecordClicked() {
    // State 7 is idle and 8 is recording; InterruptRecord relies on 8 to know that there is
    // something to end.
    if (m_pRecord->GetState() == 7) {
        emit sig_VodRecorder(true);
        m_pRecord->SetState(8);
        m_pRecord->setToolTip(Tr("Tooltips Recording"));
    } else if (m_pRecord->GetState() == 8) {
        emit sig_VodRecorder(false);
        m_pRecord->SetState(7);
        m_pRecord->setToolTip(Tr("Tooltips Record"));
    }
}

void UI_PlaybackBar::OnFullScreenClicked() {
    if (m_pFullScreen->GetState() == 4) {
        emit sig_FullScreen(true);
        m_pFullScreen->SetState(6);
        m_pFullScreen->setToolTip(Tr("Tooltips FullScreening"));
    } else if (m_pFullScreen->GetState() == 6) {
        emit sig_FullScreen(false);
        m_pFullScreen->SetState(4);
        m_pFullScreen->setToolTip(Tr("Tooltips FullScreen"));
    }
}

void UI_PlaybackBar::OnLocalClicked() {
    // Clicking the source already on show does nothing, so its records are not requested again.
    if (!m_bCloud) return;
    // The flag changes before sig_SwitchCloud is emitted, because RefreshSDRecords and
    // RefreshCloudRecords check it and would drop their data if a slot called them under the old
    // value.
    m_bCloud = false;
    m_pLocal->SetState(49);
    m_pCloud->SetState(52);
    m_pRecord->show();
    emit sig_SwitchCloud(false);
}

void UI_PlaybackBar::OnCloudClicked() {
    if (m_bCloud) return;
    m_bCloud = true;
    m_pLocal->SetState(50);
    m_pCloud->SetState(51);
    // Recording is offered for card playback only; OnLocalClicked brings the button back.
    m_pRecord->hide();
    emit sig_SwitchCloud(true);
}

void UI_PlaybackBar::OnRefreshClicked() {
    // Blocked signals swallow further clicks without the button looking disabled. The timer starts
    // only after directly connected slots have returned, so the block lasts for their work plus
    // kRefreshBlockMs.
    m_pRefresh->blockSignals(true);
    LOG(INFO) << "Refresh Playback.";
    emit sig_Refresh();
    m_pRefreshTimer->start(kRefreshBlockMs);
}

void UI_PlaybackBar::OnDateClicked() {
    if (m_CalendarV2->isVisible()) {
        m_CalendarV2->hide();
        return;
    }
    LOG(INFO) << "m_CalendarV2->selectedDate():" << m_CalendarV2->selectedDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Choosing is off while the calendar is set to the button's date; otherwise the preset would
    // come back through OnDateChosen and cause a refresh.
    m_CalendarV2->SetChooseEnable(false);
    m_CalendarV2->setSelectedDate(GetSelectedDate());
    const QPoint at = m_pDateEdit->mapToGlobal(QPoint(0, 0));
    // The popup's lower edge meets the top of the button. The size hint is used because before the
    // first show the widget may not have its final height.
    m_CalendarV2->move(at.x(), at.y() - m_CalendarV2->sizeHint().height());
    m_CalendarV2->SetChooseEnable(true);
    m_CalendarV2->show();
}

void UI_PlaybackBar::OnDateChosen(QDate date) {
    // The text is updated before sig_Refresh, so slots that call GetSelectedDate already get the
    // new day.
    m_pDateEdit->setText(date.toString(QString::fromLatin1(kDayFormat)));
    emit sig_Refresh();
}

void UI_PlaybackBar::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (m_pixBackground.isNull()) return;
    QPainter painter(this);
    // The smooth scaling is costly, so its result is kept and redone only when the bar's size has
    // changed.
    if (m_pixScaled.isNull() || m_scaledFor != size()) {
        m_pixScaled = m_pixBackground.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        m_scaledFor = size();
    }
    // The picture is scaled to cover the whole bar, and the part that sticks out is cropped
    // equally on both sides: 140 pixels of height on a bar of 100 are drawn from y = -20.
    painter.drawPixmap((width() - m_pixScaled.width()) / 2, (height() - m_pixScaled.height()) / 2, m_pixScaled);
}

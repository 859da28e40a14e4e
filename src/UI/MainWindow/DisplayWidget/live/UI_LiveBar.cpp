/*
 * Drives the button bar of the live page for one selected device, whose id is kept in m_sIotId.
 * SetIot works out from the model's properties and share permissions which buttons are offered;
 * the click handlers then only emit signals, with that id where the request concerns the device.
 * The icon state of each button doubles as the bar's memory, since handlers read GetState to tell
 * running from idle. Record, PTZ and full screen change their icon on the click, while intercom
 * and sound wait for a status call to report the result. One timer limits how long the alarm
 * button shows as active, another holds back repeated masking clicks.
 */
#include "UI/MainWindow/DisplayWidget/live/UI_LiveBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpacerItem>
#include <QTimer>

#include "Common/IconPaths.h"
#include "Common/IotModel.h"
#include "Common/Log.h"
#include "Common/ThemeStyles.h"
#include "UI/Common/UI_PushButton.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveResolution.h"
#include "UI/MainWindow/DisplayWidget/live/UI_OneKeyAlarm.h"

namespace {

// Split counts of the nine split buttons, left to right, and their plain icon states (selected is one more).
constexpr int kSplitCounts[9] = {1, 4, 6, 8, 9, 13, 16, 25, 64};
// Read with the same index as kSplitCounts, so the order of both must match. Nine panes are entry
// 4, giving state 29 when plain and 30 when selected.
constexpr int kSplitPlainStates[9] = {21, 23, 25, 27, 29, 31, 33, 35, 37};

constexpr int kAlarmTickMs = 1000;
// The button resets once the count exceeds this, on tick 17, so about 17 s after the confirmation.
constexpr int kAlarmLastTick = 16;
constexpr int kEyeBlockMs = 2000;

}  // namespace

UI_LiveBar::UI_LiveBar(QWidget* parent) : QWidget(parent) {
    // Registering the type by name lets it travel as a signal argument through queued connections.
    qRegisterMetaType<ResolutionType>("ResolutionType");
    BuildForm();

    // No device is selected yet, so the device buttons start disabled and four of them hidden. The
    // split and full-screen buttons are not touched and stay usable.
    SetBarEnabled(false);

    for (UI_PushButton* b : pushButton_DSP) b->setStyleSheet(LIVE_BAR_BUTTON_STYLE);
    pushButton_FullScreen->setStyleSheet(LIVE_BAR_BUTTON_STYLE);
    for (UI_PushButton* b : {pushButton_Photo, pushButton_Record, pushButton_Microphone, pushButton_SoundOff,
                             pushButton_PTZ, pushButton_eye, pushButton_alarm, pushButton_Resolution,
                             pushButton_CloseDisplay, pushButton_FullScreen}) {
        b->setStyleSheet(TOOLTIP_STYLE);
    }

    SetButton(pushButton_Photo, 5, QObject::tr("Tooltips Photo"));
    SetButton(pushButton_Record, 7, QObject::tr("Tooltips Record"));
    SetButton(pushButton_Microphone, 9, QObject::tr("Tooltips Intercom"));
    SetButton(pushButton_SoundOff, 12, QObject::tr("Tooltips Sound ON"));
    SetPTZButton(true);
    SetButton(pushButton_eye, 15, QObject::tr("Tooltips eye"));
    SetButton(pushButton_Resolution, 19, QObject::tr("Tooltips SQ"));
    SetButton(pushButton_alarm, 17, QObject::tr("Tooltips Alarm"));
    SetFullScreenState(false);
    SetButton(pushButton_CloseDisplay, 1, QObject::tr("Tooltips Stop"));

    m_pixBackground.load(ICON_LIVEBAR_BACKGROUND);
    // The two popups have no parent, which makes them windows of their own that can be placed
    // outside the bar. Together with the alarm timer they belong to the bar and are deleted in its
    // destructor.
    m_pLiveResolution = new UI_LiveResolution();
    m_pOneKeyAlarm = new UI_OneKeyAlarm();
    m_pAlarmTimer = new QTimer();
    m_pAlarmTimer->setInterval(kAlarmTickMs);
    m_pEyeTimer = new QTimer(this);
    m_pEyeTimer->setSingleShot(true);
    m_pEyeTimer->setInterval(kEyeBlockMs);

    connect(pushButton_Photo, &QPushButton::clicked, this, [this] { OnPhoto(); });
    connect(pushButton_Record, &QPushButton::clicked, this, [this] { OnRecord(); });
    connect(pushButton_Microphone, &QPushButton::clicked, this, [this] { OnMicrophone(); });
    connect(pushButton_SoundOff, &QPushButton::clicked, this, [this] { OnSoundOff(); });
    connect(pushButton_PTZ, &QPushButton::clicked, this, [this] { OnPTZ(); });
    connect(pushButton_eye, &QPushButton::clicked, this, [this] { OnEye(); });
    connect(pushButton_alarm, &QPushButton::clicked, this, [this] { OnAlarm(); });
    connect(pushButton_Resolution, &QPushButton::clicked, this, [this] { OnResolution(); });
    for (int i = 0; i < 9; ++i) {
        // Captured by value, because the loop variable is gone by the time of a click.
        const int count = kSplitCounts[i];
        connect(pushButton_DSP[i], &QPushButton::clicked, this, [this, count] { OnSplit(count); });
    }
    connect(pushButton_CloseDisplay, &QPushButton::clicked, this, [this] { OnCloseDisplay(); });
    connect(pushButton_FullScreen, &QPushButton::clicked, this, [this] { OnFullScreen(); });
    connect(m_pAlarmTimer, &QTimer::timeout, this, [this] { OnAlarmTick(); });
    connect(m_pEyeTimer, &QTimer::timeout, this, [this] { UnblockEye(); });
    connect(m_pOneKeyAlarm, &UI_OneKeyAlarm::sig_OneKeyAlarm, this, [this] { OnAlarmConfirmed(); });
    connect(m_pLiveResolution, &UI_LiveResolution::sig_ChangeResolution, this,
            [this](ResolutionType type) { OnResolutionChosen(type); });

    ResetSplitButtons();
}

// Deletes only what was created without a parent; the eye timer and the buttons are children and
// go with the bar.
UI_LiveBar::~UI_LiveBar() {
    m_pAlarmTimer->stop();
    delete m_pAlarmTimer;
    delete m_pLiveResolution;
    delete m_pOneKeyAlarm;
}

UI_PushButton* UI_LiveBar::MakeButton(const char* name) {
    auto* b = new UI_PushButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(32, 32);
    b->setCursor(Qt::PointingHandCursor);
    // A click on the bar does not take the keyboard focus from another widget.
    b->setFocusPolicy(Qt::NoFocus);
    b->setIconSize(QSize(32, 32));
    b->setText(QString());
    return b;
}

void UI_LiveBar::BuildForm() {
    setObjectName(QStringLiteral("UI_LiveBar"));
    resize(1108, 57);
    setFixedHeight(57);
    setWindowTitle(QObject::tr("Form"));

    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(16, 0, 16, 0);

    auto* left = new QHBoxLayout();
    left->setObjectName(QStringLiteral("horizontalLayout"));
    left->setSpacing(8);
    pushButton_Photo = MakeButton("pushButton_Photo");
    pushButton_Record = MakeButton("pushButton_Record");
    pushButton_Microphone = MakeButton("pushButton_Microphone");
    pushButton_SoundOff = MakeButton("pushButton_SoundOff");
    pushButton_PTZ = MakeButton("pushButton_PTZ");
    pushButton_eye = MakeButton("pushButton_eye");
    pushButton_alarm = MakeButton("pushButton_alarm");
    pushButton_Resolution = MakeButton("pushButton_Resolution");
    for (UI_PushButton* b : {pushButton_Photo, pushButton_Record, pushButton_Microphone, pushButton_SoundOff,
                             pushButton_PTZ, pushButton_eye, pushButton_alarm, pushButton_Resolution}) {
        left->addWidget(b);
    }
    label_line1 = new QLabel(this);
    label_line1->setObjectName(QStringLiteral("label_line1"));
    label_line1->setFixedSize(1, 20);
    left->addWidget(label_line1);
    gridLayout->addLayout(left, 0, 0);

    // The expanding spacer takes the spare width, pushing the device buttons to the left and the
    // split buttons to the right.
    gridLayout->addItem(new QSpacerItem(208, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);

    auto* right = new QHBoxLayout();
    right->setObjectName(QStringLiteral("horizontalLayout_2"));
    right->setSpacing(8);
    for (int i = 0; i < 9; ++i) {
        // Builds names such as pushButton_DSP16. MakeButton copies the characters into a QString,
        // so the array need not outlive this pass of the loop.
        const QByteArray name = "pushButton_DSP" + QByteArray::number(kSplitCounts[i]);
        pushButton_DSP[i] = MakeButton(name.constData());
        right->addWidget(pushButton_DSP[i]);
    }
    label_line2 = new QLabel(this);
    label_line2->setObjectName(QStringLiteral("label_line2"));
    label_line2->setFixedSize(1, 20);
    right->addWidget(label_line2);
    pushButton_CloseDisplay = MakeButton("pushButton_CloseDisplay");
    right->addWidget(pushButton_CloseDisplay);
    pushButton_FullScreen = MakeButton("pushButton_FullScreen");
    right->addWidget(pushButton_FullScreen);
    gridLayout->addLayout(right, 0, 2);
}

void UI_LiveBar::SetButton(UI_PushButton* button, int state, const QString& tooltip) {
    button->SetState(state);
    button->setToolTip(tooltip);
}

// ---------------------------------------------------------------------------------------------------
// Operations of the live page
// ---------------------------------------------------------------------------------------------------

void UI_LiveBar::SetIot(QString sIotId, bool bClear) {
    // Without a device the PTZ icon and the PTZ panel are both set to closed, so they cannot
    // disagree later.
    if (bClear || sIotId.isEmpty()) {
        SetBarEnabled(false);
        SetPTZButton(true);
        emit sig_ShowPTZ(false, sIotId);
        return;
    }
    // Switches every device button on first; the tests below then take away what does not apply.
    // Moved further down, it would undo them.
    SetBarEnabled(true);
    m_sIotId = sIotId;

    IotModel& model = IotModel::instance();
    const Iot_DeviceInfo device = model.GetDeviceInfo(sIotId);
    const Iot_Properties props = model.GetIotProperties(sIotId);
    SharePermission_t permission = model.GetSharePermission(sIotId);
    const bool bChannel = model.IsQX6(sIotId) || model.IsMcs(sIotId);

    const bool bPTZ = props.ptzSupported == 1;
    bool bPTZShown = bPTZ;
    bool bOneClickMask = props.oneClickMaskingSupported == 1 && CapabilityTestB(props.device_type);
    bool bOneKeyAlarm = props.oneKeyAlarm == 1;
    // For these devices the alarm support and the share permissions are read from the parent
    // device. PTZ, masking and talk support still come from the device itself.
    if (bChannel) {
        const QString keyIotId = device.parentIotId;
        const Iot_Properties parentProps = model.GetIotProperties(keyIotId);
        permission = model.GetSharePermission(keyIotId);
        bOneKeyAlarm = parentProps.oneKeyAlarm == 1;
    }
    // An NVR states talk support in its properties; for other devices the type name decides.
    bool bMicrophone = model.IsNvr(sIotId) ? props.SupportTalkBack == 1 : CapabilityTestA(props.device_type);
    // A device the user does not own needs both the ability and the granted permission for each
    // function, and the alarm is not offered for it at all.
    if (device.owned == 0) {
        bMicrophone = bMicrophone && SharePermission_t::Grants(permission.voice);
        bPTZShown = bPTZShown && SharePermission_t::Grants(permission.video_control);
        bOneClickMask = bOneClickMask && SharePermission_t::Grants(permission.shelter);
        bOneKeyAlarm = false;
    }
    // The panel may still be open from the previous device. It is closed here, because the button
    // that could close it is about to disappear.
    if (!bPTZShown) {
        SetPTZButton(true);
        emit sig_ShowPTZ(false, sIotId);
    }

    const auto offer = [](UI_PushButton* b, bool on) {
        b->setEnabled(on);
        b->setVisible(on);
    };
    offer(pushButton_Microphone, bMicrophone);
    offer(pushButton_eye, bOneClickMask);
    offer(pushButton_PTZ, bPTZShown);
    offer(pushButton_alarm, bOneKeyAlarm);

    // While masked, these seven are disabled whatever was offered above. The eye button is left
    // out of the list so that the mask can be lifted again, and the close button also stays
    // usable.
    if (model.GetOneClickMasking(sIotId) == 1) {
        for (UI_PushButton* b :
             {pushButton_Photo, pushButton_Record, pushButton_Microphone, pushButton_SoundOff, pushButton_PTZ,
              pushButton_alarm, pushButton_Resolution}) {
            b->setEnabled(false);
        }
        SetButton(pushButton_eye, 16, QObject::tr("Tooltips open eye"));
    } else {
        SetButton(pushButton_eye, 15, QObject::tr("Tooltips eye"));
        // Runs only if the alarm was offered, or it would enable a hidden button. An intercom
        // already active on the device keeps the alarm disabled.
        if (bOneKeyAlarm) pushButton_alarm->setEnabled(!props.interComActive);
    }
}

void UI_LiveBar::SetBarEnabled(bool on) {
    for (UI_PushButton* b :
         {pushButton_CloseDisplay, pushButton_Photo, pushButton_Record, pushButton_Microphone,
          pushButton_SoundOff, pushButton_PTZ, pushButton_eye, pushButton_alarm, pushButton_Resolution}) {
        b->setEnabled(on);
    }
    // Only these four come and go with the device; the others stay visible and are merely
    // disabled.
    for (UI_PushButton* b : {pushButton_PTZ, pushButton_eye, pushButton_alarm, pushButton_Microphone}) {
        b->setVisible(on);
    }
}

// State 8 means recording, so callers may use this without checking first; in any other state
// nothing is sent. It also gives back the resolution button that OnRecord disabled.
void UI_LiveBar::InterruptRecord() {
    if (pushButton_Record->GetState() != 8) return;
    emit sig_Record(m_sIotId, false);
    SetButton(pushButton_Record, 7, QObject::tr("Tooltips Record"));
    pushButton_Resolution->setEnabled(true);
}

// Sends the same toggle as a click. The icon leaves state 10 only when SetInterComStatus or
// SetInterComError is called.
void UI_LiveBar::InterruptIntercom() {
    if (pushButton_Microphone->GetState() != 10) return;
    emit sig_InterCom(m_sIotId);
}

// Marks the six-pane button without emitting sig_ChangeDisplay, so the display is not told about
// it.
void UI_LiveBar::ResetSplitButtons() { SetSplitButtons(6); }

void UI_LiveBar::SetSplitButtons(int count) {
    for (int i = 0; i < 9; ++i) {
        // For 16 panes, entry 6 gets 33 + 1 = 34 and the others their plain state. A count missing
        // from the table leaves no button selected.
        pushButton_DSP[i]->SetState(kSplitPlainStates[i] + (kSplitCounts[i] == count ? 1 : 0));
    }
}

void UI_LiveBar::ContinuePlayBtn(int count) { SetSplitButtons(count); }

void UI_LiveBar::SetFullScreenState(bool bFull) {
    if (bFull) {
        SetButton(pushButton_FullScreen, 6, QObject::tr("Tooltips FullScreening"));
    } else {
        SetButton(pushButton_FullScreen, 4, QObject::tr("Tooltips FullScreen"));
    }
}

// The flag means closed, not open: true gives state 13, from which the next click opens the panel.
void UI_LiveBar::SetPTZButton(bool bClosed) {
    if (bClosed) {
        SetButton(pushButton_PTZ, 13, QObject::tr("Tooltips PTZ"));
    } else {
        SetButton(pushButton_PTZ, 14, QObject::tr("Tooltips Close PTZ"));
    }
}

void UI_LiveBar::SetPTZState(bool bClosed) { SetPTZButton(bClosed); }

// 1 is talking and 0 is idle; any other status leaves the icon as it is. The id is ignored, so
// callers should report only on the device the bar shows.
void UI_LiveBar::SetInterComStatus(QString sIotId, int nStatus) {
    Q_UNUSED(sIotId)
    if (nStatus == 1) {
        SetButton(pushButton_Microphone, 10, QObject::tr("Tooltips Intercoming"));
    } else if (nStatus == 0) {
        SetButton(pushButton_Microphone, 9, QObject::tr("Tooltips Intercom"));
    }
}

void UI_LiveBar::SetInterComError(QString sIotId, int errorCode, QString sErrorMsg) {
    Q_UNUSED(errorCode)
    LOG(WARNING) << "InterCom:" << sIotId << " Error:" << sErrorMsg;
    // Back in state 9, the next click starts a new attempt.
    SetButton(pushButton_Microphone, 9, QObject::tr("Tooltips Intercom"));
}

void UI_LiveBar::SetMuteStatus(QString sIotId, bool bMute) {
    Q_UNUSED(sIotId)
    if (bMute) {
        SetButton(pushButton_SoundOff, 12, QObject::tr("Tooltips Sound ON"));
    } else {
        SetButton(pushButton_SoundOff, 11, QObject::tr("Tooltips Sound OFF"));
    }
}

void UI_LiveBar::LiveInterComStatus(QString sIotId, int nStatus) { SetInterComStatus(sIotId, nStatus); }

void UI_LiveBar::LiveInterComError(QString sIotId, int errorCode, QString sErrorMsg) {
    SetInterComError(sIotId, errorCode, sErrorMsg);
}

void UI_LiveBar::LiveMuteStatus(QString sIotId, bool bMute) { SetMuteStatus(sIotId, bMute); }

void UI_LiveBar::setLiveStreamTypeStatus(QString sIotId, int nStreamType) {
    // A late report for a device that is no longer selected must not change the icon.
    if (sIotId != m_sIotId) return;
    if (nStreamType == Resolution_HD) {
        SetButton(pushButton_Resolution, 19, QObject::tr("Tooltips SQ"));
    } else if (nStreamType == Resolution_SD) {
        SetButton(pushButton_Resolution, 20, QObject::tr("Tooltips HQ"));
    } else {
        LOG(ERROR) << "Unknown nStreamType:" << nStreamType << " sIotId:" << sIotId;
    }
}

void UI_LiveBar::IotPropertiesChanged(QString sIotId) { Q_UNUSED(sIotId) }

// ---------------------------------------------------------------------------------------------------
// Model tests
// ---------------------------------------------------------------------------------------------------

namespace {
// CapabilityTestA already rejects half of these names by their prefix, so there the list matters
// for the other four; CapabilityTestB needs all eight. The list is built once, on first use.
const QStringList& FixedTalkModels() {
    static const QStringList models = {"RV5M31D", "RV5K31D", "KVA5M31D", "KVA5K31D",
                                       "RV5M41D", "RV5K41D", "KVA5M41D", "KVA5K41D"};
    return models;
}
}  // namespace

// Decides whether SetIot offers the microphone on a device that is not an NVR. It works by
// exclusion, so an unknown type passes, and the comparison is case-sensitive.
bool UI_LiveBar::CapabilityTestA(const QString& deviceType) {
    if (deviceType.startsWith(QLatin1String("RV5K")) || deviceType.startsWith(QLatin1String("RV5M"))) {
        return false;
    }
    if (FixedTalkModels().contains(deviceType)) return false;
    if (deviceType.contains(QLatin1String("VY")) || deviceType.contains(QLatin1String("VZ"))) return false;
    return true;
}

// Second condition for the eye button, next to the masking property. The first name and the list
// must match exactly, whereas the parts may stand anywhere in the type; an unknown type passes.
bool UI_LiveBar::CapabilityTestB(const QString& deviceType) {
    if (deviceType == QLatin1String("RV5P26DV1.0") || FixedTalkModels().contains(deviceType)) return false;
    for (const char* part : {"QX", "VY", "VZ", "YZ"}) {
        if (deviceType.contains(QLatin1String(part))) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Button handlers
// ---------------------------------------------------------------------------------------------------

void UI_LiveBar::OnPhoto() { emit sig_Photo(m_sIotId); }

void UI_LiveBar::OnRecord() {
    const int state = pushButton_Record->GetState();
    if (state == 7) {
        emit sig_Record(m_sIotId, true);
        // The quality cannot be switched during a recording; InterruptRecord enables the button
        // again.
        pushButton_Resolution->setEnabled(false);
        SetButton(pushButton_Record, 8, QObject::tr("Tooltips Recording"));
    } else if (state == 8) {
        InterruptRecord();
    }
}

void UI_LiveBar::OnMicrophone() {
    const int state = pushButton_Microphone->GetState();
    if (state == 9) {
        // A running recording is ended before the intercom is requested. The icon is left alone
        // here, as the status call sets it once the result is known.
        InterruptRecord();
        emit sig_InterCom(m_sIotId);
    } else if (state == 10) {
        emit sig_InterCom(m_sIotId);
    }
}

void UI_LiveBar::OnSoundOff() {
    const int state = pushButton_SoundOff->GetState();
    // Both states send the same signal without a direction, so the receiver has to toggle and
    // answer through SetMuteStatus.
    if (state == 11 || state == 12) emit sig_SoundOff(m_sIotId);
}

void UI_LiveBar::OnPTZ() {
    const int state = pushButton_PTZ->GetState();
    if (state == 13) {
        emit sig_ShowPTZ(true, m_sIotId);
        SetPTZButton(false);
    } else if (state == 14) {
        emit sig_ShowPTZ(false, m_sIotId);
        SetPTZButton(true);
    }
}

void UI_LiveBar::OnEye() {
    // Holds back further clicks for kEyeBlockMs, so a quick second click does not send another
    // masking request. The button still looks enabled during that time.
    pushButton_eye->blockSignals(true);
    InterruptRecord();
    // State 15 means not yet masked, so this click will mask the picture, and an open PTZ panel
    // (state 14) is closed first.
    if (pushButton_eye->GetState() == 15 && pushButton_PTZ->GetState() == 14) {
        emit sig_ShowPTZ(false, m_sIotId);
        SetPTZButton(true);
    }
    // State 10 is an active intercom and 11 audible sound. Both signals are toggles, so they are
    // sent only in these states; otherwise they would switch the function on.
    if (pushButton_Microphone->GetState() == 10) emit sig_InterCom(m_sIotId);
    if (pushButton_SoundOff->GetState() == 11) emit sig_SoundOff(m_sIotId);
    emit sig_OneClickMasking(m_sIotId);
    m_pEyeTimer->start();
}

void UI_LiveBar::UnblockEye() { pushButton_eye->blockSignals(false); }

void UI_LiveBar::OnAlarm() {
    const int state = pushButton_alarm->GetState();
    // In state 18 a click cancels the alarm with value 0. In state 17 it only opens the
    // confirmation, and the alarm request goes out from OnAlarmConfirmed.
    if (state == 18) {
        emit sig_OneKeyAlarm(m_sIotId, 0);
        ResetAlarm();
    } else if (state == 17) {
        m_pOneKeyAlarm->show();
    }
}

void UI_LiveBar::OnAlarmConfirmed() {
    emit sig_OneKeyAlarm(m_sIotId, 1);
    // Count and timer start afresh, so each confirmation gets the full time.
    m_nAlarmCount = 0;
    m_pAlarmTimer->start(kAlarmTickMs);
    SetButton(pushButton_alarm, 18, QObject::tr("Tooltips Alarming"));
}

void UI_LiveBar::OnAlarmTick() {
    m_nAlarmCount += 1;
    // Ticks 1 to 16 pass and tick 17 resets the button. Unlike a cancelling click, this sends no
    // sig_OneKeyAlarm with 0.
    if (m_nAlarmCount > kAlarmLastTick) ResetAlarm();
}

void UI_LiveBar::ResetAlarm() {
    m_nAlarmCount = 0;
    m_pAlarmTimer->stop();
    SetButton(pushButton_alarm, 17, QObject::tr("Tooltips Alarm"));
}

void UI_LiveBar::OnResolution() {
    const int w = m_pLiveResolution->GetMaxWidth();
    const QPoint global = pushButton_Resolution->mapToGlobal(QPoint(0, 0));
    m_pLiveResolution->setFixedSize(w, 64);
    // The popup is a window of its own, so it needs screen coordinates. With the button at (500,
    // 900) and w = 120 it goes to (430, 826): its right edge is at 550, and its height of 64
    // leaves a gap of 10 above the button.
    m_pLiveResolution->move(global.x() - w + 50, global.y() - 74);
    m_pLiveResolution->show();
}

void UI_LiveBar::OnResolutionChosen(ResolutionType type) {
    // A recording still running is ended before the new quality is requested.
    InterruptRecord();
    emit sig_ChangeResolution(type);
}

void UI_LiveBar::OnSplit(int count) {
    SetSplitButtons(count);
    emit sig_ChangeDisplay(count);
}

void UI_LiveBar::OnCloseDisplay() {
    // An empty id means the display is already closed. The id is cleared last because
    // InterruptRecord sends it with its signal.
    if (m_sIotId.isEmpty()) return;
    InterruptRecord();
    emit sig_LiveStopPlay();
    m_sIotId.clear();
}

void UI_LiveBar::OnFullScreen() {
    // State 4 is normal and 6 is full screen. SetFullScreenState sets the same two, so leaving
    // full screen by another route must call it to keep the next click right.
    const int state = pushButton_FullScreen->GetState();
    if (state == 4) {
        emit sig_FullScreen(true);
        SetFullScreenState(true);
    } else if (state == 6) {
        emit sig_FullScreen(false);
        SetFullScreenState(false);
    }
}

void UI_LiveBar::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (m_pixBackground.isNull()) return;
    QPainter painter(this);
    // Smooth scaling is costly, so the result is kept and made again only when the bar's size
    // changes.
    if (m_pixScaled.isNull() || m_scaledFor != size()) {
        m_pixScaled =
            m_pixBackground.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        m_scaledFor = size();
    }
    // The scaled picture covers the whole bar and may overhang in one direction, so an offset can
    // be negative. A picture 100 high on a bar 57 high is drawn at y = -21, and the widget clips
    // the rest.
    painter.drawPixmap((width() - m_pixScaled.width()) / 2, (height() - m_pixScaled.height()) / 2,
                       m_pixScaled);
}

/*
 * Shows one event message in a dialog, first as a still picture and, after a click on play, as a
 * clip in the same place. ShowMsg stores the device and message and resets the state. A play click
 * then asks PlaybackRefusal about cloud and card, and either StartClip emits the request or the
 * pane shows why it was refused. Results come back through SetPlayStatus and the MsgVod methods,
 * and the last status decides what the next play click does. CloseMsg stops the player and
 * restores the starting state.
 */
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgVideo.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimeZone>

#include "Common/DayLightUtils.h"
#include "Common/Log.h"
#include "Common/ThemeStyles.h"
#include "Common/Translate.h"
#include "UI/Common/PlaybackRefusal.h"
#include "UI/Common/UI_FlowTips.h"
#include "UI/Common/UI_PushButton.h"
#include "UI/Common/UrlImageWidget.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgPlayback.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgStackWidget.h"

namespace {

// Used for both the picture and the clip pane, so swapping one for the other keeps the dialog's
// layout steady.
const QSize kPictureSize(848, 477);
const QString kYahei = QStringLiteral("微软雅黑");

// The device-local moment of a UTC instant, shifted by daylight saving when the device keeps it.
QDateTime DeviceLocal(const QString& sIotId, const QDateTime& utc) {
    IotModel& model = IotModel::instance();
    QDateTime local = utc.toTimeZone(model.GetDeviceTimeZone(sIotId));
    const Iot_Properties p = model.GetIotPropertiesOrParent(sIotId, true);
    // The daylight saving test uses the zone's time before the shift. DSTOffset is in minutes:
    // with 60, 23:30 gains 3600 seconds and becomes 00:30 of the next day, so the shift can change
    // the date too.
    if (p.DSTEnable == 1 && DayLightUtils::IsInDST(local, p.DSTBeginTime, p.DSTEndTime)) {
        local = local.addSecs(60 * qint64(p.DSTOffset));
    }
    return local;
}

}  // namespace

UI_MsgVideo::UI_MsgVideo(QWidget* parent) : UI_MoveWidget(parent) {
    BuildForm();
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(ProgramTitle());
    // Created without a parent, so it is a window of its own and the destructor has to delete it.
    m_VodEmpty = new UI_VodEmpty(nullptr);
    event_img->show();
    widget->hide();
    setStyleSheet(QStringLiteral("background-color:#1F1F1F;"));
    InitConnect();
}

UI_MsgVideo::~UI_MsgVideo() { delete m_VodEmpty; }

void UI_MsgVideo::BuildForm() {
    setObjectName(QStringLiteral("UI_MsgVideo"));
    resize(870, 590);
    setMinimumHeight(590);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(6);
    grid->setContentsMargins(0, 0, 0, 0);

    auto* top = new QHBoxLayout();
    top->setObjectName(QStringLiteral("horizontalLayout_4"));
    top->setContentsMargins(12, 6, 6, 0);
    top->addItem(new QSpacerItem(33, 17, QSizePolicy::Expanding, QSizePolicy::Minimum));
    label_Title_2 = new QLabel(this);
    label_Title_2->setObjectName(QStringLiteral("label_Title_2"));
    label_Title_2->setFixedHeight(24);
    label_Title_2->setFont(QFont(kYahei, 9));
    label_Title_2->setAlignment(Qt::AlignCenter);
    label_Title_2->setStyleSheet(QStringLiteral("color:#D9FFFFFF; font-size: 16px;"));
    top->addWidget(label_Title_2);
    top->addItem(new QSpacerItem(33, 17, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButton_close_2 = new QPushButton(this);
    pushButton_close_2->setObjectName(QStringLiteral("pushButton_close_2"));
    pushButton_close_2->setFixedSize(20, 20);
    pushButton_close_2->setCursor(Qt::PointingHandCursor);
    pushButton_close_2->setStyleSheet(QStringLiteral("border:none;"));
    pushButton_close_2->setIcon(QIcon(QStringLiteral(":/img/icon/Login/close.png")));
    pushButton_close_2->setIconSize(QSize(20, 20));
    top->addWidget(pushButton_close_2);
    grid->addLayout(top, 0, 0);

    auto* line = new QLabel(this);
    line->setObjectName(QStringLiteral("label_line3"));
    line->setMaximumHeight(1);
    line->setStyleSheet(QStringLiteral("border:1px solid #2D2D2E;"));
    grid->addWidget(line, 1, 0);

    auto* middle = new QHBoxLayout();
    middle->setObjectName(QStringLiteral("horizontalLayout_2"));
    middle->setSpacing(0);
    // A margin of -1 leaves the top and bottom to the style's default.
    middle->setContentsMargins(0, -1, 0, -1);
    // The picture and the clip pane share this row. One of them is hidden at a time, and a hidden
    // widget takes no room in the layout.
    event_img = new UrlImageWidget(this);
    event_img->setObjectName(QStringLiteral("event_img"));
    middle->addWidget(event_img);
    widget = new UI_MsgPlayback(this);
    widget->setObjectName(QStringLiteral("widget"));
    middle->addWidget(widget);
    grid->addLayout(middle, 2, 0);
    // Spare height goes to the picture row, so the title and button rows keep their size.
    grid->setRowStretch(2, 1);

    auto* bottom = new QHBoxLayout();
    bottom->setObjectName(QStringLiteral("horizontalLayout"));
    bottom->setSpacing(12);
    bottom->setContentsMargins(6, -1, 12, 12);
    label_2 = new QLabel(this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setFont(QFont(kYahei));
    label_2->setStyleSheet(QStringLiteral("margin-left: 14px; color: #D9FFFFFF; font-size: 14px; "));
    bottom->addWidget(label_2);
    label_4 = new QLabel(this);
    label_4->setObjectName(QStringLiteral("label_4"));
    label_4->setFont(QFont(kYahei, 7));
    label_4->setStyleSheet(QStringLiteral("color: #9BA2AB; font-size: 12px;"));
    bottom->addWidget(label_4);
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Buttons land in the bottom row in the order of the calls, mute before play, each starting in
    // the state passed in.
    auto button = [this, bottom](const char* name, int state) {
        auto* b = new UI_PushButton(this, state);
        b->setObjectName(QLatin1String(name));
        b->setFixedSize(32, 32);
        b->setIconSize(QSize(32, 32));
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(TOOLTIP_STYLE);
        bottom->addWidget(b);
        return b;
    };
    btn_mute = button("btn_mute", kMuteOn);
    btn_play = button("btn_play", kPlay);
    grid->addLayout(bottom, 3, 0);
}

void UI_MsgVideo::InitConnect() {
    connect(pushButton_close_2, &QPushButton::clicked, this, &UI_MsgVideo::CloseMsg);
    connect(btn_play, &QPushButton::clicked, this, &UI_MsgVideo::OnPlayClicked);
    // The pane's refresh uses the play button's handler, so it starts a clip only in the states
    // where a play click would.
    connect(widget, &UI_MsgPlayback::sig_Refresh, this, &UI_MsgVideo::OnPlayClicked);
    connect(btn_mute, &QPushButton::clicked, this, &UI_MsgVideo::OnMuteClicked);
    connect(widget, &UI_MsgPlayback::sig_VodEmptyTips, this, &UI_MsgVideo::OnVodEmptyTips);
}

void UI_MsgVideo::ShowMsg(QString sIotId, EventMsg_t msg) {
    m_sIotId = sIotId;
    m_msg = msg;
    label_Title_2->setText(Tr("Msg Detail"));
    label_4->setText(m_msg.eventLocalTime);
    event_img->setAlignment(Qt::AlignCenter);
    event_img->SetUrl(m_msg.eventPicUrl);
    label_2->setText(IotModel::instance().GetChannelShowName(m_sIotId) + QLatin1Char('-') +
                     UI_MsgStackWidget::EventTypeText(m_msg.eventType));
    event_img->show();
    widget->hide();
    event_img->setFixedSize(kPictureSize);
    // The flag and the button's state are set together because OnMuteClicked flips each of them
    // separately; they must start in step.
    m_bMute = true;
    btn_mute->SetState(kMuteOn);
    btn_mute->setToolTip(Tr("Tooltips Sound ON"));
    SetPlayButton(true);
    // Status 0 makes the first play click start a clip instead of toggling pause.
    m_nPlayStatus = 0;
    // Both sources count as allowed until a check refuses them; OnVodEmptyTips reads these flags
    // to choose its notice.
    m_bCardAllowed = true;
    m_bCloudAllowed = true;
    show();
    raise();
    activateWindow();
}

// The icon shows what a click will do, not what is happening: pause true gives the play icon and
// the "continue" tooltip. True also stands for no clip running.
void UI_MsgVideo::SetPlayButton(bool pause) {
    m_bPause = pause;
    btn_play->SetState(pause ? kPlay : kPause);
    btn_play->setToolTip(pause ? Tr("Tooltips Continue") : Tr("Tooltips Pause"));
}

// Statuses 0 and 3 start the clip from new, and 2 toggles pause. Pausing leaves the status at 2
// here, so the next click comes back to the same case and resumes. Status 1, like an unknown
// value, ignores the click.
void UI_MsgVideo::OnPlayClicked() {
    switch (m_nPlayStatus) {
        case 0:
        case 3:
            PlayMsgVideo();
            break;
        case 2:
            SetPlayButton(!m_bPause);
            emit sig_MsgVodPause(kPlayerId, m_bPause);
            break;
        default:
            break;
    }
}

void UI_MsgVideo::PlayMsgVideo() {
    if (m_sIotId.isEmpty()) {
        LOG(ERROR) << "invalid m_sIotId";
        return;
    }
    // The judge methods start the clip themselves when they accept, and && stops at the first
    // acceptance, so at most one source is started. A recorder tries the card first, other devices
    // the cloud first. If a recorder's card is accepted, judgeCloud is not called; if both refuse,
    // the pane shows the cloud reason for a recorder and the card reason otherwise.
    if (IotModel::instance().IsNvr(m_sIotId)) {
        if (!judgeSD() && !judgeCloud()) {
            ShowCloudRefusal();
            return;
        }
    } else if (!judgeCloud() && !judgeSD()) {
        ShowCardRefusal();
        return;
    }
    label_4->setText(m_msg.eventLocalTime);
}

// More than a check: acceptance starts the cloud clip before returning true. A refusal is
// remembered for OnVodEmptyTips until ShowMsg resets it.
bool UI_MsgVideo::judgeCloud() {
    if (PlaybackRefusal::Cloud(m_sIotId, PlaybackRefusal::NotSupportedCheck::Skip).Refused()) {
        m_bCloudAllowed = false;
        return false;
    }
    LOG(INFO) << "UI_MsgVideo::judgeCloud accepted sIotId:" << m_sIotId;
    StartClip(true);
    return true;
}

// The card counterpart of judgeCloud, with the same side effects. It skips the offline check,
// which ShowCardRefusal asks for when it looks for the reason to display.
bool UI_MsgVideo::judgeSD() {
    if (PlaybackRefusal::Card(m_sIotId, PlaybackRefusal::OfflineCheck::Skip).Refused()) {
        m_bCardAllowed = false;
        return false;
    }
    LOG(INFO) << "UI_MsgVideo::judgeSD accepted sIotId:" << m_sIotId;
    StartClip(false);
    return true;
}

void UI_MsgVideo::StartClip(bool bCloud) {
    widget->SetIot(m_sIotId);
    // The pane must be up before the time is parsed, so that a failure below is visible in it.
    ShowPane();
    QDateTime utc = QDateTime::fromString(m_msg.eventTimeUTC, Qt::ISODate);
    if (!utc.isValid()) {
        // Without the event's time there is no clip to ask for.
        LOG(ERROR) << "UI_MsgVideo::StartClip invalid eventTimeUTC:" << m_msg.eventTimeUTC;
        widget->PlayError();
        return;
    }
    // A time without a zone suffix is parsed as local time. Setting the spec relabels it without
    // moving the clock: 2024-05-01T23:30:00 stays 23:30 but now means UTC. A string ending in Z is
    // UTC already.
    if (utc.timeSpec() == Qt::LocalTime) utc.setTimeSpec(Qt::UTC);
    // The day is the device's, not the UTC one: 23:30 UTC on 1 May is 07:30 on 2 May for a device
    // at UTC+8. The time itself is sent as the original UTC string.
    const QDate date = DeviceLocal(m_sIotId, utc).date();
    emit sig_MsgPlayVod(m_sIotId, date, bCloud, m_msg.eventTimeUTC);
    // Blocks a second request while this one is pending. SetPlayStatus enables the button again on
    // 0, 2 or 3, and so does CloseMsg.
    btn_play->setEnabled(false);
}

void UI_MsgVideo::ShowPane() {
    event_img->hide();
    widget->show();
    widget->setFixedSize(kPictureSize);
}

void UI_MsgVideo::ShowCloudRefusal() {
    ShowPane();
    // Asked again because judgeCloud returns just a bool, while the pane needs the verdict's
    // status. If the answer is no longer a refusal, there is no reason to show.
    const PlaybackRefusal::Verdict verdict =
        PlaybackRefusal::Cloud(m_sIotId, PlaybackRefusal::NotSupportedCheck::Skip);
    if (!verdict.Refused()) return;
    if (verdict.notGranted) m_bCloudAllowed = false;
    widget->SetCloudStatusStyle(verdict.status);
    PlaybackRefusal::LogNotGranted(verdict, m_sIotId);
}

void UI_MsgVideo::ShowCardRefusal() {
    using namespace PlaybackRefusal;
    ShowPane();
    // Reached for devices that are not recorders, after both sources refused. Each handled reason
    // has its own pane style; offline also passes on the time carried by the verdict.
    const Verdict verdict = Card(m_sIotId, OfflineCheck::Refuse);
    switch (verdict.reason) {
        case Reason::NotSupported:
            m_bCardAllowed = false;
            widget->SetNotSupportStyle();
            break;
        case Reason::Offline:
            widget->SetOfflineStyle(verdict.offlineTime);
            break;
        case Reason::StorageState:
            if (verdict.notGranted) m_bCardAllowed = false;
            ShowCardStatus(verdict.status);
            break;
        case Reason::DiskState:  // only a recorder has a disk, and a recorder shows the cloud reason
        case Reason::CloudState:
        case Reason::None:
            break;
    }
    LogNotGranted(verdict, m_sIotId);
}

void UI_MsgVideo::ShowCardStatus(int status) {
    ShowPane();
    widget->SetCardStatusStyle(status);
}

// The signal follows m_bMute while the icon follows the button's own state. From the starting
// state, a click emits false and turns kMuteOn into kMuteOff.
void UI_MsgVideo::OnMuteClicked() {
    m_bMute = !m_bMute;
    emit sig_MsgVodMute(kPlayerId, m_bMute);
    if (btn_mute->GetState() == kMuteOn) {
        btn_mute->SetState(kMuteOff);
        btn_mute->setToolTip(Tr("Tooltips Sound OFF"));
    } else {
        btn_mute->SetState(kMuteOn);
        btn_mute->setToolTip(Tr("Tooltips Sound ON"));
    }
}

void UI_MsgVideo::CloseMsg() {
    event_img->clear();
    m_bMute = true;
    // The player is muted as well, so that it agrees with the muted state ShowMsg sets for the
    // next message.
    emit sig_MsgVodMute(kPlayerId, true);
    btn_mute->SetState(kMuteOn);
    btn_mute->setToolTip(Tr("Tooltips Sound ON"));
    SetPlayButton(true);
    m_nPlayStatus = 0;
    hide();
    // Closing while a clip is still loading would otherwise leave the button disabled for the next
    // message.
    btn_play->setEnabled(true);
    emit sig_MsgVodStop(kPlayerId);
    widget->StopView();
}

// Names the source that came back empty, using the same order of preference as PlayMsgVideo. For a
// camera whose cloud was refused but whose card was accepted, m_bCloudAllowed is false and the
// card notice appears. For a recorder the card flag is looked at first.
void UI_MsgVideo::OnVodEmptyTips() {
    if (IotModel::instance().IsNvr(m_sIotId)) {
        // With both flags false the style is left as it was, and the notice is still shown below.
        if (m_bCardAllowed || m_bCloudAllowed) {
            const int style = m_bCardAllowed ? UI_VodEmpty::_HDDEmpty : UI_VodEmpty::_CloudEmpty;
            LOG(INFO) << "UI_MsgVideo::OnVodEmptyTips style:" << style;
            m_VodEmpty->SetEmptyStyle(style);
        }
    } else if (m_bCloudAllowed) {
        LOG(INFO) << "UI_MsgVideo::OnVodEmptyTips _CloudEmpty";
        m_VodEmpty->SetEmptyStyle(UI_VodEmpty::_CloudEmpty);
    } else {
        LOG(INFO) << "UI_MsgVideo::OnVodEmptyTips _SDEmpty";
        m_VodEmpty->SetEmptyStyle(UI_VodEmpty::_SDEmpty);
    }
    m_VodEmpty->show();
    m_VodEmpty->raise();
}

void UI_MsgVideo::SetPlayStatus(QString sIotId, int status) {
    // Reports for another device are dropped, so they cannot change this dialog's buttons.
    if (sIotId != m_sIotId) return;
    // Stored before the switch because OnPlayClicked decides by it, even for a value that leaves
    // the buttons alone.
    m_nPlayStatus = status;
    switch (status) {
        case 1:
            btn_play->setEnabled(false);
            break;
        case 2:
            btn_play->setEnabled(true);
            // Playback is running, so the button offers pause; this also clears a pause left from
            // before.
            SetPlayButton(false);
            break;
        case 0:
        case 3:
            btn_play->setEnabled(true);
            // With no clip running, the button offers play, and the next click requests the clip
            // afresh.
            SetPlayButton(true);
            break;
        default:
            break;
    }
}

void UI_MsgVideo::MsgVodCompletion() { widget->VodCompletion(); }

// Matched by device alone; the player id is not compared. The completion, first-frame and error
// calls carry no device, so they go straight to the pane.
void UI_MsgVideo::MsgVodEmpty(int nPlayId, QString sIotId) {
    Q_UNUSED(nPlayId);
    if (sIotId == m_sIotId) widget->VodEmpty();
}

void UI_MsgVideo::MsgVodFirstFrameArrived() { widget->FirstFrameArrived(); }

void UI_MsgVideo::MsgVodPlayError() { widget->PlayError(); }

/*
 * Joins the menu bar, the device tree and four stacked pages, and stands between them and the
 * business objects: requests of the children leave as the window's own signals, and results come
 * back through slots that hand them to the page concerned. m_nPage decides which page receives
 * device lists, clicks and drops, while the remembered device ids let the tree mark be restored
 * after a page switch. Page change, close and logout interrupt recordings before pages are
 * cleared. The last part gives the frameless window its moving, border resizing, full screen and
 * keys.
 */
#include "UI/MainWindow/UI_MainDlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "Common/ConfigMgr.h"
#include "Common/EventMsgModel.h"
#include "Common/IotModel.h"
#include "Common/Log.h"
#include "Common/Translate.h"
#include "UI/Common/EndProcess.h"
#include "UI/MainWindow/DeviceTree/UI_Equipment.h"
#include "UI/MainWindow/DisplayWidget/DeviceManage/UI_DeviceManageStackWidget.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgStackWidget.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_PlaybackStackWidget.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveStackWidget.h"
#include "UI/MainWindow/PersonalCenter/UI_ForceLogout.h"
#include "UI/MainWindow/PersonalCenter/UI_PersonalCenter.h"
#include "UI/MainWindow/UI_MenuBar.h"

namespace {

// Players are numbered from 0, so logout stops players 0 and 1.
constexpr int kVodPlayerCount = 2;
// Compared with the device status from IotModel before a double click may start live play.
constexpr int kOfflineStatus = 3;
// Where the personal centre opens relative to the menu button's top-left corner.
constexpr int kPersonalCenterDx = -51;
constexpr int kPersonalCenterDy = 40;

}  // namespace

// The order matters: InitUi works on the pages made by BuildForm, and ConnectSignals needs the
// personal centre and the force-logout dialog that InitUi creates.
UI_MainDlg::UI_MainDlg(QWidget* parent) : QWidget(parent) {
    BuildForm();
    m_sLiveIotId.clear();
    m_sPlaybackIotId.clear();
    m_sMsgIotId.clear();
    m_sDeviceManageIotId.clear();
    InitUi();
    ConnectSignals();
}

// The personal centre and the force-logout dialog live until the process ends.
UI_MainDlg::~UI_MainDlg() = default;

// Hands out the stored function by reference, so assigning to the result replaces what EndNow and
// slot_CloseWindow call as their last step.
std::function<void(int)>& UI_MainDlg::EndProcess() { return EndProcessHook(); }

void UI_MainDlg::BuildForm() {
    setObjectName(QStringLiteral("UI_MainDlg"));
    resize(1600, 900);
    setMinimumSize(1440, 900);
    setWindowTitle(QStringLiteral("Form"));

    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);

    widget_MenuBar = new UI_MenuBar(this);
    widget_MenuBar->setObjectName(QStringLiteral("widget_MenuBar"));
    widget_MenuBar->setMinimumHeight(51);
    // The menu bar spans both columns, while the row with the tree and the pages is placed in
    // column 1 below it.
    gridLayout->addWidget(widget_MenuBar, 0, 0, 1, 2);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(18);
    horizontalLayout->setContentsMargins(18, 18, 18, 18);
    widget_Equipment = new UI_Equipment(this);
    widget_Equipment->setObjectName(QStringLiteral("widget_Equipment"));
    widget_Equipment->setFixedWidth(208);
    horizontalLayout->addWidget(widget_Equipment);

    m_stackedWidget = new QStackedWidget(this);
    m_stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    // The pages are made without a parent; addWidget below gives them to the stack, which then
    // owns them.
    swidget_Live = new UI_LiveStackWidget();
    swidget_Live->setObjectName(QStringLiteral("swidget_Live"));
    swidget_Playback = new UI_PlaybackStackWidget();
    swidget_Playback->setObjectName(QStringLiteral("swidget_Playback"));
    swidget_Message = new UI_MsgStackWidget();
    swidget_Message->setObjectName(QStringLiteral("swidget_Message"));
    swidget_DeviceManage = new UI_DeviceManageStackWidget();
    swidget_DeviceManage->setObjectName(QStringLiteral("swidget_DeviceManage"));
    // The DisplayWidget values are used directly as indexes of this stack, so the pages must be
    // added in the order of those values. A new page in the middle would shift the ones after it.
    m_stackedWidget->addWidget(swidget_Live);
    m_stackedWidget->addWidget(swidget_Playback);
    m_stackedWidget->addWidget(swidget_Message);
    m_stackedWidget->addWidget(swidget_DeviceManage);
    // Not the page the user starts with: InitUi selects the live page before the constructor
    // returns.
    m_stackedWidget->setCurrentIndex(DisplayWidget_Message);
    horizontalLayout->addWidget(m_stackedWidget);
    gridLayout->addLayout(horizontalLayout, 1, 1);
}

void UI_MainDlg::InitUi() {
    setWindowFlags(Qt::FramelessWindowHint);
    setWindowTitle(ProgramTitle());

    // Both are windows of their own without a parent, so closing or hiding the main window does
    // not take them along. slot_CloseWindow and slot_Logout therefore close the personal centre
    // themselves.
    m_pPersonalCenter = new UI_PersonalCenter();
    m_pForceLogout = new UI_ForceLogout();

    m_stackedWidget->setCurrentIndex(DisplayWidget_Live);
    m_bDragging = false;
    m_bFullScreen = false;
    m_windowPosAtPress = QPoint(0, 0);
    m_cursorAtPress = QPoint(0, 0);
    m_cursorNow = QPoint(0, 0);

    // The stored setting is handed to both video pages at start; later changes reach the same two
    // pages through sig_CheckState.
    const bool autoPause = ConfigMgr::instance().GetVideoAutoPause();
    swidget_Live->SetVideoAutoPause(autoPause);
    swidget_Playback->SetAutoPause(autoPause);

    m_stackedWidget->setStyleSheet(QStringLiteral("border:none;"));
    // A plain QWidget subclass needs this attribute to paint the background and border of its
    // style sheet.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background-color:#000000;border:1px solid #333333;border-radius:2px;"));
}

// Wires the children to the window once. Connections that go signal to signal only pass a request
// outwards; the ones with a slot or lambda also change state, pick a page or split a request
// first.
void UI_MainDlg::ConnectSignals() {
    UI_MenuBar* menu = widget_MenuBar;
    UI_Equipment* tree = widget_Equipment;
    UI_LiveStackWidget* live = swidget_Live;
    UI_PlaybackStackWidget* playback = swidget_Playback;
    UI_MsgStackWidget* msg = swidget_Message;
    UI_DeviceManageStackWidget* devices = swidget_DeviceManage;
    UI_PersonalCenter* centre = m_pPersonalCenter;

    connect(menu, &UI_MenuBar::sig_Minimized, this, &UI_MainDlg::slot_Minimized);
    connect(menu, &UI_MenuBar::sig_Maximized, this, &UI_MainDlg::slot_Maximized);
    connect(menu, &UI_MenuBar::sig_Close, this, &UI_MainDlg::slot_CloseWindow);
    connect(menu, &UI_MenuBar::sig_ShowPersonalCenter, this, &UI_MainDlg::OnShowPersonalCenter);
    // The live recording is interrupted before the request goes out.
    connect(menu, &UI_MenuBar::sig_GetUserInfo, this, [this, live] {
        live->InterruptRecord();
        emit sig_GetUserInfo();
    });
    connect(menu, &UI_MenuBar::sig_JudgeToken, this, &UI_MainDlg::sig_JudgeToken);
    // Direct connections run in the order they were made, so the window has finished its page
    // switch, with m_nPage updated, before the tree gets the same signal on the next line.
    connect(menu, &UI_MenuBar::sig_ChangeDisplay, this, &UI_MainDlg::slot_ChangeDisplay);
    connect(menu, &UI_MenuBar::sig_ChangeDisplay, tree, &UI_Equipment::slot_ChangeDisplay);
    connect(centre, &UI_PersonalCenter::sig_ChangeLanguage, this, &UI_MainDlg::sig_ChangeLanguage);
    connect(centre, &UI_PersonalCenter::sig_CheckState, this, [live, playback](bool bChecked) {
        live->SetVideoAutoPause(bChecked);
        playback->SetAutoPause(bChecked);
    });
    connect(menu, &UI_MenuBar::sig_ContactUs, this, &UI_MainDlg::sig_ContactUs);
    connect(menu, &UI_MenuBar::sig_ChangeUserNickName, this,
            [this](std::string strNickName) { emit sig_ChangeUserNickName(strNickName); });
    connect(menu, &UI_MenuBar::sig_ChangeUserPhoto, this,
            [this](std::string strPhotoPath) { emit sig_ChangeUserPhoto(strPhotoPath); });

    connect(tree, &UI_Equipment::sig_TreeDoubleClick, this, &UI_MainDlg::OnTreeDoubleClick);
    connect(tree, &UI_Equipment::sig_Refresh, this, &UI_MainDlg::sig_Refresh);
    // The tree sends this whatever page is open; m_nPage is read when the signal arrives, and
    // requests from other pages are dropped.
    connect(tree, &UI_Equipment::sig_ShowDevInfoCard, this, [this, devices](QString sIotId) {
        if (m_nPage == DisplayWidget_DeviceManage) devices->ShowDevInfoCard(sIotId);
    });
    connect(tree, &UI_Equipment::sig_DragList, this, &UI_MainDlg::OnDragList);

    connect(live, &UI_LiveStackWidget::sig_LiveStartPlay, this, &UI_MainDlg::sig_LiveStartPlay);
    connect(live, &UI_LiveStackWidget::sig_LiveStopPlay, this, &UI_MainDlg::sig_LiveStopPlay);
    connect(live, &UI_LiveStackWidget::sig_Photo, this, &UI_MainDlg::sig_Photo);
    connect(live, &UI_LiveStackWidget::sig_Record, this, &UI_MainDlg::sig_Record);
    connect(live, &UI_LiveStackWidget::sig_InterCom, this, &UI_MainDlg::sig_InterCom);
    connect(live, &UI_LiveStackWidget::sig_SoundOff, this, &UI_MainDlg::sig_SoundOff);
    connect(live, &UI_LiveStackWidget::sig_AdjustPTZWidth, this, &UI_MainDlg::OnAdjustPtzWidth);
    connect(live, &UI_LiveStackWidget::sig_OneClickMasking, this, &UI_MainDlg::sig_OneClickMasking);
    connect(live, &UI_LiveStackWidget::sig_OneKeyAlarm, this, &UI_MainDlg::sig_OneKeyAlarm);
    connect(live, &UI_LiveStackWidget::sig_PTZCalibrate, this, &UI_MainDlg::sig_PTZCalibrate);
    connect(live, &UI_LiveStackWidget::sig_PTZControl, this, &UI_MainDlg::sig_PTZControl);
    connect(live, &UI_LiveStackWidget::sig_SelLiveView, this, &UI_MainDlg::sig_SelLiveView);
    connect(live, &UI_LiveStackWidget::sig_FullScreen, this, &UI_MainDlg::OnFullScreen);
    connect(live, &UI_LiveStackWidget::sig_SendLiveFocusIot, this, &UI_MainDlg::OnSendLiveFocusIot);
    connect(live, &UI_LiveStackWidget::sig_ChangeResolution, this, &UI_MainDlg::sig_ChangeResolution);
    connect(live, &UI_LiveStackWidget::sig_GetSingleIotInfo, this, &UI_MainDlg::sig_GetSingleIotInfo);

    // The page has one request for both kinds of storage, while the outside has one signal for
    // each. The answers come back through slot_CloudMonthRecord and slot_SDMonthRecord, which turn
    // the choice into a flag again.
    connect(playback, &UI_PlaybackStackWidget::sig_QueryMonthRecord, this,
            [this](QString sIotId, QString sMonth, bool bCloud) {
                if (bCloud) {
                    emit sig_QueryCloudMonthRecord(sIotId, sMonth);
                } else {
                    emit sig_QuerySDMonthRecord(sIotId, sMonth);
                }
            });
    // Split by storage in the same way as the month query above.
    connect(playback, &UI_PlaybackStackWidget::sig_PlayVod, this,
            [this](QString sIotId, QDate date, bool bCloud) {
                if (bCloud) {
                    emit sig_PlayCloudVod(sIotId, date);
                } else {
                    emit sig_PlaySDVod(sIotId, date);
                }
            });
    connect(playback, &UI_PlaybackStackWidget::sig_StopVod, this, &UI_MainDlg::sig_StopVod);
    connect(playback, &UI_PlaybackStackWidget::sig_VodSeekTo, this, &UI_MainDlg::sig_VodSeekTo);
    connect(playback, &UI_PlaybackStackWidget::sig_VodSetSpeed, this, &UI_MainDlg::sig_VodSetSpeed);
    // Connected after the relay above, so the speed change goes out before the mute. A speed of
    // 2.0 differs from 1.0 by 1.0 and mutes the player; at exactly 1.0 the difference is 0 and no
    // mute signal is sent from here.
    connect(playback, &UI_PlaybackStackWidget::sig_VodSetSpeed, this, [this](int nPlayId, float speed) {
        // Sound only at normal speed.
        if (std::fabs(speed - 1.0f) >= std::numeric_limits<float>::epsilon()) emit sig_VodMute(nPlayId, true);
    });
    connect(playback, &UI_PlaybackStackWidget::sig_VodPause, this, &UI_MainDlg::sig_VodPause);
    connect(playback, &UI_PlaybackStackWidget::sig_VodMute, this, &UI_MainDlg::sig_VodMute);
    connect(playback, &UI_PlaybackStackWidget::sig_VodSnapShot, this, &UI_MainDlg::sig_VodSnapShot);
    connect(playback, &UI_PlaybackStackWidget::sig_VodRecorder, this, &UI_MainDlg::sig_VodRecorder);
    connect(playback, &UI_PlaybackStackWidget::sig_FullScreen, this, &UI_MainDlg::OnFullScreen);

    connect(msg, &UI_MsgStackWidget::sig_QueryEventMsg, this, &UI_MainDlg::sig_QueryEventMsg);
    connect(msg, &UI_MsgStackWidget::sig_ReadMsg, this, &UI_MainDlg::sig_ReadMsg);
    connect(msg, &UI_MsgStackWidget::sig_DeleteMsg, this, &UI_MainDlg::sig_DeleteMsg);
    // Works like sig_PlayVod, but also carries sDevTime, so the receiver knows the time of the
    // message within the day.
    connect(msg, &UI_MsgStackWidget::sig_MsgPlayVod, this,
            [this](QString sIotId, QDate date, bool bCloud, QString sDevTime) {
                if (bCloud) {
                    emit sig_MsgPlayCloudVod(sIotId, date, sDevTime);
                } else {
                    emit sig_MsgPlaySDVod(sIotId, date, sDevTime);
                }
            });
    connect(msg, &UI_MsgStackWidget::sig_MsgVodMute, this, &UI_MainDlg::sig_MsgVodMute);
    connect(msg, &UI_MsgStackWidget::sig_MsgVodPause, this, &UI_MainDlg::sig_MsgVodPause);
    connect(msg, &UI_MsgStackWidget::sig_MsgVodStop, this, &UI_MainDlg::sig_MsgVodStop);

    connect(devices, &UI_DeviceManageStackWidget::sig_RebootDevice, this, &UI_MainDlg::sig_RebootDevice);
    connect(devices, &UI_DeviceManageStackWidget::sig_ReqIotPro, this, &UI_MainDlg::sig_ReqIotPro);

    connect(centre, &UI_PersonalCenter::sig_Logout, this, &UI_MainDlg::slot_Logout);
    // Queued, so the force-logout dialog opens from the event loop after the emitting code has
    // returned, not in the middle of it.
    connect(centre, &UI_PersonalCenter::sig_TokenFailLogout, this, &UI_MainDlg::slot_ForceLogout,
            Qt::QueuedConnection);
    connect(m_pForceLogout, &UI_ForceLogout::sig_Logout, this, &UI_MainDlg::slot_Logout);
    // Recordings are finished before the cloud is told that the terminal signs out.
    connect(centre, &UI_PersonalCenter::sig_LogoutStarted, this, &UI_MainDlg::StopMediaForLogout);
    connect(m_pForceLogout, &UI_ForceLogout::sig_LogoutStarted, this, &UI_MainDlg::StopMediaForLogout);
}

// ---------------------------------------------------------------------------------------------------
// Operations of the composition root

void UI_MainDlg::ClearLastPlay() { swidget_Live->ClearRememberPlay(); }

void UI_MainDlg::ArmForceLogout() {
    if (m_pForceLogout) m_pForceLogout->SetEnableShow();
}

// Empties the tree alone; IotModel and the pages keep what they have.
void UI_MainDlg::ClearDeviceTree() { widget_Equipment->UpdateDeviceTree(QVector<DeviceTree_t>()); }

// The tree takes each new list, but of the pages only the open one is updated. A page opened later
// catches up through the sig_Refresh that slot_ChangeDisplay sends. The message page takes no
// list, and the live page is merely told that there is a new one.
void UI_MainDlg::SetDeviceList(QVector<DeviceTree_t> list) {
    widget_Equipment->UpdateDeviceTree(list);
    switch (m_nPage) {
        case DisplayWidget_Live:
            swidget_Live->UpdateDeviceList();
            break;
        case DisplayWidget_Playback:
            swidget_Playback->RefreshVod(list);
            break;
        case DisplayWidget_DeviceManage:
            // The list has to be in place before the page shown from it is drawn again.
            swidget_DeviceManage->SetDeviceList(list);
            swidget_DeviceManage->ShowCurPage();
            break;
        default:
            break;
    }
}

void UI_MainDlg::ContinueLastPlay(QVector<DeviceTree_t> list) { swidget_Live->ContinuePlay(list); }

void UI_MainDlg::SetUserInfo(AccountInfo_t info) { widget_MenuBar->SetUserInfo(info); }

// Of the two video pages only the live one is told about the network; OnNetworkBack is the
// counterpart.
void UI_MainDlg::OnNetworkLost() { swidget_Live->InterruptRecord(); }

void UI_MainDlg::OnNetworkBack() { swidget_Live->NetworkReconnected(); }

// ---------------------------------------------------------------------------------------------------
// Page switch, window state, close and logout

void UI_MainDlg::slot_ChangeDisplay(DisplayWidgetStyle style) {
    const int page = style;
    // Choosing the open page again interrupts nothing and asks for no refresh. Close and logout
    // rely on this too when they switch to a live page that is already open.
    if (page == m_nPage) return;
    // Recordings and intercom are interrupted for both video pages, whichever is being left, and
    // while the old page is still on screen.
    swidget_Live->InterruptRecord();
    swidget_Live->InterruptIntercom();
    swidget_Playback->InterruptRecord();
    switch (page) {
        case DisplayWidget_Live:
            m_stackedWidget->setCurrentIndex(DisplayWidget_Live);
            // The tree's live mark and playback mark exclude each other: entering one page clears
            // the other's mark with an empty id and puts back the page's own remembered device.
            widget_Equipment->UpdateCurPlaybackIot(QString());
            widget_Equipment->UpdateLiveFocusIot(m_sLiveIotId);
            break;
        case DisplayWidget_Playback:
            m_stackedWidget->setCurrentIndex(DisplayWidget_Playback);
            // Live sound is turned off on entering a page other than live. The id is empty if no
            // live device has had the focus yet.
            emit sig_LiveMutePure(m_sLiveIotId, true);
            widget_Equipment->UpdateLiveFocusIot(QString());
            widget_Equipment->UpdateCurPlaybackIot(m_sPlaybackIotId);
            break;
        case DisplayWidget_Message:
            m_stackedWidget->setCurrentIndex(DisplayWidget_Message);
            emit sig_LiveMutePure(m_sLiveIotId, true);
            // The list is refreshed on each entry to the page.
            swidget_Message->RefreshMsgList();
            widget_Equipment->UpdateLiveFocusIot(QString());
            widget_Equipment->UpdateCurMsgIot(m_sMsgIotId);
            break;
        case DisplayWidget_DeviceManage:
            m_stackedWidget->setCurrentIndex(DisplayWidget_DeviceManage);
            emit sig_LiveMutePure(m_sLiveIotId, true);
            widget_Equipment->UpdateLiveFocusIot(QString());
            // Unlike the other pages, this one starts without a chosen device each time it is
            // entered.
            m_sDeviceManageIotId.clear();
            break;
        default:
            break;
    }
    // Relies on the page values being consecutive from live to device management. A value outside
    // that range matched no case above and asks for no new device list.
    if (page >= DisplayWidget_Live && page <= DisplayWidget_DeviceManage) emit sig_Refresh();
    // m_nPage still names the page being left here, which is what this test needs; assigning the
    // new page any earlier would clear playback on entering it instead of on leaving.
    if (m_nPage == DisplayWidget_Playback) swidget_Playback->ClearPlayback();
    m_nPage = page;
}

void UI_MainDlg::slot_Minimized() { showMinimized(); }

// Also called for a double click on the drag strip. The live page learns the new state before the
// window changes size, and a new device list is requested afterwards.
void UI_MainDlg::slot_Maximized(bool bMax) {
    swidget_Live->SetMaximized(bMax);
    if (bMax) {
        showMaximized();
    } else {
        showNormal();
    }
    emit sig_Refresh();
}

// Shared by close and logout. Both first switch to the live page and empty the tree, so the pages
// are reset with no devices left to choose.
void UI_MainDlg::ResetPages() {
    swidget_Live->ResetLive();
    swidget_Playback->ResetPlayback();
    swidget_Message->ResetMsgPage();
    swidget_DeviceManage->ClearDevices();
    widget_MenuBar->ResetUserInfo();
}

// The short way out, for Alt+F4 and for a close by the window system: recordings are finished,
// then the marks are written, then the process ends. No page is reset. If the stored end function
// returns, the caller simply goes on.
void UI_MainDlg::EndNow() {
    emit sig_StopLocalRecordings();
    EventMsgModel::instance().Flush();  // the message marks are on disk before the process ends
    EndProcess()(0);
}

// The close button's full sequence: finish recordings, silence timers, return to an empty live
// page, then close and end the process. The order keeps later steps from working on pages that are
// already cleared.
void UI_MainDlg::slot_CloseWindow() {
    if (m_nPage == DisplayWidget_Live) {
        swidget_Live->InterruptRecord();
    } else if (m_nPage == DisplayWidget_Playback) {
        swidget_Playback->InterruptRecord();
    }
    // A local recording is finished before the process ends, whatever page records it.
    emit sig_StopLocalRecordings();
    // The search covers the whole tree of children, so timers inside the pages stop as well and
    // none of them fires during processEvents below. The dialogs made without a parent are not
    // reached.
    for (QTimer* timer : findChildren<QTimer*>()) timer->stop();
    // Events already waiting, such as queued slot calls, are delivered now while the pages still
    // have their data.
    QCoreApplication::processEvents();
    widget_MenuBar->SetTabStyle(DisplayWidget_Live);
    // If playback was open, this switch also clears it; from the live page it returns at once.
    slot_ChangeDisplay(DisplayWidget_Live);
    m_pPersonalCenter->close();
    widget_Equipment->UpdateDeviceTree(QVector<DeviceTree_t>());
    ResetPages();
    // Must be set before close(), which calls closeEvent directly; without it closeEvent would
    // take this for a close from outside and run EndNow.
    m_bClosing = true;
    close();
    EventMsgModel::instance().Flush();  // the message marks are on disk before the process ends
    EndProcess()(0);
}

// Does not look at the current page, so media started on a page that is no longer open stop too.
// It runs when a dialog starts a logout and again in slot_Logout, so the receivers can get the
// same stop twice.
void UI_MainDlg::StopMediaForLogout() {
    swidget_Live->InterruptRecord();
    swidget_Live->InterruptIntercom();
    swidget_Playback->InterruptRecord();
    emit sig_StopLocalRecordings();
    // The live panes are told to stop by the live page's reset (ResetPages).
    for (int player = 0; player < kVodPlayerCount; ++player) emit sig_StopVod(player);
    // The message page's player has its own stop signal and is not among the players counted in
    // the loop.
    emit sig_MsgVodStop(0);
}

// Takes the window back to the state of a fresh start without ending the process: media first,
// then page and tree, then the shared models, the pages and the remembered ids.
void UI_MainDlg::slot_Logout() {
    hide();
    widget_MenuBar->SetTabStyle(DisplayWidget_Live);
    // Nothing of the signed-out account keeps recording or playing once its pages are reset.
    StopMediaForLogout();
    slot_ChangeDisplay(DisplayWidget_Live);
    m_pPersonalCenter->close();
    // slot_ChangeDisplay does not pass the switch on to the tree. The tree normally hears of it
    // from the menu bar's signal, so it is told directly here.
    widget_Equipment->slot_ChangeDisplay(DisplayWidget_Live);
    widget_Equipment->UpdateDeviceTree(QVector<DeviceTree_t>());
    // The models are shared by the whole process and outlive the login; left filled, they would
    // show one account's devices and messages to the next.
    IotModel::instance().ClearDeviceList();
    EventMsgModel::instance().ClearAll();
    ResetPages();
    // The pages' chosen devices were the signed-out account's.
    m_sLiveIotId.clear();
    m_sPlaybackIotId.clear();
    m_sMsgIotId.clear();
    m_sDeviceManageIotId.clear();
    // Sent last, so that whoever handles it finds the window hidden and its data cleared.
    emit sig_Logout();
}

void UI_MainDlg::slot_RebootResult(QString sIotId, bool bSuccess) {
    swidget_DeviceManage->RebootResult(sIotId, bSuccess);
}

// Reached through a queued connection when the token fails. The user info editor is hidden as
// well, so it does not stay open beside the dialog.
void UI_MainDlg::slot_ForceLogout() {
    m_pForceLogout->ShowOnce();
    widget_MenuBar->HideEditUserInfo();
}

// ---------------------------------------------------------------------------------------------------
// Handlers of the child widgets' requests

void UI_MainDlg::OnShowPersonalCenter() {
    // Both recorders are interrupted whether the click opens the personal centre or closes it.
    swidget_Live->InterruptRecord();
    swidget_Playback->InterruptRecord();
    if (m_pPersonalCenter->isHidden()) {
        // The position is read on each opening, because the main window may have moved since. With
        // the button at (1500, 20) the personal centre opens at (1449, 60).
        const QPoint p = widget_MenuBar->GetPersonalCenterPos();
        m_pPersonalCenter->move(p.x() + kPersonalCenterDx, p.y() + kPersonalCenterDy);
        m_pPersonalCenter->show();
    } else {
        m_pPersonalCenter->hide();
    }
}

// The window stays hidden while a page shows its video full screen and returns when the page
// reports the end. The flag keeps F11 from starting full screen a second time.
void UI_MainDlg::OnFullScreen(bool bFull) {
    if (bFull) {
        hide();
        m_bFullScreen = true;
    } else {
        show();
        m_bFullScreen = false;
    }
}

// What a double click means depends on the open page: play live, choose a recording source or
// query messages. The device management page ignores it.
void UI_MainDlg::OnTreeDoubleClick(const QString& sIotId) {
    switch (m_nPage) {
        case DisplayWidget_Live:
            // The status is looked up at the moment of the click, so a device that has just gone
            // offline is refused.
            if (IotModel::instance().GetDeviceInfo(sIotId).status == kOfflineStatus) {
                LOG(INFO) << "no offline device in live";
                return;
            }
            swidget_Live->PlayIot(sIotId);
            break;
        case DisplayWidget_Playback:
            swidget_Playback->SelectIot(sIotId);
            widget_Equipment->UpdateCurPlaybackIot(sIotId);
            // Remembered so that slot_ChangeDisplay can mark the same device when the user returns
            // to this page.
            m_sPlaybackIotId = sIotId;
            break;
        case DisplayWidget_Message:
            swidget_Message->QueryEventMsg(sIotId);
            widget_Equipment->UpdateCurMsgIot(sIotId);
            m_sMsgIotId = sIotId;
            break;
        default:
            break;
    }
}

// A click or drop on an offline camera comes with an empty online list: routine, so not an error.
void UI_MainDlg::OnDragList(const QPoint& pos, const QStringList& list, const QStringList& fullList) {
    Q_UNUSED(pos);
    switch (m_nPage) {
        case DisplayWidget_Live:
            // Live play uses only the online devices, so with none of them there is nothing to
            // start.
            if (list.isEmpty()) {
                LOG(INFO) << "invalid list size";
                return;
            }
            swidget_Live->DragList(list);
            break;
        case DisplayWidget_Playback:
            // Playback gets the full list before the check below. A drop with an empty online list
            // still reaches the page, but the tree mark and the remembered device stay as they
            // were.
            swidget_Playback->DragListToPlayback(fullList);
            if (list.isEmpty()) {
                LOG(INFO) << "invalid list size";
                return;
            }
            m_sPlaybackIotId = list.first();
            widget_Equipment->UpdateCurPlaybackIot(m_sPlaybackIotId);
            break;
        case DisplayWidget_DeviceManage: {
            if (list.isEmpty()) {
                LOG(INFO) << "invalid list size";
                return;
            }
            // Only the first device of the list counts on this page.
            m_sDeviceManageIotId = list.first();
            // For a channel "c1" whose parentIotId is "r1", the remembered and marked device
            // becomes "r1"; a device without a parent keeps its own id.
            const Iot_DeviceInfo device = IotModel::instance().GetDeviceInfo(m_sDeviceManageIotId);
            // A recorder channel selects its recorder.
            if (!device.parentIotId.isEmpty()) m_sDeviceManageIotId = device.parentIotId;
            widget_Equipment->UpdateCurDeviceIot(m_sDeviceManageIotId);
            break;
        }
        default:
            break;
    }
}

void UI_MainDlg::OnSendLiveFocusIot(const QString& sIotId) {
    // The remembered id serves two purposes later: slot_ChangeDisplay mutes this device on leaving
    // the live page and marks it again on coming back.
    widget_Equipment->UpdateLiveFocusIot(sIotId);
    m_sLiveIotId = sIotId;
}

// A replaceable source for the screen width. While it is empty, OnAdjustPtzWidth asks the real
// screen. The static object is shared by all callers, and assigning through the reference sets it.
std::function<int(const QWidget*)>& UI_MainDlg::AvailableWidth() {
    static std::function<int(const QWidget*)> width;
    return width;
}

// Opening widens the window and records by how much; closing takes back exactly that amount, which
// can be less than the panel's width.
void UI_MainDlg::OnAdjustPtzWidth(bool bOpen) {
    if (!bOpen) {
        // The window may have been made narrower while the panel was open, so the result is held
        // at the minimum width.
        resize(std::max(minimumWidth(), width() - m_nPtzWidthAdded), height());
        // With the amount back at zero, closing once more leaves the width alone.
        m_nPtzWidthAdded = 0;
        return;
    }
    // The window grows by the panel's width as far as the screen has room; beyond that the panel takes
    // its room from the video beside it.
    int screenWidth = width() + kPtzPanelWidth;
    // If there is neither a replacement nor a known screen, the starting value above leaves room
    // for the whole panel.
    if (AvailableWidth()) {
        screenWidth = AvailableWidth()(this);
    } else if (const QScreen* s = screen()) {
        screenWidth = s->availableGeometry().width();
    }
    // On a screen 1920 wide, a window of 1600 has 320 left and grows by the smaller of 320 and the
    // panel width. At 1920 it does not grow, and a window wider than the screen gives a negative
    // rest, which becomes 0.
    m_nPtzWidthAdded = std::max(0, std::min(kPtzPanelWidth, screenWidth - width()));
    resize(width() + m_nPtzWidthAdded, height());
}

// ---------------------------------------------------------------------------------------------------
// Results of the business objects

void UI_MainDlg::slot_RefreshEventMsgPage(QString sIotId) { swidget_Message->SetMsgIot(sIotId); }

void UI_MainDlg::slot_ShowHeadPortrait(QString photopath) { widget_MenuBar->ShowHeadPortrait(photopath); }

// The tree shows the status on every page, whereas only the open video page is told; the message
// and device pages get nothing from here.
void UI_MainDlg::slot_UpdateIotStatus(QString sIotId, int nStatus, qlonglong nTime) {
    widget_Equipment->UpdateIotStatus(sIotId, nStatus);
    if (m_nPage == DisplayWidget_Live) {
        swidget_Live->UpdateIotStatus(sIotId, nStatus, nTime);
    } else if (m_nPage == DisplayWidget_Playback) {
        swidget_Playback->SetUpdateIotStatus(sIotId, nStatus, nTime);
    }
}

void UI_MainDlg::slot_IotPermissionChanged(QString sIotId) { widget_Equipment->UpdateIotPermission(sIotId); }

void UI_MainDlg::slot_LivePlayStatus(QString sIotId, int nPlayStatus) {
    // Passed on without a look at m_nPage, so the live page keeps its panes up to date while
    // another page is in front. The other plain live results below work the same way.
    swidget_Live->LivePlayStatus(sIotId, nPlayStatus);
}

void UI_MainDlg::slot_LivePlayError(int nPlayId, int code, int subCode, QString message) {
    swidget_Live->LivePlayError(nPlayId, code, subCode, message);
}

void UI_MainDlg::slot_LivePhotoStatus(QString sIotId, int nStatus, QString sSnapShotFile) {
    swidget_Live->LivePhotoStatus(sIotId, nStatus, sSnapShotFile);
}

void UI_MainDlg::slot_LiveRecordStatus(QString sIotId, int nStatus, QString sRecordFile, long RecordTime) {
    swidget_Live->LiveRecordStatus(sIotId, nStatus, sRecordFile, RecordTime);
}

void UI_MainDlg::slot_LiveMuteStatus(QString sIotId, bool bMute) {
    swidget_Live->LiveMuteStatus(sIotId, bMute);
}

void UI_MainDlg::slot_LiveInterComStatus(QString sIotId, int nStatus) {
    swidget_Live->LiveInterComStatus(sIotId, nStatus);
}

void UI_MainDlg::slot_LiveInterComError(QString sIotId, int errorCode, QString sErrorMsg) {
    swidget_Live->LiveInterComError(sIotId, errorCode, sErrorMsg);
}

void UI_MainDlg::slot_LiveStreamTypeStatus(QString sIotId, int nStreamType) {
    swidget_Live->LiveStreamTypeStatus(sIotId, nStreamType);
}

void UI_MainDlg::slot_PTZStatus(QString sIotId, int ptzStatus, qlonglong nTime) {
    // A reached limit matters only while the user is steering the camera, so it is dropped when
    // another page is open.
    if (m_nPage == DisplayWidget_Live) swidget_Live->PtzLimitReached(sIotId, ptzStatus, nTime);
}

void UI_MainDlg::slot_PtzSpeedStatus(QString sIotId, int ptzSpeed, qlonglong nTime) {
    // Forwarded from any page, unlike the limit above.
    swidget_Live->PtzSpeedStatus(sIotId, ptzSpeed, nTime);
}

void UI_MainDlg::slot_OneClickMaskingStatus(QString sIotId, int nOneClickMasking, qlonglong nTime) {
    swidget_Live->OneClickMaskingStatus(sIotId, nOneClickMasking, nTime);
}

// The count goes to whichever video page is open and is dropped on the other two pages.
void UI_MainDlg::slot_RemainConnNumStatus(QString sIotId, int nRemainConnNum, qlonglong nTime) {
    if (m_nPage == DisplayWidget_Live) {
        swidget_Live->RemainConnNumStatus(sIotId, nRemainConnNum, nTime);
    } else if (m_nPage == DisplayWidget_Playback) {
        swidget_Playback->SetRemainConnNum(sIotId, nRemainConnNum, nTime);
    }
}

void UI_MainDlg::slot_LiveFirstFrameArrived(int nPlayId) { swidget_Live->LiveFirstFrameArrived(nPlayId); }

void UI_MainDlg::slot_LiveReConn(int nPlayId) { Q_UNUSED(nPlayId); }

void UI_MainDlg::slot_GetSingleIotInfoReady(QString sIotId) { Q_UNUSED(sIotId); }

void UI_MainDlg::slot_CloudMonthRecord(QString sIotId, QString sMonth, QString sRecordFlags) {
    // The last argument tells the page which storage the flags belong to: true for cloud here,
    // false for the SD card below.
    swidget_Playback->SetMonthRecord(sIotId, sMonth, sRecordFlags, true);
}

void UI_MainDlg::slot_SDMonthRecord(QString sIotId, QString sMonth, QString sRecordFlags) {
    swidget_Playback->SetMonthRecord(sIotId, sMonth, sRecordFlags, false);
}

void UI_MainDlg::slot_RefreshCloudRecord(QString sIotId) { swidget_Playback->RefreshCloudRecords(sIotId); }

void UI_MainDlg::slot_RefreshSDRecords(QString sIotId) { swidget_Playback->RefreshSDRecords(sIotId); }

void UI_MainDlg::slot_AutoSeekToNextCloudRecord(int nPlayId, QString sIotId, QString sFileName,
                                                long seekToPositionInMs) {
    Q_UNUSED(nPlayId);
    Q_UNUSED(sIotId);
    Q_UNUSED(sFileName);
    Q_UNUSED(seekToPositionInMs);
}

void UI_MainDlg::slot_CurVodPosition(int nPlayId, qlonglong timestampInMs) {
    // The time line follows the first player only.
    if (nPlayId == 1) return;
    // The page receives only the time and no player id, so the other player's positions have to be
    // filtered out above; otherwise the time line would jump between the two.
    swidget_Playback->SetCurVodPosition(timestampInMs);
}

void UI_MainDlg::slot_VodSnapShotStatus(QString sIotId, int nStatus, QString sSnapShotFile) {
    swidget_Playback->SetVodSnapShotStatus(sIotId, nStatus, sSnapShotFile);
}

void UI_MainDlg::slot_VodRecordStatus(QString sIotId, int nStatus, QString sRecordFile, long RecordTime) {
    swidget_Playback->SetVodRecordStatus(sIotId, nStatus, sRecordFile, RecordTime);
}

void UI_MainDlg::slot_VodMuteStatus(QString sIotId, bool bMute) {
    swidget_Playback->SetVodMuteStatus(sIotId, bMute);
}

void UI_MainDlg::slot_VodPlayStatus(QString sIotId, int nPlayStatus) {
    swidget_Playback->SetVodPlayStatus(sIotId, nPlayStatus);
}

void UI_MainDlg::slot_VodPlayCompletion(QString sIotId) { swidget_Playback->VodPlayCompletion(sIotId); }

void UI_MainDlg::slot_VodPlayError(int nPlayId, int code, int subCode, QString message) {
    // The player id is passed on because playback has more than one player, and the page must know
    // which of them failed.
    swidget_Playback->SetVodPlayError(nPlayId, code, subCode, message);
}

void UI_MainDlg::slot_VodFirstFrameArrived(int nPlayId) { swidget_Playback->VodFirstFrameArrived(nPlayId); }

void UI_MainDlg::slot_VodEmpty(int nPlayId, QString sIotId) {
    // Needs the player id as well as the device, for the same reason.
    swidget_Playback->SetVodEmpty(nPlayId, sIotId);
}

void UI_MainDlg::slot_MsgVodPlayStatus(QString sIotId, int nPlayStatus) {
    swidget_Message->MsgVodPlayStatus(sIotId, nPlayStatus);
}

void UI_MainDlg::slot_MsgVodEmpty(int nPlayId, QString sIotId) {
    swidget_Message->MsgVodEmpty(nPlayId, sIotId);
}

void UI_MainDlg::slot_MsgVodPlayError(int nPlayId, int code, int subCode, QString message) {
    // The message page is told only that playback failed; player, codes and text end here.
    Q_UNUSED(nPlayId);
    Q_UNUSED(code);
    Q_UNUSED(subCode);
    Q_UNUSED(message);
    swidget_Message->MsgVodPlayError();
}

void UI_MainDlg::slot_MsgVodFirstFrameArrived(int nPlayId) {
    Q_UNUSED(nPlayId);
    swidget_Message->MsgVodFirstFrameArrived();
}

void UI_MainDlg::slot_MsgVodCompletion(int nPlayId, QString sIotId) {
    // As with the first frame, the page needs no ids to know which playback ended.
    Q_UNUSED(nPlayId);
    Q_UNUSED(sIotId);
    swidget_Message->MsgVodCompletion();
}

// ---------------------------------------------------------------------------------------------------
// Mouse, keys and the border band

UI_MainDlg::HitArea UI_MainDlg::HitTest(const QRect& windowRect, const QPoint& globalPos) {
    // Works in global coordinates. The right and bottom values lie one past the last pixel: a
    // window at x 100 with width 1600 has its right value at 1700. A point outside the rectangle
    // also counts as border, so callers pass positions from the window's own events.
    const int left = windowRect.x();
    const int top = windowRect.y();
    const int right = windowRect.x() + windowRect.width();
    const int bottom = windowRect.y() + windowRect.height();
    const int x = globalPos.x();
    const int y = globalPos.y();
    HitArea area = HitNone;
    // Later tests overwrite earlier ones, so the corners have to be tested after the four sides. A
    // point in the top left corner is first HitTop, then HitLeft, and ends as HitTopLeft.
    if (y < top + kResizeBorder) area = HitTop;
    if (y > bottom - kResizeBorder) area = HitBottom;
    if (x < left + kResizeBorder) area = HitLeft;
    if (x > right - kResizeBorder) area = HitRight;
    if (y < top + kResizeBorder) {
        if (x < left + kResizeBorder) {
            area = HitTopLeft;
        } else if (x > right - kResizeBorder) {
            area = HitTopRight;
        }
    }
    // Same correction for the two lower corners.
    if (y > bottom - kResizeBorder) {
        if (x < left + kResizeBorder) area = HitBottomLeft;
        if (x > right - kResizeBorder) area = HitBottomRight;
    }
    return area;
}

// Translates an area into Qt's edge flags for both the system resize and the manual one. A corner
// gives two flags, so each axis can be handled on its own.
Qt::Edges UI_MainDlg::EdgesOf(HitArea area) {
    switch (area) {
        case HitLeft:
            return Qt::LeftEdge;
        case HitRight:
            return Qt::RightEdge;
        case HitTop:
            return Qt::TopEdge;
        case HitTopLeft:
            return Qt::TopEdge | Qt::LeftEdge;
        case HitTopRight:
            return Qt::TopEdge | Qt::RightEdge;
        case HitBottom:
            return Qt::BottomEdge;
        case HitBottomLeft:
            return Qt::BottomEdge | Qt::LeftEdge;
        case HitBottomRight:
            return Qt::BottomEdge | Qt::RightEdge;
        // No edge is set in the result, which ApplyManualResize would treat as nothing to change.
        case HitNone:
            break;
    }
    return Qt::Edges();
}

void UI_MainDlg::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The band lies over the children too, so it is watched on the window itself.
    QWindow* handle = windowHandle();
    // The window is hidden and shown again around full screen and logout, so this runs many times.
    // The filter is installed once per native window and moves along if Qt has created a new one.
    if (handle && handle != m_watchedHandle) {
        if (m_watchedHandle) m_watchedHandle->removeEventFilter(this);
        handle->installEventFilter(this);
        m_watchedHandle = handle;
    }
}

// Returning true keeps the event from the widgets, so a press on the border does not also press a
// button beneath it or start a window drag.
bool UI_MainDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedHandle && HandleBorderMouse(event)) return true;
    return QWidget::eventFilter(watched, event);
}

QRect UI_MainDlg::WindowRect() const {
    // The window's own rectangle, as the window system last reported it.
    const QWindow* handle = windowHandle();
    // Before the native window exists, the widget's own frame rectangle is used.
    return handle ? handle->frameGeometry() : frameGeometry();
}

// Returns true for events that belong to a resize and false for those the widgets should still
// receive. A press starts the resize, moves carry it out and a release ends it, with m_resizeArea
// marking a manual resize in progress.
bool UI_MainDlg::HandleBorderMouse(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return false;
            const HitArea area = HitTest(WindowRect(), mouse->globalPos());
            if (area == HitNone) return false;
            QWindow* handle = windowHandle();
            // When the window system accepts the resize it does all the rest, and m_resizeArea
            // stays HitNone so that the manual code below keeps out of it.
            if (handle && handle->startSystemResize(EdgesOf(area))) return true;
            // The cursor and geometry at the press are the fixed base from which each later move
            // is calculated.
            m_resizeArea = area;
            m_resizeCursorAtPress = mouse->globalPos();
            m_resizeGeometryAtPress = geometry();
            return true;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A running resize goes on even when the cursor has left the border band.
            if (m_resizeArea != HitNone) {
                ApplyManualResize(mouse->globalPos());
                return true;
            }
            // The cursor shape changes only with no button held, so dragging something across the
            // border does not affect it.
            if (mouse->buttons() == Qt::NoButton)
                UpdateBorderCursor(HitTest(WindowRect(), mouse->globalPos()));
            // The move is passed on, since the widget under the cursor may need it too.
            return false;
        }
        case QEvent::MouseButtonRelease:
            // Only a manual resize consumes the release; others belong to the widgets.
            if (m_resizeArea != HitNone) {
                m_resizeArea = HitNone;
                return true;
            }
            return false;
        case QEvent::Leave:
            // During a manual resize the cursor may run outside the window, and its shape is kept
            // until the resize is over.
            if (m_resizeArea == HitNone) UpdateBorderCursor(HitNone);
            return false;
        default:
            return false;
    }
}

// Qt keeps override cursors on a stack. m_borderCursorSet records whether this window has put one
// there, so that there is at most one and it is taken off exactly once.
void UI_MainDlg::UpdateBorderCursor(HitArea area) {
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (area) {
        case HitLeft:
        case HitRight:
            shape = Qt::SizeHorCursor;
            break;
        case HitTop:
        case HitBottom:
            shape = Qt::SizeVerCursor;
            break;
        // This shape points from top left to bottom right and so fits both of these corners.
        case HitTopLeft:
        case HitBottomRight:
            shape = Qt::SizeFDiagCursor;
            break;
        case HitTopRight:
        case HitBottomLeft:
            shape = Qt::SizeBDiagCursor;
            break;
        case HitNone:
            // Without the flag, a restore here could remove an override cursor set by other code.
            if (m_borderCursorSet) {
                QGuiApplication::restoreOverrideCursor();
                m_borderCursorSet = false;
            }
            return;
    }
    // Going straight from one border area to another replaces the shape instead of stacking a
    // second one.
    if (m_borderCursorSet) {
        QGuiApplication::changeOverrideCursor(shape);
    } else {
        QGuiApplication::setOverrideCursor(shape);
        m_borderCursorSet = true;
    }
}

// Calculates the rectangle from the state at the press and not from the previous move, so nothing
// adds up over many moves and the edge follows the cursor again after it has been held at the
// minimum size.
void UI_MainDlg::ApplyManualResize(const QPoint& globalPos) {
    const QPoint delta = globalPos - m_resizeCursorAtPress;
    const Qt::Edges edges = EdgesOf(m_resizeArea);
    QRect g = m_resizeGeometryAtPress;
    const int minWidth = minimumWidth();
    const int minHeight = minimumHeight();
    // QRect's right() is left + width - 1, hence the 1 here. With left 100, right 1699 and a
    // minimum of 1440, left stops at 260, and 260 to 1699 is exactly 1440 pixels. The right edge
    // stays where it is.
    if (edges & Qt::LeftEdge) g.setLeft(std::min(g.left() + delta.x(), g.right() + 1 - minWidth));
    // In the same example, right cannot go below 100 + 1440 - 1 = 1539.
    if (edges & Qt::RightEdge) g.setRight(std::max(g.right() + delta.x(), g.left() + minWidth - 1));
    // The height follows the same rule: with bottom 949 and a minimum of 900, top stops at 50.
    if (edges & Qt::TopEdge) g.setTop(std::min(g.top() + delta.y(), g.bottom() + 1 - minHeight));
    if (edges & Qt::BottomEdge) g.setBottom(std::max(g.bottom() + delta.y(), g.top() + minHeight - 1));
    setGeometry(g);
}

void UI_MainDlg::mousePressEvent(QMouseEvent* event) {
    // Left presses on the border band do not arrive here, because eventFilter has already consumed
    // them.
    if (event->button() != Qt::LeftButton) return;
    if (event->pos().y() < kDragStripHeight) {
        m_bDragging = true;
        // Global positions are used because local ones would shift with the window while it moves.
        m_cursorAtPress = event->globalPos();
        m_windowPosAtPress = pos();
        // Where the window system can move the window itself, it does; a maximised window is first
        // restored by the first move below.
        QWindow* handle = windowHandle();
        // Once the window system has taken over the move, the flag is dropped so that
        // mouseMoveEvent does not move the window as well.
        if (!isMaximized() && handle && handle->startSystemMove()) m_bDragging = false;
    } else {
        m_bDragging = false;
    }
}

void UI_MainDlg::mouseMoveEvent(QMouseEvent* event) {
    if (!m_bDragging) return;
    m_cursorNow = event->globalPos();
    // A press without real movement changes nothing, so a simple click on a maximised window does
    // not restore it.
    if (m_cursorNow == m_cursorAtPress) return;
    // The first move only restores the window, and the menu bar is told so that its button
    // matches. The following moves then shift it.
    if (isMaximized()) {
        widget_MenuBar->SetMaxState(false);
        showNormal();
        return;
    }
    // With the window at (200, 100) and the cursor at (500, 120) on the press, a cursor now at
    // (530, 150) puts the window at (230, 130).
    move(m_windowPosAtPress + (m_cursorNow - m_cursorAtPress));
}

void UI_MainDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_bDragging = false;
}

void UI_MainDlg::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || event->pos().y() > kDragStripHeight) return;
    // Read before the switch, because slot_Maximized changes the state; the same value then goes
    // to the menu bar.
    const bool maximize = !isMaximized();
    slot_Maximized(maximize);
    widget_MenuBar->SetMaxState(maximize);
}

void UI_MainDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_F11:
            // F11 only enters full screen here. The way back comes from the page through
            // OnFullScreen(false).
            if (m_bFullScreen) return;
            if (m_nPage == DisplayWidget_Live) {
                swidget_Live->SetFullScreen(true);
            } else if (m_nPage == DisplayWidget_Playback) {
                swidget_Playback->setFullScreen(true);
            } else {
                // The other pages have no full screen, so the window must not be hidden for them.
                return;
            }
            hide();
            m_bFullScreen = true;
            return;
        case Qt::Key_F4:
            // Alt+F4 as a key press takes the short way out, without the close button's sequence.
            // A plain F4 gets the default handling.
            if (event->modifiers() & Qt::AltModifier) {
                EndNow();
                return;
            }
            break;
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            // The arrow keys are left marked as not handled by this window.
            event->ignore();
            return;
        default:
            break;
    }
    QWidget::keyPressEvent(event);
}

void UI_MainDlg::closeEvent(QCloseEvent* event) {
    // A close from the window system (Alt+F4 through the window manager) ends the process at once; the
    // close button's own sequence has already run when it closes the window.
    if (!m_bClosing) EndNow();
    // Reached after the close button's sequence, or if the stored end function has returned.
    QWidget::closeEvent(event);
}

void UI_MainDlg::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        // The states are flags that can be combined, so only the minimised bit is compared. A
        // window that goes from minimised and maximised to maximised counts as restored, while one
        // that goes from normal to maximised does not.
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // Restored from the task bar: the device list is asked for again.
        if ((change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized)) {
            emit sig_Refresh();
        }
    }
    QWidget::changeEvent(event);
}

#pragma once

#include <QDate>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <functional>
#include <string>

#include "Common/AccountRecords.h"
#include "Common/DeviceTreeRecord.h"
#include "Common/SharedTypes.h"

class QGridLayout;
class QHBoxLayout;
class QStackedWidget;
class UI_DeviceManageStackWidget;
class UI_Equipment;
class UI_ForceLogout;
class UI_LiveStackWidget;
class UI_MenuBar;
class UI_MsgStackWidget;
class UI_PersonalCenter;
class UI_PlaybackStackWidget;

// The frameless main window: menu bar, device tree and the stack of the four pages (live, playback,
// messages, device management, in DisplayWidgetStyle order). It moves by its top 40 pixels, resizes
// through an 8-pixel border, and ends the process when it is closed. It is the switchboard between the
// pages and the business objects: page requests leave as its own signals, business results come back
// to its slots and go to the page in charge.
class UI_MainDlg : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDragStripHeight = 40;
    static constexpr int kResizeBorder = 8;
    static constexpr int kPtzPanelWidth = 174;

    // Where a point lies on the window's border band (the values of the Windows hit-test codes).
    enum HitArea {
        HitNone = 0,
        HitLeft = 10,
        HitRight = 11,
        HitTop = 12,
        HitTopLeft = 13,
        HitTopRight = 14,
        HitBottom = 15,
        HitBottomLeft = 16,
        HitBottomRight = 17,
    };

    explicit UI_MainDlg(QWidget* parent = nullptr);
    ~UI_MainDlg() override;

    // The border area of a global point for a window rectangle (HitNone inside the band).
    static HitArea HitTest(const QRect& windowRect, const QPoint& globalPos);
    static Qt::Edges EdgesOf(HitArea area);

    // The process's end (EndProcessHook). Tests replace it.
    static std::function<void(int)>& EndProcess();
    // The width of the free area of the window's screen; an empty function (the default) asks the screen.
    // Tests replace it.
    static std::function<int(const QWidget*)>& AvailableWidth();

    // Called by the composition root.
    void ClearLastPlay();
    void ArmForceLogout();
    void ClearDeviceTree();
    void SetDeviceList(QVector<DeviceTree_t> list);
    void ContinueLastPlay(QVector<DeviceTree_t> list);
    void SetUserInfo(AccountInfo_t info);
    void OnNetworkLost();
    void OnNetworkBack();

    // The parts, for the composition root's tests and the end-to-end tests.
    UI_MenuBar* menuBar() const { return widget_MenuBar; }
    UI_Equipment* equipment() const { return widget_Equipment; }
    QStackedWidget* stackedWidget() const { return m_stackedWidget; }
    UI_LiveStackWidget* liveStack() const { return swidget_Live; }
    UI_PlaybackStackWidget* playbackStack() const { return swidget_Playback; }
    UI_MsgStackWidget* msgStack() const { return swidget_Message; }
    UI_DeviceManageStackWidget* deviceManageStack() const { return swidget_DeviceManage; }
    UI_PersonalCenter* personalCenter() const { return m_pPersonalCenter; }
    UI_ForceLogout* forceLogoutDialog() const { return m_pForceLogout; }
    int currentPage() const { return m_nPage; }
    bool isFullScreenMode() const { return m_bFullScreen; }
    QString liveIotId() const { return m_sLiveIotId; }
    QString playbackIotId() const { return m_sPlaybackIotId; }
    QString msgIotId() const { return m_sMsgIotId; }
    QString deviceManageIotId() const { return m_sDeviceManageIotId; }

signals:
    void sig_GetUserInfo();
    void sig_JudgeToken();
    void sig_ChangeLanguage(LanguageStyle language);
    void sig_ContactUs();
    void sig_Refresh();
    void sig_Logout();
    void sig_ChangeUserNickName(std::string strNickName);
    void sig_ChangeUserPhoto(std::string strPhotoPath);

    void sig_LiveStartPlay(int nPlayNum, QString sIotId, int nStreamType);
    void sig_LiveStopPlay(int nPlayNum);
    void sig_Photo(QString sIotId);
    void sig_Record(QString sIotId, bool bStart);
    void sig_SoundOff(QString sIotId);
    void sig_InterCom(QString sIotId);
    void sig_SelLiveView(QString sIotId);
    void sig_OneClickMasking(QString sIotId);
    void sig_LiveMutePure(QString sIotId, bool bMute);
    void sig_OneKeyAlarm(QString sIotId, int operate);
    void sig_PTZControl(bool bStart, QString sCurIotId, int actionType, int nSpeed);
    void sig_PTZCalibrate(QString sCurIotId);
    void sig_ChangeResolution(int nResolution);
    void sig_GetSingleIotInfo(QString sIotId);
    void sig_Test_DoubleClickIot(QString sIotId);

    void sig_QueryCloudMonthRecord(QString sIotId, QString sMonth);
    void sig_QuerySDMonthRecord(QString sIotId, QString sMonth);
    void sig_QueryCloudRecord(QString sIotId, QDate date);
    void sig_QuerySDRecord(QString sIotId, QDate date);
    void sig_PlayCloudVod(QString sIotId, QDate date);
    void sig_PlaySDVod(QString sIotId, QDate date);
    void sig_StopVod(int nPlayId);
    void sig_VodSeekTo(int nPlayId, qlonglong timeStampSec);
    void sig_VodSetSpeed(int nPlayId, float speed);
    void sig_VodMute(int nPlayId, bool mute);
    void sig_VodPause(int nPlayId, bool pause);
    void sig_VodSnapShot(int nPlayId);
    void sig_VodRecorder(int nPlayId, bool record);

    void sig_QueryEventMsg(QString sIotId, QDate date);
    void sig_ReadMsg(QString sIotId, QString sEventId);
    void sig_DeleteMsg(QString sIotId, QString sEventId);
    void sig_MsgPlayCloudVod(QString sIotId, QDate date, QString sDevTime);
    void sig_MsgPlaySDVod(QString sIotId, QDate date, QString sDevTime);
    void sig_MsgVodMute(int nPlayId, bool bMute);
    void sig_MsgVodPause(int nPlayId, bool bPause);
    void sig_MsgVodStop(int nPlayId);

    void sig_RebootDevice(QString sIotId);
    void sig_ReqIotPro(QString sIotId);

    void sig_DestroyLivePlayers();
    void sig_DestroyVodPlayers();
    void sig_DestroyMsgVodPlayers();

    // Every local recording in progress is to be finished now (before the process ends, and at logout
    // before the pages are reset); the receiver must act before returning.
    void sig_StopLocalRecordings();

public slots:
    void slot_ChangeDisplay(DisplayWidgetStyle style);
    void slot_Minimized();
    void slot_Maximized(bool bMax);
    void slot_CloseWindow();
    void slot_Logout();
    void slot_ForceLogout();
    // The device layer's answer to a reboot command started on the device-management page.
    void slot_RebootResult(QString sIotId, bool bSuccess);

    void slot_RefreshEventMsgPage(QString sIotId);
    void slot_ShowHeadPortrait(QString photopath);
    void slot_UpdateIotStatus(QString sIotId, int nStatus, qlonglong nTime);
    void slot_IotPermissionChanged(QString sIotId);

    void slot_LivePlayStatus(QString sIotId, int nPlayStatus);
    void slot_LivePlayError(int nPlayId, int code, int subCode, QString message);
    void slot_LivePhotoStatus(QString sIotId, int nStatus, QString sSnapShotFile);
    void slot_LiveRecordStatus(QString sIotId, int nStatus, QString sRecordFile, long RecordTime);
    void slot_LiveMuteStatus(QString sIotId, bool bMute);
    void slot_LiveInterComStatus(QString sIotId, int nStatus);
    void slot_LiveInterComError(QString sIotId, int errorCode, QString sErrorMsg);
    void slot_LiveStreamTypeStatus(QString sIotId, int nStreamType);
    void slot_PTZStatus(QString sIotId, int ptzStatus, qlonglong nTime);
    void slot_PtzSpeedStatus(QString sIotId, int ptzSpeed, qlonglong nTime);
    void slot_OneClickMaskingStatus(QString sIotId, int nOneClickMasking, qlonglong nTime);
    void slot_RemainConnNumStatus(QString sIotId, int nRemainConnNum, qlonglong nTime);
    void slot_LiveFirstFrameArrived(int nPlayId);
    void slot_LiveReConn(int nPlayId);
    void slot_GetSingleIotInfoReady(QString sIotId);

    void slot_CloudMonthRecord(QString sIotId, QString sMonth, QString sRecordFlags);
    void slot_SDMonthRecord(QString sIotId, QString sMonth, QString sRecordFlags);
    void slot_RefreshCloudRecord(QString sIotId);
    void slot_RefreshSDRecords(QString sIotId);
    void slot_AutoSeekToNextCloudRecord(int nPlayId, QString sIotId, QString sFileName,
                                        long seekToPositionInMs);
    void slot_CurVodPosition(int nPlayId, qlonglong timestampInMs);
    void slot_VodSnapShotStatus(QString sIotId, int nStatus, QString sSnapShotFile);
    void slot_VodRecordStatus(QString sIotId, int nStatus, QString sRecordFile, long RecordTime);
    void slot_VodMuteStatus(QString sIotId, bool bMute);
    void slot_VodPlayStatus(QString sIotId, int nPlayStatus);
    void slot_VodPlayCompletion(QString sIotId);
    void slot_VodPlayError(int nPlayId, int code, int subCode, QString message);
    void slot_VodFirstFrameArrived(int nPlayId);
    void slot_VodEmpty(int nPlayId, QString sIotId);

    void slot_MsgVodPlayStatus(QString sIotId, int nPlayStatus);
    void slot_MsgVodEmpty(int nPlayId, QString sIotId);
    void slot_MsgVodPlayError(int nPlayId, int code, int subCode, QString message);
    void slot_MsgVodFirstFrameArrived(int nPlayId);
    void slot_MsgVodCompletion(int nPlayId, QString sIotId);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void InitUi();
    void ConnectSignals();

    // Recordings, intercom and every player stop before the pages are reset at logout.
    void StopMediaForLogout();
    void ResetPages();
    // Local recordings are finished, then the process ends with 0.
    void EndNow();

    void OnShowPersonalCenter();
    void OnFullScreen(bool bFull);
    void OnTreeDoubleClick(const QString& sIotId);
    void OnDragList(const QPoint& pos, const QStringList& list, const QStringList& fullList);
    void OnSendLiveFocusIot(const QString& sIotId);
    void OnAdjustPtzWidth(bool bOpen);

    // The border band: the window handle's mouse events (children included) are watched here.
    bool HandleBorderMouse(QEvent* event);
    QRect WindowRect() const;
    void UpdateBorderCursor(HitArea area);
    void ApplyManualResize(const QPoint& globalPos);

    // The form.
    QGridLayout* gridLayout = nullptr;
    UI_MenuBar* widget_MenuBar = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    UI_Equipment* widget_Equipment = nullptr;
    QStackedWidget* m_stackedWidget = nullptr;
    UI_LiveStackWidget* swidget_Live = nullptr;
    UI_PlaybackStackWidget* swidget_Playback = nullptr;
    UI_MsgStackWidget* swidget_Message = nullptr;
    UI_DeviceManageStackWidget* swidget_DeviceManage = nullptr;

    UI_PersonalCenter* m_pPersonalCenter = nullptr;
    UI_ForceLogout* m_pForceLogout = nullptr;
    bool m_bFullScreen = false;
    int m_nPage = DisplayWidget_Live;
    // Width the window grew by when the PTZ panel opened.
    int m_nPtzWidthAdded = 0;
    bool m_bDragging = false;
    QPoint m_windowPosAtPress;
    QPoint m_cursorAtPress;
    QPoint m_cursorNow;
    QString m_sLiveIotId;
    QString m_sPlaybackIotId;
    QString m_sMsgIotId;
    QString m_sDeviceManageIotId;

    // Border resize done by hand where the window system cannot take it over.
    HitArea m_resizeArea = HitNone;
    QPoint m_resizeCursorAtPress;
    QRect m_resizeGeometryAtPress;
    bool m_borderCursorSet = false;
    bool m_bClosing = false;
    QObject* m_watchedHandle = nullptr;
};

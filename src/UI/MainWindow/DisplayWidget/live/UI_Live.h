#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

class QGridLayout;
class QMouseEvent;
class QResizeEvent;
class QTimer;
class UI_LiveFlowBar;
class UI_LiveLoading;
class UI_LiveTips;

// One video pane of the live page. Its index (0..63) is also the play id of its live stream and the index
// of its render view. The pane shows the device state on its overlay whenever there is no picture, counts
// the viewing time and stops long views, and turns left-button input into focus, enlarge and drag requests
// for the split display. It asks for streams only by signals. GUI thread only.
class UI_Live : public QWidget {
    Q_OBJECT
public:
    // Viewing limits, in ticks of the 1 s viewing timer: a pane stops on the tick after the limit.
    static constexpr int kSpecialTypeLimit = 600;
    static constexpr int kAutoPauseLimit = 1200;
    static constexpr int kViewTickMs = 1000;
    // Delay before presses and releases count again after leaving the enlarged view.
    static constexpr int kReconnectDelayMs = 300;

    static const QString kFocusStyle;
    static const QString kNormalStyle;

    explicit UI_Live(QWidget* parent = nullptr);
    ~UI_Live() override;

    int GetIndex() const;
    bool IsFocus() const;
    bool IsLiveFocus() const;  // same as IsFocus
    // Device of the stream the pane plays (or of the masked device it shows); empty while idle.
    QString GetLastIotId() const;
    // Device held by the overlay: the last selection, kept while an error, offline or limit page shows.
    QString GetIotId() const;
    QString GetTipsIotId() const;  // same as GetIotId

    void SetIndex(int index);
    // Compact overlay fonts (64-pane layout) or the normal ones.
    void SetSmallFont(bool bSmall);
    void SetCompactStyle(bool bCompact);  // same as SetSmallFont

    // Plays a device in the pane; bEmitSel announces the selection with sig_SelIotSuccess.
    void SelIot(QString sIotId, bool bEmitSel);
    // Stops the pane's stream locally, without choosing an overlay page and without a stop request.
    void StopPlay();
    // StopPlay, idle page shown, overlay device id emptied.
    void ClosePlay();
    void ResetIdle();  // same as ClosePlay
    // ClosePlay followed by sig_UpdateBtnState with the (now empty) device id.
    void stopFocusPlay();

    void SetLiveFocus(bool bFocus);
    // Stream quality of the next start (ResolutionType); a change restarts a running device.
    void SetResolution(int type);
    int GetResolution() const;
    // Starts (true) or stops (false) the recording time badge of the current device.
    void ShowRecordTime(bool bShow);

    // Results of the live play control for this pane.
    void FirstFrameArrived(int nPlayId);
    void setLiveFirstFrame();  // FirstFrameArrived for this pane's index
    void setLivePlayError(int code, int subCode, QString message);
    void setRemainConnNumStatus(QString sIotId, int nRemainConnNum, qlonglong nTime);
    void SetOneClickMasking(QString sIotId, int nOneClickMasking, qlonglong nTime);
    void setOneClickMaskingStatus(QString sIotId, int nOneClickMasking, qlonglong nTime);  // same
    // 1 online; any other value offline, nTime in ms since the epoch.
    void setUpdateIotStatus(int nStatus, qlonglong nTime);
    // Whether the 1200 s limit applies; switching it on restarts the count.
    void SetVideoAutoPause(bool bAutoPause);

    bool IsEnlarged() const;
    int TimeCount() const;
    bool IsViewTimerActive() const;
    UI_LiveTips* LiveTips() const;
    UI_LiveFlowBar* FlowBar() const;
    UI_LiveLoading* Loading() const;

signals:
    void sig_SelIotSuccess(int index, QString sIotId);
    void sig_FocusChange(QString sIotId, bool bPlayError, int index);
    void sig_UpdateBtnState(QString sIotId);
    void sig_UpdateResolution(QString sIotId, int ResolutionType);
    void sig_DragLive(QPoint pos, int index);
    void sig_LiveDoubleClicked(int index, bool bEnlarged);
    void sig_LiveStartPlay(int index, QString sIotId, int nStreamType);
    void sig_LiveStopPlay(int index);
    void sig_MousePress(QMouseEvent* event);
    void sig_MouseRelease(QMouseEvent* event);
    void sig_MouseDoubleClick(QMouseEvent* event);

public slots:
    void slot_Retry();
    void slot_MousePress(QMouseEvent* event);
    void slot_MouseRelease(QMouseEvent* event);
    void slot_MouseDoubleClick(QMouseEvent* event);
    // One tick of the viewing timer.
    void OnTimeCount();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void StopForLimit(int overlayState);
    void ShowOverlay(int state);
    // Count reset, viewing timer stopped, render view given back.
    void ReleaseStream();
    void DetachView();
    void PlaceTips();
    void PlaceFlowBar();
    void PlaceLoading();
    void ConnectPressRelease();
    void DisconnectPressRelease();

    int m_nIndex = 0;
    QString m_sLastIotId;
    QGridLayout* m_pLayout = nullptr;
    UI_LiveTips* m_pLiveTips = nullptr;
    UI_LiveFlowBar* m_pFlowBar = nullptr;
    UI_LiveLoading* m_pLoading = nullptr;
    bool m_bFocus = false;
    int m_nResolution = 0;
    bool m_bEnlarged = false;
    QTimer* m_pTimer = nullptr;
    int m_TimeCount = 0;
    bool m_bVideoAutoPause = false;
    bool m_bSpecailType = false;
    QTimer* m_pReconnectTimer = nullptr;
};

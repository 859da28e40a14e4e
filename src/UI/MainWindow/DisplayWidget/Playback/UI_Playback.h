#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "UI/Common/UI_FlowTips.h"
#include "UI/Common/UI_LiveFlowBar.h"

class QGridLayout;
class QTimer;
class UI_PlaybackTips;

// One video pane of the playback page: the render view of its index, the recording time badge, the flow
// notices and the state overlay. Counts viewing time and pauses playback at the viewing limits.
class UI_Playback : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTickMs = 1000;
    static constexpr int k4GLimit = 600;
    static constexpr int kAutoPauseLimit = 1200;
    // The recorder disk state that means no disk; every other unusable state is a disk error.
    static constexpr int kNoDisk = 2;

    explicit UI_Playback(QWidget* parent = nullptr);
    ~UI_Playback() override;

    void SetIndex(int index) { m_index = index; }
    int GetIndex() const { return m_index; }
    void SelIot(QString sIotId);
    void StopPlay();
    void ClearPlaybackCache();
    void VodFirstFrameArrived();
    void VodPlayCompletion(QString sIotId);
    void setVodEmpty();
    void setVodPlayError(int nPlayId, int code, int subCode, QString message);
    void SetVodPlayStatus(QString sIotId, int nPlayStatus);
    void SetRemainConn(QString sIotId);
    void setUpdateIotStatus(QString sIotId, int nStatus, qlonglong nTime);
    void SetAutoPause(bool bAutoPause);
    void setPauseTime(bool bPause);
    void SetOverRange(bool bOver);
    void SetFlowTipsHidden(bool bHide);
    void ShowRecordTime(bool bShow);
    void SetNotSupport();
    void SetCloudState(int status);
    void SetDiskState(int state);
    void SetStorageState(int status);
    void SetOffline(QString sTime);

    QString LastIotId() const { return m_sLastIotId; }
    int ViewCount() const { return m_count; }
    QTimer* ViewTimer() const { return m_pTimer; }
    UI_PlaybackTips* Overlay() const { return m_pTips; }
    UI_FlowTips* FlowTips() const { return m_FlowTips; }
    UI_LiveFlowBar* RecordBadge() const { return m_pFlowBar; }
    // Style last given to the overlay.
    int OverlayStyle() const { return m_nOverlayStyle; }

signals:
    void sig_PlaybackDoubleClicked(int index, bool bOneWid);
    void sig_VodPause(bool bPause);
    void sig_StopPlay(int index);
    void sig_UpdateBtnStates();
    void sig_VodEmptyTips();
    void sig_Refresh();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnTick();
    void OnContinuePlay();
    void ShowOverlay(int style);
    void PlaceChildren();

    int m_index = 0;
    QString m_sLastIotId;
    QGridLayout* m_GLayout = nullptr;
    bool bOneWid = true;
    QPointer<UI_LiveFlowBar> m_pFlowBar;
    QPointer<UI_FlowTips> m_FlowTips;
    UI_PlaybackTips* m_pTips = nullptr;
    QTimer* m_pTimer = nullptr;
    int m_count = 0;
    bool m_TimeCount = false;
    bool specType = false;
    int m_nOverlayStyle = 0;
};

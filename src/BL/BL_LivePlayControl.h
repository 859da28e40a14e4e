#pragma once

#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

#include "BL/LVCallbackAdapters.h"
#include "BL/LocalCapture.h"
#include "BL/PlayerSlot.h"
#include "lvmedia.h"

struct IotCall;

// Drives the 64 live panes: one live player, one intercom and one sound output per pane. Opens and
// closes streams on request, reports states, errors and first frames, repaints flagged views every
// 30 ms, re-opens dropped streams (at most three times per user start), takes snapshots and local
// recordings, switches sound and intercom, and sends the live device commands.
//
// Everything runs on the GUI thread except the media library's callbacks. Those only raise the pane's
// atomic frame flag, hand PCM to the pane's AudioPlay, and queue the rest of their work to the GUI thread
// in the order they arrived; states and maps are written on the GUI thread only.
class BL_LivePlayControl : public QObject,
                           public LVPlayerCallbackAdapter,
                           public LVIntercomCallbackAdapter,
                           public ILVPlayerExternalRenderCallback {
    Q_OBJECT

public:
    static constexpr int kPaneCount = 64;
    static constexpr int kRenderIntervalMs = 30;
    static constexpr int kReconnIntervalMs = 3000;
    static constexpr int kRecordCheckIntervalMs = 1000;
    static constexpr int kMaxReconnTimes = 3;
    static constexpr qint64 kMinRecordSeconds = LocalCapture::kMinRecordSeconds;
    static constexpr qint64 kMaxRecordSeconds = LocalCapture::kMaxRecordSeconds;

    // Monotonic milliseconds; the recording limits are measured with it.
    using MonotonicClock = std::function<qint64()>;
    // Makes the sound sink of a pane's output (see AudioPlay); empty: the default output device.
    using PaneSinkFactory = IndexedSinkFactory;

    explicit BL_LivePlayControl(QObject* parent = nullptr);
    ~BL_LivePlayControl() override;

    // Makes the pool of the signed-in account: 64 players, intercoms and sound outputs, every pane muted,
    // and starts the render and reconnect timers. A pool of an earlier sign-in is released first.
    void CreateLivePlayers();

    // The pane of a device: the one that plays it, else one that opens it, else the highest pane that
    // last showed it; -1 for none.
    int GetPlayNumByIotId(const QString& sIotId) const;
    void MuteAllPlayers();

    // Test seams.
    void SetMonotonicClock(MonotonicClock now);
    // Used for the outputs made by the next CreateLivePlayers.
    void SetAudioSinkFactory(PaneSinkFactory factory);

    // Read-only state, for diagnostics and tests.
    int PlayState(int pane) const;
    bool IsMuted(int pane) const;
    int RecordStatus(int pane) const;
    int InterComStatus(int pane) const;
    int ReconnTimes(int pane) const;
    bool IsStopByUser(int pane) const;
    QString PlayIotId(int pane) const;
    QString RecordFile(int pane) const;
    int StreamType(int pane) const;
    ILVLivePlayer* Player(int pane) const;
    ILVLiveIntercom* InterCom(int pane) const;
    AudioPlay* Audio(int pane) const;
    bool IsRenderTimerActive() const { return m_timerRender.isActive(); }
    bool IsReconnTimerActive() const { return m_timerReconn.isActive(); }
    bool IsRecordTimerActive() const { return m_timerRecord.isActive(); }

    // ILVPlayerCallback (library threads); onError arrives as onPlayerError.
    void onPlayerStateChange(int state, long userIndex) override;
    void onRenderedFirstFrame(int firstFrameTimeMs, long userIndex) override;
    void onVideoSizeChanged(int width, int height, long userIndex) override;
    // ILVLiveIntercomCallback (library threads); onError arrives as onInterComError.
    void onTalkReady(long userIndex) override;
    void onRecorderStart(long userIndex) override;
    void onRecorderEnd(long userIndex) override;
    // ILVPlayerExternalRenderCallback (library threads).
    void onVideoFrameUpdate(int width, int height, int64_t timestampMs, long userIndex) override;
    void onAudioHeader(int bitsPerSample, int samplesPerSec, int channels, long userIndex) override;
    bool onAudioData(const uint8_t* data, int length, int64_t timestampMs, long userIndex) override;

signals:
    void sig_LiveReConn(int nPlayId);
    void sig_LivePlayStatus(QString sIotId, int nPlayStatus);
    void sig_LivePlayError(int nPlayId, int code, int subCode, QString message);
    void sig_PTZ_Status(QString sIotId, int ptzStatus, qlonglong nTime);
    void sig_Ptz_Speed_Status(QString sIotId, int ptzSpeed, qlonglong nTime);
    void sig_OneClickMaskingStatus(QString sIotId, int nOneClickMasking, qlonglong nTime);
    void sig_RemainConnNumStatus(QString sIotId, int nRemainConnNum, qlonglong nTime);
    void sig_LiveSnapShotStatus(QString sIotId, int nStatus, QString sSnapShotFile);
    void sig_LiveRecordStatus(QString sIotId, int nStatus, QString sRecordFile, long RecordTime);
    void sig_LiveMuteStatus(QString sIotId, bool bMute);
    void sig_LiveInterComStatus(QString sIotId, int nStatus);
    void sig_LiveInterComError(QString sIotId, int errorCode, QString sErrorMsg);
    void sig_LiveFirstFrameArrived(int nPlayId);
    void sig_LiveStreamTypeStatus(QString sIotId, int nStreamType);
    void sig_refreshLiveBar(QString sIotId);

public slots:
    // Stops every running recording and finalises its file before it returns.
    void StopAllRecords();
    void slot_StartPlay(int nPlayNum, QString sIotId, int nStreamType);
    void slot_StopPlay(int nPlayNum);
    void slot_SelLiveView(QString sIotId);
    void slot_LiveReConn(int nPlayId);
    void slot_DestroyLivePlayers();
    void onTimerRender();
    void onTimerReconn();

    void slot_LiveSnapShot(QString sIotId);
    // record: start when not recording; false: stop when recording. Nothing else.
    void slot_LiveRecorder(QString sIotId, bool record);
    void slot_LiveMute(QString sIotId);
    void slot_LiveMutePure(QString sIotId, bool mute);
    void slot_LiveInterCom(QString sIotId);
    void onTimerRecordTimeout();

    void slot_PTZControl(bool bStart, QString sIotId, int actionType, int nSpeed);
    void slot_PTZCalibrate(QString sIotId);
    void slot_SetPtzSpeed(QString sIotId, int nSpeed);
    void slot_OneKeyAlarm(QString sIotId, int operate);
    void slot_OneClickMasking(QString sIotId);
    void slot_PTZ_Status(QString sIotId, int ptzStatus, qlonglong nTime);
    void slot_PtzSpeed_Status(QString sIotId, int ptzSpeed, qlonglong nTime);
    void slot_OneClickMaskingStatus(QString sIotId, int nOneClickMasking, qlonglong nTime);
    void slot_RemainConnNum(QString sIotId, int nRemainConnNum, qlonglong nTime);

protected:
    void onPlayerError(const LVErrorInfo_t& err, long userIndex) override;
    void onInterComError(const LVErrorInfo_t& err, long userIndex) override;

private:
    static bool IsPane(long index) { return index >= 0 && index < kPaneCount; }

    void StartPlay(int pane, const QString& iotId, int streamType);
    void StopPlay(int pane);
    // Clean-up of a pane whose session of device iotId ended: sound, intercom and recording.
    void OnPlayStopped(int pane, const QString& iotId);
    // The device of a state report: a session stopped earlier reports under the id it had at its stop.
    QString ReportedIotId(int pane, int state);
    void printStreamInfo(int pane);
    void StartInterCom(int pane, const QString& iotId);
    // A running recording of the pane ends and is reported under the device it recorded.
    void StopPaneRecord(int pane, const QString& iotId);
    // The stop procedure of a recording pane: length, stop, status 0, then kept or removed.
    void StopRecording(int pane, const QString& iotId);
    void StartPTZAction(const QString& iotId, int actionType, int speed);
    void StopPTZAction(const QString& iotId);
    // The pane that plays the device (state 2), or -1.
    int PlayingPane(const QString& iotId) const;
    void SetInterComActive(const QString& iotId, bool active);
    QString InterComIotId(int pane) const;
    void ReleaseLivePlayers();
    // Sends one IoT API request; onSuccess runs on the client's thread after a 200 answer.
    void SendIotRequest(const IotCall& call, const QJsonObject& params, const char* failureFormat,
                        const char* successPrefix, std::function<void()> onSuccess = nullptr);

    // The library objects and per-pane flags.
    PlayerSlot<ILVLivePlayer> m_players[kPaneCount];
    std::atomic<int> m_nPlayState[kPaneCount];
    QTimer m_timerRender;
    ILVLiveIntercom* m_pInterCom[kPaneCount] = {};

    // Pane bookkeeping, GUI thread only.
    QMap<int, int> m_mapInterComStatus;
    QMap<int, QString> m_mapPlayIotId;
    QTimer m_timerRecord;
    QTimer m_timerReconn;
    QMap<int, bool> m_mapStopByUser;
    QMap<int, int> m_mapReconnTimes;
    QMap<int, int> m_mapStreamType;
    // Per pane, the device its intercom was last started for: the intercom reports under it.
    QMap<int, QString> m_mapInterComIotId;
    // Per pane, the devices of sessions stopped whose state 0 has not arrived yet, oldest first.
    QMap<int, QStringList> m_mapStoppedIotIds;

    // Each pane's local recording.
    LocalCapture::Recording m_recordings[kPaneCount];

    // Callback work for the GUI thread; a release of the pool drops what the older pool queued.
    CallbackQueue m_toGui{this};
    bool m_poolCreated = false;
    MonotonicClock m_now;
    PaneSinkFactory m_sinkFactory;
};

#pragma once

#include <QDate>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>
#include <atomic>
#include <functional>
#include <memory>

#include "BL/LocalCapture.h"
#include "BL/PlayerSlot.h"
#include "lvmedia.h"

struct IotResponse;

// Drives the two playback players (a two-channel device plays channel 1 on player 0 and channel 2 on
// player 1) and finds out which recordings exist: month and day queries of the cloud and of the
// device's storage card, stored in VodModel. Opens cloud files and card ranges, reports states, errors,
// first frames and positions, moves on to the next cloud file, repaints the two playback views, and
// carries the user's controls: seek, speed, pause, mute, snapshot and local recording.
//
// Everything runs on the GUI thread except the media library's callbacks and the IoT client's reply
// handlers. The callbacks raise the frame flag and feed the sound output; the rest of their work is
// queued to the GUI thread in order. Reply handlers append to VodModel and queue their signals; a newer
// day query makes the replies of the one in flight void. Every signal is emitted on the GUI thread.
class BL_VodPlayControl : public QObject, public ILVPlayerCallback, public ILVPlayerExternalRenderCallback {
    Q_OBJECT

public:
    static constexpr int kPlayerCount = 2;
    static constexpr int kRenderIntervalMs = 30;
    static constexpr int kRecordCheckIntervalMs = 1000;
    static constexpr qint64 kMinRecordSeconds = LocalCapture::kMinRecordSeconds;
    static constexpr qint64 kMaxRecordSeconds = LocalCapture::kMaxRecordSeconds;
    static constexpr int kRecordType = 99;
    static constexpr int kCloudPageSize = 500;
    static constexpr int kCardQuerySize = 100;
    // Requests one day query may make before it is ended (the day's pages plus room).
    static constexpr int kMaxCloudPages = 64;
    static constexpr int kMaxCardPages = 256;

    // Monotonic milliseconds; the recording limits are measured with it.
    using MonotonicClock = std::function<qint64()>;
    using PlayerSinkFactory = IndexedSinkFactory;

    explicit BL_VodPlayControl(QObject* parent = nullptr);
    ~BL_VodPlayControl() override;

    // Makes the two players of the signed-in account with their sound outputs, muted, and starts the
    // render timer. The players of an earlier sign-in are released first.
    void CreateVodPlayers();

    // Open a data source on player nPlayId (0 or 1).
    void PlayCloudFile(int nPlayId, const QString& sIotId, const QString& sFileName, qint64 offsetMs);
    void PlaySDRange(int nPlayId, const QString& sIotId, qint64 beginSec, qint64 endSec, qint64 offsetSec);
    void StopPlayer(int nPlayId);
    void StopAllPlayers();

    // Day windows of a device: 00:00:00 and 23:59:59 of date in the device's zone, daylight saving
    // included when the device has it on, in seconds since the epoch.
    static void DeviceDayWindow(const QString& sIotId, const QDate& date, qint64& beginSec, qint64& endSec);
    // 23:59:59 of the device-local day that holds the instant.
    static qint64 DeviceEndOfDay(const QString& sIotId, qint64 instantSec);

    // Test seams.
    void SetMonotonicClock(MonotonicClock now);
    void SetAudioSinkFactory(PlayerSinkFactory factory);

    // Read-only state, for diagnostics and tests.
    int PlayState(int nPlayId) const;
    bool IsMuted(int nPlayId) const;
    bool IsCloud() const;
    QString PlayerDevice(int nPlayId) const;
    QString CloudFile(int nPlayId) const;
    qint64 BeginTimeMs(int nPlayId) const;
    qint64 EndTimeMs(int nPlayId) const;
    qint64 SeekOffsetMs(int nPlayId) const;
    QVector<qint64> QueuedSeeks(int nPlayId) const { return m_SeekList.value(nPlayId); }
    int RecordStatus(int nPlayId) const { return IsPlayer(nPlayId) ? m_recordings[nPlayId].Status() : 0; }
    QString RecordFile(int nPlayId) const {
        return IsPlayer(nPlayId) ? m_recordings[nPlayId].File() : QString();
    }
    ILVVodPlayer* Player(int nPlayId) const;
    AudioPlay* Audio(int nPlayId) const;
    bool IsRenderTimerActive() const { return m_RenderTimer.isActive(); }
    bool IsRecordTimerActive() const { return m_RecordTimer.isActive(); }

    // ILVPlayerCallback (library threads).
    void onError(const LVErrorInfo_t& err, long userIndex) override;
    void onPlayerStateChange(int state, long userIndex) override;
    void onRenderedFirstFrame(int firstFrameTimeMs, long userIndex) override;
    void onVideoSizeChanged(int width, int height, long userIndex) override;
    void onVodCompletion(long userIndex) override;
    // ILVPlayerExternalRenderCallback (library threads).
    void onVideoFrameUpdate(int width, int height, int64_t timestampMs, long userIndex) override;
    void onAudioHeader(int bitsPerSample, int samplesPerSec, int channels, long userIndex) override;
    bool onAudioData(const uint8_t* data, int length, int64_t timestampMs, long userIndex) override;

signals:
    void sig_CloudMonthRecord(QString sIotId, QString sMonth, QString sRecordFlags);
    void sig_SDMonthRecord(QString sIotId, QString sMonth, QString sRecordFlags);
    void sig_RefreshCloudRecord(QString sIotId);
    void sig_RefreshSDRecords(QString sIotId);
    void sig_VodEmpty(int nPlayId, QString sIotId);
    void sig_VodPlayError(int nPlayId, int code, int subCode, QString message);
    void sig_ContinueQueryCloudRecord(QString sIotId, qlonglong nextBeginTime, qlonglong nEndTime,
                                      bool isAutoPlay, int nPlayId);
    void sig_ContinueQuerySDRecords(QString sIotId, qlonglong nextBeginTime, qlonglong nEndTime,
                                    bool isAutoPlay, int nPlayId);
    void sig_playCloudRecord(int nPlayId, QString sIotId);
    void sig_playSDRecord(int nPlayId, QString sIotId);

    void sig_VodPlayStatus(QString sIotId, int nPlayStatus);
    void sig_VodFirstFrameArrived(int nPlayId);
    void sig_CurVodPosition(int nPlayId, qlonglong timestampInMs);
    void sig_VodPlayCompletion(QString sIotId);
    void sig_AutoSeekToNextCloudRecord(int nPlayId, QString sIotId, QString sFileName,
                                       long seekToPositionInMs);

    void sig_VodSnapShotStatus(QString sIotId, int nStatus, QString sSnapShotFile);
    void sig_VodRecordStatus(QString sIotId, int nStatus, QString sRecordFile, long RecordTime);
    void sig_VodMuteStatus(QString sIotId, bool bMute);

public slots:
    void slot_QueryCloudMonthRecord(QString sIotId, QString sMonth);
    void slot_QuerySDMonthRecord(QString sIotId, QString sMonth);
    void slot_QueryCloudRecord(QString sIotId, QDate date);
    void slot_QuerySDRecord(QString sIotId, QDate date);
    void slot_ContinueQueryCloudRecord(QString sIotId, qlonglong nextBeginTime, qlonglong nEndTime,
                                       bool isAutoPlay, int nPlayId);
    void slot_ContinueQuerySDRecords(QString sIotId, qlonglong nextBeginTime, qlonglong nEndTime,
                                     bool isAutoPlay, int nPlayId);

    void slot_PlayCloudVod(QString sIotId, QDate date);
    void slot_PlaySDVod(QString sIotId, QDate date);
    void slot_StopVod(int nPlayId);
    void slot_playCloudRecord(int nPlayId, QString sIotId);
    void slot_playSDRecord(int nPlayId, QString sIotId);
    void slot_AutoSeekToNextCloudRecord(int nPlayId, QString sIotId, QString sFileName,
                                        long seekToPositionInMs);
    void slot_VodEventMsg(int nPlayId, QString sCurIotId, qlonglong timeStampSec);
    void slot_DestroyVodPlayers();
    void onTimerRender();

    void slot_VodSeekTo(int nPlayId, qlonglong timeStampSec);
    void slot_VodSetSpeed(int nPlayId, float speed);
    void slot_VodPause(int nPlayId, bool pause);
    void slot_VodMute(int nPlayId, bool mute);
    void slot_VodSnapShot(int nPlayId);
    void slot_VodRecorder(int nPlayId, bool record);
    void onTimerRecordTimeout();

private:
    struct QueryBook;
    enum Source { kCloudSource = 0, kCardSource = 1 };

    static bool IsPlayer(long index) { return index >= 0 && index < kPlayerCount; }

    void QueryCloudRecord(const QString& sIotId, const QDate& date, bool isAutoPlay, int nPlayId);
    void QuerySDRecord(const QString& sIotId, const QDate& date, bool isAutoPlay, int nPlayId);
    // The next request of a day query, if it is the one the last reply asked for.
    void ContinueDayQuery(Source source, const QString& sIotId, qint64 beginTime, qint64 endTime,
                          bool isAutoPlay, int nPlayId);
    // Starts a new day query of that source for the player: the one in flight is void from now on.
    quint64 BeginDayQuery(Source source, int nPlayId, const QString& sIotId);
    // One request of a day query: the query, the window it asks about and the player it is for.
    struct DayPage {
        Source source;
        quint64 generation;
        QString iotId;
        qint64 beginTime;
        qint64 endTime;
        bool isAutoPlay;
        int nPlayId;
    };
    void SendDayRequest(Source source, quint64 generation, const QString& sIotId, qint64 beginTime,
                        qint64 endTime, bool isAutoPlay, int nPlayId);
    // On the client's thread: the answer to the page goes to the controller if its query is still current.
    static void ReadDayReply(const std::shared_ptr<QueryBook>& book, const DayPage& page,
                             const IotResponse* r);
    // These run on the client's thread with the book locked, for the current query.
    void ReadCloudPage(QueryBook& book, const DayPage& page, const QJsonObject& data);
    void ReadCardPage(QueryBook& book, const DayPage& page, const QJsonObject& data);
    void EndEmptyDay(const DayPage& page);
    void NextCloudPage(QueryBook& book, const DayPage& page, bool nextValid, bool nextKnown,
                       qint64 nextBegin);
    void NextCardPage(QueryBook& book, const DayPage& page, int appended, qint64 maxEnd);
    void SendMonthRequest(bool cloud, const QString& sIotId, const QString& sMonth);
    // The devices a request for sIotId goes to: the device itself, or a two-channel device's two
    // channels; empty for a channel node whose parent has not exactly two children.
    static QStringList RequestChannels(const QString& sIotId);

    // The device the player now plays, and whether its source is a cloud file.
    QString DeviceOf(int nPlayId) const;
    // A new play on the player: queued seeks and position reports of the last one no longer apply.
    void NewPlay(int nPlayId);
    void SeekTo(int nPlayId, qint64 timeStampSec);
    void RestartCardRange(int nPlayId, const QString& sIotId, qint64 timeStampSec);
    void OnStateOnGui(int nPlayId, int state);
    // Emits the position on the GUI thread unless another play has begun since the frame.
    void ReportPosition(int nPlayId, quint64 play, qint64 positionMs);
    void StopRecording(int nPlayId);
    void ReleaseVodPlayers();

    PlayerSlot<ILVVodPlayer> m_players[kPlayerCount];
    std::atomic<int> m_nPlayState[kPlayerCount];
    QTimer m_RenderTimer;

    // The data sources; written on the GUI thread, read by the frame callbacks.
    mutable QMutex m_sourceMutex;
    qint64 m_nBeginTimeMs[kPlayerCount] = {};
    qint64 m_nEndTimeMs[kPlayerCount] = {};
    qint64 m_nSeekOffsetMs[kPlayerCount] = {};
    bool m_bIsCloud = false;
    struct CloudSource_t {
        QString iotId;
        QString fileName;
    };
    CloudSource_t m_CloudSource[kPlayerCount];
    QString m_sSDIotId[kPlayerCount];
    quint64 m_playGeneration[kPlayerCount] = {};
    // The play whose end queued the move to the next cloud file.
    static constexpr quint64 kNoPlay = ~quint64(0);
    quint64 m_nextFileGeneration[kPlayerCount] = {kNoPlay, kNoPlay};

    // GUI thread only.
    QMap<int, QVector<qint64>> m_SeekList;
    QTimer m_RecordTimer;
    // Each player's local recording.
    LocalCapture::Recording m_recordings[kPlayerCount];

    std::shared_ptr<QueryBook> m_book;
    // Callback work for the GUI thread; a release of the pool drops what the older pool queued.
    CallbackQueue m_toGui{this};
    bool m_poolCreated = false;
    MonotonicClock m_now;
    PlayerSinkFactory m_sinkFactory;
};

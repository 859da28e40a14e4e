#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVector>
#include <atomic>
#include <functional>

#include "BL/PlayerSlot.h"
#include "Common/VodModel.h"
#include "lvmedia.h"

struct IotCall;

// Plays the clip of an alarm message on the one message player: a 30 s window around the alarm (5 s
// before, 25 s after), found with a one-entry record query of the cloud or the storage card and drawn
// into the message render view. The clip player keeps its own record lists, so the playback page's day
// lists stay as they are. A new clip request makes the replies of earlier ones void. Every signal is
// emitted on the GUI thread.
class BL_MsgPlayControl : public QObject, public ILVPlayerCallback, public ILVPlayerExternalRenderCallback {
    Q_OBJECT

public:
    static constexpr int kRenderIntervalMs = 30;
    static constexpr int kBeforeAlarmSec = 5;
    static constexpr int kAfterAlarmSec = 25;
    static constexpr int kRecordType = 99;

    explicit BL_MsgPlayControl(QObject* parent = nullptr);
    ~BL_MsgPlayControl() override;

    // Makes the message player of the signed-in account with its muted sound output; the player of an
    // earlier sign-in is released first.
    void CreateMsgVodPlayer();
    void PlayCloudFile(int nPlayId, const QString& sIotId, const QString& sFileName, qint64 offsetMs);
    void PlaySDRange(int nPlayId, const QString& sIotId, qint64 beginSec, qint64 endSec, qint64 offsetSec);

    // The clip window of an alarm time text: its date and clock read as UTC, whatever zone it names.
    static bool ClipWindow(const QString& sAlarmTime, qint64& beginSec, qint64& endSec);

    // Inspection.
    ILVVodPlayer* Player() const { return m_clip.Get(); }
    bool IsMuted() const { return m_clip.IsMuted(); }
    QVector<CloudRecord_t> CloudRecords(const QString& sIotId) const { return m_cloudRecords.value(sIotId); }
    QVector<SDRecord_t> SDRecords(const QString& sIotId) const { return m_sdRecords.value(sIotId); }
    using SinkFactory = std::function<std::unique_ptr<AudioSink>()>;
    void SetAudioSinkFactory(SinkFactory factory) { m_sinkFactory = std::move(factory); }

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
    void sig_MsgVodPlayStatus(QString sIotId, int nPlayStatus);
    void sig_MsgVodPlayError(int nPlayId, int code, int subCode, QString msg);
    void sig_MsgVodFirstFrameArrived(int nPlayId);
    void sig_MsgVodEmpty(int nPlayId, QString sIotId);
    void sig_MsgVodCompletion(int nPlayId, QString sIotId);
    void sig_playCloudRecord(int nPlayId, QString sIotId);
    void sig_playSDRecord(int nPlayId, QString sIotId);

public slots:
    void slot_PlayCloudVod(QString sIotId, QDate date, QString sDevTime);
    void slot_PlaySDVod(QString sIotId, QDate curDate, QString sDeviTime);
    void slot_PlayCloudRecord(int nPlayId, QString sIotId);
    void slot_PlaySDRecord(int nPlayId, QString sIotId);
    void slot_MsgVodMute(int nPlayId, bool bMute);
    void slot_MsgVodPause(int nPlayId, bool bPause);
    void slot_MsgVodStop(int nPlayId);
    void slot_DestroyMsgVodPlayers();
    void onTimerRender();

private:
    void StopClip();
    // Voids the clip requests in flight, stops the clip and reads the new clip's window from the alarm
    // time; an unreadable time is reported as a play error.
    bool StartClip(const QString& sAlarmTime, qint64& beginSec, qint64& endSec);
    void queryCloudRecordByTime(const QString& sIotId, qint64 beginSec, qint64 endSec, bool isAutoPlay,
                                int nPlayId);
    void querySDRecords(const QString& sIotId, qint64 beginSec, qint64 endSec, bool isAutoPlay, int nPlayId);
    // Turns a reply's data (on the client's thread) into what to do with it on the GUI thread.
    using ReplyHandler = std::function<std::function<void(BL_MsgPlayControl*)>(const QJsonObject& data)>;
    // One record query of the clip; failures and refusals are reported as play errors.
    void SendClipQuery(const IotCall& call, const QJsonObject& params, int nPlayId, const char* name,
                       bool warn, ReplyHandler handle);
    // Runs fn on the GUI thread if the controller still exists and no newer clip was asked for since
    // request.
    static void OnGui(const QPointer<BL_MsgPlayControl>& self, quint64 request,
                      std::function<void(BL_MsgPlayControl*)> fn);
    QString CurrentDevice() const;

    PlayerSlot<ILVVodPlayer> m_clip;
    QTimer m_RenderTimer;
    SinkFactory m_sinkFactory;

    mutable QMutex m_sourceMutex;
    bool m_bIsCloud = false;
    QString m_cloudIotId;
    QString m_cloudFileName;
    QString m_sSDIotId[1];
    // The latest clip request; replies of earlier ones are dropped.
    std::atomic<quint64> m_request{0};
    // The player's reports for the GUI thread; a new play drops those of the play before.
    CallbackQueue m_toGui{this};

    // GUI thread only.
    QMap<QString, QVector<CloudRecord_t>> m_cloudRecords;
    QMap<QString, QVector<SDRecord_t>> m_sdRecords;
};

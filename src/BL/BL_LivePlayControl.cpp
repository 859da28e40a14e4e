/*
 * Drives a fixed set of live video panes: plays devices in them, reconnects dropped streams, and
 * handles snapshots, recording, sound, intercom and device commands. CreateLivePlayers must build
 * the pool first, because StartPlay does nothing for a pane without a player. Slots then act on a
 * pane, and the library answers through callbacks on its own threads. State, error and intercom
 * reports are posted through m_toGui, so the per-pane maps change on the GUI thread, while frames
 * and audio go straight to the pane's slot. The play state comes from those reports and not from
 * the start and stop calls, and the reconnect timer, the device commands and the recorder rely on
 * it.
 */
#include "BL/BL_LivePlayControl.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QPointer>

#include "BL/IotCalls.h"
#include "BL/LocalCapture.h"
#include "Common/RenderView.h"
#include "Common/ConfigMgr.h"
#include "Common/IIotOaManage.h"
#include "Common/IotModel.h"
#include "Common/Log.h"

using namespace LocalCapture;

namespace {

// Matches code and subCode as pairs: 6 with 1005 and 8 with 1100 count, while 6 with 1100 does
// not. onPlayerError uses the answer to choose between leaving the pane to the reconnect timer and
// reporting the error.
bool IsRetryable(const LVErrorInfo_t& err) {
    return (err.code == 6 && err.subCode == 1005) || (err.code == 8 && err.subCode == 1100);
}

// Used for the log line in printStreamInfo. A type outside -1 to 3 gives a null string, so the log
// shows an empty field and not a wrong label.
QString ConnectTypeText(int type) {
    switch (type) {
        case -1:
            return QString::fromUtf8("无连接");
        case 0:
            return QString::fromUtf8("P2P本地直连");
        case 1:
            return QString::fromUtf8("P2P穿透");
        case 2:
            return QString::fromUtf8("云转发");
        case 3:
            return QString::fromUtf8("P2P ipv6直连");
        default:
            return QString();
    }
}

QString DecoderTypeText(int type) {
    switch (type) {
        case 0:
            return QString::fromUtf8("硬解码");
        case 1:
            return QString::fromUtf8("软解码");
        default:
            return QString();
    }
}

}  // namespace

BL_LivePlayControl::BL_LivePlayControl(QObject* parent) : QObject(parent), m_now(SteadyNowMs) {
    for (int i = 0; i < kPaneCount; ++i) {
        m_players[i].Bind(SlotView::Live, i);
        m_nPlayState[i].store(kStateIdle);
        // A pane counts as stopped by the user until slot_StartPlay clears this, so onTimerReconn
        // leaves panes that were not started alone.
        m_mapStopByUser[i] = true;
        m_mapReconnTimes[i] = 0;
    }
    connect(&m_timerRender, &QTimer::timeout, this, &BL_LivePlayControl::onTimerRender);
    connect(&m_timerRecord, &QTimer::timeout, this, &BL_LivePlayControl::onTimerRecordTimeout);
    connect(&m_timerReconn, &QTimer::timeout, this, &BL_LivePlayControl::onTimerReconn);
    // Queued, so onTimerReconn finishes its loop over the panes before a restart runs, and the
    // stop and start calls happen from the event loop.
    connect(this, &BL_LivePlayControl::sig_LiveReConn, this, &BL_LivePlayControl::slot_LiveReConn,
            Qt::QueuedConnection);
}

BL_LivePlayControl::~BL_LivePlayControl() { ReleaseLivePlayers(); }

// An empty function falls back to SteadyNowMs, so m_now can be called without a check. Recordings
// get their start, stop and limit times from this clock, so swap it only while none is running, or
// times of two clocks would be mixed.
void BL_LivePlayControl::SetMonotonicClock(MonotonicClock now) {
    m_now = now ? std::move(now) : MonotonicClock(SteadyNowMs);
}

// The factory is read when CreateLivePlayers makes the players, so one set afterwards takes effect
// with the next pool.
void BL_LivePlayControl::SetAudioSinkFactory(PaneSinkFactory factory) { m_sinkFactory = std::move(factory); }

// The getters accept any pane number: one out of range gives a neutral answer, here idle, and for
// IsMuted true.
int BL_LivePlayControl::PlayState(int pane) const {
    return IsPane(pane) ? m_nPlayState[pane].load() : kStateIdle;
}

bool BL_LivePlayControl::IsMuted(int pane) const { return IsPane(pane) ? m_players[pane].IsMuted() : true; }

int BL_LivePlayControl::RecordStatus(int pane) const {
    return IsPane(pane) ? m_recordings[pane].Status() : 0;
}

int BL_LivePlayControl::InterComStatus(int pane) const { return m_mapInterComStatus.value(pane, 0); }

int BL_LivePlayControl::ReconnTimes(int pane) const { return m_mapReconnTimes.value(pane, 0); }

bool BL_LivePlayControl::IsStopByUser(int pane) const { return m_mapStopByUser.value(pane, false); }

QString BL_LivePlayControl::PlayIotId(int pane) const { return m_mapPlayIotId.value(pane); }

QString BL_LivePlayControl::RecordFile(int pane) const {
    return IsPane(pane) ? m_recordings[pane].File() : QString();
}

// Gives -1 until a start has succeeded in the pane, and again after the pool is released.
int BL_LivePlayControl::StreamType(int pane) const { return m_mapStreamType.value(pane, -1); }

ILVLivePlayer* BL_LivePlayControl::Player(int pane) const {
    return IsPane(pane) ? m_players[pane].Get() : nullptr;
}

ILVLiveIntercom* BL_LivePlayControl::InterCom(int pane) const {
    return IsPane(pane) ? m_pInterCom[pane] : nullptr;
}

AudioPlay* BL_LivePlayControl::Audio(int pane) const {
    return IsPane(pane) ? m_players[pane].Audio() : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Pool

void BL_LivePlayControl::CreateLivePlayers() {
    // One pool per sign-in: the pool of an earlier sign-in goes before the new one is made.
    if (m_poolCreated) ReleaseLivePlayers();
    // A pane whose player or intercom cannot be created is logged and the loop goes on, so one
    // failure does not cost the other panes. Later code therefore tests the player and intercom
    // pointers before using them.
    for (int i = 0; i < kPaneCount; ++i) {
        if (!m_players[i].Create(this, this, SinksOf(m_sinkFactory, i)))
            LOG(ERROR) << "createLVLivePlayer failed for pane " << i;
        m_nPlayState[i].store(kStateIdle);
        // One timer serves all panes. Starting it again on each pass just restarts its interval,
        // so a single timer is running after the loop.
        m_timerRender.start(kRenderIntervalMs);

        LVIntercomConfig_t config;
        // 16 bits, 8000 samples a second and one channel make 8000 * 2 * 1 = 16000 bytes of raw
        // sound a second.
        config.bitsPerSample = 16;
        config.sampleRate = 8000;
        config.channels = 1;
        config.mode = 1;
        m_pInterCom[i] = createLVLiveIntercom(config);
        if (m_pInterCom[i]) {
            // The pane number goes in as the user index and comes back in each intercom callback,
            // which is how a report finds its pane.
            m_pInterCom[i]->SetInterComCallback(static_cast<ILVLiveIntercomCallback*>(this), i);
        } else {
            LOG(ERROR) << "createLVLiveIntercom failed for pane " << i;
        }
    }
    // Releasing the pool does not stop this timer. It then finds the panes idle, and onTimerReconn
    // acts on interrupted ones only.
    m_timerReconn.start(kReconnIntervalMs);
    m_poolCreated = true;
}

void BL_LivePlayControl::slot_DestroyLivePlayers() { ReleaseLivePlayers(); }

// The order matters. Recordings stop first because they still need the player and the device id in
// m_mapPlayIotId, and the queue is emptied after the players and intercoms are gone, so a late
// report cannot change the state of the next pool.
void BL_LivePlayControl::ReleaseLivePlayers() {
    // Running recordings end as the user would end them: finalised, checked and reported.
    StopAllRecords();
    for (int i = 0; i < kPaneCount; ++i) {
        // No callback of the player runs after this.
        m_players[i].Release();
        m_nPlayState[i].store(kStateIdle);
        if (m_pInterCom[i]) {
            destroyLVLiveIntercom(&m_pInterCom[i]);
            m_pInterCom[i] = nullptr;
        }
        // Nothing records or talks without the library objects.
        m_recordings[i].Forget();
        // Resets entries that exist without adding new ones; a missing entry already reads as 0.
        if (m_mapInterComStatus.contains(i)) m_mapInterComStatus[i] = 0;
    }
    // The state 0 reports that would take these ids off the lists are dropped below. An id left
    // behind would be given to the first reports of the next pool.
    m_mapStoppedIotIds.clear();
    // The panes' devices belonged to the pool's sign-in.
    m_mapPlayIotId.clear();
    m_mapStreamType.clear();
    m_mapInterComIotId.clear();
    // Work queued by the callbacks of the released objects no longer applies.
    m_toGui.DropQueued();
    m_poolCreated = false;
}

// ---------------------------------------------------------------------------------------------------
// Start, stop, reconnect

void BL_LivePlayControl::slot_StartPlay(int nPlayNum, QString sIotId, int nStreamType) {
    // A start by the user clears the stop flag and gives the pane a full set of retries.
    // Reconnects go straight to StartPlay, so they use up the count and do not reset it.
    if (!IsPane(nPlayNum)) return;
    m_mapStopByUser[nPlayNum] = false;
    m_mapReconnTimes[nPlayNum] = 0;
    StartPlay(nPlayNum, sIotId, nStreamType);
}

// Shared by user starts and reconnects. It ends the running session, then points the same player
// at the new device. The play state is not set here; it follows when the library reports it.
void BL_LivePlayControl::StartPlay(int pane, const QString& iotId, int streamType) {
    if (!IsPane(pane) || !m_players[pane].Get()) return;
    // Must come before m_mapPlayIotId is overwritten, because StopPlay files the old device's id
    // for the reports still to come.
    StopPlay(pane);
    m_players[pane].AttachView();
    m_mapPlayIotId[pane] = iotId;
    ILVLivePlayer* player = m_players[pane].Get();
    player->SetPlayParamA(0);
    player->SetPlayParamB(0);
    player->SetDataSource(iotId.toUtf8().constData(), streamType);
    const int result = player->StartPlay();
    if (result == 0) {
        // Stored on success only, so a reconnect repeats the last stream type that really started
        // in the pane.
        m_mapStreamType[pane] = streamType;
        emit sig_LiveStreamTypeStatus(iotId, streamType);
        LOG(INFO) << "Live[" << pane << "] StartPlay success";
    } else {
        LOG(INFO) << "Live[" << pane << "] StartPlay failed code: " << result;
    }
}

void BL_LivePlayControl::slot_StopPlay(int nPlayNum) {
    if (!IsPane(nPlayNum)) return;
    // Set before the stop, so when the session's end is reported the pane is already marked and
    // the timer does not bring it back.
    m_mapStopByUser[nPlayNum] = true;
    m_mapReconnTimes[nPlayNum] = 0;
    StopPlay(nPlayNum);
}

// Asks the library to stop only while the pane is buffering or playing. In other states there is
// no session to end, and an id added to the stopped list would wait for a state 0 that belongs to
// a later session.
void BL_LivePlayControl::StopPlay(int pane) {
    if (!IsPane(pane) || !m_players[pane].Get()) return;
    const int state = m_nPlayState[pane].load();
    if (state != kStateBuffering && state != kStatePlaying) return;
    const int result = m_players[pane].Get()->StopPlay();
    if (result == 0) {
        // Its reports still to come belong to this device, whatever the pane plays next.
        m_mapStoppedIotIds[pane].append(m_mapPlayIotId.value(pane));
        LOG(INFO) << "Live[" << pane << "] StopPlay success";
    } else {
        LOG(INFO) << "Live[" << pane << "] StopPlay failed code: " << result;
    }
}

// Retries panes that were interrupted, not stopped by the user and still below kMaxReconnTimes. A
// reconnect that succeeds does not reset the count, so the limit covers all drops since the user's
// last start or stop.
void BL_LivePlayControl::onTimerReconn() {
    for (int pane = 0; pane < kPaneCount; ++pane) {
        if (m_nPlayState[pane].load() != kStateInterrupted) continue;
        if (m_mapStopByUser[pane]) continue;
        if (m_mapReconnTimes[pane] >= kMaxReconnTimes) continue;
        // Counted before the attempt, so a try that fails at once still uses up one of the
        // retries.
        const int times = ++m_mapReconnTimes[pane];
        emit sig_LiveReConn(pane);
        LOG(INFO) << "onTimerReconn play: " << pane << ", Times: " << times;
    }
}

void BL_LivePlayControl::slot_LiveReConn(int nPlayId) {
    if (!IsPane(nPlayId)) return;
    const auto it = m_mapPlayIotId.constFind(nPlayId);
    // The call arrives queued, and the pool may have been released in between. The device id is
    // then gone and there is nothing to restart.
    if (it == m_mapPlayIotId.constEnd()) return;
    StartPlay(nPlayId, it.value(), m_mapStreamType.value(nPlayId, 0));
}

// Names the device a state report belongs to. Example: a pane plays A and is switched to B.
// StopPlay lists A, and the pane's id becomes B. The state 0 that follows is reported for A and
// takes A off the list, so the next buffering report is for B. It changes the list, so call it
// once per report.
QString BL_LivePlayControl::ReportedIotId(int pane, int state) {
    QStringList& stopped = m_mapStoppedIotIds[pane];
    if (stopped.isEmpty()) return m_mapPlayIotId.value(pane);
    // A stopped session ends with its state 0.
    return state == kStateIdle ? stopped.takeFirst() : stopped.first();
}

// Cleans up after a session that ended or was interrupted. iotId is the device of that session,
// which may differ from the one the pane has been given since, so the signals and the recording
// result use it and not m_mapPlayIotId.
void BL_LivePlayControl::OnPlayStopped(int pane, const QString& iotId) {
    if (!IsPane(pane)) return;
    if (m_mapPlayIotId.contains(pane)) {
        m_players[pane].SetMuted(true);
        emit sig_LiveMuteStatus(iotId, true);
        if (m_pInterCom[pane]) m_pInterCom[pane]->StopLiveInterCom();
        emit sig_LiveInterComStatus(iotId, 0);
    }
    StopPaneRecord(pane, iotId);
}

void BL_LivePlayControl::printStreamInfo(int pane) {
    // The state handler stores the new state before calling this; otherwise the test for playing
    // would fail and nothing would be logged.
    if (!IsPane(pane) || m_nPlayState[pane].load() != kStatePlaying || !m_players[pane].Get()) return;
    const int connectType = m_players[pane].Get()->GetStreamConnectType();
    const int decoderType = m_players[pane].Get()->GetDecoderType();
    LOG(INFO) << "printStreamInfo nPlayNum: " << pane << "iotId: " << m_mapPlayIotId.value(pane)
              << ", streamConnectType: " << ConnectTypeText(connectType)
              << ", decoderType: " << DecoderTypeText(decoderType);
}

// Puts the whole view into a quiet state when a device is selected: all panes muted, talks stopped
// and recordings closed. The signals then bring the controls for the selected device in line with
// that.
void BL_LivePlayControl::slot_SelLiveView(QString sIotId) {
    MuteAllPlayers();
    for (int pane = 0; pane < kPaneCount; ++pane) {
        if (m_pInterCom[pane]) m_pInterCom[pane]->StopLiveInterCom();
    }
    StopAllRecords();
    // The model changes before sig_refreshLiveBar, so a receiver that reads it finds the intercom
    // inactive.
    SetInterComActive(sIotId, false);
    emit sig_refreshLiveBar(sIotId);
    emit sig_LiveMuteStatus(sIotId, true);
    emit sig_LiveInterComStatus(sIotId, 0);
    const int pane = GetPlayNumByIotId(sIotId);
    // For a device in no pane the lookup key is -1, which has no entry, so no stream type is
    // announced.
    const auto it = m_mapStreamType.constFind(pane);
    if (it != m_mapStreamType.constEnd()) emit sig_LiveStreamTypeStatus(sIotId, it.value());
}

// The same device can be in several panes, so the best one is chosen: playing first, then
// buffering, then any other. If it is interrupted in pane 0 and playing in pane 1, the result is
// 1. A device in no pane gives -1.
int BL_LivePlayControl::GetPlayNumByIotId(const QString& sIotId) const {
    int playing = -1;
    int opening = -1;
    int last = -1;
    for (auto it = m_mapPlayIotId.constBegin(); it != m_mapPlayIotId.constEnd(); ++it) {
        if (it.value() != sIotId || !IsPane(it.key())) continue;
        const int state = m_nPlayState[it.key()].load();
        if (state == kStatePlaying) playing = it.key();
        if (state == kStateBuffering) opening = it.key();
        last = it.key();
    }
    if (playing >= 0) return playing;
    if (opening >= 0) return opening;
    return last;
}

// Gate for actions that need a running picture. Since GetPlayNumByIotId prefers a playing pane, -1
// means that no pane is playing this device.
int BL_LivePlayControl::PlayingPane(const QString& iotId) const {
    const int pane = GetPlayNumByIotId(iotId);
    if (!IsPane(pane) || m_nPlayState[pane].load() != kStatePlaying) return -1;
    return pane;
}

void BL_LivePlayControl::MuteAllPlayers() {
    for (auto& slot : m_players) slot.SetMuted(true);
}

// The library's threads only mark that a frame has come; the ticking of the slots happens here, at
// the pace of the render timer.
void BL_LivePlayControl::onTimerRender() {
    for (auto& slot : m_players) slot.Tick();
}

// ---------------------------------------------------------------------------------------------------
// Player callbacks (library threads)

void BL_LivePlayControl::onPlayerStateChange(int state, long userIndex) {
    LOG(INFO) << QString::asprintf("LVLivePlay[%ld] state change to %d", userIndex, state);
    // The index is checked while still a long, before it is narrowed to int and used for the
    // arrays.
    if (!IsPane(userIndex)) {
        LOG(ERROR) << "Live onPlayerStateChange nPlayNum: " << userIndex;
        return;
    }
    const int pane = int(userIndex);
    // The whole reaction is posted, so state, maps and signals change together on the GUI thread
    // and in the order of the reports.
    m_toGui.Post([this, pane, state] {
        m_nPlayState[pane].store(state);
        // Kept in a variable because a second call could already name the next session: state 0
        // takes the stopped device off the list.
        const QString id = ReportedIotId(pane, state);
        if (!id.isEmpty()) emit sig_LivePlayStatus(id, state);
        if (state == kStatePlaying) {
            printStreamInfo(pane);
        } else if (state == kStateIdle || state == kStateInterrupted) {
            OnPlayStopped(pane, id);
        }
    });
}

void BL_LivePlayControl::onPlayerError(const LVErrorInfo_t& err, long userIndex) {
    LOG(ERROR) << QString::asprintf("LVLivePlay[%ld] error: code=%d subCode=%d message=%s", userIndex,
                                    err.code, err.subCode, err.message.c_str());
    // The unsigned cast checks both ends at once: -1 turns into a huge number and fails the same
    // test as an index that is too large.
    if (static_cast<unsigned long>(userIndex) >= static_cast<unsigned long>(kPaneCount)) {
        LOG(ERROR) << "Live onError nPlayNum: " << userIndex;
        return;
    }
    const int pane = int(userIndex);
    const int code = err.code;
    const int subCode = err.subCode;
    // The error is passed by reference, so the fields needed later are copied into the posted work
    // and do not depend on the library's object.
    const QString message = QString::fromUtf8(err.message.c_str());
    const bool retryable = IsRetryable(err);
    m_toGui.Post([this, pane, code, subCode, message, retryable] {
        // A retryable error stays silent while the timer can still try again. Once the user has
        // stopped the pane or the retries are used up, it is reported like any other.
        if (retryable) {
            if (!m_mapStopByUser[pane] && m_mapReconnTimes[pane] < kMaxReconnTimes)
                return;  // the timer retries
        } else {
            // Fills the count so onTimerReconn gives up on the pane at once. slot_StartPlay sets
            // it back to 0.
            m_mapReconnTimes[pane] = kMaxReconnTimes;
        }
        emit sig_LivePlayError(pane, code, subCode, message);
    });
}

void BL_LivePlayControl::onRenderedFirstFrame(int firstFrameTimeMs, long userIndex) {
    LOG(INFO) << QString::asprintf("LVLivePlay[%ld]FirstFrame Time: %d ms", userIndex, firstFrameTimeMs);
    if (!IsPane(userIndex)) {
        LOG(ERROR) << "onRenderedFirstFrame nPlayNum: " << userIndex;
        return;
    }
    const int pane = int(userIndex);
    // Here on the library's thread, before the frames of the new source: a flag cleared later on the GUI
    // thread could take the first frame's repaint with it.
    if (ILVLivePlayer* player = m_players[pane].Get()) {
        LOG(INFO) << "LVLiveFirstFrame Play: " << pane << ", nVideoWidth: " << player->GetVideoWidth()
                  << ", nVideoHeight: " << player->GetVideoHeight()
                  << ", StatisticsInfo: " << player->GetStatisticsInfo();
    }
    if (RenderView* view = m_players[pane].View()) {
        // Sent from the library's thread, so a receiver on the GUI thread with a default
        // connection gets it queued.
        emit sig_LiveFirstFrameArrived(pane);
        view->clearFrameFlag();
    }
}

void BL_LivePlayControl::onVideoSizeChanged(int width, int height, long userIndex) {
    LOG(INFO) << QString::asprintf("LVLivePlay[%ld]VideoSize Changed to: w=%d h=%d", userIndex, width,
                                   height);
}

// May run for each decoded frame, so it only leaves a mark for onTimerRender and posts nothing to
// the GUI thread.
void BL_LivePlayControl::onVideoFrameUpdate(int, int, int64_t, long userIndex) {
    if (IsPane(userIndex)) m_players[userIndex].MarkFrame();
}

void BL_LivePlayControl::onAudioHeader(int bitsPerSample, int samplesPerSec, int channels, long userIndex) {
    LOG(INFO) << "Live [" << userIndex << "].onAudioHeader audioBitPerSample:" << bitsPerSample
              << ", audioSamplesPerSec: " << samplesPerSec << ", audioChannel: " << channels;
    if (!IsPane(userIndex)) return;
    // Called directly and not posted, so the audio output is restarted for the new format before
    // the sound data that follows reaches it.
    m_players[userIndex].RestartAudio(bitsPerSample, samplesPerSec, channels);
}

// Returns true even when the pane number is out of range and the samples are dropped.
bool BL_LivePlayControl::onAudioData(const uint8_t* data, int length, int64_t, long userIndex) {
    if (IsPane(userIndex)) m_players[userIndex].PlayAudio(data, length);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Snapshot and local recording

void BL_LivePlayControl::slot_LiveSnapShot(QString sIotId) {
    // If no pane is playing the device, the slot returns without a signal, so a caller must not
    // wait for a status in that case.
    const int pane = PlayingPane(sIotId);
    if (pane < 0 || !m_players[pane].Get()) return;
    QString path;
    const int result = TakeSnapshot(m_players[pane].Get(), sIotId, &path);
    emit sig_LiveSnapShotStatus(sIotId, result, path);
}

void BL_LivePlayControl::slot_LiveRecorder(QString sIotId, bool record) {
    const int pane = PlayingPane(sIotId);
    if (pane < 0 || !m_players[pane].Get()) return;
    // The limit check starts with the first request and keeps running. The test for an active
    // timer matters, because each start would begin the interval anew and push the next check
    // back.
    if (!m_timerRecord.isActive()) m_timerRecord.start(kRecordCheckIntervalMs);
    // A stop only stops and a start only starts: a stop that finds nothing running starts nothing.
    const bool running = m_recordings[pane].IsRunning();
    if (!record) {
        if (running) StopRecording(pane, sIotId);
        return;
    }
    if (running) return;

    QString path;
    // A successful start sends no status signal from here; sig_LiveRecordStatus comes from a
    // failed start or from the end of a recording.
    const int result = m_recordings[pane].Start(m_players[pane].Get(), sIotId, m_now(), &path);
    // Nothing runs, nothing is shown as recording.
    if (result != 0) emit sig_LiveRecordStatus(sIotId, result, QString(), 0);
    LOG(INFO) << "Live Record Start, code = " << result << ", " << path;
}

// Expects a valid pane with a running recording, which the callers check. The id is passed in
// because the pane may already belong to another device when the recording closes.
void BL_LivePlayControl::StopRecording(int pane, const QString& iotId) {
    const RecordStop stop = m_recordings[pane].Stop(m_players[pane].Get(), m_now());
    LOG(INFO) << "Live Record Stop, code = " << stop.status << ", " << m_recordings[pane].File();
    emit sig_LiveRecordStatus(iotId, stop.status, stop.file, stop.time);
}

void BL_LivePlayControl::onTimerRecordTimeout() {
    // Read once, so all panes are measured against the same moment.
    const qint64 now = m_now();
    for (int pane = 0; pane < kPaneCount; ++pane) {
        ILVLivePlayer* player = m_players[pane].Get();
        if (!m_recordings[pane].Overdue(now) || !player) continue;
        const RecordStop stop = m_recordings[pane].StopAtLimit(player);
        emit sig_LiveRecordStatus(m_mapPlayIotId.value(pane), stop.status, stop.file, stop.time);
        LOG(INFO) << "Record Timeout, auto stop, code=  " << stop.status << ", " << stop.file;
    }
}

// Names each recording by the pane's current device, so it has to run before m_mapPlayIotId is
// cleared.
void BL_LivePlayControl::StopAllRecords() {
    for (int pane = 0; pane < kPaneCount; ++pane) {
        if (!m_recordings[pane].IsRunning() || !m_players[pane].Get()) continue;
        StopRecording(pane, m_mapPlayIotId.value(pane));
    }
}

// Used when a session ends on its own or is replaced. Unlike StopAllRecords it takes the id of the
// ended session, since the map may already hold the next device.
void BL_LivePlayControl::StopPaneRecord(int pane, const QString& iotId) {
    if (!IsPane(pane) || !m_mapPlayIotId.contains(pane)) return;
    if (!m_recordings[pane].IsRunning() || !m_players[pane].Get()) return;
    StopRecording(pane, iotId);
}

// ---------------------------------------------------------------------------------------------------
// Sound and intercom

void BL_LivePlayControl::slot_LiveMute(QString sIotId) {
    const int pane = GetPlayNumByIotId(sIotId);
    if (!IsPane(pane)) return;
    // Must be read before MuteAllPlayers, which would make it true in each case. A pane with sound
    // has old = false, so it ends muted and the signal says true; a muted one ends as the only
    // pane with sound.
    const bool old = m_players[pane].IsMuted();
    MuteAllPlayers();
    m_players[pane].SetMuted(!old);
    emit sig_LiveMuteStatus(sIotId, !old);
}

// Sets a given state where slot_LiveMute toggles. The other panes are silenced either way, so with
// mute = true no pane is left with sound.
void BL_LivePlayControl::slot_LiveMutePure(QString sIotId, bool mute) {
    const int pane = GetPlayNumByIotId(sIotId);
    if (!IsPane(pane)) return;
    MuteAllPlayers();
    m_players[pane].SetMuted(mute);
    emit sig_LiveMuteStatus(sIotId, mute);
}

void BL_LivePlayControl::SetInterComActive(const QString& iotId, bool active) {
    IotModel::instance().UpdateIotProperties(iotId,
                                             [active](Iot_Properties& p) { p.interComActive = active; });
}

void BL_LivePlayControl::slot_LiveInterCom(QString sIotId) {
    const int pane = PlayingPane(sIotId);
    if (pane < 0) return;
    // The status comes from the intercom callbacks, not from this slot: 0 means start, 1 or 2
    // means stop, and other values are ignored.
    const int status = m_mapInterComStatus.value(pane, 0);
    if (status == 0) {
        slot_OneKeyAlarm(sIotId, 0);
        SetInterComActive(sIotId, true);
        emit sig_refreshLiveBar(sIotId);
        StartInterCom(pane, sIotId);
        // Has to follow StartInterCom, which mutes all panes including this one. Before it, the
        // sound of the device being talked to would be lost again.
        if (m_players[pane].IsMuted()) {
            m_players[pane].SetMuted(false);
            emit sig_LiveMuteStatus(sIotId, false);
        }
        return;
    }
    if (status != 1 && status != 2) return;
    // A missing intercom object counts as failure -1. The lines after the result check run in both
    // cases, so the pane is muted and the model cleared even if the stop failed.
    const int result = m_pInterCom[pane] ? m_pInterCom[pane]->StopLiveInterCom() : -1;
    if (result != 0) {
        emit sig_LiveInterComError(sIotId, result, QStringLiteral("stop LiveInterCom fail."));
        LOG(INFO) << "stoptLiveInterCom fail, code: " << result;
    } else {
        LOG(INFO) << "stopLiveInterCom success, nIndex: " << pane;
    }
    m_players[pane].SetMuted(true);
    emit sig_LiveMuteStatus(sIotId, true);
    SetInterComActive(sIotId, false);
    emit sig_refreshLiveBar(sIotId);
}

// Allows one talk at a time: the intercoms of all panes are stopped before this one starts. A
// return of 0 only means the start was accepted; the status changes when onRecorderStart is
// handled.
void BL_LivePlayControl::StartInterCom(int pane, const QString& iotId) {
    if (!IsPane(pane)) return;
    MuteAllPlayers();
    for (int i = 0; i < kPaneCount; ++i) {
        if (m_pInterCom[i]) m_pInterCom[i]->StopLiveInterCom();
    }
    // Remembers whom this talk is with, so later reports name that device even if the pane has
    // moved on to another.
    m_mapInterComIotId[pane] = iotId;
    const int result =
        m_pInterCom[pane] ? m_pInterCom[pane]->StartLiveInterCom(iotId.toUtf8().constData()) : -1;
    if (result == 0) {
        LOG(INFO) << "startLiveInterCom success, " << iotId;
    } else {
        emit sig_LiveInterComError(iotId, result, QStringLiteral("start LiveInterCom fail."));
        LOG(INFO) << "startLiveInterCom fail, code: " << result << ", " << iotId;
    }
}

// Falls back to the pane's current device when no talk has been started there since the pool was
// made.
QString BL_LivePlayControl::InterComIotId(int pane) const {
    return m_mapInterComIotId.value(pane, m_mapPlayIotId.value(pane));
}

void BL_LivePlayControl::onRecorderStart(long userIndex) {
    LOG(INFO) << QString::asprintf("LiveComInter[%ld] onRecorderStart", userIndex);
    if (!IsPane(userIndex)) return;
    const int pane = int(userIndex);
    m_toGui.Post([this, pane] {
        // From here on slot_LiveInterCom takes its stop branch; onTalkReady raises the value to 2,
        // which does the same.
        m_mapInterComStatus[pane] = 1;
        emit sig_LiveInterComStatus(InterComIotId(pane), 1);
    });
}

void BL_LivePlayControl::onTalkReady(long userIndex) {
    LOG(INFO) << QString::asprintf("onTalkReady[%ld] The other end is ready to start speaking now!",
                                   userIndex);
    if (!IsPane(userIndex)) return;
    const int pane = int(userIndex);
    m_toGui.Post([this, pane] {
        m_mapInterComStatus[pane] = 2;
        emit sig_LiveInterComStatus(InterComIotId(pane), 2);
    });
}

void BL_LivePlayControl::onRecorderEnd(long userIndex) {
    LOG(INFO) << QString::asprintf("LiveComInter[%ld] onRecorderEnd", userIndex);
    if (!IsPane(userIndex)) return;
    const int pane = int(userIndex);
    m_toGui.Post([this, pane] {
        // Back to 0, so the next call of slot_LiveInterCom starts a new talk.
        m_mapInterComStatus[pane] = 0;
        emit sig_LiveInterComStatus(InterComIotId(pane), 0);
    });
}

// Passes the error on without touching m_mapInterComStatus; the status returns to 0 through
// onRecorderEnd or when the pool is released.
void BL_LivePlayControl::onInterComError(const LVErrorInfo_t& err, long userIndex) {
    LOG(INFO) << QString::asprintf("liveintercom[%ld] error: code=%d subCode=%d message=%s", userIndex,
                                   err.code, err.subCode, err.message.c_str());
    if (!IsPane(userIndex)) return;
    const int pane = int(userIndex);
    const int code = err.code;
    const QString message = QString::fromUtf8(err.message.c_str());
    m_toGui.Post(
        [this, pane, code, message] { emit sig_LiveInterComError(InterComIotId(pane), code, message); });
}

// ---------------------------------------------------------------------------------------------------
// Device commands

void BL_LivePlayControl::SendIotRequest(const IotCall& call, const QJsonObject& params,
                                        const char* failureFormat, const char* successPrefix,
                                        std::function<void()> onSuccess) {
    // Without a client the failure is logged with code -1, and onSuccess does not run.
    IIotApiClient* client = IotApiClientHolder::instance().Client;
    if (!client) {
        LOG(INFO) << QString::asprintf(failureFormat, -1, "no IoT API client");
        return;
    }
    // The answer may come after this method has returned, so the callbacks own copies of the
    // texts. They do not hold this object, so an onSuccess that uses it must guard it itself.
    const std::string failure = failureFormat;
    const std::string prefix = successPrefix;
    client->send(
        IotApiClientHolder::MakeRequest(client, call, params),
        [failure](const IotRequest*, const IotException* exception) {
            const int code = exception ? exception->code : -1;
            const std::string message = exception ? exception->message : std::string();
            // failureFormat is used as a printf format, so it must hold one %d followed by one %s.
            LOG(INFO) << QString::asprintf(failure.c_str(), code, message.c_str());
        },
        [failure, prefix, onSuccess](const IotRequest*, const IotResponse* response) {
            // A missing response and a code other than 200 both count as failure. With code 500
            // that number is logged; without a response it is -1.
            if (!response || response->code != 200) {
                const int code = response ? response->code : -1;
                const std::string message = response ? response->message : std::string();
                LOG(INFO) << QString::asprintf(failure.c_str(), code, message.c_str());
                return;
            }
            // Parsed for the log only. Data that is not JSON leaves the text after the prefix
            // empty, and onSuccess still runs.
            const QJsonDocument data = QJsonDocument::fromJson(QByteArray::fromStdString(response->data));
            LOG(INFO) << prefix << data.toJson(QJsonDocument::Compact);
            if (onSuccess) onSuccess();
        });
}

void BL_LivePlayControl::slot_PTZControl(bool bStart, QString sIotId, int actionType, int nSpeed) {
    LOG(INFO) << "PTZControl: " << sIotId << ", actionType: " << actionType << ", nSpeed: " << nSpeed;
    // Applies to stop as well as start: once the device is no longer playing, no stop command is
    // sent.
    if (PlayingPane(sIotId) < 0) return;
    if (bStart) {
        StartPTZAction(sIotId, actionType, nSpeed);
    } else {
        LOG(INFO) << "stopPTZAction";
        StopPTZAction(sIotId);
    }
}

void BL_LivePlayControl::StartPTZAction(const QString& iotId, int actionType, int speed) {
    if (PlayingPane(iotId) < 0) return;
    // A service call carries an identifier and args. With actionType 2 and speed 5 the args are
    // {"ActionType":2,"Speed":5}.
    const QJsonObject params{{"iotId", iotId},
                             {"identifier", "StartPTZAction"},
                             {"args", QJsonObject{{"ActionType", actionType}, {"Speed", speed}}}};
    SendIotRequest(IOT_SERVICE_INVOKE, params, "startPTZAction failed, code=%d message=%s",
                   "startPTZAction resp: ");
}

void BL_LivePlayControl::StopPTZAction(const QString& iotId) {
    if (PlayingPane(iotId) < 0) return;
    const QJsonObject params{{"iotId", iotId}, {"identifier", "StopPTZAction"}, {"args", QJsonObject()}};
    SendIotRequest(IOT_SERVICE_INVOKE, params, "stopPTZAction failed, code=%d message=%s",
                   "stopPTZAction resp: ");
}

void BL_LivePlayControl::slot_PTZCalibrate(QString sIotId) {
    LOG(INFO) << "PTZCalibrate : " << sIotId;
    if (PlayingPane(sIotId) < 0) return;
    const QJsonObject params{{"iotId", sIotId}, {"identifier", "PTZCalibrate"}, {"args", QJsonObject()}};
    SendIotRequest(IOT_SERVICE_INVOKE, params, "PTZCalibrate failed, code=%d message=%s",
                   "PTZCalibrate resp: ");
}

void BL_LivePlayControl::slot_SetPtzSpeed(QString sIotId, int nSpeed) {
    // Needs the device to be in a pane, but not playing. The model is not changed here;
    // slot_PtzSpeed_Status does that when a value is reported.
    if (!IsPane(GetPlayNumByIotId(sIotId))) return;
    const QJsonObject params{{"iotId", sIotId}, {"items", QJsonObject{{"PtzSpeed", nSpeed}}}};
    SendIotRequest(IOT_PROPERTIES_SET, params, "SetPtzSpeed failed, code=%d message=%s",
                   "SetPtzSpeed resp: ");
}

void BL_LivePlayControl::slot_OneKeyAlarm(QString sIotId, int operate) {
    if (PlayingPane(sIotId) < 0) return;
    LOG(INFO) << "OneKeyAlarm "
              << "sIotId = " << sIotId << " operate = " << operate;
    const Iot_DeviceInfo device = IotModel::instance().GetDeviceInfo(sIotId);
    // A device with a parent sends the alarm command to the parent. Child C under parent P goes to
    // P, a device without a parent to itself, and if the model gives no id at all, the id from the
    // caller is used.
    const QString target = device.parentIotId.isEmpty() ? device.iotId : device.parentIotId;
    const QJsonObject params{{"iotId", target.isEmpty() ? sIotId : target},
                             {"identifier", "oneKeyAlarm"},
                             {"args", QJsonObject{{"operate", operate}}}};
    SendIotRequest(IOT_SERVICE_INVOKE, params, "OneKeyAlarm failed, code=%d message=%s",
                   "OneKeyAlarm resp: ");
}

void BL_LivePlayControl::slot_OneClickMasking(QString sIotId) {
    const int current = IotModel::instance().GetOneClickMasking(sIotId);
    // Toggles the value in the model: 1 becomes 0, and anything else, also an unknown value,
    // becomes 1.
    const int value = current == 1 ? 0 : 1;
    const QJsonObject params{{"iotId", sIotId}, {"items", QJsonObject{{"OneClickMasking", value}}}};
    // The answer may arrive after this object is destroyed. The model is still updated then, and
    // only the signal is skipped.
    const QPointer<BL_LivePlayControl> self(this);
    SendIotRequest(IOT_PROPERTIES_SET, params, "OneClickMasking failed, code=%d message=%s",
                   "OneClickMasking resp: ", [self, sIotId, value] {
                       IotModel::instance().SetOneClickMasking(sIotId, value);
                       // The screens get it queued; the signal leaves from the GUI thread.
                       QCoreApplication* app = QCoreApplication::instance();
                       if (!app) return;
                       // The application object serves as context because it does not depend on
                       // this object being alive. The pointer is tested inside the queued call, on
                       // the GUI thread, where it cannot go stale between test and emit.
                       QMetaObject::invokeMethod(
                           app,
                           [self, sIotId, value] {
                               if (self) emit self->sig_OneClickMaskingStatus(sIotId, value, 0);
                           },
                           Qt::QueuedConnection);
                   });
}

void BL_LivePlayControl::slot_PTZ_Status(QString sIotId, int ptzStatus, qlonglong nTime) {
    // Model first, then signal, so a receiver that reads the model sees the new value. The speed
    // and connection slots below keep the same order.
    IotModel::instance().SetPtzStatus(sIotId, ptzStatus);
    emit sig_PTZ_Status(sIotId, ptzStatus, nTime);
}

void BL_LivePlayControl::slot_PtzSpeed_Status(QString sIotId, int ptzSpeed, qlonglong nTime) {
    IotModel::instance().SetPtzSpeed(sIotId, ptzSpeed);
    emit sig_Ptz_Speed_Status(sIotId, ptzSpeed, nTime);
}

void BL_LivePlayControl::slot_OneClickMaskingStatus(QString sIotId, int nOneClickMasking, qlonglong nTime) {
    // Drops repeats. After slot_OneClickMasking has stored 1, a device report of 1 ends here and
    // the screens are not told twice. For a real change the signal goes out before the model is
    // updated, so a directly connected receiver still reads the old value there and should use the
    // argument.
    if (IotModel::instance().GetOneClickMasking(sIotId) == nOneClickMasking) return;
    emit sig_OneClickMaskingStatus(sIotId, nOneClickMasking, nTime);
    IotModel::instance().SetOneClickMasking(sIotId, nOneClickMasking);
}

// Forwards each report, even if the number has not changed.
void BL_LivePlayControl::slot_RemainConnNum(QString sIotId, int nRemainConnNum, qlonglong nTime) {
    IotModel::instance().SetRemainConnNum(sIotId, nRemainConnNum);
    emit sig_RemainConnNumStatus(sIotId, nRemainConnNum, nTime);
}

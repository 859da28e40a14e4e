/*
 * Finds and plays the short clip around an alarm time on a single player. A request bumps
 * m_request, stops the running clip, turns the time text into a window and queries for one record.
 * The reply is read on the client's thread and its outcome goes to the GUI thread through OnGui,
 * which drops it once m_request has moved on. Records are kept per device, and a queued signal
 * then starts the play from them. Player callbacks arrive on library threads and report through
 * m_toGui, while m_sourceMutex guards which source is playing. CreateMsgVodPlayer must come first,
 * because the play methods return at once without a player.
 */
#include "BL/BL_MsgPlayControl.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QPointer>
#include <algorithm>
#include <climits>
#include <cmath>

#include "BL/IotCalls.h"
#include "Common/RenderView.h"
#include "Common/IIotOaManage.h"
#include "Common/IotModel.h"
#include "Common/Log.h"
#include "Common/ReplyReader.h"

namespace RR = ReplyReader;

namespace {

// The first entry of a reply's list that read takes for the clip window; a clip query asks for one, so
// the entries after it are not read.
template <typename Record>
QVector<Record> FirstInClip(const QJsonArray& list, bool (*read)(const QJsonObject&, qint64, qint64, Record*),
                            qint64 beginSec, qint64 endSec, const char* skipped) {
    QVector<Record> found;
    for (const QJsonValue& v : list) {
        // Once one record is held the rest of the list falls through here unread, so the warning
        // below concerns only objects refused before the first match. Values that are not objects
        // are passed over without a log line.
        if (!v.isObject() || found.size() >= 1) continue;
        Record record;
        if (read(v.toObject(), beginSec, endSec, &record)) {
            found.append(record);
        } else {
            LOG(WARNING) << skipped;
        }
    }
    return found;
}

// On the GUI thread: the clip's records kept for the device and played if asked for, or the clip is empty.
template <typename Record>
std::function<void(BL_MsgPlayControl*)> KeepClip(const QVector<Record>& found,
                                                 QMap<QString, QVector<Record>> BL_MsgPlayControl::*store,
                                                 void (BL_MsgPlayControl::*play)(int, QString),
                                                 const QString& sIotId, bool isAutoPlay, int nPlayId) {
    // Captures by value, because the closure is built on the client's thread and runs later on the
    // GUI thread, when the reply and its locals are gone. The two member pointers let the same
    // code serve the cloud and the card lists.
    return [=](BL_MsgPlayControl* c) {
        if (found.isEmpty()) {
            emit c->sig_MsgVodEmpty(nPlayId, sIotId);
            return;
        }
        (c->*store)[sIotId] += found;
        // The play signals are connected as queued, so the slot runs in a later turn of the event
        // loop and finds the records already stored.
        if (isAutoPlay) emit(c->*play)(nPlayId, sIotId);
    };
}

}  // namespace

BL_MsgPlayControl::BL_MsgPlayControl(QObject* parent) : QObject(parent) {
    m_clip.Bind(SlotView::Message, 0);
    connect(&m_RenderTimer, &QTimer::timeout, this, &BL_MsgPlayControl::onTimerRender);
    connect(this, &BL_MsgPlayControl::sig_playCloudRecord, this, &BL_MsgPlayControl::slot_PlayCloudRecord,
            Qt::QueuedConnection);
    connect(this, &BL_MsgPlayControl::sig_playSDRecord, this, &BL_MsgPlayControl::slot_PlaySDRecord,
            Qt::QueuedConnection);
}

BL_MsgPlayControl::~BL_MsgPlayControl() { slot_DestroyMsgVodPlayers(); }

void BL_MsgPlayControl::CreateMsgVodPlayer() {
    // The player is both fed and watched through this object, so an existing one is taken down
    // completely, with its replies and queued reports, before another is made.
    if (m_clip.Get()) slot_DestroyMsgVodPlayers();
    if (!m_clip.Create(this, this, m_sinkFactory))
        LOG(ERROR) << "createLVVodPlayer failed for the message player";
    m_RenderTimer.start(kRenderIntervalMs);
}

void BL_MsgPlayControl::slot_DestroyMsgVodPlayers() {
    // No callback of the player runs after this.
    m_clip.Release();
    // The order matters: the player goes first, then the replies in flight lose their request
    // number, and the queue is emptied last so that reports posted up to the release are dropped
    // too.
    m_request.fetch_add(1);
    m_toGui.DropQueued();
}

// On an unreadable text the two outputs are left untouched, so callers must test the result. For
// example, a clock of 12:00:00+02:00 is taken as 12:00:00 UTC and gives the window 11:59:55 to
// 12:00:25 UTC.
bool BL_MsgPlayControl::ClipWindow(const QString& sAlarmTime, qint64& beginSec, qint64& endSec) {
    const QDateTime parsed = QDateTime::fromString(sAlarmTime, Qt::ISODate);
    if (!parsed.isValid()) return false;
    // Rebuilding the value from its date and clock discards the parsed zone or offset; calling
    // toSecsSinceEpoch on parsed itself would shift the window by that offset.
    const qint64 at = QDateTime(parsed.date(), parsed.time(), Qt::UTC).toSecsSinceEpoch();
    beginSec = at - kBeforeAlarmSec;
    endSec = at + kAfterAlarmSec;
    return true;
}

QString BL_MsgPlayControl::CurrentDevice() const {
    // The mutex is not recursive, so this must not be called with m_sourceMutex already held. The
    // result is an empty string until a first play has named a device.
    QMutexLocker lock(&m_sourceMutex);
    return m_bIsCloud ? m_cloudIotId : m_sSDIotId[0];
}

void BL_MsgPlayControl::OnGui(const QPointer<BL_MsgPlayControl>& self, quint64 request,
                              std::function<void(BL_MsgPlayControl*)> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // The application object is the receiver because it can be addressed without touching the
    // controller, which may already be gone when a reply comes in on the client's thread.
    QMetaObject::invokeMethod(
        app,
        [self, request, fn = std::move(fn)]() {
            // Both tests run at delivery and not when the reply arrives, so a stop or a new clip
            // made in between still cancels fn. For example, a reply sent under request 4 does
            // nothing once m_request is 5.
            if (self && request == self->m_request.load()) fn(self.data());
        },
        Qt::QueuedConnection);
}

void BL_MsgPlayControl::StopClip() {
    ILVVodPlayer* player = m_clip.Get();
    // An idle player has nothing open, so stop and close are sent only to one that has left that
    // state.
    if (player && player->GetPlayerState() != kStateIdle) {
        player->StopPlay();
        player->ClosePlay();
    }
}

// ---- clip requests ----

bool BL_MsgPlayControl::StartClip(const QString& sAlarmTime, qint64& beginSec, qint64& endSec) {
    // Counted up before the time text is read, so that a request with an unreadable time still
    // voids the clip asked for before it.
    m_request.fetch_add(1);
    StopClip();
    if (!ClipWindow(sAlarmTime, beginSec, endSec)) {
        LOG(ERROR) << "Message clip without a readable alarm time: " << sAlarmTime;
        emit sig_MsgVodPlayError(0, -1, -1, QStringLiteral("invalid alarm time"));
        return false;
    }
    return true;
}

void BL_MsgPlayControl::slot_PlayCloudVod(QString sIotId, QDate date, QString sDevTime) {
    Q_UNUSED(date);
    qint64 begin = 0, end = 0;
    if (!StartClip(sDevTime, begin, end)) return;
    queryCloudRecordByTime(sIotId, begin, end, true, 0);
}

void BL_MsgPlayControl::slot_PlaySDVod(QString sIotId, QDate curDate, QString sDeviTime) {
    Q_UNUSED(curDate);
    qint64 begin = 0, end = 0;
    if (!StartClip(sDeviTime, begin, end)) return;
    // Emptied so that slot_PlaySDRecord, which plays the earliest segment in the list, cannot pick
    // one left over from an earlier alarm of this device.
    m_sdRecords.remove(sIotId);
    if (IotModel::instance().IsSDPlayFirst(sIotId)) {
        // For such a device the whole window is played without waiting for the query. The query
        // still runs, with auto play off, so that the list is filled and an empty clip is reported
        // without starting the play a second time.
        PlaySDRange(0, sIotId, begin, end, 0);
        querySDRecords(sIotId, begin, end, false, 0);
    } else {
        querySDRecords(sIotId, begin, end, true, 0);
    }
}

// Shared by the cloud and the card query. The handler runs on the client's thread and returns a
// closure for the GUI thread; warn only picks the log level of a failed send.
void BL_MsgPlayControl::SendClipQuery(const IotCall& call, const QJsonObject& params, int nPlayId,
                                      const char* name, bool warn, ReplyHandler handle) {
    IIotApiClient* client = IotApiClientHolder::instance().Client;
    if (!client) {
        emit sig_MsgVodPlayError(nPlayId, -1, -1, QStringLiteral("no IoT API client"));
        return;
    }
    // The number is read and not raised, since StartClip has already raised it for this clip. The
    // reply is compared with this value when it is delivered.
    const quint64 request = m_request.load();
    const QPointer<BL_MsgPlayControl> self(this);
    const QString what = QLatin1String(name);
    client->send(
        IotApiClientHolder::MakeRequest(client, call, params),
        [self, request, nPlayId, what, warn](const IotRequest*, const IotException* e) {
            const int code = e ? e->code : -1;
            const QString message = e ? QString::fromStdString(e->message) : QString();
            const QString line =
                QStringLiteral("%1 Failed code=%2 message=%3").arg(what).arg(code).arg(message);
            if (warn) {
                LOG(WARNING) << line;
            } else {
                LOG(INFO) << line;
            }
            OnGui(self, request,
                  [=](BL_MsgPlayControl* c) { emit c->sig_MsgVodPlayError(nPlayId, code, code, message); });
        },
        [self, request, nPlayId, what, handle](const IotRequest*, const IotResponse* r) {
            // A missing response is reported with code -1 and an answer other than 200 with its
            // own code. In both cases the message is the query's name followed by "refused".
            if (!r || r->code != 200) {
                const int code = r ? r->code : -1;
                OnGui(self, request, [=](BL_MsgPlayControl* c) {
                    emit c->sig_MsgVodPlayError(nPlayId, code, code, what + QStringLiteral(" refused"));
                });
                return;
            }
            QJsonObject data;
            RR::ParseObject(r->data, &data);
            // handle runs right here and does the parsing; only the closure it returns is queued.
            // A reply without the expected list therefore ends as sig_MsgVodEmpty and not as a
            // play error.
            OnGui(self, request, handle(data));
        });
}

void BL_MsgPlayControl::queryCloudRecordByTime(const QString& sIotId, qint64 beginSec, qint64 endSec,
                                               bool isAutoPlay, int nPlayId) {
    const QJsonObject params{{"iotId", sIotId},
                             {"beginTime", QJsonValue(beginSec)},
                             {"endTime", QJsonValue(endSec)},
                             {"recordType", kRecordType},
                             {"pageSize", 1},
                             {"pageStart", 0}};
    SendClipQuery(IOT_CLOUD_RECORD_QUERY, params, nPlayId, "queryCloudRecord", true,
                  [sIotId, isAutoPlay, nPlayId, beginSec, endSec](const QJsonObject& data) {
                      LOG(INFO) << "queryCloudRecord nextValid " << data.value("nextValid").toBool();
                      const QVector<CloudRecord_t> found = FirstInClip(
                          data.value("recordFileList").toArray(), ReadCloudRecord, beginSec, endSec,
                          "queryCloudRecord entry skipped: unreadable or outside the clip");
                      return KeepClip(found, &BL_MsgPlayControl::m_cloudRecords,
                                      &BL_MsgPlayControl::sig_playCloudRecord, sIotId, isAutoPlay, nPlayId);
                  });
}

void BL_MsgPlayControl::querySDRecords(const QString& sIotId, qint64 beginSec, qint64 endSec, bool isAutoPlay,
                                       int nPlayId) {
    const QJsonObject args{{"BeginTime", QJsonValue(beginSec)},
                           {"EndTime", QJsonValue(endSec)},
                           {"QuerySize", 1},
                           {"Type", kRecordType}};
    // The card is asked through a service call on the device, so the window travels inside args
    // and the answer lies one level deeper, under data and then TimeList.
    const QJsonObject params{{"iotId", sIotId}, {"identifier", "QueryRecordTimeList"}, {"args", args}};
    SendClipQuery(IOT_SERVICE_INVOKE, params, nPlayId, "querySDRecords", false,
                  [sIotId, isAutoPlay, nPlayId, beginSec, endSec](const QJsonObject& data) {
                      const QVector<SDRecord_t> found = FirstInClip(
                          data.value("data").toObject().value("TimeList").toArray(), ReadCardSegment,
                          beginSec, endSec, "querySDRecords segment skipped: unreadable or outside the clip");
                      return KeepClip(found, &BL_MsgPlayControl::m_sdRecords,
                                      &BL_MsgPlayControl::sig_playSDRecord, sIotId, isAutoPlay, nPlayId);
                  });
}

void BL_MsgPlayControl::slot_PlayCloudRecord(int nPlayId, QString sIotId) {
    const QVector<CloudRecord_t> list = m_cloudRecords.value(sIotId);
    // Cloud records are appended and not cleared between requests, so the last entry is the one
    // the newest reply added.
    if (!list.isEmpty()) PlayCloudFile(nPlayId, sIotId, list.last().fileName, 0);
}

void BL_MsgPlayControl::slot_PlaySDRecord(int nPlayId, QString sIotId) {
    QVector<SDRecord_t> list = m_sdRecords.value(sIotId);
    if (list.isEmpty()) return;
    // Sorts a copy, so the stored list keeps its order. The play then covers the earliest
    // segment's own begin and end, which may differ from the alarm window.
    std::sort(list.begin(), list.end(),
              [](const SDRecord_t& a, const SDRecord_t& b) { return a.BeginTime < b.BeginTime; });
    PlaySDRange(nPlayId, sIotId, list.first().BeginTime, list.first().EndTime, 0);
}

void BL_MsgPlayControl::PlayCloudFile(int nPlayId, const QString& sIotId, const QString& sFileName,
                                      qint64 offsetMs) {
    if (nPlayId != 0 || !m_clip.Get()) return;
    // Reports look up the device when they run, so one left over from the previous clip would be
    // signalled under the new device if it stayed queued.
    m_toGui.DropQueued();
    m_clip.AttachView();
    m_clip.Get()->SetCloudRecordDataSource(sIotId.toUtf8().constData(), sFileName.toUtf8().constData(),
                                              std::max<qint64>(0, offsetMs));
    m_clip.Get()->StartPlay();
    // Taken only after the library calls, so the mutex is not held while the player executes code
    // of its own.
    QMutexLocker lock(&m_sourceMutex);
    m_bIsCloud = true;
    m_cloudIotId = sIotId;
    m_cloudFileName = sFileName;
}

void BL_MsgPlayControl::PlaySDRange(int nPlayId, const QString& sIotId, qint64 beginSec, qint64 endSec,
                                    qint64 offsetSec) {
    if (nPlayId != 0 || !m_clip.Get()) return;
    // The library takes the bounds as 32-bit seconds, so 2147483647 is the largest end accepted. A
    // refused range is only logged, and it leaves the current play, its source and its queued
    // reports as they were.
    if (beginSec < 0 || endSec < beginSec || endSec > INT32_MAX) {
        LOG(ERROR) << "Message card range refused: " << beginSec << " - " << endSec;
        return;
    }
    m_toGui.DropQueued();
    m_clip.AttachView();
    {
        QMutexLocker lock(&m_sourceMutex);
        m_bIsCloud = false;
        m_sSDIotId[0] = sIotId;
    }
    // The units differ within one call: begin and end are in seconds, the offset is in
    // milliseconds, so an offsetSec of 3 is passed as 3000.
    m_clip.Get()->SetSDRecordDataSource(sIotId.toUtf8().constData(), static_cast<int32_t>(beginSec),
                                           static_cast<int32_t>(endSec), offsetSec * 1000, kRecordType);
    const int result = m_clip.Get()->StartPlay();
    LOG(INFO) << "Message clip card StartPlay code: " << result;
}

// ---- controls ----

void BL_MsgPlayControl::slot_MsgVodMute(int nPlayId, bool bMute) {
    if (nPlayId == 0) m_clip.SetMuted(bMute);
}

void BL_MsgPlayControl::slot_MsgVodPause(int nPlayId, bool bPause) {
    if (nPlayId != 0 || !m_clip.Get()) return;
    if (bPause) {
        m_clip.Get()->PausePlay();
    } else {
        m_clip.Get()->ResumePlay();
    }
}

void BL_MsgPlayControl::slot_MsgVodStop(int nPlayId) {
    if (nPlayId != 0) return;
    m_request.fetch_add(1);  // a reply still on its way opens nothing now
    StopClip();
}

void BL_MsgPlayControl::onTimerRender() {
    // Counterpart of onVideoFrameUpdate: the library thread only marks a frame there, and the slot
    // is ticked here from the timer every 30 ms.
    m_clip.Tick();
}

// ---- callbacks (library threads) ----

void BL_MsgPlayControl::onError(const LVErrorInfo_t& err, long userIndex) {
    LOG(ERROR) << QString::asprintf("LVVodPlay[%ld] error: code=%d subCode=%d message=%s", userIndex,
                                    err.code, err.subCode, err.message.c_str());
    if (userIndex != 0) return;
    const int code = err.code, subCode = err.subCode;
    // Copied out because the closure runs after this callback has returned, when err may no longer
    // exist.
    const QString message = QString::fromStdString(err.message);
    m_toGui.Post([=] { emit sig_MsgVodPlayError(0, code, subCode, message); });
}

void BL_MsgPlayControl::onPlayerStateChange(int state, long userIndex) {
    if (userIndex != 0) {
        LOG(ERROR) << "Message player state of player " << userIndex;
        return;
    }
    m_toGui.Post([=] {
        // The device is looked up when the report runs, not when the state changed. Before any
        // play has set a source it is empty and no status is sent.
        const QString device = CurrentDevice();
        if (!device.isEmpty()) emit sig_MsgVodPlayStatus(device, state);
    });
}

void BL_MsgPlayControl::onRenderedFirstFrame(int firstFrameTimeMs, long userIndex) {
    if (userIndex != 0) {
        LOG(ERROR) << "Message first frame of player " << userIndex;
        return;
    }
    ILVVodPlayer* player = m_clip.Get();
    if (player)
        LOG(INFO) << "Message clip first frame after " << firstFrameTimeMs << " ms, "
                  << player->GetVideoWidth() << "x" << player->GetVideoHeight() << " "
                  << player->GetStatisticsInfo();
    m_toGui.Post([=] {
        // The signal depends on the view: if the slot has none by the time this runs, neither the
        // signal nor the flag reset happens.
        if (RenderView* view = m_clip.View()) {
            emit sig_MsgVodFirstFrameArrived(0);
            view->clearFrameFlag();
        }
    });
}

void BL_MsgPlayControl::onVideoSizeChanged(int width, int height, long userIndex) {
    LOG(INFO) << "Message player " << userIndex << " video size " << width << "x" << height;
}

void BL_MsgPlayControl::onVodCompletion(long userIndex) {
    if (userIndex != 0) {
        LOG(ERROR) << "Message completion of player " << userIndex;
        return;
    }
    m_toGui.Post([=] {
        const QString device = CurrentDevice();
        if (!device.isEmpty()) emit sig_MsgVodCompletion(0, device);
    });
}

void BL_MsgPlayControl::onVideoFrameUpdate(int, int, int64_t, long userIndex) {
    if (userIndex == 0) m_clip.MarkFrame();
}

void BL_MsgPlayControl::onAudioHeader(int bitsPerSample, int samplesPerSec, int channels, long userIndex) {
    if (userIndex != 0) return;
    m_clip.RestartAudio(bitsPerSample, samplesPerSec, channels);
}

bool BL_MsgPlayControl::onAudioData(const uint8_t* data, int length, int64_t, long userIndex) {
    if (userIndex != 0) return true;
    // The slot's own result goes back to the library, whereas data for a foreign player index is
    // answered with true and ignored.
    return m_clip.PlayAudio(data, length);
}

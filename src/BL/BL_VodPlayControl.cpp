/*
 * Plays recorded video of devices on several panes, from the cloud or the card, and fetches the
 * day and month listings behind it. A day query gets a generation number in the shared QueryBook;
 * its replies append to VodModel page by page, queue follow-up requests and may finally start a
 * play. Each new play or stop raises the pane's play generation, so positions and completions
 * queued by an earlier play are ignored. Library callbacks post to the GUI thread through m_toGui;
 * m_sourceMutex guards the playing source and QueryBook::mutex the queries. CreateVodPlayers has
 * to run before anything can play.
 */
#include "BL/BL_VodPlayControl.h"

#include <QJsonArray>
#include <QMutexLocker>
#include <QTimeZone>
#include <climits>
#include <cmath>

#include "BL/IotCalls.h"
#include "BL/LocalCapture.h"
#include "Common/RenderView.h"
#include "Common/DayLightUtils.h"
#include "Common/IIotOaManage.h"
#include "Common/IotModel.h"
#include "Common/Log.h"
#include "Common/ReplyReader.h"
#include "Common/VodModel.h"

using namespace LocalCapture;
namespace RR = ReplyReader;

namespace {

// Bounds of what a reply may carry.
constexpr int kMaxSegmentsPerReply = 5000;
constexpr int kMaxMonthDays = 31;

// A month's flags: one '0' or '1' per day of the month "yyyyMM".
bool IsMonthFlags(const QJsonValue& v, const QString& month) {
    QString s;
    if (!RR::Text(v, &s, kMaxMonthDays)) return false;
    const QDate first = QDate::fromString(month + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    // The text must have exactly one flag per day: for "202402" the first day is 20240201, the
    // month has 29 days, and a text of 28 or 30 flags is refused.
    if (!first.isValid() || s.size() != first.daysInMonth()) return false;
    for (const QChar c : s) {
        if (c != QLatin1Char('0') && c != QLatin1Char('1')) return false;
    }
    return true;
}

// Runs fn on the controller's thread; dropped if the controller is gone by then. The reply handlers
// emit this way, so every signal of the controller comes from the GUI thread.
void Later(QObject* self, std::function<void()> fn) {
    // self must be alive at the moment of this call. Reply handlers ensure that by calling it with
    // the book's mutex held and owner not null, since the destructor clears owner under the same
    // mutex. Qt then discards the queued call if self is destroyed before it runs.
    QMetaObject::invokeMethod(self, std::move(fn), Qt::QueuedConnection);
}

qint64 IsoMs(const QString& text) {
    const QDateTime t = QDateTime::fromString(text, Qt::ISODate);
    // Zero stands for an unknown time; onVideoFrameUpdate reports cloud positions only for a begin
    // above zero.
    return t.isValid() ? t.toMSecsSinceEpoch() : 0;
}

bool IsTwoChannelKind(const QString& iotId) {
    const IotModel& model = IotModel::instance();
    return model.IsQX6(iotId) || model.IsMcs(iotId);
}

// A device's instant moved back by its daylight-saving offset when it lies in the device's summer time.
qint64 DaylightCorrected(const QDateTime& local, const Iot_Properties& props) {
    qint64 secs = local.toSecsSinceEpoch();
    // DSTOffset is in minutes. With an offset of 60, midnight at a device in UTC+1 moves from
    // 23:00 UTC to 22:00 UTC of the day before.
    if (props.DSTEnable == 1 && DayLightUtils::IsInDST(local, props.DSTBeginTime, props.DSTEndTime))
        secs -= qint64(props.DSTOffset) * 60;
    return secs;
}

// Hands each entry of a page that read takes for [beginSec, endSec] to keep, the first kMaxSegmentsPerReply
// entries only; returns how many of those were unreadable or outside the window.
template <typename Record, typename Keep>
int ReadEntries(const QJsonArray& list, bool (*read)(const QJsonObject&, qint64, qint64, Record*),
                qint64 beginSec, qint64 endSec, Keep keep) {
    int taken = 0;
    int skipped = 0;
    for (const QJsonValue& v : list) {
        // Counts the entries looked at and not those kept, so a page of unreadable entries is
        // bounded as well. The 5001st entry ends the loop and is not part of the skipped count.
        if (++taken > kMaxSegmentsPerReply) break;
        Record record;
        if (!v.isObject() || !read(v.toObject(), beginSec, endSec, &record)) {
            ++skipped;
            continue;
        }
        keep(record);
    }
    return skipped;
}

// The parameters of a day request for the cloud records or the card segments within [beginSec, endSec].
QJsonObject DayParams(bool cloud, const QString& sIotId, qint64 beginSec, qint64 endSec) {
    // pageStart stays 0 for follow-up pages too, because paging is done by narrowing the time
    // window and not by a page number.
    if (cloud)
        return QJsonObject{{"iotId", sIotId},
                           {"beginTime", double(beginSec)},
                           {"endTime", double(endSec)},
                           {"recordType", BL_VodPlayControl::kRecordType},
                           {"pageSize", BL_VodPlayControl::kCloudPageSize},
                           {"pageStart", 0}};
    const QJsonObject args{{"BeginTime", double(beginSec)},
                           {"EndTime", double(endSec)},
                           {"QuerySize", BL_VodPlayControl::kCardQuerySize},
                           {"Type", BL_VodPlayControl::kRecordType}};
    return QJsonObject{{"iotId", sIotId}, {"identifier", "QueryRecordTimeList"}, {"args", args}};
}

}  // namespace

// Day queries in flight, shared with the reply handlers (which may outlive the controller).
struct BL_VodPlayControl::QueryBook {
    // State of one day query, held per source and player. Replacing it with a fresh Day cancels
    // whatever was queued for the old one, as the awaiting and auto play marks go with it.
    struct Day {
        quint64 generation = 0;
        QString iotId;
        // Counts the requests sent for this query including the first, and is compared with the
        // page limits that end a query which keeps returning more.
        int pages = 0;
        bool awaiting = false;  // a follow-up request is queued
        // The window of the queued follow-up. ContinueDayQuery accepts a signal only if it names
        // exactly this window.
        qint64 nextBegin = 0;
        qint64 nextEnd = 0;
        // Set when a play signal is queued and cleared by the slot that honours it, so one query
        // starts at most one play per mark, and a superseded query none.
        bool autoPlayPending = false;
    };
    // Held by a reply for as long as it reads its page. It is not recursive, so requests are sent
    // only after it has been released.
    QMutex mutex;
    // Null once the controller is being destroyed; handlers that find it null do nothing more.
    BL_VodPlayControl* owner = nullptr;
    // Raised before each use, so numbers handed out start at 1 and an untouched Day with
    // generation 0 matches no reply.
    quint64 counter = 0;
    Day day[2][kPlayerCount];

    // The caller must hold the mutex. Each player of the source gets a new number, also one that
    // will not be queried again: with the counter at 4 the next two days become 5 and 6, and a
    // late page carrying 4 is dropped.
    void Supersede(int source) {
        for (Day& d : day[source]) {
            d = Day();
            d.generation = ++counter;
        }
    }
};

BL_VodPlayControl::BL_VodPlayControl(QObject* parent)
    : QObject(parent), m_book(std::make_shared<QueryBook>()), m_now(SteadyNowMs) {
    m_book->owner = this;
    for (int i = 0; i < kPlayerCount; ++i) {
        m_players[i].Bind(SlotView::Playback, i);
        m_nPlayState[i].store(kStateIdle);
    }
    // Only wired up here: the render timer starts with the players, the record timer with the
    // first recording.
    connect(&m_RenderTimer, &QTimer::timeout, this, &BL_VodPlayControl::onTimerRender);
    connect(&m_RecordTimer, &QTimer::timeout, this, &BL_VodPlayControl::onTimerRecordTimeout);
    // Queued, so the next request goes out from a fresh turn of the event loop, after the reply
    // handler that asked for it has let go of the book's mutex.
    connect(this, &BL_VodPlayControl::sig_ContinueQueryCloudRecord, this,
            &BL_VodPlayControl::slot_ContinueQueryCloudRecord, Qt::QueuedConnection);
    connect(this, &BL_VodPlayControl::sig_ContinueQuerySDRecords, this,
            &BL_VodPlayControl::slot_ContinueQuerySDRecords, Qt::QueuedConnection);
    connect(this, &BL_VodPlayControl::sig_playCloudRecord, this, &BL_VodPlayControl::slot_playCloudRecord,
            Qt::QueuedConnection);
    connect(this, &BL_VodPlayControl::sig_playSDRecord, this, &BL_VodPlayControl::slot_playSDRecord,
            Qt::QueuedConnection);
    connect(this, &BL_VodPlayControl::sig_AutoSeekToNextCloudRecord, this,
            &BL_VodPlayControl::slot_AutoSeekToNextCloudRecord, Qt::QueuedConnection);
}

BL_VodPlayControl::~BL_VodPlayControl() {
    {
        // Waiting for the mutex lets a reply that is being read finish first. From then on
        // handlers see no owner, so the players can be released without a page arriving in
        // between.
        QMutexLocker lock(&m_book->mutex);
        m_book->owner = nullptr;
    }
    ReleaseVodPlayers();
}

void BL_VodPlayControl::SetMonotonicClock(MonotonicClock now) {
    // An empty clock falls back to the steady one, so m_now can be called without a test.
    m_now = now ? std::move(now) : MonotonicClock(SteadyNowMs);
}

void BL_VodPlayControl::SetAudioSinkFactory(PlayerSinkFactory factory) { m_sinkFactory = std::move(factory); }

int BL_VodPlayControl::PlayState(int nPlayId) const {
    // This is the last state delivered to the GUI thread, which can lag behind what the player
    // itself would answer. An id out of range reads as idle.
    return IsPlayer(nPlayId) ? m_nPlayState[nPlayId].load() : kStateIdle;
}

bool BL_VodPlayControl::IsMuted(int nPlayId) const {
    return IsPlayer(nPlayId) ? m_players[nPlayId].IsMuted() : true;
}

bool BL_VodPlayControl::IsCloud() const {
    QMutexLocker lock(&m_sourceMutex);
    // One flag serves all panes, so cloud and card plays are not mixed: starting either kind on
    // one pane switches the flag for the others.
    return m_bIsCloud;
}

QString BL_VodPlayControl::PlayerDevice(int nPlayId) const { return DeviceOf(nPlayId); }

QString BL_VodPlayControl::CloudFile(int nPlayId) const {
    if (!IsPlayer(nPlayId)) return QString();
    QMutexLocker lock(&m_sourceMutex);
    // A card play does not clear this, so the name of the last cloud file remains until another
    // file is played or the players are released.
    return m_CloudSource[nPlayId].fileName;
}

qint64 BL_VodPlayControl::BeginTimeMs(int nPlayId) const {
    if (!IsPlayer(nPlayId)) return 0;
    QMutexLocker lock(&m_sourceMutex);
    return m_nBeginTimeMs[nPlayId];
}

qint64 BL_VodPlayControl::EndTimeMs(int nPlayId) const {
    if (!IsPlayer(nPlayId)) return 0;
    QMutexLocker lock(&m_sourceMutex);
    return m_nEndTimeMs[nPlayId];
}

qint64 BL_VodPlayControl::SeekOffsetMs(int nPlayId) const {
    if (!IsPlayer(nPlayId)) return 0;
    QMutexLocker lock(&m_sourceMutex);
    return m_nSeekOffsetMs[nPlayId];
}

ILVVodPlayer* BL_VodPlayControl::Player(int nPlayId) const {
    return IsPlayer(nPlayId) ? m_players[nPlayId].Get() : nullptr;
}

AudioPlay* BL_VodPlayControl::Audio(int nPlayId) const {
    return IsPlayer(nPlayId) ? m_players[nPlayId].Audio() : nullptr;
}

// Takes m_sourceMutex itself, so code that already holds it reads the two source arrays directly,
// as onVodCompletion and onVideoFrameUpdate do.
QString BL_VodPlayControl::DeviceOf(int nPlayId) const {
    if (!IsPlayer(nPlayId)) return QString();
    QMutexLocker lock(&m_sourceMutex);
    return m_bIsCloud ? m_CloudSource[nPlayId].iotId : m_sSDIotId[nPlayId];
}

// ---------------------------------------------------------------------------------------------------
// Day windows

void BL_VodPlayControl::DeviceDayWindow(const QString& sIotId, const QDate& date, qint64& beginSec,
                                        qint64& endSec) {
    const IotModel& model = IotModel::instance();
    const QTimeZone zone = model.GetDeviceTimeZone(sIotId);
    const Iot_Properties props = model.GetIotPropertiesOrParent(sIotId, true);
    // Both ends are corrected on their own, so a day on which summer time begins comes out
    // shorter. With an offset of 60 minutes only the end moves back, and the window spans 82799
    // seconds in place of 86399.
    beginSec = DaylightCorrected(QDateTime(date, QTime(0, 0, 0), zone), props);
    endSec = DaylightCorrected(QDateTime(date, QTime(23, 59, 59), zone), props);
}

qint64 BL_VodPlayControl::DeviceEndOfDay(const QString& sIotId, qint64 instantSec) {
    const IotModel& model = IotModel::instance();
    const QTimeZone zone = model.GetDeviceTimeZone(sIotId);
    const Iot_Properties props = model.GetIotPropertiesOrParent(sIotId, true);
    const QDateTime standard = QDateTime::fromSecsSinceEpoch(instantSec, zone);
    QDateTime local = standard;
    if (props.DSTEnable == 1) {
        // The stored zone gives standard time, so the summer clock is tried by adding the offset.
        // An instant at 23:30 standard time reads 00:30 in summer and belongs to the next day,
        // whose end is then returned.
        const QDateTime summer = standard.addSecs(qint64(props.DSTOffset) * 60);
        const QDateTime summerWall(summer.date(), summer.time(), zone);
        // The summer reading is kept only if it lies in the device's summer time itself; otherwise
        // the date of the standard reading stands.
        if (DayLightUtils::IsInDST(summerWall, props.DSTBeginTime, props.DSTEndTime)) local = summerWall;
    }
    qint64 begin = 0, end = 0;
    DeviceDayWindow(sIotId, local.date(), begin, end);
    return end;
}

// The position in the returned list becomes the player id. A two-channel device yields both
// children of its parent, whichever of them was asked for; without a parent, or with a number of
// children other than two, the list is empty and nothing is queried.
QStringList BL_VodPlayControl::RequestChannels(const QString& sIotId) {
    if (!IsTwoChannelKind(sIotId)) return QStringList{sIotId};
    const IotModel& model = IotModel::instance();
    const Iot_DeviceInfo device = model.GetDeviceInfo(sIotId);
    if (device.parentIotId.isEmpty()) return QStringList();
    const Iot_DeviceInfo parent = model.GetDeviceInfo(device.parentIotId);
    if (parent.children.size() != 2) return QStringList();
    return QStringList{parent.children.at(0).iotId, parent.children.at(1).iotId};
}

// ---------------------------------------------------------------------------------------------------
// Month queries

void BL_VodPlayControl::slot_QueryCloudMonthRecord(QString sIotId, QString sMonth) {
    SendMonthRequest(true, sIotId, sMonth);
}

void BL_VodPlayControl::slot_QuerySDMonthRecord(QString sIotId, QString sMonth) {
    SendMonthRequest(false, sIotId, sMonth);
}

void BL_VodPlayControl::SendMonthRequest(bool cloud, const QString& sIotId, const QString& sMonth) {
    // The handlers hold the book and not the controller, because a reply may come in after the
    // controller has been destroyed.
    std::shared_ptr<QueryBook> book = m_book;
    // A failed month query reaches the pane of the device, or both panes of a two-channel device.
    const int panes = IsTwoChannelKind(sIotId) ? RequestChannels(sIotId).size() : 1;
    // Locks the book itself, so it must be called before the handler takes that mutex. The error
    // code fills both the code and the subCode of the signal.
    auto report = [book, panes](int code, const std::string& message) {
        QMutexLocker lock(&book->mutex);
        if (!book->owner) return;
        const QString text = QString::fromStdString(message);
        BL_VodPlayControl* self = book->owner;
        for (int pane = 0; pane < panes; ++pane)
            Later(self, [=] { emit self->sig_VodPlayError(pane, code, code, text); });
    };

    IIotApiClient* client = IotApiClientHolder::instance().Client;
    // Without a client the request ends in the log; no error signal is sent.
    if (!client) {
        LOG(INFO) << "Month record query without an IoT API client: " << sIotId;
        return;
    }
    // The cloud takes the month as a plain parameter, while the card is asked through a service
    // call on the device with the month inside args.
    const QJsonObject params = cloud ? QJsonObject{{"iotId", sIotId}, {"month", sMonth}}
                                     : QJsonObject{{"iotId", sIotId},
                                                   {"identifier", "QueryMonthRecord"},
                                                   {"args", QJsonObject{{"Month", sMonth}}}};
    const IotRequest request =
        IotApiClientHolder::MakeRequest(client, cloud ? IOT_CLOUD_MONTH_QUERY : IOT_SERVICE_INVOKE, params);
    client->send(
        request,
        [report, sIotId](const IotRequest*, const IotException* e) {
            const int code = e ? e->code : -1;
            const std::string message = e ? e->message : std::string();
            LOG(INFO) << "Month record query failed: " << sIotId << ", code: " << code << ", " << message;
            report(code, message);
        },
        [book, report, cloud, sIotId, sMonth](const IotRequest*, const IotResponse* r) {
            if (!r || r->code != 200) {
                const int code = r ? r->code : -1;
                const std::string message = r ? r->message : std::string();
                LOG(INFO) << "Month record query answered " << code << ": " << sIotId;
                report(code, message);
                return;
            }
            QJsonObject data;
            RR::ParseObject(r->data, &data);
            QMutexLocker lock(&book->mutex);
            BL_VodPlayControl* self = book->owner;
            if (!self) return;
            if (cloud) {
                // Malformed cloud flags produce no signal at all, so whoever waits for the month
                // gets no answer in that case.
                if (IsMonthFlags(data.value("recordFlags"), sMonth))
                    Later(self, [=] {
                        emit self->sig_CloudMonthRecord(sIotId, sMonth, data.value("recordFlags").toString());
                    });
            } else {
                const QJsonValue flags = data.value("data").toObject().value("RecordFlags");
                Later(self, [=] {
                    // Unlike the cloud branch this one signals in any case: flags that do not fit
                    // the month are passed on as an empty text.
                    emit self->sig_SDMonthRecord(sIotId, sMonth,
                                                 IsMonthFlags(flags, sMonth) ? flags.toString() : QString());
                });
            }
        });
}

// ---------------------------------------------------------------------------------------------------
// Day queries

void BL_VodPlayControl::slot_QueryCloudRecord(QString sIotId, QDate date) {
    const QStringList channels = RequestChannels(sIotId);
    // Tested before anything is superseded, so a device whose channels cannot be resolved leaves
    // the running queries alone.
    if (channels.isEmpty()) return;
    {
        QMutexLocker lock(&m_book->mutex);
        // Needed although BeginDayQuery renews its own entry: when a single-channel device follows
        // a two-channel one, the second pane gets no new query and its late pages must still be
        // dropped. Queries of the card go on.
        m_book->Supersede(kCloudSource);
    }
    for (int k = 0; k < channels.size(); ++k) QueryCloudRecord(channels.at(k), date, false, k);
}

void BL_VodPlayControl::slot_QuerySDRecord(QString sIotId, QDate date) {
    const QStringList channels = RequestChannels(sIotId);
    if (channels.isEmpty()) return;
    {
        QMutexLocker lock(&m_book->mutex);
        m_book->Supersede(kCardSource);
    }
    for (int k = 0; k < channels.size(); ++k) QuerySDRecord(channels.at(k), date, false, k);
}

void BL_VodPlayControl::QueryCloudRecord(const QString& sIotId, const QDate& date, bool isAutoPlay,
                                         int nPlayId) {
    qint64 begin = 0, end = 0;
    DeviceDayWindow(sIotId, date, begin, end);
    // Opens the query and empties the device's list before the request is sent, so the reply
    // already finds its generation in the book.
    const quint64 generation = BeginDayQuery(kCloudSource, nPlayId, sIotId);
    SendDayRequest(kCloudSource, generation, sIotId, begin, end, isAutoPlay, nPlayId);
}

void BL_VodPlayControl::QuerySDRecord(const QString& sIotId, const QDate& date, bool isAutoPlay,
                                      int nPlayId) {
    qint64 begin = 0, end = 0;
    DeviceDayWindow(sIotId, date, begin, end);
    const quint64 generation = BeginDayQuery(kCardSource, nPlayId, sIotId);
    SendDayRequest(kCardSource, generation, sIotId, begin, end, isAutoPlay, nPlayId);
}

// nPlayId indexes the book unchecked and must be a valid player. The number returned travels with
// each request of this query and is what replies are matched against.
quint64 BL_VodPlayControl::BeginDayQuery(Source source, int nPlayId, const QString& sIotId) {
    QMutexLocker lock(&m_book->mutex);
    QueryBook::Day& day = m_book->day[source][nPlayId];
    day = QueryBook::Day();
    day.generation = ++m_book->counter;
    day.iotId = sIotId;
    day.pages = 1;
    // Emptied under the same lock as the replies append, so no late page lands in the new list.
    if (source == kCloudSource) {
        VodModel::instance().ClearCloudRecords(sIotId);
    } else {
        VodModel::instance().ClearSDRecords(sIotId);
    }
    return day.generation;
}

void BL_VodPlayControl::ContinueDayQuery(Source source, const QString& sIotId, qint64 beginTime,
                                         qint64 endTime, bool isAutoPlay, int nPlayId) {
    quint64 generation = 0;
    {
        QMutexLocker lock(&m_book->mutex);
        QueryBook::Day& day = m_book->day[source][nPlayId];
        // The signal was queued earlier, and the query may have been replaced since. A fresh Day
        // has awaiting false, so the old signal is dropped here even if device and window happen
        // to be the same.
        if (!day.awaiting || day.iotId != sIotId || day.nextBegin != beginTime || day.nextEnd != endTime) {
            LOG(INFO) << "Record follow-up of an ended query dropped: " << sIotId;
            return;
        }
        // Cleared at once so that the same signal delivered twice sends one request. The
        // generation stays, as the next page belongs to the same query.
        day.awaiting = false;
        ++day.pages;
        generation = day.generation;
    }
    // Sent outside the lock, because the reply handler takes the same mutex and a client that
    // answered within send would block on it.
    SendDayRequest(source, generation, sIotId, beginTime, endTime, isAutoPlay, nPlayId);
}

void BL_VodPlayControl::slot_ContinueQueryCloudRecord(QString sIotId, qlonglong nextBeginTime,
                                                      qlonglong nEndTime, bool isAutoPlay, int nPlayId) {
    // ContinueDayQuery uses the id as an array index without testing it, so it is checked before
    // the call.
    if (!IsPlayer(nPlayId)) return;
    ContinueDayQuery(kCloudSource, sIotId, nextBeginTime, nEndTime, isAutoPlay, nPlayId);
}

void BL_VodPlayControl::slot_ContinueQuerySDRecords(QString sIotId, qlonglong nextBeginTime,
                                                    qlonglong nEndTime, bool isAutoPlay, int nPlayId) {
    if (!IsPlayer(nPlayId)) return;
    ContinueDayQuery(kCardSource, sIotId, nextBeginTime, nEndTime, isAutoPlay, nPlayId);
}

void BL_VodPlayControl::SendDayRequest(Source source, quint64 generation, const QString& sIotId,
                                       qint64 beginTime, qint64 endTime, bool isAutoPlay, int nPlayId) {
    IIotApiClient* client = IotApiClientHolder::instance().Client;
    if (!client) {
        LOG(INFO) << "Record query without an IoT API client: " << sIotId;
        return;
    }
    const bool cloud = source == kCloudSource;
    const IotRequest request =
        IotApiClientHolder::MakeRequest(client, cloud ? IOT_CLOUD_RECORD_QUERY : IOT_SERVICE_INVOKE,
                                        DayParams(cloud, sIotId, beginTime, endTime));
    std::shared_ptr<QueryBook> book = m_book;
    // The request's own facts travel with its reply, so reading the page does not depend on what
    // the panes show by then.
    const DayPage page{source, generation, sIotId, beginTime, endTime, isAutoPlay, nPlayId};
    client->send(
        request,
        [sIotId, cloud](const IotRequest*, const IotException* e) {
            // Failed day requests are only logged; unlike month queries they send no error signal,
            // and the follow-up chain ends there.
            LOG(INFO) << (cloud ? "Cloud" : "Card") << " record query failed: " << sIotId
                      << ", code: " << (e ? e->code : -1) << ", " << (e ? e->message : std::string());
        },
        [book, page](const IotRequest*, const IotResponse* r) { ReadDayReply(book, page, r); });
}

void BL_VodPlayControl::ReadDayReply(const std::shared_ptr<QueryBook>& book, const DayPage& page,
                                     const IotResponse* r) {
    if (!r || r->code != 200) {
        LOG(INFO) << "Record query answered " << (r ? r->code : -1) << ": " << page.iotId;
        return;
    }
    QJsonObject data;
    RR::ParseObject(r->data, &data);
    // Held until the page has been read completely, so the generation tested below cannot change
    // while its records are being appended.
    QMutexLocker lock(&book->mutex);
    BL_VodPlayControl* self = book->owner;
    if (!self || book->day[page.source][page.nPlayId].generation != page.generation) {
        LOG(INFO) << "Record page of a superseded query dropped: " << page.iotId;
        return;
    }
    if (page.source == kCloudSource) {
        self->ReadCloudPage(*book, page, data);
    } else {
        self->ReadCardPage(*book, page, data);
    }
}

void BL_VodPlayControl::ReadCloudPage(QueryBook& book, const DayPage& page, const QJsonObject& data) {
    const QJsonArray list = data.value("recordFileList").toArray();
    if (list.isEmpty()) {
        // An empty page ends the query: it asks for no further page, starts no play and sends no
        // refresh.
        EndEmptyDay(page);
        return;
    }
    VodModel& model = VodModel::instance();
    const int skipped =
        ReadEntries(list, ReadCloudRecord, page.beginTime, page.endTime,
                    [&](const CloudRecord_t& record) { model.AppendCloudRecord(page.iotId, record); });
    if (skipped > 0)
        LOG(WARNING) << "Cloud record query of " << page.iotId << ": " << skipped
                     << " unreadable or foreign entries skipped";
    // Both values are read with a pessimistic default: a reply lacking nextValid ends the query,
    // and one without a usable nextBeginTime counts as making no progress.
    bool nextValid = false;
    RR::Flag(data, "nextValid", &nextValid);
    qint64 nextBegin = 0;
    const bool nextKnown = RR::Int64(data, "nextBeginTime", &nextBegin, 0, INT_MAX);
    NextCloudPage(book, page, nextValid, nextKnown, nextBegin);
}

void BL_VodPlayControl::ReadCardPage(QueryBook& book, const DayPage& page, const QJsonObject& data) {
    const QJsonArray list = data.value("data").toObject().value("TimeList").toArray();
    if (list.isEmpty()) {
        EndEmptyDay(page);
        return;
    }
    VodModel& model = VodModel::instance();
    qint64 maxEnd = 0;
    int appended = 0;
    const int skipped =
        ReadEntries(list, ReadCardSegment, page.beginTime, page.endTime, [&](const SDRecord_t& record) {
            // Taken as a maximum, so the segments need not come in order. Zero-length segments
            // count too, as they show how far the card has been listed even though they are not
            // kept.
            maxEnd = std::max(maxEnd, record.EndTime);
            if (record.BeginTime == record.EndTime) return;  // zero-length
            model.AppendSDRecord(page.iotId, record);
            ++appended;
        });
    if (skipped > 0)
        LOG(WARNING) << "Card record query of " << page.iotId << ": " << skipped
                     << " unreadable or foreign segments skipped";
    NextCardPage(book, page, appended, maxEnd);
}

void BL_VodPlayControl::EndEmptyDay(const DayPage& page) {
    const VodModel& model = VodModel::instance();
    const bool none = page.source == kCloudSource ? model.GetCloudRecords(page.iotId).isEmpty()
                                                  : model.GetSDRecords(page.iotId).isEmpty();
    // Emptiness is judged by the whole list and not by this page: an empty follow-up after filled
    // pages is the normal end and reports nothing.
    if (none) Later(this, [this, page] { emit sig_VodEmpty(page.nPlayId, page.iotId); });
}

// The window keeps its begin and lowers its end. From 0 to 86399 with nextBegin 40000 the next
// request covers 0 to 40000; if that page names 40000 again, it is not below its own end and the
// query stops. The caller holds the book's mutex.
void BL_VodPlayControl::NextCloudPage(QueryBook& book, const DayPage& page, bool nextValid, bool nextKnown,
                                      qint64 nextBegin) {
    QueryBook::Day& day = book.day[page.source][page.nPlayId];
    const QString sIotId = page.iotId;
    const qint64 beginTime = page.beginTime;
    const int nPlayId = page.nPlayId;
    bool more = nextValid;
    if (nextValid) {
        // Pages move back toward the day's start; one that would not is the last.
        const bool progresses = nextKnown && nextBegin >= beginTime && nextBegin < page.endTime;
        if (!progresses || day.pages >= kMaxCloudPages) {
            LOG(WARNING) << "Cloud record query of " << sIotId << " ended after " << day.pages
                         << " pages: nextBeginTime " << nextBegin << " in [" << beginTime << ", "
                         << page.endTime << ")";
            more = false;
        }
    }
    if (more) {
        // The expected window is noted before the signal is queued, since ContinueDayQuery refuses
        // a signal that does not match it.
        day.awaiting = true;
        day.nextBegin = beginTime;
        day.nextEnd = nextBegin;
        const bool isAutoPlay = page.isAutoPlay;
        Later(this,
              [=] { emit sig_ContinueQueryCloudRecord(sIotId, beginTime, nextBegin, isAutoPlay, nPlayId); });
    } else if (page.isAutoPlay) {
        // Auto play is handed from page to page and acted on only at the last one, when the list
        // is complete.
        day.autoPlayPending = true;
        Later(this, [=] { emit sig_playCloudRecord(nPlayId, sIotId); });
    }
    // Sent for any page with entries, so the view can show the list while later pages are still
    // being fetched.
    Later(this, [=] { emit sig_RefreshCloudRecord(sIotId); });
}

// Card pages go forward in time: the end stays and the latest segment end becomes the next begin.
// From 1000 to 5000 with a last end of 3000, the follow-up asks for 3000 to 5000. The caller holds
// the book's mutex.
void BL_VodPlayControl::NextCardPage(QueryBook& book, const DayPage& page, int appended, qint64 maxEnd) {
    QueryBook::Day& day = book.day[page.source][page.nPlayId];
    const QString sIotId = page.iotId;
    const qint64 endTime = page.endTime;
    const int nPlayId = page.nPlayId;
    // A page that added nothing, for example one of zero-length segments only, is not followed up,
    // and neither is one that reaches the window's end.
    if (appended > 0 && maxEnd < endTime) {
        if (maxEnd <= page.beginTime || day.pages >= kMaxCardPages) {
            LOG(WARNING) << "Card record query of " << sIotId << " ended after " << day.pages
                         << " pages: last end " << maxEnd << " from " << page.beginTime;
        } else {
            day.awaiting = true;
            day.nextBegin = maxEnd;
            day.nextEnd = endTime;
            // The follow-up carries auto play as false, because the play already starts after this
            // page and would otherwise be started again by each later one.
            Later(this, [=] { emit sig_ContinueQuerySDRecords(sIotId, maxEnd, endTime, false, nPlayId); });
        }
    }
    Later(this, [=] { emit sig_RefreshSDRecords(sIotId); });
    if (page.isAutoPlay) {
        // Unlike the cloud, the card starts after its first page with entries. The range played
        // then ends at the last segment listed when the slot runs.
        day.autoPlayPending = true;
        Later(this, [=] { emit sig_playSDRecord(nPlayId, sIotId); });
    }
}

// ---------------------------------------------------------------------------------------------------
// Players

void BL_VodPlayControl::CreateVodPlayers() {
    if (m_poolCreated) ReleaseVodPlayers();
    for (int i = 0; i < kPlayerCount; ++i) {
        // A failed pane does not stop the others. Its slot simply has no player, which the play
        // and control methods test for before they act.
        if (!m_players[i].Create(this, this, SinksOf(m_sinkFactory, i)))
            LOG(ERROR) << "createLVVodPlayer failed for player " << i;
        m_nPlayState[i].store(kStateIdle);
        m_RenderTimer.start(kRenderIntervalMs);
    }
    m_poolCreated = true;
}

void BL_VodPlayControl::slot_DestroyVodPlayers() { ReleaseVodPlayers(); }

// Used for both sign-out and rebuilding. The steps for a pane follow its release, so no callback
// can change its state, source or generation again afterwards.
void BL_VodPlayControl::ReleaseVodPlayers() {
    for (int i = 0; i < kPlayerCount; ++i) {
        // No callback of the player runs after this.
        m_players[i].Release();
        m_nPlayState[i].store(kStateIdle);
        m_recordings[i].Forget();
        NewPlay(i);
    }
    {
        // The sources were the pool's sign-in's devices.
        QMutexLocker lock(&m_sourceMutex);
        for (int i = 0; i < kPlayerCount; ++i) {
            m_CloudSource[i] = CloudSource_t();
            m_sSDIotId[i].clear();
        }
    }
    // Emptied last, to catch reports posted while the players were being released.
    m_toGui.DropQueued();
    m_poolCreated = false;
}

// Marks the point where one play gives way to another: seeks waiting for the old play are
// forgotten, and closures that carry the old number do nothing when they run. It locks
// m_sourceMutex, so it must not be called with that mutex held.
void BL_VodPlayControl::NewPlay(int nPlayId) {
    m_SeekList.remove(nPlayId);
    QMutexLocker lock(&m_sourceMutex);
    ++m_playGeneration[nPlayId];
}

void BL_VodPlayControl::StopPlayer(int nPlayId) {
    if (!IsPlayer(nPlayId)) return;
    // Raised even when the player turns out to be missing or idle, so a queued move to the next
    // cloud file is cancelled by a stop as well.
    NewPlay(nPlayId);
    ILVVodPlayer* player = m_players[nPlayId].Get();
    if (!player || player->GetPlayerState() == kStateIdle) return;
    player->StopPlay();
    player->ClosePlay();
    QMutexLocker lock(&m_sourceMutex);
    // onVideoFrameUpdate adds this offset to card positions on some devices, so it must not carry
    // over into the next play.
    m_nSeekOffsetMs[nPlayId] = 0;
}

void BL_VodPlayControl::StopAllPlayers() {
    for (int i = 0; i < kPlayerCount; ++i) StopPlayer(i);
}

void BL_VodPlayControl::slot_StopVod(int nPlayId) { StopPlayer(nPlayId); }

void BL_VodPlayControl::PlayCloudFile(int nPlayId, const QString& sIotId, const QString& sFileName,
                                      qint64 offsetMs) {
    if (!IsPlayer(nPlayId) || !m_players[nPlayId].Get()) return;
    NewPlay(nPlayId);
    m_players[nPlayId].AttachView();
    // A file that is not in the device's list has no known begin: its positions are not reported.
    const CloudRecord_t record = VodModel::instance().GetCloudRecordByFileName(sIotId, sFileName);
    {
        // Source, begin and end are set before StartPlay, because frames arriving on a library
        // thread read them to work out the position.
        QMutexLocker lock(&m_sourceMutex);
        m_bIsCloud = true;
        m_CloudSource[nPlayId] = CloudSource_t{sIotId, sFileName};
        m_nBeginTimeMs[nPlayId] = IsoMs(record.beginTimeUTC);
        m_nEndTimeMs[nPlayId] = IsoMs(record.endTimeUTC);
    }
    ILVVodPlayer* player = m_players[nPlayId].Get();
    player->SetCloudRecordDataSource(sIotId.toUtf8().constData(), sFileName.toUtf8().constData(),
                                     std::max<qint64>(0, offsetMs));
    player->StartPlay();
}

void BL_VodPlayControl::PlaySDRange(int nPlayId, const QString& sIotId, qint64 beginSec, qint64 endSec,
                                    qint64 offsetSec) {
    if (!IsPlayer(nPlayId) || !m_players[nPlayId].Get()) return;
    // The library takes both bounds as 32-bit seconds. A refused range is only logged, and as this
    // comes before NewPlay the current play goes on undisturbed.
    if (beginSec < 0 || endSec < beginSec || endSec > INT32_MAX) {
        LOG(ERROR) << "Card range refused: " << beginSec << " - " << endSec;
        return;
    }
    NewPlay(nPlayId);
    m_players[nPlayId].AttachView();
    {
        QMutexLocker lock(&m_sourceMutex);
        m_bIsCloud = false;
        m_sSDIotId[nPlayId] = sIotId;
        // Kept in milliseconds to match the frame timestamps: a begin of 1000 seconds is stored as
        // 1000000.
        m_nBeginTimeMs[nPlayId] = beginSec * 1000;
        m_nEndTimeMs[nPlayId] = endSec * 1000;
    }
    ILVVodPlayer* player = m_players[nPlayId].Get();
    // begin and end go to the library in seconds but the offset in milliseconds.
    player->SetSDRecordDataSource(sIotId.toUtf8().constData(), static_cast<int32_t>(beginSec),
                                  static_cast<int32_t>(endSec), offsetSec * 1000, kRecordType);
    const int result = player->StartPlay();
    LOG(INFO) << "Vod[" << nPlayId << "] card StartPlay code: " << result;
}

void BL_VodPlayControl::slot_PlayCloudVod(QString sIotId, QDate date) {
    // Comes before the channels are resolved, so the panes stop even if the device turns out to
    // have nothing to query.
    StopAllPlayers();
    const QStringList channels = RequestChannels(sIotId);
    if (channels.isEmpty()) return;
    {
        QMutexLocker lock(&m_book->mutex);
        // Both sources are superseded, or a card query still running could start its auto play on
        // top of the cloud play.
        m_book->Supersede(kCloudSource);
        m_book->Supersede(kCardSource);
    }
    for (int k = 0; k < channels.size(); ++k) QueryCloudRecord(channels.at(k), date, true, k);
}

void BL_VodPlayControl::slot_PlaySDVod(QString sIotId, QDate date) {
    StopAllPlayers();
    {
        QMutexLocker lock(&m_book->mutex);
        m_book->Supersede(kCloudSource);
        m_book->Supersede(kCardSource);
    }
    qint64 beginSec = 0, endSec = 0;
    // The window is worked out once, for the device asked for, and shared by all its channels.
    DeviceDayWindow(sIotId, date, beginSec, endSec);
    const QStringList channels = IotModel::instance().GetQX6List(sIotId);
    if (channels.isEmpty() || channels.size() > kPlayerCount) return;
    const bool playFirst = IotModel::instance().IsSDPlayFirst(sIotId);
    if (playFirst) {
        // Such a device is played over the whole day without waiting for its segment list. The
        // query below then only fills the list, which is why it gets auto play as the opposite of
        // playFirst.
        for (int k = 0; k < channels.size(); ++k) PlaySDRange(k, channels.at(k), beginSec, endSec, 0);
    }
    for (int k = 0; k < channels.size(); ++k) {
        const quint64 generation = BeginDayQuery(kCardSource, k, channels.at(k));
        SendDayRequest(kCardSource, generation, channels.at(k), beginSec, endSec, !playFirst, k);
    }
}

void BL_VodPlayControl::slot_playCloudRecord(int nPlayId, QString sIotId) {
    if (!IsPlayer(nPlayId)) return;
    {
        QMutexLocker lock(&m_book->mutex);
        QueryBook::Day& day = m_book->day[kCloudSource][nPlayId];
        // Tested and cleared under the lock: the signal may have been queued before a new query
        // replaced this one, and a stale signal must not open a file.
        if (!day.autoPlayPending || day.iotId != sIotId) return;
        day.autoPlayPending = false;
    }
    const QVector<CloudRecord_t> list = VodModel::instance().GetCloudRecords(sIotId);
    if (list.isEmpty()) return;
    // Plays the last file of the list from its start. When it completes, onVodCompletion looks up
    // the next one.
    PlayCloudFile(nPlayId, sIotId, list.last().fileName, 0);
}

void BL_VodPlayControl::slot_playSDRecord(int nPlayId, QString sIotId) {
    if (!IsPlayer(nPlayId)) return;
    {
        QMutexLocker lock(&m_book->mutex);
        QueryBook::Day& day = m_book->day[kCardSource][nPlayId];
        if (!day.autoPlayPending || day.iotId != sIotId) return;
        day.autoPlayPending = false;
    }
    const QVector<SDRecord_t> list = VodModel::instance().GetSDRecords(sIotId);
    if (list.isEmpty()) return;
    // Spans from the first segment's begin to the last one's end as a single range, gaps included,
    // so positions are counted from the first begin.
    PlaySDRange(nPlayId, sIotId, list.first().BeginTime, list.last().EndTime, 0);
}

void BL_VodPlayControl::slot_AutoSeekToNextCloudRecord(int nPlayId, QString sIotId, QString sFileName,
                                                       long seekToPositionInMs) {
    if (!IsPlayer(nPlayId)) return;
    {
        // Only the play that ended moves on; a play started since then stays.
        QMutexLocker lock(&m_sourceMutex);
        // Reads the mark left by onVodCompletion and clears it, so it serves one move. If play 7
        // ended but play 8 has been started meanwhile, 7 differs from 8 and the new play is left
        // alone.
        const quint64 ended = m_nextFileGeneration[nPlayId];
        m_nextFileGeneration[nPlayId] = kNoPlay;
        if (ended != m_playGeneration[nPlayId]) return;
    }
    PlayCloudFile(nPlayId, sIotId, sFileName, seekToPositionInMs);
}

void BL_VodPlayControl::slot_VodEventMsg(int nPlayId, QString sCurIotId, qlonglong timeStampSec) {
    if (!IsPlayer(nPlayId)) return;
    // Stops before looking for a source, so an event with no matching recording leaves the pane
    // stopped.
    StopPlayer(nPlayId);
    const IotModel& model = IotModel::instance();
    const Iot_DeviceInfo device = model.GetDeviceInfo(sCurIotId);
    const bool twoChannel = IsTwoChannelKind(sCurIotId);
    // A child device that is not one of a two-channel pair is played from the card whatever its
    // storage status says.
    if (!device.parentIotId.isEmpty() && !twoChannel) {
        RestartCardRange(nPlayId, sCurIotId, timeStampSec);
        return;
    }
    // For a two-channel device the storage status is read from its parent, if it has one, and not
    // from the channel.
    const Iot_Properties props =
        model.GetIotProperties(twoChannel && !device.parentIotId.isEmpty() ? device.parentIotId : sCurIotId);
    if (props.StorageStatus == 1) {
        RestartCardRange(nPlayId, sCurIotId, timeStampSec);
        return;
    }
    QString file;
    qint64 offset = 0;
    // With no usable card the cloud list already loaded for the device is searched. The offset
    // found is in seconds and is turned into milliseconds for the player.
    if (VodModel::instance().FindCloudSegment(sCurIotId, timeStampSec, file, offset))
        PlayCloudFile(nPlayId, sCurIotId, file, offset * 1000);
}

void BL_VodPlayControl::onTimerRender() {
    for (auto& slot : m_players) slot.Tick();
}

// ---------------------------------------------------------------------------------------------------
// Callbacks (library threads)

void BL_VodPlayControl::onError(const LVErrorInfo_t& err, long userIndex) {
    LOG(ERROR) << QString::asprintf("LVVodPlay[%ld] error: code=%d subCode=%d message=%s", userIndex,
                                    err.code, err.subCode, err.message.c_str());
    if (!IsPlayer(userIndex)) {
        LOG(ERROR) << "Vod onError nPlayNum: " << userIndex;
        return;
    }
    const int i = int(userIndex);
    const int code = err.code, subCode = err.subCode;
    const QString message = QString::fromUtf8(err.message.c_str());
    // The closure holds copies, since err belongs to the callback and the closure runs later on
    // the GUI thread.
    m_toGui.Post([this, i, code, subCode, message] { emit sig_VodPlayError(i, code, subCode, message); });
}

void BL_VodPlayControl::onPlayerStateChange(int state, long userIndex) {
    LOG(INFO) << QString::asprintf("LVVodPlay[%ld] state change to %d", userIndex, state);
    if (!IsPlayer(userIndex)) {
        LOG(ERROR) << "Vod onPlayerStateChange nPlayNum: " << userIndex;
        return;
    }
    const int i = int(userIndex);
    m_toGui.Post([this, i, state] { OnStateOnGui(i, state); });
}

void BL_VodPlayControl::OnStateOnGui(int nPlayId, int state) {
    // Apart from creation and release this is where the tracked state changes, so the controls
    // that test it follow the order in which reports reach the GUI thread.
    m_nPlayState[nPlayId].store(state);
    const QString device = DeviceOf(nPlayId);
    if (!device.isEmpty()) emit sig_VodPlayStatus(device, state);
    if (state == kStateIdle || state == kStateEnded) {
        // A recording cannot outlast its play: when the play ends or is closed it is stopped here,
        // and its result is reported like that of a manual stop.
        if (m_recordings[nPlayId].IsRunning() && m_players[nPlayId].Get()) StopRecording(nPlayId);
    } else if (state == kStatePlaying) {
        const auto it = m_SeekList.find(nPlayId);
        if (it == m_SeekList.end() || it->isEmpty()) return;
        // Only the latest target counts.
        const qint64 target = it->last();
        // The target is copied and the entry erased before the call, because SeekTo may change
        // this map itself, by appending if the player buffers again or by removing the entry when
        // it starts a new play.
        m_SeekList.erase(it);
        SeekTo(nPlayId, target);
    }
}

void BL_VodPlayControl::onRenderedFirstFrame(int firstFrameTimeMs, long userIndex) {
    if (!IsPlayer(userIndex)) {
        LOG(ERROR) << "onRenderedFirstFrame nPlayNum: " << userIndex;
        return;
    }
    const int i = int(userIndex);
    m_toGui.Post([this, i, firstFrameTimeMs] {
        // Looked up again at run time, as the player may have been released between the callback
        // and this closure.
        if (ILVVodPlayer* player = m_players[i].Get()) {
            LOG(INFO) << "LVVodFirstFrame Play: " << i << ", time: " << firstFrameTimeMs
                      << " ms, nVideoWidth: " << player->GetVideoWidth()
                      << ", nVideoHeight: " << player->GetVideoHeight()
                      << ", StatisticsInfo: " << player->GetStatisticsInfo();
        }
        if (RenderView* view = m_players[i].View()) {
            emit sig_VodFirstFrameArrived(i);
            view->clearFrameFlag();
        }
    });
}

void BL_VodPlayControl::onVideoSizeChanged(int width, int height, long userIndex) {
    if (!IsPlayer(userIndex)) {
        LOG(ERROR) << "Vod onVideoSizeChanged nPlayNum: " << userIndex;
        return;
    }
    LOG(INFO) << QString::asprintf("LVVodPlay[%ld]VideoSize Changed to: w=%d h=%d", userIndex, width, height);
}

void BL_VodPlayControl::onVodCompletion(long userIndex) {
    LOG(INFO) << QString::asprintf("LVVodPlay[%ld] completion", userIndex);
    if (!IsPlayer(userIndex)) return;
    const int i = int(userIndex);
    m_toGui.Post([this, i] {
        QString device, file;
        bool cloud;
        quint64 play;
        {
            // Source, file and play number are read under one lock so that they belong to the same
            // play.
            QMutexLocker lock(&m_sourceMutex);
            cloud = m_bIsCloud;
            device = cloud ? m_CloudSource[i].iotId : m_sSDIotId[i];
            file = m_CloudSource[i].fileName;
            play = m_playGeneration[i];
        }
        QString next;
        if (cloud && VodModel::instance().GetNextCloudFile(device, file, next)) {
            {
                QMutexLocker lock(&m_sourceMutex);
                // Remembers which play asked for the next file, because the signal is queued and
                // the user may start something else before its slot runs.
                m_nextFileGeneration[i] = play;
            }
            emit sig_AutoSeekToNextCloudRecord(i, device, next, 0);
            // The completion is signalled only when nothing follows, so a run of cloud files looks
            // like one play to the listener.
            return;
        }
        emit sig_VodPlayCompletion(device);
    });
}

void BL_VodPlayControl::onVideoFrameUpdate(int, int, int64_t timestampMs, long userIndex) {
    if (!IsPlayer(userIndex)) {
        LOG(ERROR) << "Vod onVideoFrameUpdate nPlayNum: " << userIndex;
        return;
    }
    const int i = int(userIndex);
    ILVVodPlayer* player = m_players[i].Get();
    // Frames that come while the player buffers are neither marked nor used for a position.
    if (!player || player->GetPlayerState() == kStateBuffering) return;
    m_players[i].MarkFrame();

    bool cloud;
    QString device;
    qint64 begin, end, seekOffset;
    quint64 play;
    {
        // One consistent set of values is copied, so a play started during the calculation cannot
        // mix its begin with the old end. The play number lets the GUI thread recognise a late
        // report.
        QMutexLocker lock(&m_sourceMutex);
        cloud = m_bIsCloud;
        device = cloud ? m_CloudSource[i].iotId : m_sSDIotId[i];
        begin = m_nBeginTimeMs[i];
        end = m_nEndTimeMs[i];
        seekOffset = m_nSeekOffsetMs[i];
        play = m_playGeneration[i];
    }
    if (cloud) {
        // Cloud timestamps count from the start of the file: a begin of 1000000 and a timestamp of
        // 2500 give 1002500. With an unknown begin no position is reported.
        if (begin > 0) ReportPosition(i, play, begin + timestampMs);
        return;
    }
    const IotModel& model = IotModel::instance();
    const Iot_DeviceInfo info = model.GetDeviceInfo(device);
    const bool twoChannel = IsTwoChannelKind(device);
    QString completionId = device;
    qint64 pos;
    if (!info.parentIotId.isEmpty() && !twoChannel) {
        pos = begin + timestampMs;
    } else {
        // A range that runs out on one channel is reported under the parent's id, not under the
        // channel's.
        if (twoChannel && !info.parentIotId.isEmpty()) completionId = info.parentIotId;
        // Below version 3 the seek offset is added to the timestamp. With a begin of 1000000, a
        // seek of 60000 and a timestamp of 500 the position is 1060500; from version 3 on it is
        // begin plus timestamp alone.
        pos = model.GetIotProperties(device).SDPlayBackVersion >= 3 ? begin + timestampMs
                                                                    : seekOffset + begin + timestampMs;
    }
    // A position equal to the end still counts as inside the range.
    if (pos <= end) {
        ReportPosition(i, play, pos);
        return;
    }
    LOG(WARNING) << "CurTimeMs[" << pos << "] over EndTimeMs[" << end << "].";
    m_toGui.Post([this, i, play, completionId] {
        {
            QMutexLocker lock(&m_sourceMutex);
            // Several frames past the end can each queue this closure. The first one's StopPlayer
            // raises the generation, so the others return here and the completion is signalled
            // once.
            if (m_playGeneration[i] != play) return;
        }
        StopPlayer(i);
        emit sig_VodPlayCompletion(completionId);
    });
}

void BL_VodPlayControl::ReportPosition(int nPlayId, quint64 play, qint64 positionMs) {
    m_toGui.Post([this, nPlayId, play, positionMs] {
        {
            QMutexLocker lock(&m_sourceMutex);
            if (m_playGeneration[nPlayId] != play) return;  // a frame of the play before
        }
        emit sig_CurVodPosition(nPlayId, positionMs);
    });
}

void BL_VodPlayControl::onAudioHeader(int bitsPerSample, int samplesPerSec, int channels, long userIndex) {
    LOG(INFO) << "Vod [" << userIndex << "].onAudioHeader audioBitPerSample:" << bitsPerSample
              << ", audioSamplesPerSec: " << samplesPerSec << ", audioChannel: " << channels;
    if (!IsPlayer(userIndex)) {
        LOG(ERROR) << "Vod onAudioHeader nPlayNum: " << userIndex;
        return;
    }
    m_players[userIndex].RestartAudio(bitsPerSample, samplesPerSec, channels);
}

bool BL_VodPlayControl::onAudioData(const uint8_t* data, int length, int64_t, long userIndex) {
    if (!IsPlayer(userIndex)) {
        LOG(ERROR) << "Vod onAudioData nPlayNum: " << userIndex;
        return true;
    }
    // The slot's result is not passed on: the library is told true in any case.
    m_players[userIndex].PlayAudio(data, length);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Seek, speed, pause, mute

void BL_VodPlayControl::slot_VodSeekTo(int nPlayId, qlonglong timeStampSec) {
    if (!IsPlayer(nPlayId)) return;
    SeekTo(nPlayId, timeStampSec);
}

void BL_VodPlayControl::RestartCardRange(int nPlayId, const QString& sIotId, qint64 timeStampSec) {
    StopPlayer(nPlayId);
    // Used where the player cannot or should not seek in place: the card play is started anew,
    // from the wanted time to the end of that day on the device's clock.
    PlaySDRange(nPlayId, sIotId, timeStampSec, DeviceEndOfDay(sIotId, timeStampSec), 0);
}

void BL_VodPlayControl::SeekTo(int nPlayId, qint64 timeStampSec) {
    ILVVodPlayer* player = m_players[nPlayId].Get();
    if (!player) return;
    // Asks the player directly and not the tracked state, which may lag behind. The id is not
    // checked, so callers must pass a valid one.
    const int state = player->GetPlayerState();
    if (state == kStateIdle) {
        LOG(ERROR) << "Not Choose divice to play, please check the seek code.";
        return;
    }
    if (state == kStateBuffering) {
        // A seek during buffering is put aside; OnStateOnGui carries out the latest one when the
        // player reports that it is playing.
        m_SeekList[nPlayId].append(timeStampSec);
        return;
    }
    const QString device = DeviceOf(nPlayId);
    if (IsCloud()) {
        QString file;
        qint64 offset = 0;
        // If no listed file covers the time, the current play continues untouched. Otherwise the
        // seek is a new play of the file found, opened at the offset.
        if (!VodModel::instance().FindCloudSegment(device, timeStampSec, file, offset)) return;
        StopPlayer(nPlayId);
        PlayCloudFile(nPlayId, device, file, offset * 1000);
        return;
    }
    if (state == kStateEnded) {
        RestartCardRange(nPlayId, device, timeStampSec);
        return;
    }
    const IotModel& model = IotModel::instance();
    const Iot_DeviceInfo info = model.GetDeviceInfo(device);
    const bool twoChannel = IsTwoChannelKind(device);
    if (!info.parentIotId.isEmpty() && !twoChannel) {
        RestartCardRange(nPlayId, device, timeStampSec);
        return;
    }
    // The properties of the parent decide for a two-channel device that has one, as the card
    // abilities are looked up there.
    const Iot_Properties props =
        model.GetIotProperties(info.parentIotId.isEmpty() ? device : info.parentIotId);
    if (props.SDSeek != 1) {
        RestartCardRange(nPlayId, device, timeStampSec);
        return;
    }
    qint64 offset;
    {
        QMutexLocker lock(&m_sourceMutex);
        // Counted from the begin of the range being played, and a target before that begin goes to
        // its start. With a begin of 1000000 ms and a target of 1060 s the offset is 60000.
        offset = std::max<qint64>(0, timeStampSec * 1000 - m_nBeginTimeMs[nPlayId]);
        m_nSeekOffsetMs[nPlayId] = offset;
    }
    const bool inMs = props.SDSeekPlayUseMS == 1 || props.SDPlayBackVersion >= 3;
    // The unit depends on the device: an offset of 60000 is sent as 60000 where milliseconds are
    // expected and as 60 elsewhere. The stored offset stays in milliseconds either way.
    const qint64 value = inMs ? offset : offset / 1000;
    // Capped before the cast because the player takes an int, which a larger offset would
    // overflow.
    player->SeekTo(static_cast<int>(std::min<qint64>(value, INT_MAX)));
}

void BL_VodPlayControl::slot_VodSetSpeed(int nPlayId, float speed) {
    if (!IsPlayer(nPlayId) || !m_players[nPlayId].Get() || m_nPlayState[nPlayId].load() != kStatePlaying)
        return;
    // The cloud takes a speed without further tests; for the card the device must declare support,
    // and an unsupported change is logged and otherwise ignored.
    if (IsCloud()) {
        m_players[nPlayId].Get()->SetPlaySpeed(speed);
        return;
    }
    const QString device = DeviceOf(nPlayId);
    const Iot_DeviceInfo info = IotModel::instance().GetDeviceInfo(device);
    const bool useParent = IsTwoChannelKind(device) && !info.parentIotId.isEmpty();
    const Iot_Properties props = IotModel::instance().GetIotPropertiesOrParent(device, useParent);
    if (props.SupportSpeedPlayBack == 1) {
        m_players[nPlayId].Get()->SetPlaySpeed(speed);
    } else {
        LOG(INFO) << "Not SupportSpeedPlayBack";
    }
}

void BL_VodPlayControl::slot_VodPause(int nPlayId, bool pause) {
    if (!IsPlayer(nPlayId) || !m_players[nPlayId].Get()) return;
    if (pause) {
        m_players[nPlayId].Get()->PausePlay();
    } else {
        m_players[nPlayId].Get()->ResumePlay();
    }
}

void BL_VodPlayControl::slot_VodMute(int nPlayId, bool mute) {
    if (!IsPlayer(nPlayId)) return;
    m_players[nPlayId].SetMuted(mute);
}

// ---------------------------------------------------------------------------------------------------
// Snapshot and local recording

void BL_VodPlayControl::slot_VodSnapShot(int nPlayId) {
    if (!IsPlayer(nPlayId) || !m_players[nPlayId].Get() || m_nPlayState[nPlayId].load() != kStatePlaying)
        return;
    const QString device = DeviceOf(nPlayId);
    QString path;
    const int code = TakeSnapshot(m_players[nPlayId].Get(), device, &path);
    // Sent for a failed snapshot as well, so the receiver has to look at the code before using the
    // path.
    emit sig_VodSnapShotStatus(device, code, path);
}

void BL_VodPlayControl::slot_VodRecorder(int nPlayId, bool record) {
    if (!IsPlayer(nPlayId) || !m_players[nPlayId].Get() || m_nPlayState[nPlayId].load() != kStatePlaying)
        return;
    // Started on demand and left running afterwards; a tick with no overdue recording does
    // nothing.
    if (!m_RecordTimer.isActive()) m_RecordTimer.start(kRecordCheckIntervalMs);
    const QString device = DeviceOf(nPlayId);
    if (device.isEmpty()) return;
    // A stop only stops and a start only starts: a stop that finds nothing running (the hour's limit
    // ended it) starts nothing.
    const bool running = m_recordings[nPlayId].IsRunning();
    if (!record) {
        if (running) StopRecording(nPlayId);
        return;
    }
    if (running) return;

    QString path;
    const int code = m_recordings[nPlayId].Start(m_players[nPlayId].Get(), device, m_now(), &path);
    // A start is signalled only if it failed. After a successful one the next record signal comes
    // when the recording stops.
    if (code != 0) emit sig_VodRecordStatus(device, code, QString(), 0);
    LOG(INFO) << "Vod Record Start, code = " << code << ", " << path;
}

void BL_VodPlayControl::StopRecording(int nPlayId) {
    // The length is measured with m_now, the same clock that was given at the start. By default
    // that is the steady clock, so a changed system time does not distort it.
    const RecordStop stop = m_recordings[nPlayId].Stop(m_players[nPlayId].Get(), m_now());
    LOG(INFO) << "Vod Record Stop, code = " << stop.status << ", " << m_recordings[nPlayId].File();
    emit sig_VodRecordStatus(DeviceOf(nPlayId), stop.status, stop.file, stop.time);
}

void BL_VodPlayControl::onTimerRecordTimeout() {
    // Read once so that all panes are judged against the same instant.
    const qint64 now = m_now();
    for (int i = 0; i < kPlayerCount; ++i) {
        ILVVodPlayer* player = m_players[i].Get();
        // An overdue recording whose player is missing is passed over, since stopping it needs the
        // player.
        if (!m_recordings[i].Overdue(now) || !player) continue;
        const RecordStop stop = m_recordings[i].StopAtLimit(player);
        emit sig_VodRecordStatus(DeviceOf(i), stop.status, stop.file, stop.time);
        LOG(INFO) << "Vod Record Timeout, auto stop, code = " << stop.status << ", " << stop.file;
    }
}

/*
 * Asks the device cloud for one device's events of one local day, page after page, and merges them
 * into EventMsgModel. A fresh query works out the day's bounds, empties the stored day and sends
 * page 0; the reply is parsed and merged on the client's thread, and PageDone, back on the
 * object's thread, decides whether a queued signal asks for the next page. A generation number,
 * raised by each fresh query, lets PageDone drop replies of an earlier one. That number and the
 * latest device and day stay on the object's thread, so callbacks work from their own copy of the
 * Query.
 */
#include "BL/BL_EventMsg.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTime>
#include <QTimeZone>

#include "BL/IotCalls.h"
#include "Common/AccountInfoModel.h"
#include "Common/DayLightUtils.h"
#include "Common/EventMsgModel.h"
#include "Common/IIotOaManage.h"
#include "Common/IotModel.h"
#include "Common/Log.h"
#include "Common/ReplyReader.h"

namespace {

const char* const kDayFormat = "yyyy.MM.dd";

namespace RR = ReplyReader;


// Runs fn on the object's thread if the object still exists then.
template <typename Fn>
void OnObjectThread(const QPointer<BL_EventMsg>& target, Fn fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [target, fn]() {
            if (target) fn(target.data());
        },
        Qt::QueuedConnection);
}

}  // namespace

BL_EventMsg::BL_EventMsg(QObject* parent) : QObject(parent) {
    qRegisterMetaType<EventMsg_t>("EventMsg_t");
    // Queued, so the next page is asked for from the event loop after PageDone has returned, and a
    // fresh query already waiting there can take over first.
    connect(this, &BL_EventMsg::sig_ContinueQueryEventMsg, this, &BL_EventMsg::slot_ContinueQueryEventMsg,
            Qt::QueuedConnection);
}

BL_EventMsg::~BL_EventMsg() = default;

// Mirror of the shift in ParseEvent, so that the window asked for covers the same clock day that
// the events are later shown under. With DSTOffset 60 in the period, local midnight on July 1
// becomes 23:00 on June 30 of standard time; an event at that instant gets 60 minutes added by
// ParseEvent and reads 00:00 on July 1.
QDateTime BL_EventMsg::AdjustDSTTime(const QString& sIotId, const QDateTime& time) {
    const Iot_Properties p = IotModel::instance().GetIotPropertiesOrParent(sIotId, true);
    if (p.DSTEnable == 1 && DayLightUtils::IsInDST(time, p.DSTBeginTime, p.DSTEndTime)) {
        return time.addSecs(-60 * qint64(p.DSTOffset));
    }
    return time;
}

EventMsg_t BL_EventMsg::ParseEvent(const QString& sIotId, const QJsonObject& element) {
    EventMsg_t msg;
    RR::Text(element, "eventId", &msg.eventId);
    RR::Text(element, "eventDesc", &msg.eventDesc);
    RR::Int(element, "eventType", &msg.eventType);
    RR::Text(element, "eventTimeUTC", &msg.eventTimeUTC);
    RR::Text(element, "eventPicThumbUrl", &msg.eventPicThumbUrl);
    RR::Text(element, "eventPicUrl", &msg.eventPicUrl);
    RR::Text(element, "eventTime", &msg.eventTime);
    msg.isRead = 0;

    QDateTime utc = QDateTime::fromString(msg.eventTimeUTC, Qt::ISODate);
    if (!utc.isValid()) return msg;  // no local time: listed last
    // A text without a zone parses as the computer's local time; this keeps the clock reading and
    // only relabels it as UTC, so 08:00 stays 08:00. Without it the conversion below would start
    // from the computer's zone.
    utc.setTimeSpec(Qt::UTC);
    QDateTime local = utc.toTimeZone(IotModel::instance().GetDeviceTimeZone(sIotId));
    const Iot_Properties p = IotModel::instance().GetIotPropertiesOrParent(sIotId, true);
    if (p.DSTEnable == 1 && DayLightUtils::IsInDST(local, p.DSTBeginTime, p.DSTEndTime)) {
        local = local.addSecs(60 * qint64(p.DSTOffset));
    }
    msg.eventLocalTime = local.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // Taken after the daylight-saving shift, so it stays in step with eventLocalTime and is not
    // the event's UTC instant while the shift applies.
    msg.eventLocalSecs = local.toSecsSinceEpoch();
    return msg;
}

void BL_EventMsg::slot_QueryEventMsg(QString sIotId, QDate date) {
    if (sIotId.isEmpty() || !date.isValid()) {
        LOG(INFO) << "slot_QueryEventMsg without a device or day, sIotId:" << sIotId;
        return;
    }
    const QString userId = AccountInfoModel::instance().GetAccountInfo().uid;
    const QTimeZone zone = IotModel::instance().GetDeviceTimeZone(sIotId);
    QDateTime begin(date, QTime(0, 0, 0, 0), zone);
    QDateTime end(date, QTime(23, 59, 59, 0), zone);
    const QString day = date.toString(QLatin1String(kDayFormat));
    begin = AdjustDSTTime(sIotId, begin);
    end = AdjustDSTTime(sIotId, end);
    const qint64 beginSecs = begin.toSecsSinceEpoch();
    const qint64 endSecs = end.toSecsSinceEpoch();
    const QString key = DayKey(sIotId, day);

    EventMsgModel::instance().RefreshDbCache(userId, key, beginSecs, endSecs);
    EventMsgModel::instance().ClearEventMsgs(key);

    m_latestIotId = sIotId;
    m_latestDay = day;
    // Also outdates replies of an earlier query for the same device and day, which a comparison of
    // id and day could not tell apart.
    ++m_generation;
    Query query;
    query.iotId = sIotId;
    query.day = day;
    query.beginMs = beginSecs * 1000;
    query.endMs = endSecs * 1000;  // 23:59:59 as a whole second, as the store selects it
    query.page = 0;
    // True for page 0 alone, so the message page is told once per fresh query.
    query.refresh = true;
    query.generation = m_generation;
    queryEventMsg(query);
}

void BL_EventMsg::slot_ReadEventMsg(QString sIotId, QString sEventId) {
    EventMsgModel::instance().ReadEventMsg(sIotId, sEventId);
}

void BL_EventMsg::slot_DeleteEventMsg(QString sIotId, QString sEventId) {
    EventMsgModel::instance().DeleteEventMsg(sIotId, sEventId);
}

void BL_EventMsg::slot_ContinueQueryEventMsg(QString sIotId, QString datestr, qlonglong nBeginTime,
                                             qlonglong nEndTime, int pageStart) {
    if (sIotId != m_latestIotId || datestr != m_latestDay) return;  // a newer query took over
    Query query;
    query.iotId = sIotId;
    query.day = datestr;
    query.beginMs = nBeginTime;
    query.endMs = nEndTime;
    query.page = pageStart;
    query.refresh = false;
    query.generation = m_generation;
    queryEventMsg(query);
}

bool BL_EventMsg::IsLatest(const Query& query) const { return query.generation == m_generation; }

// Each way a page can end posts PageDone once, failures included, so the first page's refresh
// signal is not lost. Parsing and merging stay on the client's thread; just the decision to go on
// moves to the object's thread.
void BL_EventMsg::queryEventMsg(const Query& query) {
    IIotApiClient* client = IotApiClientHolder::instance().Client;
    const QPointer<BL_EventMsg> self(this);
    if (!client) {
        LOG(INFO) << QString::asprintf("queryEventMsg Failed code=%d message=%s", -1, "no IoT API client");
        OnObjectThread(self, [query](BL_EventMsg* bl) { bl->PageDone(query, false, false); });
        return;
    }
    const QJsonObject params{{"iotId", query.iotId},
                             {"beginTime", QJsonValue(qint64(query.beginMs))},
                             {"endTime", QJsonValue(qint64(query.endMs))},
                             {"eventType", 0},
                             {"pictureType", 0},
                             {"pageSize", kPageSize},
                             {"pageStart", query.page}};
    client->send(
        IotApiClientHolder::MakeRequest(client, IOT_EVENT_QUERY, params),
        [self, query](const IotRequest*, const IotException* exception) {
            const int code = exception ? exception->code : -1;
            const std::string message = exception ? exception->message : std::string();
            LOG(INFO) << QString::asprintf("queryEventMsg Failed code=%d message=%s", code, message.c_str());
            OnObjectThread(self, [query](BL_EventMsg* bl) { bl->PageDone(query, false, false); });
        },
        [self, query](const IotRequest*, const IotResponse* response) {
            if (!response || response->code != 200) {
                LOG(INFO) << "queryEventMsg error, response code :" << (response ? response->code : -1);
                OnObjectThread(self, [query](BL_EventMsg* bl) { bl->PageDone(query, false, false); });
                return;
            }
            QJsonObject data;
            if (!RR::ParseObject(response->data, &data)) {
                LOG(INFO) << "queryEventMsg error, data is not an object";
                OnObjectThread(self, [query](BL_EventMsg* bl) { bl->PageDone(query, false, false); });
                return;
            }
            bool nextValid = false;
            RR::Flag(data, "nextValid", &nextValid);
            QJsonArray list;
            RR::Array(data, "eventList", &list);
            const bool nvr = IotModel::instance().IsNvr(query.iotId);
            // The day asked for, as the local times read.
            const QString day =
                QDate::fromString(query.day, QLatin1String(kDayFormat)).toString(QStringLiteral("yyyy-MM-dd"));
            QVector<EventMsg_t> merged;
            int taken = 0;
            int skipped = 0;
            for (const QJsonValue& v : list) {
                // Skipped elements count too: of 120 elements the first 100 are looked at, however
                // many of them are usable.
                if (taken++ >= kPageSize) break;  // never more than a page asked for
                if (!v.isObject()) {
                    ++skipped;
                    continue;
                }
                EventMsg_t msg = ParseEvent(query.iotId, v.toObject());
                // An event is kept only with its id and a time on the day asked for.
                if (msg.eventId.isEmpty() || msg.eventLocalTime.isEmpty() || !msg.eventLocalTime.startsWith(day)) {
                    ++skipped;
                    continue;
                }
                // Events of these types are readable but not listed, so they are left out without
                // counting as skipped.
                if (msg.eventType == 9) continue;
                if (!nvr && msg.eventType == 2) continue;
                merged.append(msg);
            }
            if (skipped > 0)
                LOG(WARNING) << "queryEventMsg: " << skipped << " unreadable events skipped, sIotId:" << query.iotId;
            // The key comes from the query's own copy, so a late reply lands under the day it was
            // asked for, whatever is shown by now.
            EventMsgModel::instance().AddEventMsgs(DayKey(query.iotId, query.day), merged);
            // A page that brought nothing cannot move the query on.
            const bool more = nextValid && !list.isEmpty();
            // Judged by the raw list: a page whose events were all skipped still leads to the next
            // one.
            OnObjectThread(self, [query, more](BL_EventMsg* bl) { bl->PageDone(query, true, more); });
        });
}

void BL_EventMsg::PageDone(const Query& query, bool ok, bool more) {
    if (!IsLatest(query)) return;  // the page shows another device or day by now
    // A failed first page still tells the page, which then shows the day's emptied list.
    if (query.refresh) emit sig_RefreshEventMsgPage(query.iotId);
    if (!ok || !more) return;
    // Pages count from 0, so page 99 is the last one asked for: 99 + 1 reaches kMaxPages.
    if (query.page + 1 >= kMaxPages) {
        LOG(WARNING) << "queryEventMsg stops after " << kMaxPages << " pages, sIotId:" << query.iotId;
        return;
    }
    emit sig_ContinueQueryEventMsg(query.iotId, query.day, query.beginMs, query.endMs, query.page + 1);
}

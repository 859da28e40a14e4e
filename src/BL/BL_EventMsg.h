#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>

class QJsonObject;
struct EventMsg_t;

// Fetches the alarm events of one device for one day of the device's local time from the device cloud,
// page by page, into EventMsgModel, and passes the message page's read and delete marks on to it.
// Only the latest fresh query is followed: replies of an earlier one are merged but neither page on nor
// tell the page. Signals are emitted on this object's thread.
class BL_EventMsg : public QObject {
    Q_OBJECT

public:
    static constexpr int kPageSize = 100;
    // At most this many pages of one day (ten thousand events).
    static constexpr int kMaxPages = 100;

    explicit BL_EventMsg(QObject* parent = nullptr);
    ~BL_EventMsg() override;

    // The day boundary moved back by the daylight-saving offset when the device keeps daylight saving
    // and the time lies in its period.
    static QDateTime AdjustDSTTime(const QString& sIotId, const QDateTime& time);
    // One element of "eventList" as a message of the device: local time in the device's clock.
    static EventMsg_t ParseEvent(const QString& sIotId, const QJsonObject& element);
    // The device-and-day key "<iotId>+yyyy.MM.dd".
    static QString DayKey(const QString& sIotId, const QString& sDay) {
        return sIotId + QLatin1Char('+') + sDay;
    }

signals:
    void sig_ContinueQueryEventMsg(QString sIotId, QString datestr, qlonglong nBeginTime, qlonglong nEndTime,
                                   int pageStart);
    void sig_RefreshEventMsgPage(QString sIotId);

public slots:
    void slot_QueryEventMsg(QString sIotId, QDate date);
    void slot_ReadEventMsg(QString sIotId, QString sEventId);
    void slot_DeleteEventMsg(QString sIotId, QString sEventId);
    void slot_ContinueQueryEventMsg(QString sIotId, QString datestr, qlonglong nBeginTime, qlonglong nEndTime,
                                    int pageStart);

private:
    struct Query {
        QString iotId;
        QString day;
        qint64 beginMs = 0;
        qint64 endMs = 0;
        int page = 0;
        bool refresh = false;
        quint64 generation = 0;
    };

    void queryEventMsg(const Query& query);
    // On this object's thread, once the reply of a page has been merged.
    void PageDone(const Query& query, bool ok, bool more);
    bool IsLatest(const Query& query) const;

    // The latest fresh query (this object's thread only).
    QString m_latestIotId;
    QString m_latestDay;
    quint64 m_generation = 0;
};

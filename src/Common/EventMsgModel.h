#pragma once

#include <QHash>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVector>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "Common/SingletonTemplate.h"

// One alarm event message of a device and day.
struct EventMsg_t {
    QString eventId;
    QString eventDesc;
    int eventType = 0;
    QString eventTimeUTC;  // ISO 8601 UTC text as sent
    QString eventTime;     // as sent; not interpreted
    QString eventPicThumbUrl;
    QString eventPicUrl;
    QString eventLocalTime;  // device-local "yyyy-MM-dd hh:mm:ss"
    qint64 eventLocalSecs = 0;
    int isRead = 0;
};
Q_DECLARE_METATYPE(EventMsg_t)

// The in-memory copy of one row of tEventMsg.
struct EventMsgRecord_t {
    QString user_id;
    QString iot_id;  // the device-and-day key
    QString event_id;
    qint64 gmt_create = 0;
    int is_read = 0;
    int is_delete = 0;
};

// The alarm messages of every device and day queried in this run, and the read and delete marks of the
// signed-in user kept across runs in the SQLite file "KVS.db" (table tEventMsg, created when missing);
// while the user is not known, marks are kept in memory only.
// Lists are filed under the device-and-day key "<iotId>+yyyy.MM.dd".
//
// Threads: every operation may be called from any thread. The database connection lives on one worker
// thread of the store, which runs every statement in the order the operations were called, as Qt's SQL
// module requires. Reads, deletes and the getters work on memory at once and never wait for the disk;
// AddEventMsg waits until the merge has run, so that a merged event is listed when it returns.
class EventMsgModel : public SingletonTemplate<EventMsgModel> {
    friend class SingletonTemplate<EventMsgModel>;

public:
    // A store on its own database file (tests, benchmarks); the process-wide instance uses
    // DataFolder() + "/KVS.db".
    explicit EventMsgModel(const QString& databasePath);
    ~EventMsgModel() override;

    EventMsgModel(const EventMsgModel&) = delete;
    EventMsgModel& operator=(const EventMsgModel&) = delete;

    // Reloads the stored marks of the key for the user, between begin and end (Unix seconds of the
    // events' UTC times, both included: the same whole seconds the day's cloud query starts and ends at).
    void RefreshDbCache(const QString& sUserId, const QString& sKey, qint64 nBegin, qint64 nEnd);
    // Empties the cached list of the key.
    void ClearEventMsgs(const QString& sKey);
    // Forgets the cached lists and marks of every key and the user (the file keeps its marks).
    void ClearAll();
    // Merges one event from the cloud: listed once per id, a deleted event never again, a read one read.
    void AddEventMsg(const QString& sKey, const EventMsg_t& msg);
    // The same for the events of one reply, in order, written in one transaction.
    void AddEventMsgs(const QString& sKey, const QVector<EventMsg_t>& msgs);
    void ReadEventMsg(const QString& sKey, const QString& sEventId);
    void DeleteEventMsg(const QString& sKey, const QString& sEventId);

    // Copies of the cached list of the key (all, read, unread), newest first.
    QVector<EventMsg_t> GetEventMsgs(const QString& sKey) const;
    QVector<EventMsg_t> GetReadEventMsgs(const QString& sKey) const;
    QVector<EventMsg_t> GetUnReadEventMsgs(const QString& sKey) const;

    // Waits until every statement asked for so far has run.
    void Flush();
    // Runs what was asked for, closes the database and ends the worker; later operations change memory
    // only. Called by the destructor, and for the process-wide store when the application object goes.
    void Stop();
    bool IsOpen() const;
    QString DatabasePath() const { return m_path; }

    // Unix seconds of an ISO 8601 time read as UTC; 0 when it does not parse.
    static qint64 UtcSeconds(const QString& isoUtc);

private:
    EventMsgModel();
    EventMsgModel(const QString& databasePath, const QString& connectionName);

    using Task = std::function<void()>;
    // False once the store has stopped: the task is not run.
    bool Post(Task task);
    void PostAndWait(Task task);
    void RunQueue();

    // Worker-thread side.
    void OpenDatabase();
    void CloseDatabase();
    QVector<EventMsgRecord_t> SelectRows(const QString& sUserId, const QString& sKey, qint64 nBegin,
                                         qint64 nEnd, bool* ok);
    // The rows with one prepared statement.
    void insertToDb(const QVector<EventMsgRecord_t>& rows);
    void RunMark(const char* column, const char* errorPrefix, const QString& sUserId, const QString& sKey,
                 const QString& sEventId);
    const EventMsgRecord_t* FindDbRecord(const QString& sKey, const QString& sEventId) const;
    QVector<EventMsg_t> Sorted(const QString& sKey, int readFilter, const char* emptyLine) const;

    const QString m_path;
    const QString m_connectionName;

    // Guards the two caches and the user id.
    mutable std::mutex m_mutex;
    // key -> event id -> record; the getters sort their copies.
    QMap<QString, QHash<QString, EventMsg_t>> m_events;
    QMap<QString, QHash<QString, EventMsgRecord_t>> m_rows;
    QString m_userId;

    // The worker's queue.
    std::mutex m_queueMutex;
    std::condition_variable m_queueCond;
    std::deque<Task> m_queue;
    bool m_stopping = false;
    std::atomic<bool> m_open{false};
    std::thread m_worker;
};

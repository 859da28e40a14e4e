#include "Common/EventMsgModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <future>

#include "Common/DataPaths.h"
#include "Common/Log.h"

namespace {

const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS tEventMsg (user_id TEXT, iot_id TEXT, event_id TEXT, gmt_create INTEGER, "
    "is_read INTEGER, is_delete INTEGER)";
const char* const kCreateIndex =
    "CREATE INDEX IF NOT EXISTS tEventMsg_key ON tEventMsg (user_id, iot_id, event_id)";
const char* const kSelect =
    "SELECT user_id, iot_id, event_id, gmt_create, is_read, is_delete FROM tEventMsg "
    "WHERE user_id = ? AND iot_id = ? AND gmt_create >= ? AND gmt_create <= ?";
const char* const kInsert =
    "INSERT INTO tEventMsg (user_id, iot_id, event_id, gmt_create, is_read, is_delete) VALUES (?, ?, ?, ?, "
    "?, ?)";

QString MarkStatement(const char* column) {
    return QStringLiteral("UPDATE tEventMsg SET %1 = 1 WHERE user_id = ? AND iot_id = ? AND event_id = ?")
        .arg(QLatin1String(column));
}

// A text as a bound value: an empty text, never SQL NULL (which no "=" ever matches).
QString Text(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

// The driver's text of the statement's failure, or of the connection's when it never ran.
QString ErrorText(const QSqlQuery& query) {
    const QString text = query.lastError().text();
    return text.trimmed().isEmpty() ? QStringLiteral("database not open") : text;
}

}  // namespace

EventMsgModel::EventMsgModel()
    : EventMsgModel(DataFolder() + QStringLiteral("/KVS.db"),
                    QString::fromLatin1(QSqlDatabase::defaultConnection)) {
    // The SQL driver goes with the application object; the connection is closed before that.
    qAddPostRoutine([] { instance().Stop(); });
}

EventMsgModel::EventMsgModel(const QString& databasePath)
    : EventMsgModel(databasePath,
                    QStringLiteral("EventMsgModel-%1").arg(reinterpret_cast<quintptr>(this), 0, 16)) {}

EventMsgModel::EventMsgModel(const QString& databasePath, const QString& connectionName)
    : m_path(databasePath), m_connectionName(connectionName) {
    LOG(INFO) << "EventMsgModel()";
    // Qt's list of connections must outlive this store.
    QSqlDatabase::contains(m_connectionName);
    m_worker = std::thread([this] { RunQueue(); });
    Post([this] { OpenDatabase(); });
}

EventMsgModel::~EventMsgModel() {
    LOG(INFO) << "~EventMsgModel()";
    Stop();
}

void EventMsgModel::Stop() {
    if (!Post([this] { CloseDatabase(); })) return;  // stopped before
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_stopping = true;
    }
    m_queueCond.notify_all();
    if (m_worker.joinable()) m_worker.join();
}

// ---- worker queue ----

bool EventMsgModel::Post(Task task) {
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (m_stopping) return false;
        m_queue.push_back(std::move(task));
    }
    m_queueCond.notify_one();
    return true;
}

void EventMsgModel::PostAndWait(Task task) {
    if (std::this_thread::get_id() == m_worker.get_id()) {
        task();
        return;
    }
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    const bool queued = Post([task = std::move(task), done] {
        task();
        done->set_value();
    });
    if (queued) finished.wait();
}

void EventMsgModel::RunQueue() {
    for (;;) {
        std::deque<Task> batch;
        {
            std::unique_lock<std::mutex> lock(m_queueMutex);
            m_queueCond.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty()) return;  // stopping, and everything asked for has run
            batch.swap(m_queue);
        }
        // Statements asked for together go to the disk in one transaction. No handle of the connection
        // is held while the tasks run: one of them may close it.
        const bool together =
            batch.size() > 1 && m_open && QSqlDatabase::database(m_connectionName, false).transaction();
        for (Task& task : batch) task();
        if (together && m_open) {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            if (!db.commit()) LOG(ERROR) << "EventMsgModel commit error: " << db.lastError().text();
        }
    }
}

void EventMsgModel::Flush() {
    // The first wait ends when everything asked for so far has run, possibly inside a batch that is
    // still to be committed; a task asked for after that runs in a later batch, after that commit.
    PostAndWait([] {});
    PostAndWait([] {});
}

bool EventMsgModel::IsOpen() const { return m_open; }

// ---- database (worker thread) ----

void EventMsgModel::OpenDatabase() {
    QString drivers;
    for (const QString& name : QSqlDatabase::drivers()) drivers += name + QStringLiteral(", ");
    LOG(INFO) << "SQLDrivers: " << drivers;
    QDir().mkpath(QFileInfo(m_path).absolutePath());  // a fresh install has no data folder yet
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(m_path);
    if (!db.open()) {
        LOG(INFO) << "Error: Failed to connect database." << db.lastError().text();
        return;
    }
    LOG(INFO) << "Succeed to connect database.";
    QSqlQuery create(db);
    if (!create.exec(QString::fromLatin1(kCreateTable)) || !create.exec(QString::fromLatin1(kCreateIndex))) {
        LOG(ERROR) << "EventMsgModel cannot create tEventMsg: " << create.lastError().text();
    }
    m_open = true;
}

void EventMsgModel::CloseDatabase() {
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen()) {
            // The statements of the batch this runs in are kept (no transaction open: nothing happens).
            if (db.driver()->hasFeature(QSqlDriver::Transactions)) db.commit();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_open = false;
}

QVector<EventMsgRecord_t> EventMsgModel::SelectRows(const QString& sUserId, const QString& sKey,
                                                    qint64 nBegin, qint64 nEnd, bool* ok) {
    QVector<EventMsgRecord_t> rows;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    *ok = m_open && query.prepare(QString::fromLatin1(kSelect));
    if (*ok) {
        query.addBindValue(Text(sUserId));
        query.addBindValue(Text(sKey));
        query.addBindValue(nBegin);
        query.addBindValue(nEnd);
        *ok = query.exec();
    }
    if (!*ok) {
        LOG(INFO) << "RefreshDbCache exec failed: " << kSelect;
        return rows;
    }
    while (query.next()) {
        EventMsgRecord_t row;
        row.user_id = query.value(0).toString();
        row.iot_id = sKey;
        row.event_id = query.value(2).toString();
        row.gmt_create = query.value(3).toLongLong();
        row.is_read = query.value(4).toInt();
        row.is_delete = query.value(5).toInt();
        rows.append(row);
    }
    return rows;
}

void EventMsgModel::insertToDb(const QVector<EventMsgRecord_t>& rows) {
    // Prepared once for the rows: parsing the statement again for each row, with the allocations of a
    // new query each time, cost more per row the more the store held.
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!m_open || !query.prepare(QString::fromLatin1(kInsert))) {
        LOG(ERROR) << "insertToDb error: " << ErrorText(query);
        return;
    }
    for (const EventMsgRecord_t& row : rows) {
        query.bindValue(0, Text(row.user_id));
        query.bindValue(1, Text(row.iot_id));
        query.bindValue(2, Text(row.event_id));
        query.bindValue(3, row.gmt_create);
        query.bindValue(4, row.is_read);
        query.bindValue(5, row.is_delete);
        if (!query.exec()) LOG(ERROR) << "insertToDb error: " << ErrorText(query);
    }
}

void EventMsgModel::RunMark(const char* column, const char* errorPrefix, const QString& sUserId,
                            const QString& sKey, const QString& sEventId) {
    const QString statement = MarkStatement(column);
    LOG(INFO) << statement;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    bool ok = m_open && query.prepare(statement);
    if (ok) {
        query.addBindValue(Text(sUserId));
        query.addBindValue(Text(sKey));
        query.addBindValue(Text(sEventId));
        ok = query.exec();
    }
    if (!ok) LOG(ERROR) << errorPrefix << ErrorText(query);
}

const EventMsgRecord_t* EventMsgModel::FindDbRecord(const QString& sKey, const QString& sEventId) const {
    const auto rows = m_rows.constFind(sKey);
    if (rows == m_rows.constEnd()) return nullptr;
    const auto row = rows->constFind(sEventId);
    return row == rows->constEnd() ? nullptr : &row.value();
}

// ---- operations ----

qint64 EventMsgModel::UtcSeconds(const QString& isoUtc) {
    QDateTime time = QDateTime::fromString(isoUtc, Qt::ISODate);
    if (!time.isValid()) return 0;
    time.setTimeSpec(Qt::UTC);
    return time.toSecsSinceEpoch();
}

void EventMsgModel::RefreshDbCache(const QString& sUserId, const QString& sKey, qint64 nBegin, qint64 nEnd) {
    bool sameUser = false;
    {
        // The user goes into every statement asked for from now on.
        std::lock_guard<std::mutex> lock(m_mutex);
        sameUser = m_userId == sUserId;
        m_userId = sUserId;
    }
    Post([this, sUserId, sKey, nBegin, nEnd, sameUser] {
        bool ok = false;
        // Without a known user no marks are read (nor written): none belongs to this account.
        const QVector<EventMsgRecord_t> selected =
            sUserId.isEmpty() ? QVector<EventMsgRecord_t>() : SelectRows(sUserId, sKey, nBegin, nEnd, &ok);
        QHash<QString, EventMsgRecord_t> rows;
        for (const EventMsgRecord_t& row : selected) {
            if (!rows.contains(row.event_id))
                rows.insert(row.event_id, row);  // the first row of an id counts
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        // Marks given in this run after the reload was asked for are not in the file yet; marks only
        // ever go from 0 to 1, so the two are joined.
        if (sameUser) {
            for (const EventMsgRecord_t& old : m_rows.value(sKey)) {
                auto same = rows.find(old.event_id);
                if (same == rows.end()) {
                    rows.insert(old.event_id, old);
                } else {
                    same->is_read |= old.is_read;
                    same->is_delete |= old.is_delete;
                }
            }
        }
        m_rows.insert(sKey, rows);
    });
}

void EventMsgModel::ClearEventMsgs(const QString& sKey) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events[sKey].clear();
}

void EventMsgModel::ClearAll() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
        m_rows.clear();
        m_userId.clear();
    }
    // Reloads asked for before this land ahead of it and go with it.
    Post([this] {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_rows.clear();
    });
}

void EventMsgModel::AddEventMsg(const QString& sKey, const EventMsg_t& msg) {
    AddEventMsgs(sKey, QVector<EventMsg_t>{msg});
}

void EventMsgModel::AddEventMsgs(const QString& sKey, const QVector<EventMsg_t>& msgs) {
    if (msgs.isEmpty()) return;
    PostAndWait([this, sKey, msgs] {
        QVector<EventMsgRecord_t> fresh;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            QHash<QString, EventMsg_t>& list = m_events[sKey];
            for (const EventMsg_t& msg : msgs) {
                if (list.contains(msg.eventId)) continue;
                if (const EventMsgRecord_t* known = FindDbRecord(sKey, msg.eventId)) {
                    if (known->is_delete != 0) continue;
                    EventMsg_t copy = msg;
                    copy.isRead = known->is_read != 0 ? 1 : 0;
                    list.insert(copy.eventId, copy);
                    continue;
                }
                list.insert(msg.eventId, msg);
                EventMsgRecord_t row;
                row.user_id = m_userId;
                row.iot_id = sKey;
                row.event_id = msg.eventId;
                row.gmt_create = UtcSeconds(msg.eventTimeUTC);
                m_rows[sKey].insert(row.event_id, row);
                fresh.append(row);
            }
        }
        // One transaction for the rows of a page: one write to the disk instead of one per row.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (!fresh.isEmpty() && fresh.first().user_id.isEmpty()) return;  // kept in memory only
        const bool batch = fresh.size() > 1 && db.isOpen() && db.transaction();
        if (!fresh.isEmpty()) insertToDb(fresh);
        if (batch && !db.commit()) LOG(ERROR) << "insertToDb error: " << db.lastError().text();
    });
}

void EventMsgModel::ReadEventMsg(const QString& sKey, const QString& sEventId) {
    QString userId;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto list = m_events.find(sKey);
        if (list != m_events.end()) {
            auto msg = list->find(sEventId);
            if (msg != list->end()) msg->isRead = 1;
        }
        auto rows = m_rows.find(sKey);
        if (rows != m_rows.end()) {
            auto row = rows->find(sEventId);
            if (row != rows->end()) row->is_read = 1;
        }
        userId = m_userId;
    }
    if (userId.isEmpty()) {
        LOG(INFO) << "ReadEventMsg kept in memory only: no signed-in user is known yet";
        return;
    }
    Post([this, userId, sKey, sEventId] {
        RunMark("is_read", "ReadEventMsg error: ", userId, sKey, sEventId);
    });
}

void EventMsgModel::DeleteEventMsg(const QString& sKey, const QString& sEventId) {
    QString userId;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto list = m_events.find(sKey);
        if (list != m_events.end()) list->remove(sEventId);
        auto rows = m_rows.find(sKey);
        if (rows != m_rows.end()) {
            auto row = rows->find(sEventId);
            if (row != rows->end()) row->is_delete = 1;
        }
        userId = m_userId;
    }
    if (userId.isEmpty()) {
        LOG(INFO) << "DeleteEventMsg kept in memory only: no signed-in user is known yet";
        return;
    }
    Post([this, userId, sKey, sEventId] {
        RunMark("is_delete", "DeleteEventMsg error: ", userId, sKey, sEventId);
    });
}

QVector<EventMsg_t> EventMsgModel::Sorted(const QString& sKey, int readFilter, const char* emptyLine) const {
    QVector<EventMsg_t> result;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto list = m_events.constFind(sKey);
        if (list != m_events.constEnd()) {
            result.reserve(list->size());
            for (const EventMsg_t& msg : *list) {
                if (readFilter < 0 || msg.isRead == readFilter) result.append(msg);
            }
        }
    }
    std::sort(result.begin(), result.end(),
              [](const EventMsg_t& a, const EventMsg_t& b) { return a.eventLocalSecs > b.eventLocalSecs; });
    if (result.isEmpty()) LOG(INFO) << emptyLine << sKey;
    return result;
}

QVector<EventMsg_t> EventMsgModel::GetEventMsgs(const QString& sKey) const {
    return Sorted(sKey, -1, "GetEventMsgs All EventMsgModel Cache is empty, sIotId:");
}

QVector<EventMsg_t> EventMsgModel::GetReadEventMsgs(const QString& sKey) const {
    return Sorted(sKey, 1, "GetReadEventMsgs EventMsgModel Cache is empty, sIotId:");
}

QVector<EventMsg_t> EventMsgModel::GetUnReadEventMsgs(const QString& sKey) const {
    return Sorted(sKey, 0, "GetUnReadEventMsgs EventMsgModel Cache is empty, sIotId:");
}

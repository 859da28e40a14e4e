// The event message store against a real SQLite file: merging, marks, their survival across a restart of
// the store, bound values, the table made when missing, and use from several threads.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <memory>

#include "Common/EventMsgModel.h"
#include "LogCapture.h"
#include "TestSupport.h"

namespace {

// The user and the day key that most calls below share. The key joins a device name and a date
// with a plus sign, and the store files the whole string in the iot_id column, as the row expected
// in createsTableInFreshFile shows.
const QString kUser = QStringLiteral("10000001");
const QString kKey = QStringLiteral("iot-cam-0001+2024.03.05");
// 2024-03-05 00:00:00 and 23:59:59 UTC.
constexpr qint64 kBegin = 1709596800;
// The last whole second of the day and not the first of the next one: 1709596800 + 86399 =
// 1709683199. The window is closed at both ends, which reloadWindowIncludesBothEndSeconds depends
// on.
constexpr qint64 kEnd = 1709683199;

// The local and the UTC time are set independently and need not describe the same moment. A test
// can so vary localSecs to steer the order in a list while the UTC text, 08:00 on the key's day by
// default, decides whether a reload finds the row. With localSecs 100 the local time reads
// 1970-01-01 00:01:40.
EventMsg_t Event(const QString& id, qint64 localSecs,
                 const QString& utc = QStringLiteral("2024-03-05T08:00:00Z")) {
    EventMsg_t e;
    e.eventId = id;
    e.eventDesc = QStringLiteral("Motion detected");
    e.eventType = 1;
    e.eventTimeUTC = utc;
    e.eventLocalSecs = localSecs;
    e.eventLocalTime = QDateTime::fromSecsSinceEpoch(localSecs, Qt::UTC).toString("yyyy-MM-dd hh:mm:ss");
    return e;
}

// Keeps the order of the list, so a comparison with the result also checks sorting. Tests whose
// events share the same local second sort the ids first, because the order among equals is not
// what they check.
QStringList IdsOf(const QVector<EventMsg_t>& list) {
    QStringList ids;
    for (const EventMsg_t& e : list) ids << e.eventId;
    return ids;
}

// Rows of the file as the test reads them itself, through a connection of its own: "event_id:r:d".
QStringList RowsInFile(const QString& path, const QString& where = QString()) {
    // Stays empty when the file cannot be opened or the query fails, so an expected size of 0 does
    // not by itself prove that the table is there. While a store is still open, call its Flush
    // first, or queued writes may be absent from the result.
    QStringList rows;
    {
        // The inner block ends the life of the query and of the database handle before
        // removeDatabase runs. Qt warns that the connection is still in use otherwise, and in
        // severalThreadsAtOnce such a warning would be collected and fail the test.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "test-reader");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            // The condition is pasted into the statement as it stands, so pass fixed text from a
            // test and not an event id. Sorting by rowid gives the rows a stable order for
            // whole-list comparisons.
            q.exec("SELECT user_id, iot_id, event_id, gmt_create, is_read, is_delete FROM tEventMsg " +
                   where + " ORDER BY rowid");
            while (q.next()) {
                // Passing all six values to one arg call replaces the markers in a single pass, so
                // a percent sign inside an id is not taken for another marker. A fresh row reads
                // user|key|e1|1709625600|0|0, the last two being the read and the delete mark.
                rows << QStringLiteral("%1|%2|%3|%4|%5|%6")
                            .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                 q.value(3).toString(), q.value(4).toString(), q.value(5).toString());
            }
        }
    }
    QSqlDatabase::removeDatabase("test-reader");
    return rows;
}

}  // namespace

// Drives EventMsgModel through its public calls and then checks two views of the result: the lists
// its getters return and the rows that RowsInFile reads back over a separate connection. Most
// tests open a store, call Refresh to set user and key, add events and mark them. A restart is
// played by letting the first store go out of scope and opening a second one on the same path. The
// file holds marks and not a list to show, so events must be added again after a restart before a
// getter can return them.
class TestEventStore : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;

    // Fixed within one test, so every open() there works on the same file; init gives the next
    // test another folder.
    QString path() const { return m_dir->filePath("KVS.db"); }
    // Close the former store before opening the next when playing a restart. The tests do this
    // with an inner block, whose end destroys the store.
    std::unique_ptr<EventMsgModel> open() { return std::make_unique<EventMsgModel>(path()); }
    // A fresh query of the key as the business object runs it: marks reloaded, list emptied.
    static void Refresh(EventMsgModel& store, const QString& user = kUser, const QString& key = kKey) {
        // Tells the store whose marks to load and for which window. ReadEventMsg and
        // DeleteEventMsg take no user, so the user given here is the one their marks are filed
        // under.
        store.RefreshDbCache(user, key, kBegin, kEnd);
        // Empties the list of the key but leaves its marks alone, so an event added again
        // afterwards shows up as read, or stays hidden if it was deleted.
        store.ClearEventMsgs(key);
    }

private slots:
    // Runs before each test function and each data row, so no test sees rows of another. Assigning
    // the new folder destroys the old QTemporaryDir, which removes its files from disk.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void createsTableInFreshFile() {
        auto store = open();
        // Waits for queued work, so the answer of IsOpen does not depend on how quickly the file
        // was opened.
        store->Flush();
        QVERIFY(store->IsOpen());
        Refresh(*store);
        store->AddEventMsg(kKey, Event("e1", 100));
        store->Flush();
        // The time column comes from the UTC text: 1709596800 + 8 * 3600 = 1709625600. The local
        // second 100 given to Event does not appear in the row.
        QCOMPARE(RowsInFile(path()), QStringList{kUser + "|" + kKey + "|e1|1709625600|0|0"});
    }

    void marksSurviveRestart() {
        {
            auto store = open();
            Refresh(*store);
            for (const char* id : {"a", "b", "c"}) store->AddEventMsg(kKey, Event(id, 100));
            store->ReadEventMsg(kKey, "a");
            store->DeleteEventMsg(kKey, "b");
            QCOMPARE(IdsOf(store->GetReadEventMsgs(kKey)), QStringList{"a"});
            QCOMPARE(IdsOf(store->GetUnReadEventMsgs(kKey)), QStringList{"c"});
        }
        auto store = open();
        Refresh(*store);
        // The reload brings back marks but no events, so the list is empty until the events are
        // added again.
        QVERIFY(store->GetEventMsgs(kKey).isEmpty());
        // The event "d" is new to the file and has no mark, so it must come out unread next to
        // "c", while "b" must stay hidden by its stored delete mark.
        for (const char* id : {"a", "b", "c", "d"}) store->AddEventMsg(kKey, Event(id, 100));
        QCOMPARE(IdsOf(store->GetReadEventMsgs(kKey)), QStringList{"a"});
        QStringList unread = IdsOf(store->GetUnReadEventMsgs(kKey));
        // Both events carry local second 100, so their order in the list is left open and the ids
        // are sorted before the comparison.
        unread.sort();
        QCOMPARE(unread, (QStringList{"c", "d"}));
        store->Flush();
        QCOMPARE(RowsInFile(path()).size(), 4);  // one row per event, "b" kept as deleted
        QCOMPARE(RowsInFile(path(), "WHERE is_delete = 1").size(), 1);
    }

    // No account id known yet: the marks hold in memory for this sign-in, and nothing is filed (not under
    // the empty id either, where the next account would find them).
    void marksOfUnknownUserNotFiled() {
        {
            auto store = open();
            Refresh(*store, QString());
            store->AddEventMsg(kKey, Event("e1", 100));
            store->AddEventMsg(kKey, Event("e2", 100));
            store->ReadEventMsg(kKey, "e1");
            store->DeleteEventMsg(kKey, "e2");
            QCOMPARE(IdsOf(store->GetReadEventMsgs(kKey)), QStringList{"e1"});
            QCOMPARE(IdsOf(store->GetEventMsgs(kKey)), QStringList{"e1"});
        }
        // The first store is closed by now, so anything it had queued would have reached the file.
        QCOMPARE(RowsInFile(path()).size(), 0);
        auto store = open();
        Refresh(*store, QString());
        store->AddEventMsg(kKey, Event("e1", 100));
        store->AddEventMsg(kKey, Event("e2", 100));
        // The second store starts without marks: "e1" is unread again and "e2", deleted in the
        // first store, is listed again.
        QVERIFY(store->GetReadEventMsgs(kKey).isEmpty());
        QCOMPARE(store->GetEventMsgs(kKey).size(), 2);
    }

    // The reload takes the marks of the day's window, its first and its last whole second included, as
    // the cloud's query window 00:00:00 to 23:59:59 does.
    void reloadWindowIncludesBothEndSeconds() {
        // Two pairs of neighbouring seconds around the limits: 1709596799 and 1709596800 at the
        // start, 1709683199 and 1709683200 at the end. The local second is 100 for all four, so
        // the UTC text alone can tell them apart.
        const QList<QPair<QString, QString>> events{{"before", "2024-03-04T23:59:59Z"},
                                                    {"first", "2024-03-05T00:00:00Z"},
                                                    {"last", "2024-03-05T23:59:59Z"},
                                                    {"after", "2024-03-06T00:00:00Z"}};
        {
            auto store = open();
            Refresh(*store);
            for (const auto& e : events) {
                store->AddEventMsg(kKey, Event(e.first, 100, e.second));
                // All four events are marked as read in the first store. Which marks come back is
                // decided by the window of the reload in the second store.
                store->ReadEventMsg(kKey, e.first);
            }
        }
        auto store = open();
        Refresh(*store);
        for (const auto& e : events) store->AddEventMsg(kKey, Event(e.first, 100, e.second));
        QStringList read = IdsOf(store->GetReadEventMsgs(kKey));
        read.sort();
        QCOMPARE(read, (QStringList{"first", "last"}));
    }

    // Marks still queued when the store closes go to the file with the close.
    void queuedMarksKeptAtClose() {
        {
            auto store = open();
            Refresh(*store);
            QVector<EventMsg_t> page;
            // The index serves as id and as local second, giving 300 distinct events, enough to
            // leave work in the queue when the block ends.
            for (int i = 0; i < 300; ++i) page.append(Event(QString::number(i), i));
            store->AddEventMsgs(kKey, page);
            // No Flush follows on purpose. The writes left at the end of the block have to be
            // finished by the destructor of the store.
            for (int i = 0; i < 300; ++i) store->ReadEventMsg(kKey, QString::number(i));
        }
        QCOMPARE(RowsInFile(path(), "WHERE is_read = 1").size(), 300);
    }

    // Each row puts characters with a meaning in SQL into the event id or the key. Pasted into a
    // statement, a single quote would end the text value early; as a bound value it is stored and
    // compared like any other character.
    void idsAreBoundValues_data() {
        QTest::addColumn<QString>("eventId");
        QTest::addColumn<QString>("key");
        QTest::newRow("quotes") << R"(it's "x")" << kKey;
        QTest::newRow("statement") << "x'); DROP TABLE tEventMsg; --" << kKey;
        // Here the key carries the quotes, which checks the statements that filter by key as well
        // as those that use the event id.
        QTest::newRow("quoted key") << "e1"
                                    << "dev'\"+2024.03.05";
        QTest::newRow("unicode") << QString::fromUtf8("事件-1") << kKey;
    }
    void idsAreBoundValues() {
        QFETCH(QString, eventId);
        QFETCH(QString, key);
        {
            auto store = open();
            Refresh(*store, kUser, key);
            store->AddEventMsg(key, Event(eventId, 100));
            // A plain neighbour under the same key. It must stay unread, which shows that the mark
            // reached one event and not the whole key.
            store->AddEventMsg(key, Event("other", 50));
            store->ReadEventMsg(key, eventId);
        }
        auto store = open();
        Refresh(*store, kUser, key);
        store->AddEventMsg(key, Event(eventId, 100));
        store->AddEventMsg(key, Event("other", 50));
        QCOMPARE(IdsOf(store->GetReadEventMsgs(key)), QStringList{eventId});
        QCOMPARE(IdsOf(store->GetUnReadEventMsgs(key)), QStringList{"other"});
        store->Flush();
        // Adding both events again in the second store must find their rows by the same id text:
        // two rows, not four. A dropped table would give 0.
        QCOMPARE(RowsInFile(path()).size(), 2);
    }

    void sameEventTwiceIsOneRecordAndRow() {
        auto store = open();
        Refresh(*store);
        store->AddEventMsg(kKey, Event("e1", 100));
        // Same id with another local second and description. The first version wins, so the list
        // still holds the original description after the second call.
        EventMsg_t changed = Event("e1", 999);
        changed.eventDesc = "changed";
        store->AddEventMsg(kKey, changed);
        const QVector<EventMsg_t> list = store->GetEventMsgs(kKey);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().eventDesc, QString("Motion detected"));
        store->Flush();
        QCOMPARE(RowsInFile(path()).size(), 1);
    }

    // A mark belongs to the combination of user, key and event id. The event id is "e1"
    // throughout, and one delete mark is set under another user and one under another day.
    void otherUserAndOtherDayDoNotCount() {
        const QString otherDay = "iot-cam-0001+2024.03.06";
        {
            auto store = open();
            Refresh(*store, "someone-else");
            store->AddEventMsg(kKey, Event("e1", 100));
            store->DeleteEventMsg(kKey, "e1");
            Refresh(*store, kUser, otherDay);
            // The UTC text is still the default of 5 March, which lies inside the window that the
            // second store reloads. The time cannot keep this row out, so the key has to.
            store->AddEventMsg(otherDay, Event("e1", 100));
            store->DeleteEventMsg(otherDay, "e1");
        }
        auto store = open();
        Refresh(*store);
        store->AddEventMsg(kKey, Event("e1", 100));
        QCOMPARE(IdsOf(store->GetUnReadEventMsgs(kKey)), QStringList{"e1"});
    }

    // At logout the lists and marks in memory go; the file keeps the marks for the account's return.
    void clearAllForgetsMemoryKeepsFile() {
        auto store = open();
        Refresh(*store);
        store->AddEventMsg(kKey, Event("e1", 100));
        store->AddEventMsg(kKey, Event("e2", 200));
        store->ReadEventMsg(kKey, "e1");
        store->ClearAll();
        QVERIFY(store->GetEventMsgs(kKey).isEmpty());
        QVERIFY(store->GetReadEventMsgs(kKey).isEmpty());
        store->Flush();
        QCOMPARE(RowsInFile(path(), "WHERE is_read = 1").size(), 1);
        // Passes the user again, as after a new sign-in, and loads the read mark of "e1" back from
        // the file.
        Refresh(*store);
        store->AddEventMsg(kKey, Event("e1", 100));
        QCOMPARE(IdsOf(store->GetReadEventMsgs(kKey)), QStringList{"e1"});
    }

    // Events go in as 100, 300, 200, so neither the order of insertion nor its reverse would pass.
    // Marking 100 before 300 shows in the same way that the read list does not follow the order of
    // marking.
    void gettersSortNewestFirst() {
        auto store = open();
        Refresh(*store);
        store->AddEventMsg(kKey, Event("100", 100));
        store->AddEventMsg(kKey, Event("300", 300));
        store->AddEventMsg(kKey, Event("200", 200));
        QCOMPARE(IdsOf(store->GetEventMsgs(kKey)), (QStringList{"300", "200", "100"}));
        store->ReadEventMsg(kKey, "100");
        store->ReadEventMsg(kKey, "300");
        QCOMPARE(IdsOf(store->GetReadEventMsgs(kKey)), (QStringList{"300", "100"}));
        // A key that was never used gives an empty list.
        QVERIFY(store->GetEventMsgs("never+2024.01.01").isEmpty());
    }

    void deleteLeavesEveryGetter() {
        auto store = open();
        Refresh(*store);
        store->AddEventMsg(kKey, Event("r", 1));
        store->AddEventMsg(kKey, Event("u", 2));
        store->ReadEventMsg(kKey, "r");
        // One event is deleted after being read and one while unread, so the delete mark has to
        // win in both the read and the unread list.
        store->DeleteEventMsg(kKey, "r");
        store->DeleteEventMsg(kKey, "u");
        QVERIFY(store->GetEventMsgs(kKey).isEmpty());
        QVERIFY(store->GetReadEventMsgs(kKey).isEmpty());
        QVERIFY(store->GetUnReadEventMsgs(kKey).isEmpty());
        // Not even a later page of the same query brings them back.
        store->AddEventMsg(kKey, Event("r", 1));
        store->AddEventMsg(kKey, Event("u", 2));
        QVERIFY(store->GetEventMsgs(kKey).isEmpty());
    }

    void readOfUncachedEventStillWritten() {
        {
            auto store = open();
            Refresh(*store);
            store->AddEventMsg(kKey, Event("e1", 100));
        }
        auto store = open();
        // Calls RefreshDbCache directly, since a new store has no list to empty. The row of "e1"
        // exists from the first store, and the read mark must reach it although the event is not
        // listed in memory.
        store->RefreshDbCache(kUser, kKey, kBegin, kEnd);  // current user; nothing listed
        store->ReadEventMsg(kKey, "e1");
        store->Flush();
        QCOMPARE(RowsInFile(path(), "WHERE is_read = 1").size(), 1);
    }

    // A mark given while the reload of the same key is still on its way is not lost by the reload.
    void markDuringReloadKept() {
        auto store = open();
        Refresh(*store);
        store->AddEventMsg(kKey, Event("e1", 100));
        store->ReadEventMsg(kKey, "e1");
        store->DeleteEventMsg(kKey, "e1");
        // If the select runs first, it still sees "e1" with is_delete 0. The mark in memory must
        // outlast that older answer, so a reload may add marks but not take them away.
        Refresh(*store);  // no Flush: the select may run before the updates reach the file
        store->AddEventMsg(kKey, Event("e1", 100));
        QVERIFY(store->GetEventMsgs(kKey).isEmpty());
    }

    void unopenableFileKeepsWorkingInMemory() {
        // Declared before the store so that it is in place when the constructor tries to open the
        // file, and still there when the store is destroyed.
        ErrorCapture errors;
        // A folder where the file should be: it cannot be opened as a database.
        QVERIFY(QDir().mkpath(m_dir->filePath("KVS.db")));
        EventMsgModel store(m_dir->filePath("KVS.db"));
        store.Flush();
        QVERIFY(!store.IsOpen());
        Refresh(store);
        store.AddEventMsg(kKey, Event("e1", 100));
        store.AddEventMsg(kKey, Event("e2", 200));
        store.ReadEventMsg(kKey, "e1");
        store.DeleteEventMsg(kKey, "e2");
        // The failed writes are reported when they are tried, so the queue has to be worked off
        // before the messages are read.
        store.Flush();
        QCOMPARE(IdsOf(store.GetReadEventMsgs(kKey)), QStringList{"e1"});
        QCOMPARE(IdsOf(store.GetEventMsgs(kKey)), QStringList{"e1"});
        const QString all = errors.lines().join('\n');
        QVERIFY2(all.contains("insertToDb error: "), qPrintable(all));
        QVERIFY2(all.contains("ReadEventMsg error: "), qPrintable(all));
        QVERIFY2(all.contains("DeleteEventMsg error: "), qPrintable(all));
    }

    // Callers on several threads at once: every event listed once, and Qt never complains that the
    // connection is used from a thread it does not belong to.
    void severalThreadsAtOnce() {
        // Static because a lambda without captures is needed to serve as a plain function pointer
        // for Qt, and such a lambda can still reach a static variable. It outlives the call, hence
        // the clear below.
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler before =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
                if (type != QtDebugMsg && type != QtInfoMsg) warnings << m;
            });
        {
            auto store = open();
            Refresh(*store);
            QList<QFuture<void>> runs;
            for (int t = 0; t < 4; ++t) {
                // The thread number is captured by value because the loop changes it. The store is
                // captured by reference, so these runs must end before the block does.
                runs << QtConcurrent::run([&store, t] {
                    for (int i = 0; i < 50; ++i) {
                        store->AddEventMsg(kKey, Event(QStringLiteral("t%1-%2").arg(t).arg(i), i));
                        // All four threads add the same 50 shared ids, so each of them arrives
                        // four times and must be listed once.
                        store->AddEventMsg(kKey, Event(QStringLiteral("shared-%1").arg(i), i));
                    }
                });
            }
            // Marks and reads from the test's own thread while the others add. An id may be marked
            // before any thread has added it, and the unread list is fetched just to cause
            // traffic.
            for (int i = 0; i < 50; ++i) {
                store->ReadEventMsg(kKey, QStringLiteral("shared-%1").arg(i));
                store->GetUnReadEventMsgs(kKey);
            }
            for (QFuture<void>& f : runs) f.waitForFinished();
            // 4 threads * 50 own events + 50 shared ones = 250, in the list and in the file alike.
            QCOMPARE(store->GetEventMsgs(kKey).size(), 250);
            store->Flush();
            QCOMPARE(RowsInFile(path()).size(), 250);
        }
        // Put back after the block, so warnings raised while the store closes are collected too.
        qInstallMessageHandler(before);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void utcSeconds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("secs");
        QTest::newRow("Z") << "2024-03-05T08:00:00Z" << qint64(1709625600);
        // Text without a zone counts as UTC. Taken as local time, the result would shift with the
        // time zone of the machine.
        QTest::newRow("no zone") << "2024-03-05T08:00:00" << qint64(1709625600);
        // A part of a second is dropped and not rounded up. Text that is not a time gives 0
        // instead of an error.
        QTest::newRow("milliseconds") << "2024-03-05T08:00:00.500Z" << qint64(1709625600);
        QTest::newRow("garbage") << "yesterday" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
    }
    void utcSeconds() {
        QFETCH(QString, text);
        QFETCH(qint64, secs);
        QCOMPARE(EventMsgModel::UtcSeconds(text), secs);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it.
KVS_TEST_MAIN(TestEventStore)
#include "tst_event_store.moc"

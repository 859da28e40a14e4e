// The event store and the message page under load.
//
// 1. 10,000 events merged (a transaction per page of 100, as the event query hands them over), marked
//    read one by one and deleted one by one through EventMsgModel, against the same statements run by
//    the sqlite3 shell on a file of its own in the same folder; each phase's time and the ratio.
// 2. A day of 500 messages opened on the message page through the event query (an in-process device
//    cloud answering each page after a delay): the time until the first fifteen tiles are shown and the
//    time until the whole day is in the store.
//
//   QT_QPA_PLATFORM=offscreen tests/bench/bench_event_store [events [page delay ms]] [--merge]
//
// --merge runs the merge phase alone (the shell's marks, one statement each, take long at 100,000).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <sys/resource.h>

#include <cstdio>

#include "BL/BL_EventMsg.h"
#include "Common/AccountInfoModel.h"
#include "Common/EventMsgModel.h"
#include "Common/IotModel.h"
#include "EventCloud.h"
#include "TestSupport.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgStackWidget.h"
#include "iot_sim.h"

namespace {

const QString kUser = QStringLiteral("bench-user");
const QString kKey = QStringLiteral("bench-cam+2024.03.05");
// Midnight UTC of the day named in kKey, so the window from kBegin to kBegin + 86399 covers
// exactly that day.
constexpr qint64 kBegin = 1709596800;

QString Id(int i) { return QStringLiteral("event-%1").arg(i); }

// The modulo keeps the UTC text inside one day however many events are asked for: event 86400 gets
// the same 00:00:00 as event 0, and only the id tells them apart.
EventMsg_t Event(int i) {
    EventMsg_t e;
    e.eventId = Id(i);
    e.eventType = 1;
    e.eventTimeUTC = QDateTime::fromSecsSinceEpoch(kBegin + i % 86400, Qt::UTC).toString(Qt::ISODate);
    e.eventLocalSecs = kBegin + i;
    return e;
}

struct Phases {
    double merge = 0, read = 0, remove = 0;
    double mergeCpu = 0;  // the store's process CPU in the merge (the rows made included)
};

// Sums user and system time over all threads of this process, so work done off the calling thread
// counts too; 1 s plus 250000 us gives 1250 ms.
double ProcessCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Each phase ends with Flush before its clock is read, so the time Flush takes belongs to the
// phase that caused it. With mergeOnly, read and remove stay 0.
Phases RunStore(const QString& path, int events, bool mergeOnly) {
    Phases t;
    EventMsgModel store(path);
    // Loading the day and flushing come before the clock starts, which keeps their cost out of the
    // merge figure.
    store.RefreshDbCache(kUser, kKey, kBegin, kBegin + 86399);
    store.Flush();
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = ProcessCpuMs();
    for (int first = 0; first < events; first += 100) {
        QVector<EventMsg_t> page;
        // The last page may be short: 250 events give pages of 100, 100 and 50.
        for (int i = first; i < std::min(events, first + 100); ++i) page.append(Event(i));
        store.AddEventMsgs(kKey, page);
    }
    store.Flush();
    t.merge = clock.nsecsElapsed() / 1e6;
    t.mergeCpu = ProcessCpuMs() - cpuBefore;
    if (mergeOnly) return t;
    clock.restart();
    for (int i = 0; i < events; ++i) store.ReadEventMsg(kKey, Id(i));
    store.Flush();
    t.read = clock.nsecsElapsed() / 1e6;
    clock.restart();
    for (int i = 0; i < events; ++i) store.DeleteEventMsg(kKey, Id(i));
    store.Flush();
    t.remove = clock.nsecsElapsed() / 1e6;
    return t;
}

// Returns wall milliseconds including the start and exit of the process, or -1 when the shell does
// not start within five seconds.
double RunShell(const QString& path, const QString& script) {
    QProcess shell;
    QElapsedTimer clock;
    clock.start();
    shell.start(QStringLiteral("sqlite3"), {path});
    if (!shell.waitForStarted(5000)) return -1;
    shell.write(script.toUtf8());
    // The shell reads its script until end of input. Without this close it would keep waiting, and
    // the unlimited wait below would never return.
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    return clock.nsecsElapsed() / 1e6;
}

// Doubles inner quotes as SQL text literals need, so O'Neil becomes 'O''Neil'. The copy is there
// because replace changes the string in place.
QString Quoted(const QString& text) { return QLatin1Char('\'') + QString(text).replace("'", "''") + '\''; }

// Every script is complete before RunShell starts its clock, so building the text is not timed,
// whereas RunStore's merge time includes making the rows.
Phases RunSqliteShell(const QString& path, int events, bool mergeOnly) {
    Phases t;
    // Runs untimed. The index covers the three columns of the WHERE clause in the marks, so each
    // UPDATE seeks its row instead of scanning the table.
    RunShell(
        path,
        "CREATE TABLE IF NOT EXISTS tEventMsg (user_id TEXT, iot_id TEXT, event_id TEXT, gmt_create INTEGER, "
        "is_read INTEGER, is_delete INTEGER);"
        "CREATE INDEX IF NOT EXISTS tEventMsg_key ON tEventMsg (user_id, iot_id, event_id);\n");
    QString merge;
    QTextStream m(&merge);
    for (int first = 0; first < events; first += 100) {
        // One transaction per 100 rows mirrors the pages in RunStore, so both sides group their
        // inserts alike.
        m << "BEGIN;\n";
        for (int i = first; i < std::min(events, first + 100); ++i)
            m << "INSERT INTO tEventMsg (user_id, iot_id, event_id, gmt_create, is_read, is_delete) VALUES ("
              << Quoted(kUser) << ',' << Quoted(kKey) << ',' << Quoted(Id(i)) << ','
              << EventMsgModel::UtcSeconds(Event(i).eventTimeUTC) << ",0,0);\n";
        m << "COMMIT;\n";
    }
    // These updates stand outside BEGIN and COMMIT, so SQLite commits each one by itself. A delete
    // here only sets a flag; the row stays.
    auto marks = [&](const char* column) {
        QString s;
        QTextStream out(&s);
        for (int i = 0; i < events; ++i)
            out << "UPDATE tEventMsg SET " << column << " = 1 WHERE user_id = " << Quoted(kUser)
                << " AND iot_id = " << Quoted(kKey) << " AND event_id = " << Quoted(Id(i)) << ";\n";
        return s;
    };
    t.merge = RunShell(path, merge);
    if (mergeOnly) return t;
    t.read = RunShell(path, marks("is_read"));
    t.remove = RunShell(path, marks("is_delete"));
    return t;
}

void PageBench(int count, int delayMs) {
    Iot_DeviceInfo cam;
    cam.iotId = "bench-page-cam";
    cam.productKey = "pk-camera";
    IotModel::instance().ClearDeviceList();
    IotModel::instance().AppendDevice(cam);
    IotModel::instance().SetDeviceList();
    ServeDayEvents(count, {1}, delayMs);

    BL_EventMsg bl;
    UI_MsgStackWidget page;
    QObject::connect(&page, &UI_MsgStackWidget::sig_QueryEventMsg, &bl, &BL_EventMsg::slot_QueryEventMsg);
    // Queued, so SetMsgIot runs from the event loop and not inside the emit; the processEvents
    // loop below is what delivers it.
    QObject::connect(&bl, &BL_EventMsg::sig_RefreshEventMsgPage, &page, &UI_MsgStackWidget::SetMsgIot,
                     Qt::QueuedConnection);
    page.resize(1218, 734);
    page.show();
    QElapsedTimer clock;
    clock.start();
    page.QueryEventMsg(cam.iotId);
    double firstTiles = -1;
    // Must have the same form as kKey, device id, plus sign and dotted date, because the loop
    // looks the day up in the store by it.
    const QString key = cam.iotId + "+" + page.CurrentDate().toString("yyyy.MM.dd");
    // Pumps events in short slices until the day is complete or 60 s have passed. After a timeout
    // the whole-day figure is about 60000 ms, and firstTiles is still -1 if fifteen tiles were
    // never seen.
    while (clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (firstTiles < 0 && page.tiles().size() == 15) firstTiles = clock.nsecsElapsed() / 1e6;
        if (EventMsgModel::instance().GetEventMsgs(key).size() == count) break;
    }
    const double whole = clock.nsecsElapsed() / 1e6;
    std::printf(
        "page: %d messages, %d ms a page: first 15 tiles after %.1f ms, whole day stored after %.1f ms%s\n",
        count, delayMs, firstTiles, whole, firstTiles >= 0 && firstTiles < whole ? "" : "  (goal missed)");
    iotsim::clearResponder();
}

}  // namespace

int main(int argc, char** argv) {
    TestSupport::isolateEnvironment();
    FLAGS_minloglevel = 2;
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // removeAll also takes the flag out of the list, so the numbers keep their positions wherever
    // --merge stands.
    const bool mergeOnly = args.removeAll(QStringLiteral("--merge")) > 0;
    const int events = args.size() > 0 ? args[0].toInt() : 10000;
    const int delayMs = args.size() > 1 ? args[1].toInt() : 50;
    AccountInfo_t account;
    account.uid = kUser;
    AccountInfoModel::instance().SetAccountInfo(account);

    // Both databases share this folder and so the same disk; it is removed with its contents when
    // main returns.
    QTemporaryDir dir(QDir::tempPath() + "/kvs-bench-XXXXXX");
    const Phases store = RunStore(dir.filePath("store.db"), events, mergeOnly);
    const Phases shell = RunSqliteShell(dir.filePath("shell.db"), events, mergeOnly);
    // 150 ms against 100 ms prints ratio 1.50 and meets the goal. A shell time of -1 prints 0.00
    // and counts as missed.
    auto row = [](const char* name, double a, double b) {
        std::printf("%-8s store %9.1f ms   sqlite3 shell %9.1f ms   ratio %.2f%s\n", name, a, b,
                    b > 0 ? a / b : 0.0, b > 0 && a / b <= 2.0 ? "" : "  (goal 2x missed)");
    };
    std::printf("event store, %d events (file in %s)\n", events, qPrintable(dir.path()));
    row("merge", store.merge, shell.merge);
    // Milliseconds times 1000 over rows: 200 ms for 10,000 events is 20 us a row. Zero events
    // print 0.0 instead of dividing by zero.
    std::printf("         store CPU in the merge %.1f ms, %.1f us a row\n", store.mergeCpu,
                events ? 1000.0 * store.mergeCpu / events : 0.0);
    if (mergeOnly) return 0;
    row("read", store.read, shell.read);
    row("delete", store.remove, shell.remove);
    PageBench(500, delayMs);
    return 0;
}

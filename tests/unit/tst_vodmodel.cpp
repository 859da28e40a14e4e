// The recording list model: appends keep the service's order, the searches walk it newest first and
// the getters hand out copies, also while other threads append.
#include <QtConcurrent>

#include "Common/VodModel.h"
#include "TestSupport.h"

namespace {

// Drives the process-wide VodModel with hand-made recordings of one fixed UTC day and checks what
// its searches return. File builds a record from a name and two hh:mm times, and At turns such a
// time into epoch seconds. Tests that store records do so under an id from NewDevice, and the
// searches by time need them appended newest first. The last test appends from pool threads while
// it reads, to check that a list bears concurrent use.
CloudRecord_t File(const QString& name, const QString& begin, const QString& end) {
    CloudRecord_t r;
    r.streamType = 0;
    r.recordType = 1;
    r.beginTimeUTC = "2024-07-01T" + begin + ":00Z";
    r.endTimeUTC = "2024-07-01T" + end + ":00Z";
    r.fileName = name;
    return r;
}

qint64 At(const QString& hhmm) {
    return QDateTime::fromString("2024-07-01T" + hhmm + ":00Z", Qt::ISODate).toSecsSinceEpoch();
}

// A fresh device id per test keeps the process-wide model's lists apart.
QString NewDevice() {
    // Data-driven tests call this once per row, so rows don't share lists either. The counter is a
    // plain int: call it from the test thread, not from the writers.
    static int n = 0;
    return QStringLiteral("dev-%1").arg(++n);
}

}  // namespace

class TestVodModel : public QObject {
    Q_OBJECT

    VodModel& model() { return VodModel::instance(); }

private slots:
    void findCloudSegment_data() {
        QTest::addColumn<QString>("instant");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("offset");
        QTest::newRow("before the oldest") << "08:00" << true << "B" << qint64(0);
        // 09:10 lies ten minutes into B, which begins at 09:00, so the offset is 600 seconds.
        QTest::newRow("inside") << "09:10" << true << "B" << qint64(600);
        QTest::newRow("at a begin") << "09:00" << true << "B" << qint64(0);
        // A recording covers its begin but not its end: 09:30 no longer belongs to B, and the
        // search moves on to the start of A.
        QTest::newRow("at an end: the next newer file") << "09:30" << true << "A" << qint64(0);
        QTest::newRow("in the gap") << "09:45" << true << "A" << qint64(0);
        // No newer file follows, so the search fails and must leave both out parameters at their
        // seeds.
        QTest::newRow("at the newest end") << "10:10" << false << "unchanged" << qint64(-1);
    }
    void findCloudSegment() {
        QFETCH(QString, instant);
        QFETCH(bool, found);
        QFETCH(QString, file);
        QFETCH(qint64, offset);
        const QString dev = NewDevice();
        model().AppendCloudRecord(dev, File("A", "10:00", "10:10"));
        model().AppendCloudRecord(dev, File("B", "09:00", "09:30"));
        QString name = "unchanged";
        qint64 off = -1;
        QCOMPARE(model().FindCloudSegment(dev, At(instant), name, off), found);
        QCOMPARE(name, file);
        QCOMPARE(off, offset);
    }

    void nextCloudFile_data() {
        QTest::addColumn<QStringList>("spans");  // newest first, "name begin end"
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");  // empty: none
        QTest::newRow("older to newer") << QStringList{"A 10:00 10:10", "B 09:00 09:30"} << "B"
                                        << "A";
        QTest::newRow("the newest has none") << QStringList{"A 10:00 10:10", "B 09:00 09:30"} << "A"
                                             << "";
        // C ends at 09:30 and B begins at 09:55, so B follows, although B itself overlaps A.
        QTest::newRow("overlap skipped")
            << QStringList{"A 10:00 10:10", "B 09:55 10:05", "C 09:00 09:30"} << "C"
            << "B";
        // A begins at 10:00, before B ends at 10:05, so it does not count as a successor.
        QTest::newRow("nothing after an overlapped newer file")
            << QStringList{"A 10:00 10:10", "B 09:55 10:05", "C 09:00 09:30"} << "B"
            << "";
        QTest::newRow("unknown file") << QStringList{"A 10:00 10:10"} << "Z"
                                      << "";
        // A stands at index 0 and at index 2. Starting from index 2 leads to D at index 1;
        // starting from index 0 would find nothing newer.
        QTest::newRow("duplicate name: the later index counts")
            << QStringList{"A 11:00 11:10", "D 10:00 10:10", "A 09:00 09:30"} << "A"
            << "D";
    }
    void nextCloudFile() {
        QFETCH(QStringList, spans);
        QFETCH(QString, current);
        QFETCH(QString, next);
        const QString dev = NewDevice();
        for (const QString& s : spans) {
            const QStringList p = s.split(' ');
            model().AppendCloudRecord(dev, File(p[0], p[1], p[2]));
        }
        QString out = "unchanged";
        // An empty expected name stands for a false return, and out must then keep its seed.
        QCOMPARE(model().GetNextCloudFile(dev, current, out), !next.isEmpty());
        QCOMPARE(out, next.isEmpty() ? QString("unchanged") : next);
    }

    void recordByFileNameTakesTheFirstIndex() {
        const QString dev = NewDevice();
        model().AppendCloudRecord(dev, File("A", "11:00", "11:10"));
        model().AppendCloudRecord(dev, File("A", "09:00", "09:30"));
        // The first of two equal names wins here, whereas GetNextCloudFile starts from the last
        // one.
        QCOMPARE(model().GetCloudRecordByFileName(dev, "A").beginTimeUTC, QString("2024-07-01T11:00:00Z"));
        // Names match case-sensitively, and a miss gives a blank record.
        const CloudRecord_t none = model().GetCloudRecordByFileName(dev, "a");
        QVERIFY(none.fileName.isEmpty() && none.beginTimeUTC.isEmpty() && none.streamType == 0);
    }

    void clearKeepsOrderAndUnknownDevices() {
        const QString dev = NewDevice();
        model().ClearCloudRecords(dev);
        model().ClearSDRecords(dev);
        QVERIFY(model().GetCloudRecords(dev).isEmpty());
        QVERIFY(model().GetSDRecords(dev).isEmpty());
        model().AppendSDRecord(dev, SDRecord_t{300, 400, 1});
        model().AppendSDRecord(dev, SDRecord_t{100, 200, 0});
        const QVector<SDRecord_t> card = model().GetSDRecords(dev);
        QCOMPARE(card.size(), 2);
        QCOMPARE(card.at(0).BeginTime, qint64(300));  // never sorted
        model().ClearSDRecords(dev);
        QVERIFY(model().GetSDRecords(dev).isEmpty());
        QCOMPARE(card.size(), 2);  // the copy stays
    }

    void shiftSecs() {
        const QDateTime t = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
        QCOMPARE(VodModel::ShiftSecs(t, 400).toSecsSinceEpoch(), qint64(600));
        // 1000 - 5000 would be -4000; the result stops at the epoch instead.
        QCOMPARE(VodModel::ShiftSecs(t, 5000).toSecsSinceEpoch(), qint64(0));
        // The input is in UTC, yet the result is expected in local time.
        QCOMPARE(VodModel::ShiftSecs(t, 5000).timeSpec(), Qt::LocalTime);
    }

    // Appends from several threads while the GUI thread reads: nothing is lost, every copy is whole.
    void concurrentAppends() {
        const QString dev = NewDevice();
        constexpr int kThreads = 4, kEach = 2000;
        QList<QFuture<void>> writers;
        for (int t = 0; t < kThreads; ++t) {
            // t is captured by value because the loop changes it while earlier tasks may still be
            // running.
            writers << QtConcurrent::run([this, dev, t] {
                for (int i = 0; i < kEach; ++i) model().AppendSDRecord(dev, SDRecord_t{t, i, 0});
            });
        }
        int reads = 0;
        while (std::any_of(writers.begin(), writers.end(),
                           [](const QFuture<void>& f) { return !f.isFinished(); })) {
            const QVector<SDRecord_t> copy = model().GetSDRecords(dev);
            QVERIFY(copy.size() <= kThreads * kEach);
            ++reads;
        }
        for (QFuture<void>& f : writers) f.waitForFinished();
        QCOMPARE(model().GetSDRecords(dev).size(), kThreads * kEach);
        // At least one read must have begun while a writer was unfinished, or the run would show
        // nothing about concurrent use.
        QVERIFY(reads > 0);
    }
};

KVS_TEST_MAIN(TestVodModel)
#include "tst_vodmodel.moc"

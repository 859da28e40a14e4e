#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

// Sends the new log files and crash reports to object storage after a sign-in, filed under the user id
// and the day, and keeps "/config/UploadLog.json" of the names already sent. The upload starts 20 s after
// StartUpload (a timer, then one pool task); two runs never overlap, a request during a run runs after
// it. A file whose upload failed is not recorded, so it is offered again next time.
class UploadDumpLog : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 20000;

    explicit UploadDumpLog(QObject* parent = nullptr);
    // Waits for nothing: a run in progress ends on its own and is not reported.
    ~UploadDumpLog() override;

    // Any thread: (re)arms the wait for userId; returns at once.
    void StartUpload(const QString& userId);

    QTimer* delayTimer() const { return m_timer; }
    bool isRunning() const { return m_running; }

    // The task's steps; they use no state of the object.
    static void Run(const QString& userId);
    static void ReadUploadRecord(QStringList* logNames, QStringList* dumpNames);
    static void ListLocalFiles(QStringList* logNames, QStringList* dumpNames);
    // Uploads what it can; storedLogs and storedDumps receive the names that reached the store.
    static void uploadRecord(const QString& userId, const QStringList& newLogs, const QStringList& newDumps,
                             QStringList* storedLogs, QStringList* storedDumps);
    static bool WriteUploadRecord(const QStringList& logNames, const QStringList& dumpNames);
    static QString RecordFilePath();

public slots:
    // The wait is over: start the run now, or after the one in progress.
    void slot_DelayElapsed();

signals:
    void sig_RunFinished();

private:
    void StartRun();
    void RunFinished();

    QTimer* m_timer;
    QString m_userId;
    bool m_running = false;
    bool m_again = false;
};

/*
 * Sends new log and dump files to object storage after a delay and keeps a JSON record of the
 * names already stored. StartUpload arms a timer; when it fires, StartRun hands Run to
 * RunPoolTask, and RunFinished starts one more run if a request came meanwhile, or else emits
 * sig_RunFinished. Run compares the folders with the record, uploads the difference and rewrites
 * the record, so a file that did not get through is tried again in the next run.
 */
#include "Common/UploadDumpLog.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include "Common/DataPaths.h"
#include "Common/JsonFile.h"
#include "Common/Log.h"
#include "Common/OSS.h"
#include "Common/PoolTask.h"
#include "Common/RequestManage.h"

namespace {

QString LogFolder() { return DataFolder() + QStringLiteral("/log"); }
QString DumpFolder() { return DataFolder() + QStringLiteral("/dumps"); }

// A missing key or a value of another type gives an empty array, and entries without a usable name
// are skipped, so a damaged record costs only the names it lost.
QStringList NamesOf(const QJsonObject& record, const char* arrayKey, const char* nameKey) {
    QStringList names;
    for (const QJsonValue& v : record.value(QLatin1String(arrayKey)).toArray()) {
        if (!v.isObject()) continue;
        const QString name = v.toObject().value(QLatin1String(nameKey)).toString();
        if (!name.isEmpty()) names.append(name);
    }
    return names;
}

// The inverse of NamesOf: one object per name, under the same key that is read back.
QJsonArray ArrayOf(const QStringList& names, const char* nameKey) {
    QJsonArray array;
    for (const QString& name : names) array.append(QJsonObject{{QLatin1String(nameKey), name}});
    return array;
}

QStringList NotIn(const QStringList& listed, const QStringList& known) {
    QStringList out;
    for (const QString& name : listed)
        if (!known.contains(name)) out.append(name);
    return out;
}

QStringList PathsIn(const QString& folder, const QStringList& names) {
    QStringList paths;
    for (const QString& name : names) paths.append(folder + QLatin1Char('/') + name);
    return paths;
}

// The uploader reports full paths, while the record and the folder listings hold bare names.
QStringList NamesOfPaths(const QStringList& paths) {
    QStringList names;
    for (const QString& path : paths) names.append(QFileInfo(path).fileName());
    return names;
}

// The listed names less the new ones that did not reach the store.
QStringList Recorded(const QStringList& listed, const QStringList& fresh, const QStringList& stored) {
    // With a, b, c listed, b and c fresh and only b stored, the result is a, b; c stays unrecorded
    // and counts as new next time. Names whose files are gone drop out, since only listed ones are
    // walked.
    QStringList out;
    for (const QString& name : listed)
        if (!fresh.contains(name) || stored.contains(name)) out.append(name);
    return out;
}

}  // namespace

UploadDumpLog::UploadDumpLog(QObject* parent) : QObject(parent), m_timer(new QTimer(this)) {
    // Starting a running timer begins the wait anew, so several StartUpload calls within the delay
    // lead to one timeout, with the last user id.
    m_timer->setSingleShot(true);
    m_timer->setInterval(kDelayMs);
    connect(m_timer, &QTimer::timeout, this, &UploadDumpLog::slot_DelayElapsed);
}

UploadDumpLog::~UploadDumpLog() = default;

void UploadDumpLog::StartUpload(const QString& userId) {
    // The queued call runs in this object's thread, so StartUpload may come from another thread: a
    // QTimer must be started in its own thread, and m_userId is then touched only there.
    QMetaObject::invokeMethod(
        this,
        [this, userId] {
            m_userId = userId;
            m_timer->start();
        },
        Qt::QueuedConnection);
}

void UploadDumpLog::slot_DelayElapsed() {
    m_timer->stop();
    if (m_running) {
        // Only one run at a time, as two would read and rewrite the same record file. However many
        // timeouts fall into a run, they add a single further one.
        m_again = true;
        return;
    }
    StartRun();
}

void UploadDumpLog::StartRun() {
    m_running = true;
    // Copied before the task starts, so the task needs nothing from this object and a later
    // StartUpload cannot change the id under it.
    const QString userId = m_userId;
    // A run in progress when this object goes finishes on its own; nobody waits for it.
    RunPoolTask(
        this,
        [userId] {
            // An exception before the record is written leaves the file as it was, so the same
            // files are new again in the next run.
            try {
                Run(userId);
            } catch (...) {
                LOG(ERROR) << "UploadDumpLog the upload task failed";
            }
        },
        [this] { RunFinished(); });
}

void UploadDumpLog::RunFinished() {
    // Cleared before StartRun sets it again. The signal waits until no further run is due, and
    // that further run takes the newest m_userId.
    m_running = false;
    if (m_again) {
        m_again = false;
        StartRun();
        return;
    }
    emit sig_RunFinished();
}

QString UploadDumpLog::RecordFilePath() { return DataFolder() + QStringLiteral("/config/UploadLog.json"); }

void UploadDumpLog::Run(const QString& userId) {
    QStringList recordedLogs, recordedDumps;
    ReadUploadRecord(&recordedLogs, &recordedDumps);
    QStringList logs, dumps;
    ListLocalFiles(&logs, &dumps);
    const QStringList newLogs = NotIn(logs, recordedLogs);
    const QStringList newDumps = NotIn(dumps, recordedDumps);
    QStringList storedLogs, storedDumps;
    uploadRecord(userId, newLogs, newDumps, &storedLogs, &storedDumps);
    // Written even when nothing was uploaded, which removes the names of files deleted since the
    // last run.
    WriteUploadRecord(Recorded(logs, newLogs, storedLogs), Recorded(dumps, newDumps, storedDumps));
}

// An absent or unparsable record leaves both lists empty, so every local file counts as new.
void UploadDumpLog::ReadUploadRecord(QStringList* logNames, QStringList* dumpNames) {
    logNames->clear();
    dumpNames->clear();
    QFile file(RecordFilePath());
    if (!file.open(QIODevice::ReadOnly)) return;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject()) return;
    *logNames = NamesOf(doc.object(), "logRecord", "logName");
    *dumpNames = NamesOf(doc.object(), "dumpRecord", "dumpName");
}

void UploadDumpLog::ListLocalFiles(QStringList* logNames, QStringList* dumpNames) {
    logNames->clear();
    dumpNames->clear();
    for (const QFileInfo& file : QDir(LogFolder()).entryInfoList(QDir::Files, QDir::NoSort)) {
        // Both tests are case-sensitive: "app.INFO.1.log" passes, "app.info.log" does not. Dumps
        // are taken whatever their name.
        if (file.suffix() == QLatin1String("log") && file.fileName().contains(QLatin1String("INFO")))
            logNames->append(file.fileName());
    }
    for (const QFileInfo& file : QDir(DumpFolder()).entryInfoList(QDir::Files, QDir::NoSort))
        dumpNames->append(file.fileName());
}

// Each early return leaves the stored lists empty as Run passed them, so Recorded keeps the new
// names out of the record.
void UploadDumpLog::uploadRecord(const QString& userId, const QStringList& newLogs, const QStringList& newDumps,
                                 QStringList* storedLogs, QStringList* storedDumps) {
    // Crash reports go even when no log file is new.
    if (newLogs.isEmpty() && newDumps.isEmpty()) return;
    RequestManage& requests = RequestManage::instance();
    const int ret = requests.GetOSSToken_External();
    if (ret != 0) {
        LOG(ERROR) << "uploadRecord GetOSSToken failed, ret=" << ret;
        return;
    }
    QString bucket, endpoint, region, id, secret, token;
    requests.GetOSSRegion(bucket, endpoint, region);
    requests.GetOSSCredentials(id, secret, token);

    QStringList stored;
    const QString logPrefix =
        QStringLiteral("pc_log/") + userId + QLatin1Char('/') + QDate::currentDate().toString("yyyyMMdd") + "/log";
    // A false result is only logged: the paths in stored still count, so a partly failed batch
    // resends just the rest.
    if (!OssUploader::instance().uploadLogFiles(PathsIn(LogFolder(), newLogs), id, secret, token, bucket, endpoint,
                                                region, logPrefix, &stored))
        LOG(ERROR) << "uploadRecord OSS logRe failed";
    *storedLogs = NamesOfPaths(stored);

    // The list is shared by both uploads; log paths left in it could end up recorded as stored
    // dumps.
    stored.clear();
    const QString dumpPrefix = QStringLiteral("pc_log/") + userId + QLatin1Char('/') +
                               QDate::currentDate().toString("yyyyMMdd") + "/dumps";
    if (!OssUploader::instance().uploadLogFiles(PathsIn(DumpFolder(), newDumps), id, secret, token, bucket,
                                                endpoint, region, dumpPrefix, &stored))
        LOG(ERROR) << "uploadRecord OSS DumpRe failed";
    *storedDumps = NamesOfPaths(stored);
}

bool UploadDumpLog::WriteUploadRecord(const QStringList& logNames, const QStringList& dumpNames) {
    const QJsonObject record{{"logRecord", ArrayOf(logNames, "logName")},
                             {"dumpRecord", ArrayOf(dumpNames, "dumpName")}};
    const QString path = RecordFilePath();
    if (!JsonFile::WriteAtomically(path, QJsonDocument(record).toJson(QJsonDocument::Indented))) {
        LOG(ERROR) << "Write UploadLog.json failed, path=" << path;
        return false;
    }
    return true;
}

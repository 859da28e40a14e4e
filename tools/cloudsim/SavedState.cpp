/*
 * Reads, writes and removes named files under one run folder, with JSON objects layered on the
 * plain byte functions. open() sets the folder and has to succeed first. Until then reads find
 * nothing, writes report success and removals do nothing, so callers need no separate case for
 * running without a folder.
 */
#include "SavedState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

namespace cloudsim {

bool SavedState::open(const QString& folder, bool fresh, QString* error) {
    QDir dir(folder);
    if (fresh && dir.exists() && !dir.removeRecursively()) {
        *error = QStringLiteral("cannot empty the state folder ") + folder;
        return false;
    }
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot make the state folder ") + folder;
        return false;
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Made absolute, so a later change of working directory does not move the store.
    m_folder = QFileInfo(folder).absoluteFilePath();
    return true;
}

QJsonObject SavedState::readJson(const QString& name) const {
    bool found = false;
    const QByteArray bytes = readFile(name, &found);
    // Bytes that do not parse give a null document, whose object() is empty.
    return found ? QJsonDocument::fromJson(bytes).object() : QJsonObject();
}

bool SavedState::writeJson(const QString& name, const QJsonObject& object) const {
    return writeFile(name, QJsonDocument(object).toJson(QJsonDocument::Indented));
}

// found tells an empty file from one that is missing or cannot be opened.
QByteArray SavedState::readFile(const QString& name, bool* found) const {
    *found = false;
    if (!enabled()) return QByteArray();
    QFile f(m_folder + QLatin1Char('/') + name);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    *found = true;
    return f.readAll();
}

bool SavedState::writeFile(const QString& name, const QByteArray& bytes) const {
    if (!enabled()) return true;
    const QString path = m_folder + QLatin1Char('/') + name;
    // The name may contain a subfolder, which QSaveFile does not create.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // Set before the content is written, so the data is not first stored under wider permissions.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write skips commit(), and QSaveFile then leaves the previous file as it was.
    return f.write(bytes) == bytes.size() && f.commit();
}

void SavedState::remove(const QString& name) const {
    if (!enabled()) return;
    const QString path = m_folder + QLatin1Char('/') + name;
    if (QFileInfo(path).isDir()) {
        QDir(path).removeRecursively();
    } else {
        QFile::remove(path);
    }
}

}  // namespace cloudsim

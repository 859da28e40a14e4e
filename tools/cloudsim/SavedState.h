#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace cloudsim {

// The run folder in which the local cloud keeps what its users changed (profile edits, stored objects),
// so that a restart finds them again. Without a folder nothing is kept. Each file has one owner, which
// calls these under its own lock; every write replaces its file whole (written aside, then renamed).
class SavedState {
public:
    // Makes the folder when missing; fresh empties it first. False (with error) when it cannot be used.
    bool open(const QString& folder, bool fresh, QString* error);
    bool enabled() const { return !m_folder.isEmpty(); }

    // A JSON object file by name; an empty object when missing or unreadable.
    QJsonObject readJson(const QString& name) const;
    bool writeJson(const QString& name, const QJsonObject& object) const;
    // Files of a subfolder ("objects/<id>").
    QByteArray readFile(const QString& name, bool* found) const;
    bool writeFile(const QString& name, const QByteArray& bytes) const;
    // Removes a file, or a whole subfolder.
    void remove(const QString& name) const;

private:
    QString m_folder;
};

}  // namespace cloudsim

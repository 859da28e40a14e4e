/*
 * The layout is stored as one JSON object with count, list and owner, and is given back only while
 * the same account is set. m_mutex is held for a whole read or write of the file, m_stateMutex
 * just briefly for the owner and the ticket numbers, so SetAccount and BeginSave don't wait for
 * the disk. Code that needs both takes m_mutex first; the reverse order could deadlock.
 */
#include "Common/RememberPlayConfig.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

#include "Common/DataPaths.h"
#include "Common/JsonFile.h"
#include "Common/Log.h"

RememberPlayConfig& RememberPlayConfig::instance() {
    static RememberPlayConfig* s_instance = new RememberPlayConfig;
    return *s_instance;
}

QString RememberPlayConfig::FilePath() const { return DataFolder() + QStringLiteral("/config/RememberPlay.json"); }

// An empty account stays empty instead of becoming the hash of empty text, so "nobody signed in"
// remains distinct from any account.
QString RememberPlayConfig::Digest(const QString& account) {
    if (account.isEmpty()) return QString();
    return QString::fromLatin1(QCryptographicHash::hash(account.toUtf8(), QCryptographicHash::Sha256).toHex());
}

void RememberPlayConfig::SetAccount(const QString& account) {
    QMutexLocker lock(&m_stateMutex);
    m_owner = Digest(account);
}

QString RememberPlayConfig::OwnerDigest() const {
    QMutexLocker lock(&m_stateMutex);
    return m_owner;
}

RememberPlayInfo_t RememberPlayConfig::GetRememberPlay() {
    QMutexLocker lock(&m_mutex);
    RememberPlayInfo_t info;
    QFile file(FilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        LOG(ERROR) << "Can't find RememberPlay.json to [Read], Please check file location! :" << FilePath();
        return info;
    }
    if (file.size() > kMaxFileBytes) {
        LOG(ERROR) << "RememberPlay.json is larger than any layout, nothing restored: " << file.size() << " bytes";
        return info;
    }
    // Text that does not parse gives an empty object, hence an empty owner and no panes. The read
    // is capped as well, in case the file grew after the size check.
    const QJsonObject obj = QJsonDocument::fromJson(file.read(kMaxFileBytes + 1)).object();
    const QString owner = obj.value(QStringLiteral("owner")).toString();
    if (owner != OwnerDigest()) {
        LOG(WARNING) << "RememberPlay.json belongs to another account, nothing restored.";
        return info;
    }
    const QJsonArray list = obj.value(QStringLiteral("list")).toArray();
    if (list.size() > kMaxPanes) {
        LOG(ERROR) << "RememberPlay.json holds more panes than any layout, nothing restored: " << list.size();
        return info;
    }
    info.owner = owner;
    // The split count can exceed the list: a split of 9 with 3 panes playing has count 9 and 3
    // entries.
    info.count = obj.value(QStringLiteral("count")).toInt(0);
    for (const QJsonValue& element : list) {
        if (!element.isObject()) {
            LOG(ERROR) << "Parsing a single node failed";
            continue;
        }
        const QJsonObject o = element.toObject();
        RememberPlayItem_t item;
        item.index = o.value(QStringLiteral("index")).toInt();
        item.iot = o.value(QStringLiteral("iot")).toString();
        info.list.append(item);
    }
    return info;
}

// Owner and ticket are taken under one lock when the save starts, so an account change before the
// write does not relabel the layout.
quint64 RememberPlayConfig::BeginSave(RememberPlayInfo_t& info) {
    QMutexLocker lock(&m_stateMutex);
    info.owner = m_owner;
    return m_nextTicket++;
}

bool RememberPlayConfig::SetRememberPlay(RememberPlayInfo_t info) {
    const quint64 ticket = BeginSave(info);
    return SetRememberPlay(info, ticket);
}

bool RememberPlayConfig::SetRememberPlay(RememberPlayInfo_t info, quint64 ticket) {
    QMutexLocker lock(&m_mutex);
    {
        // If tickets 1 and 2 overlap and 2 is written first, m_lastWritten is 2 and ticket 1 ends
        // here.
        QMutexLocker state(&m_stateMutex);
        // A later save is on disk already: this older snapshot must not replace it.
        if (ticket <= m_lastWritten) return true;
    }
    QJsonArray list;
    for (const RememberPlayItem_t& item : info.list) {
        QJsonObject o;
        o.insert(QStringLiteral("index"), item.index);
        o.insert(QStringLiteral("iot"), item.iot);
        list.append(o);
    }
    QJsonObject obj;
    obj.insert(QStringLiteral("count"), info.count);
    obj.insert(QStringLiteral("list"), list);
    obj.insert(QStringLiteral("owner"), info.owner);
    if (!JsonFile::WriteAtomically(FilePath(), QJsonDocument(obj).toJson(QJsonDocument::Indented))) {
        LOG(ERROR) << "Can't open RememberPlay.json to [ReadWrite]! :" << FilePath();
        return false;
    }
    QMutexLocker state(&m_stateMutex);
    // Raised only after a successful write, so a failed newer save does not block an older one
    // still waiting. m_mutex is still held, so no other save can have moved it since the check.
    m_lastWritten = ticket;
    return true;
}

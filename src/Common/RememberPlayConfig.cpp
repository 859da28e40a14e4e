#include "Common/RememberPlayConfig.h"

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

RememberPlayInfo_t RememberPlayConfig::GetRememberPlay() {
    QMutexLocker lock(&m_mutex);
    RememberPlayInfo_t info;
    QFile file(FilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        LOG(ERROR) << "Can't find RememberPlay.json to [Read], Please check file location! :" << FilePath();
        return info;
    }
    const QJsonObject obj = QJsonDocument::fromJson(file.readAll()).object();
    info.count = obj.value(QStringLiteral("count")).toInt(0);
    const QJsonArray list = obj.value(QStringLiteral("list")).toArray();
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

bool RememberPlayConfig::SetRememberPlay(RememberPlayInfo_t info) {
    QMutexLocker lock(&m_mutex);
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
    if (!JsonFile::WriteAtomically(FilePath(), QJsonDocument(obj).toJson(QJsonDocument::Indented))) {
        LOG(ERROR) << "Can't open RememberPlay.json to [ReadWrite]! :" << FilePath();
        return false;
    }
    return true;
}

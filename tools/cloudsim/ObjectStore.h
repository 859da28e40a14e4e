#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QMap>
#include <QString>
#include <cstdint>
#include <mutex>

namespace cloudsim {

class Router;

// The object store: signed PUT uploads and public GETs on "<bucket>.oss-<name>.<domain>" hosts. The
// signature is recomputed here with code of its own, against the credentials the credential call issued.
class ObjectStore {
public:
    struct Object {
        QByteArray bytes;
        QString contentType;
        QString uid;  // of the credentials that stored it
        int64_t storedAtMs = 0;
    };

    void put(const QString& bucket, const QString& key, const Object& object);
    bool get(const QString& bucket, const QString& key, Object* object) const;
    QJsonArray list() const;
    void clear();

    // The next count uploads answer status (500, 503, ...) or wait ms before being handled.
    void failNext(int count, int status);
    void stallNext(int count, int ms);
    // Takes what applies to one upload: a status to answer (0: none) and a stall in ms.
    void takeScript(int* status, int* stallMs);

private:
    mutable std::mutex m_mutex;
    QMap<QString, Object> m_objects;  // by bucket + "/" + key
    int m_failCount = 0;
    int m_failStatus = 500;
    int m_stallCount = 0;
    int m_stallMs = 0;
};

// The store's routes (PUT and GET on store hosts) and its admin routes.
void addObjectStore(Router& router, ObjectStore& store);

}  // namespace cloudsim

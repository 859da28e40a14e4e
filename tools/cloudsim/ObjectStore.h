#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QMap>
#include <QString>
#include <cstdint>
#include <mutex>

namespace cloudsim {

class Router;
class SavedState;

// The object store on "<bucket>.oss-<name>.<domain>" hosts: signed PUT uploads and GETs, as strict as
// the service: a bucket answers only under its own region's endpoint, the signature is recomputed here
// with code of its own over the key encoded by the store's rules, against the credentials the credential
// call issued, and those credentials reach only their account's folders ("pc_log/<uid>/",
// "avatar/<uid>/"). Reads need such a signature, except of the photos under "avatar/", which the
// bucket's policy makes public so that a profile's photo address can be fetched as it is.
class ObjectStore {
public:
    struct Object {
        QByteArray bytes;
        QString contentType;
        QString uid;  // of the credentials that stored it
        int64_t storedAtMs = 0;
    };

    // Keeps the objects in state from now on and takes the ones it holds.
    void keepIn(const SavedState* state);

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
    void saveIndexLocked() const;

    mutable std::mutex m_mutex;
    const SavedState* m_saved = nullptr;
    QMap<QString, Object> m_objects;  // by bucket + "/" + key
    int m_failCount = 0;
    int m_failStatus = 500;
    int m_stallCount = 0;
    int m_stallMs = 0;
};

// The store's routes (PUT and GET on store hosts) and its admin routes.
void addObjectStore(Router& router, ObjectStore& store);

}  // namespace cloudsim

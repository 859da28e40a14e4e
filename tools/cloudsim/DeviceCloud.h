#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "Recordings.h"
#include "World.h"

namespace cloudsim {

class BrokerAccess;
class Publisher;
class Timers;

// The device-cloud side: sessions of the open-account login, the devices' changing state with its
// pushes to the event broker, and the commands received. Safe from any thread.
class DeviceCloud {
public:
    // access: the event broker's users and access list; null without a broker.
    DeviceCloud(World& world, Publisher& publisher, Timers& timers, BrokerAccess* access = nullptr);

    World& world() { return m_world; }
    Publisher& publisher() { return m_publisher; }
    BrokerAccess* brokerAccess() { return m_brokerAccess; }

    // Sessions ("iotToken", the client's clientValue).
    QString openSession(const QString& uid, int64_t now);
    std::optional<QString> sessionUid(const QString& token, int64_t now) const;  // valid sessions only
    int expireSessions(const QString& uid);                                      // empty: all
    int expireSession(const QString& token);
    QJsonArray sessions(const QString& uid, int64_t now) const;

    // A device's properties now: the world's "properties" with the changes, a recorder's channel list
    // and the running time.
    QJsonObject properties(const Device& device, int64_t nowMs) const;
    // The same as the device cloud answers them: {key: {"value", "time"}}.
    QJsonObject propertiesReply(const Device& device, int64_t nowMs) const;
    // The device's clock: its own time-zone properties, else its recorder's.
    DeviceZone zoneOf(const Device& device) const;
    Timeline timeline(const Device& device, int64_t nowMs) const;
    // The facts the media library asks for.
    QJsonObject mediaFacts(const Device& device, int64_t nowMs) const;

    // Changes that the devices push to every account that owns or shares them.
    bool setStatus(const QString& iotId, int status);
    bool setProperties(const QString& iotId, const QJsonObject& items);
    // Offline now (a recorder with its channels), online again after the world's reboot duration.
    void reboot(const QString& iotId);
    // Pan and tilt: a started move turns the device's position ("ptz" {"pan","tilt"} degrees) at the
    // speed's rate until a stop, a new start or a limit; reaching a limit pushes "Get_PTZ_Status" once.
    void startPtz(const QString& iotId, int action, int speed);
    void stopPtz(const QString& iotId);
    // {"pan","tilt","moving","action"} now.
    QJsonObject ptzState(const QString& iotId) const;
    // Stops a move; pan-tilt state 2 now, 0 and the home position after the world's calibration time.
    void calibrate(const QString& iotId);
    std::optional<AlarmEvent> raiseAlarm(const QString& iotId, const QJsonObject& fields,
                                         const QString& baseUrl);
    void notifyBind(const QString& uid, const QString& iotId, int owned, const QString& operation);

    // Commands received through service calls and property sets.
    void recordCommand(const QString& uid, const QString& iotId, const QString& path,
                       const QString& identifier, const QJsonObject& args, int code);
    QJsonArray commands(const QString& iotId, const QString& identifier) const;
    void clearCommands();

    // Addresses of an event's pictures.
    static QString pictureUrl(const QString& baseUrl, const AlarmEvent& event, bool thumb);

private:
    void reset();
    void publishTo(const Device& device, const QString& suffix, const QJsonObject& payload);
    void pushStatus(const Device& device);
    // Stores property values without a push.
    bool storeProperties(const QString& iotId, const QJsonObject& items, int64_t now);

    struct PtzMove {
        int action = -1;
        double rate = 0;  // degrees per second
        int64_t sinceMs = 0;
        double pan = 0, tilt = 0;  // where the move began
        uint64_t token = 0;
    };
    // The position a move has reached at now, held at the limits.
    void ptzPosition(const PtzMove& move, int64_t now, double* pan, double* tilt) const;
    // Ends a running move and stores the position it reached.
    void settlePtz(const QString& iotId, int64_t now);

    World& m_world;
    Publisher& m_publisher;
    Timers& m_timers;
    BrokerAccess* const m_brokerAccess;
    std::atomic<int> m_generation{0};  // work scheduled before a reset is dropped

    struct Session {
        QString uid;
        int64_t issuedAt = 0;
        int64_t expiresAt = 0;
        bool expired = false;
    };
    mutable std::mutex m_mutex;
    QMap<QString, Session> m_sessions;
    QJsonArray m_commands;
    int64_t m_nextCommand = 1;
    QMap<QString, PtzMove> m_ptzMoves;
    uint64_t m_nextPtzMove = 1;
};

}  // namespace cloudsim

#pragma once

#include <QJsonArray>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "BrokerAccess.h"

struct mosquitto;

namespace cloudsim {

// Publishes the device pushes to the event broker (MQTT on loopback). Without a broker the pushes
// are only kept in the list of recent pushes. Safe from any thread.
class Publisher {
public:
    Publisher() = default;
    ~Publisher();
    Publisher(const Publisher&) = delete;
    Publisher& operator=(const Publisher&) = delete;

    // Connects in the background over TLS with the local cloud's own credentials, retrying until the
    // broker answers; after a loss the network loop reconnects. False when the library refuses.
    bool start(const BrokerEndpoint& where, const BrokerCredentials& who, std::string* error);
    // Waits until the first connection is up; false on time-out.
    bool waitConnected(int timeoutMs);
    void stop();

    bool configured() const;
    bool connected() const;
    int64_t published() const;

    // QoS 1, not retained. Kept in the recent list whether or not a broker took it.
    void publish(const QString& topic, const QByteArray& payload);

    // The recent pushes, oldest first: {topic, payload, time_ms, sent}; topic prefix filters.
    QJsonArray recent(const QString& topicPrefix) const;
    void clearRecent();

private:
    static void onConnect(mosquitto*, void* self, int rc);
    static void onDisconnect(mosquitto*, void* self, int rc);

    struct Entry {
        int64_t timeMs = 0;
        QString topic;
        QByteArray payload;
        bool sent = false;
    };

    void connectLoop(std::string host, int port);

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    mosquitto* m_mosq = nullptr;
    bool m_connected = false;
    bool m_started = false;
    bool m_stopping = false;
    bool m_looping = false;  // the network loop runs (after the first connection)
    std::thread m_connector;
    int64_t m_published = 0;
    std::deque<Entry> m_recent;
};

}  // namespace cloudsim

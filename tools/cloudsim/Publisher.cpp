/*
 * Sends payloads to an MQTT broker and keeps a bounded list of the latest ones. start creates the
 * client and leaves connecting to a thread, which retries until the first connect succeeds, then
 * starts the library's network loop and ends. The loop's callbacks set the connected flag and wake
 * waiters. publish hands messages over only while that loop is marked as running, but records them
 * in either case. m_mutex guards the shared state, and stop ends the connector thread before it
 * destroys the client.
 */
#include "Publisher.h"

#include <mosquitto.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <iostream>

namespace cloudsim {

namespace {
constexpr size_t kMaxRecent = 2000;
constexpr int kKeepAliveSeconds = 30;
}  // namespace

Publisher::~Publisher() { stop(); }

// True means only that the connector thread was started, not that the broker answered. Call it
// once per object: m_stopping is not reset after stop, and assigning to a thread that is still
// joinable terminates the program.
bool Publisher::start(const BrokerEndpoint& where, const BrokerCredentials& who, std::string* error) {
    mosquitto_lib_init();
    mosquitto* mosq = mosquitto_new(nullptr, true, this);
    if (!mosq) {
        *error = "cannot create the broker client";
        return false;
    }
    // On failure the client is not in m_mosq yet, so stop would not find it and it is destroyed
    // here.
    if (!secureBrokerClient(mosq, where.caFile, who, error)) {
        mosquitto_destroy(mosq);
        return false;
    }
    const std::string host = where.host;
    const int port = where.port;
    // Set before the connector thread exists, so that the first connection's result reaches
    // onConnect.
    mosquitto_connect_callback_set(mosq, &Publisher::onConnect);
    mosquitto_disconnect_callback_set(mosq, &Publisher::onDisconnect);
    mosquitto_reconnect_delay_set(mosq, 1, 5, false);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mosq = mosq;
    m_started = true;
    m_connector = std::thread([this, host, port] { connectLoop(host, port); });
    return true;
}

void Publisher::connectLoop(std::string host, int port) {
    bool told = false;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        mosquitto* mosq = m_mosq;
        // Connecting can block, so the lock is released to let publish and the getters go on. The
        // local pointer stays valid because stop joins this thread before destroying the client.
        lock.unlock();
        const int rc = mosquitto_connect(mosq, host.c_str(), port, kKeepAliveSeconds);
        const bool looping = rc == MOSQ_ERR_SUCCESS && mosquitto_loop_start(mosq) == MOSQ_ERR_SUCCESS;
        lock.lock();
        if (looping) {
            m_looping = true;
            return;
        }
        if (!told) {
            std::cerr << "cloudsim: broker " << host << ":" << port << ": " << mosquitto_strerror(rc)
                      << " (retrying)" << std::endl;
            told = true;
        }
        // Pauses half a second between attempts; stop's notify ends the wait at once.
        m_cv.wait_for(lock, std::chrono::milliseconds(500), [this] { return m_stopping; });
    }
}

bool Publisher::waitConnected(int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_connected; });
}

void Publisher::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_cv.notify_all();
    }
    // Joined without the lock, since connectLoop needs m_mutex to see m_stopping and return.
    if (m_connector.joinable()) m_connector.join();
    mosquitto* mosq = nullptr;
    bool looping = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        mosq = m_mosq;
        looping = m_looping;
        // Cleared under the lock that publish holds while using the client, so no publish can
        // reach it once it is destroyed. A second stop finds null and returns.
        m_mosq = nullptr;
        m_connected = false;
        m_looping = false;
    }
    if (!mosq) return;
    if (looping) {
        // Done without the lock: loop_stop waits for the network thread, which may itself be
        // waiting for m_mutex in onDisconnect.
        mosquitto_disconnect(mosq);
        mosquitto_loop_stop(mosq, true);
    }
    mosquitto_destroy(mosq);
    mosquitto_lib_cleanup();
}

void Publisher::onConnect(mosquitto*, void* self, int rc) {
    auto* p = static_cast<Publisher*>(self);
    std::lock_guard<std::mutex> lock(p->m_mutex);
    // A nonzero rc means the broker refused. Waiters wake but go on waiting, because m_connected
    // is still false.
    p->m_connected = rc == 0;
    p->m_cv.notify_all();
}

void Publisher::onDisconnect(mosquitto*, void* self, int) {
    auto* p = static_cast<Publisher*>(self);
    std::lock_guard<std::mutex> lock(p->m_mutex);
    p->m_connected = false;
}

bool Publisher::configured() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_started;
}

bool Publisher::connected() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connected;
}

int64_t Publisher::published() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_published;
}

void Publisher::publish(const QString& topic, const QByteArray& payload) {
    Entry e;
    e.timeMs = QDateTime::currentMSecsSinceEpoch();
    e.topic = topic;
    e.payload = payload;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_mosq && m_looping) {
        const QByteArray t = topic.toUtf8();
        const int rc =
            mosquitto_publish(m_mosq, nullptr, t.constData(), payload.size(), payload.constData(), 1, false);
        // True when the library accepted the message; the broker's acknowledgement is not awaited.
        e.sent = rc == MOSQ_ERR_SUCCESS;
        if (e.sent) {
            ++m_published;
        } else {
            std::cerr << "cloudsim: push to " << t.constData() << " not sent: " << mosquitto_strerror(rc)
                      << std::endl;
        }
    }
    m_recent.push_back(std::move(e));
    while (m_recent.size() > kMaxRecent) m_recent.pop_front();
}

QJsonArray Publisher::recent(const QString& topicPrefix) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    QJsonArray out;
    for (const Entry& e : m_recent) {
        if (!topicPrefix.isEmpty() && !e.topic.startsWith(topicPrefix)) continue;
        QJsonObject o;
        o.insert("time_ms", static_cast<double>(e.timeMs));
        o.insert("topic", e.topic);
        // A payload that is not a JSON object shows up as an empty object.
        o.insert("payload", QJsonDocument::fromJson(e.payload).object());
        o.insert("sent", e.sent);
        out.append(o);
    }
    return out;
}

void Publisher::clearRecent() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_recent.clear();
}

}  // namespace cloudsim

#pragma once

// A test client of the event broker: connects (TLS under a CA, with or without credentials), subscribes
// to one topic filter, collects what arrives and can publish. Every step reports what the broker said.
#include <mosquitto.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

class MqttProbe {
public:
    struct Message {
        QString topic;
        QJsonObject payload;
        QString method() const { return payload.value("method").toString(); }
        QJsonObject params() const { return payload.value("params").toObject(); }
    };
    struct Options {
        QString caFile;  // empty: plain MQTT without TLS
        QString username;
        QString password;
        bool verifyHost = true;
    };
    static constexpr int kNoAnswer = -1;
    static constexpr int kRefusedSubscription = 0x80;

    MqttProbe() {
        static const bool ready = mosquitto_lib_init() == MOSQ_ERR_SUCCESS;
        Q_UNUSED(ready);
    }
    ~MqttProbe() {
        if (m_mosq) {
            mosquitto_disconnect(m_mosq);
            mosquitto_loop_stop(m_mosq, true);
            mosquitto_destroy(m_mosq);
        }
    }
    MqttProbe(const MqttProbe&) = delete;
    MqttProbe& operator=(const MqttProbe&) = delete;

    // Connects; the broker's CONNACK code (0 accepted), or kNoAnswer when none came within 5 s (a TLS
    // handshake the client or the broker refused ends this way).
    int connect(int port, const Options& options) {
        m_mosq = mosquitto_new(nullptr, true, this);
        if (!m_mosq) return kNoAnswer;
        const std::string ca = options.caFile.toStdString();
        if (!ca.empty()) {
            if (mosquitto_tls_set(m_mosq, ca.c_str(), nullptr, nullptr, nullptr, nullptr) != MOSQ_ERR_SUCCESS)
                return kNoAnswer;
            mosquitto_tls_insecure_set(m_mosq, !options.verifyHost);
        }
        if (!options.username.isEmpty()) {
            mosquitto_username_pw_set(m_mosq, options.username.toUtf8().constData(),
                                      options.password.toUtf8().constData());
        }
        mosquitto_connect_callback_set(m_mosq, [](mosquitto*, void* self, int rc) {
            auto* p = static_cast<MqttProbe*>(self);
            std::lock_guard<std::mutex> lock(p->m_mutex);
            if (p->m_connack == kNoAnswer) p->m_connack = rc;
            p->m_cv.notify_all();
        });
        mosquitto_subscribe_callback_set(m_mosq, [](mosquitto*, void* self, int, int count, const int* granted) {
            auto* p = static_cast<MqttProbe*>(self);
            std::lock_guard<std::mutex> lock(p->m_mutex);
            p->m_granted = count > 0 && granted ? granted[0] : kRefusedSubscription;
            p->m_cv.notify_all();
        });
        mosquitto_publish_callback_set(m_mosq, [](mosquitto*, void* self, int) {
            auto* p = static_cast<MqttProbe*>(self);
            std::lock_guard<std::mutex> lock(p->m_mutex);
            ++p->m_acknowledged;
            p->m_cv.notify_all();
        });
        mosquitto_message_callback_set(m_mosq, [](mosquitto*, void* self, const mosquitto_message* msg) {
            auto* p = static_cast<MqttProbe*>(self);
            Message m;
            m.topic = QString::fromUtf8(msg->topic);
            m.payload =
                QJsonDocument::fromJson(QByteArray(static_cast<const char*>(msg->payload), msg->payloadlen))
                    .object();
            std::lock_guard<std::mutex> lock(p->m_mutex);
            p->m_messages.append(m);
            p->m_cv.notify_all();
        });
        // No automatic retry: a refusal stays the answer.
        mosquitto_reconnect_delay_set(m_mosq, 60, 60, false);
        if (mosquitto_loop_start(m_mosq) != MOSQ_ERR_SUCCESS) return kNoAnswer;
        if (mosquitto_connect_async(m_mosq, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS) return kNoAnswer;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait_for(lock, std::chrono::seconds(5), [this] { return m_connack != kNoAnswer; });
        return m_connack;
    }

    // Subscribes; the granted QoS (0 to 2), kRefusedSubscription, or kNoAnswer.
    int subscribe(const QString& topic) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_granted = kNoAnswer;
        }
        if (mosquitto_subscribe(m_mosq, nullptr, topic.toUtf8().constData(), 1) != MOSQ_ERR_SUCCESS)
            return kNoAnswer;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait_for(lock, std::chrono::seconds(5), [this] { return m_granted != kNoAnswer; });
        return m_granted;
    }

    // Connects and subscribes; true once the broker granted the subscription.
    bool open(int port, const Options& options, const QString& topic) {
        if (connect(port, options) != 0) return false;
        const int granted = subscribe(topic);
        return granted >= 0 && granted <= 2;
    }

    // QoS 1; true once the broker acknowledged it (the broker acknowledges a publish its access list
    // drops too, so only the subscribers can tell).
    bool publish(const QString& topic, const QByteArray& payload) {
        int before = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            before = m_acknowledged;
        }
        if (mosquitto_publish(m_mosq, nullptr, topic.toUtf8().constData(), payload.size(), payload.constData(),
                              1, false) != MOSQ_ERR_SUCCESS)
            return false;
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(5), [&] { return m_acknowledged > before; });
    }

    // The first message so far or within the time-out that matches.
    std::optional<Message> waitFor(const std::function<bool(const Message&)>& match, int timeoutMs = 5000) {
        std::unique_lock<std::mutex> lock(m_mutex);
        std::optional<Message> found;
        m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            for (const Message& m : m_messages)
                if (match(m)) {
                    found = m;
                    return true;
                }
            return false;
        });
        return found;
    }
    // The first message of that method and device.
    std::optional<Message> waitFor(const QString& method, const QString& iotId,
                                   const std::function<bool(const QJsonObject& params)>& more = nullptr) {
        return waitFor([&](const Message& m) {
            const QJsonObject p = m.params();
            const QString id = method == "_thing.event.notify"
                                   ? p.value("value").toObject().value("iotId").toString()
                                   : p.value("iotId").toString();
            return m.method() == method && id == iotId && (!more || more(p));
        });
    }
    QList<Message> messages() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }

private:
    mosquitto* m_mosq = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_connack = kNoAnswer;
    int m_granted = kNoAnswer;
    int m_acknowledged = 0;
    QList<Message> m_messages;
};

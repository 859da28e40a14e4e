/*
 * Keeps one MQTT connection over TLS alive and turns its events into listener calls. start builds
 * a Connection with a network thread that runs the libmosquitto loop; the library's callbacks run
 * there and post messages and states to the worker, which calls the listeners. m_connectionMutex
 * covers starting and stopping, m_listMutex the listener lists, and m_dispatchMutex one whole
 * delivery. m_listMutex may be taken while m_dispatchMutex is held, but not the other way round.
 * Closing joins the network thread before the client is destroyed, so no callback meets a freed
 * Connection.
 */
#include "IotChannel.h"

#include <mosquitto.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <atomic>
#include <cstdio>
#include <exception>

#include "IotShared.h"

namespace iotlib {

namespace {

constexpr int kKeepAliveSeconds = 30;
constexpr unsigned kReconnectDelaySeconds = 1;
constexpr unsigned kReconnectDelayMaxSeconds = 5;
constexpr int kLoopTimeoutMs = 100;
// Limit for the broker to accept the sign-in, counted in runNetwork from the moment the connect
// call returns.
constexpr int kConnectTimeoutMs = 5000;  // how soon the network loop sees that its connection closes

std::once_flag g_mosquittoInit;
// Tells the shutdown hook whether the library was ever initialised, so that cleanup is skipped
// when no connection was attempted.
std::atomic<bool> g_mosquittoReady{false};

void mosquittoInitOnce() {
    std::call_once(g_mosquittoInit, [] {
        mosquitto_lib_init();
        g_mosquittoReady = true;
    });
}

template <typename Listener>
void removeFrom(std::vector<Listener*>& list, Listener* listener) {
    list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}

// Ignores null and duplicates, so a listener registered twice is called once per event and a
// single unregister removes it.
template <typename Listener>
void addTo(std::vector<Listener*>& list, Listener* listener) {
    if (listener && std::find(list.begin(), list.end(), listener) == list.end()) list.push_back(listener);
}

}  // namespace

// Handed to libmosquitto as the obj pointer of the callbacks. Host, port and topic are set before
// the network thread starts and then only read, so they need no lock; closing is atomic because
// another thread sets it.
struct IotChannel::Connection {
    IotChannel* channel = nullptr;
    mosquitto* mosq = nullptr;
    std::string host;
    int port = 0;
    std::string topic;
    std::atomic<bool> closing{false};
    std::atomic<bool> accepted{false};  // the broker took the sign-in since the last look
    std::atomic<bool> up{false};        // the broker took the sign-in of the current attempt
    std::thread network;
    std::mutex waitMutex;
    std::condition_variable wake;
};

IotChannel& IotChannel::instance() {
    // Process-wide and never freed; its connection is closed at process exit.
    static IotChannel* channel = new IotChannel();
    return *channel;
}

IotChannel::IotChannel() : m_worker(WorkerThread::create()) {
    // The connection must be closed before the library is cleaned up, because its client still
    // uses the library until stop has destroyed it.
    Runtime::instance().addShutdownHook([this] {
        stop(false);
        if (g_mosquittoReady) mosquitto_lib_cleanup();
    });
}

// Only adds to the list: a new listener is not told the current state and hears nothing until the
// next one is delivered.
void IotChannel::registerConnectListener(IChannelConnectListener* listener) {
    std::lock_guard<std::mutex> lock(m_listMutex);
    addTo(m_connectListeners, listener);
}

void IotChannel::unregisterConnectListener(IChannelConnectListener* listener) {
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        removeFrom(m_connectListeners, listener);
    }
    // Called after m_listMutex is released: the delivery being waited for takes that mutex in
    // isRegistered, so holding it here would deadlock. For the same reason the caller must not
    // hold a lock that its listener needs.
    waitForDispatch();
}

void IotChannel::registerDownstreamListener(IMobileDownstreamListener* listener) {
    std::lock_guard<std::mutex> lock(m_listMutex);
    addTo(m_downstreamListeners, listener);
}

void IotChannel::unregisterDownstreamListener(IMobileDownstreamListener* listener) {
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        removeFrom(m_downstreamListeners, listener);
    }
    waitForDispatch();
}

void IotChannel::waitForDispatch() {
    // The worker already holds m_dispatchMutex during a listener call, and locking a std::mutex
    // twice on one thread would hang.
    if (m_worker->onThisThread()) return;  // called from a listener: the current call is the caller's own
    std::lock_guard<std::mutex> wait(m_dispatchMutex);
}

// Compares the pointer only and does not touch the listener, since it may have been unregistered
// and destroyed during the delivery.
bool IotChannel::isRegistered(IChannelConnectListener* listener) {
    std::lock_guard<std::mutex> lock(m_listMutex);
    return std::find(m_connectListeners.begin(), m_connectListeners.end(), listener) !=
           m_connectListeners.end();
}

bool IotChannel::isRegistered(IMobileDownstreamListener* listener) {
    std::lock_guard<std::mutex> lock(m_listMutex);
    return std::find(m_downstreamListeners.begin(), m_downstreamListeners.end(), listener) !=
           m_downstreamListeners.end();
}

// Returns before any listener runs, so a slow listener does not hold up the network loop and its
// keep-alive traffic.
void IotChannel::deliverMessage(std::string topic, std::string payload) {
    m_worker->post(
        [this, topic = std::move(topic), payload = std::move(payload)] { dispatchMessage(topic, payload); });
}

void IotChannel::deliverState(int state) {
    m_worker->post([this, state] { dispatchState(state); });
}

void IotChannel::dispatchMessage(const std::string& topic, const std::string& payload) {
    // If another thread unregisters a listener just after it was checked below, that thread blocks
    // on this mutex until the delivery ends, so the listener outlives the call.
    std::lock_guard<std::mutex> delivery(m_dispatchMutex);
    std::vector<IMobileDownstreamListener*> listeners;
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        // Works on a copy so that listeners can register or unregister from inside their calls
        // without a deadlock on m_listMutex or a broken iteration.
        listeners = m_downstreamListeners;
    }
    for (IMobileDownstreamListener* listener : listeners) {
        // A listener may have been unregistered by an earlier listener of this delivery.
        if (!isRegistered(listener)) continue;
        try {
            // Asked a second time because shouldHandle may itself unregister the listener, which
            // must then not get the command.
            if (listener->shouldHandle(topic) && isRegistered(listener)) listener->onCommand(topic, payload);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "iot channel: listener failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "iot channel: listener failed\n");
        }
    }
}

void IotChannel::dispatchState(int state) {
    std::lock_guard<std::mutex> delivery(m_dispatchMutex);
    std::vector<IChannelConnectListener*> listeners;
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        listeners = m_connectListeners;
    }
    for (IChannelConnectListener* listener : listeners) {
        if (!isRegistered(listener)) continue;
        try {
            // States are passed on as they come, without dropping repeats, so a listener may see
            // the same value twice in a row.
            listener->onConnectStateChange(state);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "iot channel: listener failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "iot channel: listener failed\n");
        }
    }
}

namespace {

// TLS with the peer and its host name verified, and the session's sign-in.
bool secure(mosquitto* mosq, const IotChannel::Broker& broker) {
    const char* ca = broker.caFile.empty() ? nullptr : broker.caFile.c_str();
    int rc = mosquitto_int_option(mosq, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
    // Skipped without a CA file, because mosquitto_tls_set rejects a call with neither a CA file
    // nor a CA folder; the system's certificates then stand alone. Each step runs only if the ones
    // before succeeded, so rc keeps the first error.
    if (rc == MOSQ_ERR_SUCCESS && ca) rc = mosquitto_tls_set(mosq, ca, nullptr, nullptr, nullptr, nullptr);
    // The 1 demands a verified peer certificate; the next call keeps the host name check on.
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_tls_opts_set(mosq, 1, nullptr, nullptr);
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_tls_insecure_set(mosq, false);
    if (rc == MOSQ_ERR_SUCCESS)
        rc = mosquitto_username_pw_set(mosq, broker.username.c_str(), broker.password.c_str());
    if (rc != MOSQ_ERR_SUCCESS)
        std::fprintf(stderr, "iot channel: cannot set up TLS for the broker: %s\n", mosquitto_strerror(rc));
    return rc == MOSQ_ERR_SUCCESS;
}

}  // namespace

void IotChannel::start(const Broker& broker, const std::string& topic) {
    std::lock_guard<std::mutex> lock(m_connectionMutex);
    if (Runtime::instance().shuttingDown()) return;
    // The old connection closes without a report, so on a normal restart listeners go straight to
    // "connecting".
    stopLocked(false);
    if (broker.username.empty() || broker.password.empty()) {
        std::fprintf(stderr, "iot channel: the sign-in gave no broker credentials; no event channel\n");
        deliverState(IOT_CHANNEL_DISCONNECTED);
        return;
    }
    mosquittoInitOnce();

    auto connection = std::make_unique<Connection>();
    connection->channel = this;
    connection->topic = topic;
    // A broker drops an existing client when another signs in with the same id, so each connection
    // gets a random one. The true below asks for a clean session: the broker forgets the
    // subscription when the connection ends.
    const std::string clientId = "kvs-iot-" + randomHex(8);
    connection->mosq = mosquitto_new(clientId.c_str(), true, connection.get());
    if (!connection->mosq) {
        std::fprintf(stderr, "iot channel: cannot create an MQTT client\n");
        deliverState(IOT_CHANNEL_DISCONNECTED);
        return;
    }
    if (!secure(connection->mosq, broker)) {
        // Connection has no destructor that frees the client, so this early exit must do it.
        mosquitto_destroy(connection->mosq);
        deliverState(IOT_CHANNEL_DISCONNECTED);
        return;
    }
    mosquitto_connect_callback_set(connection->mosq, &IotChannel::onConnect);
    mosquitto_subscribe_callback_set(connection->mosq, &IotChannel::onSubscribe);
    mosquitto_disconnect_callback_set(connection->mosq, &IotChannel::onDisconnect);
    mosquitto_message_callback_set(connection->mosq, &IotChannel::onMessage);
    connection->host = broker.host;
    connection->port = broker.port;

    // Queued before the network thread exists, so "connecting" reaches listeners ahead of any
    // "connected" from the callbacks.
    deliverState(IOT_CHANNEL_CONNECTING);
    Connection* running = connection.get();
    // The raw pointer stays valid when the unique_ptr is moved, and stopLocked joins the thread
    // before freeing the object.
    connection->network = std::thread([running] { runNetwork(running); });
    m_connection = std::move(connection);
}

// libmosquitto's own loop thread ends for good after a failed TLS handshake; this one keeps trying
// after any failure (no broker, refused, TLS, lost), with a growing pause, until the connection closes.
void IotChannel::runNetwork(Connection* c) {
    unsigned delay = kReconnectDelaySeconds;
    bool first = true;
    while (!c->closing) {
        int rc = first ? mosquitto_connect_async(c->mosq, c->host.c_str(), c->port, kKeepAliveSeconds)
                       : mosquitto_reconnect_async(c->mosq);
        if (first && rc != MOSQ_ERR_SUCCESS)
            std::fprintf(stderr, "iot channel: cannot connect to the broker: %s\n", mosquitto_strerror(rc));
        first = false;
        // An attempt that the broker has not answered in time is given up (a refused TCP connection
        // under TLS is not always reported by the library).
        const auto attemptEnds = std::chrono::steady_clock::now() + std::chrono::milliseconds(kConnectTimeoutMs);
        while (rc == MOSQ_ERR_SUCCESS && !c->closing) {
            // Waits at most about 100 ms per turn, which bounds how long a close request goes
            // unnoticed here.
            rc = mosquitto_loop(c->mosq, kLoopTimeoutMs, 1);
            // Applies only until the sign-in is accepted; after that the connection lasts until
            // the loop reports an error or closing is set.
            if (!c->up && std::chrono::steady_clock::now() > attemptEnds) rc = MOSQ_ERR_NO_CONN;
        }
        c->up = false;
        if (c->closing) {
            // Only this thread touches the client: its TLS state is not safe across threads.
            if (rc == MOSQ_ERR_SUCCESS && mosquitto_disconnect(c->mosq) == MOSQ_ERR_SUCCESS)
                mosquitto_loop(c->mosq, kLoopTimeoutMs, 1);
            break;
        }
        // Failed attempts pause 1, 2, 4, 5, 5 seconds and so on; once a sign-in was accepted, the
        // next pause is 1 second again.
        if (c->accepted.exchange(false)) delay = kReconnectDelaySeconds;
        std::unique_lock<std::mutex> lock(c->waitMutex);
        c->wake.wait_for(lock, std::chrono::seconds(delay), [c] { return c->closing.load(); });
        delay = std::min(delay * 2, kReconnectDelayMaxSeconds);
    }
}

void IotChannel::stop(bool report) {
    std::lock_guard<std::mutex> lock(m_connectionMutex);
    stopLocked(report);
}

void IotChannel::stopLocked(bool report) {
    std::unique_ptr<Connection> connection = std::move(m_connection);
    if (!connection) return;
    {
        std::lock_guard<std::mutex> wait(connection->waitMutex);
        // Set under waitMutex so that the change cannot fall between the network thread's check
        // and its sleep; the wake-up would be lost and join would sit out the whole pause.
        connection->closing = true;
        connection->wake.notify_all();
    }
    // Joining with m_connectionMutex held is possible because the network thread never takes that
    // mutex: its callbacks only post to the worker.
    if (connection->network.joinable()) connection->network.join();
    mosquitto_destroy(connection->mosq);
    if (report) deliverState(IOT_CHANNEL_DISCONNECTED);
}

void IotChannel::onConnect(mosquitto* mosq, void* obj, int rc) {
    auto* connection = static_cast<Connection*>(obj);
    if (connection->closing) return;
    // Refused connections are retried by the network loop; the state stays "connecting".
    if (rc != 0) return;
    connection->accepted = true;
    connection->up = true;
    // Repeated on every connect because a clean session keeps no subscription. QoS 1 means at
    // least once, so a message can arrive twice.
    mosquitto_subscribe(mosq, nullptr, connection->topic.c_str(), 1);
}

void IotChannel::onSubscribe(mosquitto*, void* obj, int, int qosCount, const int* granted) {
    auto* connection = static_cast<Connection*>(obj);
    if (connection->closing) return;
    // One topic is requested, so the first entry decides: 0 to 2 is the granted QoS, while MQTT
    // reports a refusal as 128. Only a granted subscription counts as "connected".
    if (qosCount >= 1 && granted && granted[0] <= 2) {
        connection->channel->deliverState(IOT_CHANNEL_CONNECTED);
    } else {
        std::fprintf(stderr, "iot channel: the broker refused the subscription\n");
    }
}

void IotChannel::onDisconnect(mosquitto*, void* obj, int rc) {
    auto* connection = static_cast<Connection*>(obj);
    // rc 0 means the client itself asked to disconnect; other values mean a lost connection, which
    // runNetwork retries, hence "disconnected" followed by "connecting".
    if (connection->closing || rc == 0) return;
    connection->channel->deliverState(IOT_CHANNEL_DISCONNECTED);
    connection->channel->deliverState(IOT_CHANNEL_CONNECTING);
}

void IotChannel::onMessage(mosquitto*, void* obj, const mosquitto_message* message) {
    auto* connection = static_cast<Connection*>(obj);
    if (connection->closing || !message || !message->topic) return;
    std::string payload;
    if (message->payload && message->payloadlen > 0) {
        // Copied with its explicit length, because libmosquitto frees the message after the
        // callback and the payload may contain zero bytes. An empty payload is still delivered, as
        // an empty string.
        payload.assign(static_cast<const char*>(message->payload), static_cast<size_t>(message->payloadlen));
    }
    connection->channel->deliverMessage(message->topic, std::move(payload));
}

}  // namespace iotlib

extern "C" IIotConnectChannel* getSharedIotConnectChannel() { return &iotlib::IotChannel::instance(); }

namespace iotsim {

// Takes the same worker queue as broker messages and needs no connection.
void pushDownstream(const std::string& topic, const std::string& payload) {
    iotlib::IotChannel::instance().deliverMessage(topic, payload);
}

// Only informs the listeners; the real connection is left as it is.
void reportConnectState(int state) { iotlib::IotChannel::instance().deliverState(state); }

}  // namespace iotsim

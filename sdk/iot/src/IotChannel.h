#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "WorkerThread.h"
#include "iotconnectchannel.h"

struct mosquitto;
struct mosquitto_message;

namespace iotlib {

// The event channel: one MQTT connection of the signed-in account and the listeners it feeds. Every
// listener call happens on the channel's own worker thread, in arrival order.
class IotChannel : public IIotConnectChannel {
public:
    static IotChannel& instance();

    void registerConnectListener(IChannelConnectListener* listener) override;
    void unregisterConnectListener(IChannelConnectListener* listener) override;
    void registerDownstreamListener(IMobileDownstreamListener* listener) override;
    void unregisterDownstreamListener(IMobileDownstreamListener* listener) override;

    // Where the broker listens and how the session signs in there. TLS always: the broker's certificate
    // and host name are checked under caFile (when set) and the system's store.
    struct Broker {
        std::string host;
        int port = 0;
        std::string caFile;
        std::string username;
        std::string password;
    };

    // Connects to the broker and subscribes to topic; a running connection is replaced. Without
    // credentials nothing is connected: the broker refuses anonymous clients.
    void start(const Broker& broker, const std::string& topic);
    // Closes the connection, if any; report: tell the listeners that it is now disconnected.
    void stop(bool report = true);

    void deliverMessage(std::string topic, std::string payload);
    void deliverState(int state);

private:
    struct Connection;

    IotChannel();
    void dispatchMessage(const std::string& topic, const std::string& payload);
    void dispatchState(int state);
    bool isRegistered(IChannelConnectListener* listener);
    bool isRegistered(IMobileDownstreamListener* listener);
    // After a listener left the lists: waits until a call in progress has returned, unless the caller is
    // that call.
    void waitForDispatch();
    void stopLocked(bool report);

    static void runNetwork(Connection* connection);
    static void onConnect(mosquitto* mosq, void* obj, int rc);
    static void onSubscribe(mosquitto* mosq, void* obj, int mid, int qosCount, const int* granted);
    static void onDisconnect(mosquitto* mosq, void* obj, int rc);
    static void onMessage(mosquitto* mosq, void* obj, const mosquitto_message* message);

    std::shared_ptr<WorkerThread> m_worker;

    std::mutex m_listMutex;
    std::vector<IChannelConnectListener*> m_connectListeners;
    std::vector<IMobileDownstreamListener*> m_downstreamListeners;
    // Held by the worker for the whole of one delivery.
    std::mutex m_dispatchMutex;

    std::mutex m_connectionMutex;
    std::unique_ptr<Connection> m_connection;
};

}  // namespace iotlib

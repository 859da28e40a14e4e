/*
 * Connects a program to cloud events through raw listener pointers: connection states go to one
 * listener type, messages to the other, which is asked through shouldHandle before onCommand
 * passes it the payload. A listener must be unregistered before its owner destroys it.
 */
#pragma once

#include <string>

// The persistent event channel of the device cloud.
class IChannelConnectListener {
public:
    virtual ~IChannelConnectListener() = default;
    virtual void onConnectStateChange(int state) = 0;
};

class IMobileDownstreamListener {
public:
    virtual ~IMobileDownstreamListener() = default;
    virtual void onCommand(std::string topic, std::string payload) = 0;
    virtual bool shouldHandle(std::string topic) = 0;
};

// Connection states reported to IChannelConnectListener.
enum IotChannelState { IOT_CHANNEL_CONNECTED = 0, IOT_CHANNEL_DISCONNECTED = 1, IOT_CHANNEL_CONNECTING = 2 };

class IIotConnectChannel {
public:
    virtual ~IIotConnectChannel() = default;
    virtual void registerConnectListener(IChannelConnectListener* listener) = 0;
    virtual void unregisterConnectListener(IChannelConnectListener* listener) = 0;
    virtual void registerDownstreamListener(IMobileDownstreamListener* listener) = 0;
    virtual void unregisterDownstreamListener(IMobileDownstreamListener* listener) = 0;
};

// Returns the process-wide channel, which is never freed, so callers must not delete it.
extern "C" IIotConnectChannel* getSharedIotConnectChannel();

#pragma once

#include <string>

// Where this platform layer reaches the device cloud: set once by the program before init, from its
// installation settings.
struct IotEndpoint {
    std::string deviceCloudUrl;  // https://host:port
    std::string caFile;          // extra CA certificate to trust (verification stays on)
    std::string mqttHost;
    int mqttPort = 0;
};

extern "C" void iotSetEndpoint(const IotEndpoint& endpoint);

// For the sibling platform libraries (media): the endpoint in use and the current device-cloud session
// value (empty before a successful sign-in).
IotEndpoint iotGetEndpoint();
std::string iotSessionValue();

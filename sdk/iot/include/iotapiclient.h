#pragma once

#include <cstdint>
#include <functional>
#include <string>

// IoT API requests of the device cloud: a path, an API version and JSON parameters.
struct IotRequest {
    int64_t reserved = 0;
    std::string reservedText;
    std::string path;
    std::string apiVersion;
    std::string params;  // compact JSON object text
    std::string clientValue;
};

struct IotResponse {
    int code = 0;  // 200: success
    std::string message;
    std::string data;  // JSON text
};

struct IotException {
    int code = 0;
    std::string message;
};

using IotFailureCallback = std::function<void(const IotRequest*, const IotException*)>;
using IotResponseCallback = std::function<void(const IotRequest*, const IotResponse*)>;

class IIotApiClient {
public:
    virtual ~IIotApiClient() = default;
    virtual std::string getClientValue() = 0;
    // Copies the request; exactly one of the callbacks answers it later, on a client thread.
    virtual void send(const IotRequest& request, IotFailureCallback onFailure, IotResponseCallback onResponse) = 0;
};

extern "C" IIotApiClient* createIotApiClient();

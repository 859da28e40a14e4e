#pragma once

#include <cstdint>
#include <string>

// Library initialisation of the device-cloud platform.
struct IotSmartConfig {
    int32_t mode = 1;
    bool debug = false;
    int32_t env = 0;
    std::string appKey;        // platform application key, 8 decimal digits
    std::string securityBlob;  // 344 base64 characters
};

class IIotSmart {
public:
    virtual ~IIotSmart() = default;
    virtual void init(const IotSmartConfig& config) = 0;
};

extern "C" IIotSmart* getSharedIotSmart();

// Library initialisation of the platform: the configuration is kept, nothing else depends on it here.
#include "iotsmart.h"

#include <mutex>

namespace iotlib {

namespace {

class IotSmart : public IIotSmart {
public:
    void init(const IotSmartConfig& config) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_config = config;
        m_initialised = true;
    }

private:
    std::mutex m_mutex;
    IotSmartConfig m_config;
    bool m_initialised = false;
};

}  // namespace

}  // namespace iotlib

extern "C" IIotSmart* getSharedIotSmart() {
    static iotlib::IotSmart* smart = new iotlib::IotSmart();  // process-wide, never freed
    return smart;
}

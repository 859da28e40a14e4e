#pragma once

// State shared by the four libraries of the platform layer, and the HTTPS transport to the device cloud.
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

#include "iot_sim.h"
#include "iotendpoint.h"
#include "iotoa.h"

namespace iotlib {

IotEndpoint endpoint();

// The signed-in identity of the open account; the token is what the API client sends as clientValue.
struct Session {
    bool loggedIn = false;
    std::string token;
    std::string mqttTopic;
    std::string mqttUsername;  // the session's sign-in at the event broker
    std::string mqttPassword;
    LVUserInfo user;
};
Session session();
void setSession(const Session& value);

// Test controls (iot_sim.h).
struct ResponderSnapshot {
    iotsim::Responder responder;
    int delayMs = 0;
};
ResponderSnapshot responder();
iotsim::OaMode oaMode();
bool oaAccepts(const std::string& authCode);

// The largest reply body taken; a longer one fails the transfer.
constexpr size_t kMaxReplyBytes = 4u << 20;

// One HTTPS POST of a JSON body. TLS verification stays on; caFile (when set) is trusted in addition to
// the system store. cancel aborts a transfer in progress when it becomes true.
struct HttpReply {
    bool completed = false;  // the transfer finished and an HTTP status arrived
    std::string error;       // why it did not
    long status = 0;
    std::string body;
};
HttpReply postJson(const std::string& url, const std::string& body, const std::string& caFile,
                   const std::atomic<bool>* cancel);

// base + path with exactly one slash between them.
std::string joinUrl(const std::string& base, const std::string& path);

// Random lowercase hex text of 2 * bytes characters.
std::string randomHex(int bytes);

}  // namespace iotlib

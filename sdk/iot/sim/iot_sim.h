#pragma once

// Test controls of the device-cloud platform layer. Never used by program code.
#include <functional>
#include <string>

#include "iotapiclient.h"
#include "iotconnectchannel.h"

namespace iotsim {

// In-process responder: when set, every API request is answered by it (on the client's worker thread,
// after delayMs) instead of the device cloud. Return true and fill response, or false and fill exception.
using Responder = std::function<bool(const IotRequest& request, IotResponse* response, IotException* exception)>;
void setResponder(Responder responder, int delayMs = 0);
void clearResponder();

// Open-account behaviour: answer inside loginWithAuthCode before it returns, or never answer.
enum class OaMode { Normal, AnswerBeforeReturn, NeverAnswer };
void setOaMode(OaMode mode);
// Answers of the in-process open account when no device cloud is configured: accept or refuse codes.
void setOaAccepts(std::function<bool(const std::string& authCode)> accepts);

// Number of createIotApiClient calls so far.
int apiClientCreations();

// Deliver a downstream message or a connection state to the registered listeners, on a library thread.
void pushDownstream(const std::string& topic, const std::string& payload);
void reportConnectState(int state);

}  // namespace iotsim

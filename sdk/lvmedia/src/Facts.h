// Where a player learns about its device: facts set in code, or the device cloud.
#pragma once

#include <functional>
#include <string>

#include "lvmedia_sim.h"

namespace lvmedia {

enum class FactsResult { Ok, Unknown, Unreachable };

// Blocks on the network at most 5 s; returns early (Unreachable) once cancelled() is true.
FactsResult resolveFacts(const std::string& iotId, lvsim::DeviceFacts* out,
                         const std::function<bool()>& cancelled);

// The device cloud's reply body; Unreachable when it is not the expected JSON.
FactsResult parseFactsReply(const std::string& body, lvsim::DeviceFacts* out);

}  // namespace lvmedia

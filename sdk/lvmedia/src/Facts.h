// Where a player learns about its device: facts set in code, or the device cloud.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "lvmedia_sim.h"

namespace lvmedia {

// The largest stream side the client's renderer takes; a larger one is a bad reply.
constexpr int kMaxFrameSide = 8192;
constexpr size_t kMaxFactsReplyBytes = 1u << 20;
constexpr int kMaxFactsDepth = 32;
constexpr unsigned kMaxRecordings = 100000;

enum class FactsResult { Ok, Unknown, Unreachable };

// Blocks on the network at most 5 s; returns early (Unreachable) once cancelled() is true.
FactsResult resolveFacts(const std::string& iotId, lvsim::DeviceFacts* out,
                         const std::function<bool()>& cancelled);

// The device cloud's reply body; Unreachable when it is not the expected JSON or a value is out of range.
// Never throws.
FactsResult parseFactsReply(const std::string& body, lvsim::DeviceFacts* out);

}  // namespace lvmedia

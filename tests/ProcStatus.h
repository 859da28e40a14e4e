#pragma once

// Memory figures of this process from /proc/self/status.
#include <fstream>
#include <string>

namespace ProcStatus {

// A value in kB ("VmRSS": resident now, "VmHWM": the peak resident size); -1 when it is not there.
inline long Kb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

}  // namespace ProcStatus

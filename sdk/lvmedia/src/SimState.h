// Process-wide state behind lvmedia_sim.h: facts set in code, armed faults, the viewer counts and the
// registry of live objects.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "lvmedia_sim.h"

namespace lvmedia {

struct ErrorFault {
    int afterMs = 0;
    int code = 0;
    int subCode = 0;
    std::string message;
    int thenState = 3;
};

struct StartFault {
    int result = 0;
    bool callbacksFollow = false;
};

struct IntercomFault {
    int afterMs = 0;
    int code = 0;
    int subCode = 0;
    std::string message;
    bool endSession = false;
};

// The newest entries of a call log; a long-running program does not grow it without end.
template <typename T>
class BoundedLog {
public:
    void push_back(T value) {
        items_.push_back(std::move(value));
        if (items_.size() > kMax) items_.pop_front();
    }
    std::vector<T> vector() const { return std::vector<T>(items_.begin(), items_.end()); }

private:
    static constexpr size_t kMax = 1000;
    std::deque<T> items_;
};

enum class SimFacts { Found, NotSet, CloudOff };

// Objects that the inspection functions can read.
class Inspectable {
public:
    virtual ~Inspectable() {}
    virtual void entry(lvsim::ObjectEntry* out) = 0;
    virtual bool player(lvsim::PlayerInfo* out) = 0;
    virtual bool intercom(lvsim::IntercomInfo* out) = 0;
    virtual void injectError(const ErrorFault& fault) = 0;
};

namespace sim {

SimFacts facts(const std::string& iotId, lvsim::DeviceFacts* out);
bool takeStartFault(const std::string& iotId, StartFault* out);
bool takeErrorFault(const std::string& iotId, ErrorFault* out);
int snapshotResult(const std::string& iotId);
void recordResults(const std::string& iotId, int* startResult, int* stopResult);
void intercomResults(const std::string& iotId, int* startResult, int* stopResult);
bool takeIntercomFault(const std::string& iotId, IntercomFault* out);
bool takeCreateFailure(lvsim::Kind kind);
void intercomDelays(int* recorderStartMs, int* talkReadyMs);

// Live viewers per device: false when the limit is reached.
bool acquireViewer(const std::string& iotId, int limit);
void releaseViewer(const std::string& iotId);

void registerObject(const void* handle, Inspectable* object);
void unregisterObject(const void* handle);

}  // namespace sim
}  // namespace lvmedia

/*
 * Holds the process-wide settings that steer simulated devices, together with a registry of live
 * objects. The functions in lvsim write faults, results and delays into one shared State, and
 * those in lvmedia::sim read them back by iotId. Queued faults and creation failures are used up
 * as they are taken, while results, facts and delays stay until changed or reset. Settings are
 * copied out under the lock, so callers never hold a reference into State. Inspection and
 * immediate errors take another path: they look up the handle and call the object directly under
 * the registry lock.
 */
#include "SimState.h"

#include <deque>
#include <map>
#include <mutex>
#include <optional>

namespace lvmedia {
namespace {

template <typename T>
struct Keyed {
    std::string iotId;
    T value;
};

// mu guards every member except objects, which objectsMu guards.
struct State {
    std::mutex mu;
    std::map<std::string, lvsim::DeviceFacts> facts;
    std::optional<lvsim::DeviceFacts> defaultFacts;
    bool cloudLookup = true;
    std::deque<Keyed<StartFault>> startFaults;
    std::deque<Keyed<ErrorFault>> errorFaults;
    std::deque<Keyed<IntercomFault>> intercomFaults;
    std::map<std::string, int> snapshotResults;
    std::map<std::string, std::pair<int, int>> recordResults;
    std::map<std::string, std::pair<int, int>> intercomResults;
    // Failures still to be handed out, keyed by the integer value of lvsim::Kind.
    std::map<int, int> createFailures;
    int recorderStartMs = 50;
    int talkReadyMs = 300;
    // Slots in use now per iotId; an entry is erased when its count falls back to zero.
    std::map<std::string, int> viewers;
    // The registry has a lock of its own, taken before an object's lock and never while one is held.
    std::mutex objectsMu;
    // Pointers are not owned, so an object has to unregister before it is destroyed.
    std::map<const void*, Inspectable*> objects;
};

State& state() {
    static State* s = new State;  // never destroyed: objects may outlive static destruction
    return *s;
}

// An empty key is a wildcard for any device. The reverse does not hold: a named key does not match
// an empty iotId.
bool matches(const std::string& key, const std::string& iotId) { return key.empty() || key == iotId; }

// Removes the oldest entry that matches, so queue order outranks exactness: with a wildcard queued
// before one for "cam", the first take for "cam" gets the wildcard and the second gets its own.
// Without a match *out is left untouched. The caller must hold mu.
template <typename T>
bool take(std::deque<Keyed<T>>& queue, const std::string& iotId, T* out) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (matches(it->iotId, iotId)) {
            *out = it->value;
            queue.erase(it);
            return true;
        }
    }
    return false;
}

// Unlike take(), prefers the exact id and falls back to the entry under the empty id only when
// there is none. The pointer refers into the map, so it must be read before mu is released.
template <typename V>
const V* lookup(const std::map<std::string, V>& map, const std::string& iotId) {
    auto it = map.find(iotId);
    if (it != map.end()) return &it->second;
    it = map.find(std::string());
    return it != map.end() ? &it->second : nullptr;
}

}  // namespace

namespace sim {

// Facts set for the device win over the default facts, and cloudLookup matters only when neither
// exists. *out is written only for Found.
SimFacts facts(const std::string& iotId, lvsim::DeviceFacts* out) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    auto it = s.facts.find(iotId);
    if (it != s.facts.end()) {
        *out = it->second;
        return SimFacts::Found;
    }
    if (s.defaultFacts) {
        *out = *s.defaultFacts;
        return SimFacts::Found;
    }
    return s.cloudLookup ? SimFacts::NotSet : SimFacts::CloudOff;
}

bool takeStartFault(const std::string& iotId, StartFault* out) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return take(s.startFaults, iotId, out);
}

bool takeErrorFault(const std::string& iotId, ErrorFault* out) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return take(s.errorFaults, iotId, out);
}

int snapshotResult(const std::string& iotId) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    const int* r = lookup(s.snapshotResults, iotId);
    return r ? *r : 0;
}

void recordResults(const std::string& iotId, int* startResult, int* stopResult) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    const auto* r = lookup(s.recordResults, iotId);
    *startResult = r ? r->first : 0;
    *stopResult = r ? r->second : 0;
}

void intercomResults(const std::string& iotId, int* startResult, int* stopResult) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    const auto* r = lookup(s.intercomResults, iotId);
    *startResult = r ? r->first : 0;
    *stopResult = r ? r->second : 0;
}

bool takeIntercomFault(const std::string& iotId, IntercomFault* out) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return take(s.intercomFaults, iotId, out);
}

// Counts down once per call: a count of 2 yields true, true, then false. A kind that was never set
// starts at zero and so does not fail.
bool takeCreateFailure(lvsim::Kind kind) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    int& n = s.createFailures[static_cast<int>(kind)];
    if (n <= 0) return false;
    --n;
    return true;
}

void intercomDelays(int* recorderStartMs, int* talkReadyMs) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    *recorderStartMs = s.recorderStartMs;
    *talkReadyMs = s.talkReadyMs;
}

// A limit of zero or less means no limit, yet the viewer is still counted so that releaseViewer
// balances. With limit 2, the third concurrent call returns false and takes no slot, so it must
// not be released.
bool acquireViewer(const std::string& iotId, int limit) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    int& n = s.viewers[iotId];
    if (limit > 0 && n >= limit) return false;
    ++n;
    return true;
}

void releaseViewer(const std::string& iotId) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    auto it = s.viewers.find(iotId);
    // The count drops inside the condition, after the check that the entry exists; releasing an
    // unknown id does nothing.
    if (it != s.viewers.end() && --it->second <= 0) s.viewers.erase(it);
}

void registerObject(const void* handle, Inspectable* object) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.objectsMu);
    s.objects[handle] = object;
}

// Waits for any inspection or injected error in progress, since those run under objectsMu. Once
// this returns, the registry can no longer reach the object.
void unregisterObject(const void* handle) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.objectsMu);
    s.objects.erase(handle);
}

}  // namespace sim
}  // namespace lvmedia

namespace lvsim {

using lvmedia::state;

// Leaves viewers and objects alone because they describe objects that may still be alive; clearing
// viewers would let a later release take away a slot acquired after the reset.
void reset() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.facts.clear();
    s.defaultFacts.reset();
    s.cloudLookup = true;
    s.startFaults.clear();
    s.errorFaults.clear();
    s.intercomFaults.clear();
    s.snapshotResults.clear();
    s.recordResults.clear();
    s.intercomResults.clear();
    s.createFailures.clear();
    // These two must stay equal to the initial values in State.
    s.recorderStartMs = 50;
    s.talkReadyMs = 300;
}

// An empty iotId is no wildcard here, as facts() looks for the exact id only; setDefaultFacts
// covers the other devices.
void setDeviceFacts(const std::string& iotId, const DeviceFacts& facts) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.facts[iotId] = facts;
}

void removeDeviceFacts(const std::string& iotId) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.facts.erase(iotId);
}

void setDefaultFacts(const DeviceFacts& facts) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.defaultFacts = facts;
}

void clearDefaultFacts() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.defaultFacts.reset();
}

void setCloudLookup(bool enabled) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.cloudLookup = enabled;
}

// Calls add up: two calls for one device affect two takes, in order.
void setNextStartPlayResult(const std::string& iotId, int result, bool callbacksFollow) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.startFaults.push_back({iotId, {result, callbacksFollow}});
}

void injectError(const std::string& iotId, int afterMs, int code, int subCode, const std::string& message,
                 int thenState) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.errorFaults.push_back({iotId, {afterMs, code, subCode, message, thenState}});
}

void injectDrop(const std::string& iotId, int afterMs) {
    // Takes no lock here because injectError locks mu itself, and the mutex is not recursive.
    injectError(iotId, afterMs, 6, 1005, "stream dropped", 3);
}

// Bypasses the queue and reaches one registered object at once; an unknown handle is ignored. The
// object's injectError runs with objectsMu held, so it must not register or unregister anything.
void injectErrorNow(const void* player, int afterMs, int code, int subCode, const std::string& message,
                    int thenState) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.objectsMu);
    auto it = s.objects.find(player);
    if (it != s.objects.end()) it->second->injectError({afterMs, code, subCode, message, thenState});
}

// Zero erases the entry rather than storing it, so the device falls back to the wildcard: with 5
// set under the empty id, setting "cam" to 0 makes snapshotResult("cam") return 5.
void setSnapshotResult(const std::string& iotId, int result) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    if (result == 0) {
        s.snapshotResults.erase(iotId);
    } else {
        s.snapshotResults[iotId] = result;
    }
}

void setRecordResults(const std::string& iotId, int startResult, int stopResult) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    // The pair is dropped only when both are zero; {0, 4} is kept, so the start succeeds and the
    // stop returns 4.
    if (startResult == 0 && stopResult == 0) {
        s.recordResults.erase(iotId);
    } else {
        s.recordResults[iotId] = {startResult, stopResult};
    }
}

void setIntercomResults(const std::string& iotId, int startResult, int stopResult) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    if (startResult == 0 && stopResult == 0) {
        s.intercomResults.erase(iotId);
    } else {
        s.intercomResults[iotId] = {startResult, stopResult};
    }
}

void injectIntercomError(const std::string& iotId, int afterMs, int code, int subCode,
                         const std::string& message, bool endSession) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.intercomFaults.push_back({iotId, {afterMs, code, subCode, message, endSession}});
}

// Replaces the remaining count instead of adding to it, so zero cancels failures not yet taken.
void setCreateFailures(Kind kind, int count) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.createFailures[static_cast<int>(kind)] = count;
}

void setIntercomDelays(int recorderStartMs, int talkReadyMs) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.recorderStartMs = recorderStartMs;
    s.talkReadyMs = talkReadyMs;
}

std::vector<ObjectEntry> objects() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.objectsMu);
    std::vector<ObjectEntry> out;
    for (auto& kv : s.objects) {
        ObjectEntry e;
        kv.second->entry(&e);
        // Set after entry() so that the registry key is what callers see, whatever the object
        // filled in.
        e.handle = kv.first;
        out.push_back(e);
    }
    return out;
}

bool inspectPlayer(const void* player, PlayerInfo* out) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.objectsMu);
    auto it = s.objects.find(player);
    return it != s.objects.end() && it->second->player(out);
}

// False for an unknown handle and also when the object declines, as PlayerCore does for intercom.
bool inspectIntercom(const void* intercom, IntercomInfo* out) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.objectsMu);
    auto it = s.objects.find(intercom);
    return it != s.objects.end() && it->second->intercom(out);
}

}  // namespace lvsim

/*
 * Simulates a talk session with a device, moving through Idle, Starting, RecorderStarted and
 * TalkReady. Public calls change the state under m_ and queue tasks on loop_; the tasks report to
 * the callback with m_ released, so a callback may call back into the object. Each start and each
 * end raises session_, and a task that carries an older number drops out. Once the recorder has
 * started, the device's facts decide between going on to talk and ending with an error.
 */
#include "Intercom.h"

#include "Facts.h"

namespace lvmedia {

using std::chrono::milliseconds;

Intercom::Intercom(const LVIntercomConfig_t& config) : config_(config) {}

Intercom::~Intercom() { shutdown(); }

// The first call does the work and later ones return at once. The loop is stopped after m_ is
// released, because its tasks take that lock. No onRecorderEnd is queued for a session cut off
// here.
void Intercom::shutdown() {
    {
        Lock lk(m_);
        if (quit_) return;
        quit_ = true;
        quitFlag_ = true;
        endLocked();
    }
    loop_.stop();
}

void Intercom::SetInterComCallback(ILVLiveIntercomCallback* callback, long userIndex) {
    Lock lk(m_);
    cb_ = callback;
    cbIndex_ = userIndex;
}

void Intercom::callbacks(ILVLiveIntercomCallback** cb, long* idx) {
    Lock lk(m_);
    *cb = cb_;
    *idx = cbIndex_;
}

// Counts whole 20 ms blocks since talkSince_ on top of the bytes from earlier sessions. With the
// fallbacks of 16 bits, 8000 Hz and 1 channel a block has 2 * 8000 / 50 = 320 bytes, so 59 ms of
// talk add 2 blocks, or 640 bytes.
int64_t Intercom::uplinkLocked(Clock::time_point now) const {
    if (state_ != TalkReady) return uplink_;
    const int bits = config_.bitsPerSample > 0 ? config_.bitsPerSample : 16;
    const int rate = config_.sampleRate > 0 ? config_.sampleRate : 8000;
    const int channels = config_.channels > 0 ? config_.channels : 1;
    // The microphone goes out in 20 ms blocks.
    const int64_t blocks = std::chrono::duration_cast<milliseconds>(now - talkSince_).count() / 20;
    return uplink_ + blocks * (int64_t(bits) / 8 * rate * channels / 50);
}

bool Intercom::endLocked() {
    if (state_ == Idle) return false;
    // Has to come before the change to Idle, since uplinkLocked adds the running talk time in
    // TalkReady alone.
    uplink_ = uplinkLocked(Clock::now());
    const bool started = state_ >= RecorderStarted;
    state_ = Idle;
    ++session_;
    return started;
}

int Intercom::StartLiveInterCom(const char* iotId) {
    const std::string id = iotId ? iotId : "";
    Lock lk(m_);
    calls_.push_back("StartLiveInterCom(" + id + ")");
    if (quit_ || id.empty()) return -1;
    int startResult, stopResult;
    sim::intercomResults(id, &startResult, &stopResult);
    // A forced failure returns before the running session is touched.
    if (startResult != 0) return startResult;
    // A running session ends first.
    if (endLocked()) {
        // Queued without a session number, so the old session's end is still reported after the
        // new one has begun.
        loop_.post([this] {
            ILVLiveIntercomCallback* cb;
            long idx;
            callbacks(&cb, &idx);
            if (cb) cb->onRecorderEnd(idx);
        });
    }
    const uint64_t s = ++session_;
    state_ = Starting;
    iotId_ = id;
    startWall_ = Clock::now();
    int recorderStartMs, talkReadyMs;
    sim::intercomDelays(&recorderStartMs, &talkReadyMs);
    IntercomFault fault;
    if (sim::takeIntercomFault(id, &fault)) {
        loop_.postAt(startWall_ + milliseconds(fault.afterMs), [this, s, fault] { taskError(s, fault); });
    }
    loop_.postAt(startWall_ + milliseconds(recorderStartMs),
                 [this, s, talkReadyMs] { taskRecorderStart(s, talkReadyMs); });
    return 0;
}

int Intercom::StopLiveInterCom() {
    Lock lk(m_);
    calls_.push_back("StopLiveInterCom()");
    int startResult, stopResult;
    sim::intercomResults(iotId_, &startResult, &stopResult);
    if (endLocked()) {
        loop_.post([this] {
            ILVLiveIntercomCallback* cb;
            long idx;
            callbacks(&cb, &idx);
            if (cb) cb->onRecorderEnd(idx);
        });
    }
    return stopResult;
}

void Intercom::taskRecorderStart(uint64_t s, int talkReadyMs) {
    std::string id;
    {
        Lock lk(m_);
        if (quit_ || !sessionIs(s) || state_ != Starting) return;
        // Set before the callback, so that a stop arriving during onRecorderStart already owes an
        // onRecorderEnd.
        state_ = RecorderStarted;
        id = iotId_;
    }
    ILVLiveIntercomCallback* cb;
    long idx;
    callbacks(&cb, &idx);
    if (cb) cb->onRecorderStart(idx);
    if (!sessionIs(s)) return;

    lvsim::DeviceFacts facts;
    // Holds up the loop thread while it waits. The lambda reads atomics alone, so it needs no
    // lock.
    const FactsResult r = resolveFacts(id, &facts, [this, s] { return quitFlag_.load() || !sessionIs(s); });
    if (!sessionIs(s)) return;
    LVErrorInfo_t error{0, 0, std::string()};
    if (r == FactsResult::Unknown) {
        error = {5, 1001, "unknown device"};
    } else if (r == FactsResult::Unreachable) {
        error = {6, 1005, "device cloud unreachable"};
    } else if (!facts.online) {
        error = {5, 1003, "device offline"};
    }
    if (error.code != 0) {
        bool started;
        {
            Lock lk(m_);
            if (!sessionIs(s)) return;
            started = endLocked();
        }
        callbacks(&cb, &idx);
        if (cb) cb->onError(error, idx);
        if (started && cb) cb->onRecorderEnd(idx);
        return;
    }
    Lock lk(m_);
    if (!sessionIs(s)) return;
    // The delay counts from the start call: with 500 ms, a lookup done at 200 ms waits until 500,
    // and one done at 800 goes on at once.
    loop_.postAt(std::max(Clock::now(), startWall_ + milliseconds(talkReadyMs)),
                 [this, s] { taskTalkReady(s); });
}

void Intercom::taskTalkReady(uint64_t s) {
    {
        Lock lk(m_);
        if (quit_ || !sessionIs(s) || state_ != RecorderStarted) return;
        state_ = TalkReady;
        talkSince_ = Clock::now();
    }
    ILVLiveIntercomCallback* cb;
    long idx;
    callbacks(&cb, &idx);
    if (cb) cb->onTalkReady(idx);
}

void Intercom::taskError(uint64_t s, const IntercomFault& fault) {
    bool started = false;
    {
        Lock lk(m_);
        if (quit_ || !sessionIs(s) || state_ == Idle) return;
        // A fault without endSession reports its error and lets the session run on.
        if (fault.endSession) started = endLocked();
    }
    ILVLiveIntercomCallback* cb;
    long idx;
    callbacks(&cb, &idx);
    if (cb) cb->onError(LVErrorInfo_t{fault.code, fault.subCode, fault.message}, idx);
    if (started && cb) cb->onRecorderEnd(idx);
}

void Intercom::entry(lvsim::ObjectEntry* out) {
    Lock lk(m_);
    out->kind = lvsim::Kind::Intercom;
    out->userIndex = cbIndex_;
    out->iotId = iotId_;
}

bool Intercom::intercom(lvsim::IntercomInfo* out) {
    Lock lk(m_);
    out->userIndex = cbIndex_;
    out->calls = calls_.vector();
    out->config = config_;
    out->iotId = iotId_;
    out->sessionState = state_;
    out->uplinkBytes = uplinkLocked(Clock::now());
    return true;
}

}  // namespace lvmedia

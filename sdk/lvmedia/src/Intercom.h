// Two-way talk with a device: the session's callbacks come from the object's own thread, in order.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "EventLoop.h"
#include "SimState.h"
#include "lvmedia.h"

namespace lvmedia {

// Calls arrive on the client's threads and tasks on loop_; m_ guards the fields they share.
class Intercom : public ILVLiveIntercom, public Inspectable {
public:
    using Clock = std::chrono::steady_clock;

    explicit Intercom(const LVIntercomConfig_t& config);
    ~Intercom() override;
    void shutdown();

    void SetInterComCallback(ILVLiveIntercomCallback* callback, long userIndex) override;
    int StartLiveInterCom(const char* iotId) override;
    int StopLiveInterCom() override;

    void entry(lvsim::ObjectEntry* out) override;
    bool player(lvsim::PlayerInfo*) override { return false; }
    bool intercom(lvsim::IntercomInfo* out) override;
    void injectError(const ErrorFault&) override {}

private:
    // The order matters: endLocked takes RecorderStarted and above as started.
    enum State { Idle = 0, Starting = 1, RecorderStarted = 2, TalkReady = 3 };
    using Lock = std::unique_lock<std::mutex>;

    // Reads an atomic, so it can be called with or without m_.
    bool sessionIs(uint64_t s) const { return session_.load() == s; }
    // Ends the session; true when onRecorderStart had been reported.
    bool endLocked();
    int64_t uplinkLocked(Clock::time_point now) const;
    void taskRecorderStart(uint64_t s, int talkReadyMs);
    void taskTalkReady(uint64_t s);
    void taskError(uint64_t s, const IntercomFault& fault);
    void callbacks(ILVLiveIntercomCallback** cb, long* idx);

    const LVIntercomConfig_t config_;
    std::mutex m_;
    bool quit_ = false;
    // Copy of quit_ that the lookup's cancel check reads without m_.
    std::atomic<bool> quitFlag_{false};
    ILVLiveIntercomCallback* cb_ = nullptr;
    long cbIndex_ = 0;
    BoundedLog<std::string> calls_;
    std::string iotId_;
    // Written under m_ but also read without it, hence atomic.
    std::atomic<uint64_t> session_{0};
    int state_ = Idle;
    Clock::time_point startWall_;
    Clock::time_point talkSince_;
    // Bytes from ended sessions; uplinkLocked adds the current one, and a new start does not reset
    // it.
    int64_t uplink_ = 0;
    // Declared last and so destroyed first, before the lock and state that its tasks use.
    EventLoop loop_;
};

}  // namespace lvmedia

// The live and the recording player share one engine: a dispatcher thread that runs every callback but
// the sound in order and produces the frames, and a sound thread.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Encoders.h"
#include "EventLoop.h"
#include "SimState.h"
#include "Synthetic.h"
#include "lvmedia.h"
#include "lvmedia_sim.h"

namespace lvmedia {

class PlayerCore : public Inspectable {
public:
    using Clock = std::chrono::steady_clock;

    PlayerCore(lvsim::Kind kind, const void* handle);
    ~PlayerCore() override;
    // Stops everything and joins the threads; no callback runs after it returns.
    void shutdown();

    void SetPlayerCallback(ILVPlayerCallback* callback, long userIndex);
    void SetExternalRender(bool video, bool audio, ILVPlayerExternalRenderCallback* callback, long userIndex);
    void SetPlayParamA(int value);
    void SetPlayParamB(int value);
    int SetDataSource(const char* iotId, int streamType);
    int SetSDRecordDataSource(const char* iotId, int32_t beginSec, int32_t endSec, int64_t offsetMs,
                              int recordType);
    int SetCloudRecordDataSource(const char* iotId, const char* fileName, int64_t offsetMs);
    int StartPlay();
    int StopPlay();
    int ClosePlay();
    int PausePlay();
    int ResumePlay();
    int SetPlaySpeed(float speed);
    int SeekTo(int value);
    int GetPlayerState();
    int GetVideoWidth();
    int GetVideoHeight();
    std::string GetStatisticsInfo();
    int GetStreamConnectType();
    int GetDecoderType();
    int SnapShot(const char* jpgPath, int reserved);
    int StartRecord(const char* mp4Path);
    int StopRecord();
    long GetRecordTime();
    int AcquireYuvFrame(LVYuvFrame_t* frame, int reserved);
    void ReleaseYuvFrame();

    void entry(lvsim::ObjectEntry* out) override;
    bool player(lvsim::PlayerInfo* out) override;
    bool intercom(lvsim::IntercomInfo*) override { return false; }
    void injectError(const ErrorFault& fault) override;

private:
    struct Source {
        bool set = false;
        bool cloud = false;
        std::string iotId;
        int streamType = 0;
        std::string fileName;
        int64_t beginSec = 0, endSec = 0, offsetMs = 0;
        int recordType = 0;
    };
    struct Range {
        int64_t beginMs, endMs;
    };
    struct Buffer {
        std::vector<uint8_t> data;
        int w = 0, h = 0;
        int pins = 0;
        bool writing = false;
        uint64_t templateId = 0;
    };
    using Lock = std::unique_lock<std::mutex>;

    bool vod() const { return kind_ == lvsim::Kind::Vod; }
    bool sessionIs(uint64_t s) const { return session_.load() == s; }
    bool genIs(uint64_t g) const { return frameGen_.load() == g; }

    // Ends the running session and enters newState; the recording to finish outside the lock goes to
    // *finishing.
    uint64_t resetSessionLocked(int newState, std::shared_ptr<Mp4Recorder>* finishing);
    void clearLatestFrame();
    void taskStart(uint64_t s);
    void taskFirstFrame(uint64_t s);
    void taskSeekDone(uint64_t gen, int64_t target);
    void taskFrame(uint64_t gen, int64_t tick);
    // Error then newState, if session s is still running (state 1 or 2).
    void endWithError(uint64_t s, int code, int subCode, const std::string& message, int newState);
    // The end of a recording's range: onVodCompletion, then state 3. Called with lk held; releases it.
    void completeLocked(Lock& lk);
    void waitAudioIdle();
    void callState(int state);
    void deliverFrame(uint64_t gen, int64_t ts);

    // Media clock of the recording player.
    int64_t positionLocked(Clock::time_point now) const;
    void rebaseLocked(Clock::time_point now);
    bool placeLocked(int64_t* pos, Clock::time_point now);
    int64_t tsForLocked(int64_t pos) const;
    bool seekInMsLocked() const { return facts_.seekUnitMs || facts_.playbackVersion >= 3; }
    // The stamp of the current instant: timestamp and media seconds.
    void stampLocked(Clock::time_point now, int64_t* ts, int64_t* mediaSeconds);

    // Renders and publishes a frame; called with lk held, returns with it held.
    bool produceFrame(Lock& lk, uint64_t gen, int64_t mediaSeconds, Clock::time_point now);
    void ensureTemplate(int w, int h);

    void audioLoop();
    bool audioWantedLocked() const;

    const lvsim::Kind kind_;
    const void* const handle_;

    std::mutex m_;
    std::condition_variable audioCv_;
    bool quit_ = false;
    std::atomic<bool> quitFlag_{false};

    ILVPlayerCallback* cb_ = nullptr;
    long cbIndex_ = 0;
    ILVPlayerExternalRenderCallback* render_ = nullptr;
    long renderIndex_ = 0;
    bool renderVideo_ = false, renderAudio_ = false;
    int paramA_ = 0, paramB_ = 0;
    BoundedLog<std::string> calls_;
    BoundedLog<int> seeks_;

    Source pending_;  // for the next StartPlay
    Source active_;   // of the running or last session
    std::atomic<uint64_t> session_{0};
    std::atomic<uint64_t> frameGen_{0};
    uint64_t mapEpoch_ = 0;  // changes of the media clock; the sound restarts on each
    int state_ = 0;
    Clock::time_point startWall_;
    bool factsKnown_ = false;
    lvsim::DeviceFacts facts_;
    bool viewerHeld_ = false;
    std::string viewerId_;
    bool hasPendingSeek_ = false;
    int pendingSeek_ = 0;
    int streamW_ = 0, streamH_ = 0;
    int width_ = 0, height_ = 0;
    Clock::duration interval_ = std::chrono::milliseconds(66);
    Clock::time_point t0_;
    int64_t frameNo_ = 0;

    std::vector<Range> ranges_;
    int64_t refMs_ = 0;
    int64_t startPosMs_ = 0;
    int64_t lastSeekOffsetMs_ = 0;
    int64_t posBaseMs_ = 0;
    Clock::time_point wallBase_;
    float speed_ = 1.0f;
    bool paused_ = false;
    int64_t positionMs_ = 0;

    int64_t framesDelivered_ = 0;
    int64_t framesSkipped_ = 0;
    int64_t audioBytes_ = 0;
    int64_t audioDropped_ = 0;
    bool audioReady_ = false;
    bool audioInCallback_ = false;
    ToneTable tone_;

    std::shared_ptr<Mp4Recorder> recorder_;
    std::shared_ptr<Mp4Recorder> lastRecorder_;
    bool recordPendingStop_ = false;

    // Dispatcher thread only.
    DeviceLook look_;
    std::vector<uint8_t> template_;
    int templateW_ = 0, templateH_ = 0, templateKey_ = -1;
    uint64_t templateId_ = 0;

    std::mutex poolMu_;  // taken after m_, never before
    std::array<Buffer, 4> bufs_;
    int latest_ = -1;
    int acquired_ = -1;

    std::thread audioThread_;
    EventLoop loop_;
};

}  // namespace lvmedia

// The exported objects and their create and destroy functions.
#include "Intercom.h"
#include "Player.h"
#include "lvmedia.h"

namespace lvmedia {
namespace {

// Live player handed out through the C interface. It holds no playback state of its own: calls go
// straight to the core, and the core's results come back unchanged.
class LivePlayer : public ILVLivePlayer {
public:
    LivePlayer() : core(lvsim::Kind::Live, this) {}
    // Shuts the core down in the destructor body, while this object and the core are both still
    // whole. The core was given this object's address, and members are destroyed only after the
    // body ends.
    ~LivePlayer() override { core.shutdown(); }

    void SetPlayerCallback(ILVPlayerCallback* cb, long idx) override { core.SetPlayerCallback(cb, idx); }
    void SetExternalRender(bool video, bool audio, ILVPlayerExternalRenderCallback* cb, long idx) override {
        core.SetExternalRender(video, audio, cb, idx);
    }
    void SetPlayParamA(int v) override { core.SetPlayParamA(v); }
    void SetPlayParamB(int v) override { core.SetPlayParamB(v); }
    int SetDataSource(const char* iotId, int streamType) override {
        return core.SetDataSource(iotId, streamType);
    }
    int StartPlay() override { return core.StartPlay(); }
    int StopPlay() override { return core.StopPlay(); }
    int GetVideoWidth() override { return core.GetVideoWidth(); }
    int GetVideoHeight() override { return core.GetVideoHeight(); }
    std::string GetStatisticsInfo() override { return core.GetStatisticsInfo(); }
    int GetStreamConnectType() override { return core.GetStreamConnectType(); }
    int GetDecoderType() override { return core.GetDecoderType(); }
    int SnapShot(const char* path, int r) override { return core.SnapShot(path, r); }
    int StartRecord(const char* path) override { return core.StartRecord(path); }
    int StopRecord() override { return core.StopRecord(); }
    long GetRecordTime() override { return core.GetRecordTime(); }
    int AcquireYuvFrame(LVYuvFrame_t* frame, int r) override { return core.AcquireYuvFrame(frame, r); }
    void ReleaseYuvFrame() override { core.ReleaseYuvFrame(); }

    // Public so that createPlayer() can register its address along with the interface pointer.
    PlayerCore core;
};

// Recorded-media counterpart of the live wrapper, on the same core class but with Kind::Vod. It
// adds card and cloud sources, pause, seek and speed, and leaves out calls that only the live
// interface has, such as AcquireYuvFrame's live neighbours GetDecoderType and
// GetStreamConnectType.
class VodPlayer : public ILVVodPlayer {
public:
    VodPlayer() : core(lvsim::Kind::Vod, this) {}
    // As with the live player, the core is shut down before its own destruction begins.
    ~VodPlayer() override { core.shutdown(); }

    void SetPlayerCallback(ILVPlayerCallback* cb, long idx) override { core.SetPlayerCallback(cb, idx); }
    void SetExternalRender(bool video, bool audio, ILVPlayerExternalRenderCallback* cb, long idx) override {
        core.SetExternalRender(video, audio, cb, idx);
    }
    int SetSDRecordDataSource(const char* iotId, int32_t beginSec, int32_t endSec, int64_t offsetMs,
                              int recordType) override {
        return core.SetSDRecordDataSource(iotId, beginSec, endSec, offsetMs, recordType);
    }
    int SetCloudRecordDataSource(const char* iotId, const char* fileName, int64_t offsetMs) override {
        return core.SetCloudRecordDataSource(iotId, fileName, offsetMs);
    }
    int StartPlay() override { return core.StartPlay(); }
    int StopPlay() override { return core.StopPlay(); }
    int PausePlay() override { return core.PausePlay(); }
    int ResumePlay() override { return core.ResumePlay(); }
    int ClosePlay() override { return core.ClosePlay(); }
    int SetPlaySpeed(float speed) override { return core.SetPlaySpeed(speed); }
    int SeekTo(int value) override { return core.SeekTo(value); }
    int GetPlayerState() override { return core.GetPlayerState(); }
    int GetVideoWidth() override { return core.GetVideoWidth(); }
    int GetVideoHeight() override { return core.GetVideoHeight(); }
    std::string GetStatisticsInfo() override { return core.GetStatisticsInfo(); }
    int SnapShot(const char* path, int r) override { return core.SnapShot(path, r); }
    int StartRecord(const char* path) override { return core.StartRecord(path); }
    int StopRecord() override { return core.StopRecord(); }
    long GetRecordTime() override { return core.GetRecordTime(); }
    int AcquireYuvFrame(LVYuvFrame_t* frame, int r) override { return core.AcquireYuvFrame(frame, r); }
    void ReleaseYuvFrame() override { core.ReleaseYuvFrame(); }

    PlayerCore core;
};

}  // namespace
}  // namespace lvmedia

using lvmedia::sim::registerObject;
using lvmedia::sim::unregisterObject;

namespace {

// Makes a player of type P behind interface I unless a creation failure is injected for its kind.
template <typename I, typename P>
I* createPlayer(lvsim::Kind kind) {
    // Asked before anything is built, so an injected failure leaves no object to clean up or
    // unregister. Failures are counted by kind: one set for Live does not affect the creation of a
    // Vod player.
    if (lvmedia::sim::takeCreateFailure(kind)) return nullptr;
    auto* p = new P;
    // The key is the interface pointer, the same address the caller receives and later passes to
    // the inspection functions. The cast matters because a P* and its I* need not be the same
    // address.
    registerObject(static_cast<I*>(p), &p->core);
    return p;
}

// Forgets and deletes the object (its destructor stops it and joins its threads), then clears the
// caller's pointer.
template <typename P, typename I>
void destroyObject(I** pp) {
    // A null argument or an already cleared pointer is accepted and does nothing, so destroying
    // twice through the same variable is harmless. Other copies of the pointer are not cleared and
    // must not be used afterwards.
    if (!pp || !*pp) return;
    // Taken out of the registry first, so that it does not list an object whose destructor is
    // already running.
    unregisterObject(*pp);
    // The cast is unchecked: the object must have been made by the create function for the same P.
    delete static_cast<P*>(*pp);
    *pp = nullptr;
}

}  // namespace

extern "C" {

ILVLivePlayer* createLVLivePlayer() {
    return createPlayer<ILVLivePlayer, lvmedia::LivePlayer>(lvsim::Kind::Live);
}

void destroyLVLivePlayer(ILVLivePlayer** pp) {
    destroyObject<lvmedia::LivePlayer>(pp);
}

ILVVodPlayer* createLVVodPlayer() { return createPlayer<ILVVodPlayer, lvmedia::VodPlayer>(lvsim::Kind::Vod); }

void destroyLVVodPlayer(ILVVodPlayer** pp) {
    destroyObject<lvmedia::VodPlayer>(pp);
}

// Does not go through createPlayer(), because the constructor needs the configuration and the
// intercom is registered itself, having no separate core member to pass. The failure check and the
// registration follow the same order as for players.
ILVLiveIntercom* createLVLiveIntercom(LVIntercomConfig_t config) {
    if (lvmedia::sim::takeCreateFailure(lvsim::Kind::Intercom)) return nullptr;
    auto* p = new lvmedia::Intercom(config);
    registerObject(static_cast<ILVLiveIntercom*>(p), p);
    return p;
}

// Shares the players' path: unregister, delete as the concrete type, then clear the caller's
// pointer.
void destroyLVLiveIntercom(ILVLiveIntercom** pp) {
    destroyObject<lvmedia::Intercom>(pp);
}

}  // extern "C"

// Media library: live player, recording player and intercom.
//
// Objects are made and destroyed only through the factory functions below. Every object reports on
// threads of its own (never on the caller's thread), in order, through the callback interfaces the
// program implements; the index given at registration comes back as the last argument.
//
// Player states: 0 idle, 1 buffering, 2 playing, 3 interrupted (live) or ended (recording player).
//
// Error pairs (code, subCode) reported through onError, and the state that follows:
//   (6, 1005) "stream dropped" or "device cloud unreachable": retry-able, state 3
//   (8, 1100) retry-able drop, state 3
//   (6, 1004) fatal stream error
//   (5, 1003) "device offline": state 3 (intercom: the session ends)
//   (5, 1004) "viewer limit reached" (live): state 3
//   (5, 1001) "unknown device": state 0 (intercom: the session ends)
//   (5, 1002) "unknown record file" (cloud file name not found): state 0
//   (5, 1006) "no recordings in range" (card range without recordings): state 0
#ifndef LVMEDIA_H
#define LVMEDIA_H

#include <cstdint>
#include <string>

#if defined(_WIN32)
#define LVMEDIA_API __declspec(dllexport)
#else
#define LVMEDIA_API __attribute__((visibility("default")))
#endif

struct LVErrorInfo_t {
    int code;
    int subCode;
    std::string message;  // UTF-8
};

// One contiguous I420 picture: Y (width*height), U ((width/2)*(height/2)) at width*height,
// V at width*height*5/4. Valid until ReleaseYuvFrame.
struct LVYuvFrame_t {
    int32_t width;
    int32_t height;
    int32_t reserved;  // set to 0 by the caller
    uint8_t* data;
};

struct LVIntercomConfig_t {
    int32_t bitsPerSample;
    int32_t sampleRate;
    int32_t channels;
    int32_t mode;  // 1
};

class ILVPlayerCallback {
public:
    virtual ~ILVPlayerCallback() {}
    virtual void onError(const LVErrorInfo_t& error, long userIndex) {}
    virtual void onPlayerStateChange(int state, long userIndex) {}
    virtual void onRenderedFirstFrame(int firstFrameTimeMs, long userIndex) {}
    virtual void onVideoSizeChanged(int width, int height, long userIndex) {}
    // Reserved hooks; the library does not call them.
    virtual void onSeekComplete(long userIndex) {}
    virtual void onBufferingUpdate(int percent, long userIndex) {}
    virtual void onStatistics(const std::string& info, long userIndex) {}
    virtual void onVodCompletion(long userIndex) {}
};

class ILVPlayerExternalRenderCallback {
public:
    virtual ~ILVPlayerExternalRenderCallback() {}
    // A new decoded frame can be pulled with AcquireYuvFrame.
    virtual void onVideoFrameUpdate(int width, int height, int64_t tsMs, long userIndex) {}
    virtual void onAudioHeader(int bitsPerSample, int samplesPerSec, int channels, long userIndex) {}
    // Raw PCM block; may block for about 100 ms. The result is not used.
    virtual bool onAudioData(const uint8_t* data, int length, int64_t tsMs, long userIndex) { return true; }
};

class ILVLiveIntercomCallback {
public:
    virtual ~ILVLiveIntercomCallback() {}
    virtual void onError(const LVErrorInfo_t& error, long userIndex) {}
    virtual void onTalkReady(long userIndex) {}
    virtual void onRecorderStart(long userIndex) {}
    virtual void onRecorderEnd(long userIndex) {}
    // Reserved hook; the library does not call it.
    virtual void onReserved(long userIndex) {}
};

class ILVLivePlayer {
public:
    virtual void SetPlayerCallback(ILVPlayerCallback* callback, long userIndex) = 0;
    virtual void SetExternalRender(bool video, bool audio, ILVPlayerExternalRenderCallback* callback,
                                   long userIndex) = 0;
    virtual void SetPlayParamA(int value) = 0;
    virtual void SetPlayParamB(int value) = 0;
    // streamType 0 HD, 1 SD.
    virtual int SetDataSource(const char* iotId, int streamType) = 0;
    // 0 = accepted; the rest is reported through the callbacks.
    virtual int StartPlay() = 0;
    // 0 = done; state 0 is reported after every earlier callback; a running recording is finalised.
    virtual int StopPlay() = 0;
    virtual int GetVideoWidth() = 0;
    virtual int GetVideoHeight() = 0;
    virtual std::string GetStatisticsInfo() = 0;
    // -1 none, 0 P2P local, 1 P2P traversal, 2 relay, 3 P2P IPv6.
    virtual int GetStreamConnectType() = 0;
    // 0 hardware, 1 software.
    virtual int GetDecoderType() = 0;
    // 0 written (overwrites); -1 no frame or not playing, -2 cannot open the file, -3 encode error.
    virtual int SnapShot(const char* jpgPath, int reserved) = 0;
    // 0 ok, -1 not playing, -2 already recording, -3 cannot open.
    virtual int StartRecord(const char* mp4Path) = 0;
    // Writes the trailer and closes the file before returning. 0 ok, -1 not recording, -2 write error.
    // A stream that ends (stop, error, end of range) closes its recording at once; the next StopRecord
    // then reports that recording's result.
    virtual int StopRecord() = 0;
    // Milliseconds of media in the current or last recording.
    virtual long GetRecordTime() = 0;
    // Latest frame, pinned until ReleaseYuvFrame; data = nullptr when there is none. 0 or -1.
    virtual int AcquireYuvFrame(LVYuvFrame_t* frame, int reserved) = 0;
    virtual void ReleaseYuvFrame() = 0;

protected:
    virtual ~ILVLivePlayer() {}
};

class ILVVodPlayer {
public:
    virtual void SetPlayerCallback(ILVPlayerCallback* callback, long userIndex) = 0;
    virtual void SetExternalRender(bool video, bool audio, ILVPlayerExternalRenderCallback* callback,
                                   long userIndex) = 0;
    // The device card's recordings within [beginSec, endSec] (Unix seconds), gaps skipped, starting
    // offsetMs after beginSec.
    virtual int SetSDRecordDataSource(const char* iotId, int32_t beginSec, int32_t endSec, int64_t offsetMs,
                                      int recordType) = 0;
    // One cloud file by name, from offsetMs.
    virtual int SetCloudRecordDataSource(const char* iotId, const char* fileName, int64_t offsetMs) = 0;
    virtual int StartPlay() = 0;
    virtual int StopPlay() = 0;
    virtual int PausePlay() = 0;
    virtual int ResumePlay() = 0;
    // Forgets the data source.
    virtual int ClosePlay() = 0;
    // 0.125 .. 16; no sound at a speed other than 1.
    virtual int SetPlaySpeed(float speed) = 0;
    // Relative to the data source's begin: ms when the device seeks in ms, otherwise seconds.
    virtual int SeekTo(int value) = 0;
    // The last state reported.
    virtual int GetPlayerState() = 0;
    virtual int GetVideoWidth() = 0;
    virtual int GetVideoHeight() = 0;
    virtual std::string GetStatisticsInfo() = 0;
    virtual int SnapShot(const char* jpgPath, int reserved) = 0;
    virtual int StartRecord(const char* mp4Path) = 0;
    virtual int StopRecord() = 0;
    virtual long GetRecordTime() = 0;
    virtual int AcquireYuvFrame(LVYuvFrame_t* frame, int reserved) = 0;
    virtual void ReleaseYuvFrame() = 0;

protected:
    virtual ~ILVVodPlayer() {}
};

class ILVLiveIntercom {
public:
    virtual void SetInterComCallback(ILVLiveIntercomCallback* callback, long userIndex) = 0;
    // 0 = accepted; onRecorderStart, then onTalkReady follow.
    virtual int StartLiveInterCom(const char* iotId) = 0;
    // 0 = done; onRecorderEnd when a session was running.
    virtual int StopLiveInterCom() = 0;

protected:
    virtual ~ILVLiveIntercom() {}
};

extern "C" {
LVMEDIA_API ILVLivePlayer* createLVLivePlayer();
LVMEDIA_API void destroyLVLivePlayer(ILVLivePlayer** player);
LVMEDIA_API ILVVodPlayer* createLVVodPlayer();
LVMEDIA_API void destroyLVVodPlayer(ILVVodPlayer** player);
LVMEDIA_API ILVLiveIntercom* createLVLiveIntercom(LVIntercomConfig_t config);
LVMEDIA_API void destroyLVLiveIntercom(ILVLiveIntercom** intercom);
}

#endif  // LVMEDIA_H

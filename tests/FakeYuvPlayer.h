/*
 * Stands in for the live and VOD players with one I420 picture kept in memory, so a render view
 * can be tested without decoding. A test fills frame, the view pulls it through AcquireYuvFrame
 * and hands it back with ReleaseYuvFrame, and the counters show whether the two calls balance. The
 * shared base template holds this frame logic, while the two concrete classes add fixed answers
 * for what is specific to their interface.
 */
#pragma once

// Players that hand out a chosen I420 frame, for the render view tests. They count the frame calls.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lvmedia.h"

// One I420 picture with a uniform colour, or with a picture drawn into its Y plane.
struct FakeI420 {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;

    // The three planes lie back to back without row padding: Y, then U, then V, each chroma plane
    // at half width and half height. For 4x2, ySize is 8 and cSize is 2, so 12 bytes are filled
    // with y, then bytes 8 to 9 become u and bytes 10 to 11 become v.
    static FakeI420 Uniform(int w, int h, uint8_t y, uint8_t u, uint8_t v) {
        FakeI420 f;
        f.width = w;
        f.height = h;
        const size_t ySize = size_t(w) * size_t(h);
        const size_t cSize = size_t(w / 2) * size_t(h / 2);
        f.bytes.assign(ySize + 2 * cSize, y);
        std::memset(f.bytes.data() + ySize, u, cSize);
        std::memset(f.bytes.data() + ySize + cSize, v, cSize);
        return f;
    }
};

template <typename Base>
class FakeFrameSource : public Base {
public:
    FakeI420 frame;
    bool giveNoData = false;
    // Reported size, when it should differ from the bytes (bad headers).
    bool overrideSize = false;
    int reportWidth = 0;
    int reportHeight = 0;
    int acquires = 0;
    int releases = 0;
    int pinned = 0;  // acquired and not yet released

    int AcquireYuvFrame(LVYuvFrame_t* out, int) override {
        ++acquires;
        // Counted before the data check, so an acquire that returns -1 also raises pinned and
        // takes a release to bring it back to 0.
        ++pinned;
        if (giveNoData || frame.bytes.empty()) {
            out->data = nullptr;
            return -1;
        }
        out->width = overrideSize ? reportWidth : frame.width;
        out->height = overrideSize ? reportHeight : frame.height;
        // Points into frame.bytes without a copy: replacing or resizing frame while a view still
        // holds the picture leaves this pointer dangling.
        out->data = frame.bytes.data();
        return 0;
    }
    void ReleaseYuvFrame() override {
        ++releases;
        // Stops at 0, so a surplus release shows only as releases exceeding acquires.
        if (pinned > 0) --pinned;
    }

    void SetPlayerCallback(ILVPlayerCallback*, long) override {}
    void SetExternalRender(bool, bool, ILVPlayerExternalRenderCallback*, long) override {}
    int StartPlay() override { return 0; }
    int StopPlay() override { return 0; }
    int GetVideoWidth() override { return frame.width; }
    int GetVideoHeight() override { return frame.height; }
    std::string GetStatisticsInfo() override { return {}; }
    int SnapShot(const char*, int) override { return -1; }
    int StartRecord(const char*) override { return -1; }
    int StopRecord() override { return -1; }
    long GetRecordTime() override { return 0; }
};

class FakeLivePlayer : public FakeFrameSource<ILVLivePlayer> {
public:
    ~FakeLivePlayer() override = default;
    void SetPlayParamA(int) override {}
    void SetPlayParamB(int) override {}
    int SetDataSource(const char*, int) override { return 0; }
    int GetStreamConnectType() override { return -1; }
    int GetDecoderType() override { return 1; }
};

class FakeVodPlayer : public FakeFrameSource<ILVVodPlayer> {
public:
    ~FakeVodPlayer() override = default;
    int SetSDRecordDataSource(const char*, int32_t, int32_t, int64_t, int) override { return 0; }
    int SetCloudRecordDataSource(const char*, const char*, int64_t) override { return 0; }
    int PausePlay() override { return 0; }
    int ResumePlay() override { return 0; }
    int ClosePlay() override { return 0; }
    int SetPlaySpeed(float) override { return 0; }
    int SeekTo(int) override { return 0; }
    int GetPlayerState() override { return 2; }
};

// Simulation controls of the media library, for tests only; program code never includes this.
//
// Device facts set here take precedence over the device cloud: a device with facts set in code (or any
// device while default facts are set) is played without a network request.
//
// Synthetic media:
//  - Video: I420 with a constant U/V colour keyed to the device. The Y plane is background luma
//    kBackgroundLuma except for a code area of 8 x 4 blocks at luma 16 or 235. Block (col, row) covers
//    x in [(4 + col) * w / 16, (5 + col) * w / 16) and y in [(1 + row) * h / 9, (2 + row) * h / 9), so at
//    640x360 and 1280x720 the blocks are 40 and 80 px square. Everything below y = 5 * h / 9 is background,
//    where expectedDeviceColour() applies.
//    Bit i (block col = i % 8, row = i / 8; 235 = 1): bits 0..11 frame number mod kFrameNumberModulus,
//    bits 12..28 media time in whole seconds mod kMediaSecondsModulus (UTC seconds of the day: wall clock
//    for live, the recording instant for playback), bits 29..31 check = 7 - popcount(bits 0..28) mod 8.
//  - Audio: signed PCM sine of amplitude 8000 at toneFrequency(iotId), phase keyed to the media sample
//    index, in 20 ms blocks.
#ifndef LVMEDIA_SIM_H
#define LVMEDIA_SIM_H

#include <cstdint>
#include <string>
#include <vector>

#include "lvmedia.h"

namespace lvsim {

constexpr int kFrameNumberModulus = 4096;
constexpr int kMediaSecondsModulus = 86400;
constexpr int kBackgroundLuma = 110;

struct CardSegment {
    int64_t beginSec = 0;  // Unix seconds
    int64_t endSec = 0;
    int type = 0;
};

struct CloudFile {
    std::string fileName;
    int64_t beginSec = 0;  // Unix seconds (UTC)
    int64_t endSec = 0;
    int streamType = 0;
    int recordType = 0;
};

struct DeviceFacts {
    bool online = true;
    int hdWidth = 1280, hdHeight = 720;
    int sdWidth = 640, sdHeight = 360;
    int fps = 15;
    int audioBits = 16, audioRate = 8000, audioChannels = 1;
    int firstFrameDelayMs = 300;  // StartPlay to the first frame
    int seekDelayMs = 150;        // SeekTo to playing again
    int connectType = 1;          // GetStreamConnectType while connected
    int decoderType = 1;          // GetDecoderType
    int playbackVersion = 3;      // card timestamps since the data source's begin when >= 3
    bool seekUnitMs = true;       // SeekTo values in ms (also when playbackVersion >= 3), else seconds
    int viewerLimit = 0;          // live players of this device allowed at once; 0 = no limit
    std::vector<CardSegment> cardSegments;
    std::vector<CloudFile> cloudFiles;
};

enum class Kind { Live, Vod, Intercom };

// Forgets all facts, faults, delays and create failures; turns the cloud look-up back on.
LVMEDIA_API void reset();

LVMEDIA_API void setDeviceFacts(const std::string& iotId, const DeviceFacts& facts);
LVMEDIA_API void removeDeviceFacts(const std::string& iotId);
// Facts for every device without facts of its own, until clearDefaultFacts.
LVMEDIA_API void setDefaultFacts(const DeviceFacts& facts);
LVMEDIA_API void clearDefaultFacts();
// Off: a device without facts in code is unknown ((5, 1001), then state 0) and the network is not used.
LVMEDIA_API void setCloudLookup(bool enabled);

// Faults. iotId "" matches any device. One-shot faults are used by the next session that matches.

// The next StartPlay of a player on the device returns result; with callbacksFollow the session runs
// anyway, otherwise nothing is reported.
LVMEDIA_API void setNextStartPlayResult(const std::string& iotId, int result, bool callbacksFollow = false);
// The next session on the device reports onError(code, subCode, message) afterMs after its StartPlay, then
// state thenState (3 or 0); frames and sound stop.
LVMEDIA_API void injectError(const std::string& iotId, int afterMs, int code, int subCode,
                             const std::string& message, int thenState);
// Same as injectError with (6, 1005) "stream dropped" and state 3.
LVMEDIA_API void injectDrop(const std::string& iotId, int afterMs);
// The running session of one player: the error afterMs from now.
LVMEDIA_API void injectErrorNow(const void* player, int afterMs, int code, int subCode,
                                const std::string& message, int thenState);
// Persistent until set back to 0: SnapShot, StartRecord and StopRecord results of players on the device.
LVMEDIA_API void setSnapshotResult(const std::string& iotId, int result);
LVMEDIA_API void setRecordResults(const std::string& iotId, int startResult, int stopResult);
// Persistent until set back to 0: StartLiveInterCom and StopLiveInterCom results (non-zero start: no
// callbacks follow).
LVMEDIA_API void setIntercomResults(const std::string& iotId, int startResult, int stopResult);
// The next intercom session on the device reports onError afterMs after its start; with endSession the
// session then ends with onRecorderEnd.
LVMEDIA_API void injectIntercomError(const std::string& iotId, int afterMs, int code, int subCode,
                                     const std::string& message, bool endSession);
// The next count create calls of that kind return nullptr.
LVMEDIA_API void setCreateFailures(Kind kind, int count);
// Intercom timing (defaults 50 and 300 ms after StartLiveInterCom).
LVMEDIA_API void setIntercomDelays(int recorderStartMs, int talkReadyMs);

// Inspection.
struct ObjectEntry {
    const void* handle = nullptr;  // the pointer the create function returned
    Kind kind = Kind::Live;
    long userIndex = 0;  // index given with SetPlayerCallback / SetInterComCallback
    std::string iotId;   // current data source or intercom device
};
LVMEDIA_API std::vector<ObjectEntry> objects();

struct PlayerInfo {
    Kind kind = Kind::Live;
    long userIndex = 0;
    std::vector<std::string> calls;  // e.g. "SetDataSource(dev1,1)", "SeekTo(5000)", "SetPlaySpeed(2)"
    std::string iotId;
    int streamType = 0;    // live
    std::string fileName;  // vod cloud source; empty for a card source
    int64_t beginSec = 0, endSec = 0, offsetMs = 0;
    int recordType = 0;
    std::vector<int> seeks;  // SeekTo values, oldest first
    float speed = 1.0f;
    bool paused = false;
    int playParamA = 0, playParamB = 0;
    int state = 0;
    int width = 0, height = 0;
    int64_t framesDelivered = 0;  // onVideoFrameUpdate calls since create
    int64_t audioBytesDelivered = 0;
    int64_t audioBlocksDropped = 0;  // late blocks skipped
    int64_t positionMs = 0;          // vod: media instant, ms since the epoch
    bool recording = false;
};
LVMEDIA_API bool inspectPlayer(const void* player, PlayerInfo* out);

struct IntercomInfo {
    long userIndex = 0;
    std::vector<std::string> calls;
    LVIntercomConfig_t config{};
    std::string iotId;
    int sessionState = 0;     // 0 idle, 1 starting, 2 recorder started, 3 talk ready
    int64_t uplinkBytes = 0;  // microphone bytes sent to the device, all sessions
};
LVMEDIA_API bool inspectIntercom(const void* intercom, IntercomInfo* out);

// Media checks.

// Reads the code area of a luma (or grayscale) picture of any size showing one whole frame.
// False when the blocks are unclear or the check bits do not match.
LVMEDIA_API bool decodeBlockCode(const uint8_t* y, int w, int h, int stride, int* frameNo,
                                 int64_t* mediaSeconds);

struct Rgb {
    int r = 0, g = 0, b = 0;
};
// The background colour of the device's frames after the BT.601 limited-range conversion
// (R = 1.1643 (Y/255 - 0.0625) + 1.5958 (V/255 - 0.5), ...), rounded.
LVMEDIA_API Rgb expectedDeviceColour(const std::string& iotId);
// The device's (Y, U, V) background.
LVMEDIA_API void deviceYuv(const std::string& iotId, int* y, int* u, int* v);
// 400 + 100 k Hz, k in 0..7 keyed to the device.
LVMEDIA_API int toneFrequency(const std::string& iotId);

}  // namespace lvsim

#endif  // LVMEDIA_SIM_H

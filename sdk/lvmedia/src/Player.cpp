/*
 * Plays a simulated camera stream, live or recorded: it draws frames, makes a tone, and reports
 * both, along with state changes, to the client's callbacks. StartPlay copies the pending source
 * and queues taskStart, which looks up the device, plans the recorded ranges and schedules the
 * first frame; from then on taskFrame reschedules itself. Frames come from loop_ and sound from an
 * audio thread, which share state under m_, while poolMu_ guards the frame buffers. Raising
 * session_, frameGen_ or mapEpoch_ makes work begun under the old number drop out. Callbacks run
 * with m_ released.
 */
#include "Player.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "Facts.h"

namespace lvmedia {
namespace {

using std::chrono::milliseconds;

int64_t msBetween(PlayerCore::Clock::time_point a, PlayerCore::Clock::time_point b) {
    return std::chrono::duration_cast<milliseconds>(b - a).count();
}

// Rounds down for negative values too: -1500 and 1000 give -(2499 / 1000) = -2, where plain
// division gives -1. b must be positive.
int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

std::string text(const char* s) { return s ? std::string(s) : std::string(); }

// Independent cameras run on their own clocks: a device's frames fall at its own phase of the frame
// interval, whenever its stream was started. The phase comes from the device id, so runs repeat.
PlayerCore::Clock::time_point framePhaseStart(const std::string& iotId, PlayerCore::Clock::time_point now,
                                              PlayerCore::Clock::duration interval) {
    if (interval.count() <= 0) return now;
    uint32_t h = 2166136261u;  // FNV-1a, then a final mix so that ids differing in one digit spread out
    for (unsigned char ch : iotId) {
        h ^= ch;
        h *= 16777619u;
    }
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    const int64_t period = interval.count();
    // Scales the 32-bit hash to a value from 0 to period - 1. At 30 fps in nanoseconds the period
    // takes 25 bits, so the product fits in 64.
    const int64_t phase = int64_t((uint64_t(h) * uint64_t(period)) >> 32);
    // Time since the device's last tick. With period 40, phase 10 and now 1005, (1005 - 10) % 40 =
    // 35, so that tick was at 970. The remainder is negative when now is smaller than phase, and
    // is then moved into range.
    int64_t sinceTick = (now.time_since_epoch().count() - phase) % period;
    if (sinceTick < 0) sinceTick += period;
    return now - PlayerCore::Clock::duration(sinceTick);
}

std::string speedText(float s) {
    std::ostringstream out;
    out << s;
    return out.str();
}

}  // namespace

// The audio thread starts in the body, when the members it uses are built, and sleeps until sound
// is wanted.
PlayerCore::PlayerCore(lvsim::Kind kind, const void* handle) : kind_(kind), handle_(handle) {
    audioThread_ = std::thread([this] { audioLoop(); });
}

PlayerCore::~PlayerCore() { shutdown(); }

// Raises the counters and wakes the audio thread under m_, then joins it and stops the loop
// without the lock, since both threads need m_ to finish their work. The recorder is closed after
// that, when neither thread adds to it any more. A thread cannot join itself, so this must not run
// inside onAudioData.
void PlayerCore::shutdown() {
    std::shared_ptr<Mp4Recorder> finishing;
    {
        Lock lk(m_);
        if (quit_) return;
        quit_ = true;
        quitFlag_ = true;
        ++session_;
        ++frameGen_;
        ++mapEpoch_;
        if (viewerHeld_) {
            sim::releaseViewer(viewerId_);
            viewerHeld_ = false;
        }
        finishing = std::move(recorder_);
        audioCv_.notify_all();
    }
    if (audioThread_.joinable()) audioThread_.join();
    loop_.stop();
    if (finishing) finishing->finish();
}

// ---- registration and data sources ----

void PlayerCore::SetPlayerCallback(ILVPlayerCallback* callback, long userIndex) {
    Lock lk(m_);
    cb_ = callback;
    cbIndex_ = userIndex;
}

void PlayerCore::SetExternalRender(bool video, bool audio, ILVPlayerExternalRenderCallback* callback,
                                   long userIndex) {
    Lock lk(m_);
    renderVideo_ = video;
    renderAudio_ = audio;
    render_ = callback;
    renderIndex_ = userIndex;
    // The audio thread may be asleep because nobody took its sound, so it has to look again.
    audioCv_.notify_all();
}

void PlayerCore::SetPlayParamA(int value) {
    Lock lk(m_);
    paramA_ = value;
    calls_.push_back("SetPlayParamA(" + std::to_string(value) + ")");
}

void PlayerCore::SetPlayParamB(int value) {
    Lock lk(m_);
    paramB_ = value;
    calls_.push_back("SetPlayParamB(" + std::to_string(value) + ")");
}

int PlayerCore::SetDataSource(const char* iotId, int streamType) {
    Lock lk(m_);
    calls_.push_back("SetDataSource(" + text(iotId) + "," + std::to_string(streamType) + ")");
    if (!iotId || !*iotId) return -1;
    // Starting from an empty Source leaves nothing of an earlier card or cloud source behind. A
    // running session plays from active_ and takes no notice until the next StartPlay.
    pending_ = Source{};
    pending_.set = true;
    pending_.iotId = iotId;
    pending_.streamType = streamType;
    return 0;
}

int PlayerCore::SetSDRecordDataSource(const char* iotId, int32_t beginSec, int32_t endSec, int64_t offsetMs,
                                      int recordType) {
    Lock lk(m_);
    calls_.push_back("SetSDRecordDataSource(" + text(iotId) + "," + std::to_string(beginSec) + "," +
                     std::to_string(endSec) + "," + std::to_string(offsetMs) + "," +
                     std::to_string(recordType) + ")");
    if (!iotId || !*iotId) return -1;
    pending_ = Source{};
    pending_.set = true;
    pending_.iotId = iotId;
    pending_.beginSec = beginSec;
    pending_.endSec = endSec;
    pending_.offsetMs = std::max<int64_t>(0, offsetMs);
    pending_.recordType = recordType;
    return 0;
}

int PlayerCore::SetCloudRecordDataSource(const char* iotId, const char* fileName, int64_t offsetMs) {
    Lock lk(m_);
    calls_.push_back("SetCloudRecordDataSource(" + text(iotId) + "," + text(fileName) + "," +
                     std::to_string(offsetMs) + ")");
    if (!iotId || !*iotId || !fileName) return -1;
    pending_ = Source{};
    pending_.set = true;
    pending_.cloud = true;
    pending_.iotId = iotId;
    pending_.fileName = fileName;
    pending_.offsetMs = std::max<int64_t>(0, offsetMs);
    return 0;
}

// ---- sessions ----

uint64_t PlayerCore::resetSessionLocked(int newState, std::shared_ptr<Mp4Recorder>* finishing) {
    ++session_;
    ++frameGen_;
    ++mapEpoch_;
    state_ = newState;
    audioReady_ = false;
    if (viewerHeld_) {
        sim::releaseViewer(viewerId_);
        viewerHeld_ = false;
    }
    if (recorder_) {
        *finishing = std::move(recorder_);
        // Lets a later StopRecord still fetch the result of the file that is closed here.
        recordPendingStop_ = true;
    }
    // State 3 keeps the last picture, so AcquireYuvFrame still has one after the end.
    if (newState != 3) clearLatestFrame();
    audioCv_.notify_all();
    return session_.load();
}

// Lock order: poolMu_ is taken while m_ is held here and in produceFrame, so m_ must not be taken
// while holding poolMu_.
void PlayerCore::clearLatestFrame() {
    std::lock_guard<std::mutex> pool(poolMu_);
    latest_ = -1;
}

int PlayerCore::StartPlay() {
    std::shared_ptr<Mp4Recorder> finishing;
    int result = 0;
    {
        Lock lk(m_);
        calls_.push_back("StartPlay()");
        if (quit_ || !pending_.set) return -1;
        StartFault startFault;
        if (sim::takeStartFault(pending_.iotId, &startFault)) {
            result = startFault.result;
            // A forced failure either returns here with the running session untouched, or starts
            // as usual and hands its code back at the end.
            if (result != 0 && !startFault.callbacksFollow) return result;
        }
        // The running session ends with its state 0 before the new one reports.
        const bool ending = state_ != 0;
        const uint64_t s = resetSessionLocked(1, &finishing);
        if (ending) {
            loop_.post([this] {
                waitAudioIdle();
                callState(0);
            });
        }
        active_ = pending_;
        startWall_ = Clock::now();
        factsKnown_ = false;
        hasPendingSeek_ = false;
        lastSeekOffsetMs_ = 0;
        speed_ = 1.0f;
        paused_ = false;
        // Width 0 tells SeekTo that the first frame is still to come.
        width_ = height_ = 0;
        frameNo_ = 0;
        positionMs_ = 0;
        loop_.post([this, s] { taskStart(s); });
        ErrorFault fault;
        if (sim::takeErrorFault(active_.iotId, &fault)) {
            loop_.postAt(startWall_ + milliseconds(fault.afterMs), [this, s, fault] {
                endWithError(s, fault.code, fault.subCode, fault.message, fault.thenState);
            });
        }
    }
    if (finishing) finishing->finish();
    return result;
}

// Stopping when nothing plays returns 0 without a report. pending_ stays, so StartPlay can play
// the same source again; ClosePlay clears it.
int PlayerCore::StopPlay() {
    std::shared_ptr<Mp4Recorder> finishing;
    {
        Lock lk(m_);
        calls_.push_back("StopPlay()");
        if (quit_ || state_ == 0) return 0;
        resetSessionLocked(0, &finishing);
        // The stopped session's last report; a session started at once reports after it.
        loop_.post([this] {
            waitAudioIdle();
            callState(0);
        });
    }
    if (finishing) finishing->finish();
    return 0;
}

int PlayerCore::ClosePlay() {
    std::shared_ptr<Mp4Recorder> finishing;
    {
        Lock lk(m_);
        calls_.push_back("ClosePlay()");
        if (!quit_ && state_ != 0) {
            resetSessionLocked(0, &finishing);
            loop_.post([this] {
                waitAudioIdle();
                callState(0);
            });
        }
        pending_ = Source{};
        active_ = Source{};
        factsKnown_ = false;
    }
    if (finishing) finishing->finish();
    return 0;
}

void PlayerCore::injectError(const ErrorFault& fault) {
    Lock lk(m_);
    if (quit_) return;
    // Ties the fault to the present session; if that one ends before the delay is over,
    // endWithError does nothing.
    const uint64_t s = session_.load();
    loop_.postAt(Clock::now() + milliseconds(fault.afterMs), [this, s, fault] {
        endWithError(s, fault.code, fault.subCode, fault.message, fault.thenState);
    });
}

// Call without m_, which it takes itself. The state changes first and is reported afterwards, so
// GetPlayerState called from onError already gives newState, unless a new session has started.
void PlayerCore::endWithError(uint64_t s, int code, int subCode, const std::string& message, int newState) {
    std::shared_ptr<Mp4Recorder> finishing;
    {
        Lock lk(m_);
        if (quit_ || !sessionIs(s) || (state_ != 1 && state_ != 2)) return;
        resetSessionLocked(newState, &finishing);
    }
    if (finishing) finishing->finish();
    waitAudioIdle();
    ILVPlayerCallback* cb;
    long idx;
    {
        Lock lk(m_);
        cb = cb_;
        idx = cbIndex_;
    }
    // The session ended here: its error and last state are reported even when a new one has started
    // since; the new session's reports come after these on this thread.
    LVErrorInfo_t error{code, subCode, message};
    if (cb) cb->onError(error, idx);
    callState(newState);
}

// Takes lk locked and returns with it released, so callers return right away. The number from the
// reset lets a stop, start or seek made in the meantime suppress the reports still to come.
void PlayerCore::completeLocked(Lock& lk) {
    std::shared_ptr<Mp4Recorder> finishing;
    const uint64_t after = resetSessionLocked(3, &finishing);
    ILVPlayerCallback* cb = cb_;
    const long idx = cbIndex_;
    lk.unlock();
    if (finishing) finishing->finish();
    waitAudioIdle();
    if (sessionIs(after) && cb) cb->onVodCompletion(idx);
    if (sessionIs(after)) callState(3);
}

// Waits until onAudioData has returned, so that a state report does not overlap with sound of the
// session before it. Call it without m_ and not from the audio thread, which would wait for
// itself; quit_ ends the wait during shutdown.
void PlayerCore::waitAudioIdle() {
    Lock lk(m_);
    audioCv_.wait(lk, [this] { return !audioInCallback_ || quit_; });
}

void PlayerCore::callState(int state) {
    ILVPlayerCallback* cb;
    long idx;
    {
        Lock lk(m_);
        cb = cb_;
        idx = cbIndex_;
    }
    if (cb) cb->onPlayerStateChange(state, idx);
}

void PlayerCore::taskStart(uint64_t s) {
    if (!sessionIs(s)) return;
    callState(1);
    if (!sessionIs(s)) return;

    std::string iotId;
    Source src;
    {
        Lock lk(m_);
        src = active_;
    }
    lvsim::DeviceFacts f;
    // Runs without m_ and may hold up the loop for the whole network wait. A stop or a new start
    // changes session_ and so cuts it short.
    const FactsResult r =
        resolveFacts(src.iotId, &f, [this, s] { return quitFlag_.load() || !sessionIs(s); });
    if (!sessionIs(s)) return;
    if (r == FactsResult::Unknown) return endWithError(s, 5, 1001, "unknown device", 0);
    if (r == FactsResult::Unreachable) return endWithError(s, 6, 1005, "device cloud unreachable", 3);
    if (!f.online) return endWithError(s, 5, 1003, "device offline", 3);

    int w = f.hdWidth, h = f.hdHeight;
    std::vector<Range> ranges;
    int64_t ref = 0;
    if (!vod()) {
        if (src.streamType == 1) {
            w = f.sdWidth;
            h = f.sdHeight;
        }
    } else if (src.cloud) {
        auto it = std::find_if(f.cloudFiles.begin(), f.cloudFiles.end(),
                               [&](const lvsim::CloudFile& c) { return c.fileName == src.fileName; });
        if (it == f.cloudFiles.end()) return endWithError(s, 5, 1002, "unknown record file", 0);
        if (it->streamType == 1) {
            w = f.sdWidth;
            h = f.sdHeight;
        }
        ref = it->beginSec * 1000;
        ranges.push_back({it->beginSec * 1000, it->endSec * 1000});
    } else {
        ref = src.beginSec * 1000;
        const int64_t end = src.endSec * 1000;
        std::vector<lvsim::CardSegment> segs = f.cardSegments;
        std::sort(segs.begin(), segs.end(), [](const lvsim::CardSegment& a, const lvsim::CardSegment& b) {
            return a.beginSec < b.beginSec;
        });
        // Clips each segment to the requested window and joins those that touch or overlap; thanks
        // to the sorting, comparing with the last range is enough. For a window of 100 to 200 s,
        // segments 90-120, 120-150 and 170-230 become ranges 100-150 and 170-200, kept in ms.
        for (const auto& seg : segs) {
            const int64_t b = std::max(seg.beginSec * 1000, ref);
            const int64_t e = std::min(seg.endSec * 1000, end);
            if (e <= b) continue;
            if (!ranges.empty() && b <= ranges.back().endMs) {
                ranges.back().endMs = std::max(ranges.back().endMs, e);
            } else {
                ranges.push_back({b, e});
            }
        }
        if (ranges.empty()) return endWithError(s, 5, 1006, "no recordings in range", 0);
    }
    // The slot is taken before m_ is locked again, so a session that ended in between has to give
    // it back below. Otherwise viewerHeld_ records it, and resetSessionLocked or shutdown releases
    // it.
    if (!vod() && f.viewerLimit > 0 && !sim::acquireViewer(src.iotId, f.viewerLimit)) {
        return endWithError(s, 5, 1004, "viewer limit reached", 3);
    }
    const bool counted = !vod() && f.viewerLimit > 0;

    Lock lk(m_);
    if (!sessionIs(s) || quit_) {
        if (counted) sim::releaseViewer(src.iotId);
        return;
    }
    if (counted) {
        viewerHeld_ = true;
        viewerId_ = src.iotId;
    }
    facts_ = f;
    factsKnown_ = true;
    // Facts set in code do not pass through Reader, so the sides are made even here too.
    streamW_ = w & ~1;
    streamH_ = h & ~1;
    // At 25 fps this is 40 ms; at 30 fps it is 33.33 ms, cut to whole clock ticks.
    interval_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / f.fps));
    look_ = deviceLook(src.iotId);
    tone_.setup(look_.toneHz, f.audioRate, f.audioBits, f.audioChannels);
    ranges_ = ranges;
    refMs_ = ref;
    startPosMs_ = ref + src.offsetMs;
    // A seek made while connecting replaces the source's own offset. Its raw value can be
    // converted now that the facts are known: 90 becomes 90000 ms unless the device seeks in ms.
    if (vod() && hasPendingSeek_) {
        hasPendingSeek_ = false;
        lastSeekOffsetMs_ = seekInMsLocked() ? pendingSeek_ : int64_t(pendingSeek_) * 1000;
        lastSeekOffsetMs_ = std::max<int64_t>(0, lastSeekOffsetMs_);
        startPosMs_ = ref + lastSeekOffsetMs_;
    }
    // The delay counts from StartPlay, so the time spent on the lookup is part of it.
    const auto due = std::max(Clock::now(), startWall_ + milliseconds(f.firstFrameDelayMs));
    loop_.postAt(due, [this, s] { taskFirstFrame(s); });
}

void PlayerCore::taskFirstFrame(uint64_t s) {
    Lock lk(m_);
    if (quit_ || !sessionIs(s) || state_ != 1) return;
    const auto now = Clock::now();
    if (vod()) {
        posBaseMs_ = startPosMs_;
        wallBase_ = now;
        int64_t pos = posBaseMs_;
        // No recording at or after the start position: the session completes without a frame.
        if (!placeLocked(&pos, now)) return completeLocked(lk);
    }
    width_ = streamW_;
    height_ = streamH_;
    state_ = 2;
    const uint64_t gen = ++frameGen_;
    ++mapEpoch_;
    // The first frame comes at once; the following ones on the device's own frame clock.
    t0_ = framePhaseStart(active_.iotId, now, interval_);
    int64_t ts, mediaSeconds;
    stampLocked(now, &ts, &mediaSeconds);
    const bool ok = produceFrame(lk, gen, mediaSeconds, now);
    ILVPlayerCallback* cb = cb_;
    const long idx = cbIndex_;
    ILVPlayerExternalRenderCallback* render = renderAudio_ ? render_ : nullptr;
    const long ridx = renderIndex_;
    const int w = width_, h = height_;
    const int bits = facts_.audioBits, rate = facts_.audioRate, channels = facts_.audioChannels;
    const int firstMs = static_cast<int>(msBetween(startWall_, now));
    lk.unlock();

    if (cb) cb->onVideoSizeChanged(w, h, idx);
    // The client may stop or restart from inside a callback, so the session is checked before the
    // next one goes out.
    if (!sessionIs(s)) return;
    if (render) render->onAudioHeader(bits, rate, channels, ridx);
    if (!sessionIs(s)) return;
    callState(2);
    if (!sessionIs(s)) return;
    if (cb) cb->onRenderedFirstFrame(firstMs, idx);

    lk.lock();
    if (!sessionIs(s) || !genIs(gen) || quit_) return;
    // Set after onAudioHeader has returned, so sound cannot reach the client ahead of its format.
    audioReady_ = true;
    audioCv_.notify_all();
    // t0_ is the device's last tick, so frame 1 may follow sooner than one interval: with 40 ms
    // and a tick 30 ms ago, it is due after 10 ms.
    loop_.postAt(t0_ + interval_, [this, gen] { taskFrame(gen, 1); });
    lk.unlock();
    if (ok) deliverFrame(gen, ts);
}

// Lands a seek once its delay is over. A newer seek or a stop has changed frameGen_, so of several
// quick seeks the last one lands. One frame is drawn even while paused, which shows the picture at
// the target.
void PlayerCore::taskSeekDone(uint64_t gen, int64_t target) {
    Lock lk(m_);
    if (quit_ || !genIs(gen) || state_ != 1) return;
    const auto now = Clock::now();
    posBaseMs_ = target;
    wallBase_ = now;
    int64_t pos = target;
    if (!placeLocked(&pos, now)) return completeLocked(lk);
    state_ = 2;
    ++mapEpoch_;
    audioCv_.notify_all();
    t0_ = now;
    int64_t ts, mediaSeconds;
    stampLocked(now, &ts, &mediaSeconds);
    const bool ok = produceFrame(lk, gen, mediaSeconds, now);
    lk.unlock();
    if (!genIs(gen)) return;
    callState(2);
    lk.lock();
    if (!genIs(gen) || quit_) return;
    loop_.postAt(t0_ + interval_, [this, gen] { taskFrame(gen, 1); });
    lk.unlock();
    if (ok) deliverFrame(gen, ts);
}

void PlayerCore::taskFrame(uint64_t gen, int64_t tick) {
    Lock lk(m_);
    if (quit_ || !genIs(gen) || state_ != 2 || paused_) return;
    const auto now = Clock::now();
    // Late (a slow callback): skip the missed ticks instead of drifting.
    const int64_t current = (now - t0_) / interval_;
    // With a 40 ms interval, tick 5 is due at 200 ms. If it runs at 290 ms, current is 7: two
    // frames count as skipped, frameNo_ moves on by 2, and the next frame is due at 8 * 40 = 320
    // ms.
    if (current > tick) {
        framesSkipped_ += current - tick;
        frameNo_ += current - tick;
        tick = current;
    }
    if (vod()) {
        int64_t pos = positionLocked(now);
        if (!placeLocked(&pos, now)) return completeLocked(lk);
    }
    int64_t ts, mediaSeconds;
    stampLocked(now, &ts, &mediaSeconds);
    const bool ok = produceFrame(lk, gen, mediaSeconds, now);
    // A frame that found no free buffer does not end the chain; a changed generation does.
    if (!genIs(gen) || quit_) return;
    loop_.postAt(t0_ + (tick + 1) * interval_, [this, gen, tick] { taskFrame(gen, tick + 1); });
    lk.unlock();
    if (ok) deliverFrame(gen, ts);
}

// Picks up the render callback under m_ and calls it after the release, so it may use the player's
// own methods, such as AcquireYuvFrame.
void PlayerCore::deliverFrame(uint64_t gen, int64_t ts) {
    ILVPlayerExternalRenderCallback* render;
    long ridx;
    int w, h;
    {
        Lock lk(m_);
        if (!genIs(gen) || quit_) return;
        render = renderVideo_ ? render_ : nullptr;
        if (render) ++framesDelivered_;
        ridx = renderIndex_;
        w = width_;
        h = height_;
    }
    if (render) render->onVideoFrameUpdate(w, h, ts, ridx);
}

// ---- media clock ----

int64_t PlayerCore::positionLocked(Clock::time_point now) const {
    if (paused_) return posBaseMs_;
    // At speed 2, 500 ms of wall time move the position by 1000 ms.
    const double elapsed = std::chrono::duration<double, std::milli>(now - wallBase_).count() * speed_;
    return posBaseMs_ + static_cast<int64_t>(std::floor(elapsed));
}

// Call before changing speed_ or paused_: positionLocked applies the present speed to the whole
// time since wallBase_, so without this the past stretch would be counted again at the new speed.
void PlayerCore::rebaseLocked(Clock::time_point now) {
    posBaseMs_ = positionLocked(now);
    wallBase_ = now;
}

// Expects ranges_ sorted and without overlap, and treats endMs as outside the range. With ranges
// 100-150 and 170-200 s, 155 jumps to 170 and moves the clock base there; 200 returns false, which
// makes the callers complete the session.
bool PlayerCore::placeLocked(int64_t* pos, Clock::time_point now) {
    for (const Range& r : ranges_) {
        if (*pos < r.endMs) {
            if (*pos < r.beginMs) {
                // A gap between recordings: jump to the next one.
                *pos = r.beginMs;
                posBaseMs_ = r.beginMs;
                wallBase_ = now;
                ++mapEpoch_;
                audioCv_.notify_all();
            }
            positionMs_ = *pos;
            return true;
        }
    }
    return false;
}

// With refMs_ 1000000 and a seek to 30 s, position 1030000 gives 30000 for cloud files and for
// playback version 3 or above; other card playback counts from the seek and gives 0.
int64_t PlayerCore::tsForLocked(int64_t pos) const {
    if (active_.cloud || facts_.playbackVersion >= 3) return pos - refMs_;
    return pos - refMs_ - lastSeekOffsetMs_;
}

// Recordings use positionMs_, so placeLocked has to run first. mediaSeconds is the recorded time
// there and the system clock for live play; it goes into the frame's block code.
void PlayerCore::stampLocked(Clock::time_point now, int64_t* ts, int64_t* mediaSeconds) {
    if (vod()) {
        *ts = tsForLocked(positionMs_);
        *mediaSeconds = floorDiv(positionMs_, 1000);
    } else {
        *ts = msBetween(startWall_, now);
        *mediaSeconds = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    }
}

// ---- frames ----

void PlayerCore::ensureTemplate(int w, int h) {
    // Works without m_, because the frame tasks and taskStart, where look_ is set, share the loop
    // thread. A new templateId_ makes each buffer copy the template again before its next use.
    if (templateW_ == w && templateH_ == h && templateKey_ == look_.key && !template_.empty()) return;
    template_ = makeFrameTemplate(w, h, look_);
    templateW_ = w;
    templateH_ = h;
    templateKey_ = look_.key;
    ++templateId_;
}

// Enters and returns with lk held but releases it while drawing and recording, so callers must
// check the generation again. Returns false when no buffer is free or the generation has changed.
// The frame number is used up in either case, leaving a gap in the stamped numbers.
bool PlayerCore::produceFrame(Lock& lk, uint64_t gen, int64_t mediaSeconds, Clock::time_point now) {
    const int w = width_, h = height_;
    const int64_t frameNo = frameNo_++;
    // The copied pointer keeps the recorder alive if StopRecord takes it away while m_ is
    // released.
    std::shared_ptr<Mp4Recorder> rec = recorder_;
    lk.unlock();

    ensureTemplate(w, h);
    int idx = -1;
    {
        std::lock_guard<std::mutex> pool(poolMu_);
        for (int i = 0; i < static_cast<int>(bufs_.size()); ++i) {
            // The latest frame may be acquired while this one is drawn, and pinned ones are being
            // read, so neither may be overwritten.
            if (i != latest_ && bufs_[i].pins == 0 && !bufs_[i].writing) {
                idx = i;
                bufs_[i].writing = true;
                break;
            }
        }
    }
    if (idx < 0) {
        lk.lock();
        ++framesSkipped_;
        return false;
    }
    Buffer& b = bufs_[idx];
    // Copies the full picture when the buffer holds another template; otherwise redrawing the
    // block code is enough.
    if (b.templateId != templateId_ || b.w != w || b.h != h) {
        b.data.assign(template_.begin(), template_.end());
        b.templateId = templateId_;
        b.w = w;
        b.h = h;
    }
    stampBlockCode(b.data.data(), w, h, makeBlockCode(frameNo, mediaSeconds));
    if (rec) rec->addVideo(b.data.data(), now);

    lk.lock();
    std::lock_guard<std::mutex> pool(poolMu_);
    b.writing = false;
    if (!genIs(gen) || quit_) return false;
    latest_ = idx;
    return true;
}

// One frame is held at a time: a new call first gives up the previous one, even if there is no new
// frame. The data stays unchanged until then or until ReleaseYuvFrame, because produceFrame passes
// over pinned buffers.
int PlayerCore::AcquireYuvFrame(LVYuvFrame_t* frame, int) {
    if (!frame) return -1;
    std::lock_guard<std::mutex> pool(poolMu_);
    if (acquired_ >= 0) {
        --bufs_[acquired_].pins;
        acquired_ = -1;
    }
    if (latest_ < 0) {
        frame->data = nullptr;
        return -1;
    }
    Buffer& b = bufs_[latest_];
    ++b.pins;
    acquired_ = latest_;
    frame->width = b.w;
    frame->height = b.h;
    frame->data = b.data.data();
    return 0;
}

void PlayerCore::ReleaseYuvFrame() {
    std::lock_guard<std::mutex> pool(poolMu_);
    if (acquired_ >= 0) {
        --bufs_[acquired_].pins;
        acquired_ = -1;
    }
}

// ---- sound ----

bool PlayerCore::audioWantedLocked() const {
    // Sound flows at normal speed alone, and when a render callback or a recorder is there to take
    // it.
    return state_ == 2 && audioReady_ && !paused_ && speed_ == 1.0f &&
           ((render_ && renderAudio_) || recorder_ != nullptr);
}

// The outer loop fixes a time base; the inner one sends 20 ms blocks counted from it until a
// pause, seek, speed change, gap or new session makes that base stale.
void PlayerCore::audioLoop() {
    Lock lk(m_);
    std::vector<uint8_t> block;
    while (!quit_) {
        if (!audioWantedLocked()) {
            audioCv_.wait(lk);
            continue;
        }
        const uint64_t epoch = mapEpoch_;
        const uint64_t session = session_.load();
        const auto a0 = Clock::now();
        const int rate = facts_.audioRate;
        const int blockSamples = rate / 50;
        const int blockBytes = blockSamples * tone_.bytesPerSample();
        block.resize(blockBytes);
        const int64_t baseMs = vod() ? positionLocked(a0) : msBetween(startWall_, a0);
        // Picks up the tone at the matching sample after a new base: 1500 ms at 8000 Hz is sample
        // 12000.
        const int64_t firstSample = baseMs * rate / 1000;
        for (int64_t k = 0; !quit_ && audioWantedLocked() && epoch == mapEpoch_ && sessionIs(session);) {
            const auto due = a0 + k * milliseconds(20);
            const auto now = Clock::now();
            if (now < due) {
                audioCv_.wait_until(lk, due);
                continue;
            }
            // Late after a blocking callback: drop the missed blocks, keep the schedule.
            const int64_t late = (now - due) / milliseconds(20);
            // A delay below two blocks is made up by sending at once. Due at 100 ms and now 165
            // gives 65 / 20 = 3, so three blocks are dropped and counted.
            if (late >= 2) {
                audioDropped_ += late;
                k += late;
                continue;
            }
            tone_.fill(block.data(), firstSample + k * blockSamples, blockSamples);
            const int64_t ts = vod() ? tsForLocked(baseMs + k * 20) : baseMs + k * 20;
            ILVPlayerExternalRenderCallback* render = renderAudio_ ? render_ : nullptr;
            const long ridx = renderIndex_;
            std::shared_ptr<Mp4Recorder> rec = recorder_;
            // Set before m_ is released, so waitAudioIdle cannot miss a running callback.
            audioInCallback_ = true;
            lk.unlock();
            if (render) render->onAudioData(block.data(), blockBytes, ts, ridx);
            if (rec) rec->addAudio(block.data(), blockBytes, due);
            lk.lock();
            audioInCallback_ = false;
            if (render) audioBytes_ += blockBytes;
            audioCv_.notify_all();
            ++k;
        }
    }
}

// ---- recording player controls ----

int PlayerCore::PausePlay() {
    Lock lk(m_);
    calls_.push_back("PausePlay()");
    if (!vod() || state_ == 0) return -1;
    if (paused_) return 0;
    rebaseLocked(Clock::now());
    paused_ = true;
    ++mapEpoch_;
    audioCv_.notify_all();
    return 0;
}

int PlayerCore::ResumePlay() {
    Lock lk(m_);
    calls_.push_back("ResumePlay()");
    if (!vod() || state_ == 0) return -1;
    if (!paused_) return 0;
    const auto now = Clock::now();
    paused_ = false;
    wallBase_ = now;
    ++mapEpoch_;
    audioCv_.notify_all();
    if (state_ == 2) {
        // The new generation retires a frame task still queued from before the pause; otherwise
        // two chains would run side by side. While a seek is under way, taskSeekDone starts the
        // frames instead.
        const uint64_t gen = ++frameGen_;
        t0_ = now;
        loop_.post([this, gen] { taskFrame(gen, 0); });
    }
    return 0;
}

int PlayerCore::SetPlaySpeed(float speed) {
    Lock lk(m_);
    calls_.push_back("SetPlaySpeed(" + speedText(speed) + ")");
    // Written as a negated range so that NaN, which fails both comparisons, is refused. StartPlay
    // sets the speed back to 1.
    if (!vod() || !(speed >= 0.125f && speed <= 16.0f)) return -1;
    // A card source plays at 1x to 8x.
    if (active_.set && !active_.cloud && !(speed >= 1.0f && speed <= 8.0f)) return -1;
    rebaseLocked(Clock::now());
    speed_ = speed;
    ++mapEpoch_;
    audioCv_.notify_all();
    return 0;
}

// Acts by phase: without facts the raw value is stored for taskStart, before the first frame
// startPosMs_ is moved, and later on the player goes to state 1 until taskSeekDone. Refused calls
// are logged as well.
int PlayerCore::SeekTo(int value) {
    Lock lk(m_);
    calls_.push_back("SeekTo(" + std::to_string(value) + ")");
    seeks_.push_back(value);
    if (!vod() || quit_ || state_ == 0 || !active_.set) return -1;
    if (!factsKnown_) {
        // Still connecting: the first frame starts there.
        hasPendingSeek_ = true;
        pendingSeek_ = value;
        return 0;
    }
    const int64_t offset = std::max<int64_t>(0, seekInMsLocked() ? value : int64_t(value) * 1000);
    lastSeekOffsetMs_ = offset;
    const int64_t target = refMs_ + offset;
    if (state_ == 1 && width_ == 0) {
        // Before the first frame: it starts at the target.
        startPosMs_ = target;
        return 0;
    }
    const bool report = state_ != 1;  // a seek during a seek stays in buffering
    if (state_ == 3) ++session_;      // an ended source plays on from the target
    state_ = 1;
    const uint64_t gen = ++frameGen_;
    ++mapEpoch_;
    audioCv_.notify_all();
    if (report) {
        loop_.post([this, gen] {
            if (genIs(gen)) callState(1);
        });
    }
    loop_.postAt(Clock::now() + milliseconds(facts_.seekDelayMs),
                 [this, gen, target] { taskSeekDone(gen, target); });
    return 0;
}

int PlayerCore::GetPlayerState() {
    Lock lk(m_);
    return state_;
}

// ---- getters ----

int PlayerCore::GetVideoWidth() {
    Lock lk(m_);
    return width_;
}

int PlayerCore::GetVideoHeight() {
    Lock lk(m_);
    return height_;
}

std::string PlayerCore::GetStatisticsInfo() {
    Lock lk(m_);
    const int fps = factsKnown_ ? facts_.fps : 0;
    std::ostringstream out;
    // bytes is worked out from the current size, not counted: at 640 x 360 each frame is 640 * 360
    // * 3 / 2 = 345600 bytes.
    out << "{\"fps\":" << fps << ",\"frames\":" << framesDelivered_ << ",\"skipped\":" << framesSkipped_
        << ",\"bytes\":" << framesDelivered_ * (int64_t(width_) * height_ * 3 / 2)
        << ",\"audioBytes\":" << audioBytes_ << ",\"width\":" << width_ << ",\"height\":" << height_ << "}";
    return out.str();
}

int PlayerCore::GetStreamConnectType() {
    Lock lk(m_);
    return state_ == 2 && factsKnown_ ? facts_.connectType : -1;
}

int PlayerCore::GetDecoderType() {
    Lock lk(m_);
    return factsKnown_ ? facts_.decoderType : 1;
}

// ---- capture ----

int PlayerCore::SnapShot(const char* jpgPath, int) {
    int forced;
    {
        Lock lk(m_);
        calls_.push_back("SnapShot(" + text(jpgPath) + ")");
        if (state_ != 2) return -1;
        forced = sim::snapshotResult(active_.iotId);
    }
    if (!jpgPath || !*jpgPath) return -2;
    int idx;
    {
        std::lock_guard<std::mutex> pool(poolMu_);
        idx = latest_;
        if (idx < 0) return -1;
        ++bufs_[idx].pins;
    }
    const Buffer& b = bufs_[idx];
    const int result = forced != 0 ? forced : writeJpeg(b.data.data(), b.w, b.h, jpgPath);
    std::lock_guard<std::mutex> pool(poolMu_);
    --bufs_[idx].pins;
    return result;
}

// The file is opened with m_ released, so the session can end or another recording can begin
// meanwhile; both are checked before recorder_ is set, and if so the new file is closed again.
// Returns -1 when not playing, -2 when already recording, -3 without a path or when opening fails.
int PlayerCore::StartRecord(const char* mp4Path) {
    uint64_t s;
    int w, h, fps;
    AudioFormat audio;
    {
        Lock lk(m_);
        calls_.push_back("StartRecord(" + text(mp4Path) + ")");
        if (state_ != 2) return -1;
        if (recorder_) return -2;
        int startResult, stopResult;
        sim::recordResults(active_.iotId, &startResult, &stopResult);
        if (startResult != 0) return startResult;
        s = session_.load();
        w = width_;
        h = height_;
        fps = facts_.fps;
        audio = AudioFormat{facts_.audioBits, facts_.audioRate, facts_.audioChannels};
    }
    if (!mp4Path || !*mp4Path) return -3;
    std::shared_ptr<Mp4Recorder> rec = Mp4Recorder::open(mp4Path, w, h, fps, audio);
    if (!rec) return -3;
    Lock lk(m_);
    if (!sessionIs(s) || state_ != 2 || recorder_) {
        const int result = recorder_ ? -2 : -1;
        lk.unlock();
        rec->finish();
        return result;
    }
    recorder_ = rec;
    // Kept after the recording ends, for GetRecordTime and a late StopRecord.
    lastRecorder_ = rec;
    recordPendingStop_ = false;
    audioCv_.notify_all();
    return 0;
}

int PlayerCore::StopRecord() {
    std::shared_ptr<Mp4Recorder> rec;
    int forced, unused;
    {
        Lock lk(m_);
        calls_.push_back("StopRecord()");
        sim::recordResults(active_.iotId, &unused, &forced);
        if (recorder_) {
            rec = std::move(recorder_);
        } else if (recordPendingStop_ && lastRecorder_) {
            // finish() is then called a second time on the same recorder and has to allow that.
            rec = lastRecorder_;  // finished when its stream ended
        } else {
            return -1;
        }
        recordPendingStop_ = false;
    }
    const int result = rec->finish();
    return forced != 0 ? forced : result;
}

long PlayerCore::GetRecordTime() {
    Lock lk(m_);
    if (recorder_) return recorder_->mediaMs();
    return lastRecorder_ ? lastRecorder_->mediaMs() : 0;
}

// ---- inspection ----

void PlayerCore::entry(lvsim::ObjectEntry* out) {
    Lock lk(m_);
    out->kind = kind_;
    out->userIndex = cbIndex_;
    out->iotId = active_.set ? active_.iotId : pending_.iotId;
}

bool PlayerCore::player(lvsim::PlayerInfo* out) {
    Lock lk(m_);
    // Before the first StartPlay, and after ClosePlay, the pending source is shown.
    const Source& src = active_.set ? active_ : pending_;
    out->kind = kind_;
    out->userIndex = cbIndex_;
    out->calls = calls_.vector();
    out->iotId = src.iotId;
    out->streamType = src.streamType;
    out->fileName = src.fileName;
    out->beginSec = src.beginSec;
    out->endSec = src.endSec;
    out->offsetMs = src.offsetMs;
    out->recordType = src.recordType;
    out->seeks = seeks_.vector();
    out->speed = speed_;
    out->paused = paused_;
    out->playParamA = paramA_;
    out->playParamB = paramB_;
    out->state = state_;
    out->width = width_;
    out->height = height_;
    out->framesDelivered = framesDelivered_;
    out->audioBytesDelivered = audioBytes_;
    out->audioBlocksDropped = audioDropped_;
    // Outside state 2 the last placed position is given instead of the running clock; live play
    // reports 0.
    out->positionMs = vod() ? (state_ == 2 ? positionLocked(Clock::now()) : positionMs_) : 0;
    out->recording = recorder_ != nullptr;
    return true;
}

}  // namespace lvmedia

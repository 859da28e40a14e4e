// Snapshot JPEG and local MP4 recording through FFmpeg.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVFrame;
struct AVPacket;

namespace lvmedia {

// A JPEG of one I420 frame (limited range) at path, overwriting. 0, -2 cannot open, -3 encode error.
int writeJpeg(const uint8_t* i420, int w, int h, const std::string& path);

struct AudioFormat {
    int bits = 16;
    int rate = 8000;
    int channels = 1;
};

// MP4 with MPEG-4 Part 2 video and AAC sound. Thread-safe: video and sound come from different threads.
class Mp4Recorder {
public:
    using Clock = std::chrono::steady_clock;

    // nullptr when the file cannot be opened or the encoders fail.
    static std::shared_ptr<Mp4Recorder> open(const std::string& path, int w, int h, int fps,
                                             const AudioFormat& audio);
    ~Mp4Recorder();

    void addVideo(const uint8_t* i420, Clock::time_point when);
    void addAudio(const uint8_t* pcm, int length, Clock::time_point when);
    // Flushes the encoders, writes the trailer and closes the file. 0, or -2 on a write error. Once.
    int finish();
    // Milliseconds of video written.
    long mediaMs() const { return mediaMs_.load(); }

private:
    Mp4Recorder() = default;
    bool setUp(const std::string& path, int w, int h, int fps, const AudioFormat& audio);
    bool encode(AVCodecContext* ctx, AVStream* stream, AVFrame* frame);
    void encodeAudioFrames(bool all);
    void release();

    std::mutex mu_;
    AVFormatContext* fmt_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
    AVFrame* videoFrame_ = nullptr;
    AVFrame* audioFrame_ = nullptr;
    AVPacket* packet_ = nullptr;
    bool headerWritten_ = false;
    bool finished_ = false;
    bool failed_ = false;
    int w_ = 0, h_ = 0, fps_ = 15;
    AudioFormat audioFormat_;
    Clock::time_point start_;
    int64_t lastVideoPts_ = -1;
    std::vector<float> pendingSamples_;  // mono-interleaved per channel, waiting for a full AAC frame
    int64_t audioSamplesQueued_ = 0;     // samples handed to the encoder or pending, per channel
    std::atomic<long> mediaMs_{0};
};

}  // namespace lvmedia

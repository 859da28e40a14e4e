/*
 * Turns raw I420 pictures and PCM sound into files through FFmpeg, as single JPEG snapshots or
 * running MP4 recordings. A snapshot is done within one call. A recording starts with open(),
 * which prepares the encoders and writes the file header, then takes pictures and sound stamped
 * with the caller's clock, and ends with finish(). The first picture sets the time origin for both
 * tracks, so sound that comes before it is dropped. One mutex keeps the video and audio callers
 * apart, and after a failure further input is ignored and finish() returns -2.
 */
#include "Encoders.h"

#include <cstdio>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
}

namespace lvmedia {
namespace {

// The FFmpeg log level is global to the process, so one call is enough however many files are
// written.
void quietFfmpeg() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

// Limited-range (16..235 / 16..240) to full-range bytes, as JPEG expects.
struct RangeLut {
    uint8_t luma[256];
    uint8_t chroma[256];
    RangeLut() {
        for (int i = 0; i < 256; ++i) {
            // Stretches the 219 luma steps to 255: 16 gives 0, 126 gives 128 and 235 gives 255.
            // Values outside 16..235 are clamped, since the cast to a byte would not do that.
            const double y = (i - 16) * 255.0 / 219.0;
            const double c = (i - 128) * 255.0 / 224.0 + 128.0;
            luma[i] = static_cast<uint8_t>(y < 0 ? 0 : y > 255 ? 255 : y + 0.5);
            chroma[i] = static_cast<uint8_t>(c < 0 ? 0 : c > 255 ? 255 : c + 0.5);
        }
    }
};

// The source rows are packed at exactly w bytes, while FFmpeg may pad its rows, so the copy goes
// row by row. A null lut copies the bytes unchanged.
void copyPlane(uint8_t* dst, int dstStride, const uint8_t* src, int w, int h, const uint8_t* lut) {
    for (int row = 0; row < h; ++row) {
        uint8_t* d = dst + static_cast<size_t>(row) * dstStride;
        const uint8_t* s = src + static_cast<size_t>(row) * w;
        if (lut) {
            for (int x = 0; x < w; ++x) d[x] = lut[s[x]];
        } else {
            std::memcpy(d, s, w);
        }
    }
}

void fillFrame(AVFrame* frame, const uint8_t* i420, int w, int h, const RangeLut* lut) {
    const uint8_t* y = i420;
    const uint8_t* u = y + static_cast<size_t>(w) * h;
    // U takes a quarter of the luma size, so V starts at 5/4 of it: for 640x360, U is at 230400
    // and V at 288000.
    const uint8_t* v = y + static_cast<size_t>(w) * h * 5 / 4;
    copyPlane(frame->data[0], frame->linesize[0], y, w, h, lut ? lut->luma : nullptr);
    copyPlane(frame->data[1], frame->linesize[1], u, w / 2, h / 2, lut ? lut->chroma : nullptr);
    copyPlane(frame->data[2], frame->linesize[2], v, w / 2, h / 2, lut ? lut->chroma : nullptr);
}

}  // namespace

int writeJpeg(const uint8_t* i420, int w, int h, const std::string& path) {
    quietFfmpeg();
    static const RangeLut lut;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!codec) return -3;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    int result = -3;
    if (ctx && frame && packet) {
        ctx->width = w;
        ctx->height = h;
        ctx->pix_fmt = AV_PIX_FMT_YUVJ420P;
        ctx->color_range = AVCOL_RANGE_JPEG;
        ctx->time_base = AVRational{1, 25};
        // Fixed quantiser instead of a target bit rate; the quality is given here and again on the
        // frame itself.
        ctx->flags |= AV_CODEC_FLAG_QSCALE;
        ctx->global_quality = FF_QP2LAMBDA * 3;
        frame->format = AV_PIX_FMT_YUVJ420P;
        frame->width = w;
        frame->height = h;
        if (avcodec_open2(ctx, codec, nullptr) >= 0 && av_frame_get_buffer(frame, 0) >= 0) {
            fillFrame(frame, i420, w, h, &lut);
            frame->pts = 0;
            frame->quality = ctx->global_quality;
            // An MJPEG packet is a complete JPEG image, so its bytes go to the file with no
            // container around them.
            if (avcodec_send_frame(ctx, frame) >= 0 && avcodec_receive_packet(ctx, packet) >= 0) {
                FILE* f = std::fopen(path.c_str(), "wb");
                if (!f) {
                    result = -2;
                } else {
                    const bool written =
                        std::fwrite(packet->data, 1, packet->size, f) == static_cast<size_t>(packet->size);
                    // fclose comes first in the condition so that the file is closed even after a
                    // short write. It also flushes buffered data, so its failure counts as a write
                    // error.
                    result = (std::fclose(f) == 0 && written) ? 0 : -2;
                }
            }
        }
    }
    // Reached on success and failure alike; these functions accept null, so a failed allocation
    // needs no case of its own.
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return result;
}

std::shared_ptr<Mp4Recorder> Mp4Recorder::open(const std::string& path, int w, int h, int fps,
                                               const AudioFormat& audio) {
    quietFfmpeg();
    std::shared_ptr<Mp4Recorder> rec(new Mp4Recorder);
    if (!rec->setUp(path, w, h, fps, audio)) {
        rec->release();
        return nullptr;
    }
    return rec;
}

Mp4Recorder::~Mp4Recorder() {
    finish();
    release();
}

// Builds the recorder in the order FFmpeg demands: both streams and their codec parameters must
// exist before the header is written. Returns false at the first failure and leaves the cleanup to
// open().
bool Mp4Recorder::setUp(const std::string& path, int w, int h, int fps, const AudioFormat& audio) {
    w_ = w;
    h_ = h;
    fps_ = fps > 0 ? fps : 15;
    audioFormat_ = audio;
    if (avformat_alloc_output_context2(&fmt_, nullptr, "mp4", path.c_str()) < 0 || !fmt_) return false;
    // MP4 keeps codec setup data in the file header rather than in the packets, and the encoders
    // must be told so before they are opened.
    const bool globalHeader = fmt_->oformat->flags & AVFMT_GLOBALHEADER;

    const AVCodec* vcodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!vcodec) return false;
    videoStream_ = avformat_new_stream(fmt_, nullptr);
    video_ = avcodec_alloc_context3(vcodec);
    if (!videoStream_ || !video_) return false;
    video_->width = w;
    video_->height = h;
    video_->time_base = AVRational{1, fps_};
    video_->framerate = AVRational{fps_, 1};
    video_->pix_fmt = AV_PIX_FMT_YUV420P;
    video_->gop_size = fps_;
    // Without B-frames the packets leave the encoder in the order the pictures went in.
    video_->max_b_frames = 0;
    video_->flags |= AV_CODEC_FLAG_QSCALE;
    video_->global_quality = FF_QP2LAMBDA * 3;
    if (globalHeader) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(video_, vcodec, nullptr) < 0) return false;
    if (avcodec_parameters_from_context(videoStream_->codecpar, video_) < 0) return false;
    videoStream_->time_base = video_->time_base;

    const AVCodec* acodec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (acodec && audio.rate > 0 && audio.channels > 0) {
        audio_ = avcodec_alloc_context3(acodec);
        audio_->sample_fmt = AV_SAMPLE_FMT_FLTP;
        audio_->sample_rate = audio.rate;
        av_channel_layout_default(&audio_->ch_layout, audio.channels);
        audio_->bit_rate = 32000 * audio.channels;
        audio_->time_base = AVRational{1, audio.rate};
        if (globalHeader) audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        // Sound is optional: if the AAC encoder does not open, audio_ goes back to null,
        // addAudio() ignores its input and the recording has video only.
        if (avcodec_open2(audio_, acodec, nullptr) < 0) {
            avcodec_free_context(&audio_);
        } else {
            audioStream_ = avformat_new_stream(fmt_, nullptr);
            if (!audioStream_ || avcodec_parameters_from_context(audioStream_->codecpar, audio_) < 0)
                return false;
            audioStream_->time_base = audio_->time_base;
        }
    }

    if (avio_open(&fmt_->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    if (avformat_write_header(fmt_, nullptr) < 0) return false;
    headerWritten_ = true;

    packet_ = av_packet_alloc();
    videoFrame_ = av_frame_alloc();
    if (!packet_ || !videoFrame_) return false;
    videoFrame_->format = AV_PIX_FMT_YUV420P;
    videoFrame_->width = w;
    videoFrame_->height = h;
    if (av_frame_get_buffer(videoFrame_, 0) < 0) return false;
    if (audio_) {
        audioFrame_ = av_frame_alloc();
        if (!audioFrame_) return false;
        audioFrame_->format = AV_SAMPLE_FMT_FLTP;
        // The AAC encoder takes blocks of a fixed sample count, so this frame size decides how
        // much sound encodeAudioFrames() must collect first.
        audioFrame_->nb_samples = audio_->frame_size > 0 ? audio_->frame_size : 1024;
        audioFrame_->sample_rate = audio.rate;
        av_channel_layout_copy(&audioFrame_->ch_layout, &audio_->ch_layout);
        if (av_frame_get_buffer(audioFrame_, 0) < 0) return false;
    }
    return true;
}

void Mp4Recorder::release() {
    if (fmt_ && fmt_->pb) avio_closep(&fmt_->pb);
    av_frame_free(&videoFrame_);
    av_frame_free(&audioFrame_);
    av_packet_free(&packet_);
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    // Unlike the free calls above, this one takes the pointer by value and cannot clear it, hence
    // the assignment that follows.
    avformat_free_context(fmt_);
    fmt_ = nullptr;
}

// Sends one frame and writes every packet that is ready. A null frame puts the encoder into
// draining, which only finish() does. The caller holds mu_, because packet_ and fmt_ are shared by
// both tracks.
bool Mp4Recorder::encode(AVCodecContext* ctx, AVStream* stream, AVFrame* frame) {
    if (avcodec_send_frame(ctx, frame) < 0) {
        failed_ = true;
        return false;
    }
    for (;;) {
        const int r = avcodec_receive_packet(ctx, packet_);
        // EAGAIN means the encoder wants more input, EOF that it is drained; both are normal ends.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) {
            failed_ = true;
            return false;
        }
        // Writing the header may have changed the stream's time base, so the timestamps are
        // converted from the encoder's units to the stream's.
        av_packet_rescale_ts(packet_, ctx->time_base, stream->time_base);
        packet_->stream_index = stream->index;
        if (av_interleaved_write_frame(fmt_, packet_) < 0) failed_ = true;
        av_packet_unref(packet_);
    }
}

void Mp4Recorder::addVideo(const uint8_t* i420, Clock::time_point when) {
    std::lock_guard<std::mutex> lock(mu_);
    if (finished_ || failed_ || !video_) return;
    if (lastVideoPts_ < 0) start_ = when;
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(when - start_).count();
    // Rounds to the nearest frame slot. At 15 fps a picture 100 ms after the start gives (1500 +
    // 500) / 1000 = 2.
    int64_t pts = (ms * fps_ + 500) / 1000;
    // Timestamps must rise strictly. A second picture at 110 ms also rounds to 2 and is moved to
    // 3.
    if (pts <= lastVideoPts_) pts = lastVideoPts_ + 1;
    // The encoder may still hold a reference to the previous picture's buffer; this gives the
    // frame its own copy if so.
    if (av_frame_make_writable(videoFrame_) < 0) {
        failed_ = true;
        return;
    }
    fillFrame(videoFrame_, i420, w_, h_, nullptr);
    videoFrame_->pts = pts;
    if (encode(video_, videoStream_, videoFrame_)) {
        lastVideoPts_ = pts;
        // Counts the last picture's full duration: at 15 fps, pts 2 gives 3 * 1000 / 15 = 200 ms.
        mediaMs_ = static_cast<long>((pts + 1) * 1000 / fps_);
    }
}

void Mp4Recorder::addAudio(const uint8_t* pcm, int length, Clock::time_point when) {
    std::lock_guard<std::mutex> lock(mu_);
    if (finished_ || failed_ || !audio_ || lastVideoPts_ < 0) return;
    const int channels = audioFormat_.channels;
    const int bytes = audioFormat_.bits == 8 ? 1 : 2;
    // Samples per channel: 320 bytes of 16-bit mono are 160 samples, or 20 ms at 8000 Hz.
    const int samples = length / (bytes * channels);
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(when - start_).count();
    if (ms < 0) return;
    // Silence over gaps (pause, other speeds), so the sound stays in step with the picture.
    const int64_t target = ms * audioFormat_.rate / 1000;
    // Pads only when the block would start more than its own length late, so small jitter adds no
    // silence. At 8000 Hz with 4000 samples queued, a block of 160 arriving at 1000 ms has target
    // 8000 and gets 4000 zeros first.
    if (target > audioSamplesQueued_ + samples) {
        const int64_t gap = target - audioSamplesQueued_;
        pendingSamples_.insert(pendingSamples_.end(), static_cast<size_t>(gap) * channels, 0.0f);
        audioSamplesQueued_ += gap;
    }
    for (int i = 0; i < samples * channels; ++i) {
        float s;
        // 8-bit PCM is unsigned with silence at 128, while 16-bit is signed, low byte first. Both
        // are scaled to -1..1.
        if (bytes == 1) {
            s = (pcm[i] - 128) / 128.0f;
        } else {
            s = static_cast<int16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8)) / 32768.0f;
        }
        pendingSamples_.push_back(s);
    }
    audioSamplesQueued_ += samples;
    encodeAudioFrames(false);
}

// Encodes as many full frames as are pending and keeps the remainder for the next call. Needs
// audio_ to be set and mu_ to be held.
void Mp4Recorder::encodeAudioFrames(bool all) {
    const int channels = audioFormat_.channels;
    const int frameSize = audioFrame_->nb_samples;
    size_t used = 0;
    // Position of the first pending sample, which is the next frame's pts: with 1200 queued and
    // 176 pending it is 1024.
    int64_t encoded = audioSamplesQueued_ - static_cast<int64_t>(pendingSamples_.size() / channels);
    while (pendingSamples_.size() - used >= static_cast<size_t>(frameSize) * channels) {
        if (av_frame_make_writable(audioFrame_) < 0) {
            failed_ = true;
            return;
        }
        for (int c = 0; c < channels; ++c) {
            float* dst = reinterpret_cast<float*>(audioFrame_->data[c]);
            // Splits the interleaved samples into one plane per channel, as the planar float
            // format requires.
            for (int n = 0; n < frameSize; ++n)
                dst[n] = pendingSamples_[used + static_cast<size_t>(n) * channels + c];
        }
        audioFrame_->pts = encoded;
        if (!encode(audio_, audioStream_, audioFrame_)) return;
        used += static_cast<size_t>(frameSize) * channels;
        encoded += frameSize;
    }
    pendingSamples_.erase(pendingSamples_.begin(), pendingSamples_.begin() + used);
    if (all) pendingSamples_.clear();  // a partial frame would run past the picture
}

int Mp4Recorder::finish() {
    std::lock_guard<std::mutex> lock(mu_);
    if (finished_) return failed_ ? -2 : 0;
    // Set before flushing, so that later input is refused and a second call, such as the
    // destructor's, does not write the trailer again.
    finished_ = true;
    if (!headerWritten_) return -2;
    // The encoders must be drained before the trailer, which completes the file's index and ends
    // packet writing.
    if (video_) encode(video_, videoStream_, nullptr);
    if (audio_) {
        encodeAudioFrames(true);
        encode(audio_, audioStream_, nullptr);
    }
    if (av_write_trailer(fmt_) < 0) failed_ = true;
    if (avio_closep(&fmt_->pb) < 0) failed_ = true;
    return failed_ ? -2 : 0;
}

}  // namespace lvmedia

/*
 * Derives the synthetic picture and tone of a device from its id and reads back the code painted
 * into that picture. deviceLook hashes the id to one of eight keys, and colour and pitch follow
 * from the key, so an id keeps its look. makeBlockCode packs a frame number and media seconds into
 * 32 bits, stampBlockCode paints them as dark and bright blocks, and decodeBlockCode measures the
 * same rectangles to recover them. Writer and reader share blockRect and checkBits, so both must
 * keep using the same layout.
 */
#include "Synthetic.h"

#include <cmath>
#include <cstring>
#include <numeric>

#include "lvmedia_sim.h"

namespace lvmedia {
namespace {

constexpr uint8_t kLow = 16;
constexpr uint8_t kHigh = 235;
constexpr int kCols = 8;
constexpr int kRows = 4;
constexpr int kPayloadBits = 29;

// Moderate chroma so that the code blocks at 16 and 235 stay clear of clipping.
const uint8_t kChroma[8][2] = {
    {110, 170},  // red
    {100, 90},   // green
    {170, 110},  // blue
    {85, 145},   // yellow
    {150, 85},   // cyan
    {150, 160},  // magenta
    {90, 160},   // orange
    {165, 135},  // violet
};

uint32_t fnv1a(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Splits the picture into 16 by 9 cells and gives block i the cell at column 4 + i % 8, row 1 + i
// / 8; right and bottom edges are exclusive. At 640x360 block 9 covers x 200 to 240 and y 80 to
// 120.
void blockRect(int i, int w, int h, int* x0, int* x1, int* y0, int* y1) {
    const int col = i % kCols;
    const int row = i / kCols;
    *x0 = (4 + col) * w / 16;
    *x1 = (5 + col) * w / 16;
    *y0 = (1 + row) * h / 9;
    *y1 = (2 + row) * h / 9;
}

// Payload 0 yields 7 and 29 ones yield 2, so a picture with all blocks dark or all bright fails
// the check in decodeBlockCode.
uint32_t checkBits(uint32_t payload) {
    const int ones = __builtin_popcount(payload & ((1u << kPayloadBits) - 1));
    return static_cast<uint32_t>(7 - ones % 8);
}

}  // namespace

DeviceLook deviceLook(const std::string& iotId) {
    DeviceLook look;
    look.key = static_cast<int>(fnv1a(iotId) % 8);
    look.y = lvsim::kBackgroundLuma;
    look.u = kChroma[look.key][0];
    look.v = kChroma[look.key][1];
    look.toneHz = 400 + 100 * look.key;
    return look;
}

std::vector<uint8_t> makeFrameTemplate(int w, int h, const DeviceLook& look) {
    const size_t ySize = static_cast<size_t>(w) * h;
    const size_t cSize = static_cast<size_t>(w / 2) * (h / 2);
    std::vector<uint8_t> frame(ySize + 2 * cSize);
    std::memset(frame.data(), look.y, ySize);
    std::memset(frame.data() + ySize, look.u, cSize);
    std::memset(frame.data() + ySize + cSize, look.v, cSize);
    stampBlockCode(frame.data(), w, h, 0);
    return frame;
}

uint32_t makeBlockCode(int64_t frameNo, int64_t mediaSeconds) {
    // Adding the modulus before the second % brings negative numbers into range: -1 becomes
    // modulus - 1.
    const int64_t f =
        ((frameNo % lvsim::kFrameNumberModulus) + lvsim::kFrameNumberModulus) % lvsim::kFrameNumberModulus;
    const int64_t s = ((mediaSeconds % lvsim::kMediaSecondsModulus) + lvsim::kMediaSecondsModulus) %
                      lvsim::kMediaSecondsModulus;
    // Bits 0 to 11 hold the frame number and bits 12 to 28 the seconds, so the moduli must not
    // exceed 4096 and 131072. Frame 5 at second 3, both unwrapped, gives payload 0x3005 with four
    // ones, check 3 and code 0x60003005.
    const uint32_t payload = static_cast<uint32_t>(f) | (static_cast<uint32_t>(s) << 12);
    return payload | (checkBits(payload) << kPayloadBits);
}

void stampBlockCode(uint8_t* y, int w, int h, uint32_t code) {
    for (int i = 0; i < kCols * kRows; ++i) {
        int x0, x1, y0, y1;
        blockRect(i, w, h, &x0, &x1, &y0, &y1);
        const uint8_t luma = (code >> i) & 1u ? kHigh : kLow;
        // Rows are taken to lie w bytes apart, so the plane must have no padding.
        for (int row = y0; row < y1; ++row) std::memset(y + static_cast<size_t>(row) * w + x0, luma, x1 - x0);
    }
}

void ToneTable::setup(int frequencyHz, int sampleRate, int bitsPerSample, int channels) {
    bytesPerSample_ = bitsPerSample == 8 ? 1 : 2;
    channels_ = channels < 1 ? 1 : channels;
    if (sampleRate <= 0) sampleRate = 8000;
    // The shortest run after which the samples repeat exactly, even if it spans several cycles:
    // 900 Hz at a rate of 8000 has gcd 100, so 80 samples hold 9 cycles and copies join without a
    // jump.
    periodSamples_ = sampleRate / std::gcd(frequencyHz, sampleRate);
    period_.assign(static_cast<size_t>(periodSamples_) * bytesPerSample_ * channels_, 0);
    uint8_t* out = period_.data();
    for (int n = 0; n < periodSamples_; ++n) {
        const double x = 8000.0 * std::sin(2.0 * M_PI * frequencyHz * n / sampleRate);
        const int16_t s = static_cast<int16_t>(std::lround(x));
        for (int c = 0; c < channels_; ++c) {
            // 8-bit samples are unsigned around 128, where the peak of 8000 shrinks to 31; 16-bit
            // ones are signed, low byte first.
            if (bytesPerSample_ == 1) {
                *out++ = static_cast<uint8_t>(128 + s / 256);
            } else {
                *out++ = static_cast<uint8_t>(s & 0xff);
                *out++ = static_cast<uint8_t>((s >> 8) & 0xff);
            }
        }
    }
}

void ToneTable::fill(uint8_t* out, int64_t firstSample, int samples) const {
    const int frame = bytesPerSample_ * channels_;
    // Needs setup to have filled period_. With a period of 20, firstSample 50 and 25 samples, pos
    // is 10: the loop copies 10 samples up to the table's end, then 15 from its start. A
    // firstSample of -3 wraps to 17.
    int64_t pos = ((firstSample % periodSamples_) + periodSamples_) % periodSamples_;
    while (samples > 0) {
        const int n = static_cast<int>(std::min<int64_t>(samples, periodSamples_ - pos));
        std::memcpy(out, period_.data() + pos * frame, static_cast<size_t>(n) * frame);
        out += static_cast<size_t>(n) * frame;
        samples -= n;
        pos = 0;
    }
}

}  // namespace lvmedia

namespace lvsim {

bool decodeBlockCode(const uint8_t* y, int w, int h, int stride, int* frameNo, int64_t* mediaSeconds) {
    if (!y || w < 16 || h < 9 || stride < w) return false;
    uint32_t code = 0;
    for (int i = 0; i < lvmedia::kCols * lvmedia::kRows; ++i) {
        int x0, x1, y0, y1;
        lvmedia::blockRect(i, w, h, &x0, &x1, &y0, &y1);
        // The middle half of the block, away from blurred edges.
        const int qx = (x1 - x0) / 4, qy = (y1 - y0) / 4;
        const int sx0 = x0 + qx, sx1 = std::max(x1 - qx, sx0 + 1);
        const int sy0 = y0 + qy, sy1 = std::max(y1 - qy, sy0 + 1);
        int64_t sum = 0;
        for (int row = sy0; row < sy1; ++row) {
            const uint8_t* p = y + static_cast<size_t>(row) * stride;
            for (int x = sx0; x < sx1; ++x) sum += p[x];
        }
        const double mean = static_cast<double>(sum) / ((sx1 - sx0) * (sy1 - sy0));
        // A mean between the limits is neither dark nor bright, so the whole picture is rejected
        // rather than a bit guessed.
        if (mean > 90.0 && mean < 160.0) return false;
        if (mean >= 160.0) code |= 1u << i;
    }
    const uint32_t payload = code & ((1u << lvmedia::kPayloadBits) - 1);
    if ((code >> lvmedia::kPayloadBits) != lvmedia::checkBits(payload)) return false;
    // Both outputs are written before the last range test, so they count only when the result is
    // true.
    if (frameNo) *frameNo = static_cast<int>(payload & 0xfffu);
    if (mediaSeconds) *mediaSeconds = payload >> 12;
    return (payload >> 12) < static_cast<uint32_t>(kMediaSecondsModulus);
}

void deviceYuv(const std::string& iotId, int* y, int* u, int* v) {
    const lvmedia::DeviceLook look = lvmedia::deviceLook(iotId);
    if (y) *y = look.y;
    if (u) *u = look.u;
    if (v) *v = look.v;
}

Rgb expectedDeviceColour(const std::string& iotId) {
    const lvmedia::DeviceLook look = lvmedia::deviceLook(iotId);
    // Video-range YUV to RGB with the BT.601 factors. For key 0, v = 170 makes vv about 0.167,
    // which adds about 68 of 255 to red; clamp cuts what falls outside 0 to 255.
    const double yy = 1.1643 * (look.y / 255.0 - 0.0625);
    const double uu = look.u / 255.0 - 0.5;
    const double vv = look.v / 255.0 - 0.5;
    auto clamp = [](double c) {
        return static_cast<int>(std::lround(std::min(1.0, std::max(0.0, c)) * 255.0));
    };
    Rgb rgb;
    rgb.r = clamp(yy + 1.5958 * vv);
    rgb.g = clamp(yy - 0.39173 * uu - 0.81290 * vv);
    rgb.b = clamp(yy + 2.0170 * uu);
    return rgb;
}

int toneFrequency(const std::string& iotId) { return lvmedia::deviceLook(iotId).toneHz; }

}  // namespace lvsim

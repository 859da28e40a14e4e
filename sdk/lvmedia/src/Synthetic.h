// Synthetic picture and sound of a simulated device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lvmedia {

struct DeviceLook {
    int key = 0;  // 0..7, picks the colour and the tone
    uint8_t y = 0, u = 0, v = 0;
    int toneHz = 400;
};

DeviceLook deviceLook(const std::string& iotId);

// An I420 picture of the device's background with every code block dark.
std::vector<uint8_t> makeFrameTemplate(int w, int h, const DeviceLook& look);

uint32_t makeBlockCode(int64_t frameNo, int64_t mediaSeconds);
// Writes the 32 code blocks into the Y plane of a frame made from the template.
void stampBlockCode(uint8_t* y, int w, int h, uint32_t code);

// One period of the device's tone, so a block is a copy out of it.
class ToneTable {
public:
    void setup(int frequencyHz, int sampleRate, int bitsPerSample, int channels);
    // Bytes of samples [firstSample, firstSample + samples) into out.
    void fill(uint8_t* out, int64_t firstSample, int samples) const;
    int bytesPerSample() const { return bytesPerSample_ * channels_; }

private:
    std::vector<uint8_t> period_;  // one repeat of the sequence, all channels
    int periodSamples_ = 1;
    int bytesPerSample_ = 2;
    int channels_ = 1;
};

}  // namespace lvmedia

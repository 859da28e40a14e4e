#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <vector>

struct SwsContext;
struct YuvPlanes;

// Scales an I420 frame to a picture size and converts it to RGB in one pass with libswscale, with the
// colour matrix of the GL view's shader (no range expansion). The scaler and the picture's buffer are
// kept and reused while the sizes stay the same.
class YuvScaler {
public:
    YuvScaler() = default;
    ~YuvScaler();
    YuvScaler(const YuvScaler&) = delete;
    YuvScaler& operator=(const YuvScaler&) = delete;

    // Scales planes to pixels (device pixels); false when no scaler can be made for those sizes.
    bool scale(const YuvPlanes& planes, const QSize& pixels);
    // The last picture, in Qt's RGB32 over the scaler's own buffer.
    const QImage& image() const { return m_image; }

    // The libswscale filter.
    static const int kFlags;

private:
    void release();

    SwsContext* m_context = nullptr;
    QSize m_from, m_to;
    std::vector<uint8_t> m_pixels;
    QImage m_image;
};

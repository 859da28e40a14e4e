#include "Common/YuvScaler.h"

#include <cmath>

#include "Common/YuvFramePuller.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

// Rows of the picture start at this alignment and end with this much room: the scaler writes whole
// vectors.
constexpr int kRowAlignment = 64;
constexpr int kTailPadding = 256;

// The GL view's shader: R = Y + 1.13983 V', G = Y - 0.39465 U' - 0.58060 V', B = Y + 2.03211 U', with
// U' and V' around 128 and no range expansion. libswscale takes (Rv, Bu, Gu, Gv) in 16.16 fixed point,
// scaled by 255/224, which its full-range path takes off again.
const int* ShaderMatrix() {
    static const int table[4] = {
        int(std::lround(1.13983 * 255.0 / 224.0 * 65536.0)),
        int(std::lround(2.03211 * 255.0 / 224.0 * 65536.0)),
        int(std::lround(0.39465 * 255.0 / 224.0 * 65536.0)),
        int(std::lround(0.58060 * 255.0 / 224.0 * 65536.0)),
    };
    return table;
}

}  // namespace

const int YuvScaler::kFlags = SWS_BILINEAR;

YuvScaler::~YuvScaler() { release(); }

bool YuvScaler::scale(const YuvPlanes& planes, const QSize& pixels) {
    if (pixels.isEmpty()) return false;
    const QSize from(planes.width, planes.height);
    if (!m_context || m_from != from || m_to != pixels) {
        release();
        m_context = sws_getContext(from.width(), from.height(), AV_PIX_FMT_YUV420P, pixels.width(),
                                   pixels.height(), AV_PIX_FMT_BGRA, kFlags, nullptr, nullptr, nullptr);
        if (!m_context) return false;
        sws_setColorspaceDetails(m_context, ShaderMatrix(), 1, ShaderMatrix(), 1, 0, 1 << 16, 1 << 16);
        m_from = from;
        m_to = pixels;
    }
    const int stride = (pixels.width() * 4 + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    const size_t bytes = size_t(stride) * size_t(pixels.height()) + kTailPadding;
    if (m_image.size() != pixels || m_pixels.size() != bytes) {
        m_image = QImage();
        m_pixels.assign(bytes, 0);
        // BGRA with opaque alpha: Qt's RGB32 in this byte order.
        m_image = QImage(m_pixels.data(), pixels.width(), pixels.height(), stride, QImage::Format_RGB32);
    }
    const uint8_t* src[3] = {planes.y.data(), planes.u.data(), planes.v.data()};
    const int srcStride[3] = {planes.width, planes.width / 2, planes.width / 2};
    uint8_t* dst[1] = {m_pixels.data()};
    const int dstStride[1] = {stride};
    sws_scale(m_context, src, srcStride, 0, planes.height, dst, dstStride);
    return true;
}

void YuvScaler::release() {
    sws_freeContext(m_context);
    m_context = nullptr;
    m_from = m_to = QSize();
}

/*
 * Draws video frames with QPainter and pulls them only when a repaint happens. updateFrame just
 * raises the pending flag and asks Qt for a paint; paintEvent then pulls the frame, finds its
 * place in the widget, rescales if needed and draws. m_imageStale ties pull and scale together: a
 * pull sets it and a successful scale clears it, so repaints with no new frame and no size change
 * reuse the scaled image.
 */
#include "Common/CRenderRaster.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <cmath>

#include "Common/Log.h"

namespace {

constexpr int kMaxScaleFailureLogs = 3;

}  // namespace

CRenderRaster::CRenderRaster(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted (picture and bars): no background under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void CRenderRaster::updateFrame() {
    m_frames.setPending(true);
    update();
}

bool CRenderRaster::getYuvFrame() {
    if (m_frames.pull() == YuvFramePuller::Pulled::Nothing) return false;
    m_imageStale = true;
    return true;
}

QImage CRenderRaster::grabPicture() { return grab().toImage(); }

QRect CRenderRaster::pictureRect(const QSize& widgetSize) const {
    const int wndW = widgetSize.width(), wndH = widgetSize.height();
    const float imgW = float(m_frames.frameWidth()), imgH = float(m_frames.frameHeight());
    // Without a frame or a widget area the ratios below would divide by zero.
    if (wndW <= 0 || wndH <= 0 || imgW <= 0 || imgH <= 0) return QRect(0, 0, wndW, wndH);
    const float imgRatio = imgW / imgH;
    const float wndRatio = float(wndW) / float(wndH);
    if (imgRatio > wndRatio) {
        // Bars above and below.
        const float gap = (float(wndH) - float(wndW) * (imgH / imgW)) * 0.5f;
        // Both edges are rounded and the height is their difference, so picture and bars meet
        // without a gap. 1920x1080 in 800x601 gives gap 75.5, top 76, bottom 526 and height 450.
        const int top = int(std::lround(gap));
        return QRect(0, top, wndW, int(std::lround(float(wndH) - gap)) - top);
    }
    if (wndRatio > imgRatio) {
        const float gap = (float(wndW) - float(wndH) * (imgW / imgH)) * 0.5f;
        const int left = int(std::lround(gap));
        return QRect(left, 0, int(std::lround(float(wndW) - gap)) - left, wndH);
    }
    return QRect(0, 0, wndW, wndH);
}

void CRenderRaster::paintEvent(QPaintEvent* event) {
    // One request gets one pull: the flag drops even if nothing came, and the paint goes on with
    // the planes already held.
    if (m_frames.pending() && !getYuvFrame()) m_frames.setPending(false);
    m_frames.setPending(false);

    QPainter painter(this);
    const QRect picture = pictureRect(size());
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(int(std::lround(picture.width() * ratio)), int(std::lround(picture.height() * ratio)));
    // The order matters: scaleTo dereferences the planes, so it is reached only when they exist
    // and the picture has an area.
    const bool ready = m_frames.planes() && !picture.isEmpty() &&
                       ((!m_imageStale && m_scaler.image().size() == pixels) || scaleTo(pixels));
    if (!ready) {
        painter.fillRect(event->rect(), Qt::black);
        return;
    }
    const QRegion bars = QRegion(event->rect()) - picture;
    for (const QRect& bar : bars) painter.fillRect(bar, Qt::black);
    // The picture is in device pixels: one to one on the screen.
    painter.drawImage(QRectF(picture), m_scaler.image());
    ++m_drawCount;
}

bool CRenderRaster::scaleTo(const QSize& pixels) {
    QElapsedTimer clock;
    clock.start();
    if (!m_scaler.scale(*m_frames.planes(), pixels)) {
        // The count is not reset, because a failing scale is tried again at each paint and would
        // flood the log.
        if (m_scaleFailureLogs < kMaxScaleFailureLogs) {
            ++m_scaleFailureLogs;
            LOG(WARNING) << "render view: no scaler from " << m_frames.frameWidth() << "x"
                         << m_frames.frameHeight() << " to " << pixels.width() << "x" << pixels.height();
        }
        return false;
    }
    m_imageStale = false;
    ++m_scaleCount;
    m_scaleNanos += quint64(clock.nsecsElapsed());
    return true;
}

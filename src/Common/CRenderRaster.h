#pragma once

#include <QImage>
#include <QWidget>

#include "Common/RenderView.h"
#include "Common/YuvFramePuller.h"
#include "Common/YuvScaler.h"

// Draws the current I420 frame of one media player without OpenGL, for machines whose OpenGL is a
// software rasteriser: each new frame is scaled to the picture's size and converted to RGB in one pass
// (libswscale, with the colour matrix of the GL view's shader), then drawn with QPainter. A plain widget,
// so the window is composed by the raster backing store, which repaints and sends only what changed.
// The frame flag, the pull at paint time and the aspect ratio (black bars) are those of the GL view.
class CRenderRaster : public QWidget, public RenderView {
    Q_OBJECT

public:
    explicit CRenderRaster(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }

    void setLivePlayer(ILVLivePlayer** player) override { m_frames.setLivePlayer(player); }
    void setVodPlayer(ILVVodPlayer** player) override { m_frames.setVodPlayer(player); }

    void updateFrame() override;
    void clearFrameFlag() override { m_frames.setPending(false); }
    bool framePending() const override { return m_frames.pending(); }

    bool getYuvFrame() override;

    int frameWidth() const override { return m_frames.frameWidth(); }
    int frameHeight() const override { return m_frames.frameHeight(); }
    bool hasFrame() const override { return m_frames.planes() != nullptr; }
    quint64 pullCount() const override { return m_frames.pullCount(); }
    quint64 pullNanos() const override { return m_frames.pullNanos(); }
    quint64 drawCount() const override { return m_drawCount; }
    QImage grabPicture() override;

    // Where the picture goes inside a widget of that size around the held frame (the rest is black).
    QRect pictureRect(const QSize& widgetSize) const;
    // Scalings done (one per new frame or new picture size) and their time, for diagnostics.
    quint64 scaleCount() const { return m_scaleCount; }
    quint64 scaleNanos() const { return m_scaleNanos; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool scaleTo(const QSize& pixels);

    YuvFramePuller m_frames;
    // The last frame at the picture's size in device pixels.
    YuvScaler m_scaler;
    bool m_imageStale = true;
    quint64 m_drawCount = 0;
    quint64 m_scaleCount = 0;
    quint64 m_scaleNanos = 0;
    int m_scaleFailureLogs = 0;
};

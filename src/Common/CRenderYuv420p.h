#pragma once

#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <array>
#include <cstdint>
#include <memory>

#include "Common/RenderView.h"
#include "Common/YuvFramePuller.h"

class QOpenGLShaderProgram;

// Draws the current I420 frame of one media player. The view pulls the frame itself while it paints
// (GUI thread only): updateFrame marks a new frame as waiting, paintGL takes it with AcquireYuvFrame,
// copies the three planes and releases the library's frame at once. The planes are kept in three
// single-channel textures that are refilled with glTexSubImage2D while the frame size stays the same.
// The picture keeps its aspect ratio; the rest of the widget stays black. The GL function table is the
// context's own: a view gets a new context each time it is placed in a pane again, and a versioned table
// of its own would keep the earlier contexts' function tables for ever.
class CRenderYuv420p : public QOpenGLWidget, public RenderView, protected QOpenGLFunctions {
    Q_OBJECT

public:
    explicit CRenderYuv420p(QWidget* parent = nullptr);
    ~CRenderYuv420p() override;

    QWidget* widget() override { return this; }

    void setLivePlayer(ILVLivePlayer** player) override;
    void setVodPlayer(ILVVodPlayer** player) override;

    void updateFrame() override;
    void clearFrameFlag() override;

    // Pulls one frame into the plane buffers; false when there is no source, player or valid frame.
    bool getYuvFrame() override;
    // Recomputes the quad for a window of that size around the held frame size.
    void fitAspectRatio(int wndWidth, int wndHeight);
    // Builds the shader program from the two resources; false when it cannot be used.
    bool initShaders();
    // Same, from the given shader files (resource or file paths).
    bool initShaders(const QString& vertexPath, const QString& fragmentPath);

    // Interleaved quad: four vertices of (x, y, z, u, v), top-left, bottom-left, top-right, bottom-right.
    std::array<float, 20> vertices() const { return m_vertices; }
    int frameWidth() const override { return m_frames.frameWidth(); }
    int frameHeight() const override { return m_frames.frameHeight(); }
    bool framePending() const override { return m_frames.pending(); }
    bool hasFrame() const override { return m_frames.planes() != nullptr; }
    bool glReady() const { return m_glReady; }
    bool programReady() const { return m_programReady; }
    quint64 pullCount() const override { return m_frames.pullCount(); }
    quint64 pullNanos() const override { return m_frames.pullNanos(); }
    quint64 drawCount() const override { return m_drawCount; }
    QImage grabPicture() override { return grabFramebuffer(); }

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    void uploadPlanes();
    void releaseGL();

    GLuint m_textures[3] = {0, 0, 0};
    std::unique_ptr<QOpenGLShaderProgram> m_program;
    YuvFramePuller m_frames;
    std::array<float, 20> m_vertices;
    bool m_glReady = false;

    bool m_programReady = false;
    int m_positionLocation = -1;
    int m_uvLocation = -1;
    int m_samplerLocations[3] = {-1, -1, -1};
    // The textures hold the plane buffers at this size; 0 x 0 when they must be (re)allocated.
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    // The plane buffers changed since the last upload.
    bool m_planesDirty = false;
    quint64 m_drawCount = 0;
};

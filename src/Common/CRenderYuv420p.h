#pragma once

#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class ILVLivePlayer;
class ILVVodPlayer;
class QOpenGLShaderProgram;

// Draws the current I420 frame of one media player. The view pulls the frame itself while it paints
// (GUI thread only): updateFrame marks a new frame as waiting, paintGL takes it with AcquireYuvFrame,
// copies the three planes and releases the library's frame at once. The planes are kept in three
// single-channel textures that are refilled with glTexSubImage2D while the frame size stays the same.
// The picture keeps its aspect ratio; the rest of the widget stays black. The GL function table is the
// context's own: a view gets a new context each time it is placed in a pane again, and a versioned table
// of its own would keep the earlier contexts' function tables for ever.
class CRenderYuv420p : public QOpenGLWidget, protected QOpenGLFunctions {
    Q_OBJECT

public:
    // Frames outside these bounds, or with odd sizes, are skipped.
    static constexpr int kMinFrameSide = 2;
    static constexpr int kMaxFrameSide = 8192;

    explicit CRenderYuv420p(QWidget* parent = nullptr);
    ~CRenderYuv420p() override;

    // The address of a play control's player slot; the view follows whatever player the slot holds.
    void setLivePlayer(ILVLivePlayer** player);
    void setVodPlayer(ILVVodPlayer** player);

    // A new frame waits: pulls it at the next paint.
    void updateFrame();
    void clearFrameFlag();

    // Pulls one frame into the plane buffers; false when there is no source, player or valid frame.
    bool getYuvFrame();
    // Recomputes the quad for a window of that size around the held frame size.
    void fitAspectRatio(int wndWidth, int wndHeight);
    // Builds the shader program from the two resources; false when it cannot be used.
    bool initShaders();
    // Same, from the given shader files (resource or file paths).
    bool initShaders(const QString& vertexPath, const QString& fragmentPath);

    // Interleaved quad: four vertices of (x, y, z, u, v), top-left, bottom-left, top-right, bottom-right.
    std::array<float, 20> vertices() const { return m_vertices; }
    int frameWidth() const { return m_frameWidth; }
    int frameHeight() const { return m_frameHeight; }
    bool framePending() const { return m_framePending.load(); }
    bool hasFrame() const { return m_planes != nullptr; }
    bool glReady() const { return m_glReady; }
    bool programReady() const { return m_programReady; }
    // Counters of the pulls and of the paints that drew the picture, for diagnostics and tests.
    quint64 pullCount() const { return m_pullCount; }
    // Time spent in successful pulls, from Acquire to Release.
    quint64 pullNanos() const { return m_pullNanos; }
    quint64 drawCount() const { return m_drawCount; }

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    struct PlaneBuffers {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> y, u, v;
    };

    template <typename Player>
    bool pullFrom(Player* player, Player** source);
    bool acceptFrameSize(int width, int height) const;
    void uploadPlanes();
    void releaseGL();

    GLuint m_textures[3] = {0, 0, 0};
    std::unique_ptr<QOpenGLShaderProgram> m_program;
    int32_t m_frameWidth = 0;
    int32_t m_frameHeight = 0;
    std::unique_ptr<PlaneBuffers> m_planes;
    std::array<float, 20> m_vertices;
    std::atomic<bool> m_framePending{false};
    ILVLivePlayer** m_liveSource = nullptr;
    ILVVodPlayer** m_vodSource = nullptr;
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
    quint64 m_pullCount = 0;
    quint64 m_pullNanos = 0;
    quint64 m_drawCount = 0;
    int m_badFrameLogs = 0;
};

#pragma once
// The bare grids: as many views as panes, each with its own 640x360 I420 frame at 15 fps, with no player,
// no pull and no play control. Frames start at spread phases, as independent cameras do.
// - ProbeView: a QOpenGLWidget uploading the frame into three luminance textures and drawing it with the
//   program's shaders.
// - RasterProbeView: the raster floor, a plain widget that scales each new frame to its size with the
//   raster view's scaler (libswscale) and draws it with QPainter.
// In the "direct" form a frame's own timer repaints its view; in the "ticked" form it only sets a flag and
// a 30 ms tick repaints the views whose flag is set, as the live play control does.
#include <QOpenGLFunctions_2_0>
#include <QOpenGLShaderProgram>
#include <QOpenGLWidget>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "Common/YuvFramePuller.h"
#include "Common/YuvScaler.h"

namespace LiveBench {

class ProbeView : public QOpenGLWidget, protected QOpenGLFunctions_2_0 {
public:
    ProbeView(int width, int height, uint8_t shade) : m_width(width), m_height(height) {
        m_frame.assign(size_t(width) * height * 3 / 2, shade);
    }
    ~ProbeView() override {
        makeCurrent();
        glDeleteTextures(3, m_textures);
        m_program.reset();
        doneCurrent();
    }

    quint64 produced = 0, drawn = 0;
    bool pending = false;

    void newFrame() {
        ++produced;
        ++m_frame[size_t(produced) % m_frame.size()];
        m_dirty = true;
    }

protected:
    void initializeGL() override {
        initializeOpenGLFunctions();
        glGenTextures(3, m_textures);
        m_program = std::make_unique<QOpenGLShaderProgram>();
        m_program->addShaderFromSourceFile(QOpenGLShader::Vertex, ":/opengl/shader/yuv420p.vert");
        m_program->addShaderFromSourceFile(QOpenGLShader::Fragment, ":/opengl/shader/yuv420p.frag");
        m_program->link();
    }
    void paintGL() override {
        static const float quad[20] = {-1, 1, 0, 0, 0, -1, -1, 0, 0, 1, 1, 1, 0, 1, 0, 1, -1, 0, 1, 1};
        glClear(GL_COLOR_BUFFER_BIT);
        m_program->bind();
        const int position = m_program->attributeLocation("attr_position");
        const int uv = m_program->attributeLocation("attr_uv");
        m_program->enableAttributeArray(position);
        m_program->enableAttributeArray(uv);
        m_program->setAttributeArray(position, GL_FLOAT, quad, 3, 5 * sizeof(float));
        m_program->setAttributeArray(uv, GL_FLOAT, quad + 3, 2, 5 * sizeof(float));
        const char* samplers[3] = {"uni_textureY", "uni_textureU", "uni_textureV"};
        const int w[3] = {m_width, m_width / 2, m_width / 2};
        const int h[3] = {m_height, m_height / 2, m_height / 2};
        const size_t offset[3] = {0, size_t(m_width) * m_height, size_t(m_width) * m_height * 5 / 4};
        for (int i = 0; i < 3; ++i) {
            glActiveTexture(GL_TEXTURE0 + i);
            glBindTexture(GL_TEXTURE_2D, m_textures[i]);
            m_program->setUniformValue(samplers[i], i);
            if (!m_allocated) {
                glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, w[i], h[i], 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                             m_frame.data() + offset[i]);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            } else if (m_dirty) {
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w[i], h[i], GL_LUMINANCE, GL_UNSIGNED_BYTE,
                                m_frame.data() + offset[i]);
            }
        }
        glActiveTexture(GL_TEXTURE0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        m_allocated = true;
        if (m_dirty) ++drawn;
        m_dirty = false;
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        m_program->disableAttributeArray(position);
        m_program->disableAttributeArray(uv);
        m_program->release();
    }

private:
    int m_width, m_height;
    std::vector<uint8_t> m_frame;
    GLuint m_textures[3] = {0, 0, 0};
    std::unique_ptr<QOpenGLShaderProgram> m_program;
    bool m_allocated = false;
    bool m_dirty = false;
};

class RasterProbeView : public QWidget {
public:
    RasterProbeView(int width, int height, uint8_t shade) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_frame.width = width;
        m_frame.height = height;
        m_frame.y.assign(size_t(width) * height, shade);
        m_frame.u.assign(size_t(width / 2) * (height / 2), 90);
        m_frame.v.assign(size_t(width / 2) * (height / 2), 160);
    }

    quint64 produced = 0, drawn = 0;
    bool pending = false;

    void newFrame() {
        ++produced;
        ++m_frame.y[size_t(produced) % m_frame.y.size()];
        m_dirty = true;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if ((m_dirty || m_scaler.image().size() != size()) && m_scaler.scale(m_frame, size())) {
            if (m_dirty) ++drawn;
            m_dirty = false;
        }
        QPainter painter(this);
        painter.drawImage(0, 0, m_scaler.image());
    }

private:
    YuvPlanes m_frame;
    YuvScaler m_scaler;
    bool m_dirty = false;
};

// Frame clocks and, in the ticked form, the 30 ms tick for a set of probe views.
template <typename View>
class ProbeClock : public QObject {
public:
    ProbeClock(const std::vector<View*>& views, int fps, bool ticked) : m_views(views) {
        const int interval = 1000 / fps;
        for (size_t i = 0; i < views.size(); ++i) {
            auto* timer = new QTimer(this);
            timer->setTimerType(Qt::PreciseTimer);
            View* view = views[i];
            connect(timer, &QTimer::timeout, this, [view, ticked] {
                view->newFrame();
                if (ticked) view->pending = true;
                else view->update();
            });
            // Spread phases: the i-th camera starts i/n of a frame later.
            QTimer::singleShot(int(interval * i / views.size()), timer, [timer, interval] { timer->start(interval); });
        }
        if (ticked) {
            auto* tick = new QTimer(this);
            connect(tick, &QTimer::timeout, this, [this] {
                for (View* view : m_views) {
                    if (!view->pending) continue;
                    view->pending = false;
                    view->update();
                }
            });
            tick->start(30);
        }
    }

private:
    std::vector<View*> m_views;
};

}  // namespace LiveBench

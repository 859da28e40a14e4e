#include "Common/CRenderYuv420p.h"

#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLShader>
#include <QOpenGLShaderProgram>
#include <cstring>

#include "Common/Log.h"
#include "lvmedia.h"

namespace {

constexpr const char* kVertexShader = ":/opengl/shader/yuv420p.vert";
constexpr const char* kFragmentShader = ":/opengl/shader/yuv420p.frag";
constexpr int kStride = 5 * sizeof(float);
constexpr const char* kSamplers[3] = {"uni_textureY", "uni_textureU", "uni_textureV"};
// Bad frames are reported a few times per view, not once per frame.
constexpr int kMaxBadFrameLogs = 5;

void setQuad(std::array<float, 20>& v, float left, float right, float top, float bottom) {
    // x, y, z, u, v: top-left, bottom-left, top-right, bottom-right (a triangle strip).
    v = {left,  top, 0.0f, 0.0f, 0.0f, left,  bottom, 0.0f, 0.0f, 1.0f,
         right, top, 0.0f, 1.0f, 0.0f, right, bottom, 0.0f, 1.0f, 1.0f};
}

}  // namespace

CRenderYuv420p::CRenderYuv420p(QWidget* parent) : QOpenGLWidget(parent) {
    setQuad(m_vertices, -1.0f, 1.0f, 1.0f, -1.0f);
}

CRenderYuv420p::~CRenderYuv420p() {
    // The base class destroys the context after this object is gone: no call back into it then.
    if (QOpenGLContext* ctx = context()) disconnect(ctx, nullptr, this, nullptr);
    releaseGL();
}

void CRenderYuv420p::setLivePlayer(ILVLivePlayer** player) { m_liveSource = player; }

void CRenderYuv420p::setVodPlayer(ILVVodPlayer** player) { m_vodSource = player; }

void CRenderYuv420p::updateFrame() {
    m_framePending.store(true);
    update();
}

void CRenderYuv420p::clearFrameFlag() { m_framePending.store(false); }

void CRenderYuv420p::initializeGL() {
    QOpenGLContext* ctx = context();
    if (!ctx || !ctx->isValid() || (!ctx->isOpenGLES() && ctx->format().majorVersion() < 2)) {
        LOG(ERROR) << "CRenderYuv420p: OpenGL 2.0 functions are not available";
        return;
    }
    initializeOpenGLFunctions();
    // A new context (first show, or a move to another window) starts without our textures.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &CRenderYuv420p::releaseGL,
            Qt::UniqueConnection);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glGenTextures(3, m_textures);
    m_textureWidth = 0;
    m_textureHeight = 0;
    m_planesDirty = true;
    initShaders();
    m_glReady = true;
}

bool CRenderYuv420p::initShaders() {
    return initShaders(QString::fromLatin1(kVertexShader), QString::fromLatin1(kFragmentShader));
}

bool CRenderYuv420p::initShaders(const QString& vertexPath, const QString& fragmentPath) {
    m_programReady = false;
    m_program.reset();

    auto* vertex = new QOpenGLShader(QOpenGLShader::Vertex, this);
    const bool vertexOk = vertex->compileSourceFile(vertexPath);
    if (!vertexOk) LOG(ERROR) << "VS Compile ERROR:" << vertex->log();

    auto* fragment = new QOpenGLShader(QOpenGLShader::Fragment, this);
    const bool fragmentOk = fragment->compileSourceFile(fragmentPath);
    if (!fragmentOk) LOG(ERROR) << "FS Compile ERROR:" << fragment->log();

    m_program = std::make_unique<QOpenGLShaderProgram>();
    bool linked = false;
    if (vertexOk && fragmentOk) {
        m_program->addShader(vertex);
        m_program->addShader(fragment);
        linked = m_program->link();
        if (!linked) LOG(ERROR) << "LINK ERROR:" << m_program->log();
    }
    delete vertex;
    delete fragment;

    m_programReady = vertexOk && fragmentOk && linked;
    if (!m_programReady) {
        m_program.reset();  // nothing is drawn with a broken program
        return false;
    }
    // Looked up once: every paint uses them.
    m_positionLocation = m_program->attributeLocation("attr_position");
    m_uvLocation = m_program->attributeLocation("attr_uv");
    for (int i = 0; i < 3; ++i) m_samplerLocations[i] = m_program->uniformLocation(kSamplers[i]);
    return true;
}

void CRenderYuv420p::resizeGL(int w, int h) {
    if (m_glReady) glViewport(0, 0, w, h);
    fitAspectRatio(w, h);
}

void CRenderYuv420p::paintGL() {
    if (m_framePending.load() && !getYuvFrame()) m_framePending.store(false);
    if (m_planes && m_glReady) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (m_programReady) {
            m_program->bind();
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            const int position = m_positionLocation;
            const int uv = m_uvLocation;
            m_program->enableAttributeArray(position);
            m_program->enableAttributeArray(uv);
            m_program->setAttributeArray(position, GL_FLOAT, m_vertices.data(), 3, kStride);
            m_program->setAttributeArray(uv, GL_FLOAT, m_vertices.data() + 3, 2, kStride);
            uploadPlanes();
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            m_program->disableAttributeArray(position);
            m_program->disableAttributeArray(uv);
            m_program->release();
            ++m_drawCount;
        }
    }
    m_framePending.store(false);
}

void CRenderYuv420p::uploadPlanes() {
    const bool realloc = m_textureWidth != m_planes->width || m_textureHeight != m_planes->height;
    const uint8_t* data[3] = {m_planes->y.data(), m_planes->u.data(), m_planes->v.data()};
    const int widths[3] = {m_planes->width, m_planes->width / 2, m_planes->width / 2};
    const int heights[3] = {m_planes->height, m_planes->height / 2, m_planes->height / 2};
    for (int i = 0; i < 3; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, m_textures[i]);
        m_program->setUniformValue(m_samplerLocations[i], i);
        if (!m_planesDirty && !realloc) continue;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (realloc) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, widths[i], heights[i], 0, GL_LUMINANCE,
                         GL_UNSIGNED_BYTE, data[i]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, widths[i], heights[i], GL_LUMINANCE, GL_UNSIGNED_BYTE,
                            data[i]);
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    glActiveTexture(GL_TEXTURE0);
    m_textureWidth = m_planes->width;
    m_textureHeight = m_planes->height;
    m_planesDirty = false;
}

bool CRenderYuv420p::acceptFrameSize(int width, int height) const {
    return width >= kMinFrameSide && width <= kMaxFrameSide && height >= kMinFrameSide &&
           height <= kMaxFrameSide && width % 2 == 0 && height % 2 == 0;
}

bool CRenderYuv420p::getYuvFrame() {
    if (m_liveSource) {
        if (!*m_liveSource) return false;
        return pullFrom(*m_liveSource, m_liveSource);
    }
    if (m_vodSource && *m_vodSource) return pullFrom(*m_vodSource, m_vodSource);
    return false;
}

template <typename Player>
bool CRenderYuv420p::pullFrom(Player* player, Player** source) {
    QElapsedTimer clock;
    clock.start();
    LVYuvFrame_t frame;
    std::memset(&frame, 0, sizeof frame);
    frame.reserved = 0;
    player->AcquireYuvFrame(&frame, 0);
    if (!frame.data) {
        player->ReleaseYuvFrame();
        return false;
    }
    if (!acceptFrameSize(frame.width, frame.height)) {
        if (m_badFrameLogs < kMaxBadFrameLogs) {
            ++m_badFrameLogs;
            LOG(WARNING) << "CRenderYuv420p: frame of " << frame.width << "x" << frame.height << " skipped";
        }
        player->ReleaseYuvFrame();
        return false;
    }

    const size_t ySize = size_t(frame.width) * size_t(frame.height);
    const size_t cSize = size_t(frame.width / 2) * size_t(frame.height / 2);
    if (frame.width != m_frameWidth || frame.height != m_frameHeight || !m_planes) {
        m_planes.reset();
        m_frameWidth = frame.width;
        m_frameHeight = frame.height;
        auto planes = std::make_unique<PlaneBuffers>();
        planes->width = frame.width;
        planes->height = frame.height;
        planes->y.resize(ySize);
        planes->u.resize(cSize);
        planes->v.resize(cSize);
        m_planes = std::move(planes);
        fitAspectRatio(width(), height());
    }
    std::memcpy(m_planes->y.data(), frame.data, ySize);
    std::memcpy(m_planes->u.data(), frame.data + ySize, cSize);
    std::memcpy(m_planes->v.data(), frame.data + ySize + cSize, cSize);
    if (*source) player->ReleaseYuvFrame();
    m_planesDirty = true;
    ++m_pullCount;
    m_pullNanos += quint64(clock.nsecsElapsed());
    return true;
}

void CRenderYuv420p::fitAspectRatio(int wndWidth, int wndHeight) {
    const float imgW = float(m_frameWidth);
    const float imgH = float(m_frameHeight);
    const float wndW = float(wndWidth);
    const float wndH = float(wndHeight);
    const float imgRatio = imgW / imgH;
    const float wndRatio = wndW / wndH;
    VLOG(1) << "nImgWid: " << m_frameWidth << " nImgHei: " << m_frameHeight << " fImgRatio: " << imgRatio;
    VLOG(1) << "nWndWid: " << wndWidth << " nWndHei: " << wndHeight << " fWndRatio: " << wndRatio;
    if (imgRatio > wndRatio) {
        const float gap = (wndH - wndW * (imgH / imgW)) * 0.5f;
        const float ndcGap = 2.0f * gap / wndH;
        setQuad(m_vertices, -1.0f, 1.0f, 1.0f - ndcGap, -(1.0f - ndcGap));
        VLOG(1) << "fImgRatio > fWndRatio, ndc_gap: " << ndcGap;
    } else if (wndRatio > imgRatio) {
        const float gap = (wndW - wndH * (imgW / imgH)) * 0.5f;
        const float ndcGap = 2.0f * gap / wndW;
        setQuad(m_vertices, -(1.0f - ndcGap), 1.0f - ndcGap, 1.0f, -1.0f);
        VLOG(1) << "fImgRatio < fWndRatio, ndc_gap: " << ndcGap;
    } else {
        setQuad(m_vertices, -1.0f, 1.0f, 1.0f, -1.0f);
        VLOG(1) << "fImgRatio == fWndRatio";
    }
}

void CRenderYuv420p::releaseGL() {
    if (!m_glReady) return;
    makeCurrent();
    glDeleteTextures(3, m_textures);
    m_textures[0] = m_textures[1] = m_textures[2] = 0;
    m_program.reset();
    doneCurrent();
    m_glReady = false;
    m_programReady = false;
    m_textureWidth = 0;
    m_textureHeight = 0;
    m_planesDirty = true;
}

/*
 * Renders I420 frames as one textured quad, with the YUV planes in three textures that the shader
 * samples. updateFrame raises the pending flag and schedules a paint; paintGL pulls the frame,
 * uploads the planes if they changed and draws. The quad depends on both widget and frame size, so
 * it is refitted from resizeGL and again when a pull brings a new frame size. GL objects belong to
 * one context: initializeGL creates them, releaseGL drops them, and m_glReady tells whether they
 * exist now.
 */
#include "Common/CRenderYuv420p.h"

#include <QOpenGLContext>
#include <QOpenGLShader>
#include <QOpenGLShaderProgram>
#include "Common/Log.h"

namespace {

constexpr const char* kVertexShader = ":/opengl/shader/yuv420p.vert";
constexpr const char* kFragmentShader = ":/opengl/shader/yuv420p.frag";
// Bytes from one vertex to the next: five floats of 4 bytes make 20, with u and v starting three
// floats in.
constexpr int kStride = 5 * sizeof(float);
constexpr const char* kSamplers[3] = {"uni_textureY", "uni_textureU", "uni_textureV"};

// The top edge gets v = 0 because the first row of a plane is uploaded as the texture's row 0;
// swapping the values would turn the picture upside down.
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

void CRenderYuv420p::setLivePlayer(ILVLivePlayer** player) { m_frames.setLivePlayer(player); }

void CRenderYuv420p::setVodPlayer(ILVVodPlayer** player) { m_frames.setVodPlayer(player); }

void CRenderYuv420p::updateFrame() {
    m_frames.setPending(true);
    update();
}

void CRenderYuv420p::clearFrameFlag() { m_frames.setPending(false); }

void CRenderYuv420p::initializeGL() {
    QOpenGLContext* ctx = context();
    // Returning here leaves m_glReady false, which keeps paintGL from drawing and releaseGL from
    // deleting. The version test applies to desktop OpenGL only.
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
    // The new texture names have no storage yet. Size 0 x 0 makes the next upload allocate it, and
    // the dirty flag sends the held planes again even if no new frame arrives.
    m_textureWidth = 0;
    m_textureHeight = 0;
    m_planesDirty = true;
    initShaders();
    // Set even when the shaders failed: paintGL then still clears the widget to black but draws no
    // picture.
    m_glReady = true;
}

bool CRenderYuv420p::initShaders() {
    return initShaders(QString::fromLatin1(kVertexShader), QString::fromLatin1(kFragmentShader));
}

// Needs a current context. Any earlier program is dropped first, so a failed rebuild leaves no
// program rather than the old one.
bool CRenderYuv420p::initShaders(const QString& vertexPath, const QString& fragmentPath) {
    m_programReady = false;
    m_program.reset();

    auto* vertex = new QOpenGLShader(QOpenGLShader::Vertex, this);
    const bool vertexOk = vertex->compileSourceFile(vertexPath);
    if (!vertexOk) LOG(ERROR) << "VS Compile ERROR:" << vertex->log();

    // Compiled even if the vertex shader failed, so that one run logs the errors of both.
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
    // A linked program keeps its own executable, so the shaders can go. Left alone, they would
    // pile up as children of the widget with each rebuild.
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
    if (m_frames.pending() && !getYuvFrame()) m_frames.setPending(false);
    if (m_frames.planes() && m_glReady) {
        // Depth is cleared along with colour because the depth test is on: values left from the
        // previous paint could reject the new quad.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (m_programReady) {
            m_program->bind();
            // With no buffer bound, the attribute pointers are read as addresses in m_vertices;
            // otherwise GL would take them as offsets into the bound buffer.
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            const int position = m_positionLocation;
            const int uv = m_uvLocation;
            m_program->enableAttributeArray(position);
            m_program->enableAttributeArray(uv);
            m_program->setAttributeArray(position, GL_FLOAT, m_vertices.data(), 3, kStride);
            m_program->setAttributeArray(uv, GL_FLOAT, m_vertices.data() + 3, 2, kStride);
            // Must run while the program is bound, since it sets the sampler uniforms, and before
            // the draw, which reads the textures it binds.
            uploadPlanes();
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            m_program->disableAttributeArray(position);
            m_program->disableAttributeArray(uv);
            m_program->release();
            ++m_drawCount;
        }
    }
    m_frames.setPending(false);
}

void CRenderYuv420p::uploadPlanes() {
    const YuvPlanes& planes = *m_frames.planes();
    const bool realloc = m_textureWidth != planes.width || m_textureHeight != planes.height;
    const uint8_t* data[3] = {planes.y.data(), planes.u.data(), planes.v.data()};
    // Chroma has half the width and height: a 1280x720 frame gives one 1280x720 plane and two of
    // 640x360.
    const int widths[3] = {planes.width, planes.width / 2, planes.width / 2};
    const int heights[3] = {planes.height, planes.height / 2, planes.height / 2};
    for (int i = 0; i < 3; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, m_textures[i]);
        m_program->setUniformValue(m_samplerLocations[i], i);
        // Binding and samplers are needed for each draw, but the pixel copy is skipped when a
        // repaint shows the same frame.
        if (!m_planesDirty && !realloc) continue;
        // Plane rows follow each other without padding. With the default alignment of 4, a chroma
        // row of 213 bytes would be read as 216 and the picture would shear.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (realloc) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, widths[i], heights[i], 0, GL_LUMINANCE,
                         GL_UNSIGNED_BYTE, data[i]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            // GL's default minifying filter expects mipmaps; with only level 0 loaded the texture
            // would be incomplete and could not be sampled.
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
    m_textureWidth = planes.width;
    m_textureHeight = planes.height;
    m_planesDirty = false;
}

bool CRenderYuv420p::getYuvFrame() {
    const YuvFramePuller::Pulled pulled = m_frames.pull();
    if (pulled == YuvFramePuller::Pulled::Nothing) return false;
    // A change of stream size causes no resize event, so the quad has to be refitted here.
    if (pulled == YuvFramePuller::Pulled::NewSize) fitAspectRatio(width(), height());
    m_planesDirty = true;
    return true;
}

// Shrinks the quad along one axis, in device coordinates that run from -1 to 1. For 1920x1080 in
// 800x600 the picture is 450 high, gap is 75, ndcGap is 2 * 75 / 600 = 0.25, and the quad spans
// 0.75 to -0.75. When frame width and height are both 0 the ratio is NaN, both comparisons fail
// and the quad fills the widget.
void CRenderYuv420p::fitAspectRatio(int wndWidth, int wndHeight) {
    const float imgW = float(m_frames.frameWidth());
    const float imgH = float(m_frames.frameHeight());
    const float wndW = float(wndWidth);
    const float wndH = float(wndHeight);
    const float imgRatio = imgW / imgH;
    const float wndRatio = wndW / wndH;
    VLOG(1) << "nImgWid: " << m_frames.frameWidth() << " nImgHei: " << m_frames.frameHeight()
            << " fImgRatio: " << imgRatio;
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

// Reached from the context's aboutToBeDestroyed signal and from the destructor; the m_glReady test
// makes a second call harmless. The context must be made current first, because GL deletes names
// in whichever context is current. The state is reset so that a later initializeGL can start over.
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

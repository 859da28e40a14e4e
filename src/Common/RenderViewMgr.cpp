/*
 * Each view lives in a slot that pairs it with a guarded pointer to its widget, and the getters
 * return the view only while that widget exists. The Create methods fill the slots with views of
 * the current render path, which is settled once, by SetRenderPath or by the environment and a
 * probe of OpenGL. Creating a view also arms the teardown that empties the slots before the
 * application object is gone.
 */
#include "Common/RenderViewMgr.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include "Common/CRenderRaster.h"
#include "Common/CRenderYuv420p.h"
#include "Common/Log.h"

namespace {

void TearDownViews() { RenderViewMgr::instance().DestroyAllViews(); }

// Null for an index out of range, a slot not filled yet, or a view whose widget has been deleted
// elsewhere.
template <typename Slots>
RenderView* ViewAt(const Slots& views, int index) {
    if (index < 0 || index >= int(views.size())) return nullptr;
    return views[size_t(index)].get();
}

template <typename Slots>
void DeleteAll(Slots& views) {
    for (auto& slot : views) {
        // Null if a screen already deleted the widget, and deleting null does nothing. Clearing
        // the slot lets this run again, as it does when both the post routine and the destructor
        // call it.
        delete slot.widget.data();
        slot.widget = nullptr;
        slot.view = nullptr;
    }
}

// Mesa's reading of a boolean variable.
bool EnvironmentTrue(const char* name) {
    const QByteArray value = qgetenv(name).trimmed().toLower();
    return value == "1" || value == "true" || value == "yes" || value == "y";
}

const char* PathName(RenderPath path) { return path == RenderPath::Gl ? "gl" : "raster"; }

}  // namespace

RenderViewMgr::~RenderViewMgr() { DestroyAllViews(); }

RenderView* RenderViewMgr::GetLiveView(int index) const { return ViewAt(m_liveViews, index); }

RenderView* RenderViewMgr::GetVodView(int index) const { return ViewAt(m_vodViews, index); }

RenderView* RenderViewMgr::GetMsgView(int index) const { return ViewAt(m_msgViews, index); }

RenderView* RenderViewMgr::MakeView() {
    if (renderPath() == RenderPath::Raster) return new CRenderRaster(nullptr);
    return new CRenderYuv420p(nullptr);
}

void RenderViewMgr::CreateLiveView(int index) {
    if (index < 0 || index >= kLiveViewCount) return;
    ArmTeardown();
    Slot& slot = m_liveViews[size_t(index)];
    // The old view lives on until the event loop deletes it, but the slot moves to the new one
    // right away, so the getters no longer return the old one.
    if (slot.widget) slot.widget->deleteLater();
    slot.view = MakeView();
    slot.widget = slot.view->widget();
}

void RenderViewMgr::CreateVodView(int index) {
    if (index < 0 || index >= kVodViewCount) return;
    ArmTeardown();
    Slot& slot = m_vodViews[size_t(index)];
    // Once the widget is gone the guarded pointer reads null, so the stale slot.view is not handed
    // out before the next line replaces it. Don't call this from inside the old view's own event
    // handling.
    delete slot.widget.data();
    slot.view = MakeView();
    slot.widget = slot.view->widget();
}

void RenderViewMgr::CreateMsgView(int index) {
    if (index < 0 || index >= kMsgViewCount) return;
    ArmTeardown();
    Slot& slot = m_msgViews[size_t(index)];
    delete slot.widget.data();
    slot.view = MakeView();
    slot.widget = slot.view->widget();
}

void RenderViewMgr::DestroyAllViews() {
    DeleteAll(m_liveViews);
    DeleteAll(m_vodViews);
    DeleteAll(m_msgViews);
}

void RenderViewMgr::ArmTeardown() {
    // Without an application object nothing is registered and the flag stays false, so the next
    // Create call tries again.
    if (m_teardownArmed || !QCoreApplication::instance()) return;
    // Post routines run first in the application object's destructor, while widgets can still go.
    qAddPostRoutine(TearDownViews);
    m_teardownArmed = true;
}

RenderPath RenderViewMgr::renderPath() {
    if (!m_pathChosen) {
        QString renderer;
        // The lambda keeps the renderer name for the log line. It stays empty when the setting or
        // forced software OpenGL decided without a probe.
        m_path = ChooseRenderPath(qgetenv(kRenderPathVariable), SoftwareGlForced(), [&renderer] {
            renderer = ProbeGlRenderer();
            return renderer;
        });
        m_pathChosen = true;
        LOG(INFO) << "render views draw through " << PathName(m_path) << " (" << kRenderPathVariable << "="
                  << qgetenv(kRenderPathVariable).constData() << ", GL renderer: "
                  << (renderer.isEmpty() ? "not asked or none" : renderer.toStdString()) << ")";
    }
    return m_path;
}

void RenderViewMgr::SetRenderPath(RenderPath path) {
    m_path = path;
    m_pathChosen = true;
}

// The first rule that applies wins. "gl" gives Gl even when software OpenGL is forced; an empty
// setting with software forced gives Raster without calling glRenderer, which spares creating a
// context. Otherwise the renderer's name decides.
RenderPath RenderViewMgr::ChooseRenderPath(const QByteArray& setting, bool softwareForced,
                                           const std::function<QString()>& glRenderer) {
    const QByteArray value = setting.trimmed().toLower();
    if (value == "gl") return RenderPath::Gl;
    if (value == "raster") return RenderPath::Raster;
    if (!value.isEmpty() && value != "auto")
        LOG(WARNING) << kRenderPathVariable << "=" << value.constData() << " is not gl, raster or auto: auto";
    if (softwareForced) return RenderPath::Raster;
    const QString renderer = glRenderer ? glRenderer() : QString();
    // Without a context a GL view draws nothing.
    if (renderer.isEmpty()) return RenderPath::Raster;
    return IsSoftwareRenderer(renderer) ? RenderPath::Raster : RenderPath::Gl;
}

// Searches within the text because drivers add details around the name.
bool RenderViewMgr::IsSoftwareRenderer(const QString& glRenderer) {
    return glRenderer.contains(QLatin1String("llvmpipe"), Qt::CaseInsensitive) ||
           glRenderer.contains(QLatin1String("softpipe"), Qt::CaseInsensitive);
}

bool RenderViewMgr::SoftwareGlForced() {
    return EnvironmentTrue("LIBGL_ALWAYS_SOFTWARE") ||
           qgetenv("QT_OPENGL").trimmed().toLower() == "software" ||
           QCoreApplication::testAttribute(Qt::AA_UseSoftwareOpenGL);
}

QString RenderViewMgr::ProbeGlRenderer() {
    // A context needs the GUI platform, so under a plain QCoreApplication the answer is empty and
    // the automatic choice falls to raster.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QString();
    QOpenGLContext context;
    if (!context.create()) return QString();
    QOffscreenSurface surface;
    // The surface takes the format the context really got, since makeCurrent needs the two to be
    // compatible.
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) return QString();
    const auto* text = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    // The string belongs to OpenGL, so it is copied while the context is still current.
    const QString renderer = text ? QString::fromLatin1(text) : QString();
    context.doneCurrent();
    return renderer;
}

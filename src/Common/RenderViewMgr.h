#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

#include "Common/RenderView.h"
#include "Common/SingletonTemplate.h"

// How the render views draw: through OpenGL (one GL view per pane with the YUV shader) or, where
// OpenGL is only a software rasteriser, through QPainter with frames scaled by libswscale.
enum class RenderPath { Gl, Raster };

// Owner of every render view: 64 live views (one per live pane), 2 playback views and 1 message view.
// Screens borrow a view by placing it in a layout and give it back by clearing its parent; the play
// controls fetch the same view to point it at a player and to ask for repaints. GUI thread only, except
// the getters, which only read a pointer.
class RenderViewMgr : public SingletonTemplate<RenderViewMgr> {
    friend class SingletonTemplate<RenderViewMgr>;

public:
    static constexpr int kLiveViewCount = 64;
    static constexpr int kVodViewCount = 2;
    static constexpr int kMsgViewCount = 1;
    // "gl", "raster" or "auto" (the default): auto draws with OpenGL unless it is a software rasteriser.
    static constexpr const char* kRenderPathVariable = "KVS_RENDER";

    RenderView* GetLiveView(int index) const;
    RenderView* GetVodView(int index) const;
    RenderView* GetMsgView(int index) const;

    // Replaces the view of that index by a new one without a parent. The old live view is deleted
    // later (deleteLater), the old playback and message views at once.
    void CreateLiveView(int index);
    void CreateVodView(int index);
    void CreateMsgView(int index);

    // Deletes every view now. Runs by itself while the application object is torn down, so no widget
    // outlives it.
    void DestroyAllViews();

    // The path of the views made from now on: chosen once, at the first call, from KVS_RENDER and the
    // OpenGL renderer.
    RenderPath renderPath();
    // Views made after this draw that way (the ones already made keep theirs).
    void SetRenderPath(RenderPath path);

    // The choice: the setting ("gl", "raster", "auto" or empty), whether the user forces software OpenGL,
    // and the GL_RENDERER text (asked only when needed; empty: no OpenGL context could be made).
    static RenderPath ChooseRenderPath(const QByteArray& setting, bool softwareForced,
                                       const std::function<QString()>& glRenderer);
    // Mesa's software rasterisers.
    static bool IsSoftwareRenderer(const QString& glRenderer);
    // LIBGL_ALWAYS_SOFTWARE or QT_OPENGL=software in the environment, or Qt told to use software OpenGL.
    static bool SoftwareGlForced();
    // GL_RENDERER of a context like the views' own, or empty when none can be made.
    static QString ProbeGlRenderer();

private:
    RenderViewMgr() = default;
    ~RenderViewMgr() override;
    void ArmTeardown();
    RenderView* MakeView();

    // Guarded: a view deleted with a screen that still held it is not deleted twice.
    struct Slot {
        QPointer<QWidget> widget;
        RenderView* view = nullptr;
        RenderView* get() const { return widget ? view : nullptr; }
    };
    std::array<Slot, kLiveViewCount> m_liveViews;
    std::array<Slot, kVodViewCount> m_vodViews;
    std::array<Slot, kMsgViewCount> m_msgViews;
    bool m_teardownArmed = false;
    bool m_pathChosen = false;
    RenderPath m_path = RenderPath::Gl;
};

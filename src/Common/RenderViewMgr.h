#pragma once

#include <QPointer>
#include <array>

#include "Common/CRenderYuv420p.h"
#include "Common/SingletonTemplate.h"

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

    CRenderYuv420p* GetLiveView(int index) const;
    CRenderYuv420p* GetVodView(int index) const;
    CRenderYuv420p* GetMsgView(int index) const;

    // Replaces the view of that index by a new one without a parent. The old live view is deleted
    // later (deleteLater), the old playback and message views at once.
    void CreateLiveView(int index);
    void CreateVodView(int index);
    void CreateMsgView(int index);

    // Deletes every view now. Runs by itself while the application object is torn down, so no widget
    // outlives it.
    void DestroyAllViews();

private:
    RenderViewMgr() = default;
    ~RenderViewMgr() override;
    void ArmTeardown();

    // Guarded pointers: a view deleted with a screen that still held it is not deleted twice.
    using View = QPointer<CRenderYuv420p>;
    std::array<View, kLiveViewCount> m_liveViews;
    std::array<View, kVodViewCount> m_vodViews;
    std::array<View, kMsgViewCount> m_msgViews;
    bool m_teardownArmed = false;
};

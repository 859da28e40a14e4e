#include "Common/RenderViewMgr.h"

#include <QCoreApplication>

#include "Common/CRenderYuv420p.h"

namespace {

void TearDownViews() { RenderViewMgr::instance().DestroyAllViews(); }

template <size_t N>
CRenderYuv420p* ViewAt(const std::array<QPointer<CRenderYuv420p>, N>& views, int index) {
    if (index < 0 || index >= int(N)) return nullptr;
    return views[size_t(index)].data();
}

template <size_t N>
void DeleteAll(std::array<QPointer<CRenderYuv420p>, N>& views) {
    for (auto& view : views) {
        delete view.data();
        view = nullptr;
    }
}

}  // namespace

RenderViewMgr::~RenderViewMgr() { DestroyAllViews(); }

CRenderYuv420p* RenderViewMgr::GetLiveView(int index) const { return ViewAt(m_liveViews, index); }

CRenderYuv420p* RenderViewMgr::GetVodView(int index) const { return ViewAt(m_vodViews, index); }

CRenderYuv420p* RenderViewMgr::GetMsgView(int index) const { return ViewAt(m_msgViews, index); }

void RenderViewMgr::CreateLiveView(int index) {
    if (index < 0 || index >= kLiveViewCount) return;
    ArmTeardown();
    View& slot = m_liveViews[size_t(index)];
    if (slot) {
        slot->deleteLater();
        slot = nullptr;
    }
    slot = new CRenderYuv420p(nullptr);
}

void RenderViewMgr::CreateVodView(int index) {
    if (index < 0 || index >= kVodViewCount) return;
    ArmTeardown();
    View& slot = m_vodViews[size_t(index)];
    delete slot.data();
    slot = new CRenderYuv420p(nullptr);
}

void RenderViewMgr::CreateMsgView(int index) {
    if (index < 0 || index >= kMsgViewCount) return;
    ArmTeardown();
    View& slot = m_msgViews[size_t(index)];
    delete slot.data();
    slot = new CRenderYuv420p(nullptr);
}

void RenderViewMgr::DestroyAllViews() {
    DeleteAll(m_liveViews);
    DeleteAll(m_vodViews);
    DeleteAll(m_msgViews);
}

void RenderViewMgr::ArmTeardown() {
    if (m_teardownArmed || !QCoreApplication::instance()) return;
    // Post routines run first in the application object's destructor, while widgets can still go.
    qAddPostRoutine(TearDownViews);
    m_teardownArmed = true;
}

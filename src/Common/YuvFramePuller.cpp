/*
 * Copies the newest decoded frame out of a player into planes the view owns, so the player's
 * buffer is held only for the length of the copy. The sources are addresses of player pointers and
 * are read afresh at each pull, so a player may appear or go away between pulls. A frame without
 * data or with an unusable size leaves the previous planes as they were.
 */
#include "Common/YuvFramePuller.h"

#include <QElapsedTimer>
#include <cstring>

#include "Common/Log.h"
#include "Common/RenderView.h"
#include "lvmedia.h"

namespace {

// Bad frames are reported a few times per view, not once per frame.
constexpr int kMaxBadFrameLogs = 5;
// Room after each plane: the software scaler reads whole vectors at the ends of rows.
constexpr size_t kPlanePadding = 64;

bool AcceptFrameSize(int width, int height) {
    return width >= RenderView::kMinFrameSide && width <= RenderView::kMaxFrameSide &&
           height >= RenderView::kMinFrameSide && height <= RenderView::kMaxFrameSide && width % 2 == 0 &&
           height % 2 == 0;
}

}  // namespace

YuvFramePuller::Pulled YuvFramePuller::pull() {
    // A live source whose player is null yields nothing; it does not fall back to the VOD source.
    if (m_liveSource) {
        if (!*m_liveSource) return Pulled::Nothing;
        return pullFrom(*m_liveSource, m_liveSource);
    }
    if (m_vodSource && *m_vodSource) return pullFrom(*m_vodSource, m_vodSource);
    return Pulled::Nothing;
}

template <typename Player>
YuvFramePuller::Pulled YuvFramePuller::pullFrom(Player* player, Player** source) {
    QElapsedTimer clock;
    clock.start();
    LVYuvFrame_t frame;
    std::memset(&frame, 0, sizeof frame);
    frame.reserved = 0;
    player->AcquireYuvFrame(&frame, 0);
    if (!frame.data) {
        // Acquire is paired with a release even when it brought no data.
        player->ReleaseYuvFrame();
        return Pulled::Nothing;
    }
    if (!AcceptFrameSize(frame.width, frame.height)) {
        if (m_badFrameLogs < kMaxBadFrameLogs) {
            ++m_badFrameLogs;
            LOG(WARNING) << "render view: frame of " << frame.width << "x" << frame.height << " skipped";
        }
        player->ReleaseYuvFrame();
        return Pulled::Nothing;
    }

    // I420 halves the chroma in both directions, and the even sides checked above make that exact:
    // 1920x1080 gives 2073600 bytes of Y and 518400 each of U and V.
    const size_t ySize = size_t(frame.width) * size_t(frame.height);
    const size_t cSize = size_t(frame.width / 2) * size_t(frame.height / 2);
    Pulled result = Pulled::Frame;
    if (frame.width != m_frameWidth || frame.height != m_frameHeight || !m_planes) {
        m_planes.reset();
        m_frameWidth = frame.width;
        m_frameHeight = frame.height;
        auto planes = std::make_unique<YuvPlanes>();
        planes->width = frame.width;
        planes->height = frame.height;
        // Reserving more than the later resize leaves the padding as spare capacity, while size()
        // stays the exact plane size.
        planes->y.reserve(ySize + kPlanePadding);
        planes->u.reserve(cSize + kPlanePadding);
        planes->v.reserve(cSize + kPlanePadding);
        planes->y.resize(ySize);
        planes->u.resize(cSize);
        planes->v.resize(cSize);
        m_planes = std::move(planes);
        result = Pulled::NewSize;
    }
    // The three planes are taken as lying back to back, with no padding between rows.
    std::memcpy(m_planes->y.data(), frame.data, ySize);
    std::memcpy(m_planes->u.data(), frame.data + ySize, cSize);
    std::memcpy(m_planes->v.data(), frame.data + ySize + cSize, cSize);
    // The slot is read again: if it was emptied meanwhile, the player is not called any more.
    if (*source) player->ReleaseYuvFrame();
    ++m_pullCount;
    m_pullNanos += quint64(clock.nsecsElapsed());
    return result;
}

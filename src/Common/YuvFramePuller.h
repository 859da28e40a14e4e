#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <QtGlobal>

class ILVLivePlayer;
class ILVVodPlayer;

// The view's own copy of the last frame pulled: the three I420 planes.
struct YuvPlanes {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> y, u, v;
};

// The frame side of a render view: the player slots it follows, the frame-pending flag and the copy of
// the last frame. A pull takes the latest frame with AcquireYuvFrame, copies the planes and releases it at
// once; the planes are reallocated only when the frame size changes. GUI thread only, except the flag.
class YuvFramePuller {
public:
    enum class Pulled { Nothing, Frame, NewSize };

    void setLivePlayer(ILVLivePlayer** player) { m_liveSource = player; }
    void setVodPlayer(ILVVodPlayer** player) { m_vodSource = player; }

    void setPending(bool pending) { m_pending.store(pending); }
    bool pending() const { return m_pending.load(); }

    // When both sources are set, the live one is used.
    Pulled pull();

    const YuvPlanes* planes() const { return m_planes.get(); }
    int frameWidth() const { return m_frameWidth; }
    int frameHeight() const { return m_frameHeight; }
    quint64 pullCount() const { return m_pullCount; }
    quint64 pullNanos() const { return m_pullNanos; }

private:
    template <typename Player>
    Pulled pullFrom(Player* player, Player** source);

    ILVLivePlayer** m_liveSource = nullptr;
    ILVVodPlayer** m_vodSource = nullptr;
    std::atomic<bool> m_pending{false};
    std::unique_ptr<YuvPlanes> m_planes;
    int32_t m_frameWidth = 0;
    int32_t m_frameHeight = 0;
    quint64 m_pullCount = 0;
    quint64 m_pullNanos = 0;
    int m_badFrameLogs = 0;
};

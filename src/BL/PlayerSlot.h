#pragma once

#include <QMutex>
#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "Common/AudioPlay.h"
#include "lvmedia.h"

class RenderView;

// The states a player reports; 3 is "interrupted" for a live player and "ended" for a recording player.
constexpr int kStateIdle = 0;
constexpr int kStateBuffering = 1;
constexpr int kStatePlaying = 2;
constexpr int kStateInterrupted = 3;
constexpr int kStateEnded = 3;

// Milliseconds of the steady clock, the play controls' default clock.
qint64 SteadyNowMs();

// Which of the render views a slot draws into.
enum class SlotView { Live, Playback, Message };

// Makes the sound sink of the output of one player index; empty: the default output device.
using IndexedSinkFactory = std::function<std::unique_ptr<AudioSink>(int index)>;
// The sinks of that index, or the default output device when factory is empty.
AudioSinkFactory SinksOf(const IndexedSinkFactory& factory, int index);

// Work that the players' callbacks queue to the owner's thread. A release of the players drops what
// they queued before it.
class CallbackQueue {
public:
    explicit CallbackQueue(QObject* owner) : m_owner(owner) {}
    // Runs fn later on the owner's thread unless DropQueued is called first or the owner is gone.
    void Post(std::function<void()> fn);
    void DropQueued() { m_generation.fetch_add(1); }

private:
    QObject* m_owner;
    std::atomic<quint64> m_generation{0};
};

// One player of a play control: the media library's player registered under the slot's index, the
// render view of that index, the sound output with its format and mute switch, and the flag that a new
// frame waits. The control keeps what it does with the player; the slot keeps the plumbing.
//
// Create, Release, AttachView and Tick run on the GUI thread. MarkFrame, RestartAudio and PlayAudio run
// on the library's threads; Get() may be read there while the player exists.
template <typename Player>
class PlayerSlot {
public:
    PlayerSlot() = default;
    ~PlayerSlot() { Release(); }
    PlayerSlot(const PlayerSlot&) = delete;
    PlayerSlot& operator=(const PlayerSlot&) = delete;

    // The view and the index of the slot; set once, before Create.
    void Bind(SlotView view, int index) {
        m_view = view;
        m_index = index;
    }
    // Makes the player with the control's callbacks under the slot's index, and a muted sound output.
    // False when the library made no player (the output is made all the same).
    bool Create(ILVPlayerCallback* callback, ILVPlayerExternalRenderCallback* render, AudioSinkFactory sinks);
    // Stops and destroys the player (no callback of it runs after this) and the sound output; muted.
    void Release();

    Player* Get() const { return m_player; }
    AudioPlay* Audio() const { return m_audio.load(); }

    // The render view of the slot's index, or null.
    RenderView* View() const;
    // Points the view at this slot's player.
    void AttachView();

    // A new frame waits (library threads).
    void MarkFrame() { m_frameUpdated.store(true, std::memory_order_release); }
    // Asks the view for a repaint when a frame waits (render timer).
    void Tick();

    bool IsMuted() const { return m_mute.load(); }
    void SetMuted(bool mute) { m_mute.store(mute); }
    // Reopens the output for the format of an audio header.
    void RestartAudio(int bitsPerSample, int samplesPerSec, int channels);
    // Sends a PCM block unless muted (the output stays open). False when there is no output.
    bool PlayAudio(const uint8_t* data, int length);

private:
    Player* m_player = nullptr;
    SlotView m_view = SlotView::Live;
    int m_index = -1;
    std::atomic<bool> m_frameUpdated{false};
    std::atomic<AudioPlay*> m_audio{nullptr};
    std::atomic<bool> m_mute{true};
    // Set by the header callback, read by the data callback, which may run on another thread.
    QMutex m_formatMutex;
    AudioFormat_t m_format;
};

extern template class PlayerSlot<ILVLivePlayer>;
extern template class PlayerSlot<ILVVodPlayer>;

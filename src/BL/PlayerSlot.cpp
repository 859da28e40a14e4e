/*
 * Runs a live or playback player together with its sound output and ties it to a view. Create
 * makes the player and a muted output, AttachView hands the player to the view, and Release ends
 * both. Pictures reach the screen through a flag that Tick polls, while sound goes from PlayAudio
 * to the output in the format RestartAudio stored last. CallbackQueue moves work to its owner's
 * thread.
 */
#include "BL/PlayerSlot.h"

#include <QMutexLocker>
#include <chrono>

#include "Common/RenderView.h"
#include "Common/RenderViewMgr.h"

qint64 SteadyNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {

void MakePlayer(ILVLivePlayer** player) { *player = createLVLivePlayer(); }
void MakePlayer(ILVVodPlayer** player) { *player = createLVVodPlayer(); }

// Joins the player's threads.
void EndPlayer(ILVLivePlayer** player) {
    (*player)->StopPlay();
    destroyLVLivePlayer(player);
}

void EndPlayer(ILVVodPlayer** player) {
    (*player)->StopPlay();
    (*player)->ClosePlay();
    destroyLVVodPlayer(player);
}

void Follow(RenderView* view, ILVLivePlayer** player) { view->setLivePlayer(player); }
void Follow(RenderView* view, ILVVodPlayer** player) { view->setVodPlayer(player); }

}  // namespace

AudioSinkFactory SinksOf(const IndexedSinkFactory& factory, int index) {
    // Wrapping an empty factory would yield one that tests as set, so emptiness is passed on.
    if (!factory) return AudioSinkFactory();
    return [factory, index] { return factory(index); };
}

void CallbackQueue::Post(std::function<void()> fn) {
    const quint64 generation = m_generation.load();
    QMetaObject::invokeMethod(
        m_owner,
        [this, generation, fn = std::move(fn)]() {
            // Checked on delivery, not on posting: work posted at generation 4 is skipped if the
            // counter reads 5 by then.
            if (generation == m_generation.load()) fn();
        },
        Qt::QueuedConnection);
}

template <typename Player>
bool PlayerSlot<Player>::Create(ILVPlayerCallback* callback, ILVPlayerExternalRenderCallback* render,
                                AudioSinkFactory sinks) {
    MakePlayer(&m_player);
    if (m_player) {
        m_player->SetPlayerCallback(callback, m_index);
        m_player->SetExternalRender(true, true, render, m_index);
    }
    m_frameUpdated.store(false);
    delete m_audio.exchange(new AudioPlay(std::move(sinks)));
    m_mute.store(true);
    return m_player != nullptr;
}

template <typename Player>
void PlayerSlot<Player>::Release() {
    // The player goes first: its threads can be inside PlayAudio with the raw output pointer, so
    // the output is deleted only after they have been joined.
    if (m_player) {
        EndPlayer(&m_player);
        m_player = nullptr;
    }
    m_frameUpdated.store(false);
    delete m_audio.exchange(nullptr);
    m_mute.store(true);
}

template <typename Player>
RenderView* PlayerSlot<Player>::View() const {
    const RenderViewMgr& views = RenderViewMgr::instance();
    switch (m_view) {
        case SlotView::Live:
            return views.GetLiveView(m_index);
        case SlotView::Playback:
            return views.GetVodView(m_index);
        case SlotView::Message:
            return views.GetMsgView(m_index);
    }
    return nullptr;
}

template <typename Player>
void PlayerSlot<Player>::AttachView() {
    if (RenderView* view = View()) Follow(view, &m_player);
}

template <typename Player>
void PlayerSlot<Player>::Tick() {
    RenderView* view = View();
    if (!view || !m_frameUpdated.load(std::memory_order_acquire)) return;
    // Cleared before the repaint, so a frame that arrives during updateFrame raises the flag again
    // and is drawn on a later tick.
    m_frameUpdated.store(false, std::memory_order_relaxed);
    view->updateFrame();
}

template <typename Player>
void PlayerSlot<Player>::RestartAudio(int bitsPerSample, int samplesPerSec, int channels) {
    AudioPlay* audio = m_audio.load();
    if (!audio) return;
    audio->Stop();
    AudioFormat_t format;
    format.channels = channels;
    format.bitsPerSample = bitsPerSample;
    format.sampleRate = samplesPerSec;
    {
        QMutexLocker lock(&m_formatMutex);
        m_format = format;
    }
    audio->Start(format);
}

template <typename Player>
bool PlayerSlot<Player>::PlayAudio(const uint8_t* data, int length) {
    AudioPlay* audio = m_audio.load();
    if (!audio) return false;
    // Muted sound is dropped yet reported as handled; false means there is no output.
    if (m_mute.load(std::memory_order_relaxed)) return true;
    AudioFormat_t format;
    {
        QMutexLocker lock(&m_formatMutex);
        format = m_format;
    }
    audio->SendAudioFrame(data, length, format);
    return true;
}

// The template bodies are in this source file, so another player type needs its own line here.
template class PlayerSlot<ILVLivePlayer>;
template class PlayerSlot<ILVVodPlayer>;

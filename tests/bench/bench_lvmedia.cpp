// 64 SD live players for a few seconds, with a puller that copies each player's newest frame every
// 30 ms the way the render views do. Prints frames and sound delivered per second and the CPU used.
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "lvmedia.h"
#include "lvmedia_sim.h"

namespace {

// One instance receives the callbacks of all players while main sleeps or prints, so the counters
// are atomic: callbacks add to them on other threads and main reads them without a lock.
class Counter : public ILVPlayerCallback, public ILVPlayerExternalRenderCallback {
public:
    std::atomic<long> frames{0};
    std::atomic<long> audioBytes{0};
    std::atomic<int> playing{0};
    void onPlayerStateChange(int state, long) override {
        // Counts reports of state 2 and never goes down; main's start-up wait relies on getting
        // one such report from each player.
        if (state == 2) ++playing;
    }
    void onVideoFrameUpdate(int, int, int64_t, long) override { ++frames; }
    bool onAudioData(const uint8_t*, int length, int64_t, long) override {
        audioBytes += length;
        return true;
    }
};

double cpuSeconds() {
    // RUSAGE_SELF covers all threads of the process, so the puller's copying is part of the CPU
    // figure. 2 s and 500,000 us of user time add 2.5.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const int players = argc > 1 ? std::atoi(argv[1]) : 64;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 5.0;

    lvsim::DeviceFacts facts;  // SD 640x360, 15 fps
    lvsim::setDefaultFacts(facts);

    Counter counter;
    std::vector<ILVLivePlayer*> live(players);
    for (int i = 0; i < players; ++i) {
        live[i] = createLVLivePlayer();
        // Both callbacks are registered before StartPlay, so no state report is missed; a missed
        // one would leave the wait below spinning forever.
        live[i]->SetPlayerCallback(&counter, i);
        live[i]->SetExternalRender(true, true, &counter, i);
        live[i]->SetDataSource(("bench-" + std::to_string(i)).c_str(), 1);
        live[i]->StartPlay();
    }
    while (counter.playing < players) std::this_thread::sleep_for(std::chrono::milliseconds(10));

    std::atomic<bool> stop{false};
    std::atomic<long> pulls{0};
    std::thread puller([&] {
        std::vector<uint8_t> copy;
        auto next = std::chrono::steady_clock::now();
        while (!stop) {
            for (ILVLivePlayer* p : live) {
                LVYuvFrame_t f{0, 0, 0, nullptr};
                if (p->AcquireYuvFrame(&f, 0) == 0 && f.data) {
                    // A 4:2:0 frame takes one and a half bytes per pixel: 640 x 360 x 3 / 2 =
                    // 345,600. The copy must finish before ReleaseYuvFrame.
                    const size_t n = size_t(f.width) * f.height * 3 / 2;
                    copy.resize(n);
                    std::memcpy(copy.data(), f.data, n);
                    ++pulls;
                }
                p->ReleaseYuvFrame();
            }
            // The deadline moves on from the last deadline, not from the end of the copying, so
            // the work does not stretch the 30 ms period. After a late round sleep_until returns
            // at once.
            next += std::chrono::milliseconds(30);
            std::this_thread::sleep_until(next);
        }
    });

    // Baselines, so that frames, sound and CPU time spent while the players started are left out.
    const long frames0 = counter.frames, audio0 = counter.audioBytes;
    const double cpu0 = cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = cpuSeconds() - cpu0;
    const long frames = counter.frames - frames0;
    const long audio = counter.audioBytes - audio0;
    stop = true;
    // The puller uses the player pointers, so it has to end before they are destroyed below.
    puller.join();

    std::printf("players            %d (SD %dx%d, %d fps)\n", players, facts.sdWidth, facts.sdHeight,
                facts.fps);
    std::printf("wall time          %.2f s\n", wall);
    std::printf("frames delivered   %.1f /s (expected %d /s)\n", frames / wall, players * facts.fps);
    std::printf("frames pulled      %.1f /s\n", pulls / wall);
    // For example, 64 players of 16-bit mono at 8,000 Hz would give 64 x 8000 x 16 / 8 / 1000 =
    // 1024.0 kB/s.
    std::printf("sound delivered    %.1f kB/s (expected %.1f kB/s)\n", audio / wall / 1000.0,
                players * facts.audioRate * facts.audioBits / 8 * facts.audioChannels / 1000.0);
    std::printf("CPU time           %.2f s (%.0f %% of one core)\n", cpu, 100.0 * cpu / wall);

    for (ILVLivePlayer*& p : live) {
        p->StopPlay();
        destroyLVLivePlayer(&p);
    }
    return 0;
}

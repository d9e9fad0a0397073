// Sound and movie figures. Audio goes through OpenAL's null driver unless ALSOFT_DRIVERS says
// otherwise, so the figures include the real mixer thread but no sound card.
//
// - PlayToFirstSample: from starting a voice to the mixer having taken its first samples (the
//   source's sample offset leaving 0), that is, until the sound is on its way to the device.
// - OpenOneSecondMp3: a one-second mp3 from file to ready: decoded completely, on a voice, held
//   in memory (Sound::load).
// - MovieFrame60x60: one frame of a 60 x 60 QuickTime Animation movie: decoded, converted to
//   0xAARRGGBB and drawn into a pixmap, by stepping the media clock one frame per iteration.
// - TwelveSoundsCpu: process CPU (our thread plus the mixer) while twelve sounds loop at once
//   and the movies are serviced every 40 ms, as a share of one core.

#include "media/Sound.h"
#include "foundation/FileSpec.h"
#include "platform/movie/Movie.h"
#include "platform/movie/MovieTask.h"
#include "platform/sound/AudioSystem.h"
#include "platform/sound/MediaClock.h"
#include "tests/support/MediaFixtures.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Audio {
    Audio() {
        setenv("ALSOFT_DRIVERS", "null", 0);
        platform::AudioSystem::start();
    }
    ~Audio() { platform::AudioSystem::stop(); }
};

Audio& audio() {
    static Audio instance;
    return instance;
}

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void PlayToFirstSample(benchmark::State& state) {
    audio();
    if (!platform::AudioSystem::hasDevice()) {
        state.SkipWithError("no audio device");
        return;
    }
    fixtures::ScratchFolder folder;
    std::string path = folder.file("tone.wav");
    fixtures::writeBytes(path, fixtures::toneWav(500));
    platform::Movie movie;
    movie.open(path.c_str());
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        movie.start(1);
        while (movie.playedAudioFrames() == 0)
            std::this_thread::yield();
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        movie.stop();
    }
}
BENCHMARK(PlayToFirstSample)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void OpenOneSecondMp3(benchmark::State& state) {
    audio();
    FileSpec file;
    file.setFromPath(fixtures::mediaFixture("second.mp3").c_str());
    for (auto _ : state) {
        Sound sound;
        sound.load(file);
        benchmark::DoNotOptimize(&sound);
    }
}
BENCHMARK(OpenOneSecondMp3)->Unit(benchmark::kMillisecond);

int64_t gNow = 0;
int64_t manualClock() {
    return gNow;
}

void MovieFrame60x60(benchmark::State& state) {
    platform::setMediaClockForTesting(&manualClock);
    platform::Movie movie;
    movie.open(fixtures::mediaFixture("sixty.mov").c_str());
    platform::Pixmap target(60, 60);
    movie.attach(&target);
    movie.start(-1);
    for (auto _ : state) {
        gNow += 1000000 / 10; // one frame of the 10 fps movie
        benchmark::DoNotOptimize(movie.task());
    }
    platform::setMediaClockForTesting(nullptr);
}
BENCHMARK(MovieFrame60x60)->Unit(benchmark::kMicrosecond);

void TwelveSoundsCpu(benchmark::State& state) {
    audio();
    const int32_t count = int32_t(state.range(0));
    fixtures::ScratchFolder folder;
    std::vector<std::unique_ptr<MoviePlayer>> players;
    for (int32_t i = 0; i < count; ++i) {
        std::string path = folder.file("tone" + std::to_string(i) + ".wav");
        fixtures::writeBytes(path, fixtures::toneWav(700 + 50 * i, 44100, 2));
        FileSpec file;
        file.setFromPath(path.c_str());
        players.push_back(std::make_unique<MoviePlayer>());
        players.back()->open(file);
        players.back()->playLooped(-1);
    }
    for (auto _ : state) {
        double cpu = processCpuSeconds();
        auto begin = std::chrono::steady_clock::now();
        for (int frame = 0; frame < 25; ++frame) { // one second of 40 ms frames
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            platform::serviceAllMovies();
        }
        double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.counters["cpu_percent"] = 100.0 * (processCpuSeconds() - cpu) / wall;
        state.counters["sounding"] = platform::AudioSystem::soundingVoices();
    }
}
BENCHMARK(TwelveSoundsCpu)->Arg(0)->Arg(12)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

#include "platform/sound/MediaLibraries.h"

#include "platform/sound/MediaLayer.h"

#include <dlfcn.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>

namespace platform {
namespace {

FFmpeg gFFmpeg;
std::once_flag gLoadOnce;
int32_t gLoadResult = kMediaLibrariesMissing;
// Joined by finishWarmUp: at the media layer's end, or first thing when the process ends, so
// that it never loads a library while what it works on is torn down.
std::thread gWarmUp;
std::mutex gJoinLock;
bool gWarmUpStarted = false;
// The warm-up's work (opening the audio device) is waited for by the first sound.
std::mutex gFirstWorkLock;
std::condition_variable gFirstWorkDone;
bool gFirstWorkEnded = true;

std::string gFolder; // empty: the dynamic loader's own search

std::string soname(const char* name, int major) {
    const std::string file = "lib" + std::string(name) + ".so." + std::to_string(major);
    return gFolder.empty() ? file : gFolder + "/" + file;
}

// The libraries stay open for the rest of the run: decoders and their tables are used until
// exit, and unloading them would gain nothing.
int32_t load() {
    // Dependencies first, so that each later one finds what it needs already there.
    void* handles[] = {
        dlopen(soname("avutil", LIBAVUTIL_VERSION_MAJOR).c_str(), RTLD_NOW | RTLD_LOCAL),
        dlopen(soname("swresample", LIBSWRESAMPLE_VERSION_MAJOR).c_str(), RTLD_NOW | RTLD_LOCAL),
        dlopen(soname("swscale", LIBSWSCALE_VERSION_MAJOR).c_str(), RTLD_NOW | RTLD_LOCAL),
        dlopen(soname("avcodec", LIBAVCODEC_VERSION_MAJOR).c_str(), RTLD_NOW | RTLD_LOCAL),
        dlopen(soname("avformat", LIBAVFORMAT_VERSION_MAJOR).c_str(), RTLD_NOW | RTLD_LOCAL),
    };
    for (void* handle : handles)
        if (!handle)
            return kMediaLibrariesMissing;
    auto find = [&handles](const char* name) -> void* {
        for (void* handle : handles)
            if (void* symbol = dlsym(handle, name))
                return symbol;
        return nullptr;
    };
    FFmpeg table;
    bool complete = true;
#define VT_FFMPEG_FIND(name)                                                                       \
    table.name = reinterpret_cast<decltype(table.name)>(find(#name));                              \
    complete = complete && table.name;
    VT_FFMPEG_FUNCTIONS(VT_FFMPEG_FIND)
#undef VT_FFMPEG_FIND
    if (!complete)
        return kMediaLibrariesMismatch;
    if ((table.avutil_version() >> 16) != LIBAVUTIL_VERSION_MAJOR ||
        (table.avcodec_version() >> 16) != LIBAVCODEC_VERSION_MAJOR ||
        (table.avformat_version() >> 16) != LIBAVFORMAT_VERSION_MAJOR ||
        (table.swresample_version() >> 16) != LIBSWRESAMPLE_VERSION_MAJOR ||
        (table.swscale_version() >> 16) != LIBSWSCALE_VERSION_MAJOR)
        return kMediaLibrariesMismatch;
    // The containers and codecs our movies and sounds come in.
    for (const char* demuxer : {"mov", "mp3", "aiff", "wav"})
        if (!table.av_find_input_format(demuxer))
            return AVERROR_DEMUXER_NOT_FOUND;
    for (AVCodecID codec : {AV_CODEC_ID_MP3, AV_CODEC_ID_PCM_S16BE, AV_CODEC_ID_PCM_S16LE})
        if (!table.avcodec_find_decoder(codec))
            return AVERROR_DECODER_NOT_FOUND;
    // Damaged input is reported through our own errors, never on the console.
    table.av_log_set_level(AV_LOG_QUIET);
    gFFmpeg = table;
    return 0;
}

std::atomic<bool> gLoadTried = false;

void loadOnce() {
    std::call_once(gLoadOnce, [] {
        gLoadResult = load();
        gLoadTried = true;
    });
}

} // namespace

const FFmpeg& ffmpeg() {
    return gFFmpeg;
}

int32_t loadMediaLibraries() {
    // Another thread asking at the same time waits for this one.
    loadOnce();
    return gLoadResult;
}

void loadMediaLibrariesFromForTesting(const char* folder) {
    gFolder = folder ? folder : "";
}

bool mediaLibrariesLoaded() {
    return gLoadTried && gLoadResult == 0;
}

void warmUp(void (*first)()) {
    if (gWarmUpStarted)
        return;
    gWarmUpStarted = true;
    gFirstWorkEnded = false;
    // Registered after everything made before the warm-up, so it runs before their ends.
    std::atexit(finishWarmUp);
    gWarmUp = std::thread([first] {
        if (first)
            first();
        {
            std::lock_guard<std::mutex> hold(gFirstWorkLock);
            gFirstWorkEnded = true;
        }
        gFirstWorkDone.notify_all();
    });
}

void awaitWarmUp() {
    std::unique_lock<std::mutex> hold(gFirstWorkLock);
    gFirstWorkDone.wait(hold, [] { return gFirstWorkEnded; });
}

void finishWarmUp() {
    std::lock_guard<std::mutex> hold(gJoinLock);
    if (gWarmUp.joinable())
        gWarmUp.join();
}

} // namespace platform

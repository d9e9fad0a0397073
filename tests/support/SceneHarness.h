#pragma once
// Runs scenes headless against the generated default media set: an offscreen active stage, the
// resource locator pointed at VT_RESOURCE_DIR's parent, a media clock the test steps by hand,
// and message boxes recorded. Time moves only through the dispatch:
//
//     SceneHarness h;                      // stage, locator, clock; scene manager not started
//     h.startScenes();                     // gSceneManager.start(): the introduction
//     h.tick(3);                           // three frame ticks
//     dispatch::deliverOneShot();          // the armed delay runs out
//     h.drain();                           // every queued notice, one per turn
//     h.advanceMedia(1000);                // sounds and movies move 1 s on, and are serviced

#include "framework/ResourceLocator.h"
#include "framework/SceneManager.h"
#include "platform/movie/MovieTask.h"
#include "platform/sound/MediaClock.h"
#include "scenes/SceneFactory.h"
#include "shell/Dispatch.h"
#include "shell/Stage.h"
#include "support/AlertRecorder.h"
#include "support/GeneratedMedia.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

class SceneHarness {
  public:
    // `resourceRoot`: the folder holding "resource/"; empty for the generated set.
    explicit SceneHarness(std::string resourceRoot = {}) {
        if (resourceRoot.empty() && !generatedMediaSet().empty())
            resourceRoot = std::filesystem::path(generatedMediaSet()).parent_path().string();
        gMediaMicros = 0;
        platform::setMediaClockForTesting([] { return gMediaMicros; });
        dispatch::createStageForTesting();
        gResourceLocator.init(resourceRoot.c_str(), "Vocky Tappit CD", "resource");
        gSceneManager.setSceneFactory(createScene);
    }
    ~SceneHarness() {
        gSceneManager.stop();
        dispatch::destroyStageForTesting();
        platform::setMediaClockForTesting(nullptr);
    }
    SceneHarness(const SceneHarness&) = delete;
    SceneHarness& operator=(const SceneHarness&) = delete;

    void startScenes() { gSceneManager.start(); }
    void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            dispatch::deliverFrameTick();
    }
    int drain() { return dispatch::drainNotices(); }
    void advanceMedia(int32_t ms) {
        gMediaMicros += int64_t(ms) * 1000;
        platform::serviceAllMovies();
    }
    AlertRecorder& alerts() { return alerts_; }

  private:
    static inline int64_t gMediaMicros = 0;
    AlertRecorder alerts_;
};

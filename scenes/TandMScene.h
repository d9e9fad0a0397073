#pragma once
// Tappit and Midi speak: a script is a list of voice clips from "Tappit and Midi", played one
// after another. When the last clip has ended the scene posts one finished notice with itself
// as sender; a script stopped before its end posts none.
//
// The scene is a member of the map. Its owner forwards every finished notice it receives (the
// scene picks out its own clip's ends) and every activation change (a clip halts while the
// window is inactive and goes on from the same point afterwards). Clips are loaded only while
// a script runs.

#include "framework/BaseScene.h"
#include "media/Sound.h"

#include <cstdint>

class TandMScene : public BaseScene {
  public:
    struct Script {
        int32_t stepCount;             // at least 1
        const char* const* voiceClips; // one clip name per step
    };

    TandMScene() = default;
    ~TandMScene() override;

    // Runs the help script of a scene (`index` is kept for scenes with several places that
    // give help; the map has one). A scene and variant without a script do nothing.
    void playHelp(int32_t scene, int32_t index, int32_t variant);
    void runScript(const Script& script);

    // Nothing is loaded until a script runs.
    void start() override {}
    // Silences the clip at once and forgets the script; safe when nothing runs.
    void stop() override;

    void finished(Sender sender) override;
    void activate(bool active) override;

    // ---- Reading
    int32_t stepCount() const { return stepCount_; } // 0 when no script runs
    int32_t step() const { return step_; }
    bool voiceBusy() const { return voiceBusy_; }
    const Sound& voice() const { return voice_; }

  private:
    void playStep();

    Sound voice_;
    int32_t stepCount_ = 0;
    int32_t step_ = 0;
    const char* const* voiceClips_ = nullptr;
    bool voiceBusy_ = false;
};

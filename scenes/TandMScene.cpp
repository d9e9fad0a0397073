#include "scenes/TandMScene.h"

#include "framework/SceneManager.h"
#include "scenes/ResourceNames.h"
#include "shell/Messenger.h"

namespace {

struct HelpScript {
    int32_t scene;
    int32_t variant;
    TandMScene::Script script;
};

// The map's help: variant 3 while the child has no word list chosen, 4 once one is.
constexpr const char* kNoListChosen[] = {"OC T5"};
constexpr const char* kListChosen[] = {"OC M2"};

constexpr HelpScript kHelpScripts[] = {
    {MainSceneId, 3, {1, kNoListChosen}},
    {MainSceneId, 4, {1, kListChosen}},
};

} // namespace

TandMScene::~TandMScene() {
    stop();
}

void TandMScene::playHelp(int32_t scene, int32_t, int32_t variant) {
    for (const HelpScript& help : kHelpScripts)
        if (help.scene == scene && help.variant == variant) {
            runScript(help.script);
            return;
        }
}

void TandMScene::runScript(const Script& script) {
    stepCount_ = script.stepCount;
    step_ = 0;
    voiceClips_ = script.voiceClips;
    playStep();
}

void TandMScene::stop() {
    voice_.unload();
    stepCount_ = 0;
    step_ = 0;
    voiceClips_ = nullptr;
    voiceBusy_ = false;
}

void TandMScene::playStep() {
    if (step_ >= stepCount_)
        return;
    loadSound(voice_, resources::dialogueFolder, voiceClips_[step_]);
    voice_.play();
    voiceBusy_ = true;
}

// Only the end of the clip now playing counts. An end that was already on its way when the
// script was stopped or replaced arrives while no clip is busy, or while the new clip still
// plays, and is ignored.
void TandMScene::finished(Sender sender) {
    if (sender != &voice_ || !voiceBusy_ || voice_.isPlaying())
        return;
    voiceBusy_ = false;
    voice_.unload();
    if (++step_ < stepCount_)
        playStep();
    else
        gMessenger.postFinished(this);
}

void TandMScene::activate(bool active) {
    voice_.pause(!active);
}

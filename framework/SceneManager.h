#pragma once
// The scene manager: the stage's active handler for the whole run.
//
// It owns exactly one top-level scene at a time and forwards every event to it unchanged. A
// scene ends by posting a scene request with itself as sender; because the request is a posted
// notice, the switch happens on a later turn of the loop, after the requesting scene's own
// handler has returned, so a scene is never deleted while one of its operations runs. The
// switch shows the wait cursor, stops and deletes the old scene, drops every notice still
// queued, creates and starts the new one and puts the arrow back. A request from any other sender
// (a sub-scene) goes to the current scene, which compares the sender with what it owns.
//
// It also owns what every scene shares: the two fonts, the typing clicks, and a ring of eight
// sounds for short interface sounds, reloaded from disk on every use so that up to eight
// overlap and the ninth cuts off the oldest. Every activation change stops the ring.
//
// Scenes live in the layer above; the entry point hands over the factory that makes them.

#include "framework/BaseScene.h"
#include "media/CharacterSet.h"
#include "media/Sound.h"

#include <array>
#include <cstdint>
#include <memory>

class FileSpec;

enum SceneId : int32_t {
    IntroSceneId = 0,
    MainSceneId = 1,
    AssessmentSceneId = 8,
};

class SceneManager : public BaseScene {
  public:
    // Makes the scene for an id, or returns null when the id names none.
    using SceneFactory = BaseScene* (*)(int32_t id);

    SceneManager();
    ~SceneManager() override;

    void setSceneFactory(SceneFactory factory) { factory_ = factory; }

    // ---- Life cycle
    void start() override;
    void stop() override;
    void switchTo(int32_t id);
    void endScene();
    BaseScene* current() const { return current_.get(); }

    // ---- Shared media
    // The fonts are decoded at their first use (`start` only finds their files); a font that
    // cannot be decoded is reported there, once, as `start` would have reported it.
    CharacterSet& smallFont() {
        loadFonts();
        return smallFont_;
    }
    CharacterSet& largeFont() {
        loadFonts();
        return largeFont_;
    }
    void playShared(const char* name);
    void playButtonClick();
    void playCorrect();
    void playKeyClick(uint8_t c);
    void stopSharedSounds();

    static constexpr int32_t kRingSize = 8;
    int32_t ringIndex() const { return ringIndex_; }
    const Sound& ringSlot(int32_t i) const { return (*ring_)[size_t(i)]; }
    const Sound& spaceClick() const { return spaceClick_; }
    const Sound& keyClick() const { return keyClick_; }

    // ---- Events: forwarded to the current scene
    void frameTick() override;
    void timerFired() override;
    void mouseDown(int32_t x, int32_t y) override;
    void mouseUp(int32_t x, int32_t y) override;
    void mouseMove(int32_t x, int32_t y) override;
    void mouseDrag(int32_t x, int32_t y) override;
    void doubleClick(int32_t x, int32_t y) override;
    void mouseWheel(int32_t x, int32_t y, int32_t notches) override;
    void keyTyped(uint8_t c, bool shift, bool control, bool alt) override;
    void buttonDown(Sender sender) override;
    void buttonClicked(Sender sender) override;
    void finished(Sender sender) override;
    void command(Sender sender, int32_t code) override;
    void sceneRequest(Sender sender, int32_t value) override;
    void activate(bool active) override;
    int32_t quietFrames() const override;

  private:
    template <class... Params, class... Args>
    void forward(void (EventHandler::*operation)(Params...), Args... args);

    void loadFonts();

    SceneFactory factory_ = nullptr;
    std::unique_ptr<BaseScene> current_;
    CharacterSet smallFont_;
    CharacterSet largeFont_;
    std::unique_ptr<std::array<FileSpec, 2>> fontFiles_; // found, not yet loaded
    Sound spaceClick_;
    Sound keyClick_;
    std::unique_ptr<std::array<Sound, kRingSize>> ring_;
    int32_t ringIndex_ = 0;
};

extern SceneManager gSceneManager;

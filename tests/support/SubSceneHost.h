#pragma once
// A top-level scene that owns one sub-scene the way the map and the assessment own theirs: it
// starts and stops it with itself, passes it every event, and keeps what the sub-scene reports
// (its commands, scene requests and finished notices, told apart by sender) instead of acting on
// them.
//
//     SceneHarness h;
//     SubSceneHost<InterfaceScene>::install();   // the scene manager's first scene is the host
//     h.startScenes();
//     SubSceneHost<InterfaceScene>& host = SubSceneHost<InterfaceScene>::current();
//     dispatch::deliverMouseDown(x, y); h.drain();
//     EXPECT_EQ(host.commands, std::vector<int32_t>{3});
//
// `HostedScene<Sub>` is that set-up as a test fixture.
//
// A host may also be used alone, as the stage's handler (`gStage.setHandler(&host)`), where the
// shared fonts and sounds are not needed.

#include "framework/SceneManager.h"
#include "support/SceneHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

template <class Sub> class SubSceneHost : public BaseScene {
  public:
    ~SubSceneHost() override { stop(); }

    // Makes the scene manager's introduction a host.
    static void install() {
        gSceneManager.setSceneFactory([](int32_t id) -> BaseScene* {
            return id == IntroSceneId ? new SubSceneHost<Sub> : nullptr;
        });
    }
    static SubSceneHost& current() { return *dynamic_cast<SubSceneHost*>(gSceneManager.current()); }

    void start() override { sub.start(); }
    void stop() override { sub.stop(); }

    void frameTick() override { sub.frameTick(); }
    void timerFired() override { sub.timerFired(); }
    void mouseDown(int32_t x, int32_t y) override { sub.mouseDown(x, y); }
    void mouseUp(int32_t x, int32_t y) override { sub.mouseUp(x, y); }
    void mouseMove(int32_t x, int32_t y) override { sub.mouseMove(x, y); }
    void mouseDrag(int32_t x, int32_t y) override { sub.mouseDrag(x, y); }
    void doubleClick(int32_t x, int32_t y) override { sub.doubleClick(x, y); }
    void mouseWheel(int32_t x, int32_t y, int32_t notches) override {
        sub.mouseWheel(x, y, notches);
    }
    void keyTyped(uint8_t c, bool shift, bool control, bool alt) override {
        sub.keyTyped(c, shift, control, alt);
    }
    void buttonDown(Sender sender) override { sub.buttonDown(sender); }
    void buttonClicked(Sender sender) override { sub.buttonClicked(sender); }
    void finished(Sender sender) override {
        if (sender == &sub)
            ++finishedFromSub;
        else
            sub.finished(sender);
    }
    void command(Sender sender, int32_t code) override {
        if (sender == &sub)
            commands.push_back(code);
    }
    void sceneRequest(Sender sender, int32_t value) override {
        if (sender == &sub)
            requests.push_back(value);
    }
    void activate(bool active) override { sub.activate(active); }

    Sub sub;
    std::vector<int32_t> commands;
    std::vector<int32_t> requests;
    int finishedFromSub = 0;
};

// A test whose scene manager runs a host of `Sub` over the generated media set.
template <class Sub> class HostedScene : public ::testing::Test {
  protected:
    using Host = SubSceneHost<Sub>;

    void SetUp() override {
        Host::install();
        h.startScenes();
        ASSERT_NE(gSceneManager.current(), nullptr);
    }

    Host& host() { return Host::current(); }

    SceneHarness h;
};

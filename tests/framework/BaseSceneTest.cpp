/*
 * Checks that deleting a scene through a BaseScene pointer reaches the derived destructor, whose
 * stop is counted, so one explicit stop plus the destructor's gives two, and an early stop does no
 * harm.
 */
#include "framework/BaseScene.h"

#include <gtest/gtest.h>

namespace {

struct CountingScene : BaseScene {
    int* stops;
    explicit CountingScene(int* counter) : stops(counter) {}
    ~CountingScene() override { stop(); }
    void stop() override { ++*stops; }
};

} // namespace

TEST(BaseScene, DeletingThroughTheBaseStopsTheSceneAndStopTwiceIsHarmless) {
    int stops = 0;
    BaseScene* scene = new CountingScene(&stops);
    scene->frameTick(); // a handler that overrides nothing ignores every event
    scene->mouseDown(1, 2);
    scene->stop();
    delete scene;
    EXPECT_EQ(stops, 2);
}

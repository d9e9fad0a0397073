#include "scenes/SceneFactory.h"

#include "framework/SceneManager.h"
#include "scenes/IntroScene.h"

BaseScene* createScene(int32_t id) {
    switch (id) {
    case IntroSceneId:
        return new IntroScene;
    default:
        // The map and the assessment join here as they are built.
        return nullptr;
    }
}

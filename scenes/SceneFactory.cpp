#include "scenes/SceneFactory.h"

#include "framework/SceneManager.h"
#include "scenes/IntroScene.h"
#include "scenes/MainScene.h"

BaseScene* createScene(int32_t id) {
    switch (id) {
    case IntroSceneId:
        return new IntroScene;
    case MainSceneId:
        return new MainScene;
    default:
        // The assessment joins here as it is built.
        return nullptr;
    }
}

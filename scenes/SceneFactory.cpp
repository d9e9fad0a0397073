#include "scenes/SceneFactory.h"

#include "framework/SceneManager.h"
#include "scenes/AssessmentScene.h"
#include "scenes/IntroScene.h"

BaseScene* createScene(int32_t id) {
    switch (id) {
    case IntroSceneId:
        return new IntroScene;
    case AssessmentSceneId:
        return new AssessmentScene;
    default:
        // The map and the assessment join here as they are built.
        return nullptr;
    }
}

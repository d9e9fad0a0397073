#include "scenes/SceneFactory.h"

#include "framework/SceneManager.h"
#include "scenes/AssessmentScene.h"
#include "scenes/IntroScene.h"
#include "scenes/MainScene.h"
#include "scenes/PracticeScene.h"

BaseScene* createScene(int32_t id) {
    switch (id) {
    case IntroSceneId:
        return new IntroScene;
    case MainSceneId:
        return new MainScene;
    case AssessmentSceneId:
        return new AssessmentScene;
    case PracticeSceneId:
        return new PracticeScene;
    default:
        // Ids 2 to 7 named the activity screens, which this edition leaves out.
        return nullptr;
    }
}

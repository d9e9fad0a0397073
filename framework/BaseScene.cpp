#include "framework/BaseScene.h"

// Only the base's own (empty) stop can run here: the derived part is already gone.
BaseScene::~BaseScene() {
    BaseScene::stop();
}

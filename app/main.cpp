// Entry point: hands the start-up steps of the layers above the shell to the shell's start-up
// sequence (shell/StartUp.h), which owns the order.

#include "framework/ResourceLocator.h"
#include "framework/SceneManager.h"
#include "players/Settings.h"
#include "scenes/SceneFactory.h"
#include "shell/StartUp.h"

namespace {

bool loadSettings() {
    return gSettings.load("Vocky Tappit.ini");
}

void prepareResources() {
    gResourceLocator.init(gSettings.resourcePath().text(), "Vocky Tappit CD", "resource");
}

// Loads the shared fonts and sounds, takes over the stage, starts the introduction and shows
// the window.
void startScenes() {
    gSceneManager.setSceneFactory(createScene);
    gSceneManager.start();
}

void stopScenes() {
    gSceneManager.stop();
}

} // namespace

int main(int argc, char** argv) {
    StartUpHooks hooks;
    hooks.loadSettings = loadSettings;
    hooks.prepareResources = prepareResources;
    hooks.startScenes = startScenes;
    hooks.stopScenes = stopScenes;
    return runApplication(argc, argv, hooks);
}

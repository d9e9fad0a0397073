// Entry point: hands the start-up steps of the layers above the shell to the shell's start-up
// sequence (shell/StartUp.h), which owns the order.

#include "framework/ResourceLocator.h"
#include "players/Settings.h"
#include "shell/StartUp.h"

namespace {

bool loadSettings() {
    return gSettings.load("Vocky Tappit.ini");
}

void prepareResources() {
    gResourceLocator.init(gSettings.resourcePath().text(), "Vocky Tappit CD", "resource");
}

} // namespace

int main(int argc, char** argv) {
    StartUpHooks hooks;
    hooks.loadSettings = loadSettings;
    hooks.prepareResources = prepareResources;
    // The scene manager joins here: startScenes = gSceneManager.start (which shows the
    // window), stopScenes = gSceneManager.stop.
    return runApplication(argc, argv, hooks);
}

// Entry point: hands the start-up steps of the layers above the shell to the shell's start-up
// sequence (shell/StartUp.h), which owns the order.

#include "foundation/FileSpec.h"
#include "framework/ResourceLocator.h"
#include "framework/SceneManager.h"
#include "platform/window/Application.h"
#include "platform/window/StageWindow.h"
#include "players/Settings.h"
#include "scenes/IntroScene.h"
#include "scenes/SceneFactory.h"
#include "shell/StartUp.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// `--fullscreen` on the command line: full screen for this run, whatever the settings say.
bool gFullScreenArgument = false;

bool loadSettings() {
    if (!gSettings.load("Vocky Tappit.ini"))
        return false;
    platform::setFullScreenAtStart(gFullScreenArgument || gSettings.fullScreen());
    return true;
}

// The icon comes with the media, one picture per size (resource/Icons/<size>.png); a missing
// one only leaves the toolkit's icon.
void setDesktopIdentity() {
    std::vector<std::string> iconFiles;
    for (const char* size : {"16", "24", "32", "48", "64", "128", "256"}) {
        FileSpec file;
        const std::string name = std::string(size) + ".png";
        if (gResourceLocator.findGraphic(file, "Icons", name.c_str()))
            iconFiles.emplace_back(file.path().text());
    }
    platform::setDesktopIdentity("org.vockytappit.Assessment", iconFiles);
}

void prepareResources() {
    gResourceLocator.init(gSettings.resourcePath().text(), "Vocky Tappit CD", "resource");
    // The title is decoded on another thread while the stage is built and the window opens.
    IntroScene::readAhead();
    setDesktopIdentity();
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
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--fullscreen") == 0)
            gFullScreenArgument = true;
    StartUpHooks hooks;
    hooks.loadSettings = loadSettings;
    hooks.prepareResources = prepareResources;
    hooks.startScenes = startScenes;
    hooks.stopScenes = stopScenes;
    return runApplication(argc, argv, hooks);
}

#pragma once
// The application's start-up, message loop and shutdown, in their fixed order:
//
//   toolkit application; single instance (a second copy raises the first and returns 0 at
//   once); the application folder made current; then, inside one guard: the media platform
//   ("6.0"), the settings (declined: straight to shutdown, silently), the resource locator, the
//   stage (800 x 600, 40 ms frames), the scenes, the message loop, and the error parked during
//   dispatch. An ErrorDescriptor* caught there is shown once in a "Stop" box; anything else
//   gives "Unhandled exception error". Shutdown always follows: the scenes, the stage, the
//   media platform, in that order.
//
// The layers above the shell (settings, resource locator, scene manager) join through hooks,
// filled in by the entry point; a null hook is a step that does not exist yet. Without a scene
// step the stage is shown black and the run ends through the quit question.

#include <cstdint>

struct StartUpHooks {
    // Reads the settings; false when the user declined to choose a data folder.
    bool (*loadSettings)() = nullptr;
    // Prepares the resource locator from the settings.
    void (*prepareResources)() = nullptr;
    // Starts the scenes: sets the stage's handler and shows the window.
    void (*startScenes)() = nullptr;
    // Stops the scenes and detaches them from the stage; safe when never started.
    void (*stopScenes)() = nullptr;
    // Names the single-instance lock (tests use their own).
    const char* instanceKey = "vocky-tappit-assessment";
};

// Always returns 0, as the process exit code.
int32_t runApplication(int argc, char** argv, const StartUpHooks& hooks);

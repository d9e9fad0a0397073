#include "shell/StartUp.h"

#include "foundation/Alerts.h"
#include "foundation/ErrorDescriptor.h"
#include "platform/window/Application.h"
#include "shell/Dispatch.h"
#include "shell/MediaPlatform.h"
#include "shell/Stage.h"

namespace {

constexpr const char* kTitle = "Vocky Tappit Assessment";
constexpr const char* kRequiredMediaVersion = "6.0";
constexpr int32_t kStageWidth = 800;
constexpr int32_t kStageHeight = 600;
constexpr int32_t kFramePeriod = 40;

// Thrown out of the loop when a handler threw something other than an ErrorDescriptor*, so that
// it reaches the same report as any other unexpected exception.
struct UnhandledDuringDispatch {};

void raiseStage() {
    if (gStage.window())
        gStage.window()->bringToFront();
}

void run(const StartUpHooks& hooks) {
    gMediaPlatform.start(kRequiredMediaVersion);
    if (hooks.loadSettings && !hooks.loadSettings())
        return;
    if (hooks.prepareResources)
        hooks.prepareResources();
    gStage.create(kTitle, kStageWidth, kStageHeight, kFramePeriod);
    if (hooks.startScenes)
        hooks.startScenes();
    else
        gStage.show(true);
    platform::runMessageLoop();
    if (ErrorDescriptor* error = gPendingError) {
        gPendingError = nullptr;
        throw error;
    }
    if (dispatch::unhandledExceptionCaught())
        throw UnhandledDuringDispatch{};
}

} // namespace

int32_t runApplication(int argc, char** argv, const StartUpHooks& hooks) {
    platform::startApplication(argc, argv);
    if (!platform::claimSingleInstance(hooks.instanceKey, raiseStage))
        return 0;
    platform::makeApplicationFolderCurrent();
    try {
        run(hooks);
    } catch (ErrorDescriptor* error) {
        // Shown before shutdown, so the stage (if it exists) still owns the box.
        error->show();
        delete error;
    } catch (...) {
        gAlerts.stopAlert("Unhandled exception error");
    }
    if (hooks.stopScenes)
        hooks.stopScenes();
    gStage.destroy();
    gMediaPlatform.stop();
    dispatch::clearErrors();
    platform::releaseSingleInstance();
    return 0;
}

#pragma once
// The process's application object and message loop, the screen, the application folder and
// the single-instance rule, without toolkit types.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Creates the toolkit application once (idempotent). Later calls return at once.
void startApplication(int argc, char** argv);
bool applicationRunning();

// Runs the message loop until `requestQuit`; returns at once when a quit was requested before.
void runMessageLoop();
// Ends the loop at its next turn; only remembered while it does not run (before it starts or
// after it ended), so a box shown then keeps its own loop.
void requestQuit();
bool quitRequested();
// Forgets a quit request (tests reuse one process for many runs).
void clearQuitRequest();
// Runs one turn of the loop: whatever is ready now is handled, without waiting.
void processEventsOnce();

// ---- Screen
struct ScreenSize {
    int32_t width = 0;
    int32_t height = 0;
};
ScreenSize screenSize();
// Tests pretend a screen size; {0, 0} restores the real one.
void setScreenSizeForTesting(ScreenSize size);

// ---- Application folder (platform/system/UserFolders.h names it)
// Makes the application folder current; false when that failed.
bool makeApplicationFolderCurrent();

// ---- Identity on the desktop
// Names the desktop entry the program's windows belong to (task bars and docks take the name
// and icon from it), and remembers the picture files, one per size, of the icon every window,
// boxes and dialogs included, is given by `showDesktopIcon`; the window system shows the size
// it needs. Call it before the first window shows.
void setDesktopIdentity(const char* desktopEntry, const std::vector<std::string>& iconFiles);
// Makes the icon from the files given (once; later calls do nothing): decoding every size
// takes a few milliseconds, which the first picture on the screen does not wait for, so the
// stage calls this once its first frames are up, and every box before it opens. Files that
// cannot be read are left out; with none the windows keep the icon they have.
void showDesktopIcon();

// ---- Single instance per user
// True when this process is the only running copy for this user; it then answers later starts
// by bringing `raiseWindow` to the front. False when another copy runs: that copy was asked to
// come to the front, and this one should exit. A lock left by a crashed copy is taken over.
// `key` names the application (tests pass their own).
bool claimSingleInstance(const char* key, void (*raiseWindow)());
void releaseSingleInstance();

} // namespace platform

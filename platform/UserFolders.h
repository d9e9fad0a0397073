#pragma once
// Where the program's folders are on this machine: the folder the executable lives in and the
// user's data folder (normally ~/.local/share). Tests point both at folders of their own.

#include <string>

namespace platform {

// The executable's folder, without a trailing '/'. Works before the application object exists.
std::string applicationFolder();
// The user's data folder ("" when the system cannot name one); it may not exist yet.
std::string userDataFolder();

// Tests replace either answer; null restores the real one.
void setApplicationFolderForTesting(const char* path);
void setUserDataFolderForTesting(const char* path);

} // namespace platform

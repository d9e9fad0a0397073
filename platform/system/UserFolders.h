#pragma once
// platform/system/ - what the program asks of the machine: where its folders are (this file),
// where exports are proposed (ExportFolder.h), password hashes (PasswordHash.h) and the mounted
// volumes with their labels (Volumes.h).
//
// Where the program's folders are on this machine: the folder the executable lives in and the
// user's data folder (normally ~/.local/share). Tests point both at folders of their own.

#include <string>

namespace platform {

// The executable's folder, without a trailing '/'. Works before the application object exists.
std::string applicationFolder();
// The user's data folder ("" when the system cannot name one); it may not exist yet.
std::string userDataFolder();

// The user's documents folder (the home folder when the system names none) and the user's own
// configuration folder (normally ~/.config; "" when the system cannot name one).
std::string userDocumentsFolder();
std::string userConfigFolder();

// Tests replace any answer; null restores the real one.
void setApplicationFolderForTesting(const char* path);
void setUserDataFolderForTesting(const char* path);
void setUserDocumentsFolderForTesting(const char* path);
void setUserConfigFolderForTesting(const char* path);

} // namespace platform

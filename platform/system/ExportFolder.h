#pragma once
// Where the teacher's exports (the report, the answers, the progress PDF) are proposed: in the
// folder the last export went to, while it is still a folder, else in the user's documents
// folder (the home folder while that does not exist). The settings file may be shared by a
// whole classroom and read-only, so the last folder is remembered per user, in a small file of
// the user's own:
//
//   <config folder>/Vocky Tappit/Export Folder     (normally ~/.config/...)
//
// holding the folder's path and a line end. A file that is missing, unreadable, too long or
// names something that is not a folder is simply not used.

#include <string>

namespace platform {

// The full path proposed for an export named `fileName`.
std::string proposedExportPath(const std::string& fileName);

// Remembers the folder of `exportedFile` for the next export. False when it could not be
// remembered (the export itself is not affected).
bool rememberExportFolder(const std::string& exportedFile);

// The file the folder is remembered in ("" when the user has no configuration folder).
std::string exportFolderMemoryPath();

} // namespace platform

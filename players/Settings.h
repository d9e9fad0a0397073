#pragma once
// The two folders start-up needs before anything else: the data folder with the player files and
// the resource folder where media are looked for first. They come from the optional, read-only
// settings file "Vocky Tappit.ini" beside the executable:
//
//   [general]
//   VTDataPathWin=/srv/classroom/Vocky Tappit Data
//   ResourcePathWin=/opt/vocky-tappit-media
//
// Without the file the data folder is "Vocky Tappit Data" under the user's data folder, made on
// the first start. With the file, a data folder that is missing or not a folder is asked of the
// user with the folder chooser, for this run only (the file is never written).
//
// `FullScreen=1` under [general] starts the program full screen, for classroom machines.
// `SayInSentence=0` or `=1` under [general] overrides, for this machine only, the class's choice
// of saying each word in a sentence (players/ClassSettings.h); any other value, or none, leaves
// the class's choice.
//
// `TeacherPasswordFolder=/srv/vocky/teacher` keeps the teacher's password in a folder of the
// teacher's own instead of the data folder (players/TeacherPassword.h), for a data folder that
// other accounts may write.

#include "foundation/String.h"

#include <optional>

class Settings {
  public:
    // Fills both paths. A relative name is taken from the application's folder. False: the user
    // cancelled the folder chooser, and start-up ends without a message. Throws an
    // ErrorDescriptor when the default data folder cannot be made.
    bool load(const char* fileName);

    const String& dataPath() const { return dataPath_; }
    const String& resourcePath() const { return resourcePath_; }
    bool fullScreen() const { return fullScreen_; }
    std::optional<bool> sayInSentence() const { return sayInSentence_; }
    // Empty when the password is kept in the data folder.
    const String& passwordFolder() const { return passwordFolder_; }

    // Reads the keys of a settings file into the paths, without any of load's follow-up
    // (no folders made, no chooser). A file that cannot be opened changes nothing.
    void readFile(const char* path);

    // Tests name the folders directly (the password then goes in the data folder).
    void setPathsForTesting(const char* dataPath, const char* resourcePath);
    void setPasswordFolderForTesting(const char* folder) { passwordFolder_.assign(folder); }

  private:
    bool makeDefaultDataFolder();
    bool askForDataFolder();
    void useApplicationFolderForResources();

    String dataPath_;
    String resourcePath_;
    String passwordFolder_;
    bool fullScreen_ = false;
    std::optional<bool> sayInSentence_;
};

extern Settings gSettings;

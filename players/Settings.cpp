#include "players/Settings.h"

#include "foundation/ErrorDescriptor.h"
#include "foundation/FileSpec.h"
#include "platform/system/UserFolders.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

Settings gSettings;

namespace {

constexpr const char* kDataFolderName = "Vocky Tappit Data";
constexpr int32_t kLineBufferSize = 256; // 255 characters of a line count, the rest is skipped
// Editors on some systems begin a UTF-8 text file with this byte-order mark. It belongs to no
// line: left in place it would hide the "[general]" header and with it the whole file.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr int32_t kByteOrderMarkSize = 3;

// One "key=value" line of the settings file, split at its first '=' and trimmed of blanks.
struct KeyLine {
    String key;
    String value;
};

KeyLine splitKeyLine(const char* line) {
    KeyLine result;
    const char* equals = std::strchr(line, '=');
    if (equals) {
        result.key.assign(line, int32_t(equals - line));
        result.value.assign(equals + 1);
    } else {
        result.key.assign(line);
    }
    result.key.trim(' ');
    result.value.trim(' ');
    return result;
}

// "0" or "1"; anything else is no choice.
std::optional<bool> readSwitch(const String& value) {
    if (value.compareNoCase("0") == 0)
        return false;
    if (value.compareNoCase("1") == 0)
        return true;
    return std::nullopt;
}

bool isSectionHeader(const char* line) {
    size_t length = std::strlen(line);
    return length > 0 && line[0] == '[' && line[length - 1] == ']';
}

} // namespace

void Settings::readFile(const char* path) {
    FileSpec file;
    if (!file.setFromPath(path) || !file.open(false))
        return;
    String section;
    char buffer[kByteOrderMarkSize + kLineBufferSize];
    while (file.position() < file.size()) {
        int32_t before = file.position();
        file.readLine(buffer, int32_t(sizeof buffer));
        if (file.position() <= before)
            break; // a read that makes no progress would never reach the end
        char* line = buffer;
        if (before == 0 && std::strncmp(buffer, kByteOrderMark, kByteOrderMarkSize) == 0)
            line += kByteOrderMarkSize;
        line[kLineBufferSize - 1] = 0;
        if (isSectionHeader(line)) {
            section.assign(line);
            continue;
        }
        if (section.compareNoCase("[general]") != 0)
            continue;
        KeyLine entry = splitKeyLine(line);
        if (entry.key.compareNoCase("VTDataPathWin") == 0)
            dataPath_ = entry.value;
        else if (entry.key.compareNoCase("ResourcePathWin") == 0)
            resourcePath_ = entry.value;
        else if (entry.key.compareNoCase("TeacherPasswordFolder") == 0)
            passwordFolder_ = entry.value;
        else if (entry.key.compareNoCase("FullScreen") == 0)
            fullScreen_ = std::atoi(entry.value.text()) != 0;
        else if (entry.key.compareNoCase("SayInSentence") == 0)
            sayInSentence_ = readSwitch(entry.value);
    }
    file.close();
}

bool Settings::load(const char* fileName) {
    String path;
    if (fileName[0] == '/') {
        path.assign(fileName);
    } else {
        path.assign(platform::applicationFolder().c_str());
        path.append('/');
        path.append(fileName);
    }

    FileSpec settingsFile;
    if (!settingsFile.setFromPath(path.text())) {
        if (!makeDefaultDataFolder())
            throw new ErrorDescriptor(0, "Failed to create folder \"%s\".", kDataFolderName);
        useApplicationFolderForResources();
        return true;
    }

    readFile(path.text());
    bool answer = true;
    // The data folder must be a folder: with a file there every player's results would be lost
    // without a word, so that is treated like a missing folder.
    FileSpec dataFolder;
    if (dataPath_.length() == 0 || !dataFolder.setFromPath(dataPath_.text()) ||
        !dataFolder.isFolder())
        answer = askForDataFolder();
    if (resourcePath_.length() == 0)
        useApplicationFolderForResources();
    return answer;
}

bool Settings::makeDefaultDataFolder() {
    dataPath_.clear();
    std::string base = platform::userDataFolder();
    if (base.empty())
        return false;
    // A fresh account may not have its data folder yet; it is the system's standard place, so
    // making it is no surprise.
    std::error_code ignored;
    std::filesystem::create_directories(base, ignored);

    FileSpec folder;
    if (!folder.setFromPath(base.c_str()))
        return false;
    folder.child(kDataFolderName);
    if (!folder.exists())
        folder.createFolder();
    if (folder.isFolder())
        dataPath_ = folder.path();
    return dataPath_.length() != 0;
}

bool Settings::askForDataFolder() {
    String prompt;
    prompt.format("Select the %s folder.", kDataFolderName);
    FileSpec chosen;
    if (!chosen.chooseFolder(prompt.text()) || !chosen.isFolder())
        return false;
    dataPath_ = chosen.path();
    return true;
}

void Settings::useApplicationFolderForResources() {
    resourcePath_.assign(platform::applicationFolder().c_str());
}

void Settings::setPathsForTesting(const char* dataPath, const char* resourcePath) {
    dataPath_.assign(dataPath);
    resourcePath_.assign(resourcePath);
    passwordFolder_.clear();
}

/*
 * Answers the lists window's requests by handing them to the player-side list functions, looking
 * up the data folder afresh for every call so the folder designated now is used. The built-in
 * words' pictures and sounds and the listen picture are found through the resource locator and
 * read whole into byte strings, while the emoji table is returned as a path. closed hands the
 * owner's callback to the dispatcher.
 */
#include "scenes/TeacherListsKeeper.h"

#include "framework/ResourceLocator.h"
#include "players/ListText.h"
#include "players/Settings.h"
#include "players/TeacherLists.h"
#include "scenes/ResourceNames.h"
#include "shell/Dispatch.h"

namespace {

constexpr const char* kListsFolder = "Teacher Lists";
// A built-in word's picture or sound is far smaller than this.
constexpr int32_t kMostResourceBytes = 4 << 20;

// The data folder, as designated now (the teacher may have chosen another since).
struct DataFolder {
    FileSpec file;
    // The path is read when the object is made, so each call that makes one sees the current
    // setting.
    DataFolder() { file.setFromPath(gSettings.dataPath().text()); }
};

// Returns an empty string when the file is missing, cannot be opened, is empty or is larger than
// kMostResourceBytes, so a caller cannot tell these cases apart.
std::string bytesOf(FileSpec& file) {
    std::string bytes;
    if (!file.isFile() || !file.open(false))
        return bytes;
    const int32_t size = file.size();
    if (size > 0 && size <= kMostResourceBytes) {
        bytes.resize(size_t(size));
        file.readBytes(bytes.data(), size);
    }
    file.close();
    return bytes;
}

} // namespace

std::vector<TeacherListEntry> TeacherListsKeeper::lists(std::vector<std::string>& damaged) {
    std::vector<String> named;
    // Damaged lists' names are appended to the caller's vector without clearing it first.
    std::vector<TeacherListEntry> entries = listTeacherLists(DataFolder().file, &named);
    for (const String& name : named)
        damaged.emplace_back(name.text());
    return entries;
}

bool TeacherListsKeeper::load(const std::string& key, TeacherList& list) {
    return loadTeacherList(DataFolder().file, key, list);
}

ListSaved TeacherListsKeeper::save(TeacherList& list) {
    return saveTeacherList(DataFolder().file, list);
}

bool TeacherListsKeeper::remove(const std::string& key) {
    return deleteTeacherList(DataFolder().file, key);
}

std::string TeacherListsKeeper::wordProblem(std::string_view word) {
    return listWordProblem(word);
}

std::string TeacherListsKeeper::nameProblem(std::string_view name) {
    return listNameProblem(name);
}

std::vector<std::string> TeacherListsKeeper::readText(std::string_view text,
                                                      std::vector<ListWord>& words) {
    return readListText(text, words);
}

std::string TeacherListsKeeper::text(const std::vector<ListWord>& words) {
    return listText(words);
}

std::string TeacherListsKeeper::builtInPicture(const std::string& word) {
    FileSpec file;
    return gResourceLocator.findGraphic(file, resources::wordListFolder, word.c_str())
               ? bytesOf(file)
               : std::string();
}

std::string TeacherListsKeeper::builtInSound(const std::string& word) {
    FileSpec file;
    // A sound that was not found stays empty, and the "RIFF" check then fails, so a missing sound
    // and a sound in another format both give an empty string.
    std::string sound;
    if (gResourceLocator.findAudio(file, resources::wordListFolder, word.c_str()))
        sound = bytesOf(file);
    // Kept with the list as WAV bytes only, as the voices make them.
    return sound.compare(0, 4, "RIFF") == 0 ? sound : std::string();
}

std::string TeacherListsKeeper::listenPicture() {
    FileSpec file;
    return gResourceLocator.findGraphic(file, kListsFolder, "Listen") ? bytesOf(file)
                                                                      : std::string();
}

std::string TeacherListsKeeper::emojiTablePath() {
    FileSpec file;
    // A path rather than bytes: the window reads the table itself.
    return gResourceLocator.findGraphic(file, kListsFolder, "Emoji.tsv") ? file.path().text()
                                                                         : std::string();
}

void TeacherListsKeeper::closed() {
    // The owner destroys this keeper and the window from inside the call.
    const std::function<void()> close = closed_;
    dispatch::deliverGuarded(close);
}

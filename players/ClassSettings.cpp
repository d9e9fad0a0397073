/*
 * Reads and writes the class settings text file in the data folder. classSettingsFile designates
 * the file, readClassSettings reads at most 64 KiB of it, and both go through parse.
 * writeSayInSentence hands saveTextFile a callback that builds the next text from the current one
 * with withSayInSentence, or from freshText when there is no current text. sayEachWordInSentence
 * puts this machine's own setting before the file.
 */
#include "players/ClassSettings.h"

#include "foundation/FileSpec.h"
#include "players/Settings.h"
#include "players/TextFileSave.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kHeaderStart = "VT Class ";
constexpr int32_t kVersion = 1;
constexpr std::string_view kSayInSentence = "SayInSentence";
// A few lines of settings; anything much larger is not ours.
constexpr int32_t kMostFileBytes = 64 << 10;

// The version its header names: 0 for no header.
int32_t headerVersion(std::string_view line) {
    if (line.substr(0, kHeaderStart.size()) != kHeaderStart)
        return 0;
    int32_t version = 0;
    const std::string_view digits = line.substr(kHeaderStart.size());
    // Six digits at most keep the version below 1,000,000, so the int32 arithmetic below cannot
    // overflow.
    if (digits.empty() || digits.size() > 6)
        return 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        version = version * 10 + (c - '0');
    }
    return version;
}

// Splits on LF and drops one CR before it, so CRLF files read the same. A last line without LF
// still counts, and a trailing LF adds no empty line: "a\r\nb\n" gives {"a", "b"}.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Reads the known keys of a file's text into `settings`. The version of its header, 0 when it
// has none; a known key with a value it cannot take is damage (-1).
int32_t parse(std::string_view text, ClassSettings& settings) {
    const std::vector<std::string_view> lines = linesOf(text);
    const int32_t version = lines.empty() ? 0 : headerVersion(lines[0]);
    if (version < 1)
        return 0;
    bool damaged = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // Lines with other keys are passed over, so keys another version wrote are neither read
        // nor counted as damage.
        if (line.substr(0, kSayInSentence.size() + 1) != std::string(kSayInSentence) + "=")
            continue;
        const std::string_view value = line.substr(kSayInSentence.size() + 1);
        // Only "0" or "1" are taken, and the last good line wins. Any other value, such as "true",
        // makes the whole parse return -1.
        if (value == "0" || value == "1")
            settings.sayInSentence = value == "1";
        else
            damaged = true;
    }
    return damaged ? -1 : version;
}

// The file's text with the sentence choice set: the line replaced where it is, added otherwise.
std::string withSayInSentence(std::string_view text, bool on) {
    const std::string setting = std::string(kSayInSentence) + (on ? "=1" : "=0");
    std::string out;
    bool set = false;
    const std::vector<std::string_view> lines = linesOf(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool ours = i > 0 && lines[i].substr(0, kSayInSentence.size() + 1) ==
                                       std::string(kSayInSentence) + "=";
        if (ours && set)
            continue;
        out += ours ? std::string_view(setting) : lines[i];
        out += '\n';
        set = set || ours;
    }
    if (!set)
        out += setting + "\n";
    return out;
}

std::string freshText(bool on) {
    // Gives "VT Class 1\nSayInSentence=1\n" when on.
    return std::string(kHeaderStart) + std::to_string(kVersion) + "\n" + withSayInSentence("", on);
}

} // namespace

bool classSettingsFile(FileSpec& file) {
    if (gSettings.dataPath().length() == 0 || !file.setFromPath(gSettings.dataPath().text()) ||
        !file.isFolder())
        return false;
    file.child(kClassSettingsFileName);
    return true;
}

ClassSettingsRead readClassSettings(FileSpec& file, ClassSettings& settings) {
    settings = ClassSettings();
    if (!file.exists())
        return ClassSettingsRead::Missing;
    if (!file.open(false, FileSpec::Links::Refuse))
        return ClassSettingsRead::Unreadable;
    const int32_t size = file.size();
    if (size > kMostFileBytes) {
        file.close();
        return ClassSettingsRead::Damaged;
    }
    std::string text(size_t(size), '\0');
    file.readBytes(text.data(), size);
    file.close();
    ClassSettings read;
    // No header and a bad value both give Damaged. Parsing into a separate struct keeps `settings`
    // at its defaults then. A later version's header parses positive and reads as Read.
    if (parse(text, read) <= 0)
        return ClassSettingsRead::Damaged;
    settings = read;
    return ClassSettingsRead::Read;
}

bool writeSayInSentence(FileSpec& file, bool on) {
    return saveTextFile(file, [&](const std::string_view* current, std::string& next) {
        if (current == nullptr) {
            next = freshText(on);
            return true;
        }
        ClassSettings ignored;
        // Writes only over a file of exactly this version. Returning false refuses the save for a
        // damaged, headerless, oversized or later file.
        if (current->size() > size_t(kMostFileBytes) || parse(*current, ignored) != kVersion)
            return false;
        next = withSayInSentence(*current, on);
        return true;
    });
}

bool sayEachWordInSentence() {
    if (gSettings.sayInSentence().has_value())
        return *gSettings.sayInSentence();
    FileSpec file;
    ClassSettings settings;
    // When there is no data folder, or the file cannot be read, `settings` keeps its default: on.
    if (classSettingsFile(file))
        readClassSettings(file, settings);
    return settings.sayInSentence;
}

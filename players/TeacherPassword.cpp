#include "players/TeacherPassword.h"

#include "foundation/Alerts.h"
#include "platform/boxes/PasswordBox.h"
#include "platform/system/PasswordHash.h"
#include "players/PlayerFiles.h"
#include "players/Settings.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// More than any hash the library makes (127 characters): a larger file is not ours.
constexpr size_t kMostHashBytes = 256;

// The stored hash, trimmed of a final line end; none when the file cannot be read. Read without
// a lock, so machines that share the folder never keep each other out. It is read through
// FileSpec's door: a regular file only, never through a link, never waiting on a FIFO.
std::optional<std::string> readHash() {
    std::string hash;
    if (FileSpec::readStart(teacherPasswordPath().text(), hash, kMostHashBytes + 1, true) !=
        FileSpec::Problem::None)
        return std::nullopt;
    while (!hash.empty() && (hash.back() == '\n' || hash.back() == '\r'))
        hash.pop_back();
    return hash;
}

// Whether `hash` looks like one the library made: one line of printable text naming its kind.
bool looksLikeHash(const std::string& hash) {
    if (hash.size() > kMostHashBytes || hash.rfind("$argon2", 0) != 0)
        return false;
    for (const char c : hash)
        if (c < 0x21 || c > 0x7E)
            return false;
    return true;
}

} // namespace

String teacherPasswordPath() {
    FileSpec file;
    if (!file.setFromPath(gSettings.dataPath().text()) || !file.isFolder())
        return String();
    file.child(kTeacherPasswordFileName);
    return file.path();
}

bool teacherPasswordSet() {
    const String path = teacherPasswordPath();
    FileSpec file;
    return path.length() > 0 && file.setFromPath(path.text()) && file.exists();
}

bool checkTeacherPassword(const char* password) {
    if (!teacherPasswordSet())
        return true;
    const std::optional<std::string> hash = readHash();
    return hash && platform::passwordMatches(*hash, password ? password : "");
}

bool setTeacherPassword(const char* password) {
    const String path = teacherPasswordPath();
    if (path.length() == 0)
        return false;
    FileSpec file;
    file.setFromPath(path.text()); // designates the file also while it does not exist
    if (password == nullptr || *password == '\0')
        return !file.exists() || (file.isFile() && file.remove());
    const std::optional<std::string> hash = platform::hashPassword(password);
    if (!hash)
        return false;
    const std::string line = *hash + "\n";
    // The same safe writes as player files: no moment leaves an empty or half-written hash,
    // which would lock the teacher out.
    const int32_t count = int32_t(line.size());
    // Accounts outside the folder's group never read the hash.
    return file.exists()
               ? file.isFile() && file.replaceWith(line.data(), count, FileSpec::Readers::GroupOnly)
               : file.createWith(line.data(), count, FileSpec::Readers::GroupOnly);
}

bool teacherMayEnter() {
    if (!teacherPasswordSet())
        return true;
    // A file that cannot be read, or holds no hash, matches no password: say so before asking.
    const std::optional<std::string> hash = readHash();
    if (!hash || !looksLikeHash(*hash)) {
        gAlerts.warning(hash ? "The teacher's password file \"%s\" is damaged, so no password "
                               "can be checked. Remove it to sign in without a password, then "
                               "set a new one."
                             : "The teacher's password file \"%s\" could not be read (it is not "
                               "an ordinary file, or this account may not read it). Remove it to "
                               "sign in without a password, then set a new one.",
                        teacherPasswordPath().text());
        return false;
    }
    std::optional<std::string> typed =
        platform::askPassword("Teacher", "Type the teacher's password.");
    if (!typed)
        return false;
    const bool right = checkTeacherPassword(typed->c_str());
    typed->assign(typed->size(), '\0');
    if (!right)
        gAlerts.warning("That is not the teacher's password.");
    return right;
}

#include "players/TeacherPassword.h"

#include "foundation/Alerts.h"
#include "platform/boxes/PasswordBox.h"
#include "platform/system/PasswordHash.h"
#include "players/PlayerFiles.h"
#include "players/Settings.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// More than any hash the library makes (127 characters): a larger file is not ours.
constexpr size_t kMostHashBytes = 256;

// What the password file holds, as this account sees it.
struct Stored {
    enum class State {
        Missing,
        Unreadable, // not an ordinary file, or this account may not read it
        Foreign,    // in the teacher's own folder: another account owns it, or others may write it
        Hash,       // `hash` holds the file's text, which may still be damaged
    } state = State::Missing;
    std::string hash;
    mode_t mode = 0;
};

// The stored hash, trimmed of a final line end. Read without a lock, so machines that share the
// folder never keep each other out. Only a regular file is read, never through a link: a FIFO
// carrying the name would otherwise hold the program up for ever, and a link could show the hash
// of some other file. With `owner`, the file must belong to that account and be writable by it
// alone; what is checked is the very file read.
Stored readHash(const String& path, std::optional<uid_t> owner) {
    Stored stored;
    const int fd = ::open(path.text(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        struct stat there {};
        stored.state = errno == ENOENT && ::lstat(path.text(), &there) != 0
                           ? Stored::State::Missing
                           : Stored::State::Unreadable;
        return stored;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        stored.state = Stored::State::Unreadable;
        return stored;
    }
    stored.mode = info.st_mode;
    if (owner && (info.st_uid != *owner || (info.st_mode & 0022) != 0)) {
        ::close(fd);
        stored.state = Stored::State::Foreign;
        return stored;
    }
    std::string hash(kMostHashBytes + 1, '\0');
    size_t got = 0;
    while (got < hash.size()) {
        const ssize_t n = ::read(fd, hash.data() + got, hash.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    hash.resize(got);
    while (!hash.empty() && (hash.back() == '\n' || hash.back() == '\r'))
        hash.pop_back();
    stored.state = Stored::State::Hash;
    stored.hash = std::move(hash);
    return stored;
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

// ---- The teacher's own folder

// The folder named in the settings, as this account finds it.
struct OwnFolder {
    std::string unsafe;   // why it cannot keep the password, said in a sentence; empty when it can
    bool missing = false; // the reason is a folder that is not there
    uid_t owner = 0;
};

std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// Whether the folder may be trusted with the password: no account but its owner and root can
// change it or any folder above it, so nobody else can remove, rename or replace the file, or put
// another folder in its place. A folder above it that others may write (such as /tmp) is
// tolerated only with the sticky bit, and only when the next folder down is root's: anyone could
// have made that one first. Links are refused on the way: one in a folder others may change could
// be pointed elsewhere, and one elsewhere is simply named by its real path instead.
OwnFolder checkOwnFolder(const std::string& folder) {
    OwnFolder result;
    if (folder.empty() || folder[0] != '/') {
        result.unsafe = "the teacher's password folder " + quoted(folder) + " is not a full path";
        return result;
    }
    struct Step {
        std::string path;
        struct stat info;
    };
    std::vector<Step> steps{{"/", {}}};
    for (size_t at = 1; at <= folder.size();) {
        size_t end = folder.find('/', at);
        if (end == std::string::npos)
            end = folder.size();
        const std::string part = folder.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            result.unsafe = "the teacher's password folder " + quoted(folder) + " holds \"..\"";
            return result;
        }
        steps.push_back({(steps.size() == 1 ? "" : steps.back().path) + "/" + part, {}});
    }
    for (Step& step : steps) {
        if (::lstat(step.path.c_str(), &step.info) != 0) {
            result.unsafe = quoted(step.path) + " is missing";
            result.missing = true;
            return result;
        }
        if (S_ISLNK(step.info.st_mode)) {
            result.unsafe = quoted(step.path) + " is a link; name the folder by its real path";
            return result;
        }
        if (!S_ISDIR(step.info.st_mode)) {
            result.unsafe = quoted(step.path) + " is not a folder";
            return result;
        }
    }
    result.owner = steps.back().info.st_uid;
    for (size_t i = 0; i < steps.size(); ++i) {
        const struct stat& info = steps[i].info;
        const bool last = i + 1 == steps.size();
        if (!last && info.st_uid != 0 && info.st_uid != result.owner) {
            result.unsafe = quoted(steps[i].path) + " belongs to another account";
            return result;
        }
        const bool othersWrite = (info.st_mode & 0022) != 0;
        const bool guarded = !last && (info.st_mode & S_ISVTX) && steps[i + 1].info.st_uid == 0;
        if (othersWrite && !guarded) {
            result.unsafe = quoted(steps[i].path) + " may be changed by other accounts";
            return result;
        }
    }
    return result;
}

bool hasOwnFolder() {
    return gSettings.passwordFolder().length() > 0;
}

// What the password file holds; in the teacher's own folder, also whether the folder is safe.
struct Looked {
    OwnFolder own;
    Stored stored;
};

Looked look() {
    Looked looked;
    if (hasOwnFolder()) {
        looked.own = checkOwnFolder(gSettings.passwordFolder().text());
        if (looked.own.unsafe.empty())
            looked.stored = readHash(teacherPasswordPath(), looked.own.owner);
    } else if (teacherPasswordPath().length() > 0) {
        looked.stored = readHash(teacherPasswordPath(), std::nullopt);
    }
    return looked;
}

// The one account that signs in as "Teacher" while the teacher's own folder holds no password.
bool mayEnterWithoutPassword(const Looked& looked) {
    if (!hasOwnFolder())
        return looked.stored.state == Stored::State::Missing;
    return looked.own.unsafe.empty() && looked.stored.state == Stored::State::Missing &&
           ::geteuid() == looked.own.owner;
}

} // namespace

String teacherPasswordPath() {
    FileSpec file;
    if (hasOwnFolder()) {
        String path = gSettings.passwordFolder();
        path.append('/');
        path.append(kTeacherPasswordFileName);
        return path;
    }
    if (!file.setFromPath(gSettings.dataPath().text()) || !file.isFolder())
        return String();
    file.child(kTeacherPasswordFileName);
    return file.path();
}

bool teacherPasswordSet() {
    return !mayEnterWithoutPassword(look());
}

bool checkTeacherPassword(const char* password) {
    const Looked looked = look();
    if (mayEnterWithoutPassword(looked))
        return true;
    return looked.own.unsafe.empty() && looked.stored.state == Stored::State::Hash &&
           platform::passwordMatches(looked.stored.hash, password ? password : "");
}

bool setTeacherPassword(const char* password) {
    const String path = teacherPasswordPath();
    if (path.length() == 0 || (hasOwnFolder() && !look().own.unsafe.empty()))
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
    // which would lock the teacher out. In the data folder, accounts outside the folder's group
    // never read the hash; in the teacher's own folder, every account reads it and only the
    // teacher's may change it.
    const FileSpec::Readers readers =
        hasOwnFolder() ? FileSpec::Readers::AllOwnerWrites : FileSpec::Readers::GroupOnly;
    const int32_t count = int32_t(line.size());
    return file.exists() ? file.isFile() && file.replaceWith(line.data(), count, readers)
                         : file.createWith(line.data(), count, readers);
}

void warnPasswordNotStored() {
    if (!hasOwnFolder()) {
        gAlerts.warning("The password could not be stored in %s.", teacherPasswordPath().text());
        return;
    }
    const OwnFolder own = checkOwnFolder(gSettings.passwordFolder().text());
    if (!own.unsafe.empty())
        gAlerts.warning("The password could not be stored: %s.", own.unsafe.c_str());
    else if (::geteuid() != own.owner && ::geteuid() != 0)
        gAlerts.warning("The password could not be stored in %s: only the account that owns "
                        "that folder may change it.",
                        gSettings.passwordFolder().text());
    else
        gAlerts.warning("The password could not be stored in %s.", teacherPasswordPath().text());
}

bool teacherMayEnter() {
    const Looked looked = look();
    const String path = teacherPasswordPath();
    if (looked.own.missing) {
        gAlerts.warning("\"Teacher\" cannot sign in: %s, on the way to the teacher's password "
                        "folder named in \"Vocky Tappit.ini\".",
                        looked.own.unsafe.c_str());
        return false;
    }
    if (!looked.own.unsafe.empty()) {
        gAlerts.warning("\"Teacher\" cannot sign in: %s, so the teacher's password is not safe "
                        "there.",
                        looked.own.unsafe.c_str());
        return false;
    }
    if (mayEnterWithoutPassword(looked)) {
        if (hasOwnFolder())
            gAlerts.warning("No teacher's password is set in %s. \"Teacher\" signs in without "
                            "one only on this account; set one with Password... now.",
                            gSettings.passwordFolder().text());
        return true;
    }
    switch (looked.stored.state) {
    case Stored::State::Missing:
        gAlerts.warning("The teacher's password file \"%s\" is missing, so \"Teacher\" cannot sign "
                        "in here. The teacher sets it again on the account that owns its folder.",
                        path.text());
        return false;
    case Stored::State::Foreign:
        gAlerts.warning("The teacher's password file \"%s\" was changed by another account (it "
                        "belongs to another, or others may write it). The teacher removes it and "
                        "sets a new password.",
                        path.text());
        return false;
    case Stored::State::Unreadable:
        // A file that cannot be read, or holds no hash, matches no password: say so before asking.
        gAlerts.warning("The teacher's password file \"%s\" could not be read (it is not an "
                        "ordinary file, or this account may not read it). Remove it to sign in "
                        "without a password, then set a new one.",
                        path.text());
        return false;
    case Stored::State::Hash:
        break;
    }
    if (!looksLikeHash(looked.stored.hash)) {
        gAlerts.warning("The teacher's password file \"%s\" is damaged, so no password can be "
                        "checked. Remove it to sign in without a password, then set a new one.",
                        path.text());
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
    else if (hasOwnFolder() && (looked.stored.mode & 0004) == 0)
        gAlerts.warning("The teacher's password file \"%s\" cannot be read by other accounts, so "
                        "\"Teacher\" cannot sign in on the children's. Set the password again.",
                        path.text());
    return right;
}

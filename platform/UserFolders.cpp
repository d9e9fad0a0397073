/*
 * Answers the executable's folder and the user's data folder. A test override, once set, wins over
 * either real answer. The executable's folder comes from Qt once an application object exists, and
 * from the /proc/self/exe link before that.
 */
#include "platform/UserFolders.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <optional>
#include <unistd.h>

namespace platform {

namespace {

std::optional<std::string> applicationOverride;
std::optional<std::string> userDataOverride;

std::string executableFolderFromProc() {
    char buffer[4096];
    // readlink does not terminate the text, so only its n bytes are used. A failure or an empty
    // link falls back to the current folder. For example, /usr/bin/app gives /usr/bin, and /app
    // gives /.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return ".";
    std::string path(buffer, size_t(n));
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::string applicationFolder() {
    if (applicationOverride)
        return *applicationOverride;
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath().toStdString();
    return executableFolderFromProc();
}

std::string userDataFolder() {
    if (userDataOverride)
        return *userDataOverride;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
}

void setApplicationFolderForTesting(const char* path) {
    applicationOverride = path ? std::optional<std::string>(path) : std::nullopt;
}

void setUserDataFolderForTesting(const char* path) {
    userDataOverride = path ? std::optional<std::string>(path) : std::nullopt;
}

} // namespace platform

/*
 * Answers where the program's folders are. Each function returns its test override when one is
 * set, and otherwise asks Qt; the application folder falls back to the link /proc/self/exe when no
 * application object exists yet.
 */
#include "platform/system/UserFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <optional>
#include <unistd.h>

namespace platform {

namespace {

// nullopt means the real answer is used; any value that is set, even "", replaces it.
std::optional<std::string> applicationOverride;
std::optional<std::string> userDataOverride;
std::optional<std::string> documentsOverride;
std::optional<std::string> configOverride;

std::optional<std::string> optionalPath(const char* path) {
    return path ? std::optional<std::string>(path) : std::nullopt;
}

// readlink does not terminate the buffer, so the path is built from the count n. A failure gives
// ".", a path directly under the root gives "/", and "/usr/bin/app" gives "/usr/bin".
std::string executableFolderFromProc() {
    char buffer[4096];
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
    // applicationDirPath needs the application object, so it is asked only once one exists.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath().toStdString();
    return executableFolderFromProc();
}

std::string userDataFolder() {
    if (userDataOverride)
        return *userDataOverride;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
}

std::string userDocumentsFolder() {
    if (documentsOverride)
        return *documentsOverride;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // When Qt names no documents folder, the home folder is returned in its place.
    return (documents.isEmpty() ? QDir::homePath() : documents).toStdString();
}

std::string userConfigFolder() {
    if (configOverride)
        return *configOverride;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
}

void setApplicationFolderForTesting(const char* path) {
    applicationOverride = optionalPath(path);
}

void setUserDataFolderForTesting(const char* path) {
    userDataOverride = optionalPath(path);
}

void setUserDocumentsFolderForTesting(const char* path) {
    documentsOverride = optionalPath(path);
}

void setUserConfigFolderForTesting(const char* path) {
    configOverride = optionalPath(path);
}

} // namespace platform

#include "platform/system/ExportFolder.h"

#include "platform/system/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {

namespace {

constexpr qint64 kLongestPath = 4096;

QString fromPath(const std::string& path) {
    return QFile::decodeName(path.c_str());
}

// The remembered folder, or "" when there is none that is still a folder.
QString rememberedFolder() {
    const std::string memory = exportFolderMemoryPath();
    if (memory.empty())
        return QString();
    QFile file(fromPath(memory));
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.read(kLongestPath + 1);
    const qsizetype end = bytes.indexOf('\n');
    if (end <= 0)
        return QString();
    const QString folder = QFile::decodeName(bytes.left(end));
    return QFileInfo(folder).isDir() ? folder : QString();
}

} // namespace

std::string exportFolderMemoryPath() {
    const std::string config = userConfigFolder();
    if (config.empty())
        return {};
    return config + "/Vocky Tappit/Export Folder";
}

std::string proposedExportPath(const std::string& fileName) {
    QString folder = rememberedFolder();
    if (folder.isEmpty())
        folder = fromPath(userDocumentsFolder());
    if (!QFileInfo(folder).isDir())
        folder = QDir::homePath(); // a new account may have no documents folder yet
    return std::string(QFile::encodeName(QDir(folder).filePath(fromPath(fileName))).constData());
}

bool rememberExportFolder(const std::string& exportedFile) {
    const std::string memory = exportFolderMemoryPath();
    if (memory.empty())
        return false;
    const QByteArray folder = QFile::encodeName(QFileInfo(fromPath(exportedFile)).absolutePath());
    if (folder.contains('\n') || folder.size() > kLongestPath)
        return false; // it could not be read back as it was
    const QString memoryPath = fromPath(memory);
    if (!QDir().mkpath(QFileInfo(memoryPath).absolutePath()))
        return false;
    // Written whole or not at all: two copies of the program never leave half a path.
    QSaveFile file(memoryPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(folder + '\n');
    return file.commit();
}

} // namespace platform

/*
 * Finds media files by probing roots in turn. openRoot sets a FileSpec on one root's sub-folder
 * and folder, find tries the bare name and then each extension there, and tryName brings the
 * FileSpec back to the folder after each miss. init must run first: rootCount_ starts at 0, and
 * find searches no root until init sets the count.
 */
#include "framework/ResourceLocator.h"

#include "foundation/ErrorDescriptor.h"
#include "platform/system/UserFolders.h"
#include "platform/system/Volumes.h"

ResourceLocator gResourceLocator;

namespace {

// Each list ends with nullptr, which stops find's extension loop. List order is search order, so
// in one root "x.jpg" is found before "x.gif".
constexpr const char* kGraphicExtensions[] = {"jpg", "gif", "bmp", nullptr};
constexpr const char* kAudioExtensions[] = {"mp3", "aif", "wav", nullptr};
constexpr const char* kMovieExtensions[] = {"mov", nullptr};

// Steps into one candidate name; on a miss goes back to the folder so the next candidate starts
// from it (re-designated by path, so a name holding a '/' cannot leave us in another folder).
bool tryName(FileSpec& file, const String& folderPath, const char* name, const char* extension) {
    String candidate(name);
    if (extension) {
        candidate.append('.');
        candidate.append(extension);
    }
    // On success the FileSpec already designates the resource, so nothing more is done.
    if (file.child(candidate.text()))
        return true;
    file.setFromPath(folderPath.text());
    return false;
}

} // namespace

// Each call rebuilds every root field from the arguments and the volumes mounted now.
void ResourceLocator::init(const char* resourcePath, const char* cdLabel, const char* subFolder) {
    rootCount_ = 1;
    configuredRoot_.assign(resourcePath ? resourcePath : "");
    rootCount_ = 2;
    // The disc is looked for once; one inserted later is not noticed.
    cdRoot_.clear();
    // cdRoot_ is overwritten with each volume's root. Only a label match, compared without regard
    // to case, raises rootCount_ to 3, and only then does find read cdRoot_.
    for (const platform::Volume& volume : platform::mountedVolumes()) {
        cdRoot_.assign(volume.root.c_str());
        if (cdLabel && String(volume.label.c_str()).compareNoCase(cdLabel) == 0) {
            rootCount_ = 3;
            break;
        }
    }
    subFolder_.assign(subFolder ? subFolder : "");
}

// Index 0 is the application folder, 1 the configured root, and any higher index the disc root.
bool ResourceLocator::openRoot(FileSpec& file, int32_t index, const char* folder) const {
    bool exists = false;
    switch (index) {
    case 0:
        exists = file.setFromPath(platform::applicationFolder().c_str());
        break;
    case 1:
        // An empty configured root is skipped instead of being passed to setFromPath.
        exists = configuredRoot_.length() != 0 && file.setFromPath(configuredRoot_.text());
        break;
    default:
        exists = file.setFromPath(cdRoot_.text());
        break;
    }
    // subFolder_ is entered on every root, and a null folder stops the descent there.
    if (!exists || !file.child(subFolder_.text()))
        return false;
    return !folder || file.child(folder);
}

bool ResourceLocator::find(FileSpec& file, const char* folder, const char* name,
                           const char* const* extensions) const {
    for (int32_t root = 0; root < rootCount_; ++root) {
        if (!openRoot(file, root, folder))
            continue;
        // Saved once per root, because tryName moves the FileSpec into each candidate and must
        // return here.
        String folderPath = file.path();
        if (tryName(file, folderPath, name, nullptr))
            return true;
        // For example, findAudio(file, "General", "Correct") tries Correct, Correct.mp3,
        // Correct.aif and Correct.wav in the application root before trying any of them in the
        // configured root.
        for (const char* const* extension = extensions; *extension; ++extension)
            if (tryName(file, folderPath, name, *extension))
                return true;
    }
    return false;
}

bool ResourceLocator::findGraphic(FileSpec& file, const char* folder, const char* name) const {
    return find(file, folder, name, kGraphicExtensions);
}

bool ResourceLocator::findAudio(FileSpec& file, const char* folder, const char* name) const {
    return find(file, folder, name, kAudioExtensions);
}

bool ResourceLocator::findMovie(FileSpec& file, const char* folder, const char* name) const {
    return find(file, folder, name, kMovieExtensions);
}

void ResourceLocator::requireGraphic(FileSpec& file, const char* folder, const char* name) const {
    // The descriptor is thrown as a pointer, so handlers catch ErrorDescriptor*. A null folder
    // reads as "" in the message.
    if (!findGraphic(file, folder, name))
        throw new ErrorDescriptor(0, "Graphic resource \"%s\" not found in folder \"%s\".", name,
                                  folder ? folder : "");
}

void ResourceLocator::requireAudio(FileSpec& file, const char* folder, const char* name) const {
    if (!findAudio(file, folder, name))
        throw new ErrorDescriptor(0, "Audio resource \"%s\" not found in folder \"%s\".", name,
                                  folder ? folder : "");
}

void ResourceLocator::requireMovie(FileSpec& file, const char* folder, const char* name) const {
    if (!findMovie(file, folder, name))
        throw new ErrorDescriptor(0, "Movie resource \"%s\" not found in folder \"%s\".", name,
                                  folder ? folder : "");
}

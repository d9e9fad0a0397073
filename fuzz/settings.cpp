// Feeds arbitrary bytes to the settings reader as the file "Vocky Tappit.ini" would hold them.
#include "players/Settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// One scratch file for the whole run, removed at exit.
struct ScratchFile {
    std::string path;
    ScratchFile() {
        char pattern[] = "/tmp/vt-fuzz-settings-XXXXXX";
        int fd = mkstemp(pattern);
        if (fd >= 0)
            close(fd);
        path = pattern;
    }
    ~ScratchFile() { std::remove(path.c_str()); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ScratchFile scratch;
    if (std::FILE* file = std::fopen(scratch.path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    Settings settings;
    settings.readFile(scratch.path.c_str());
    // Both paths must stay proper texts of at most one line's length.
    if (settings.dataPath().length() > 255 || settings.resourcePath().length() > 255)
        std::abort();
    return 0;
}

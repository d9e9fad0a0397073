// Feeds arbitrary bytes to the settings reader as the file "Vocky Tappit.ini" would hold them.
#include "players/Settings.h"

#include "ScratchFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = scratchFolder() + "/Vocky Tappit.ini";
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    Settings settings;
    settings.readFile(path.c_str());
    // Both paths must stay proper texts of at most one line's length.
    if (settings.dataPath().length() > 255 || settings.resourcePath().length() > 255)
        std::abort();
    return 0;
}

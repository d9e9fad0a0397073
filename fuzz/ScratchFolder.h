#pragma once
// A folder for the files a fuzz target writes each input to, made once per run and removed at
// exit. In memory where the system offers it: on a disc every input would wait for the file
// system (truncating a file there costs more than parsing it), and the fuzzer would measure the
// disc instead of trying inputs.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

inline const std::string& scratchFolder() {
    // Never destroyed: the removal at exit runs after the destructors of statics made later.
    static const std::string& folder = *new std::string([] {
        std::string made;
        for (const char* base : {"/dev/shm", "/tmp"}) {
            std::string pattern = std::string(base) + "/vt-fuzz-XXXXXX";
            if (::mkdtemp(pattern.data()) != nullptr) {
                made = pattern;
                break;
            }
        }
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchFolder(), ignored);
        });
        return made.empty() ? std::string("/tmp") : made;
    }());
    return folder;
}

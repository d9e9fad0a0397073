/*
 * Writes a text file from its current text through the caller's `make`. An existing file goes
 * through rewriteWith and a missing one through createWith. When another copy of the program makes
 * the file first, the loop tries once more as a rewrite.
 */
#include "players/TextFileSave.h"

#include "foundation/FileSpec.h"

#include <cstdint>
#include <new>
#include <vector>

bool saveTextFile(
    FileSpec& file,
    const std::function<bool(const std::string_view* current, std::string& next)>& make,
    int64_t mostBytes) {
    try {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (file.exists())
                return file.isFile() &&
                       file.rewriteWith(
                           [&](std::vector<uint8_t>& bytes) {
                               const std::string_view current(
                                   reinterpret_cast<const char*>(bytes.data()), bytes.size());
                               std::string next;
                               if (!make(&current, next))
                                   return false;
                               bytes.assign(next.begin(), next.end());
                               return true;
                           },
                           [](const std::vector<uint8_t>& bytes) {
                               // Passes only an empty text or one that ends in LF, so a read cut
                               // off mid-line is not taken as the file.
                               return bytes.empty() || bytes.back() == '\n';
                           },
                           mostBytes);
            std::string text;
            if (!make(nullptr, text))
                return false;
            if (file.createWith(text.data(), int32_t(text.size())))
                return true;
            // The creation failed while the file is still absent, so a second round cannot help.
            if (!file.exists())
                return false;
        }
    } catch (const std::bad_alloc&) {
    }
    return false;
}

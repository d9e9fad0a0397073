#pragma once
// The one way our small text files of the data folder (the answers, the class's choices) are
// written: the safe save of foundation/FileSpec.h, made from what the file holds at that moment,
// read while the file is held alone, so that what another copy of the program (on this machine
// or another) saved a moment ago is kept, not overwritten.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class FileSpec;

// `make` gets the file's current text (null when there is no file yet) and fills `next` with
// the new one, or answers false to leave the file as it is. Another machine may make the file
// between our look and our making it: `make` is then asked again with its text. A text cut short
// in the middle of a line is a view of a file that lags (a network file system) and is read again
// first. A file larger than `mostBytes` is not read at all, however sparse, and is left as it
// is. False when nothing was written (the file is then as it was).
bool saveTextFile(
    FileSpec& file,
    const std::function<bool(const std::string_view* current, std::string& next)>& make,
    int64_t mostBytes = INT64_MAX);

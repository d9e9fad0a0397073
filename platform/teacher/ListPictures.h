#pragma once
// The pictures of a teacher's words, all 120 x 120 PNG in the round frame of the media set's
// word pictures (tools/media/words.py): white, with a pastel disc of radius 58 whose colour
// follows from the word, and the picture inside the disc.
//
// Emoji are found by name in the media set's table (Teacher Lists/Emoji.tsv, made at set-up
// from Unicode's CLDR annotations: each emoji's name and keywords in every language a list may
// have) and drawn from the colour emoji font the media set draws from, cropped to what shows and
// scaled to sit inside the disc. A teacher's own image file is scaled to cover the disc and cut
// round.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

constexpr int kListPictureSize = 120;
// The largest image file the window takes.
constexpr int64_t kMostPictureFileBytes = 20 << 20;

class EmojiFinder {
  public:
    // Reads the table; an unreadable one finds nothing (said by `loaded`).
    explicit EmojiFinder(const std::string& tablePath);
    bool loaded() const { return !rows_.empty(); }
    // The code points (hex, space separated, as the table has them) of the emoji whose name or
    // keywords match `query` (UTF-8) in `language`, then in English; best first: a whole name,
    // a whole keyword, a name or keyword that starts with the query, one that holds it.
    std::vector<std::string> find(const std::string& query, const std::string& language,
                                  size_t most = 24) const;
    // The emoji's name in `language` (English where it has none), UTF-8.
    std::string name(const std::string& codePoints, const std::string& language) const;

  private:
    struct Row {
        std::string codePoints;
        std::vector<std::vector<std::string>> words; // per language: name first, then keywords
    };
    std::vector<Row> rows_;
};

// The emoji of `codePoints` in the frame for `word` (Latin-1); empty when the font lacks it.
std::string emojiPicture(const std::string& codePoints, const std::string& word);
// The picture in `bytes` (any format the toolkit reads) in the frame for `word`; with
// `keepFramed`, a picture of exactly 120 x 120 (a built-in word's, framed already) is kept as it
// is. Empty when the bytes are no picture.
std::string framedPicture(const std::string& bytes, const std::string& word, bool keepFramed);
// A teacher's image file in the frame; empty with `problem` set for a file that is too large, is
// no PNG, JPEG, GIF or BMP picture, or cannot be read.
std::string pictureFromFile(const std::string& path, const std::string& word, std::string& problem);

} // namespace platform

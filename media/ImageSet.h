#pragma once
// A picture file held in memory with one "current" image.
//
// A GIF's frames are separate still pictures, never an animation. On load the frames are found
// by a scan of the bytes; a free slot is opened right after the file's header, and selecting a
// frame copies that frame's bytes into the slot followed by the trailer, so the decoder sees a
// well-formed one-frame GIF: the file's global header and colour table, the frame's own graphic
// control (its transparency), its image descriptor and data. Earlier frames therefore never show
// through a later one, and the picture is always the logical screen's size.
//
// JPEG and BMP files are decoded as they are.
//
// The decoded current image lives in `image()`, at the same address for as long as the set is
// loaded: sprite-world entries point at it and are invalidated by their owner after `select`.

#include "platform/pictures/Pixmap.h"

#include <cstdint>
#include <vector>

class FileSpec;

class ImageSet {
  public:
    ImageSet() = default;
    virtual ~ImageSet() = default;
    ImageSet(const ImageSet&) = delete;
    ImageSet& operator=(const ImageSet&) = delete;

    // ---- Loading (fatal "Unknown graphics format for file: %s." for a file no decoder reads)
    virtual void load(const FileSpec& file);
    virtual void clear();
    // The same from bytes already in memory; `name` is used in the error message.
    void loadData(const char* name, std::vector<uint8_t> bytes);
    // Starts reading and decoding the file's first image on another thread, so that the next
    // `load` of the same file (on the message-loop thread) finds it done or waits only for the
    // rest; the picture's first appearance then costs no decoding. One file at a time: a later
    // call forgets an earlier one. A file that cannot be read is left for that `load` to report.
    static void readAhead(const FileSpec& file);

    // ---- The current image
    // An index below 0 or at or past the count means 0. Answers whether the image changed.
    bool select(int32_t index);
    const platform::Pixmap& image() const { return image_; }

    // ---- Drawing the current image; pixels the decoder left transparent are not drawn.
    void draw(platform::Pixmap& world) const { draw(world, 0, 0, width_, height_); }
    void draw(platform::Pixmap& world, int32_t x, int32_t y) const {
        draw(world, x, y, width_, height_);
    }
    // Scaled into the rectangle (x, y)-(x + w, y + h).
    void draw(platform::Pixmap& world, int32_t x, int32_t y, int32_t w, int32_t h) const;

    // ---- Reading
    bool isLoaded() const { return kind_ != Kind::none; }
    bool isGif() const { return kind_ == Kind::gif; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t count() const { return count_; }
    int32_t current() const { return current_; }
    uint32_t backgroundColor() const { return backgroundColor_; } // 0x00RRGGBB
    const std::vector<uint8_t>& data() const { return data_; }

  private:
    enum class Kind { none, gif, still };

    void loadPath(const char* path, const char* name);
    bool takeReadAhead(const char* path);
    void prepareGifFrames();
    void decodeCurrent();

    Kind kind_ = Kind::none;
    std::vector<uint8_t> data_;
    platform::Pixmap image_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t count_ = 0;
    int32_t current_ = 0;
    uint32_t backgroundColor_ = 0xFFFFFF;
    int32_t headerSize_ = 0;
    std::vector<size_t> offsets_;
    std::vector<size_t> sizes_;
};

// The stage's background from image `index` of the set (an index out of range means 0): that
// image at (0, 0), at the set's own size; the whole stage redraws at the next render.
void drawIntoBackground(ImageSet& set, int32_t index);

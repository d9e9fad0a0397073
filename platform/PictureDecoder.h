#pragma once
// Picture decoding for image sets: GIF through giflib, JPEG, BMP and PNG (the pictures a teacher's
// list keeps) through Qt's image reader.
//
// Every decoder works on bytes already in memory and never reads outside them. Decoded pictures
// are platform::Pixmap (0xAARRGGBB); a pixel a decoder does not draw (a GIF's transparent colour,
// the area outside a GIF frame) has alpha 0 and is left out wherever the picture is drawn.
//
// Damaged data never fails loudly here: a probe answers "unknown" with the decoder's code, and a
// frame that breaks off part way keeps the rows decoded before the damage.

#include "platform/Pixmap.h"

#include <cstddef>
#include <cstdint>

namespace platform {

enum class PictureFormat { unknown, gif, jpeg, bmp, png };

// Pictures larger than this many pixels are refused as unreadable: nothing the program shows
// comes near it, and a hostile header must not make us allocate gigabytes.
constexpr int64_t kMaxPicturePixels = 4096 * 4096;

struct PictureInfo {
    PictureFormat format = PictureFormat::unknown;
    int32_t width = 0; // for a GIF, the logical screen
    int32_t height = 0;
    int32_t imageCount = 0; // JPEG, BMP and PNG only: GIF frames are counted by the caller's scan
    int32_t error = 0;      // the decoder's code when the format is unknown
};

// Finds the decoder for the bytes by their content (never by a file name) and reads the header.
PictureInfo probePicture(const uint8_t* data, size_t size);

// Decodes the first image of a GIF stream against its global header: the result is always the
// logical screen's size, with the frame at its own position and its own transparency; pixels the
// frame does not cover are transparent. Answers false when no image could be started (the
// picture is then entirely transparent).
bool decodeGif(const uint8_t* data, size_t size, Pixmap& out);

// Decodes image `index` (from 0) of a JPEG, BMP or PNG. On failure `out` becomes an empty pixmap.
bool decodeStill(const uint8_t* data, size_t size, int32_t index, Pixmap& out);

} // namespace platform

// GIF through giflib's record-level reader (never the whole-file reader: we decode one image and
// stop), JPEG, BMP and PNG through Qt's image reader over an in-memory buffer.

#include "platform/PictureDecoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <gif_lib.h>

#include <cstring>
#include <memory>
#include <vector>

namespace platform {
namespace {

// ---- GIF

struct MemoryInput {
    // The bytes giflib reads from and the read cursor. The cursor only grows and never passes
    // size.
    const uint8_t* data;
    size_t size;
    size_t position;
};

// giflib's read callback: it copies up to count bytes from the cursor and answers how many it
// copied, or 0 at the end or for a non-positive count. With 10 bytes left and count 256, it copies
// 10 and leaves the cursor at size.
int readMemory(GifFileType* gif, GifByteType* buffer, int count) {
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    if (count <= 0 || in->position >= in->size)
        return 0;
    size_t take = std::min(size_t(count), in->size - in->position);
    std::memcpy(buffer, in->data + in->position, take);
    in->position += take;
    return int(take);
}

// Lets GifHandle close the giflib reader on every return path; the close's own error code is
// dropped.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// The reader keeps a pointer to `in` and pulls bytes through readMemory, so `in` must outlive the
// handle. On failure the handle is null and error holds giflib's code.
GifHandle openGif(MemoryInput& in, int& error) {
    error = 0;
    return GifHandle(DGifOpen(&in, readMemory, &error));
}

// Refuses negative sizes and areas over kMaxPicturePixels. The product is taken in 64 bits, so a
// 65535 x 65535 header is compared without wrapping.
bool sizeAllowed(int64_t width, int64_t height) {
    return width >= 0 && height >= 0 && width * height <= kMaxPicturePixels;
}

// Skips an extension's data sub-blocks; answers the graphic control's transparent index, if any.
bool readExtension(GifFileType* gif, int& transparent) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
        return false;
    // block[0] is the sub-block's length, and a graphic control block needs 4 bytes. Bit 0 of
    // block[1] marks a transparent index in block[4]; without that bit, any earlier index is
    // cleared to -1.
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
        transparent = (block[1] & 0x01) ? block[4] : -1;
    // Reads the remaining sub-blocks until giflib answers a null block, so the next record type is
    // read at a record boundary.
    while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
            return false;
    }
    return true;
}

bool decodeImage(GifFileType* gif, int transparent, Pixmap& out) {
    if (DGifGetImageDesc(gif) == GIF_ERROR)
        return false;
    const GifImageDesc& desc = gif->Image;
    // The frame's own colour table takes precedence over the global one. With neither table the
    // frame cannot be coloured and is refused.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || desc.Width <= 0 || desc.Height <= 0 || !sizeAllowed(desc.Width, desc.Height))
        return false;

    // The table always has 256 entries, so any 8-bit pixel index stays in range whatever
    // ColorCount is.
    uint32_t palette[256];
    for (int i = 0; i < 256; ++i) {
        // An index past the colour table shows black rather than reading past the table.
        palette[i] = kOpaque;
        if (i < map->ColorCount) {
            const GifColorType& c = map->Colors[i];
            palette[i] = kOpaque | (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
        }
    }
    // Alpha 0 marks the pixel as not drawn. The index comes from one byte, so it is always 0 to
    // 255 here.
    if (transparent >= 0)
        palette[transparent] = 0;

    // Interlaced images arrive in four passes; `rows` lists the image row of each decoded line.
    std::vector<int> rows;
    rows.reserve(size_t(desc.Height));
    // Pass 1 takes every 8th row from 0, pass 2 every 8th from 4, pass 3 every 4th from 2, and
    // pass 4 every 2nd from 1. For a height of 5 the order is 0, 4, 2, 1, 3.
    if (desc.Interlace) {
        static const int start[] = {0, 4, 2, 1};
        static const int step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < desc.Height; y += step[pass])
                rows.push_back(y);
    } else {
        for (int y = 0; y < desc.Height; ++y)
            rows.push_back(y);
    }

    std::vector<GifPixelType> line(size_t(desc.Width));
    for (int row : rows) {
        if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR)
            break; // keep what was decoded before the damage
        // The frame sits at (Left, Top) on the logical screen. Rows outside `out` and columns past
        // its right edge are dropped rather than written.
        int y = desc.Top + row;
        if (y < 0 || y >= out.height())
            continue;
        uint32_t* target = out.row(y);
        for (int x = 0; x < desc.Width; ++x) {
            int tx = desc.Left + x;
            if (tx >= out.width())
                break;
            target[tx] = palette[line[size_t(x)]];
        }
    }
    return true;
}

// ---- JPEG, BMP and PNG

struct StillReader {
    // The declaration order builds the byte array before the buffer that points at it, and the
    // buffer before the reader that reads it; destruction runs in reverse.
    QByteArray bytes;
    QBuffer buffer;
    QImageReader reader;
    PictureFormat format = PictureFormat::unknown;

    StillReader(const uint8_t* data, size_t size)
        : bytes(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size))) {
        buffer.setBuffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        // Only the formats the program reads (PNG: the pictures kept with a teacher's list):
        // every other decoder stays out of reach of whatever a picture file holds.
        QByteArray name = QImageReader::imageFormat(&buffer);
        if (name == "jpeg")
            format = PictureFormat::jpeg;
        else if (name == "bmp")
            format = PictureFormat::bmp;
        else if (name == "png")
            format = PictureFormat::png;
        // Sniffing the format moved the buffer, so it is rewound before the reader starts.
        buffer.seek(0);
        reader.setDevice(&buffer);
        // Fixing the name stops the reader from trying other plugins. A name outside the four
        // leaves format unknown, and every caller checks for that before reading.
        reader.setFormat(name);
        reader.setAutoTransform(false);
    }
};

} // namespace

PictureInfo probePicture(const uint8_t* data, size_t size) {
    PictureInfo info;
    if (!data || size == 0)
        return info;
    // A GIF is recognised by its signature and handled by giflib alone; every other picture goes
    // to Qt.
    if (size >= 3 && std::memcmp(data, "GIF", 3) == 0) {
        MemoryInput in{data, size, 0};
        int error = 0;
        GifHandle gif = openGif(in, error);
        if (!gif) {
            info.error = error;
            return info;
        }
        // An oversized logical screen reports giflib's out-of-memory code, so callers treat it as
        // unreadable.
        if (!sizeAllowed(gif->SWidth, gif->SHeight)) {
            info.error = D_GIF_ERR_NOT_ENOUGH_MEM;
            return info;
        }
        info.format = PictureFormat::gif;
        info.width = gif->SWidth;
        info.height = gif->SHeight;
        return info;
    }
    StillReader still(data, size);
    PictureFormat format = still.format;
    QSize pictureSize = still.reader.size();
    if (format == PictureFormat::unknown || !pictureSize.isValid() ||
        !sizeAllowed(pictureSize.width(), pictureSize.height())) {
        info.error = int32_t(still.reader.error());
        // A format refused here that Qt itself read without error still needs a nonzero code, so
        // it reports an unsupported format.
        if (info.error == 0)
            info.error = int32_t(QImageReader::UnsupportedFormatError);
        return info;
    }
    info.format = format;
    info.width = pictureSize.width();
    info.height = pictureSize.height();
    // A reader that cannot count its images answers 0 or less; at least one image is reported.
    info.imageCount = std::max(still.reader.imageCount(), 1);
    return info;
}

bool decodeGif(const uint8_t* data, size_t size, Pixmap& out) {
    MemoryInput in{data, size, 0};
    int error = 0;
    GifHandle gif = openGif(in, error);
    if (!gif || !sizeAllowed(gif->SWidth, gif->SHeight)) {
        out = Pixmap();
        return false;
    }
    // A pixmap already at the screen's size is cleared and reused rather than reallocated. Either
    // way, every pixel starts transparent.
    if (out.width() == gif->SWidth && out.height() == gif->SHeight)
        out.fill(0);
    else
        out = Pixmap(gif->SWidth, gif->SHeight, 0);

    int transparent = -1;
    // Extensions before the first image set its transparency. The loop ends at the first image
    // descriptor and decodes only that image; any other record, such as the terminator, ends it
    // with false.
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
            return false;
        switch (type) {
        case EXTENSION_RECORD_TYPE:
            if (!readExtension(gif.get(), transparent))
                return false;
            break;
        case IMAGE_DESC_RECORD_TYPE:
            return decodeImage(gif.get(), transparent, out);
        default:
            return false;
        }
    }
}

bool decodeStill(const uint8_t* data, size_t size, int32_t index, Pixmap& out) {
    StillReader still(data, size);
    QSize pictureSize = still.reader.size();
    // Index 0 needs no jump. A jump past the last image fails the decode.
    if (still.format == PictureFormat::unknown || !pictureSize.isValid() ||
        !sizeAllowed(pictureSize.width(), pictureSize.height()) ||
        (index > 0 && !still.reader.jumpToImage(index))) {
        out = Pixmap();
        return false;
    }
    QImage image = still.reader.read();
    // The decoded size is checked again, because it need not match the header's size.
    if (image.isNull() || !sizeAllowed(image.width(), image.height())) {
        out = Pixmap();
        return false;
    }
    // ARGB32 holds each pixel as one 0xAARRGGBB word, the same layout as Pixmap, so each scan line
    // can be read as uint32_t.
    image.convertTo(QImage::Format_ARGB32);
    out = Pixmap(image.width(), image.height(), 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto* source = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        uint32_t* target = out.row(y);
        // Partial alpha has no meaning on the stage: a pixel is either drawn or left out.
        for (int x = 0; x < image.width(); ++x)
            target[x] = isTransparent(source[x]) ? rgbOf(source[x]) : (source[x] | kOpaque);
    }
    return true;
}

} // namespace platform

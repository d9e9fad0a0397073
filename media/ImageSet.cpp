#include "media/ImageSet.h"

#include "foundation/ErrorDescriptor.h"
#include "foundation/FileSpec.h"
#include "platform/pictures/PictureDecoder.h"
#include "shell/Stage.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr uint8_t kExtension = 0x21;
constexpr uint8_t kGraphicControl = 0xF9;
constexpr uint8_t kImageDescriptor = 0x2C;
constexpr uint8_t kTrailer = 0x3B;

// Steps over data sub-blocks (a length byte, then that many bytes) up to the empty one. False
// when a block runs past the end of the data.
bool skipSubBlocks(const uint8_t* data, size_t size, size_t& position) {
    for (;;) {
        if (position >= size)
            return false;
        size_t length = data[position++];
        if (length == 0)
            return true;
        if (length > size - position)
            return false;
        position += length;
    }
}

struct FrameSpan {
    size_t offset;
    size_t size;
};

// Finds the frames from `position` on. A frame opens at its graphic control extension or, when it
// has none, at its image descriptor, and is complete after its image data's empty sub-block.
// Extensions before a frame's graphic control (comments, application blocks) belong to no frame.
// The scan ends at the trailer, at any byte that starts neither an extension nor an image, and at
// a block that runs past the data; an unfinished frame is not counted.
std::vector<FrameSpan> scanFrames(const uint8_t* data, size_t size, size_t position) {
    std::vector<FrameSpan> frames;
    bool open = false;
    size_t start = 0;
    while (position < size) {
        uint8_t b = data[position];
        if (b == kExtension) {
            if (size - position < 2)
                break;
            if (data[position + 1] == kGraphicControl && !open) {
                open = true;
                start = position;
            }
            position += 2;
            if (!skipSubBlocks(data, size, position))
                break;
        } else if (b == kImageDescriptor) {
            if (!open) {
                open = true;
                start = position;
            }
            if (size - position < 10)
                break;
            uint8_t flags = data[position + 9];
            position += 10;
            if (flags & 0x80) {
                size_t table = 3u << ((flags & 7) + 1);
                if (table > size - position)
                    break;
                position += table;
            }
            if (position >= size)
                break;
            position += 1; // LZW minimum code size
            if (!skipSubBlocks(data, size, position))
                break;
            frames.push_back({start, position - start});
            open = false;
        } else {
            break;
        }
    }
    return frames;
}

} // namespace

// ---- Reading ahead

namespace {

struct ReadAhead {
    std::string path;
    ImageSet set;
    bool loaded = false;
    std::thread worker;
    ~ReadAhead() {
        if (worker.joinable())
            worker.join();
    }
};

// At most one, joined at the latest when the process ends. The slot is only touched under the
// lock, so that a load may run on any thread.
std::unique_ptr<ReadAhead> gReadAhead;
std::mutex gReadAheadLock;

} // namespace

void ImageSet::readAhead(const FileSpec& file) {
    std::unique_ptr<ReadAhead> earlier;
    {
        const std::lock_guard<std::mutex> lock(gReadAheadLock);
        earlier = std::move(gReadAhead);
    }
    earlier.reset();
    auto ahead = std::make_unique<ReadAhead>();
    ahead->path = file.path().text();
    ReadAhead* a = ahead.get();
    a->worker = std::thread([a] {
        try {
            a->set.loadPath(a->path.c_str(), a->path.c_str());
            a->loaded = true;
        } catch (ErrorDescriptor* error) {
            delete error; // the load on the message-loop thread reports it
        } catch (...) {
        }
    });
    const std::lock_guard<std::mutex> lock(gReadAheadLock);
    gReadAhead = std::move(ahead);
}

bool ImageSet::takeReadAhead(const char* path) {
    std::unique_ptr<ReadAhead> ahead;
    {
        const std::lock_guard<std::mutex> lock(gReadAheadLock);
        if (!gReadAhead || gReadAhead->path != path)
            return false;
        ahead = std::move(gReadAhead);
    }
    ahead->worker.join();
    if (!ahead->loaded)
        return false;
    ImageSet& from = ahead->set;
    clear();
    kind_ = from.kind_;
    data_ = std::move(from.data_);
    image_ = std::move(from.image_);
    width_ = from.width_;
    height_ = from.height_;
    count_ = from.count_;
    current_ = from.current_;
    backgroundColor_ = from.backgroundColor_;
    headerSize_ = from.headerSize_;
    offsets_ = std::move(from.offsets_);
    sizes_ = std::move(from.sizes_);
    return true;
}

void ImageSet::load(const FileSpec& file) {
    const char* path = file.path().text();
    if (takeReadAhead(path))
        return;
    loadPath(path, file.name() && *file.name() ? file.name() : path);
}

void ImageSet::loadPath(const char* path, const char* name) {
    std::vector<uint8_t> bytes;
    std::FILE* in = std::fopen(path, "rb");
    bool ok = in != nullptr;
    int error = ok ? 0 : errno;
    if (ok) {
        uint8_t chunk[65536];
        size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + got);
        if (std::ferror(in)) {
            ok = false;
            error = errno ? errno : EIO;
        }
        std::fclose(in);
    }
    if (!ok) {
        clear();
        throw new ErrorDescriptor(error, "Unknown graphics format for file: %s.", name);
    }
    loadData(name, std::move(bytes));
}

void ImageSet::loadData(const char* name, std::vector<uint8_t> bytes) {
    clear();
    platform::PictureInfo info = platform::probePicture(bytes.data(), bytes.size());
    if (info.format == platform::PictureFormat::unknown)
        throw new ErrorDescriptor(info.error, "Unknown graphics format for file: %s.",
                                  name ? name : "");
    data_ = std::move(bytes);
    width_ = info.width;
    height_ = info.height;
    if (info.format == platform::PictureFormat::gif) {
        kind_ = Kind::gif;
        prepareGifFrames();
    } else {
        kind_ = Kind::still;
        count_ = info.imageCount;
    }
    current_ = -1;
    select(0);
}

void ImageSet::prepareGifFrames() {
    const uint8_t flags = data_[10];
    headerSize_ = 13;
    if (flags & 0x80)
        headerSize_ += 3 << ((flags & 7) + 1);
    // The probe has opened the header, colour table included, so both lie inside the data.
    const uint8_t backgroundIndex = data_[11];
    if ((flags & 0x80) && backgroundIndex < (2 << (flags & 7))) {
        const uint8_t* entry = data_.data() + 13 + 3 * backgroundIndex;
        backgroundColor_ = (uint32_t(entry[0]) << 16) | (uint32_t(entry[1]) << 8) | entry[2];
    }

    std::vector<FrameSpan> frames = scanFrames(data_.data(), data_.size(), size_t(headerSize_));
    size_t longest = 0;
    for (const FrameSpan& f : frames)
        longest = std::max(longest, f.size);

    // Open the slot after the header: the frames move up by its size, so every frame keeps its
    // bytes in place while another is copied into the slot.
    const size_t slot = longest + 1;
    data_.insert(data_.begin() + headerSize_, slot, 0);
    count_ = int32_t(frames.size());
    offsets_.clear();
    sizes_.clear();
    for (const FrameSpan& f : frames) {
        offsets_.push_back(f.offset + slot);
        sizes_.push_back(f.size);
    }
}

void ImageSet::clear() {
    kind_ = Kind::none;
    offsets_.clear();
    sizes_.clear();
    headerSize_ = width_ = height_ = count_ = current_ = 0;
    data_.clear();
    data_.shrink_to_fit();
    image_ = platform::Pixmap();
}

bool ImageSet::select(int32_t index) {
    if (kind_ == Kind::none)
        return false;
    if (index < 0 || index >= count_)
        index = 0;
    if (index == current_)
        return false;
    current_ = index;
    decodeCurrent();
    return true;
}

void ImageSet::decodeCurrent() {
    if (kind_ == Kind::still) {
        platform::decodeStill(data_.data(), data_.size(), current_, image_);
        return;
    }
    uint8_t* slot = data_.data() + headerSize_;
    size_t length = 0;
    if (current_ < count_) {
        length = sizes_[size_t(current_)];
        std::memmove(slot, data_.data() + offsets_[size_t(current_)], length);
    }
    slot[length] = kTrailer;
    // A file without frames decodes to a transparent picture of the screen's size.
    if (!platform::decodeGif(data_.data(), size_t(headerSize_) + length + 1, image_))
        if (image_.width() != width_ || image_.height() != height_)
            image_ = platform::Pixmap(width_, height_, 0);
}

void ImageSet::draw(platform::Pixmap& world, int32_t x, int32_t y, int32_t w, int32_t h) const {
    if (kind_ == Kind::none || image_.empty() || w <= 0 || h <= 0)
        return;
    const platform::Rect target = platform::Rect{x, y, x + w, y + h}.intersected(world.bounds());
    const int32_t sw = image_.width();
    const int32_t sh = image_.height();
    for (int32_t ty = target.top; ty < target.bottom; ++ty) {
        const uint32_t* source = image_.row(int32_t(int64_t(ty - y) * sh / h));
        uint32_t* row = world.row(ty);
        for (int32_t tx = target.left; tx < target.right; ++tx) {
            uint32_t p = (w == sw) ? source[tx - x] : source[int64_t(tx - x) * sw / w];
            if (!platform::isTransparent(p))
                row[tx] = p;
        }
    }
}

void drawIntoBackground(ImageSet& set, int32_t index) {
    set.select(index);
    gStage.drawIntoBackground(set.image(), set.width(), set.height());
}

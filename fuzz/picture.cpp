// Picture loading under hostile input: the frame scan and splice, every frame's decoding,
// scaled drawing, and character-set measuring and strip building. Loading may refuse a file
// with the fatal error; it must never crash or read outside the data.
//
// Pictures that declare more than 512 x 512 pixels are left out: each costs the filling of a
// frame of up to 64 MB, so the fuzzer would spend its time clearing memory instead of trying
// inputs (a few hundred a second instead of thousands). The size limit itself is a test of
// ImageSet; the parsing such pictures go through is the same as for small ones.

#include "foundation/ErrorDescriptor.h"
#include "media/CharacterSet.h"
#include "media/ImageSet.h"
#include "platform/pictures/PictureDecoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr int64_t kLargestPixels = 512 * 512;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const platform::PictureInfo info = platform::probePicture(data, size);
    if (int64_t(info.width) * info.height > kLargestPixels)
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    try {
        ImageSet set;
        set.loadData("fuzz", bytes);
        const int32_t frames = std::min(set.count(), 64);
        platform::Pixmap world(64, 48);
        for (int32_t i = frames - 1; i >= 0; --i) {
            set.select(i);
            set.draw(world, -3, 5, 70, 20);
        }
        if (set.isGif() && set.count() <= 128) {
            CharacterSet font;
            font.loadData("fuzz", std::move(bytes), true);
            font.drawText(world, 2, 30, "Aa gj~ ");
        }
    } catch (ErrorDescriptor* error) {
        delete error;
    }
    return 0;
}

// Picture loading under hostile input: the frame scan and splice, every frame's decoding,
// scaled drawing, and character-set measuring and strip building. Loading may refuse a file
// with the fatal error; it must never crash or read outside the data.

#include "foundation/ErrorDescriptor.h"
#include "media/CharacterSet.h"
#include "media/ImageSet.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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

// Image sets: the GIF frame scan and splice, JPEG and BMP import, selection, drawing, and
// damaged or hostile files.

#include "media/ImageSet.h"

#include "foundation/ErrorDescriptor.h"
#include "foundation/FileSpec.h"
#include "platform/window/SpriteWorld.h"
#include "shell/Dispatch.h"
#include "shell/Stage.h"
#include "support/MediaFixtures.h"
#include "support/PictureFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

using fixtures::Gif;
using fixtures::GifFrame;
using platform::Pixmap;

namespace {

// Colours are written as 0xRRGGBB. Pixmap pixels hold an alpha byte above these, so expectations
// pass each colour through opaque().
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;

// Sets the alpha byte to 0xFF, so opaque(kRed) is 0xFFFF0000. That is what a covered pixel reads
// back, while a transparent pixel reads 0.
uint32_t opaque(uint32_t rgb) {
    return 0xFF000000u | rgb;
}

// Logical screen 6 x 4, palette white, black, red, green, blue. Frame 0 covers the screen in red;
// frame 1 (2 x 2 at (3, 1)) is green with its top-left pixel transparent; frame 2 has no graphic
// control and is a blue 1 x 1 at (5, 3). An application block precedes the first frame.
Gif threeFrames() {
    Gif gif;
    gif.width = 6;
    gif.height = 4;
    gif.colours = {0xFFFFFF, 0x000000, kRed, kGreen, kBlue};
    // Index 4 is the fifth palette entry, kBlue, which backgroundColor() reports in the first
    // test.
    gif.background = 4;
    gif.applicationExtension = true;
    gif.frames.push_back(fixtures::solidFrame(6, 4, 2));
    GifFrame second;
    second.left = 3;
    second.top = 1;
    second.width = 2;
    second.height = 2;
    // The pixels are row-major for the 2 x 2 frame at (3, 1). Index 0 lands on screen pixel (3,
    // 1), and the three green pixels land on (4, 1), (3, 2) and (4, 2).
    second.pixels = {0, 3, 3, 3};
    // Marks index 0 (white) as transparent, so the top-left pixel of this frame decodes to 0
    // instead of white.
    second.transparent = 0;
    second.comment = "belongs to frame 1";
    gif.frames.push_back(second);
    GifFrame third = fixtures::solidFrame(1, 1, 4);
    third.left = 5;
    third.top = 3;
    third.graphicControl = false;
    gif.frames.push_back(third);
    return gif;
}

// loadData reports failure by throwing an ErrorDescriptor pointer. Wrapping it in a unique_ptr
// makes the test own and delete it, and nullptr means the load succeeded. The name is the one the
// error message quotes.
std::unique_ptr<ErrorDescriptor> loadError(ImageSet& set, std::vector<uint8_t> bytes,
                                           const char* name = "Broken") {
    try {
        set.loadData(name, std::move(bytes));
    } catch (ErrorDescriptor* e) {
        return std::unique_ptr<ErrorDescriptor>(e);
    }
    return nullptr;
}

// The number of frames of `gif` whose bytes end at or before `length`.
int framesWithin(const Gif& gif, size_t length) {
    // Encodes each prefix of 1..k frames and keeps the largest k whose bytes fit. Say the one-,
    // two- and three-frame prefixes take a ≤ b ≤ c bytes and b ≤ length < c: then complete becomes
    // 2 and stays there.
    int complete = 0;
    for (size_t k = 1; k <= gif.frames.size(); ++k) {
        Gif prefix = gif;
        prefix.frames.resize(k);
        // Without the trailer, a prefix ends exactly where its last frame's bytes end, like a
        // stream cut off before the trailer.
        prefix.trailer = false;
        if (prefix.encode().size() <= length)
            complete = int(k);
    }
    return complete;
}

} // namespace

TEST(ImageSetTest, GifFramesDecodeAloneAtTheLogicalScreenSize) {
    ImageSet set;
    set.loadData("Three", threeFrames().encode());
    // All three frames are counted, and the set's size is the logical screen, not the size of any
    // one frame.
    ASSERT_EQ(set.count(), 3);
    EXPECT_EQ(set.width(), 6);
    EXPECT_EQ(set.height(), 4);
    EXPECT_EQ(set.current(), 0);
    EXPECT_EQ(set.backgroundColor(), kBlue);

    const Pixmap& image = set.image();
    ASSERT_EQ(image.width(), 6);
    ASSERT_EQ(image.height(), 4);
    EXPECT_EQ(image.pixel(0, 0), opaque(kRed));
    EXPECT_EQ(image.pixel(5, 3), opaque(kRed));

    // Frame 1 after frame 0: nothing of frame 0 remains, not even under its transparent pixel.
    EXPECT_TRUE(set.select(1));
    EXPECT_EQ(&set.image(), &image); // sprite entries keep pointing at the same pixels
    // Only the three green pixels are set. Everything else reads 0, including (3, 1) under frame
    // 1's transparent pixel and the area outside the 2 x 2 frame, so frame 0 is not composited
    // underneath.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            bool green = (x == 4 && y == 1) || (x == 3 && y == 2) || (x == 4 && y == 2);
            EXPECT_EQ(image.pixel(x, y), green ? opaque(kGreen) : 0u) << x << "," << y;
        }

    // Frame 2 has no graphic control: it still decodes, opaque.
    EXPECT_TRUE(set.select(2));
    // Frame 2 paints only (5, 3). Frame 1's green at (4, 1) is gone, which shows frames are
    // decoded alone here too.
    EXPECT_EQ(image.pixel(5, 3), opaque(kBlue));
    EXPECT_EQ(image.pixel(4, 1), 0u);
}

TEST(ImageSetTest, SelectWrapsOutOfRangeIndexesToZeroAndAnswersWhetherItChanged) {
    ImageSet set;
    set.loadData("Three", threeFrames().encode());
    struct Step {
        int32_t index;
        bool changed;
        int32_t current;
    };
    // Traced with three frames: select(0) while at 0 returns false; 1 returns true; 1 again
    // returns false. 3 is out of range, wraps to 0 and returns true. 2 returns true. -1 wraps to 0
    // and returns true. 99 wraps to 0, which is already current, so it returns false.
    const Step steps[] = {{0, false, 0}, {1, true, 1},  {1, false, 1}, {3, true, 0},
                          {2, true, 2},  {-1, true, 0}, {99, false, 0}};
    for (const Step& s : steps) {
        EXPECT_EQ(set.select(s.index), s.changed) << s.index;
        EXPECT_EQ(set.current(), s.current) << s.index;
    }

    Gif single;
    single.width = single.height = 2;
    single.frames.push_back(fixtures::solidFrame(2, 2, 1));
    ImageSet one;
    one.loadData("One", single.encode());
    EXPECT_EQ(one.count(), 1);
    // With one frame, index 1 wraps to 0, which is current, so select returns false.
    EXPECT_FALSE(one.select(1));
    EXPECT_EQ(one.image().pixel(1, 1), opaque(0));
}

TEST(ImageSetTest, GifVariantsDecode) {
    // Local colour table, interlacing, a screen without a global table.
    GifFrame local;
    local.width = 3;
    local.height = 5;
    local.localColours = {0x112233, 0x445566};
    local.interlaced = true;
    // Rows alternate between the two local colours. A decoder that left rows in interlaced storage
    // order (0, 4, 2, 1, 3 for five rows) would fail the column check below.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            local.pixels.push_back(uint8_t(y % 2));
    Gif gif;
    gif.width = 3;
    gif.height = 5;
    // Clearing the colours removes the global table, so the frame must use its local colours.
    gif.colours.clear();
    gif.frames.push_back(local);

    ImageSet set;
    set.loadData("Local", gif.encode());
    ASSERT_EQ(set.count(), 1);
    EXPECT_EQ(set.backgroundColor(), 0xFFFFFFu); // no global table: stays white
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(set.image().pixel(2, y), opaque(y % 2 ? 0x445566 : 0x112233)) << y;
}

TEST(ImageSetTest, FrameScanCountsOnlyFramesCompletedBeforeTheDataEnds) {
    const Gif gif = threeFrames();
    const std::vector<uint8_t> whole = gif.encode();
    // 13 bytes of header and logical screen descriptor, plus a global table of 8 three-byte
    // entries. Five colours are padded up to the next power of two.
    const size_t header = 13 + 3 * 8;
    // Every truncation length is tried. Below the header the load throws. From the header on it
    // succeeds, and the count must equal the frames whose bytes are complete.
    for (size_t length = 0; length <= whole.size(); ++length) {
        ImageSet set;
        auto error =
            loadError(set, std::vector<uint8_t>(whole.begin(), whole.begin() + long(length)));
        if (length < header) {
            ASSERT_NE(error, nullptr) << length; // not even the header: no decoder takes it
            continue;
        }
        ASSERT_EQ(error, nullptr) << length;
        EXPECT_EQ(set.count(), framesWithin(gif, length)) << length;
        // Selecting each counted frame decodes it, so a counted frame whose bytes are incomplete
        // would surface here.
        for (int i = 0; i < set.count(); ++i)
            set.select(i);
    }
}

TEST(ImageSetTest, FrameScanStopsAtGarbageAndKeepsEarlierExtensionsOutOfFrames) {
    Gif gif = threeFrames();
    gif.trailer = false;
    Gif first = gif;
    first.frames.resize(1);
    std::vector<uint8_t> bytes = first.encode();
    bytes.push_back(0x00); // neither an extension nor an image: the scan ends here
    std::vector<uint8_t> rest = gif.encode();
    // gif and first encode the same header and frame 0, so skipping first's length appends only
    // frames 1 and 2, after the stray 0x00.
    bytes.insert(bytes.end(), rest.begin() + long(first.encode().size()), rest.end());

    ImageSet set;
    set.loadData("Garbage", bytes);
    // The scan stops at the 0x00 byte, so the two well-formed frames after it are not counted.
    EXPECT_EQ(set.count(), 1);

    // A graphic control without an image at the end is an unfinished frame.
    Gif dangling;
    dangling.width = dangling.height = 1;
    dangling.frames.push_back(fixtures::solidFrame(1, 1, 1));
    std::vector<uint8_t> open = dangling.encode();
    // Inserts a graphic control extension (0x21, 0xF9, a 4-byte block, a zero terminator) just
    // before the trailer, which is the last byte. No image follows it.
    open.insert(open.end() - 1, {0x21, 0xF9, 4, 0, 0, 0, 0, 0});
    set.loadData("Dangling", open);
    EXPECT_EQ(set.count(), 1);
}

TEST(ImageSetTest, GifWithoutFramesIsATransparentPicture) {
    Gif empty;
    empty.width = 3;
    empty.height = 2;
    ImageSet set;
    // A GIF with no frames still yields a transparent image of the logical screen size. select()
    // returns false for any index because there is nothing to change to.
    set.loadData("Empty", empty.encode());
    EXPECT_EQ(set.count(), 0);
    EXPECT_EQ(set.image().width(), 3);
    EXPECT_EQ(set.image().pixel(1, 1), 0u);
    EXPECT_FALSE(set.select(5));
}

TEST(ImageSetTest, CorruptFrameDataKeepsWhatWasDecodedAndNeverReadsPast) {
    // Flip bytes inside the first frame's image data, one at a time.
    Gif gif = threeFrames();
    const std::vector<uint8_t> whole = gif.encode();
    // Each byte from a fixed offset to the end is inverted in its own copy. Every copy must load
    // without error, and every frame it counts must decode at the screen width.
    for (size_t at = 13 + 24 + 19; at < whole.size(); ++at) {
        std::vector<uint8_t> bytes = whole;
        bytes[at] ^= 0xFF;
        ImageSet set;
        auto error = loadError(set, bytes);
        ASSERT_EQ(error, nullptr) << at;
        for (int i = 0; i < set.count(); ++i) {
            set.select(i);
            EXPECT_EQ(set.image().width(), 6);
        }
    }
}

TEST(ImageSetTest, UnknownFormatsRaiseTheFatalError) {
    // An empty buffer, a cut GIF header, a PNG signature, filler bytes, a JPEG with only its first
    // marker, and a bare BMP magic. Each must fail with the same message.
    const std::vector<std::vector<uint8_t>> inputs = {
        {},
        {'G', 'I', 'F', '8', '9', 'a', 1, 0},          // header cut short
        {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, // not a format we import
        std::vector<uint8_t>(64, 0x55),
        {0xFF, 0xD8, 0xFF, 0xE0, 0, 0}, // a JPEG that ends at once
        {'B', 'M', 0, 0, 0, 0},
    };
    for (const auto& bytes : inputs) {
        ImageSet set;
        auto error = loadError(set, bytes, "Picture.gif");
        ASSERT_NE(error, nullptr) << bytes.size();
        EXPECT_STREQ(error->message(), "Unknown graphics format for file: Picture.gif.");
        // A failed load leaves the set unloaded and empty.
        EXPECT_FALSE(set.isLoaded());
        EXPECT_EQ(set.count(), 0);
    }
}

TEST(ImageSetTest, HugeLogicalScreenIsRefused) {
    Gif gif;
    gif.width = 65535;
    gif.height = 65535;
    ImageSet set;
    // The width and height are the largest 16-bit values; loading must throw rather than build the
    // image.
    EXPECT_NE(loadError(set, gif.encode()), nullptr);
}

TEST(ImageSetTest, UncompressedBmpLoadsExactly) {
    const std::vector<uint32_t> pixels = {kRed, kGreen, kBlue, 0x000000, 0xFFFFFF, 0x808080};
    ImageSet set;
    set.loadData("Bitmap", fixtures::bmp24(3, 2, pixels));
    EXPECT_FALSE(set.isGif());
    EXPECT_EQ(set.count(), 1);
    EXPECT_EQ(set.width(), 3);
    EXPECT_EQ(set.height(), 2);
    // A BMP carries no background colour, and the set reports white, as for a GIF without a global
    // table.
    EXPECT_EQ(set.backgroundColor(), 0xFFFFFFu);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(set.image().pixel(i % 3, i / 3), opaque(pixels[size_t(i)])) << i;
    EXPECT_FALSE(set.select(1)); // one image: index 1 is image 0
}

TEST(ImageSetTest, JpegLoads) {
    // 8 x 8: left half #3366CC, right half #CC3333.
    static const uint8_t jpeg[] = {
        0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00,
        0x01, 0x00, 0x01, 0x00, 0x00, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x02, 0x01, 0x01, 0x01, 0x01,
        0x01, 0x02, 0x01, 0x01, 0x01, 0x02, 0x02, 0x02, 0x02, 0x02, 0x04, 0x03, 0x02, 0x02, 0x02,
        0x02, 0x05, 0x04, 0x04, 0x03, 0x04, 0x06, 0x05, 0x06, 0x06, 0x06, 0x05, 0x06, 0x06, 0x06,
        0x07, 0x09, 0x08, 0x06, 0x07, 0x09, 0x07, 0x06, 0x06, 0x08, 0x0b, 0x08, 0x09, 0x0a, 0x0a,
        0x0a, 0x0a, 0x0a, 0x06, 0x08, 0x0b, 0x0c, 0x0b, 0x0a, 0x0c, 0x09, 0x0a, 0x0a, 0x0a, 0xff,
        0xdb, 0x00, 0x43, 0x01, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x05, 0x03, 0x03, 0x05, 0x0a,
        0x07, 0x06, 0x07, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a,
        0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a,
        0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a,
        0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0xff, 0xc0, 0x00, 0x11, 0x08, 0x00, 0x08,
        0x00, 0x08, 0x03, 0x01, 0x11, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xff, 0xc4, 0x00,
        0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x07, 0xff, 0xc4, 0x00, 0x16, 0x10, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x41, 0xff, 0xc4,
        0x00, 0x14, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x07, 0xff, 0xc4, 0x00, 0x1a, 0x11, 0x00, 0x02, 0x02, 0x03, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x45, 0x83,
        0x84, 0xc3, 0xc4, 0xff, 0xda, 0x00, 0x0c, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00,
        0x3f, 0x00, 0x05, 0x64, 0x11, 0x19, 0xc8, 0x9b, 0xf4, 0x8a, 0x89, 0xc4, 0xe6, 0x37, 0x41,
        0xff, 0xd9,
    };
    ImageSet set;
    set.loadData("Photo", std::vector<uint8_t>(std::begin(jpeg), std::end(jpeg)));
    EXPECT_EQ(set.count(), 1);
    EXPECT_EQ(set.width(), 8);
    EXPECT_EQ(set.height(), 8);
    // JPEG is lossy, so each of the three colour bytes may differ by up to 12. Alpha must still be
    // exactly 0xFF.
    auto near = [](uint32_t pixel, uint32_t rgb) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > 12)
                return false;
        return (pixel >> 24) == 0xFF;
    };
    // Column 1 lies in the left half of the 8 x 8 image and column 6 in the right.
    EXPECT_TRUE(near(set.image().pixel(1, 3), 0x3366CC));
    EXPECT_TRUE(near(set.image().pixel(6, 3), 0xCC3333));
}

TEST(ImageSetTest, DrawScalesIntoTheRectangleAndLeavesTransparentPixelsOut) {
    Gif gif;
    gif.width = 2;
    gif.height = 2;
    gif.colours = {0xFFFFFF, kRed, kGreen};
    GifFrame f = fixtures::solidFrame(2, 2, 1);
    // Index 0 is transparent. The top row is red then green, and the bottom row is transparent
    // then red.
    f.pixels = {1, 2, 0, 1};
    f.transparent = 0;
    gif.frames.push_back(f);
    ImageSet set;
    set.loadData("Scaled", gif.encode());

    Pixmap world(6, 6, opaque(kBlue));
    // The 2 x 2 image is scaled to 4 x 4 at (1, 1), so each source pixel covers a 2 x 2 block. The
    // transparent block at the bottom left leaves the blue world showing, as the map below shows.
    set.draw(world, 1, 1, 4, 4);
    const char* expected[] = {"bbbbbb", "brrggb", "brrggb", "bbbrrb", "bbbrrb", "bbbbbb"};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            char c = expected[y][x];
            uint32_t rgb = c == 'r' ? kRed : c == 'g' ? kGreen : kBlue;
            EXPECT_EQ(world.pixel(x, y), opaque(rgb)) << x << "," << y;
        }

    // Natural size, clipped at the world's edge; an empty rectangle draws nothing.
    Pixmap small(3, 3, opaque(kBlue));
    // At natural size only source pixel (0, 0), which is red, lands inside the 3 x 3 world. The
    // rest is clipped.
    set.draw(small, 2, 2);
    EXPECT_EQ(small.pixel(2, 2), opaque(kRed));
    // A width of 0 draws nothing, even with a height of 5.
    set.draw(small, 0, 0, 0, 5);
    EXPECT_EQ(small.pixel(0, 0), opaque(kBlue));
}

TEST(ImageSetTest, ClearEmptiesButKeepsTheBackgroundColour) {
    ImageSet set;
    set.loadData("Three", threeFrames().encode());
    set.clear();
    EXPECT_FALSE(set.isLoaded());
    EXPECT_EQ(set.count(), 0);
    EXPECT_EQ(set.width(), 0);
    EXPECT_TRUE(set.image().empty());
    EXPECT_FALSE(set.select(1));
    // clear() empties the frames but keeps the background colour taken from the loaded GIF's index
    // 4.
    EXPECT_EQ(set.backgroundColor(), kBlue);
    Pixmap world(2, 2, opaque(kGreen));
    set.draw(world);
    EXPECT_EQ(world.pixel(0, 0), opaque(kGreen));
}

TEST(ImageSetTest, DrawIntoBackgroundShowsTheChosenImageOnTheStage) {
    dispatch::createStageForTesting();
    gStage.clearBackground(0x000000);
    ImageSet set;
    set.loadData("Three", threeFrames().encode());
    // Selects frame 1 and draws it onto the stage's sprite-world background, marking the
    // background dirty.
    drawIntoBackground(set, 1);
    EXPECT_EQ(set.current(), 1);
    const Pixmap& background = gStage.spriteWorld()->background();
    EXPECT_EQ(background.pixel(4, 1), opaque(kGreen));
    EXPECT_EQ(background.pixel(3, 1), opaque(0x000000)); // transparent: left as it was
    EXPECT_TRUE(gStage.spriteWorld()->isDirty());
    // 7 is out of range and wraps to frame 0. Frame 0's red then covers the 6 x 4 area, including
    // (3, 1).
    drawIntoBackground(set, 7); // out of range: image 0
    EXPECT_EQ(background.pixel(3, 1), opaque(kRed));
    EXPECT_EQ(background.pixel(6, 1), opaque(0x000000)); // only the set's own size
    dispatch::destroyStageForTesting();
}

// A picture read ahead on another thread is taken over by the next load of the same file: the
// same set as a plain load, every frame still selectable. A load of another file ignores it,
// and a damaged file is reported by the load as ever.
TEST(ImageSetTest, APictureReadAheadIsTheSameAsOneLoadedThen) {
    fixtures::ScratchFolder folder;
    const std::string gifPath = folder.file("three.gif");
    const std::string bmpPath = folder.file("still.bmp");
    const std::string brokenPath = folder.file("broken.gif");
    fixtures::writeBytes(gifPath, threeFrames().encode());
    fixtures::writeBytes(bmpPath, fixtures::bmp24(3, 2, {kRed, kGreen, kBlue, 0, 0, kRed}));
    fixtures::writeBytes(brokenPath, {'G', 'I', 'F', '8', '9', 'a', 1, 0});
    FileSpec gif, bmp, broken;
    ASSERT_TRUE(gif.setFromPath(gifPath.c_str()));
    ASSERT_TRUE(bmp.setFromPath(bmpPath.c_str()));
    ASSERT_TRUE(broken.setFromPath(brokenPath.c_str()));

    ImageSet plain;
    plain.load(gif);
    // The read-ahead starts after the plain load. The bmp load in between must not consume it, and
    // the next gif load must produce the same bytes and pixels as the plain load.
    ImageSet::readAhead(gif);
    ImageSet other;
    other.load(bmp); // not the file read ahead
    EXPECT_EQ(other.image().pixel(0, 0), opaque(kRed));
    ImageSet ahead;
    ahead.load(gif);
    EXPECT_EQ(ahead.count(), plain.count());
    EXPECT_EQ(ahead.width(), plain.width());
    EXPECT_EQ(ahead.backgroundColor(), plain.backgroundColor());
    EXPECT_EQ(ahead.data(), plain.data());
    for (int32_t i = 0; i < plain.count(); ++i) {
        plain.select(i);
        ahead.select(i);
        const Pixmap& a = ahead.image();
        const Pixmap& b = plain.image();
        ASSERT_EQ(a.width() * a.height(), b.width() * b.height());
        // Compares every pixel of each selected frame between the read-ahead set and the plain
        // set.
        EXPECT_TRUE(std::equal(a.data(), a.data() + a.width() * a.height(), b.data())) << i;
    }

    // A read-ahead of a damaged file does not swallow its error. The load still throws with the
    // file's own name, and the test deletes the thrown descriptor it now owns.
    ImageSet::readAhead(broken);
    ImageSet damaged;
    try {
        damaged.load(broken);
        ADD_FAILURE() << "a damaged picture loaded";
    } catch (ErrorDescriptor* e) {
        EXPECT_STREQ(e->message(), "Unknown graphics format for file: broken.gif.");
        delete e;
    }
}

// Where the stage shows in windows of every shape, both ways (the pointer onto stage pixels,
// stage areas onto device pixels), and the scaled pixels against hand-made references.

#include "platform/window/StageWindowScale.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using platform::Pixmap;
using platform::Rect;
using platform::StageLayout;

std::string show(const Rect& r) {
    return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + "}";
}

// The stage pixel under device pixel (x, y), as a pointer event reports that pixel: in logical
// pixels, the device position divided by the ratio.
bool stageAt(const StageLayout& l, int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
    return l.toStage(x / l.dpr(), y / l.dpr(), sx, sy);
}

bool hits(const StageLayout& l, int32_t x, int32_t y, const Rect& button) {
    int32_t sx = -1, sy = -1;
    return stageAt(l, x, y, sx, sy) && button.contains(sx, sy);
}

} // namespace

TEST(StageLayout, ButtonsAreHitOnTheirCornerPixelsAndNotOnePixelOutsideOnEveryScreen) {
    const struct {
        int32_t width, height;
        double dpr;
        Rect shown;    // device pixels
        int32_t whole; // 0: smooth
    } cases[] = {
        {800, 600, 1, {0, 0, 800, 600}, 1},
        {1024, 768, 1, {0, 0, 1024, 768}, 0},
        {1920, 1080, 1, {240, 0, 1680, 1080}, 0},
        {1280, 1024, 1, {0, 32, 1280, 992}, 0}, // letterbox above and below
        {1600, 1200, 1, {0, 0, 1600, 1200}, 2},
        {3840, 2160, 1, {720, 180, 3120, 1980}, 3},
        {800, 600, 2, {0, 0, 1600, 1200}, 2},
        {1024, 768, 2, {224, 168, 1824, 1368}, 2},
        {1920, 1080, 2, {720, 180, 3120, 1980}, 3},
        {1280, 1024, 2, {80, 124, 2480, 1924}, 3},
        {3840, 2160, 2, {1040, 60, 6640, 4260}, 7},
        {1000, 700, 1.5, {50, 0, 1450, 1050}, 0},
    };
    // A lesson button, the stop button at the top edge, the stage's own corner pixels, and
    // single pixels (the smallest hot spot there is).
    const Rect buttons[] = {{432, 568, 474, 596}, {177, 2, 239, 64}, {0, 0, 1, 1},
                            {799, 599, 800, 600}, {0, 599, 1, 600},  {401, 300, 402, 301}};
    for (const auto& c : cases) {
        const StageLayout l(800, 600, c.width, c.height, c.dpr);
        const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height) +
                                  " dpr " + std::to_string(c.dpr);
        ASSERT_EQ(l.shown(), c.shown) << where << " shows at " << show(l.shown());
        EXPECT_EQ(l.wholeScale(), c.whole) << where;
        const double scale = c.shown.width() / 800.0;
        for (const Rect& b : buttons) {
            const Rect d = l.deviceOf(b);
            const std::string what = where + " button " + show(b) + " at " + show(d);
            if (c.whole > 0) {
                EXPECT_EQ(
                    d, (Rect{c.shown.left + b.left * c.whole, c.shown.top + b.top * c.whole,
                             c.shown.left + b.right * c.whole, c.shown.top + b.bottom * c.whole}))
                    << what;
            } else {
                EXPECT_NEAR(d.width(), b.width() * scale, 1.0) << what;
                EXPECT_NEAR(d.left, c.shown.left + b.left * scale, 1.0) << what;
            }
            EXPECT_TRUE(hits(l, d.left, d.top, b)) << what;
            EXPECT_TRUE(hits(l, d.right - 1, d.top, b)) << what;
            EXPECT_TRUE(hits(l, d.left, d.bottom - 1, b)) << what;
            EXPECT_TRUE(hits(l, d.right - 1, d.bottom - 1, b)) << what;
            EXPECT_FALSE(hits(l, d.left - 1, d.top, b)) << what;
            EXPECT_FALSE(hits(l, d.right, d.bottom - 1, b)) << what;
            EXPECT_FALSE(hits(l, d.left, d.top - 1, b)) << what;
            EXPECT_FALSE(hits(l, d.right - 1, d.bottom, b)) << what;
        }
        // The border is on no stage pixel; the first pixel inside it is on the stage's corner.
        int32_t sx = -1, sy = -1;
        const Rect s = c.shown;
        for (auto [x, y] : {std::pair{s.left - 1, s.top},
                            {s.right, s.bottom - 1},
                            {s.left, s.top - 1},
                            {s.right - 1, s.bottom},
                            {0, 0},
                            {l.deviceWidth() - 1, l.deviceHeight() - 1}}) {
            if (s.contains(x, y))
                continue; // no border on that side
            EXPECT_FALSE(stageAt(l, x, y, sx, sy)) << where << " border pixel " << x << "," << y;
        }
        ASSERT_TRUE(stageAt(l, s.left, s.top, sx, sy)) << where;
        EXPECT_EQ(std::pair(sx, sy), std::pair(0, 0)) << where;
        ASSERT_TRUE(stageAt(l, s.right - 1, s.bottom - 1, sx, sy)) << where;
        EXPECT_EQ(std::pair(sx, sy), std::pair(799, 599)) << where;
    }
}

TEST(StageLayout, EveryDevicePixelOfTheStageLiesOnExactlyTheStagePixelThatShowsThere) {
    // Both ways agree: the device pixels of stage pixel n are those the pointer maps to n, with
    // no gap and no overlap, along each axis.
    for (auto [w, h, dpr] : {std::tuple{1920, 1080, 1.0},
                             {1280, 1024, 1.0},
                             {1024, 768, 2.0},
                             {1366, 768, 1.0},
                             {3840, 2160, 1.0}}) {
        const StageLayout l(800, 600, w, h, dpr);
        int32_t next = l.shown().left;
        for (int32_t n = 0; n < 800; ++n) {
            const Rect d = l.deviceOf(Rect{n, 0, n + 1, 1});
            ASSERT_EQ(d.left, next) << w << "x" << h << " column " << n;
            ASSERT_GT(d.width(), 0) << w << "x" << h << " column " << n;
            for (int32_t x = d.left; x < d.right; ++x) {
                int32_t sx = -1, sy = -1;
                ASSERT_TRUE(stageAt(l, x, l.shown().top, sx, sy));
                ASSERT_EQ(sx, n) << w << "x" << h << " device column " << x;
            }
            next = d.right;
        }
        EXPECT_EQ(next, l.shown().right);
    }
}

namespace {

// Scales the whole window's worth of device pixels; the border keeps `border`.
std::vector<uint32_t> scaleAll(const Pixmap& stage, const StageLayout& l, uint32_t border = 0) {
    std::vector<uint32_t> out(size_t(l.deviceWidth()) * size_t(l.deviceHeight()), border);
    platform::scaleStage(stage, l, {0, 0, l.deviceWidth(), l.deviceHeight()}, out.data(),
                         l.deviceWidth());
    return out;
}

Pixmap noise(int32_t w, int32_t h, uint32_t seed) {
    Pixmap p(w, h);
    std::mt19937 random(seed);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            p.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFFu));
    return p;
}

} // namespace

TEST(StageScaling, WholeScalesCopyEachPixelIntoASquareAndLeaveTheBorder) {
    Pixmap stage(3, 2);
    const uint32_t a = 0xFF102030, b = 0xFF405060, c = 0xFF708090, d = 0xFFA0B0C0, e = 0xFFD0E0F0,
                   f = 0xFF000001;
    stage.setPixel(0, 0, a), stage.setPixel(1, 0, b), stage.setPixel(2, 0, c);
    stage.setPixel(0, 1, d), stage.setPixel(1, 1, e), stage.setPixel(2, 1, f);
    // 8 x 5 holds the stage twice over with a border of one column either side and one row
    // below.
    const StageLayout l(3, 2, 8, 5);
    ASSERT_EQ(l.wholeScale(), 2);
    const uint32_t z = 0x12345678; // untouched border
    const std::vector<uint32_t> expected = {
        z, a, a, b, b, c, c, z, //
        z, a, a, b, b, c, c, z, //
        z, d, d, e, e, f, f, z, //
        z, d, d, e, e, f, f, z, //
        z, z, z, z, z, z, z, z,
    };
    EXPECT_EQ(scaleAll(stage, l, z), expected);
}

TEST(StageScaling, SmoothScalesBlendNeighboursByTheirDistanceFromEachPixelCentre) {
    // Two by two stage pixels on three by three device pixels: the corners keep their colour,
    // the middles are the halfway blends, the centre the blend of all four.
    Pixmap stage(2, 2);
    stage.setPixel(0, 0, 0xFF000000), stage.setPixel(1, 0, 0xFFFFFFFF);
    stage.setPixel(0, 1, 0xFF0000FF), stage.setPixel(1, 1, 0xFFFF0000);
    const StageLayout l(2, 2, 3, 3);
    ASSERT_EQ(l.wholeScale(), 0);
    const std::vector<uint32_t> expected = {
        0xFF000000, 0xFF7F7F7F, 0xFFFFFFFF, //
        0xFF00007F, 0xFF7F3F7F, 0xFFFF7F7F, //
        0xFF0000FF, 0xFF7F007F, 0xFFFF0000,
    };
    const std::vector<uint32_t> got = scaleAll(stage, l);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << "device pixel " << i % 3 << "," << i / 3;
}

TEST(StageScaling, APartScaledAloneMatchesTheWholeAndPlainAreasStayExact) {
    // Only changed parts are scaled: any part must come out as the same pixels the whole gives,
    // with no seam. A plain area keeps its colour exactly, to the last pixel of the stage.
    Pixmap stage = noise(80, 60, 7);
    stage.fill({10, 10, 70, 50}, 0xFF336699);
    for (auto [w, h] : {std::pair{192, 108}, {128, 102}, {240, 180}, {101, 77}}) {
        const StageLayout l(80, 60, w, h);
        const std::vector<uint32_t> whole = scaleAll(stage, l);
        for (const Rect& part : {Rect{0, 0, 37, 29}, Rect{37, 29, w, h}, Rect{50, 3, 51, h},
                                 l.touchedBy({20, 20, 21, 21})}) {
            std::vector<uint32_t> alone(size_t(part.width()) * size_t(part.height()), 0);
            platform::scaleStage(stage, l, part, alone.data(), part.width());
            for (int32_t y = part.top; y < part.bottom; ++y)
                for (int32_t x = part.left; x < part.right; ++x)
                    ASSERT_EQ(alone[size_t((y - part.top) * part.width() + x - part.left)],
                              whole[size_t(y * w + x)])
                        << w << "x" << h << " part " << show(part) << " pixel " << x << "," << y;
        }
        const Rect plain = l.deviceOf({11, 11, 69, 49});
        for (int32_t y = plain.top; y < plain.bottom; ++y)
            for (int32_t x = plain.left; x < plain.right; ++x)
                ASSERT_EQ(whole[size_t(y * w + x)], 0xFF336699u) << w << "x" << h;
    }
}

TEST(StageScaling, AChangedStagePixelChangesOnlyDevicePixelsItIsSaidToTouch) {
    // What a repaint asks for must cover every device pixel a change can reach.
    const Pixmap before = noise(80, 60, 11);
    for (auto [w, h] : {std::pair{192, 108}, {101, 77}, {160, 120}, {250, 180}}) {
        const StageLayout l(80, 60, w, h);
        const std::vector<uint32_t> old = scaleAll(before, l);
        for (auto [x, y] : {std::pair{0, 0}, {79, 59}, {40, 30}, {13, 57}}) {
            Pixmap after = before;
            after.setPixel(x, y, ~before.pixel(x, y) | 0xFF000000u);
            const std::vector<uint32_t> now = scaleAll(after, l);
            const Rect touched = l.touchedBy({x, y, x + 1, y + 1});
            for (int32_t dy = 0; dy < h; ++dy)
                for (int32_t dx = 0; dx < w; ++dx) {
                    const bool changed = now[size_t(dy * w + dx)] != old[size_t(dy * w + dx)];
                    ASSERT_TRUE(!changed || touched.contains(dx, dy))
                        << w << "x" << h << " stage " << x << "," << y << " reached " << dx << ","
                        << dy << " outside " << show(touched);
                }
        }
    }
}

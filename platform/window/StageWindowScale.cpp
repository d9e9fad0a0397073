/*
 * Places a fixed-size stage in a window of any device size and produces its scaled pixels for any
 * part of it. StageLayout works out, once per size and ratio, the centred rectangle the stage
 * fills and whether it is drawn at a whole scale or smoothly. Its conversions use the same
 * pixel-centre rule as the drawing does. scaleStage clips a requested area to that rectangle and
 * fills it through scaleWhole or scaleSmooth.
 */
#include "platform/window/StageWindowScale.h"

#include <cmath>
#include <vector>

namespace platform {
namespace {

// Rounds up for either sign of a, with b positive: ceilDiv(7, 2) is 4 and ceilDiv(-3, 2) is -1.
int32_t ceilDiv(int64_t a, int64_t b) {
    // b > 0
    return int32_t(a >= 0 ? (a + b - 1) / b : -((-a) / b));
}

// Where along one axis a device pixel takes its colour from: the two neighbouring stage pixels
// and the weight (0..255) of the second, for the stage coordinate under the device pixel's
// centre.
struct Tap {
    int32_t first;
    int32_t second;
    uint32_t weight;
};

// Measures in 1/256 of a stage pixel, with half a pixel taken off so that 0 is the centre of stage
// pixel 0. Example: a stage of 320 shown as 480 gives, for device pixel 1, 3 * 320 * 256 / 960 -
// 128 = 128, which lies halfway between pixels 0 and 1.
Tap tapOf(int32_t device, int32_t shownFrom, int32_t shownSize, int32_t stageSize) {
    // Stage coordinate of the centre, in 1/256 of a pixel, measured from the centre of stage
    // pixel 0.
    const int64_t at =
        (int64_t(2 * (device - shownFrom) + 1) * stageSize * 256) / (int64_t(2) * shownSize) - 128;
    // Left of pixel 0's centre the device pixel takes pixel 0 alone; the next check does the same
    // for the last pixel, which keeps second inside the row.
    if (at <= 0)
        return {0, 0, 0};
    const int32_t first = int32_t(at >> 8);
    if (first >= stageSize - 1)
        return {stageSize - 1, stageSize - 1, 0};
    return {first, first + 1, uint32_t(at & 255)};
}

uint32_t blend(uint32_t a, uint32_t b, uint32_t weight) {
    if (weight == 0)
        return a;
    const uint32_t keep = 256 - weight;
    // Red and blue share one multiply: each product is at most 255 * 256, so it stays within its
    // own 16 bits with no carry into the other channel, and because keep + weight is 256 a shift
    // by 8 scales back.
    const uint32_t rb =
        (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
    const uint32_t g = (((a & 0x0000FF00u) * keep + (b & 0x0000FF00u) * weight) >> 8) & 0x0000FF00u;
    return kOpaque | rb | g;
}

void scaleWhole(const Pixmap& stage, int32_t k, const Rect& shown, const Rect& part, uint32_t* out,
                int32_t outStride) {
    int32_t lastSource = -1;
    const uint32_t* lastRow = nullptr;
    for (int32_t y = part.top; y < part.bottom; ++y) {
        uint32_t* dst = out + size_t(y - part.top) * size_t(outStride);
        const int32_t sy = (y - shown.top) / k;
        // k consecutive device rows show one stage row, so after the first of them the finished
        // output row is copied; lastRow points into out, so only rows written by this call are
        // reused.
        if (sy == lastSource && lastRow != nullptr) {
            std::copy(lastRow, lastRow + part.width(), dst);
            continue;
        }
        const uint32_t* src = stage.row(sy);
        for (int32_t x = part.left; x < part.right;) {
            const int32_t sx = (x - shown.left) / k;
            // A run ends at the next multiple of k from shown.left or at the part's edge: with k =
            // 3, shown.left = 10 and x = 14 it fills 14 and 15.
            const int32_t end = std::min(part.right, shown.left + (sx + 1) * k);
            std::fill(dst + (x - part.left), dst + (end - part.left), src[sx] | kOpaque);
            x = end;
        }
        lastSource = sy;
        lastRow = dst;
    }
}

void scaleSmooth(const Pixmap& stage, const Rect& shown, const Rect& part, uint32_t* out,
                 int32_t outStride) {
    std::vector<Tap> columns(size_t(part.width()));
    for (int32_t x = part.left; x < part.right; ++x)
        columns[size_t(x - part.left)] = tapOf(x, shown.left, shown.width(), stage.width());
    // The two stage rows a device row blends, each first blended across.
    std::vector<uint32_t> upper(size_t(part.width())), lower(size_t(part.width()));
    // upper and lower cache stage rows upperRow and lowerRow already blended across. Moving one
    // stage row down turns lower into upper by a swap, so each stage row is blended across at most
    // once per call.
    int32_t upperRow = -1, lowerRow = -1;
    auto across = [&](int32_t sy, std::vector<uint32_t>& line) {
        const uint32_t* src = stage.row(sy);
        for (size_t i = 0; i < columns.size(); ++i)
            line[i] = blend(src[columns[i].first], src[columns[i].second], columns[i].weight);
    };
    for (int32_t y = part.top; y < part.bottom; ++y) {
        const Tap row = tapOf(y, shown.top, shown.height(), stage.height());
        if (row.first != upperRow) {
            if (row.first == lowerRow) {
                upper.swap(lower);
                std::swap(upperRow, lowerRow);
            } else {
                across(row.first, upper);
                upperRow = row.first;
            }
        }
        uint32_t* dst = out + size_t(y - part.top) * size_t(outStride);
        if (row.weight == 0) {
            std::copy(upper.begin(), upper.end(), dst);
            continue;
        }
        if (row.second != lowerRow) {
            across(row.second, lower);
            lowerRow = row.second;
        }
        for (size_t i = 0; i < upper.size(); ++i)
            dst[i] = blend(upper[i], lower[i], row.weight);
    }
}

} // namespace

// Example: a 320 x 200 stage in 1000 x 700 device pixels fits at 1000 x 625, but k = 3 fits, so it
// shows at 960 x 600 from (20, 50).
StageLayout::StageLayout(int32_t stageWidth, int32_t stageHeight, int32_t windowWidth,
                         int32_t windowHeight, double dpr)
    : stageW_(std::max(stageWidth, 1)), stageH_(std::max(stageHeight, 1)),
      dpr_(dpr > 0 ? dpr : 1.0) {
    deviceWidth_ = std::max(int32_t(std::lround(windowWidth * dpr_)), 1);
    deviceHeight_ = std::max(int32_t(std::lround(windowHeight * dpr_)), 1);
    const int64_t w64 = deviceWidth_, h64 = deviceHeight_;
    // As large as fits, keeping the stage's proportions ...
    int32_t w, h;
    if (w64 * stageH_ <= h64 * stageW_) {
        w = deviceWidth_;
        h = int32_t((w64 * stageH_ + stageW_ / 2) / stageW_);
    } else {
        h = deviceHeight_;
        w = int32_t((h64 * stageW_ + stageH_ / 2) / stageH_);
    }
    // ... unless a whole-number scale of two or more fits, or the largest is one.
    const int32_t k = std::min(deviceWidth_ / stageW_, deviceHeight_ / stageH_);
    // k = 1 is taken only when the fit already equals the stage width, as in 320 x 250. 480 x 300
    // also gives k = 1 but fits at 480 wide, so it is scaled smoothly.
    if (k >= 2 || (k == 1 && w == stageW_)) {
        whole_ = k;
        w = stageW_ * k;
        h = stageH_ * k;
    }
    w = std::max(w, 1);
    h = std::max(h, 1);
    const int32_t left = (deviceWidth_ - w) / 2;
    const int32_t top = (deviceHeight_ - h) / 2;
    shown_ = {left, top, left + w, top + h};
}

int32_t StageLayout::deviceOf(double logical) const {
    // Positions come as device pixels divided by the ratio; the small allowance keeps a
    // division that came out a hair low on its own pixel.
    return int32_t(std::floor(logical * dpr_ + 1.0 / 1024));
}

// Uses the same centre rule as the drawing: with 480 shown for a stage of 320, device pixel 1
// gives 3 * 320 / 960 = stage pixel 1.
bool StageLayout::toStage(double x, double y, int32_t& stageX, int32_t& stageY) const {
    const int32_t dx = deviceOf(x);
    const int32_t dy = deviceOf(y);
    if (!shown_.contains(dx, dy))
        return false;
    stageX =
        int32_t((int64_t(2 * (dx - shown_.left) + 1) * stageW_) / (int64_t(2) * shown_.width()));
    stageY =
        int32_t((int64_t(2 * (dy - shown_.top) + 1) * stageH_) / (int64_t(2) * shown_.height()));
    return true;
}

// Both edges go through first, so the result is half-open like area: at whole scale 3, stage edge
// 2 gives device edge 6.
Rect StageLayout::deviceOf(const Rect& area) const {
    const Rect a = area.intersected({0, 0, stageW_, stageH_});
    if (a.empty())
        return {};
    // The first device pixel whose centre lies at or beyond stage coordinate n.
    auto first = [](int32_t n, int32_t from, int32_t shownSize, int32_t stageSize) {
        return from + ceilDiv(int64_t(2) * n * shownSize - stageSize, int64_t(2) * stageSize);
    };
    return {first(a.left, shown_.left, shown_.width(), stageW_),
            first(a.top, shown_.top, shown_.height(), stageH_),
            first(a.right, shown_.left, shown_.width(), stageW_),
            first(a.bottom, shown_.top, shown_.height(), stageH_)};
}

Rect StageLayout::touchedBy(const Rect& area) const {
    // Smooth pixels blend in a neighbour, so the area is widened by one stage pixel each way and
    // deviceOf clips it back. An empty area is not widened, since that would make it non-empty.
    if (whole_ > 0 || area.empty())
        return deviceOf(area);
    return deviceOf({area.left - 1, area.top - 1, area.right + 1, area.bottom + 1});
}

void scaleStage(const Pixmap& stage, const StageLayout& layout, const Rect& area, uint32_t* out,
                int32_t outStride) {
    const Rect part = area.intersected(layout.shown());
    if (part.empty() || stage.empty())
        return;
    // Points at the part's first pixel, so the helpers index from the part's corner with the
    // caller's stride.
    uint32_t* at = out + size_t(part.top - area.top) * size_t(outStride) + (part.left - area.left);
    if (layout.wholeScale() > 0)
        scaleWhole(stage, layout.wholeScale(), layout.shown(), part, at, outStride);
    else
        scaleSmooth(stage, layout.shown(), part, at, outStride);
}

} // namespace platform

#pragma once
// Where the stage shows in a window of any size, and its pixels scaled to that place.
//
// The stage keeps its own size; the window may be larger (resized, maximised, full screen, a
// screen of two device pixels per point). The stage is shown centred, keeping its proportions,
// the rest of the window black:
//   - where the stage fits twice or more, at the largest whole-number scale that fits, each
//     stage pixel a square of device pixels (sharp edges); so too where the window is an exact
//     whole multiple of the stage;
//   - otherwise as large as fits, scaled smoothly (bilinear).
//
// Everything is counted in device pixels. A device pixel shows the stage pixel under its
// centre, both for drawing and for the pointer, so a click lands on exactly the stage pixel it
// shows, and a device pixel of the black border is on no stage pixel. Each device pixel's colour
// depends only on its own position, so scaling any part alone gives the same pixels as scaling
// the whole: only what changed needs scaling.

#include "platform/pictures/Pixmap.h"

#include <cstdint>

namespace platform {

class StageLayout {
  public:
    StageLayout() = default;
    // The stage of stageWidth x stageHeight in a window of windowWidth x windowHeight logical
    // pixels with `dpr` device pixels per logical pixel.
    StageLayout(int32_t stageWidth, int32_t stageHeight, int32_t windowWidth, int32_t windowHeight,
                double dpr = 1.0);

    // ---- The place of the stage, in device pixels of the window
    const Rect& shown() const { return shown_; }
    // The whole-number scale, or 0 where the stage is scaled smoothly.
    int32_t wholeScale() const { return whole_; }
    int32_t deviceWidth() const { return deviceWidth_; }
    int32_t deviceHeight() const { return deviceHeight_; }
    double dpr() const { return dpr_; }

    // ---- Pointer
    // The stage pixel under a logical position of the window (as pointer events give it);
    // false in the border.
    bool toStage(double x, double y, int32_t& stageX, int32_t& stageY) const;
    // The device pixel under a logical position (the one whose area holds it).
    int32_t deviceOf(double logical) const;

    // ---- Drawing
    // The device pixels that show the stage pixels of `area`.
    Rect deviceOf(const Rect& area) const;
    // The device pixels whose colour may change when the stage pixels of `area` change: a little
    // more than deviceOf where the scaling is smooth, as each blends its neighbours.
    Rect touchedBy(const Rect& area) const;

  private:
    int32_t stageW_ = 0;
    int32_t stageH_ = 0;
    int32_t deviceWidth_ = 0;
    int32_t deviceHeight_ = 0;
    double dpr_ = 1.0;
    Rect shown_;
    int32_t whole_ = 0;
};

// Scales the stage pixels into the device pixels of `area` that show the stage, writing device
// pixel (x, y) at out[(y - area.top) * outStride + x - area.left]; pixels of `area` in the
// border are left as they are. Pixels come out opaque.
void scaleStage(const Pixmap& stage, const StageLayout& layout, const Rect& area, uint32_t* out,
                int32_t outStride);

} // namespace platform

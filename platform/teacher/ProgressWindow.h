#pragma once
// platform/teacher/ - the teacher's own windows, laid out from plain values the players layer
// computes: the progress window (this file), its chart (ProgressChart.h, the same drawing on
// screen and on paper), the printed report (ProgressPdf.h) and the values they show
// (ProgressData.h).
//
// The teacher's progress window: the class table (one row per child, in the class list's order
// at first: name, the lesson reached on the map, the lessons tested, tests taken, the last test's
// percentage, the pre-test's and the post-test's and the change between them; sortable by any
// column, numbers right-aligned), the chart of the row selected (platform/teacher/ProgressChart.h;
// hovering a point names its test), the words that child got wrong most often with how they
// were typed, and the words the class missed most. Buttons "Save as PDF..." and "Close".
//
// The window is a real top-level window owned by the owner window, kept in front of it as the
// boxes are (also in full screen), centred on the owner's screen and sized for it. While it exists
// it holds a ModalScope, so the stage stays out of play until it has gone. What its buttons do is
// the owner's: "Save as PDF..." calls `savePdf`; "Close", Esc and the frame's close button call
// `closed`, and the owner destroys the window (also from inside that call: the frame is hidden
// at once and deleted on a later turn of the loop). The callbacks arrive straight from the
// toolkit and must not let exceptions escape.

#include "platform/teacher/ProgressData.h"

#include <functional>
#include <memory>

namespace platform {

class ProgressWindow {
  public:
    ProgressWindow(ClassProgress progress, std::function<void()> savePdf,
                   std::function<void()> closed);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    void show();
    void bringToFront();
    const ClassProgress& progress() const;
    // The child whose chart shows (an index into progress().children), -1 for none.
    int selectedChild() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform

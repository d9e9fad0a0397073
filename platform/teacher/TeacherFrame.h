#pragma once
// The frame of a teacher's window (the progress window, the lists window): a dialog of the
// owner window, as the boxes are, so the window manager keeps it in front of the stage, full
// screen too, where a click on the stage would otherwise bury a plain window for good (there is
// no task bar to bring it back); it can still be made larger. Its close button and Esc ask the
// owner, which decides and destroys the window, also from inside that call. `close` runs from a
// copy of the callback, as the owner may detach the frame meanwhile; `dispose` hides the frame at
// once and deletes it on a later turn of the loop.

#include <QWidget>

#include <functional>

namespace platform {

class TeacherFrame : public QWidget {
  public:
    TeacherFrame(QWidget* owner, std::function<void()> closed);
    void detach() { closed_ = nullptr; }
    void dispose();
    void bringToFront();
    // Centred on the stage's screen (the screen's free area: no task bar under it) and sized for
    // it: most of a large screen, at least `least`, the whole of a small one. A screen smaller
    // than the window's least size gets the window at its top left, so the title bar stays in
    // reach.
    void placeOnScreen(QSize least);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void askToClose();

    std::function<void()> closed_;
};

} // namespace platform

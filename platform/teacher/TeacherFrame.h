#pragma once
// The frame of a teacher's window (the progress window, the lists window): a real top-level
// window owned by the owner window whose close button and Esc ask the owner, which decides and
// destroys the window, also from inside that call. `close` runs from a copy of the callback, as
// the owner may detach the frame meanwhile; `dispose` hides the frame at once and deletes it on
// a later turn of the loop.

#include <QWidget>

#include <functional>

namespace platform {

class TeacherFrame : public QWidget {
  public:
    TeacherFrame(QWidget* owner, std::function<void()> closed);
    void detach() { closed_ = nullptr; }
    void dispose();
    void bringToFront();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void askToClose();

    std::function<void()> closed_;
};

} // namespace platform

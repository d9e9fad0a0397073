#pragma once
// Every open movie and sound registers here. The stage services them all once per frame, on
// paint and on render, on the message-loop thread: that is where frames are drawn and where
// ends are found and reported. Nothing is ever serviced from another thread.

namespace platform {

class Serviced {
  public:
    virtual void service() = 0;
    // Whether the item must be serviced on every frame now (a playing movie or sound). Only
    // items that know better say no: an idle stage stops its frames while none needs them.
    virtual bool needsFrames() const { return true; }

  protected:
    ~Serviced() = default;
};

void addServiced(Serviced* item);
void removeServiced(Serviced* item);
// Services each registered item once. Items may add or remove items while being serviced.
void serviceAllMovies();
// True when some registered item needs every frame now.
bool anyServicedNeedsFrames();

} // namespace platform

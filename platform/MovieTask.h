#pragma once
// Every open movie and sound registers here. The stage services them all once per frame, on
// paint and on render, on the message-loop thread: that is where frames are drawn and where
// ends are found and reported. Nothing is ever serviced from another thread.

namespace platform {

class Serviced {
  public:
    virtual void service() = 0;

  protected:
    ~Serviced() = default;
};

void addServiced(Serviced* item);
void removeServiced(Serviced* item);
// Services each registered item once. Items may add or remove items while being serviced.
void serviceAllMovies();

} // namespace platform

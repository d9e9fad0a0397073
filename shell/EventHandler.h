#pragma once
// The one interface through which events are delivered. The stage holds one active handler
// (the scene manager); every scene and sprite derives from it so that an event can be passed
// on with the same call. Every operation does nothing by default.

#include <cstdint>

// The identity of the object that posted a notice. Receivers only compare it with their own
// members; it is never used to reach the object, which may be gone by then.
using Sender = const void*;

class EventHandler {
  public:
    virtual void frameTick() {}
    virtual void timerFired() {}
    virtual void mouseDown(int32_t /*x*/, int32_t /*y*/) {}
    virtual void mouseUp(int32_t /*x*/, int32_t /*y*/) {}
    virtual void mouseMove(int32_t /*x*/, int32_t /*y*/) {}
    virtual void mouseDrag(int32_t /*x*/, int32_t /*y*/) {}
    virtual void doubleClick(int32_t /*x*/, int32_t /*y*/) {}
    virtual void keyTyped(uint8_t /*c*/, bool /*shift*/, bool /*control*/, bool /*alt*/) {}
    virtual void buttonDown(Sender /*sender*/) {}
    virtual void buttonClicked(Sender /*sender*/) {}
    virtual void finished(Sender /*sender*/) {}
    virtual void command(Sender /*sender*/, int32_t /*code*/) {}
    virtual void sceneRequest(Sender /*sender*/, int32_t /*value*/) {}
    virtual void activate(bool /*active*/) {}

  protected:
    // Handlers are destroyed through their own type by their owners, never through this one.
    ~EventHandler() = default;
};

#pragma once
// The one interface through which events are delivered. The stage holds one active handler
// (the scene manager); every scene and sprite derives from it so that an event can be passed
// on with the same call. Every operation does nothing by default.
//
// Quiet frames. A still screen should not wake the program 25 times a second just to count.
// `quietFrames` says how many of the coming frame ticks would do nothing for this handler but
// advance its own counters: no drawing, no sound, no notice, no change anyone could see. The
// stage may then hold those ticks back and deliver them, in order and all of them, together
// with the first tick that does act, which always comes on time (shell/Dispatch.h). Every
// answer must come from the very counters the ticks advance: one too many makes the acting
// tick late. 0 (the default) keeps every tick on time; kQuietForever says the ticks do nothing
// at all for now (until some other event changes that).

#include <cstdint>
#include <limits>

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
    // The mouse wheel turned over (x, y) by whole notches: positive towards the user (scrolling
    // a list on to later lines), negative away.
    virtual void mouseWheel(int32_t /*x*/, int32_t /*y*/, int32_t /*notches*/) {}
    virtual void keyTyped(uint8_t /*c*/, bool /*shift*/, bool /*control*/, bool /*alt*/) {}
    virtual void buttonDown(Sender /*sender*/) {}
    virtual void buttonClicked(Sender /*sender*/) {}
    virtual void finished(Sender /*sender*/) {}
    virtual void command(Sender /*sender*/, int32_t /*code*/) {}
    virtual void sceneRequest(Sender /*sender*/, int32_t /*value*/) {}
    virtual void activate(bool /*active*/) {}

    // How many of the coming frame ticks only count (see above); queried between events.
    virtual int32_t quietFrames() const { return 0; }
    static constexpr int32_t kQuietForever = std::numeric_limits<int32_t>::max();

  protected:
    // Handlers are destroyed through their own type by their owners, never through this one.
    ~EventHandler() = default;
};

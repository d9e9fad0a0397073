#pragma once
// Deferred notices. A button reports a click, a sound its end, a scene its wish to be replaced
// by posting a notice; the notice is handled on a later turn of the message loop, after the
// current event has completely finished. Notices wait in one FIFO and are delivered one per turn
// of the loop, in posting order (see shell/Dispatch.h).
//
// The sender is only an identity: receivers compare it with their own members and never use it
// to reach the object, which may be gone by the time the notice arrives. Before the stage window
// exists nothing is posted.

#include "shell/EventHandler.h"

#include <cstdint>

enum NoticeKind : int32_t {
    ButtonDownMessage = 0x8000,
    ButtonClickedMessage = 0x8001,
    FinishedMessage = 0x8002,
    CommandMessage = 0x8003,
    SceneRequestMessage = 0x8004,
};

class Messenger {
  public:
    void postButtonDown(Sender sender);
    void postButtonClicked(Sender sender);
    void postFinished(Sender sender);
    void postCommand(Sender sender, int32_t code);
    void postSceneRequest(Sender sender, int32_t value);

    // Takes back what `sender` queued and has not been delivered yet: an object that is stopped
    // or goes away withdraws what it announced, so a later object at the same address is never
    // taken for it. `withdrawFinished` takes back only its finished notices.
    void withdraw(Sender sender);
    void withdrawFinished(Sender sender);
    // Takes back every queued notice (a scene switch: none of them is meant for the new scene).
    void withdrawAll();

    // Ends the message loop at its next turn (also when asked before the loop runs). Asking
    // again while a quit is pending changes nothing: the loop that shows the final error box
    // must not be ended by a second request.
    void quit();
};

extern Messenger gMessenger;

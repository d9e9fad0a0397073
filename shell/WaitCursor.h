#pragma once
// The wait cursor over the stage and over every dialog of the program for as long as one lives,
// the arrow again afterwards however the work ends. For work a user may notice: reading the data
// folder, deleting or exporting players.

#include "platform/boxes/DialogWindow.h"
#include "shell/Stage.h"

class WaitCursor {
  public:
    WaitCursor() { gStage.setCursorMode(CursorWait); }
    ~WaitCursor() { gStage.setCursorMode(CursorArrow); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

  private:
    platform::BusyCursor busy_;
};

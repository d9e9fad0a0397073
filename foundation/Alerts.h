#pragma once
// The three message boxes: "Warning", "Stop" and "Question" (OK / Cancel). Each formats its
// text printf-style into 255 characters at most. Boxes are owned by the stage window once it
// exists.

class Alerts {
  public:
    void warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void stopAlert(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // True when the user chose OK.
    bool question(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

extern Alerts gAlerts;

#pragma once
// Where a teacher's window's named controls are on the screen, for the tests that drive the real
// program with real input (tests/e2e/): a test reads the map and clicks where the window says its
// controls are, whatever the fonts and the window manager made of the layout.
//
// Only when the environment variable VT_WIDGET_MAP names a folder. Then, ten times a second while
// the window exists, its map is written there as "<name>.map" when it changed (through a
// temporary file that takes the name once complete, so a reader never sees half of it): one line
// per shown control that has an object name, and one per visible row of such a control that is a
// list or a table:
//
//   <object name> TAB <x> TAB <y> TAB <width> TAB <height> TAB <text>
//   <object name>/<row> TAB <x> TAB <y> TAB <width> TAB <height> TAB <its columns' texts>
//
// x and y are the screen's. The text is a button's caption, a field's or a message pane's
// contents, a combo box's choice; a row's columns are joined by " | ", an empty cell giving its
// tooltip. Line ends and tabs in texts become " | " and spaces. Without the variable nothing runs.

#include <string>

class QWidget;

namespace platform {

class WidgetMap {
  public:
    // Maps `window` under `name` (letters only) while the window exists.
    static void install(QWidget* window, const char* name);
    // The map of `window` now, in UTF-8, as the file holds it.
    static std::string describe(const QWidget& window);
};

} // namespace platform

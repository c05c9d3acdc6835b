// The built-in menu-bar definition texts, one per window mode, as lines without line ends.
#pragma once

#include <vector>

constexpr int MENU_MODE_RUNTIME = 2;  // a plain runtime window
constexpr int MENU_MODE_REDLINE = 3;  // a runtime window with redlining (the control's window)

// Fills lines with the mode's built-in text: 1, or 0 (lines empty) for any other mode.
int ZC_GetBuiltinMenuLines(int mode, std::vector<const char*>& lines);

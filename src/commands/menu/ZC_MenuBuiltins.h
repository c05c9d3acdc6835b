// The built-in menu-bar definition texts, one per window mode, as arrays of lines without line
// ends.
#pragma once

#include <cstddef>

constexpr int MENU_MODE_RUNTIME = 2;  // a plain runtime window
constexpr int MENU_MODE_REDLINE = 3;  // a runtime window with redlining (the control's window)

// The lines of the mode's built-in text: 1, or 0 (lines null, count 0) for any other mode.
int ZC_GetBuiltinMenuText(int mode, const char* const** lines, size_t* count);

// Opening top-level runtime windows: the window options read from a command's words over the
// options of the window the command runs in, the host's new window given those options, and the
// edition titles a window carries until the user names it.
#pragma once

#include <cstddef>
#include <string>

struct BshInterpreter;
struct WindowOptions;
struct ZI_Window;

constexpr size_t ZC_WINDOW_TEXT_ROOM = 256;  // window names and titles of the options

// Fills the options, the window name and the title from the parent's stored options and the
// option words (the words used are removed); noTarget becomes 1 with "notarget". 1.
int ZLCMD_GetWindowOptions(WindowOptions* options, std::string* windowName, std::string* title, int* noTarget,
                           ZI_Window* parent, int* count, char** words);
// Asks the host for a new top-level window and, when one with a WindowState comes back, gives it
// the options. 1.
int ZC_OpenWindow(const char* windowName, const char* remote, ZI_Window** window, const WindowOptions* options);
// The edition title of a window kind, cut to the buffer and terminated; empty for other kinds.
void ZC_EditionName(int kind, char* buffer, size_t size);
int ZC_IsEditionTitle(const char* text);  // 1 for the four edition titles and "Sparvel"

// "opencgm " and every word left, each followed by a blank; the word "openwindow" is left out
// when it leads, any other command word goes along for "opencgm" to ignore.
std::string ZC_OpenCgmCommandText(int count, char** words);

// What "openwindow" and "openremotewindow" share once the parent is known: the options read,
// the window opened (remote null for a local one), made current and, with "cgm" or "cmp", given
// its drawing. *opened is the new window when it became current, else null. 1, 0 when the
// remote identifier is missing.
int ZC_OpenWindowFromWords(BshInterpreter* interpreter, ZI_Window* parent, bool remote, int* count, char** words,
                           ZI_Window** opened);

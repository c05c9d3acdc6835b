// Presenters: what shows the platform's windows to a person. Headless is the default and needs
// nothing: windows live on their pixel surfaces and nobody waits for a person. The SDL presenter
// (when the build has SDL2 and a display can be opened) shows every visible top-level window's
// composed picture in a real window of its client size, turns the person's pointer, buttons,
// wheel and keys into the platform's input messages, resizes the platform window (WM_SIZE) when
// the person resizes the real one, closes it (WM_CLOSE) when the person closes it, shows the
// cursor shape the windows set, and draws popup menus and message boxes itself.
//
// Calling order: DSP_Open once the runtime's windows can exist; then the platform's own message
// loop (GetMessageA) waits on the person through the presenter; DSP_Close at the end. Tests and
// programs with their own loop may call DSP_Present and DSP_PumpEvents directly.
// Results are 0 for success and 1 for failure.
#pragma once

#include "platform/gdi/GDI_Surface.h"
#include "platform/user/USR_Types.h"

constexpr int DSP_OK = 0;        // success
constexpr int DSP_FAILED = 1;    // failure (no such presenter, no display, nothing shown)

enum DSP_Kind {
    DSP_HEADLESS = 0,  // nothing shown (the default)
    DSP_SDL = 1,       // a real window through SDL2
};

bool DSP_SdlBuilt();             // this build holds the SDL presenter
bool DSP_DisplayNamed();         // the environment names a display (DISPLAY or WAYLAND_DISPLAY)
// Makes kind the presenter: headless always succeeds; SDL fails (leaving headless) when it is not
// built or no display can be opened.
int DSP_Open(DSP_Kind kind);
// Why the last DSP_Open of a real presenter failed ("" after one that succeeded).
const char* DSP_FailureReason();
DSP_Kind DSP_Current();          // the presenter in use
void DSP_Close();                // back to headless: real windows closed, SDL shut down
// Shows every visible top-level window as it is now; 0, or 1 when headless.
int DSP_Present();
// Turns the person's waiting input into messages, waiting up to timeoutMs for some (0: none,
// -1: no limit), and shows the windows; answers how many events it took.
int DSP_PumpEvents(int timeoutMs);
// What the presenter's window of a top-level window shows now (a popup menu or message box over
// it included), as a true-colour surface; 0, or 1 when it shows no such window.
int DSP_Snapshot(HWND top, GDI_Surface& out);

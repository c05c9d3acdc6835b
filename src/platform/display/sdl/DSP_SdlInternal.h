// The SDL presenter's state and the steps its files share (private to src/platform/display/sdl).
#pragma once

#include "platform/display/sdl/DSP_SdlLibrary.h"

#include <map>
#include <string>
#include <vector>

#include "platform/gdi/GDI_Surface.h"
#include "platform/user/USR_Presenter.h"
#include "platform/user/USR_Types.h"

// One real window showing one platform top-level window's client area.
struct DspWindow {
    HWND hwnd = nullptr;
    SDL_Window* window = nullptr;
    Uint32 sdlId = 0;
    GDI_Surface picture;     // the composed picture last shown
    std::string title;
    POINT origin{};          // where both windows' client areas were last seen on the screen
};

struct DspState {
    bool open = false;
    std::vector<DspWindow> windows;
    USR_Presenter presenter{};
    Uint32 lastPresent = 0;            // SDL ticks of the last presentation
    std::map<std::string, SDL_Cursor*> cursors;  // by the platform's cursor name
    HCURSOR shownCursor = nullptr;
    bool cursorShown = true;
    bool inModal = false;              // a popup menu or message box is up
};

DspState& DSP_SdlState();
DspWindow* DSP_SdlWindowOf(HWND hwnd);      // the real window of a top-level window, or null
DspWindow* DSP_SdlWindowById(Uint32 sdlId); // by SDL's window identifier, or null
void DSP_SdlPresentAll();                   // composes and shows every visible top-level window
void DSP_SdlShow(DspWindow& window, const GDI_Surface& picture);  // puts a picture on the real window
bool DSP_SdlHandleEvent(const SDL_Event& event);  // one event into messages; true when it brought input
// Cursors.
void DSP_SdlUpdateCursor();                 // shows the shape the windows set last
void DSP_SdlFreeCursors();
// The modal popup menu and message box (the presenter's slots).
int DSP_SdlTrackPopupMenu(void* context, HMENU menu, int x, int y, HWND owner, UINT* id);
int DSP_SdlMessageBox(void* context, HWND owner, const char* text, const char* caption, UINT type);
// The platform's key code of an SDL key, 0 for none.
int DSP_SdlVirtualKey(SDL_Keycode key);

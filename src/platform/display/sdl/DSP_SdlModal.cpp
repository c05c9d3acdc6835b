// The popup menu and the message box, drawn by the presenter over the owner's real window and
// run as a modal loop on SDL's events, as a person knows them: the pointer lights items, a click
// (or Return) chooses, a click outside or Escape dismisses. A close request that comes meanwhile
// dismisses and is kept for the message loop.
#include <algorithm>

#include "platform/display/DSP_Draw.h"
#include "platform/display/sdl/DSP_SdlInternal.h"
#include "platform/user/USR_Dialog.h"
#include "platform/user/USR_Window.h"

// The real window of the owner's top-level window, shown fresh; null when there is none.
static DspWindow* _DSP_OwnerWindow(HWND owner)
{
    DSP_SdlPresentAll();
    const HWND top = owner ? GetAncestorTop(owner) : nullptr;
    DspWindow* window = top ? DSP_SdlWindowOf(top) : nullptr;
    if (!window && !DSP_SdlState().windows.empty())
        window = &DSP_SdlState().windows.front();
    return window;
}

// Places a box of the size at (x, y) moved just enough to lie inside the window.
static POINT _DSP_Inside(int x, int y, int width, int height, const GDI_Surface& picture)
{
    x = std::max(0, std::min(x, int(picture.width) - width));
    y = std::max(0, std::min(y, int(picture.height) - height));
    return {x, y};
}

// A modal loop's frame: the window's picture with something drawn over it.
struct _DSP_Overlay {
    DspWindow* window;
    GDI_Surface frame;
};

static HDC _DSP_BeginFrame(_DSP_Overlay& overlay)
{
    overlay.frame = overlay.window->picture;
    return GDI_CreateSurfaceDC(&overlay.frame);
}

static void _DSP_EndFrame(_DSP_Overlay& overlay, HDC dc)
{
    DeleteDC(dc);
    DSP_SdlShow(*overlay.window, overlay.frame);
}

// Events that end a modal loop without an answer and belong to the message loop.
static bool _DSP_EndsModal(const SDL_Event& event)
{
    return event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
}

// Waits for a modal loop's next event; false when the loop must end without an answer.
static bool _DSP_NextModalEvent(SDL_Event* event)
{
    if (!SDL_WaitEvent(event))
        return false;
    if (_DSP_EndsModal(*event)) {
        SDL_PushEvent(event);
        return false;
    }
    return true;
}

struct _DSP_ModalGuard {
    _DSP_ModalGuard() { DSP_SdlState().inModal = true; }
    ~_DSP_ModalGuard()
    {
        DSP_SdlState().inModal = false;
        DSP_SdlPresentAll();
    }
};

// ---- the popup menu -----------------------------------------------------------------------------

int DSP_SdlTrackPopupMenu(void*, HMENU menu, int x, int y, HWND owner, UINT* id)
{
    DSP_MenuLayout layout;
    DspWindow* window = DSP_SdlState().inModal ? nullptr : _DSP_OwnerWindow(owner);
    if (!window || DSP_LayoutMenu(menu, &layout) != 0)
        return USR_SHOWN_NOT;
    POINT at{x, y};
    ScreenToClient(window->hwnd, &at);
    const POINT corner = _DSP_Inside(int(at.x), int(at.y), layout.width, layout.height, window->picture);
    _DSP_ModalGuard guard;
    _DSP_Overlay overlay{window, {}};
    int lit = -1;
    // The release of the press that opened the menu must not choose the item it lands on.
    bool armed = false;
    for (;;) {
        HDC dc = _DSP_BeginFrame(overlay);
        DSP_DrawMenu(dc, corner.x, corner.y, layout, lit);
        _DSP_EndFrame(overlay, dc);
        SDL_Event event;
        if (!_DSP_NextModalEvent(&event))
            return USR_SHOWN_DISMISSED;
        const bool ours = (event.type == SDL_MOUSEMOTION && event.motion.windowID == window->sdlId) ||
                          ((event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) &&
                           event.button.windowID == window->sdlId);
        if (event.type == SDL_MOUSEMOTION && ours) {
            const int under = DSP_MenuEntryAt(layout, event.motion.x - corner.x, event.motion.y - corner.y);
            if (under != lit && under >= 0)
                armed = true;
            lit = (under >= 0 && layout.entries[size_t(under)].choosable) ? under : -1;
        } else if (event.type == SDL_MOUSEBUTTONDOWN) {
            const int under = ours ? DSP_MenuEntryAt(layout, event.button.x - corner.x, event.button.y - corner.y) : -1;
            const bool inside = ours && event.button.x >= corner.x && event.button.x < corner.x + layout.width &&
                                event.button.y >= corner.y && event.button.y < corner.y + layout.height;
            if (!inside)
                return USR_SHOWN_DISMISSED;
            armed = true;
            lit = (under >= 0 && layout.entries[size_t(under)].choosable) ? under : -1;
        } else if (event.type == SDL_MOUSEBUTTONUP && ours && armed) {
            const int under = DSP_MenuEntryAt(layout, event.button.x - corner.x, event.button.y - corner.y);
            if (under >= 0 && layout.entries[size_t(under)].choosable) {
                *id = layout.entries[size_t(under)].id;
                return USR_SHOWN_CHOSEN;
            }
        } else if (event.type == SDL_KEYDOWN) {
            switch (event.key.keysym.sym) {
            case SDLK_ESCAPE: return USR_SHOWN_DISMISSED;
            case SDLK_DOWN: lit = DSP_NextChoosable(layout, lit, 1); break;
            case SDLK_UP: lit = DSP_NextChoosable(layout, lit, -1); break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
                if (lit >= 0) {
                    *id = layout.entries[size_t(lit)].id;
                    return USR_SHOWN_CHOSEN;
                }
                break;
            default: break;
            }
        }
    }
}

// ---- the message box ----------------------------------------------------------------------------

// A window of its own for a box that has no window to sit on.
struct _DSP_BoxWindow {
    DspWindow window;
    bool made = false;
    ~_DSP_BoxWindow()
    {
        if (made)
            SDL_DestroyWindow(window.window);
    }
};

int DSP_SdlMessageBox(void*, HWND owner, const char* text, const char* caption, UINT type)
{
    if (DSP_SdlState().inModal)
        return 0;
    DspWindow* window = _DSP_OwnerWindow(owner);
    DSP_BoxLayout layout;
    DSP_LayoutMessageBox(text, caption, type, window ? int(window->picture.width) : 0, &layout);
    _DSP_BoxWindow own;
    if (!window) {
        own.window.window = SDL_CreateWindow(caption ? caption : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                             layout.width, layout.height, SDL_WINDOW_SHOWN);
        if (!own.window.window || GDI_InitSurface(own.window.picture, layout.width, layout.height,
                                                  GDI_DEVICE_TRUECOLOUR, GetSysColor(COLOR_BTNFACE)) != 0)
            return 0;
        own.made = true;
        own.window.sdlId = SDL_GetWindowID(own.window.window);
        window = &own.window;
    }
    const POINT corner = _DSP_Inside((int(window->picture.width) - layout.width) / 2,
                                     (int(window->picture.height) - layout.height) / 2, layout.width, layout.height,
                                     window->picture);
    _DSP_ModalGuard guard;
    _DSP_Overlay overlay{window, {}};
    int pressed = -1;
    for (;;) {
        HDC dc = _DSP_BeginFrame(overlay);
        DSP_DrawMessageBox(dc, corner.x, corner.y, layout, pressed);
        _DSP_EndFrame(overlay, dc);
        SDL_Event event;
        if (!_DSP_NextModalEvent(&event))
            return layout.cancelAnswer;
        if (event.type == SDL_MOUSEBUTTONDOWN && event.button.windowID == window->sdlId) {
            pressed = DSP_BoxButtonAt(layout, event.button.x - corner.x, event.button.y - corner.y);
        } else if (event.type == SDL_MOUSEBUTTONUP && event.button.windowID == window->sdlId) {
            const int under = DSP_BoxButtonAt(layout, event.button.x - corner.x, event.button.y - corner.y);
            if (under >= 0 && under == pressed)
                return layout.buttons[size_t(under)].answer;
            pressed = -1;
        } else if (event.type == SDL_KEYDOWN) {
            const SDL_Keycode key = event.key.keysym.sym;
            if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE)
                return layout.buttons[size_t(layout.defaultButton)].answer;
            if (key == SDLK_ESCAPE && layout.cancelAnswer)
                return layout.cancelAnswer;
        }
    }
}

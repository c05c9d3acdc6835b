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

// How one menu of a cascade ended: an item chosen, back to the menu it opened from (Escape, the
// left arrow, a press on that menu), or the whole cascade dismissed.
enum _DSP_MenuEnd { _DSP_MENU_CHOSEN, _DSP_MENU_BACK, _DSP_MENU_DISMISSED };

static bool _DSP_InBox(const RECT& box, int x, int y)
{
    return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
}

static _DSP_MenuEnd _DSP_TrackMenu(DspWindow* window, HMENU menu, POINT corner, const GDI_Surface& under,
                                   const RECT* parentBox, bool armed, UINT* id);

// Opens the sub-menu of entry `at` beside it, over the picture with this menu drawn.
static _DSP_MenuEnd _DSP_OpenSubMenu(DspWindow* window, HMENU menu, const DSP_MenuLayout& layout, POINT corner,
                                     int at, const GDI_Surface& shown, UINT* id)
{
    HMENU sub = GetSubMenu(menu, at);
    DSP_MenuLayout subLayout;
    if (!sub || DSP_LayoutMenu(sub, &subLayout) != 0)
        return _DSP_MENU_BACK;
    const RECT& entry = layout.entries[size_t(at)].rect;
    const int x = corner.x + layout.width - 3;
    // No room on the right: the sub-menu opens on the left of its menu.
    const int left = x + subLayout.width > int(window->picture.width) ? corner.x - subLayout.width + 3 : x;
    const POINT subCorner = _DSP_Inside(left, corner.y + entry.top - 3, subLayout.width, subLayout.height,
                                        window->picture);
    const RECT box{corner.x, corner.y, corner.x + layout.width, corner.y + layout.height};
    return _DSP_TrackMenu(window, sub, subCorner, shown, &box, true, id);
}

static _DSP_MenuEnd _DSP_TrackMenu(DspWindow* window, HMENU menu, POINT corner, const GDI_Surface& under,
                                   const RECT* parentBox, bool armed, UINT* id)
{
    DSP_MenuLayout layout;
    if (DSP_LayoutMenu(menu, &layout) != 0)
        return _DSP_MENU_BACK;
    const RECT box{corner.x, corner.y, corner.x + layout.width, corner.y + layout.height};
    int lit = -1;
    GDI_Surface shown;
    // An entry that is lit: its item is chosen, its sub-menu opened. Back: this menu goes on.
    const auto take = [&](int at) {
        if (at < 0)
            return _DSP_MENU_BACK;
        const DSP_MenuEntry& entry = layout.entries[size_t(at)];
        if (entry.choosable) {
            *id = entry.id;
            return _DSP_MENU_CHOSEN;
        }
        return entry.opens ? _DSP_OpenSubMenu(window, menu, layout, corner, at, shown, id) : _DSP_MENU_BACK;
    };
    for (;;) {
        shown = under;
        HDC dc = GDI_CreateSurfaceDC(&shown);
        DSP_DrawMenu(dc, corner.x, corner.y, layout, lit);
        DeleteDC(dc);
        DSP_SdlShow(*window, shown);
        SDL_Event event;
        if (!_DSP_NextModalEvent(&event))
            return _DSP_MENU_DISMISSED;
        const bool motion = event.type == SDL_MOUSEMOTION && event.motion.windowID == window->sdlId;
        const bool button = (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) &&
                            event.button.windowID == window->sdlId;
        const int px = motion ? event.motion.x : event.button.x, py = motion ? event.motion.y : event.button.y;
        const int hit = (motion || button) ? DSP_MenuEntryAt(layout, px - corner.x, py - corner.y) : -1;
        const bool litable = hit >= 0 && (layout.entries[size_t(hit)].choosable || layout.entries[size_t(hit)].opens);
        _DSP_MenuEnd end = _DSP_MENU_BACK;
        if (motion) {
            if (hit != lit && hit >= 0)
                armed = true;
            lit = litable ? hit : -1;
        } else if (event.type == SDL_MOUSEBUTTONDOWN) {
            if (!button || !_DSP_InBox(box, px, py))
                return button && parentBox && _DSP_InBox(*parentBox, px, py) ? _DSP_MENU_BACK : _DSP_MENU_DISMISSED;
            armed = true;
            lit = litable ? hit : -1;
        } else if (event.type == SDL_MOUSEBUTTONUP && button && armed && litable) {
            end = take(hit);
        } else if (event.type == SDL_KEYDOWN) {
            switch (event.key.keysym.sym) {
            case SDLK_ESCAPE: return parentBox ? _DSP_MENU_BACK : _DSP_MENU_DISMISSED;
            case SDLK_LEFT:
                if (parentBox)
                    return _DSP_MENU_BACK;
                break;
            case SDLK_DOWN: lit = DSP_NextLit(layout, lit, 1); break;
            case SDLK_UP: lit = DSP_NextLit(layout, lit, -1); break;
            case SDLK_RIGHT:
                if (lit >= 0 && layout.entries[size_t(lit)].opens)
                    end = take(lit);
                break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER: end = take(lit); break;
            default: break;
            }
        }
        if (end != _DSP_MENU_BACK)
            return end;
    }
}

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
    // The release of the press that opened the menu must not choose the item it lands on.
    const _DSP_MenuEnd end = _DSP_TrackMenu(window, menu, corner, window->picture, nullptr, false, id);
    return end == _DSP_MENU_CHOSEN ? USR_SHOWN_CHOSEN : USR_SHOWN_DISMISSED;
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

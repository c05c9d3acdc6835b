// The SDL presenter: real windows for the visible top-level windows, their pictures, and the
// person's events turned into the platform's input messages.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/display/DSP_Display.h"
#include "platform/display/DSP_Draw.h"
#include "platform/display/sdl/DSP_SdlInternal.h"
#include "platform/user/USR_Dialog.h"
#include "platform/user/USR_Input.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Window.h"

// Pictures are shown at most this often while the queue is busy; always before a wait.
static const Uint32 _DSP_PresentInterval = 15;

DspState& DSP_SdlState()
{
    static DspState state;
    return state;
}

bool DSP_SdlBuilt() { return true; }

DspWindow* DSP_SdlWindowOf(HWND hwnd)
{
    for (auto& window : DSP_SdlState().windows)
        if (window.hwnd == hwnd)
            return &window;
    return nullptr;
}

DspWindow* DSP_SdlWindowById(Uint32 sdlId)
{
    for (auto& window : DSP_SdlState().windows)
        if (window.sdlId == sdlId)
            return &window;
    return nullptr;
}

// ---- showing ------------------------------------------------------------------------------------

void DSP_SdlShow(DspWindow& window, const GDI_Surface& picture)
{
    SDL_Surface* target = SDL_GetWindowSurface(window.window);
    if (!target)
        return;
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0x80, 0x80, 0x80));
    const int width = std::min(target->w, int(picture.width));
    const int height = std::min(target->h, int(picture.height));
    if (width > 0 && height > 0)
        SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGB888, picture.pixels.data(), int(picture.width) * 4,
                          target->format->format, target->pixels, target->pitch);
    SDL_UpdateWindowSurface(window.window);
}

struct _DSP_TopWalk {
    std::vector<HWND> tops;
};

static BOOL _DSP_CollectTop(HWND hwnd, LPARAM data)
{
    if (IsWindowVisible(hwnd) && !IsIconic(hwnd))
        reinterpret_cast<_DSP_TopWalk*>(data)->tops.push_back(hwnd);
    return TRUE;
}

// The title a real window shows: the window's own, else the program's name (a person needs
// something to tell the window by).
static std::string _DSP_Title(HWND hwnd)
{
    char title[256] = {};
    GetWindowTextA(hwnd, title, int(sizeof title));
    return title[0] ? std::string(title) : std::string(program_invocation_short_name);
}

// A sizing frame, or the program's own main window (a top-level window nobody owns that is no
// dialog), can be sized by the person; dialogs and owned windows keep their size.
static bool _DSP_Sizable(HWND hwnd)
{
    if (DWORD(GetWindowLongPtrA(hwnd, GWL_STYLE)) & WS_THICKFRAME)
        return true;
    char className[16] = {};
    GetClassNameA(hwnd, className, int(sizeof className));
    return !GetWindow(hwnd, GW_OWNER) && std::strcmp(className, "#32770") != 0;
}

// The screen point of a platform window's client area.
static POINT _DSP_ClientOrigin(HWND hwnd)
{
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    return origin;
}

// The platform window's client area goes to (x, y) on the screen, where the person sees it: the
// platform then sends the pointer to the window the person sees under it, also where windows
// overlap (a dialog over its owner).
static void _DSP_FollowRealWindow(DspWindow& window, int x, int y)
{
    window.origin = {x, y};
    const POINT now = _DSP_ClientOrigin(window.hwnd);
    if (now.x == x && now.y == y)
        return;
    RECT outer{};
    GetWindowRect(window.hwnd, &outer);
    SetWindowPos(window.hwnd, nullptr, outer.left + (x - now.x), outer.top + (y - now.y), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A platform window the program moved takes its real window along.
static void _DSP_FollowPlatformWindow(DspWindow& window)
{
    const POINT now = _DSP_ClientOrigin(window.hwnd);
    if (now.x == window.origin.x && now.y == window.origin.y)
        return;
    window.origin = now;
    SDL_SetWindowPosition(window.window, int(now.x), int(now.y));
}

static DspWindow* _DSP_MakeWindow(HWND hwnd)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (_DSP_Sizable(hwnd))
        flags |= SDL_WINDOW_RESIZABLE;
    const std::string title = _DSP_Title(hwnd);
    // The real window opens where the platform window is; a window manager may place it
    // elsewhere, and then the platform window follows.
    const POINT origin = _DSP_ClientOrigin(hwnd);
    SDL_Window* real = SDL_CreateWindow(title.c_str(), int(origin.x), int(origin.y), std::max(1, int(client.right)),
                                        std::max(1, int(client.bottom)), flags);
    if (!real)
        return nullptr;
    DspWindow window;
    window.hwnd = hwnd;
    window.window = real;
    window.sdlId = SDL_GetWindowID(real);
    window.title = title;
    int x = 0, y = 0;
    SDL_GetWindowPosition(real, &x, &y);
    _DSP_FollowRealWindow(window, x, y);
    DSP_SdlState().windows.push_back(std::move(window));
    return &DSP_SdlState().windows.back();
}

// Real windows whose platform window is gone or hidden close.
static void _DSP_DropStale(const std::vector<HWND>& tops)
{
    auto& windows = DSP_SdlState().windows;
    for (auto it = windows.begin(); it != windows.end();) {
        if (std::find(tops.begin(), tops.end(), it->hwnd) == tops.end()) {
            SDL_DestroyWindow(it->window);
            it = windows.erase(it);
        } else {
            ++it;
        }
    }
}

void DSP_SdlPresentAll()
{
    DspState& state = DSP_SdlState();
    _DSP_TopWalk walk;
    EnumWindows(&_DSP_CollectTop, reinterpret_cast<LPARAM>(&walk));
    _DSP_DropStale(walk.tops);
    for (HWND hwnd : walk.tops) {
        DspWindow* window = DSP_SdlWindowOf(hwnd);
        if (!window && !(window = _DSP_MakeWindow(hwnd)))
            continue;
        const std::string title = _DSP_Title(hwnd);
        if (window->title != title) {
            window->title = title;
            SDL_SetWindowTitle(window->window, title.c_str());
        }
        _DSP_FollowPlatformWindow(*window);
        if (USR_ComposeWindow(hwnd, window->picture) != 0)
            continue;
        DSP_DrawControlFaces(hwnd, window->picture);
        DSP_SdlShow(*window, window->picture);
    }
    DSP_SdlUpdateCursor();
    state.lastPresent = SDL_GetTicks();
}

// ---- events -------------------------------------------------------------------------------------

// The screen point of a point of a real window.
static bool _DSP_ScreenPoint(Uint32 sdlId, int x, int y, POINT* out)
{
    DspWindow* window = DSP_SdlWindowById(sdlId);
    if (!window || !IsWindow(window->hwnd))
        return false;
    *out = {x, y};
    return ClientToScreen(window->hwnd, out) != FALSE;
}

// The person sized the real window: the platform window's client area follows.
static void _DSP_Resized(Uint32 sdlId, int width, int height)
{
    DspWindow* window = DSP_SdlWindowById(sdlId);
    if (!window || width <= 0 || height <= 0)
        return;
    RECT client{};
    GetClientRect(window->hwnd, &client);
    if (client.right == width && client.bottom == height)
        return;
    RECT outer{0, 0, width, height};
    AdjustWindowRectEx(&outer, DWORD(GetWindowLongPtrA(window->hwnd, GWL_STYLE)), GetMenu(window->hwnd) != nullptr,
                       DWORD(GetWindowLongPtrA(window->hwnd, GWL_EXSTYLE)));
    SetWindowPos(window->hwnd, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateWindow(window->hwnd);
}

static bool _DSP_WindowEvent(const SDL_WindowEvent& event)
{
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        _DSP_Resized(event.windowID, event.data1, event.data2);
        return true;
    case SDL_WINDOWEVENT_MOVED:
        if (DspWindow* window = DSP_SdlWindowById(event.windowID))
            _DSP_FollowRealWindow(*window, event.data1, event.data2);
        return false;
    case SDL_WINDOWEVENT_CLOSE:
        // The person closed it from the real window's caption: the window hears the command the
        // caption's close box gives (its default procedure closes it), and a prompt running in
        // another window ends, as after a click on a caption button.
        if (DspWindow* window = DSP_SdlWindowById(event.windowID))
            return PostMessageA(window->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0) != FALSE;
        return false;
    case SDL_WINDOWEVENT_EXPOSED:
        DSP_SdlState().lastPresent = 0;
        return false;
    default:
        return false;
    }
}

static USR_Button _DSP_Button(Uint8 button)
{
    if (button == SDL_BUTTON_RIGHT)
        return USR_BUTTON_RIGHT;
    if (button == SDL_BUTTON_MIDDLE)
        return USR_BUTTON_MIDDLE;
    return USR_BUTTON_LEFT;
}

bool DSP_SdlHandleEvent(const SDL_Event& event)
{
    POINT at{};
    switch (event.type) {
    case SDL_QUIT: {
        // The person (or a signal) asks the program to end: every shown window is asked to close.
        bool posted = false;
        for (const auto& window : DSP_SdlState().windows)
            posted = PostMessageA(window.hwnd, WM_CLOSE, 0, 0) != FALSE || posted;
        return posted;
    }
    case SDL_WINDOWEVENT:
        return _DSP_WindowEvent(event.window);
    case SDL_MOUSEMOTION:
        if (!_DSP_ScreenPoint(event.motion.windowID, event.motion.x, event.motion.y, &at))
            return false;
        USR_InputMove(at.x, at.y);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.button > SDL_BUTTON_RIGHT ||
            !_DSP_ScreenPoint(event.button.windowID, event.button.x, event.button.y, &at))
            return false;
        USR_InputMove(at.x, at.y);
        USR_InputButton(_DSP_Button(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const int vk = DSP_SdlVirtualKey(event.key.keysym.sym);
        if (!vk)
            return false;
        USR_InputKey(vk, event.type == SDL_KEYDOWN);
        return true;
    }
    default:
        return false;
    }
}

// ---- the presenter's pump -----------------------------------------------------------------------

static bool _DSP_Pump(void*, int timeoutMs)
{
    DspState& state = DSP_SdlState();
    if (!state.open || state.inModal)
        return false;
    if (timeoutMs != 0 || SDL_GetTicks() - state.lastPresent >= _DSP_PresentInterval)
        DSP_SdlPresentAll();
    bool brought = false;
    SDL_Event event;
    if (timeoutMs != 0) {
        const int got = timeoutMs < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeoutMs);
        if (!got)
            return false;
        brought = DSP_SdlHandleEvent(event);
    }
    while (SDL_PollEvent(&event))
        brought = DSP_SdlHandleEvent(event) || brought;
    return brought;
}

// What was just drawn is shown at once (a video's frame), unless a menu or box of the presenter's
// own holds the screen: it shows the windows itself.
static void _DSP_PresentNow(void*)
{
    const DspState& state = DSP_SdlState();
    if (state.open && !state.inModal)
        DSP_SdlPresentAll();
}

// ---- opening the display -------------------------------------------------------------------------

static std::string& _DSP_Failure()
{
    static std::string reason;
    return reason;
}

// A driver that shows a person something: an off-screen or dummy driver would take the windows
// and show them nowhere, and the program would wait for a person who sees nothing.
static bool _DSP_RealDriver(const char* name)
{
    return name && (std::strcmp(name, "x11") == 0 || std::strcmp(name, "wayland") == 0);
}

// Nothing else of the program uses SDL: what it set up besides video (its bus connection for
// input methods) goes too.
static void _DSP_QuitIfUnused()
{
    if (SDL_WasInit(0) == 0)
        SDL_Quit();
}

static bool _DSP_OpenVideo()
{
    std::string& reason = _DSP_Failure();
    reason.clear();
    if (!DSP_DisplayNamed()) {
        reason = "no display is named (DISPLAY or WAYLAND_DISPLAY)";
        return false;
    }
    if (!DSP_SdlLibrary().loaded) {
        reason = "SDL2 cannot be loaded: " + DSP_SdlLibrary().failure;
        return false;
    }
    // The click that activates a window reaches it, as on the platform.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Pictures go to the display as they are (shared memory images): no graphics driver is loaded.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A drawing on the screen is no film: the screen saver may come as it would.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Only the drivers of the displays the environment names are tried (unless the person names
    // another one), so that a display that does not answer fails here instead of falling through
    // to one that shows nothing.
    const char* waylandName = std::getenv("WAYLAND_DISPLAY");
    const char* x11Name = std::getenv("DISPLAY");
    std::string drivers;
    if (x11Name && *x11Name) drivers = "x11";
    if (waylandName && *waylandName) drivers += drivers.empty() ? "wayland" : ",wayland";
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        const char* named = x11Name && *x11Name ? x11Name : waylandName;
        reason = "cannot open the display '" + std::string(named) + "': " + SDL_GetError();
        _DSP_QuitIfUnused();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!_DSP_RealDriver(driver)) {
        reason = std::string("the display did not answer: only the '") + (driver ? driver : "?") +
                 "' video driver started, which shows nothing";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        _DSP_QuitIfUnused();
        return false;
    }
    return true;
}

// ---- the module's interface ---------------------------------------------------------------------

const char* DSP_FailureReason() { return _DSP_Failure().c_str(); }

int DSP_Open(DSP_Kind kind)
{
    DspState& state = DSP_SdlState();
    if (kind == DSP_HEADLESS) {
        DSP_Close();
        return DSP_OK;
    }
    if (state.open)
        return DSP_OK;
    if (!_DSP_OpenVideo())
        return DSP_FAILED;
    // The platform's screen is at least the display, so that the pointer reaches every window.
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(0, &bounds) == 0) {
        USR_SetSystemMetric(SM_CXSCREEN, std::max(GetSystemMetrics(SM_CXSCREEN), bounds.w));
        USR_SetSystemMetric(SM_CYSCREEN, std::max(GetSystemMetrics(SM_CYSCREEN), bounds.h));
    }
    state.open = true;
    state.presenter = {&_DSP_Pump, &DSP_SdlTrackPopupMenu, &DSP_SdlMessageBox, nullptr, &_DSP_PresentNow};
    USR_SetPresenter(&state.presenter);
    return DSP_OK;
}

DSP_Kind DSP_Current() { return DSP_SdlState().open ? DSP_SDL : DSP_HEADLESS; }

void DSP_Close()
{
    DspState& state = DSP_SdlState();
    if (!state.open)
        return;
    if (USR_GetPresenter() == &state.presenter)
        USR_SetPresenter(nullptr);
    for (auto& window : state.windows)
        SDL_DestroyWindow(window.window);
    state.windows.clear();
    DSP_SdlFreeCursors();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    _DSP_QuitIfUnused();
    state.open = false;
}

int DSP_Present()
{
    if (!DSP_SdlState().open)
        return DSP_FAILED;
    DSP_SdlPresentAll();
    return DSP_OK;
}

int DSP_PumpEvents(int timeoutMs)
{
    DspState& state = DSP_SdlState();
    if (!state.open)
        return 0;
    DSP_SdlPresentAll();
    int taken = 0;
    SDL_Event event;
    if (timeoutMs != 0) {
        const int got = timeoutMs < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeoutMs);
        if (!got)
            return 0;
        DSP_SdlHandleEvent(event);
        ++taken;
    }
    while (SDL_PollEvent(&event)) {
        DSP_SdlHandleEvent(event);
        ++taken;
    }
    return taken;
}

int DSP_Snapshot(HWND top, GDI_Surface& out)
{
    DspWindow* window = DSP_SdlState().open ? DSP_SdlWindowOf(top) : nullptr;
    SDL_Surface* shown = window ? SDL_GetWindowSurface(window->window) : nullptr;
    if (!shown || GDI_InitSurface(out, shown->w, shown->h, GDI_DEVICE_TRUECOLOUR, 0) != 0)
        return DSP_FAILED;
    SDL_ConvertPixels(shown->w, shown->h, shown->format->format, shown->pixels, shown->pitch, SDL_PIXELFORMAT_RGB888,
                      out.pixels.data(), shown->w * 4);
    for (auto& pixel : out.pixels)
        pixel &= 0x00FFFFFFu;
    return DSP_OK;
}

// The window-management hook slots, tool buttons, text preferences and window-system hooks.
#include "zc/windowhooks/ZC_WindowHooks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "did/didw/DIDW_Driver.h"
#include "did/didw/DIDW_Event.h"
#include "did/draw/DID_Device.h"
#include "did/draw/DID_Records.h"
#include "did/draw/DID_Transform.h"
#include "menulang/ZC_MenuBuiltins.h"
#include "menulang/ZC_MenuRecords.h"
#include "platform/gdi/GDI_Gdi.h"
#include "platform/kernel/KRN_System.h"
#include "platform/user/USR_Dialog.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Window.h"
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/ZI_Transform.h"
#include "zc/common/ZC_Dialogs.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/menus/ZC_MenuConfig.h"
#include "zc/menus/ZC_MenuSensitivity.h"
#include "zc/menus/ZC_Menus.h"
#include "zc/prompt/ZC_Prompt.h"
#include "zc/redline/ZC_Redline.h"
#include "zc/rubber/ZC_Rubber.h"
#include "zc/state/ZC_Globals.h"
#include "zc/views/ZC_Views.h"
#include "zc/window/ZC_Window.h"

namespace {

constexpr int kMenuBarMetric = 15;   // the height of a menu bar
// Same word as kOptionMenuBar below. PlaceRuntimeWindow reads it under this name to leave room for
// the bar, and WSHook_CreateTopWindow reads the other to build it, so the two must stay equal.
constexpr int kMenuBarOption = 2;    // the window options' word: 1 with a menu bar
constexpr UINT kShowWindowFlag = 0x40;

// The module's state: the window raised on the next activation and the tool button held down.
struct WindowHooksState {
    // While this names a live window, ZC_RaiseWindowHook raises it whatever window it was asked
    // for. Raising does not clear it.
    HWND raiseTarget = nullptr;
    // 0 when no button is held. This and pressedCanvas are set and cleared together.
    int pressedTool = 0;
    HWND pressedCanvas = nullptr;
};
// One instance for the whole program, so at most one tool button counts as held across all
// windows.
WindowHooksState g_windowHooks;

constexpr int32_t kDefaultLayout[6] = {50, 100, 20, 50, 100, 20};

// Words of the window options.
constexpr int kOptionIconify = 0;
// Copied to the window state's scrollMode, where 2 makes ZC_UpdateScrollBarsHook show and hide the
// bars as the view changes.
constexpr int kOptionScrollBars = 1;
constexpr int kOptionMenuBar = 2;
// Size and position words may be left unset: ZC_TopWindowGeometry replaces a size below 1 and a
// negative position with values taken from the screen.
constexpr int kOptionWidth = 5;
constexpr int kOptionHeight = 6;
constexpr int kOptionX = 7;
constexpr int kOptionY = 8;
constexpr int kOptionKind = 10;
// -1 in a word means nothing was asked for. One word that differs is enough for
// WSHook_CreateTopWindow to place the frame through PlaceRuntimeWindow, which reads the same words
// by number.
constexpr int kOptionCanvasFirst = 12;   // canvas x, y, width and height
constexpr int kOptionCanvasLast = 15;
constexpr int kScrollOnDemand = 2;
constexpr float kTopWindowViewWidth = 1000.0f;
constexpr uint32_t kMotionEvents = 1u << EVS_MOTION;

// Null covers a window without data, one without a host and a host whose handle has died, so
// callers need a single test before they touch the frame.
HWND _ZC_Host(ZI_Window* window) {
    RuntimeWindowData* data = ZC_GetWindowData(window);
    return data && data->hostWindow && IsWindow(data->hostWindow) ? data->hostWindow : nullptr;
}

// The answer tells whether there was a host to act on. ShowWindow's own result is the earlier
// visibility, not success, so it is dropped.
int _ZC_ShowHost(ZI_Window* window, int command) {
    HWND host = _ZC_Host(window);
    if (!host) return 0;
    ShowWindow(host, command);
    return 1;
}

}  // namespace

// ---- formulas ----

int ZC_RoundPixel(float value) {
    // A view fitted to wild extents can put a point at any distance, or at no number at all: it is
    // held where a pixel coordinate, and a pixel more, stays an int.
    const double v = value;
    // Tested before the clamp, because every comparison with a NaN is false: it would pass through
    // std::clamp, and converting it to int is undefined.
    if (std::isnan(v)) return 0;
    const double held = std::clamp(v, -ZC_PIXEL_LIMIT, ZC_PIXEL_LIMIT);
    // Halves go toward zero on both sides: 2.5 gives ceil(2.0) = 2 and -2.5 gives floor(-2.0) =
    // -2, while 2.6 gives ceil(2.1) = 3.
    return static_cast<int>(held >= 0.0 ? std::ceil(held - 0.5) : std::floor(held + 0.5));
}

// Drops the fraction toward zero, so 2.9 gives 2 and -2.9 gives -2, with the same limits and NaN
// answer as ZC_RoundPixel.
int ZC_TruncatePixel(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::clamp(value, -ZC_PIXEL_LIMIT, ZC_PIXEL_LIMIT));
}

// Turns the view's distance from the centre of the fitted drawing into a bar position from 0 to
// 100, with 50 as the middle. With a fit width of 200 one percent is 2 units, so an offset of 20
// gives d = 10 and position 40, and an offset of -20 gives 60.
int ZC_ScrollPosition(float offset, float fitWidth) {
    // An empty drawing has no width to scroll over: the bar stays centred.
    const float percent = fitWidth / 100.0f;
    const int d = percent != 0.0f ? ZC_RoundPixel(offset / percent) : 0;
    // A view panned far outside the drawing would leave the bar's range, so the position stops at
    // the nearer end.
    return std::clamp(50 - d, 0, 100);
}

// Answers 1 to 50. A view as wide as the drawing keeps thumb at 100 and gives 50. A view of 50
// over a fit width of 200 is 25 percent, halved in integers to 12 and then to 6.
int ZC_ScrollThumbSize(float viewWidth, float fitWidth) {
    int thumb = 100;
    // The small margin lets a view that differs from the fit only by float rounding count as
    // showing the whole width.
    if (fitWidth > 0.0f && viewWidth < fitWidth - 0.001f) {
        // Widths of no size or no number give the smallest thumb rather than an undefined one.
        const float percent = viewWidth / fitWidth * 100.0f;
        thumb = std::max(1, static_cast<int>(std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f)) / 2);
    }
    // The lower bound matters for a deep zoom: a thumb of 1 would otherwise become 0.5 and
    // truncate to 0.
    return static_cast<int>(std::max(1.0, thumb / 2.0));
}

// Fills in and corrects the four values in place; the order is defaults, then size limits, then
// position. On a 1024 by 768 screen with nothing given it yields x 256, y 128, width 532 and
// height 512.
void ZC_TopWindowGeometry(int screenWidth, int screenHeight, int32_t* x, int32_t* y, int32_t* width,
                          int32_t* height) {
    if (*x < 0) *x = screenWidth / 4;
    if (*y < 0) *y = screenHeight / 6;
    if (*width < 1) *width = screenWidth / 2 + 20;
    if (*height < 1) *height = 2 * screenHeight / 3;
    *width = std::min(*width, screenWidth);
    *height = std::min(*height, screenHeight);
    // The size has already been cut to the screen, so moving to 0 is enough to make the window
    // fit. On a screen 1024 wide, x 600 with width 532 ends at 1132 and so becomes x 0.
    if (*x + *width > screenWidth) *x = 0;
    if (*y + *height > screenHeight) *y = 0;
}

// ---- window slots ----

int ZC_DestroyWindowHook(ZI_Window* window) {
    RuntimeWindowData* data = ZC_GetWindowData(window);
    if (!data) return 0;
    // A window that is not top-level keeps its host, menus and records here; its topLevel value is
    // passed back as the answer.
    if (data->topLevel != 1) return data->topLevel;
    WindowState* state = ZC_GetWindowState(window);
    if (state->menuDefinition && data->menuHandle) {
        DestroyMenu(data->menuHandle);
        data->menuHandle = nullptr;
    }
    // Copied out first, because data is not to be read once the window state has been destroyed.
    HWND host = data->hostWindow;
    // Has to come before the state is destroyed: it finds the tool bar and status bar through the
    // runtime data of the window tied to this host.
    DestroyRuntimeChildWindows(host);
    // The window state frees the hotspot tracking record through its releaser.
    ZC_DestroyWindowState(window);
    // The send returns only after the host's window procedure has handled the message, and that
    // result becomes the hook's answer. The handle is tested again after the teardown, and a host
    // that is gone gives 0.
    return host && IsWindow(host) ? static_cast<int>(SendMessageA(host, WM_DESTROY, 0, 0)) : 0;
}

// Marks part of the canvas for repainting, given two world corners. If either corner is null the
// whole client area is marked. Nothing is drawn here.
int ZC_InvalidateWorldRectHook(ZI_Window* window, int erase, const DidPair* minimum, const DidPair* maximum) {
    RuntimeWindowData* data = ZC_GetWindowData(window);
    if (!data || !data->canvas || !IsWindow(data->canvas)) return 0;
    RECT area{};
    if (minimum && maximum) {
        DidPair low, high;
        ZI_WorldToDevicePoint(window, &low, *minimum);
        ZI_WorldToDevicePoint(window, &high, *maximum);
        // World y grows upward and device y downward, so the top edge comes from the high corner
        // and the bottom edge from the low one.
        area.left = ZC_RoundPixel(low.x);
        area.top = ZC_RoundPixel(high.y);
        // Windows leaves the right and bottom edges out of an update rectangle. For corners at
        // pixels 10 and 20 the right edge must be 21, or column 20 would stay stale.
        area.right = ZC_RoundPixel(high.x) + 1;
        area.bottom = ZC_RoundPixel(low.y) + 1;
    } else {
        GetClientRect(data->canvas, &area);
    }
    InvalidateRect(data->canvas, &area, erase ? TRUE : FALSE);
    // Hotspot clicks wait for the paint that shows what they would hit.
    data->painted = 0;
    return 1;
}

int ZC_SetWindowTitleHook(ZI_Window* window, const char* text) {
    HWND host = _ZC_Host(window);
    if (!host || !text) return 0;
    SetWindowTextA(host, text);
    return 1;
}

int ZC_MoveWindowHook(ZI_Window* window, int x, int y) {
    HWND host = _ZC_Host(window);
    RECT rect{};
    if (!host || !GetWindowRect(host, &rect)) return 0;
    MoveWindow(host, x, y, rect.right - rect.left + 1, rect.bottom - rect.top + 1, TRUE);
    return 1;
}

// With inner equal to 1 the size asked for is the canvas's and the frame is grown to match;
// otherwise it is the outer size of the host. The top left corner stays where it is.
int ZC_ResizeWindowHook(ZI_Window* window, int width, int height, int inner) {
    HWND host = _ZC_Host(window);
    RECT rect{};
    if (!host || !GetWindowRect(host, &rect)) return 0;
    POINT corner{rect.left, rect.top};
    // GetWindowRect answers in screen coordinates, but MoveWindow places a child relative to its
    // parent's client area. Without the conversion a child host would jump by the parent's screen
    // position.
    if (HWND parent = GetParent(host)) ScreenToClient(parent, &corner);
    if (inner == 1) {
        int32_t pixelWidth = 0, pixelHeight = 0;
        ZC_GetWindowPixelSize(window, &pixelWidth, &pixelHeight);
        // Adds what the frame takes beyond the canvas. With a host 820 by 640 around a canvas of
        // 800 by 560, asking for 400 by 300 gives a host of 420 by 380.
        width += (rect.right - rect.left) - pixelWidth;
        height += (rect.bottom - rect.top) - pixelHeight;
    }
    MoveWindow(host, corner.x, corner.y, width, height, TRUE);
    return 1;
}

// Uses the same command as ZC_UniconifyWindowHook, so showing a minimised window also brings it
// back to its normal size.
int ZC_ShowWindowHook(ZI_Window* window) { return _ZC_ShowHost(window, SW_RESTORE); }
int ZC_HideWindowHook(ZI_Window* window) { return _ZC_ShowHost(window, SW_HIDE); }
int ZC_IconifyWindowHook(ZI_Window* window) { return _ZC_ShowHost(window, 6); }
int ZC_UniconifyWindowHook(ZI_Window* window) { return _ZC_ShowHost(window, SW_RESTORE); }

int ZC_RaiseWindowHook(ZI_Window* window) {
    // The target set by WSHook_SetRaiseTarget goes first, and only its stacking order changes.
    // Without a live target, the window's own host is sent the raise message and its answer is
    // returned.
    if (g_windowHooks.raiseTarget && IsWindow(g_windowHooks.raiseTarget))
        return SetWindowPos(g_windowHooks.raiseTarget, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE) ? 1 : 0;
    HWND host = _ZC_Host(window);
    return host ? static_cast<int>(SendMessageA(host, ZC_MSG_RAISE_WINDOW, 0, 0)) : 0;
}

int ZC_IsTopLevelWindowHook(ZI_Window* window) {
    RuntimeWindowData* data = ZC_GetWindowData(window);
    return data && data->topLevel == 1 ? 1 : 0;
}

int ZC_OpenTopWindowHook(const char* name, const char*, ZI_Window** window, const WindowOptions* options) {
    HWND parent = ZC_GetParentWindow();
    if (!parent || !IsWindow(parent) || !options) return 0;
    // The request lives on this stack frame. That is enough because SendMessageA does not return
    // before the parent has dealt with it.
    OpenTopWindowRequest request;
    // The host names the window as asked: "targetwindow" and the queries find it by that name.
    request.name = name;
    request.options = options;
    // The geometry is worked out on these copies, so the caller's options keep the values they
    // came with.
    request.x = options->values[kOptionX];
    request.y = options->values[kOptionY];
    request.width = options->values[kOptionWidth];
    request.height = options->values[kOptionHeight];
    ZC_TopWindowGeometry(GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN), &request.x, &request.y,
                         &request.width, &request.height);
    SendMessageA(parent, ZC_MSG_OPEN_TOP_WINDOW, 1, reinterpret_cast<LPARAM>(&request));
    // The new window is learned from the current window and not from the message's result, so
    // opening one must leave it current.
    ZI_Window* current = nullptr;
    ZC_GetCurrentWindow(&current, nullptr);
    if (window) *window = current;
    return current ? 1 : 0;
}

intptr_t ZC_GetHostWindowIdHook(WindowState*) { return 0; }

// Builds the drawing device and, for a live canvas, its event source. Both are stored in the state
// only after every step that can fail has succeeded. Without a live canvas the device is still
// made, but has no event source.
int ZC_CreateWindowDevice(WindowState* state, RuntimeWindowData* data) {
    if (!state || !data) return 0;
    DidDevice* device = nullptr;
    if (DID_CreateDevice(&device) != 1 || !device) return 0;
    if (data->canvas && IsWindow(data->canvas)) {
        HDC dc = GetDC(data->canvas);
        const COLORREF background = dc ? GetBkColor(dc) : RGB(255, 255, 255);
        const bool opened = dc && DIDW_Open(device, data->canvas, dc, background, 0, ZC_GetMaxColors()) == 1;
        // Given back whether or not the device opened, since a DC from GetDC must be released on
        // every path.
        if (dc) ReleaseDC(data->canvas, dc);
        EventSource* source = nullptr;
        if (!opened || EVS_NewWindowSource(data->canvas, &source) != EVS_OK || !source) {
            // Nothing has been stored in the state yet, so destroying the device here leaves the
            // state as it was before the call.
            DID_DestroyDevice(device);
            return 0;
        }
        // While the pointer moves over the canvas the cursor follows the prompt's kind.
        EVS_AddCallback(source, kMotionEvents, ZC_CursorFollowUp, state);
        state->eventSource = source;
    }
    state->device = device;
    if (data->topLevel == 1) {
        DID_SetBackground(device, 255, 255, 255, 0);
        DID_Erase(device);
    }
    data->instance = GetModuleInstance();
    // An identifier already set is kept; only a missing one is read from the host's window
    // property.
    if (data->hostWindow && !data->windowId) data->windowId = GetWindowIdProperty(data->hostWindow);
    std::copy(std::begin(kDefaultLayout), std::end(kDefaultLayout), data->layout);
    return 1;
}

// Undoes ZC_CreateWindowDevice and frees the bitmap and menus kept in the runtime data. Each
// pointer is cleared once its object has been released, so a second call does not free it twice.
int ZC_DestroyWindowDevice(WindowState* state) {
    if (!state) return 0;
    // Closed before the device goes, because its motion callback was registered with this state as
    // its data.
    if (state->eventSource) EVS_CloseWindowSource(state->eventSource);
    state->eventSource = nullptr;
    if (state->device) DID_DestroyDevice(state->device);
    state->device = nullptr;
    AppHook_DestroyMagnifierDevice(state);
    if (RuntimeWindowData* data = state->windowData) {
        if (data->magnifierBitmap) DeleteObject(static_cast<HGDIOBJ>(data->magnifierBitmap));
        data->magnifierBitmap = nullptr;
        if (data->popupMenu) DestroyMenu(data->popupMenu);
        data->popupMenu = nullptr;
        // Windows destroys a menu together with the window it is attached to, so the bar may
        // already be gone; IsMenu keeps it from being destroyed again.
        if (data->menuBar && IsMenu(data->menuBar)) DestroyMenu(data->menuBar);
        data->menuBar = nullptr;
    }
    return 1;
}

// Enables or greys one menu entry and the tool button tied to it. An entry with no menu of its own
// changes just its button, which is how the entries made by ZC_BuildToolBar work.
int ZC_EnableMenuItemHook(ZI_Window*, void* entry, int enabled) {
    auto* link = static_cast<MenuEntryLink*>(entry);
    if (!link) return 0;
    const UINT state = enabled ? MF_ENABLED : MF_GRAYED;
    // A pulldown is addressed by its position in the parent menu, an ordinary item by its command
    // identifier.
    if (link->kind == MENU_ENTRY_PULLDOWN && link->parentMenu)
        EnableMenuItem(link->parentMenu, static_cast<UINT>(link->position), MF_BYPOSITION | state);
    else if (link->menu)
        EnableMenuItem(link->menu, static_cast<UINT>(link->itemId), MF_BYCOMMAND | state);
    if (link->toolId != -1 && link->owner) ZC_EnableToolButton(link->owner, link->toolId, enabled ? 1 : 0);
    // Windows does not repaint the bar when one of its pulldowns changes, so it is redrawn here;
    // items inside a pulldown are drawn when it opens.
    if (link->kind == MENU_ENTRY_PULLDOWN && link->owner) DrawMenuBar(link->owner);
    return 1;
}

int ZC_RefreshMenusHook(ZI_Window* window) { return ZC_UpdateMenuSensitivity(window); }

// Works on one bar per call, the horizontal one when horizontalFlag is 1 and the vertical one
// otherwise. It compares the view with the box that fits the whole drawing, then sets the bar and
// records its position and thumb size.
int ZC_UpdateScrollBarsHook(ZI_Window* window, int horizontalFlag, int keep) {
    WindowState* state = ZC_GetWindowState(window);
    RuntimeWindowData* data = ZC_GetWindowData(window);
    ZI_WindowProperties* view = nullptr;
    const uint32_t mask = ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE;
    DidPair minimum, maximum;
    if (!state || !data || !data->canvas || ZI_GetWindowExtent(window, &minimum, &maximum) != ZI_OK ||
        ZI_GetWindowProperties(window, &view, mask) != ZI_OK || !view)
        return 0;
    // The values are copied out because view is freed on the next line, with the same mask it was
    // fetched with.
    const float viewWidth = view->viewWidth, cx = view->viewCentreX, cy = view->viewCentreY;
    ZI_FreeWindowProperties(view, mask);
    float fitWidth = 0.0f, fitX = 0.0f, fitY = 0.0f;
    ZC_ComputeZoomBox(window, minimum.x, minimum.y, maximum.x, maximum.y, &fitWidth, &fitX, &fitY);
    const bool horizontal = horizontalFlag == 1;
    const int bar = horizontal ? SB_HORZ : SB_VERT;
    const int index = horizontal ? 0 : 1;
    // The signs differ because bars count rightward and downward while world y grows upward. With
    // a fit width of 200 and a fit centre of 100, a view centre of 120 gives 60 horizontally and
    // 40 vertically.
    const int position = ZC_ScrollPosition(horizontal ? fitX - cx : cy - fitY, fitWidth);
    if (state->scrollMode == 2) {
        int32_t pixelWidth = 0, pixelHeight = 0;
        ZC_GetWindowPixelSize(window, &pixelWidth, &pixelHeight);
        // Only the view's width is stored, so its height follows from the canvas proportions: a
        // view width of 100 on 800 by 400 pixels is 50 high, half of it 25. Until the pixel width
        // is known the view is taken as square.
        const float half = horizontal ? viewWidth / 2.0f
                                      : (pixelWidth > 0 ? viewWidth * pixelHeight / pixelWidth : viewWidth) / 2.0f;
        const float centre = horizontal ? cx : cy;
        // The bar is needed only while some of the drawing lies outside the view along this axis.
        const bool covers = horizontal ? centre - half <= minimum.x && centre + half >= maximum.x
                                       : centre - half <= minimum.y && centre + half >= maximum.y;
        int32_t& shown = horizontal ? state->horizontalBarShown : state->verticalBarShown;
        // The bar is switched only when its state changes, as showing or hiding it alters the
        // canvas's client area. The remembered flag must therefore match what is on the screen.
        if (shown != (covers ? 0 : 1)) {
            shown = covers ? 0 : 1;
            ShowScrollBar(data->canvas, bar, covers ? FALSE : TRUE);
        }
    }
    // Puts back the recorded position and leaves the record alone, even if the view would now give
    // another one.
    if (keep == 1) {
        SetScrollPos(data->canvas, bar, data->scrollPosition[index], TRUE);
        return 1;
    }
    SetScrollPos(data->canvas, bar, position, TRUE);
    data->scrollPosition[index] = position;
    // Kept in the runtime data only; this function does not pass the thumb size to the bar.
    data->scrollThumb[index] = ZC_ScrollThumbSize(viewWidth, fitWidth);
    return 1;
}

// The three ruler hooks do nothing and answer 0, so rulers always read as not shown.
int ZC_ShowRulersHook(ZI_Window*, int) { return 0; }
int ZC_RefreshRulersHook(ZI_Window*) { return 0; }
int ZC_RulersShownHook(ZI_Window*) { return 0; }

int ZC_GetRedlineAuthorHook(std::string* author) {
    if (!author) return 0;
    char buffer[131] = {};
    // One less than the buffer, so the last byte stays zero. A failed call or an empty name yields
    // "(NONE)", and the answer is still 1.
    DWORD size = 130;
    *author = GetUserNameA(buffer, &size) && buffer[0] ? buffer : "(NONE)";
    return 1;
}

int ZC_NoOperationHook() { return 0; }

// Writes the window-management slots of the hook table. Slots not named here keep what they hold.
void ZC_FillWindowHooks() {
    AppHooks& h = *ZC_GetAppHooks();
    h.DestroyWindow = ZC_DestroyWindowHook;
    h.InvalidateWorldRect = ZC_InvalidateWorldRectHook;
    h.SetWindowTitle = ZC_SetWindowTitleHook;
    h.MoveWindow = ZC_MoveWindowHook;
    h.ResizeWindow = ZC_ResizeWindowHook;
    h.ShowWindow = ZC_ShowWindowHook;
    h.HideWindow = ZC_HideWindowHook;
    h.IconifyWindow = ZC_IconifyWindowHook;
    h.UniconifyWindow = ZC_UniconifyWindowHook;
    h.RaiseWindow = ZC_RaiseWindowHook;
    h.IsTopLevelWindow = ZC_IsTopLevelWindowHook;
    h.OpenTopWindow = ZC_OpenTopWindowHook;
    h.GetHostWindowId = ZC_GetHostWindowIdHook;
    h.CreateWindowDevice = ZC_CreateWindowDevice;
    h.DestroyWindowDevice = ZC_DestroyWindowDevice;
    h.EnableMenuItem = ZC_EnableMenuItemHook;
    h.RefreshMenus = ZC_RefreshMenusHook;
    h.UpdateScrollBars = ZC_UpdateScrollBarsHook;
    h.ShowRulers = ZC_ShowRulersHook;
    h.RefreshRulers = ZC_RefreshRulersHook;
    h.RulersShown = ZC_RulersShownHook;
    h.GetRedlineAuthor = ZC_GetRedlineAuthorHook;
    h.NoOperation = ZC_NoOperationHook;
}

// ---- tool buttons, status texts and preferences ----

int ZC_PressToolButton(HWND canvas, int identifier) {
    // Identifier 0 asks for the held button to be released; any other value presses that button
    // and records it with its canvas. The message carries the button as its first word and 1 for
    // down or 0 for up as its second.
    if (identifier != 0) {
        if (g_windowHooks.pressedTool != 0) SendMessageA(canvas, ZC_MSG_PRESS_TOOL, static_cast<WPARAM>(g_windowHooks.pressedTool), 0);
        SendMessageA(canvas, ZC_MSG_PRESS_TOOL, static_cast<WPARAM>(identifier), 1);
        g_windowHooks.pressedTool = identifier;
        g_windowHooks.pressedCanvas = canvas;
        return 1;
    }
    // The release goes to the canvas that showed the press, never to every window.
    if (g_windowHooks.pressedTool != 0) {
        // If the canvas that showed the press has been destroyed, the one passed in gets the
        // release.
        HWND target = g_windowHooks.pressedCanvas && IsWindow(g_windowHooks.pressedCanvas) ? g_windowHooks.pressedCanvas : canvas;
        if (target) SendMessageA(target, ZC_MSG_PRESS_TOOL, static_cast<WPARAM>(g_windowHooks.pressedTool), 0);
    }
    g_windowHooks.pressedTool = 0;
    g_windowHooks.pressedCanvas = nullptr;
    return 1;
}

int ZC_EnableToolButton(HWND owner, int identifier, int enabled) {
    if (identifier == -1 || !owner) return 0;
    SendMessageA(owner, ZC_MSG_ENABLE_TOOL, static_cast<WPARAM>(identifier), enabled ? 1 : 0);
    return 1;
}

// The send is synchronous, so for the send itself the text need only live until the call returns.
LRESULT ZC_SendStatusText(HWND window, WPARAM word, const char* text) {
    if (!window) return 0;
    return SendMessageA(window, ZC_MSG_STATUS_TEXT, word, reinterpret_cast<LPARAM>(text));
}

// Takes the line thickness in texts[0] and the character height in texts[1]. The two are judged
// separately: a good height is applied even if the thickness is refused, and the answer is 1 only
// when both are accepted.
int CheckTextPreferences(const char* const* texts) {
    if (!texts || !texts[0] || !texts[1]) return 0;
    // Text that is not a number comes back from strtod as 0, which lies below both ranges and so
    // ends in the error message.
    const double thickness = std::strtod(texts[0], nullptr);
    const double height = std::strtod(texts[1], nullptr);
    int accepted = 1;
    if (height >= 0.0001 && height <= 10000.0) {
        TextAttributes text{};
        text.characterHeight = static_cast<float>(height);
        ZI_SetTextAttributes(nullptr, &text, 2);
    } else {
        ZC_MessageBox(nullptr, "Height out of range, ignored", "Error", ZC_ICON_ERROR);
        accepted = 0;
    }
    if (thickness >= 0.00001 && thickness <= 100.0) {
        LineAttributes line{};
        line.lineWidth = static_cast<float>(thickness);
        ZI_SetLineAttributes(nullptr, &line, 2);
    } else {
        ZC_MessageBox(nullptr, "Thickness out of range, ignored", "Error", ZC_ICON_ERROR);
        accepted = 0;
    }
    return accepted;
}

BOOL SumChildHeights(HWND child, LPARAM total) {
    RECT rect{};
    char className[33] = {};
    GetWindowRect(child, &rect);
    GetClassNameA(child, className, 32);
    if (total && std::strcmp(className, ZC_CANVAS_CLASS) != 0)
        *reinterpret_cast<int32_t*>(total) += rect.bottom - rect.top;
    return TRUE;
}

// ---- window-system hooks ----

int WSHook_SetRaiseTarget(HWND handle) {
    g_windowHooks.raiseTarget = handle;
    return 1;
}

// Makes a bare toolkit window, ties it to the handle and makes it the control window. The runtime
// records are not made here but in WSHook_MakeRuntimeWindow or WSHook_CreateTopWindow.
ZI_Window* WSHook_NewToolkitWindow(HWND handle) {
    ZI_Window* window = nullptr;
    if (!handle || ZI_NewWindow(&window) != ZI_OK || !window) return nullptr;
    SetWindowIdProperty(handle, window);
    ZC_SetControlWindow(window);
    return window;
}

int WSHook_ShowMenuBar(ZI_Window* window) {
    RuntimeWindowData* data = ZC_GetWindowData(window);
    if (!ZC_IsTopLevelWindowHook(window) || !data || !data->hostWindow) return 0;
    // A null menuBar takes the present menu off the host. SetMenu does not destroy the menu it
    // replaces.
    SetMenu(data->hostWindow, data->menuBar);
    DrawMenuBar(data->hostWindow);
    return 1;
}

// The window's records for the host and canvas: those it has, or a new WindowState with its device.
static WindowState* _ZC_RuntimeRecords(ZI_Window* window, HWND host, HWND canvas, int topLevel) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state) {
        auto* data = new RuntimeWindowData();
        data->hostWindow = host;
        // A host without a separate canvas is drawn on directly.
        data->canvas = canvas ? canvas : host;
        data->windowId = window;
        data->topLevel = topLevel;
        if (ZC_NewWindowState(window, data) != 1) {
            // Until ZC_NewWindowState answers 1 the data still belongs to this function and must
            // be freed here.
            delete data;
            return nullptr;
        }
        state = ZC_GetWindowState(window);
    }
    if (!state->windowData) return nullptr;
    RuntimeWindowData* data = state->windowData;
    // Set for a window that already had records too, so one given a new host follows it. This
    // comes before the device is made, as ZC_CreateWindowDevice opens on data->canvas and looks at
    // topLevel.
    data->hostWindow = host;
    data->canvas = canvas ? canvas : host;
    data->windowId = window;
    data->topLevel = topLevel;
    if (!state->device) AppHook_CreateWindowDevice(state, data);
    ZC_GiveLocatorHolder(window);
    return state;
}

// The window's definition replaced by the one of its mode (the entries of the old one go back).
static MenuDefinition* _ZC_LoadDefinition(WindowState* state, int redline) {
    if (state->menuDefinition) ZC_FreeMenuDefinition(state->menuDefinition, [](int isMenu, MenuEntryLink** entry, void* data) {
            FreeMenuEntry(isMenu, entry, data);
        }, nullptr);
    // Stored even when loading fails, so the state never keeps a pointer to the definition just
    // freed.
    state->menuDefinition = LoadMenuBarConfig(redline ? MENU_MODE_REDLINE : MENU_MODE_RUNTIME);
    return state->menuDefinition;
}

// Turns an existing host into a runtime window that is not top-level and hands back its menu bar,
// null when no definition could be loaded. The records must exist before the definition is loaded,
// because it is stored in the state.
HMENU WSHook_MakeRuntimeWindow(const MakeRuntimeWindowRequest* request) {
    if (!request || !request->window || !request->host || !IsWindow(request->host)) return nullptr;
    ZI_Window* window = request->window;
    WindowState* state = _ZC_RuntimeRecords(window, request->host, request->canvas, 0);
    if (!state) return nullptr;
    RuntimeWindowData* data = state->windowData;
    const int redline = request->redline == 1 ? 1 : 0;
    MenuDefinition* definition = _ZC_LoadDefinition(state, redline);
    // The caller gets the same pointer the state keeps, not a copy; the next _ZC_LoadDefinition
    // for this window frees it.
    if (request->definition) *request->definition = definition;
    data->menuBar = definition ? BuildMenuBar(definition, nullptr, request->host) : nullptr;
    state->kind = redline ? ZC_KIND_REDLINE_RUNTIME : ZC_KIND_RUNTIME;
    state->viewerMode = redline ? 0 : 1;
    // A viewer window starts as painted, so hotspot clicks need not wait; a redline window starts
    // at 0.
    data->painted = state->viewerMode;
    // Redline state from an earlier call is kept, so making the window again does not discard it.
    if (redline && !state->redlineState) ZC_NewRedlineState(request->mode, &state->redlineState);
    SetWindowIdProperty(request->host, window);
    ZC_SetControlWindow(window);
    ZC_UpdateMenuSensitivity(window);
    return data->menuBar;
}

// Sends the host one button for each item of the definition's tool bar and answers their number.
// It needs the definition loaded and the host set, and answers 0 without them.
int ZC_BuildToolBar(ZI_Window* window) {
    WindowState* state = ZC_GetWindowState(window);
    MenuDefinition* definition = state ? state->menuDefinition : nullptr;
    RuntimeWindowData* data = state ? state->windowData : nullptr;
    if (!definition || !definition->toolBar || !data || !data->hostWindow) return 0;
    std::vector<ToolBarButton> buttons;
    for (MenuLink* link = definition->toolBar->head; link; link = link->next) {
        if (link->kind != MENU_LINK_ITEM || !link->item) continue;
        ToolBarButton button;
        // A button sends the command of the menu-bar item of its name.
        if (const MenuItemRecord* item = ZC_FindMenuItem(definition, link->item->name.c_str())) {
            button.identifier = GetItemIdentifier(item);
            button.bitmap = item->toolBarBitmap;
        }
        // A button with no matching menu item has no command to enable, so it gets no entry, yet
        // it is still added to the bar and keeps its place.
        if (button.identifier != 0 && !ZC_MenuItemWidget(link->item)) {
            // The entry through which the menu refresh enables and greys the button.
            if (MenuEntryLink* entry = ZC_NewMenuEntryLink()) {
                entry->kind = MENU_ENTRY_ITEM;
                entry->itemId = button.identifier;
                entry->toolId = button.identifier;
                entry->owner = data->hostWindow;
                link->item->entries.push_back(entry);
            }
        }
        buttons.push_back(button);
    }
    const int count = static_cast<int>(buttons.size());
    // One blank button follows the counted ones, so the array has an end mark and is not empty
    // even when count is 0.
    buttons.emplace_back();
    // The buttons are gone when this function returns; the synchronous send lets the host read
    // them before that.
    SendMessageA(data->hostWindow, ZC_MSG_TOOL_BAR, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(buttons.data()));
    return count;
}

// " - " and the window's name after a host title that names the program.
static void _ZC_TitleHost(HWND host, const char* name) {
    char title[256] = {};
    GetWindowTextA(host, title, sizeof title);
    if (!std::strstr(title, "Drovane")) return;
    const std::string named = std::string(title) + " - " + name;
    SetWindowTextA(host, named.c_str());
}

// Builds a top-level window around an existing host: toolkit window, placement, runtime records,
// view, menus, scroll bars and kind, in that order. Each stage uses the one before it, such as the
// tool bar, which needs the menu definition.
ZI_Window* WSHook_CreateTopWindow(const CreateTopWindowRequest* request) {
    if (!request || !request->host || !IsWindow(request->host)) return nullptr;
    // A copy, so the state can keep the options after the request is gone; absent options give the
    // defaults.
    const WindowOptions options = request->options ? *request->options : ZC_DefaultWindowOptions();
    const char* name = request->name && *request->name ? request->name : "default";
    HWND host = request->host;
    const int32_t kind = options.values[kOptionKind];
    const int redline = ZC_IsRedlineKind(kind) ? 1 : 0;
    _ZC_TitleHost(host, name);
    ZI_Window* window = nullptr;
    if (ZI_NewWindow(&window) != ZI_OK || !window) return nullptr;
    // Done before the host is placed or shown, since both run its window procedure, which can then
    // already find the toolkit window.
    SetWindowIdProperty(host, window);
    bool placed = false;
    for (int word = kOptionCanvasFirst; word <= kOptionCanvasLast; ++word) placed = placed || options.values[word] != -1;
    if (placed)
        PlaceRuntimeWindow(host, &options);
    else
        ShowWindow(host, options.values[kOptionIconify] == 1 ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL);
    WindowState* state = _ZC_RuntimeRecords(window, host, request->canvas, 1);
    if (!state) {
        // Without records the toolkit window would be left with no owner, so it is destroyed
        // again.
        ZI_DestroyObject(window);
        return nullptr;
    }
    RuntimeWindowData* data = state->windowData;
    data->painted = 1;
    data->toolsOnMove = 1;
    int32_t width = 0, height = 0;
    if (GetClientSize(data->canvas, &width, &height)) ZC_SetWindowPixelSize(window, width, height);
    ZI_WindowProperties properties{};
    // The remaining fields are zero, and the mask below includes the view centre, so a new window
    // looks at the world origin.
    properties.viewWidth = kTopWindowViewWidth;
    properties.name = const_cast<char*>(name);
    properties.textHalos = ZC_GetHalos();
    properties.calloutArrows = ZC_GetArrows();
    ZI_PutWindowProperties(window, &properties,
                           ZI_WIN_PROP_NAME | ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE | ZI_WIN_PROP_TEXT_HALOS |
                               ZI_WIN_PROP_CALLOUT_ARROWS);
    ZC_SetWindowName(window, name);
    state->windowOptions = options;
    state->redliningActive = 0;
    if (options.values[kOptionMenuBar] == 1 && _ZC_LoadDefinition(state, redline)) {
        data->menuBar = BuildMenuBar(state->menuDefinition, nullptr, host);
        AppendHelpMenu(state->menuDefinition, data->menuBar, host);
        SetMenu(host, data->menuBar);
        DrawMenuBar(host);
    }
    state->scrollMode = options.values[kOptionScrollBars];
    if (state->scrollMode == kScrollOnDemand) {
        // The recorded flags must agree with the hidden bars, or ZC_UpdateScrollBarsHook would see
        // no change and never show them.
        ShowScrollBar(data->canvas, SB_BOTH, FALSE);
        state->horizontalBarShown = state->verticalBarShown = 0;
    }
    // No menu bar means no tool bar, as the buttons take their commands from the menu items.
    if (data->menuBar) ZC_BuildToolBar(window);
    // A kind outside the known range falls back to a plain runtime window.
    state->kind = kind >= ZC_KIND_RUNTIME && kind <= ZC_KIND_LAST ? kind : ZC_KIND_RUNTIME;
    if (state->kind == ZC_KIND_REDLINE_RUNTIME) {
        if (!state->redlineState) ZC_NewRedlineState(1, &state->redlineState);
        state->viewerMode = 0;
    }
    ZC_UpdateMenuSensitivity(window);
    return window;
}

// ---- a runtime window's frame ----

int DestroyRuntimeChildWindows(HWND frame) {
    auto* window = static_cast<ZI_Window*>(FindToolkitObjectForHwnd(frame, 0));
    RuntimeWindowData* data = window ? ZC_GetWindowData(window) : nullptr;
    if (!data) return 0;
    for (HWND* child : {&data->toolBar, &data->statusBar}) {
        if (*child) DestroyWindow(*child);
        *child = nullptr;
    }
    return 1;
}

// Sizes the frame so that the canvas gets the size in the options, and shows it. A width or height
// of -1 keeps the present one.
int PlaceRuntimeWindow(HWND frame, const WindowOptions* options) {
    if (!frame || !options) return 0;
    RECT outer{}, client{};
    GetWindowRect(frame, &outer);
    GetClientRect(frame, &client);
    const int x = options->values[12], y = options->values[13];
    const int width = options->values[14], height = options->values[15];
    int frameWidth = outer.right - outer.left;
    int frameHeight = outer.bottom - outer.top;
    const int clientWidth = client.right - client.left;
    const int clientHeight = client.bottom - client.top;
    // Adds the borders to the wanted width: a frame 816 wide with a client area of 800 becomes
    // 1016 for a canvas of 1000. The test above keeps a negative request from giving a frame of no
    // width.
    if (width != -1 && width - clientWidth + frameWidth > 0) frameWidth = width - clientWidth + frameWidth;
    if (height != -1 && height + frameHeight - clientHeight > 0) {
        int32_t children = 0;  // the tool bar and status line, not the canvas
        EnumChildWindows(frame, SumChildHeights, reinterpret_cast<LPARAM>(&children));
        // Room for the menu bar the window is about to get; a window without one would be
        // that much taller than the canvas asked for.
        const int menuBar = options->values[kMenuBarOption] == 1 && !GetMenu(frame) ? GetSystemMetrics(kMenuBarMetric) : 0;
        // The bars share the client area with the canvas, so their heights come on top. For a
        // canvas 700 high in a frame of 639 with a client height of 600, 48 of bars and a 20 high
        // menu give 739 + 48 + 20 = 807.
        frameHeight = height + frameHeight - clientHeight + children + menuBar;
    }
    int left = outer.left, top = outer.top;
    // x decides for both coordinates: at -1 the frame stays where it is, otherwise both are used
    // and negative ones become 0.
    if (x != -1) {
        left = x < 0 ? 0 : x;
        top = y < 0 ? 0 : y;
    }
    // The flag makes the frame visible as it is placed, so WSHook_CreateTopWindow calls ShowWindow
    // only when it does not come through here.
    return SetWindowPos(frame, nullptr, left, top, frameWidth, frameHeight, kShowWindowFlag) ? 1 : 0;
}

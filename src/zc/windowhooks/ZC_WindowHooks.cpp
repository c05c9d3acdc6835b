// The window-management hook slots, tool buttons, text preferences and window-system hooks.
#include "zc/windowhooks/ZC_WindowHooks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "commands/api/ZC_ApiLinks.h"
#include "commands/menu/ZC_MenuConfig.h"
#include "commands/menu/ZC_MenuRecords.h"
#include "commands/menu/ZC_MenuSensitivity.h"
#include "did/didw/DIDW_Driver.h"
#include "did/didw/DIDW_Event.h"
#include "did/draw/DID_Device.h"
#include "did/draw/DID_Records.h"
#include "did/draw/DID_Transform.h"
#include "platform/gdi/GDI_Gdi.h"
#include "platform/kernel/KRN_System.h"
#include "platform/user/USR_Dialog.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Window.h"
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/ZI_Transform.h"
#include "zc/common/ZC_Dialogs.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/state/ZC_Globals.h"
#include "zc/views/ZC_Views.h"
#include "zc/window/ZC_Window.h"

namespace {

HWND g_raiseTarget = nullptr;
int g_pressedTool = 0;
HWND g_pressedCanvas = nullptr;

constexpr int32_t kDefaultLayout[6] = {50, 100, 20, 50, 100, 20};

HWND _ZC_Host(ZI_Window* window) {
    RuntimeWindowData* data = ZC_GetWindowData(window);
    return data && data->hostWindow && IsWindow(data->hostWindow) ? data->hostWindow : nullptr;
}

int _ZC_ShowHost(ZI_Window* window, int command) {
    HWND host = _ZC_Host(window);
    if (!host) return 0;
    ShowWindow(host, command);
    return 1;
}

}  // namespace

// ---- formulas ----

int ZC_RoundPixel(float value) {
    const double v = value;
    return static_cast<int>(v >= 0.0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

int ZC_ScrollPosition(float offset, float fitWidth) {
    // An empty drawing has no width to scroll over: the bar stays centred.
    const float percent = fitWidth / 100.0f;
    const int d = percent != 0.0f ? ZC_RoundPixel(offset / percent) : 0;
    return std::clamp(50 - d, 0, 100);
}

int ZC_ScrollThumbSize(float viewWidth, float fitWidth) {
    int thumb = 100;
    if (fitWidth > 0.0f && viewWidth < fitWidth - 0.001f)
        thumb = std::max(1, static_cast<int>(viewWidth / fitWidth * 100.0f) / 2);
    return static_cast<int>(std::max(1.0, thumb / 2.0));
}

void ZC_TopWindowGeometry(int screenWidth, int screenHeight, int32_t* x, int32_t* y, int32_t* width,
                          int32_t* height) {
    if (*x < 0) *x = screenWidth / 4;
    if (*y < 0) *y = screenHeight / 6;
    if (*width < 1) *width = screenWidth / 2 + 20;
    if (*height < 1) *height = 2 * screenHeight / 3;
    *width = std::min(*width, screenWidth);
    *height = std::min(*height, screenHeight);
    if (*x + *width > screenWidth) *x = 0;
    if (*y + *height > screenHeight) *y = 0;
}

// ---- window slots ----

int ZC_DestroyWindowHook(ZI_Window* window) {
    RuntimeWindowData* data = ZC_GetWindowData(window);
    if (!data) return 0;
    if (data->topLevel != 1) return data->topLevel;
    WindowState* state = ZC_GetWindowState(window);
    if (state->menuDefinition && data->menuHandle) {
        DestroyMenu(data->menuHandle);
        data->menuHandle = nullptr;
    }
    HWND host = data->hostWindow;
    DestroyRuntimeChildWindows(host);
    // The window state frees the hotspot tracking record through its releaser.
    ZC_DestroyWindowState(window);
    return host && IsWindow(host) ? static_cast<int>(SendMessageA(host, WM_DESTROY, 0, 0)) : 0;
}

int ZC_InvalidateWorldRectHook(ZI_Window* window, int erase, const DidPair* minimum, const DidPair* maximum) {
    RuntimeWindowData* data = ZC_GetWindowData(window);
    if (!data || !data->canvas || !IsWindow(data->canvas)) return 0;
    RECT area{};
    if (minimum && maximum) {
        DidPair low, high;
        ZI_WorldToDevicePoint(window, &low, *minimum);
        ZI_WorldToDevicePoint(window, &high, *maximum);
        area.left = ZC_RoundPixel(low.x);
        area.top = ZC_RoundPixel(high.y);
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

int ZC_ResizeWindowHook(ZI_Window* window, int width, int height, int inner) {
    HWND host = _ZC_Host(window);
    RECT rect{};
    if (!host || !GetWindowRect(host, &rect)) return 0;
    POINT corner{rect.left, rect.top};
    if (HWND parent = GetParent(host)) ScreenToClient(parent, &corner);
    if (inner == 1) {
        int32_t pixelWidth = 0, pixelHeight = 0;
        ZC_GetWindowPixelSize(window, &pixelWidth, &pixelHeight);
        width += (rect.right - rect.left) - pixelWidth;
        height += (rect.bottom - rect.top) - pixelHeight;
    }
    MoveWindow(host, corner.x, corner.y, width, height, TRUE);
    return 1;
}

int ZC_ShowWindowHook(ZI_Window* window) { return _ZC_ShowHost(window, SW_RESTORE); }
int ZC_HideWindowHook(ZI_Window* window) { return _ZC_ShowHost(window, SW_HIDE); }
int ZC_IconifyWindowHook(ZI_Window* window) { return _ZC_ShowHost(window, 6); }
int ZC_UniconifyWindowHook(ZI_Window* window) { return _ZC_ShowHost(window, SW_RESTORE); }

int ZC_RaiseWindowHook(ZI_Window* window) {
    if (g_raiseTarget && IsWindow(g_raiseTarget))
        return SetWindowPos(g_raiseTarget, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE) ? 1 : 0;
    HWND host = _ZC_Host(window);
    return host ? static_cast<int>(SendMessageA(host, ZC_MSG_RAISE_WINDOW, 0, 0)) : 0;
}

int ZC_IsTopLevelWindowHook(ZI_Window* window) {
    RuntimeWindowData* data = ZC_GetWindowData(window);
    return data && data->topLevel == 1 ? 1 : 0;
}

int ZC_OpenTopWindowHook(const char*, const char*, ZI_Window** window, const WindowOptions* options) {
    HWND parent = ZC_GetParentWindow();
    if (!parent || !IsWindow(parent) || !options) return 0;
    OpenTopWindowRequest request;
    request.options = options;
    request.x = options->values[5];
    request.y = options->values[6];
    request.width = options->values[7];
    request.height = options->values[8];
    ZC_TopWindowGeometry(GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN), &request.x, &request.y,
                         &request.width, &request.height);
    SendMessageA(parent, ZC_MSG_OPEN_TOP_WINDOW, 1, reinterpret_cast<LPARAM>(&request));
    ZI_Window* current = nullptr;
    ZC_GetCurrentWindow(&current, nullptr);
    if (window) *window = current;
    return current ? 1 : 0;
}

intptr_t ZC_GetHostWindowIdHook(WindowState*) { return 0; }

int ZC_CreateWindowDevice(WindowState* state, RuntimeWindowData* data) {
    if (!state || !data) return 0;
    DidDevice* device = nullptr;
    if (DID_CreateDevice(&device) != 1 || !device) return 0;
    if (data->canvas && IsWindow(data->canvas)) {
        HDC dc = GetDC(data->canvas);
        const COLORREF background = dc ? GetBkColor(dc) : RGB(255, 255, 255);
        const bool opened = dc && DIDW_Open(device, data->canvas, dc, background, 0, ZC_GetMaxColors()) == 1;
        if (dc) ReleaseDC(data->canvas, dc);
        EventSource* source = nullptr;
        if (!opened || EVS_NewWindowSource(data->canvas, &source) != EVS_OK || !source) {
            DID_DestroyDevice(device);
            return 0;
        }
        state->eventSource = source;
    }
    state->device = device;
    if (data->topLevel == 1) {
        DID_SetBackground(device, 255, 255, 255, 0);
        DID_Erase(device);
    }
    data->instance = GetModuleInstance();
    if (data->hostWindow && !data->windowId) data->windowId = GetWindowIdProperty(data->hostWindow);
    std::copy(std::begin(kDefaultLayout), std::end(kDefaultLayout), data->layout);
    return 1;
}

int ZC_DestroyWindowDevice(WindowState* state) {
    if (!state) return 0;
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
    }
    return 1;
}

int ZC_EnableMenuItemHook(ZI_Window*, void* entry, int enabled) {
    auto* link = static_cast<MenuEntryLink*>(entry);
    if (!link) return 0;
    const UINT state = enabled ? MF_ENABLED : MF_GRAYED;
    if (link->kind == MENU_ENTRY_PULLDOWN && link->parentMenu)
        EnableMenuItem(link->parentMenu, static_cast<UINT>(link->position), MF_BYPOSITION | state);
    else if (link->menu)
        EnableMenuItem(link->menu, static_cast<UINT>(link->itemId), MF_BYCOMMAND | state);
    if (link->toolId != -1 && link->owner) ZC_EnableToolButton(link->owner, link->toolId, enabled ? 1 : 0);
    if (link->kind == MENU_ENTRY_PULLDOWN && link->owner) DrawMenuBar(link->owner);
    return 1;
}

int ZC_RefreshMenusHook(ZI_Window* window) { return ZC_UpdateMenuSensitivity(window); }

int ZC_UpdateScrollBarsHook(ZI_Window* window, int horizontalFlag, int keep) {
    WindowState* state = ZC_GetWindowState(window);
    RuntimeWindowData* data = ZC_GetWindowData(window);
    ZI_WindowProperties* view = nullptr;
    const uint32_t mask = ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE;
    DidPair minimum, maximum;
    if (!state || !data || !data->canvas || ZI_GetWindowExtent(window, &minimum, &maximum) != ZI_OK ||
        ZI_GetWindowProperties(window, &view, mask) != ZI_OK || !view)
        return 0;
    const float viewWidth = view->viewWidth, cx = view->viewCentreX, cy = view->viewCentreY;
    ZI_FreeWindowProperties(view, mask);
    float fitWidth = 0.0f, fitX = 0.0f, fitY = 0.0f;
    ZC_ComputeZoomBox(window, minimum.x, minimum.y, maximum.x, maximum.y, &fitWidth, &fitX, &fitY);
    const bool horizontal = horizontalFlag == 1;
    const int bar = horizontal ? SB_HORZ : SB_VERT;
    const int index = horizontal ? 0 : 1;
    const int position = ZC_ScrollPosition(horizontal ? fitX - cx : cy - fitY, fitWidth);
    if (state->scrollMode == 2) {
        int32_t pixelWidth = 0, pixelHeight = 0;
        ZC_GetWindowPixelSize(window, &pixelWidth, &pixelHeight);
        const float half = horizontal ? viewWidth / 2.0f
                                      : (pixelWidth > 0 ? viewWidth * pixelHeight / pixelWidth : viewWidth) / 2.0f;
        const float centre = horizontal ? cx : cy;
        const bool covers = horizontal ? centre - half <= minimum.x && centre + half >= maximum.x
                                       : centre - half <= minimum.y && centre + half >= maximum.y;
        int32_t& shown = horizontal ? state->horizontalBarShown : state->verticalBarShown;
        if (shown != (covers ? 0 : 1)) {
            shown = covers ? 0 : 1;
            ShowScrollBar(data->canvas, bar, covers ? FALSE : TRUE);
        }
    }
    if (keep == 1) {
        SetScrollPos(data->canvas, bar, data->scrollPosition[index], TRUE);
        return 1;
    }
    SetScrollPos(data->canvas, bar, position, TRUE);
    data->scrollPosition[index] = position;
    data->scrollThumb[index] = ZC_ScrollThumbSize(viewWidth, fitWidth);
    return 1;
}

int ZC_ShowRulersHook(ZI_Window*, int) { return 0; }
int ZC_RefreshRulersHook(ZI_Window*) { return 0; }
int ZC_RulersShownHook(ZI_Window*) { return 0; }

int ZC_GetRedlineAuthorHook(std::string* author) {
    if (!author) return 0;
    char buffer[131] = {};
    DWORD size = 130;
    *author = GetUserNameA(buffer, &size) && buffer[0] ? buffer : "(NONE)";
    return 1;
}

int ZC_NoOperationHook() { return 0; }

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
    if (identifier != 0) {
        if (g_pressedTool != 0) SendMessageA(canvas, ZC_MSG_PRESS_TOOL, static_cast<WPARAM>(g_pressedTool), 0);
        SendMessageA(canvas, ZC_MSG_PRESS_TOOL, static_cast<WPARAM>(identifier), 1);
        g_pressedTool = identifier;
        g_pressedCanvas = canvas;
        return 1;
    }
    // The release goes to the canvas that showed the press, never to every window.
    if (g_pressedTool != 0) {
        HWND target = g_pressedCanvas && IsWindow(g_pressedCanvas) ? g_pressedCanvas : canvas;
        if (target) SendMessageA(target, ZC_MSG_PRESS_TOOL, static_cast<WPARAM>(g_pressedTool), 0);
    }
    g_pressedTool = 0;
    g_pressedCanvas = nullptr;
    return 1;
}

int ZC_EnableToolButton(HWND owner, int identifier, int enabled) {
    if (identifier == -1 || !owner) return 0;
    SendMessageA(owner, ZC_MSG_ENABLE_TOOL, static_cast<WPARAM>(identifier), enabled ? 1 : 0);
    return 1;
}

LRESULT ZC_SendStatusText(HWND window, WPARAM word, const char* text) {
    if (!window) return 0;
    return SendMessageA(window, ZC_MSG_STATUS_TEXT, word, reinterpret_cast<LPARAM>(text));
}

int CheckTextPreferences(char** texts) {
    if (!texts || !texts[0] || !texts[1]) return 0;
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
    g_raiseTarget = handle;
    return 1;
}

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
    SetMenu(data->hostWindow, data->menuBar);
    DrawMenuBar(data->hostWindow);
    return 1;
}

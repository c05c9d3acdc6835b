// The window-management hooks: moving, sizing, showing, hiding, raising and destroying a
// runtime window, its title, invalidating part of its canvas, its drawing device, menu items and
// tool buttons, scroll bars, the redline author's name and the default text height and line
// thickness; and the window-system hooks with which a stand-alone host makes its windows.
//
// The slot implementations are named ZC_<slot name>Hook: the AppHook_<slot name> names are the
// hook table's dispatchers. Every slot answers 0 or does nothing without a WindowState, records or
// the window handle it needs.
#pragma once

#include <cstdint>
#include <string>

#include "did/draw/DID_Types.h"
#include "platform/user/USR_Types.h"
#include "toolkit/ZI_Types.h"

struct MenuDefinition;
struct WindowState;
struct RuntimeWindowData;
struct WindowOptions;

constexpr UINT ZC_MSG_RAISE_WINDOW = 1144;
constexpr UINT ZC_MSG_OPEN_TOP_WINDOW = 1124;
constexpr UINT ZC_MSG_TOOL_BAR = 1324;
constexpr UINT ZC_MSG_PRESS_TOOL = 1325;
constexpr UINT ZC_MSG_ENABLE_TOOL = 1327;
constexpr const char* ZC_CANVAS_CLASS = "CanvasWindow";

// One button of the tool bar handed to the host with message 1324: the command identifier of the
// menu item it stands for and its bitmap file; identifier 0 without a bitmap is a gap between
// buttons, and an entry with neither ends the list.
struct ToolBarButton {
    int32_t identifier = 0;
    std::string bitmap;
};

// What window-system hook 15 makes a runtime window of.
struct MakeRuntimeWindowRequest {
    HWND host = nullptr;
    HWND canvas = nullptr;                   // null: the host draws the drawing itself
    ZI_Window* window = nullptr;
    MenuDefinition** definition = nullptr;   // receives the definition, which the window keeps
    int redline = 0;                         // 1: a window with redlining
    int mode = 0;                            // the redline state's mode
};

// What window-system hook 1 makes a top-level runtime window of.
struct CreateTopWindowRequest {
    HWND host = nullptr;
    HWND canvas = nullptr;                   // null: the host draws the drawing itself
    const char* name = nullptr;              // null: "default"
    const WindowOptions* options = nullptr;  // null: the default options
};

// The request of message 1124: the window's name, its options and the geometry asked for.
struct OpenTopWindowRequest {
    const char* name = nullptr;              // null: "default"
    const WindowOptions* options = nullptr;
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// ---- application hook slots ----
int ZC_DestroyWindowHook(ZI_Window* window);                                           // 19
int ZC_InvalidateWorldRectHook(ZI_Window* window, int erase, const DidPair* minimum, const DidPair* maximum);  // 45
int ZC_SetWindowTitleHook(ZI_Window* window, const char* text);                        // 116
int ZC_MoveWindowHook(ZI_Window* window, int x, int y);                                // 82
int ZC_ResizeWindowHook(ZI_Window* window, int width, int height, int inner);          // 107
int ZC_ShowWindowHook(ZI_Window* window);                                              // 127
int ZC_HideWindowHook(ZI_Window* window);                                              // 128
int ZC_IconifyWindowHook(ZI_Window* window);                                           // 73
int ZC_UniconifyWindowHook(ZI_Window* window);                                         // 79
int ZC_RaiseWindowHook(ZI_Window* window);                                             // 29
int ZC_IsTopLevelWindowHook(ZI_Window* window);                                        // 76
int ZC_OpenTopWindowHook(const char* name, const char* unused, ZI_Window** window, const WindowOptions* options);  // 84
intptr_t ZC_GetHostWindowIdHook(WindowState* state);                                   // 70: 0
int ZC_CreateWindowDevice(WindowState* state, RuntimeWindowData* data);                // 37
int ZC_DestroyWindowDevice(WindowState* state);                                        // 42
int ZC_EnableMenuItemHook(ZI_Window* window, void* entry, int enabled);                // 114
int ZC_RefreshMenusHook(ZI_Window* window);                                            // 125
int ZC_UpdateScrollBarsHook(ZI_Window* window, int horizontalFlag, int keep);          // 6
int ZC_ShowRulersHook(ZI_Window* window, int on);                                      // 7: nothing
int ZC_RefreshRulersHook(ZI_Window* window);                                           // 50: nothing
int ZC_RulersShownHook(ZI_Window* window);                                             // 77: 0
int ZC_GetRedlineAuthorHook(std::string* author);                                      // 66
int ZC_NoOperationHook();                                                              // 32: 0
void ZC_FillWindowHooks();   // stores the slots above in the hook table

// The open-window geometry of slot 84 for a full-screen client size: defaults for values below
// 0 (x, y) or below 1 (width, height), sizes limited to the screen, a window that would leave
// it moved to 0.
void ZC_TopWindowGeometry(int screenWidth, int screenHeight, int32_t* x, int32_t* y, int32_t* width, int32_t* height);

// ---- pieces of the formulas (exposed for their tests) ----
// Nearest, an exact half toward zero; held within +-ZC_PIXEL_LIMIT (not a number gives 0).
constexpr double ZC_PIXEL_LIMIT = 1 << 30;
int ZC_RoundPixel(float value);
// Toward zero, held the same way: a device coordinate computed from world units.
int ZC_TruncatePixel(double value);
int ZC_ScrollPosition(float offset, float fitWidth);     // 50 - offset / 1% of the fit width, 0..100
int ZC_ScrollThumbSize(float viewWidth, float fitWidth);

// ---- tool buttons and status texts ----
int ZC_PressToolButton(HWND canvas, int identifier);
int ZC_EnableToolButton(HWND owner, int identifier, int enabled);
LRESULT ZC_SendStatusText(HWND window, WPARAM word, const char* text);
// texts[0] the line thickness, texts[1] the text height; 1 when both values were accepted.
int CheckTextPreferences(const char* const* texts);
BOOL SumChildHeights(HWND child, LPARAM total);          // EnumChildWindows callback; total is an int32_t*

// ---- a runtime window's frame ----
int DestroyRuntimeChildWindows(HWND frame);        // the tool bar and status line of the runtime window
int PlaceRuntimeWindow(HWND frame, const WindowOptions* options);  // frame size for the canvas size asked

// ---- window-system hooks ----
int WSHook_SetRaiseTarget(HWND handle);                  // 13
ZI_Window* WSHook_NewToolkitWindow(HWND handle);         // 2
int WSHook_ShowMenuBar(ZI_Window* window);               // 5
// 15: the toolkit window made a runtime window of the host and canvas; the menu bar, or null
// (also when the window's menus could not be built).
HMENU WSHook_MakeRuntimeWindow(const MakeRuntimeWindowRequest* request);
// 1: a new top-level runtime window shown in the host; null when it cannot be made.
ZI_Window* WSHook_CreateTopWindow(const CreateTopWindowRequest* request);
// The tool bar of the window's definition handed to its host (message 1324); the number of entries
// before the end entry, or 0 without a tool bar.
int ZC_BuildToolBar(ZI_Window* window);

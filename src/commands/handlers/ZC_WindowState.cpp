/*
 * Passes window operations on to the host hooks, for one window, for a list of names or for the
 * listed windows. A command comes in through ZC_RunWindowStateCommand with two functions for the
 * same operation, and the words decide whether the many-window one or the single one runs. The
 * many-window forms share one loop, _ZC_ForWindows, which takes the per-window function as its
 * argument. Closing has its own path, because a save question can stop it and must be answered
 * before a window goes.
 */
#include "commands/handlers/ZC_WindowState.h"

#include <cstdlib>
#include <vector>

#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "foundation/OPT_Option.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/sheets/ZC_Sheets.h"
#include "zc/state/ZC_Globals.h"
#include "zc/views/ZC_Views.h"
#include "zc/window/ZC_Window.h"
#include "zc/windowclose/ZC_WindowClose.h"

int ZC_IconifyOneWindow(ZI_Window* window) {
    AppHook_IconifyWindow(window);
    return 1;
}

// Restoring an icon shows the window, and showing one restores it: the host's slots are
// crossed that way and hosts answer them so.
int ZC_UniconifyOneWindow(ZI_Window* window) {
    AppHook_ShowWindow(window);
    return 1;
}

// The other half of the crossing: this one calls the uniconify slot. The two functions have to
// change together, or show and uniconify end up on the same hook.
int ZC_ShowOneWindow(ZI_Window* window) {
    AppHook_UniconifyWindow(window);
    return 1;
}

int ZC_HideOneWindow(ZI_Window* window) {
    AppHook_HideWindow(window);
    return 1;
}

int ZC_ToggleOneWindow(ZI_Window* window) {
    ZI_Sheet** sheets = nullptr;
    int32_t count = 0;
    if (ZI_ListSheets(window, &sheets, &count) != ZI_OK) return 0;
    for (int32_t i = 0; i < count; ++i) {
        ZI_SheetProperties* properties = nullptr;
        if (ZI_GetSheetProperties(sheets[i], &properties, ZI_SHEET_PROP_VISIBLE) != ZI_OK || !properties) continue;
        // Only exactly 1 counts as visible, so 1 becomes 0 and any other value becomes 1.
        properties->visible = properties->visible == 1 ? 0 : 1;
        ZI_PutSheetProperties(sheets[i], properties, ZI_SHEET_PROP_VISIBLE);
        ZI_FreeSheetProperties(properties, ZI_SHEET_PROP_VISIBLE);
    }
    std::free(sheets);
    // Fitted once after the loop, when every flip that could be made is in place.
    ZC_ZoomToFit(window);
    return 1;
}

int ZC_MoveWindow(ZI_Window* window, int x, int y) {
    AppHook_MoveWindow(window, x, y);
    return 1;
}

int ZC_ResizeWindow(ZI_Window* window, int width, int height, int canvas) {
    AppHook_ResizeWindow(window, width, height, canvas);
    return 1;
}

int ZC_SetWindowTitle(ZI_Window* window, const char* text) {
    AppHook_SetWindowTitle(window, text);
    return 1;
}

// The operation on the named windows, or on every listed window; the main window only when
// withMain is set.
static int _ZC_ForWindows(char** names, int (*one)(ZI_Window*), bool withMain) {
    ZI_Window* main = ZC_GetMainWindow();
    if (!names) {
        ZI_Window** windows = nullptr;
        int32_t count = 0;
        if (ZI_ListWindows(&windows, &count) != ZI_OK) return 0;
        for (int32_t i = 0; i < count; ++i)
            if (withMain || windows[i] != main) one(windows[i]);
        std::free(windows);
        return 1;
    }
    for (char** name = names; *name; ++name) {
        ZI_Window* window = nullptr;
        if (ZI_FindWindow(*name, &window) != ZI_OK || !window) return 0;
        // A main window named in the list is passed over without failing: with withMain false, a
        // list holding only its name does nothing and still gives 1.
        if (withMain || window != main) one(window);
    }
    return 1;
}

int ZC_IconifyWindows(char** names) { return _ZC_ForWindows(names, ZC_IconifyOneWindow, false); }
int ZC_UniconifyWindows(char** names) { return _ZC_ForWindows(names, ZC_UniconifyOneWindow, false); }
int ZC_ShowWindows(char** names) { return _ZC_ForWindows(names, ZC_ShowOneWindow, false); }
int ZC_HideWindows(char** names) { return _ZC_ForWindows(names, ZC_HideOneWindow, true); }
int ZC_ToggleWindows(char** names) { return _ZC_ForWindows(names, ZC_ToggleOneWindow, false); }

int ZC_RunWindowStateCommand(const char* handler, int (*one)(ZI_Window*), int (*many)(char**), int count,
                             char** words) {
    if (OPT_TakeFlag("all", 1, &count, words)) return many(nullptr);
    std::string list;
    if (OPT_StringOrPrompt(nullptr, &list, OPT_TEXT_ROOM, "list", 1, nullptr, nullptr, 0, &count, words)) {
        // The many-window loop walks the pointers up to a null one, so names has to end with null,
        // and both vectors must stay in scope until that call returns.
        std::vector<std::string> members;
        std::vector<char*> names;
        if (!ZC_ListNameVector(list.c_str(), &members, &names)) return 0;
        return many(names.data());
    }
    ZI_Window* window = nullptr;
    if (!ZC_TargetWindow(handler, &window, nullptr)) return 0;
    one(window);
    return 1;
}

int ZC_CloseWindows(ZI_Window* window, int all) {
    if (!all) {
        int saved = 0;
        // Asked before the close, so that an answer of 0 leaves the window as it is.
        if (!ZC_SaveRedlinesOnClose(window, &saved)) return 0;
        ZC_CloseOneWindow(window);
        return 1;
    }
    ZI_Window** windows = nullptr;
    int32_t count = 0;
    if (ZI_ListWindows(&windows, &count) != ZI_OK) return 0;
    // Every question first: one cancel keeps every window open.
    for (int32_t i = 0; i < count; ++i) {
        int saved = 0;
        if (!ZC_SaveRedlinesOnClose(windows[i], &saved)) {
            std::free(windows);
            return 0;
        }
    }
    // Reached only when no window refused. With three windows and a refusal at the second, the
    // loop above has already returned and not even the first is closed.
    for (int32_t i = 0; i < count; ++i) ZC_CloseOneWindow(windows[i]);
    std::free(windows);
    return 1;
}

/*
 * Runs the command text of a chosen menu item for the toolkit window behind a handle, after making
 * the menu the command source and that window the current one.
 */
#include "zc/menus/ZC_MenuCommands.h"

#include <cstring>

#include "toolkit/ZI_Types.h"
#include "zc/common/ZC_Dialogs.h"
#include "zc/hotspots/ZC_Hotspots.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

int ExecuteMenuCommand(HWND windowHandle, const char* text) {
    auto* window = static_cast<ZI_Window*>(FindToolkitObjectForHwnd(windowHandle, ZI_TYPE_WINDOW));
    if (!window) return 0;
    if (ZC_IsMagnifierOpen()) {
        ZC_MessageBox(window, ZC_MAGNIFIER_REFUSAL, ZC_MAGNIFIER_REFUSAL_CAPTION, 0);
        return 0;
    }
    // The source is switched before the window because the current window is kept per command
    // source.
    ZC_SetCommandSource(ZC_SOURCE_MENU);
    ZC_SetCurrentWindow(window);
    if (text && std::strstr(text, "exitdrovane")) {
        // Leaving the author tools: no tool may run on the next mouse move.
        if (WindowState* state = ZC_GetWindowState(window)) {
            if (state->windowData) state->windowData->toolsOnMove = 0;
        }
        ZC_SetSelectionTool("default");
    }
    // An empty text is refused only here, with source and window already switched.
    if (!text || !*text) return 0;
    ZC_RunCommandText(window, text);
    return 1;
}

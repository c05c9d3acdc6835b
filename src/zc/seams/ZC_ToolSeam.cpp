#include "zc/seams/ZC_ToolSeam.h"


#include "zc/hooks/ZC_Hooks.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

int ZC_ResetPromptPoints(ZI_Window* window) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state) return 1;
    state->prompt.lastWorldPoint = DidPair{};
    state->prompt.lastWorld = DidPair{};
    state->prompt.lastDevice = DidPair{};
    state->prompt.hasPrevious = 0;
    return 1;
}

int ZC_RegisterTool(ZI_Window* window, const char* name) {
    if (!window) {
        ZC_SetSelectionTool("default");
        return 1;
    }
    WindowState* state = ZC_GetWindowState(window);
    if (!state) return 0;
    state->toolName = name ? std::string(name).substr(0, ZC_TOOL_NAME_MAX) : std::string();
    return 1;
}

int ZC_RefreshSheetList(ZI_Window* window) { return AppHook_ListsChanged(window); }


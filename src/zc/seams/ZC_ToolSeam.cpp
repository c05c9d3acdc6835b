#include "zc/seams/ZC_ToolSeam.h"

#include "toolkit/ZI_Transform.h"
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

int ZC_StoreWorldRect(ZI_Window* window) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state) return 0;
    int32_t width = 0, height = 0;
    ZC_GetWindowPixelSize(window, &width, &height);
    DidPair first{}, second{};
    if (ZI_DeviceToWorldPoint(window, &first, DidPair{0.0f, static_cast<float>(height)}) != 0) return 0;
    if (ZI_DeviceToWorldPoint(window, &second, DidPair{static_cast<float>(width), 0.0f}) != 0) return 0;
    state->worldRect[0] = first.x;
    state->worldRect[1] = first.y;
    state->worldRect[2] = second.x;
    state->worldRect[3] = second.y;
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

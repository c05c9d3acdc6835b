// Selection tools: a command text that runs when the pointer moves over a window, either the
// window's own tool or the runtime's selection tool under its condition.
#include "zc/select/ZC_Select.h"

#include <cstdio>
#include <cstring>

#include "menulang/ZC_Condition.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/hotspots/ZC_Hotspots.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

static constexpr size_t _ZC_TOOL_WARN_LENGTH = 256;

static void _ZC_WarnLongTool(const char* name) {
    if (name && std::strlen(name) > _ZC_TOOL_WARN_LENGTH) {
        std::printf("[ZC_RegisterTool] Tool too long: %s\n", name);
        std::fflush(stdout);
    }
}

int ZC_RegisterTool(ZI_Window* window, const char* name) {
    if (!window) {
        if (!name) name = "default";
        _ZC_WarnLongTool(name);
        ZC_SetSelectionTool(name);
        return 1;
    }
    WindowState* state = ZC_GetWindowState(window);
    if (!state) return 0;
    if (!name) {
        state->toolName.clear();
        return 1;
    }
    _ZC_WarnLongTool(name);
    state->toolName.assign(name, strnlen(name, ZC_TOOL_NAME_MAX));
    return 1;
}

int ZC_GetToolText(ZI_Window* window, std::string* text) {
    if (!text) return 0;
    text->clear();
    if (window) {
        const WindowState* state = ZC_GetWindowState(window);
        if (state && !ZC_ToolsDisabled()) *text = state->toolName;
    } else if (const char* tool = ZC_GetSelectionTool()) {
        *text = tool;
    }
    return text->empty() ? 0 : 1;
}

// The tool's text runs as a menu command on the window.
static void _ZC_RunTool(ZI_Window* window, const std::string& text) {
    ZC_SetCommandSource(ZC_SOURCE_MENU);
    ZC_SetCurrentWindow(window);
    ZC_ExecuteText(window, text.c_str());
}

static bool _ZC_ToolConditionHolds(ZI_Window* window) {
    const ConditionNode* condition = ZC_GetToolCondition();
    return condition && ZC_EvaluateCondition(condition, window) == 1;
}

int ZC_ToolOnMove(int, int, ZI_Window* window) {
    WindowState* state = ZC_GetWindowState(window);
    void* active = nullptr;
    if (!state || ZC_IsMagnifierOpen() || !ZC_GetActiveObject(window, &active) || !active || state->viewerMode)
        return 0;
    std::string tool;
    if (ZC_GetToolText(window, &tool)) {
        AppHook_ApplyTool(window);
        _ZC_RunTool(window, tool);
        return 1;
    }
    if (!ZC_GetToolText(nullptr, &tool) || !_ZC_ToolConditionHolds(window)) return 0;
    AppHook_ApplyTool(window);
    // While it runs the runtime's tool is the window's own, so that what it starts knows it.
    const std::string saved = state->toolName;
    state->toolName = tool;
    AppHook_ToolChanged(window, 0);
    _ZC_RunTool(window, tool);
    // The tool may have closed the window: only a window still held gets its name back.
    if (WindowState* after = ZC_GetWindowState(window)) {
        AppHook_ToolChanged(window, 1);
        after->toolName = saved;
    }
    return 1;
}

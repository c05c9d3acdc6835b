#include "zc/seams/ZC_ToolSeam.h"

#include "commands/gate/ZC_ScriptGate.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/common/ZC_Utilities.h"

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

int ZC_ActivateHotspotByName(ZI_Window* window, const char* linkName, const char* hotspotName, const char* sheetName) {
    ZI_Sheet* sheet = nullptr;
    ZI_Object* hotspot = nullptr;
    if (ZI_FindSheet(window, sheetName, &sheet) != ZI_OK || ZI_FindHotspot(sheet, hotspotName, &hotspot) != ZI_OK)
        return 0;
    ZI_Link* link = nullptr;
    if (linkName) ZI_FindLink(hotspot, linkName, &link);
    else link = hotspot->data.hotspot.links.first;
    if (!link || !link->info.actions) return 0;
    const char* actions = link->info.actions;
    if (actions[0] == '@') return ZC_Reply(window, actions + 1), 1;
    const int source = ZC_GetCommandSource();
    ZC_SetCommandSource(ZC_SOURCE_HOTSPOT);
    ZC_SetCurrentWindow(window);
    ZC_RunScript(ZC_GetInterpreter(), actions);
    ZC_SetCommandSource(source);
    ZC_RunQueuedScripts();
    return 1;
}

// The hook tables and their dispatchers; the start-up fills them (zc/startup/ZC_StartupHooks.cpp).
#include "zc/hooks/ZC_Hooks.h"

namespace {
// Keeps three tables of function pointers private and puts null-checked calls in front of them, so
// a caller reaches a service without linking to its code. The getters hand out the tables for
// filling, and the dispatchers read whatever a slot holds at the moment of the call. The null
// defaults are constant initialisers, so even a call from another static object's constructor
// finds empty slots rather than garbage.
AppHooks g_appHooks;
WindowSystemHooks g_windowSystemHooks;
CommandHooks g_commandHooks;
}  // namespace

// The Result alias is needed because a pointer type cannot stand directly before braces:
// uint8_t*{} does not parse, while Result{} gives null.
#define ZC_HOOK_DEFINE(slot, name, result, params, args) \
    result AppHook_##name params {                        \
        using Result = result;                            \
        if (!g_appHooks.name) return Result{};            \
        return g_appHooks.name args;                      \
    }
ZC_APP_HOOK_LIST(ZC_HOOK_DEFINE)
#undef ZC_HOOK_DEFINE

AppHooks* ZC_GetAppHooks() { return &g_appHooks; }

int ZC_IsAppHookFilled(int slot) {
#define ZC_HOOK_FILLED(number, name, result, params, args) \
    if (slot == number) return g_appHooks.name ? 1 : 0;
    ZC_APP_HOOK_LIST(ZC_HOOK_FILLED)
#undef ZC_HOOK_FILLED
    return 0;
}

void ClearAppHooks() { g_appHooks = AppHooks{}; }

WindowSystemHooks* ZC_GetWindowSystemHooks() { return &g_windowSystemHooks; }

int WSHook_GetClientRect(HWND handle, RECT* rect) {
    return g_windowSystemHooks.GetClientRect ? g_windowSystemHooks.GetClientRect(handle, rect) : 0;
}

CommandHooks* ZC_GetCommandHooks() { return &g_commandHooks; }
const CommandRecord* CommandHook_CommandTable() { return g_commandHooks.commandTable; }
int CommandHook_OpenStartupWindow(int count, char** words) {
    return g_commandHooks.OpenStartupWindow ? g_commandHooks.OpenStartupWindow(count, words) : 0;
}
int CommandHook_LinkSend(const char* text) { return g_commandHooks.LinkSend ? g_commandHooks.LinkSend(text) : 0; }
int CommandHook_LinkInputPending(ZI_Window* window) {
    return g_commandHooks.LinkInputPending ? g_commandHooks.LinkInputPending(window) : 0;
}
// With the slot empty, both of the caller's pointers keep their values.
void CommandHook_FreeLinks(ApiLink** clientLink, ApiLink** serverLink) {
    if (g_commandHooks.FreeLinks) g_commandHooks.FreeLinks(clientLink, serverLink);
}
int CommandHook_StopCompanion() { return g_commandHooks.StopCompanion ? g_commandHooks.StopCompanion() : 0; }

int ZC_NgpMenuDialog(ZI_Window*, void**, int) { return 0; }
int ZC_AuthorSheetHook(ZI_Window*, void*) { return 0; }

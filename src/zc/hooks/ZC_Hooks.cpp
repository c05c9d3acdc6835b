// The application hook table, its dispatchers and the window-system table.
#include "zc/hooks/ZC_Hooks.h"

#include "platform/user/USR_Window.h"
#include "zc/common/ZC_Dialogs.h"
#include "zc/cursor/ZC_ClickTracker.h"
#include "zc/cursor/ZC_Cursor.h"
#include "zc/magnifier/ZC_Magnifier.h"
#include "zc/menus/ZC_Menus.h"
#include "zc/prompt/ZC_Prompt.h"
#include "zc/rubber/ZC_Rubber.h"
#include "zc/sheets/ZC_Sheets.h"
#include "zc/startup/ZC_Startup.h"
#include "zc/window/ZC_Window.h"
#include "zc/windowhooks/ZC_WindowHooks.h"

namespace {
AppHooks g_appHooks;
WindowSystemHooks g_windowSystemHooks;
CommandHooks g_commandHooks;

int _ZC_NoHotspotClick(ZI_Window*, void*) { return 0; }
int _ZC_AnswerOne(void*) { return 1; }
int _ZC_NewToolkitWindow(void* handle) { return WSHook_NewToolkitWindow(static_cast<HWND>(handle)) ? 1 : 0; }
int _ZC_CreateTopWindow(void* request) {
    return WSHook_CreateTopWindow(static_cast<const CreateTopWindowRequest*>(request)) ? 1 : 0;
}
int _ZC_MakeRuntimeWindow(void* request) {
    return WSHook_MakeRuntimeWindow(static_cast<const MakeRuntimeWindowRequest*>(request)) ? 1 : 0;
}
}  // namespace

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

void FillAppHooks() {
    ClearAppHooks();
    AppHooks& h = g_appHooks;
    // Window records and their glue.
    h.SetHostBackground = SetHostBackground;
    h.ReleaseWindowDC = ReleaseWindowDC;
    h.GetWindowDC = GetWindowDC;
    h.StatusText = SendStatusText;
    h.ShowMessageLine = ShowMessageLine;
    h.EnableScrollBars = EnableScrollBars;
    h.GetCanvasHwnd = GetCanvasHwnd;
    h.ListDirectory = ListDirectory;
    h.InputPending = InputPending;
    h.Sleep = SleepSeconds;
    // Dialogs, message boxes and value prompts.
    h.AboutBox = ZC_AboutBoxHook;
    h.MessageBox = ZC_MessageBoxHook;
    h.QuestionBox = ZC_QuestionBoxHook;
    h.PromptInteger = ZC_PromptIntegerHook;
    h.PromptFloat = ZC_PromptFloatHook;
    h.PromptText = ZC_PromptTextHook;
    h.PromptChoice = ZC_PromptChoiceHook;
    h.HostRequest = ZC_HostRequestHook;
    h.GetDefaultZoomIncrement = ZC_DefaultZoomIncrementHook;
    h.FileOpenDialog = ZC_FileOpenDialogHook;
    h.FileDialogWithFilter = ZC_FileDialogWithFilterHook;
    // Shut-down.
    h.CloseAllAndExit = CloseAllAndExit;
    // Socket links and the companion process: the command language's.
    if (g_commandHooks.FillLinkHooks) g_commandHooks.FillLinkHooks(&h);
    // Sheets' base names.
    h.FileBaseName = FileBaseName;
    // Window management: windows, devices, menus, scroll bars, the redline author.
    ZC_FillWindowHooks();
    // Menus built from menu definitions, redrawing and the grid.
    ZC_FillMenuHooks();
    // Rubber bands and the locator of interactive prompts.
    ZC_FillRubberHooks();
    // Cursors, the pointer and the modal key reader.
    ZC_FillCursorHooks();
    h.NewClickTracker = ZC_NewClickTrackerHook;
    h.PointerMoved = ZC_PointerMovedHook;
    // The magnifier's dialog, device and bitmap.
    ZC_FillMagnifierHooks();
    // Prompts: their filters, the pointer clip and their side of snapping.
    ZC_FillPromptHooks();
}

WindowSystemHooks* ZC_GetWindowSystemHooks() { return &g_windowSystemHooks; }

int WSHook_GetClientRect(HWND handle, RECT* rect) {
    return g_windowSystemHooks.GetClientRect ? g_windowSystemHooks.GetClientRect(handle, rect) : 0;
}

namespace {
int _ZC_ClientRect(HWND handle, RECT* rect) {
    GetClientRect(handle, rect);
    return 1;
}
}  // namespace

void FillWindowSystemHooks() {
    g_windowSystemHooks = WindowSystemHooks{};
    g_windowSystemHooks.HotspotClick = _ZC_NoHotspotClick;
    g_windowSystemHooks.GetClientRect = _ZC_ClientRect;
    g_windowSystemHooks.Answer10 = _ZC_AnswerOne;
    g_windowSystemHooks.Answer11 = _ZC_AnswerOne;
    g_windowSystemHooks.NewToolkitWindow = _ZC_NewToolkitWindow;
    g_windowSystemHooks.ShowMenuBar = WSHook_ShowMenuBar;
    g_windowSystemHooks.SetRaiseTarget = WSHook_SetRaiseTarget;
    g_windowSystemHooks.CreateTopWindow = _ZC_CreateTopWindow;
    g_windowSystemHooks.MakeRuntimeWindow = _ZC_MakeRuntimeWindow;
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
void CommandHook_FreeLinks(ApiLink** clientLink, ApiLink** serverLink) {
    if (g_commandHooks.FreeLinks) g_commandHooks.FreeLinks(clientLink, serverLink);
}
int CommandHook_StopCompanion() { return g_commandHooks.StopCompanion ? g_commandHooks.StopCompanion() : 0; }

int ZC_NgpMenuDialog(ZI_Window*, void**, int) { return 0; }
int ZC_AuthorSheetHook(ZI_Window*, void*) { return 0; }

// The start-up's filling of the hook tables: every slot the runtime serves itself, and the
// command language's links and companion when the program handed them over.
#include "zc/startup/ZC_Startup.h"

#include "platform/user/USR_Window.h"
#include "zc/common/ZC_Dialogs.h"
#include "zc/cursor/ZC_ClickTracker.h"
#include "zc/cursor/ZC_Cursor.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/magnifier/ZC_Magnifier.h"
#include "zc/menus/ZC_Menus.h"
#include "zc/prompt/ZC_Prompt.h"
#include "zc/rubber/ZC_Rubber.h"
#include "zc/sheets/ZC_Sheets.h"
#include "zc/window/ZC_Window.h"
#include "zc/windowhooks/ZC_WindowHooks.h"

namespace {
int _ZC_NoHotspotClick(ZI_Window*, void*) { return 0; }
int _ZC_AnswerOne(void*) { return 1; }
int _ZC_NewToolkitWindow(void* handle) { return WSHook_NewToolkitWindow(static_cast<HWND>(handle)) ? 1 : 0; }
int _ZC_CreateTopWindow(void* request) {
    return WSHook_CreateTopWindow(static_cast<const CreateTopWindowRequest*>(request)) ? 1 : 0;
}
int _ZC_MakeRuntimeWindow(void* request) {
    return WSHook_MakeRuntimeWindow(static_cast<const MakeRuntimeWindowRequest*>(request)) ? 1 : 0;
}
int _ZC_ClientRect(HWND handle, RECT* rect) {
    GetClientRect(handle, rect);
    return 1;
}
}  // namespace

void FillAppHooks() {
    ClearAppHooks();
    AppHooks& h = *ZC_GetAppHooks();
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
    if (ZC_GetCommandHooks()->FillLinkHooks) ZC_GetCommandHooks()->FillLinkHooks(&h);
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

void FillWindowSystemHooks() {
    WindowSystemHooks& w = *ZC_GetWindowSystemHooks();
    w = WindowSystemHooks{};
    w.HotspotClick = _ZC_NoHotspotClick;
    w.GetClientRect = _ZC_ClientRect;
    w.Answer10 = _ZC_AnswerOne;
    w.Answer11 = _ZC_AnswerOne;
    w.NewToolkitWindow = _ZC_NewToolkitWindow;
    w.ShowMenuBar = WSHook_ShowMenuBar;
    w.SetRaiseTarget = WSHook_SetRaiseTarget;
    w.CreateTopWindow = _ZC_CreateTopWindow;
    w.MakeRuntimeWindow = _ZC_MakeRuntimeWindow;
}

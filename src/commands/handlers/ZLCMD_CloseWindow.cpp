// "closewindow": closes the target window, or every window, after the save questions.
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_WindowState.h"
#include "commands/table/ZC_CommandTable.h"
#include "foundation/OPT_Option.h"
#include "zc/menus/ZC_MenuSensitivity.h"
#include "zc/state/ZC_Globals.h"

int ZLCMD_CloseWindow(BshInterpreter*, int count, char** words) {
    const int all = OPT_IsPresent("all", 1, &count, words);
    ZI_Window* window = nullptr;
    if (!all && !ZC_TargetWindow("ZLCMD_CloseWindow", &window, nullptr)) return 0;
    const int closed = ZC_CloseWindows(window, all);
    // No source keeps a closed window as its current one. A cancelled close kept every window
    // open, so every source keeps its window too.
    if (closed && all) ZC_SetAllCurrentWindows(nullptr);
    else if (closed) ZC_ReplaceCurrentWindow(window, nullptr);
    ZC_UpdateMenuSensitivity(nullptr);
    return closed;
}

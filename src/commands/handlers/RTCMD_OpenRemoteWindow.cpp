// "openremotewindow": "openwindow" for a window the host shows on behalf of a remote identifier.
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_WindowOpening.h"
#include "commands/table/ZC_CommandTable.h"
#include "zc/menus/ZC_MenuSensitivity.h"
#include "zc/window/ZC_Window.h"

int RTCMD_OpenRemoteWindow(BshInterpreter* interpreter, int count, char** words) {
    ZI_Window* parent = nullptr;
    const int kind = ZC_TargetOrMainWindow("RTCMD_OpenRemoteWindow", &parent, nullptr);
    if (!kind) return 0;
    ZI_Window* opened = nullptr;
    if (!ZC_OpenWindowFromWords(interpreter, parent, true, &count, words, &opened)) return 0;
    // Only a drawing window that stood as the parent has its menus refreshed; the main window has none.
    if (kind != ZC_KIND_MAIN) ZC_UpdateMenuSensitivity(parent);
    return 1;
}

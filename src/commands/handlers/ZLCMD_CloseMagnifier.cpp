// "closemagnifier": the target window's magnifier closed and the window's controls back.
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_ViewCommands.h"
#include "commands/table/ZC_CommandTable.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/magnifier/ZC_Magnifier.h"
#include "zc/menus/ZC_MenuSensitivity.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

int ZLCMD_CloseMagnifier(BshInterpreter*, int, char**) {
    ZI_Window* window = nullptr;
    WindowState* state = nullptr;
    if (!ZC_TargetWindow("ZLCMD_CloseMagnifier", &window, &state)) return 0;
    // A magnify prompt of the window has nothing left to show: it ends as aborted.
    if (ZC_CloseMagnifier(window) && state) state->prompt.exitCode = 3;
    // Another window's magnifier stays open and marked.
    if (!ZC_GetMagnifierWindow()) ZC_SetMagnifierOpen(0);
    ZC_UpdateMenuSensitivity(nullptr);
    ZC_EnableScrollBars(nullptr, 1);
    ZC_EnableWindowControls(nullptr, 1);
    return 1;
}

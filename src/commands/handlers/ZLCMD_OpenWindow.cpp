// "openwindow": a new top-level window over the options of the window the command runs in.
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_WindowOpening.h"
#include "commands/table/ZC_CommandTable.h"
#include "zc/menus/ZC_MenuSensitivity.h"

int ZLCMD_OpenWindow(BshInterpreter* interpreter, int count, char** words) {
    ZI_Window* parent = nullptr;
    if (!ZC_TargetOrMainWindow("ZLCMD_OpenWindow", &parent, nullptr)) return 0;
    ZI_Window* opened = nullptr;
    ZC_OpenWindowFromWords(interpreter, parent, false, &count, words, &opened);
    ZC_UpdateMenuSensitivity(nullptr);
    return 1;
}

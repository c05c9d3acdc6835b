// "hidewindow": hides the target window, a named list's windows or every window, the main window too.
#include "commands/handlers/ZC_WindowState.h"
#include "commands/table/ZC_CommandTable.h"

int ZLCMD_HideWindow(BshInterpreter*, int count, char** words) {
    return ZC_RunWindowStateCommand("ZLCMD_HideWindow", ZC_HideOneWindow, ZC_HideWindows, count, words);
}

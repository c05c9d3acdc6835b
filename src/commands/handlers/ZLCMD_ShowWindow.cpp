// "showwindow": shows the target window, a named list's windows or every window but the main window.
#include "commands/handlers/ZC_WindowState.h"
#include "commands/table/ZC_CommandTable.h"

int ZLCMD_ShowWindow(BshInterpreter*, int count, char** words) {
    return ZC_RunWindowStateCommand("ZLCMD_ShowWindow", ZC_ShowOneWindow, ZC_ShowWindows, count, words);
}

// "iconifywindow": icons the target window, the windows of a named list or every window but the main window.
#include "commands/handlers/ZC_WindowState.h"
#include "commands/table/ZC_CommandTable.h"

int ZLCMD_IconifyWindow(BshInterpreter*, int count, char** words) {
    return ZC_RunWindowStateCommand("ZLCMD_IconifyWindow", ZC_IconifyOneWindow, ZC_IconifyWindows, count, words);
}

// "togglewindow": reverses the visibility of every sheet of the target window, a named list's or every window's.
#include "commands/handlers/ZC_WindowState.h"
#include "commands/table/ZC_CommandTable.h"

int ZLCMD_ToggleWindow(BshInterpreter*, int count, char** words) {
    return ZC_RunWindowStateCommand("ZLCMD_ToggleWindow", ZC_ToggleOneWindow, ZC_ToggleWindows, count, words);
}

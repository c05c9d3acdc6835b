// "uniconifywindow": restores iconed windows: the target, a named list's or every window but the main window.
#include "commands/handlers/ZC_WindowState.h"
#include "commands/table/ZC_CommandTable.h"

int ZLCMD_UnIconifyWindow(BshInterpreter*, int count, char** words) {
    return ZC_RunWindowStateCommand("ZLCMD_UnIconifyWindow", ZC_UniconifyOneWindow, ZC_UniconifyWindows, count, words);
}

// "movewindow": the target window's host window to a screen position.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_WindowState.h"
#include "commands/table/ZC_CommandTable.h"

// Moves the window only after both coordinates, each limited to 0 to 1280, have been accepted, so
// a line with x but no acceptable y answers 0 and leaves the window in place.
int ZLCMD_MoveWindow(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    if (!ZC_TargetWindow("ZLCMD_MoveWindow", &window, nullptr)) return 0;
    int x = 0, y = 0;
    if (!OPT_IntegerOrPrompt(window, &x, "x", 1, 0, 1280, nullptr, nullptr, 0, &count, words)) return 0;
    if (!OPT_IntegerOrPrompt(window, &y, "y", 1, 0, 1280, nullptr, nullptr, 0, &count, words)) return 0;
    ZC_MoveWindow(window, x, y);
    return 1;
}

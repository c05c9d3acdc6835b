// "targetwindow": an existing window, found by its exact name, becomes the current window.
#include <cstdio>

#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/table/ZC_CommandTable.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/state/ZC_Globals.h"

// Starts from the target or main window, which reading the option needs, then looks the name up
// and makes the match current.
int ZLCMD_TargetWindow(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    if (!ZC_TargetOrMainWindow("ZLCMD_TargetWindow", &window, nullptr)) return 0;
    std::string name;
    if (!OPT_StringOrPrompt(window, &name, OPT_TEXT_ROOM, "window", 1, nullptr, nullptr, 0, &count, words)) return 0;
    ZI_Window* found = nullptr;
    // Both status and pointer are tested, so a zero status without a window also counts as not
    // found.
    if (ZI_GetWindowByName(name.c_str(), &found) != 0 || !found) {
        ZC_DiagnosticLine("[ZLCMD_TargetWindow] *** no window with name \"%s\" ***\n", name.c_str());
        // An unknown name still counts as done, with the current window not set here.
        return 1;
    }
    ZC_SetCurrentWindow(found);
    return 1;
}

// "setwindowtitle": the title the host shows for the target window.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_WindowState.h"
#include "commands/table/ZC_CommandTable.h"

// Returns 1 once a title has been read and passed on, as the outcome of the setter is not looked
// at. A missing "title" returns 0 before the setter is called.
int ZLCMD_SetWindowTitle(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    if (!ZC_TargetWindow("ZLCMD_SetWindowTitle", &window, nullptr)) return 0;
    std::string title;
    if (!OPT_StringOrPrompt(window, &title, OPT_TEXT_ROOM, "title", 1, nullptr, nullptr, 0, &count, words)) return 0;
    ZC_SetWindowTitle(window, title.c_str());
    return 1;
}

// "setbackground": the target window's background colour by name.
#include <string>

#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/table/ZC_CommandTable.h"
#include "zc/common/ZC_Utilities.h"

// Hands the colour name on as it was given and returns the setter's own result, so what an unknown
// name leads to is decided there. A missing "color" returns 0 before the setter is called.
int ZLCMD_SetBackground(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    if (!ZC_TargetWindow("ZLCMD_SetBackground", &window, nullptr)) return 0;
    std::string colour;
    if (!OPT_StringOrPrompt(window, &colour, OPT_TEXT_ROOM, "color", 1, nullptr, nullptr, 0, &count, words)) return 0;
    return ZC_SetBackgroundByName(window, colour.c_str());
}

// "querywindows": the names of the windows besides the main window.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_Queries.h"
#include "commands/table/ZC_CommandTable.h"
#include "zc/common/ZC_Utilities.h"

int ZLCMD_QueryWindows(BshInterpreter*, int, char**) {
    ZI_Window* window = nullptr;
    ZC_QuietTargetWindow(&window, nullptr);
    std::string names;
    int count = 0;
    if (!ZC_QueryWindows(&names, &count)) return 0;
    return ZC_Reply(window, names.c_str());
}

// "querytargetwindow": the name of the current drawing window, as it stands.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_Queries.h"
#include "commands/table/ZC_CommandTable.h"
#include "zc/common/ZC_Utilities.h"

int ZLCMD_QueryTargetWindow(BshInterpreter*, int, char**) {
    ZI_Window* window = nullptr;
    if (!ZC_QuietTargetWindow(&window, nullptr)) return 0;
    std::string name;
    if (!ZC_QueryTargetWindow(&name)) return 0;
    return ZC_Reply(window, name.c_str());
}

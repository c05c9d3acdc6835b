// "querylocation": the last point entered in the window.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_Queries.h"
#include "commands/table/ZC_CommandTable.h"
#include "zc/common/ZC_Utilities.h"

int ZLCMD_QueryLocation(BshInterpreter*, int, char**) {
    ZI_Window* window = nullptr;
    if (!ZC_TargetWindow("ZLCMD_QueryLocation", &window, nullptr)) return 0;
    // Done once asked, whether or not a channel took the reply.
    ZC_QueryLocation(window);
    return 1;
}

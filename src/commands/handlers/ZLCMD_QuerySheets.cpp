// "querysheets": the names of the window's sheets in stacking order.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_Queries.h"
#include "commands/table/ZC_CommandTable.h"
#include "zc/common/ZC_Utilities.h"

// Takes no options: the target window alone picks the sheets. The names arrive in one string, and
// the query's return value, not count, decides whether a reply is made.
int ZLCMD_QuerySheets(BshInterpreter*, int, char**) {
    ZI_Window* window = nullptr;
    if (!ZC_QuietTargetWindow(&window, nullptr)) return 0;
    std::string names;
    int count = 0;
    if (!ZC_QuerySheets(window, &names, &count)) return 0;
    return ZC_Reply(window, names.c_str());
}

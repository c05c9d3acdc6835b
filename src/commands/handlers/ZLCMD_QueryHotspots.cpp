// "queryhotspots": the names of a sheet's hotspots.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_Queries.h"
#include "commands/table/ZC_CommandTable.h"
#include "zc/common/ZC_Utilities.h"

// Takes the sheet name from the options, has the hotspot names gathered into one string and
// replies that string. The query's return value decides, not found, so a query that succeeds
// without names still reaches the reply.
int ZLCMD_QueryHotspots(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    if (!ZC_QuietTargetWindow(&window, nullptr)) return 0;
    std::string sheet;
    if (!OPT_StringOrPrompt(window, &sheet, OPT_TEXT_ROOM, "sheet", 1, nullptr, nullptr, 0, &count, words)) return 0;
    std::string names;
    int found = 0;
    if (!ZC_QueryHotspots(window, sheet.c_str(), &names, &found)) return 0;
    return ZC_Reply(window, names.c_str());
}

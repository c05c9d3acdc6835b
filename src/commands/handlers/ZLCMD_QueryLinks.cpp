// "querylinks": the names of a hotspot's links.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_Queries.h"
#include "commands/table/ZC_CommandTable.h"
#include "zc/common/ZC_Utilities.h"

// Needs both a sheet and a hotspot, read in that order, since the query takes the pair. Either one
// missing ends the command with 0 before the query runs; otherwise the names come back as one
// string, which is the reply.
int ZLCMD_QueryLinks(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    if (!ZC_QuietTargetWindow(&window, nullptr)) return 0;
    std::string sheet, hotspot;
    if (!OPT_StringOrPrompt(window, &sheet, OPT_TEXT_ROOM, "sheet", 1, nullptr, nullptr, 0, &count, words)) return 0;
    if (!OPT_StringOrPrompt(window, &hotspot, OPT_TEXT_ROOM, "hotspot", 1, nullptr, nullptr, 0, &count, words))
        return 0;
    std::string names;
    int found = 0;
    if (!ZC_QueryLinks(window, sheet.c_str(), hotspot.c_str(), &names, &found)) return 0;
    return ZC_Reply(window, names.c_str());
}

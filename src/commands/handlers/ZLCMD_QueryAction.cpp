// "queryaction": the action text of a link as it is stored.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_Queries.h"
#include "commands/table/ZC_CommandTable.h"
#include "zc/common/ZC_Utilities.h"

// Reads the sheet, hotspot and link options in that order, then looks the action up by those three
// names and replies it to the window. The first step that fails ends the command with 0, so a
// later option is not read once an earlier one is missing.
int ZLCMD_QueryAction(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    if (!ZC_QuietTargetWindow(&window, nullptr)) return 0;
    std::string sheet, hotspot, link;
    if (!OPT_StringOrPrompt(window, &sheet, OPT_TEXT_ROOM, "sheet", 1, nullptr, nullptr, 0, &count, words)) return 0;
    if (!OPT_StringOrPrompt(window, &hotspot, OPT_TEXT_ROOM, "hotspot", 1, nullptr, nullptr, 0, &count, words))
        return 0;
    if (!OPT_StringOrPrompt(window, &link, OPT_TEXT_ROOM, "link", 1, nullptr, nullptr, 0, &count, words)) return 0;
    std::string action;
    if (!ZC_QueryAction(window, sheet.c_str(), hotspot.c_str(), link.c_str(), &action)) return 0;
    return ZC_Reply(window, action.c_str());
}

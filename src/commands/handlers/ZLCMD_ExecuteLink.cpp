// "executelink": a hotspot's link activated as if it had been clicked.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/table/ZC_CommandTable.h"
#include "zc/hotspots/ZC_Hotspots.h"

// Activates a hotspot of a named sheet, by way of one of its links if one is named. The hotspot's
// name is read from the object option only when the hotspot option gave none. The answer is 1 once
// activation was requested, whatever came of it.
int ZLCMD_ExecuteLink(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    if (!ZC_TargetWindow("ZLCMD_ExecuteLink", &window, nullptr)) return 0;
    std::string hotspot, sheet, link;
    if (!OPT_StringOrPrompt(window, &hotspot, OPT_TEXT_ROOM, "hotspot", 1, nullptr, nullptr, 0, &count, words) &&
        !OPT_StringOrPrompt(window, &hotspot, OPT_TEXT_ROOM, "object", 1, nullptr, nullptr, 0, &count, words))
        return 0;
    if (!OPT_StringOrPrompt(window, &sheet, OPT_TEXT_ROOM, "sheet", 1, nullptr, nullptr, 0, &count, words)) return 0;
    // The link is optional: without it a null is passed on, not an empty name.
    const bool named = OPT_StringOrPrompt(window, &link, OPT_TEXT_ROOM, "link", 1, nullptr, nullptr, 0, &count, words) != 0;
    ZC_ActivateHotspotByName(window, named ? link.c_str() : nullptr, hotspot.c_str(), sheet.c_str());
    return 1;
}

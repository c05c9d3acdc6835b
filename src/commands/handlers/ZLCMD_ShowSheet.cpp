// "showsheet": shows a sheet, a named list's sheets or every sheet, as geometry or as a boundary.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/table/ZC_CommandTable.h"
#include "foundation/OPT_Option.h"
#include "zc/sheets/ZC_Sheets.h"

// Reads the mode flags first, then picks what to show in a fixed order: "all", then "list", then
// "sheet". The first one found wins, so "all" together with "sheet" shows every sheet.
int ZLCMD_ShowSheet(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    if (!ZC_TargetWindow("ZLCMD_ShowSheet", &window, nullptr)) return 0;
    const int boundary = OPT_TakeFlag("asboundary", 3, &count, words);
    const int geometry = OPT_TakeFlag("asgeometry", 3, &count, words);
    // Geometry wins when both flags are given; 0 means that neither was.
    const int mode = geometry ? 1 : boundary ? 2 : 0;
    if (OPT_IsPresent("all", 2, &count, words)) return ZC_ShowSheets(window, 0, mode, nullptr);
    std::string text;
    if (OPT_StringOrPrompt(window, &text, OPT_TEXT_ROOM, "list", 1, nullptr, nullptr, 0, &count, words)) {
        std::vector<std::string> names;
        std::vector<char*> vector;
        if (!ZC_ListNameVector(text.c_str(), &names, &vector)) return 0;
        return ZC_ShowSheets(window, 0, mode, vector.data());
    }
    if (!OPT_StringOrPrompt(window, &text, OPT_TEXT_ROOM, "sheet", 1, nullptr, nullptr, 0, &count, words)) return 0;
    // The mode is set before the sheet is shown. Neither call's result is checked, so this path
    // returns 1 for whatever name was read.
    ZC_SetSheetBoundaryMode(window, text.c_str(), mode);
    ZC_ShowSheet(window, text.c_str(), 0);
    return 1;
}

// "hidesheet": hides a sheet, a named list's sheets or every sheet.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/table/ZC_CommandTable.h"
#include "foundation/OPT_Option.h"
#include "zc/sheets/ZC_Sheets.h"

// Hides sheets in a scope tested as all, then list, then sheet, so the first one found decides.
// The call for several sheets gets a null array for all and an array of names for a list, and its
// result is the answer. A single sheet answers 1 without a check.
int ZLCMD_HideSheet(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    if (!ZC_TargetWindow("ZLCMD_HideSheet", &window, nullptr)) return 0;
    if (OPT_IsPresent("all", 1, &count, words)) return ZC_ShowSheets(window, 1, 0, nullptr);
    std::string text;
    if (OPT_StringOrPrompt(window, &text, OPT_TEXT_ROOM, "list", 1, nullptr, nullptr, 0, &count, words)) {
        std::vector<std::string> names;
        std::vector<char*> vector;
        if (!ZC_ListNameVector(text.c_str(), &names, &vector)) return 0;
        return ZC_ShowSheets(window, 1, 0, vector.data());
    }
    if (!OPT_StringOrPrompt(window, &text, OPT_TEXT_ROOM, "sheet", 1, nullptr, nullptr, 0, &count, words)) return 0;
    ZC_ShowSheet(window, text.c_str(), 1);
    return 1;
}

// "closesheet": closes every sheet, the sheets of a named list, or one named sheet.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/table/ZC_CommandTable.h"
#include "foundation/OPT_Option.h"
#include "zc/sheets/ZC_Sheets.h"

int RTCMD_CloseSheet(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    if (!ZC_TargetWindow("RTCMD_CloseSheet", &window, nullptr)) return 0;
    const int force = OPT_TakeFlag("force", 1, &count, words);
    if (OPT_TakeFlag("all", 1, &count, words)) {
        ZC_CloseSheets(window, 1, force);
        return 1;
    }
    std::string name;
    if (OPT_StringOrPrompt(window, &name, OPT_TEXT_ROOM, "list", 1, nullptr, nullptr, 0, &count, words)) {
        // The members are copied first: closing a sheet may run text that changes the list.
        std::vector<std::string> sheets;
        if (!ZC_ListMembers(name.c_str(), &sheets)) return 0;
        for (const std::string& sheet : sheets) ZC_CloseSheetByName(window, sheet.c_str(), force);
        return 1;
    }
    if (OPT_StringOrPrompt(window, &name, OPT_TEXT_ROOM, "sheet", 1, nullptr, nullptr, 0, &count, words)) {
        ZC_CloseSheetByName(window, name.c_str(), force);
        return 1;
    }
    return 0;
}

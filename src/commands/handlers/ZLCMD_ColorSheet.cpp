// "colorsheet": draws a sheet, a named list's sheets or every sheet in one colour.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/table/ZC_CommandTable.h"
#include "foundation/OPT_Option.h"
#include "zc/sheets/ZC_Sheets.h"

// Recolours sheets of the target window, with a colour that has to be given. The scope is tested
// as all, then list, then sheet, so the first one found decides and the later ones are not read.
// The first two return the result of the colouring call, while a single sheet answers 1 without a
// check.
int ZLCMD_ColorSheet(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    if (!ZC_TargetWindow("ZLCMD_ColorSheet", &window, nullptr)) return 0;
    std::string colour, text;
    if (!OPT_StringOrPrompt(window, &colour, OPT_TEXT_ROOM, "color", 1, nullptr, nullptr, 0, &count, words)) return 0;
    // A null array stands for every sheet here; the list branch passes names instead.
    if (OPT_TakeFlag("all", 1, &count, words)) return ZC_ColorAllSheets(window, colour.c_str(), nullptr);
    if (OPT_StringOrPrompt(window, &text, OPT_TEXT_ROOM, "list", 1, nullptr, nullptr, 0, &count, words)) {
        std::vector<std::string> names;
        std::vector<char*> vector;
        if (!ZC_ListNameVector(text.c_str(), &names, &vector)) return 0;
        return ZC_ColorAllSheets(window, colour.c_str(), vector.data());
    }
    if (!OPT_StringOrPrompt(window, &text, OPT_TEXT_ROOM, "sheet", 1, nullptr, nullptr, 0, &count, words)) return 0;
    ZC_ColorSheet(window, text.c_str(), colour.c_str());
    return 1;
}

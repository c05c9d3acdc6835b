// "savesinglecgm": every visible sheet of the target window into one CGM file.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_SheetCommands.h"
#include "commands/table/ZC_CommandTable.h"
#include "foundation/OPT_Option.h"
#include "zc/state/ZC_Globals.h"

// Saves to the path given with "as", passing 0 as the last argument; without one it passes the
// empty path and 1. Returns 1 once a target window is found, whatever the save itself did.
int ZLCMD_SaveSingleCgm(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    if (!ZC_TargetWindow("ZLCMD_SaveSingleCgm", &window, nullptr)) return 0;
    ZC_SetLastCommand(nullptr, 0, nullptr, nullptr);
    std::string path;
    if (OPT_StringOrPrompt(window, &path, OPT_TEXT_ROOM, "as", 1, nullptr, nullptr, 0, &count, words)) {
        ZC_SaveSingleCgm(window, &path, 0);
        return 1;
    }
    // The flag's result is not tested: with or without "menu" the same call follows.
    OPT_TakeFlag("menu", 1, &count, words);
    ZC_SaveSingleCgm(window, &path, 1);
    return 1;
}

// "querylist": replies the members of a named list, or the names of every list, one reply each.
#include <cstdio>

#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/nlist/NLIST_Registry.h"
#include "commands/nlist/ZC_QueryList.h"
#include "commands/table/ZC_CommandTable.h"
#include "foundation/OPT_Option.h"
#include "zc/state/ZC_Globals.h"

int ZLCMD_QueryList(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    if (!ZC_QuietTargetWindow(&window, nullptr)) window = ZC_GetMainWindow();
    if (!window) {
        // This diagnostic has no blank after the bracket; hosts match it as it stands.
        ZC_DiagnosticLine("[ZLCMD_QueryList]***%s***\n", ZC_NO_MAIN_WINDOW);
    }
    std::string name;
    if (OPT_StringOrPrompt(window, &name, OPT_TEXT_ROOM, "list", 1, nullptr, nullptr, 0, &count, words))
        return NLIST_Find(name.c_str()) ? ZC_QueryList(window, name.c_str()) : 0;
    if (OPT_TakeFlag("all", 1, &count, words)) return ZC_QueryList(window, nullptr);
    return 0;
}

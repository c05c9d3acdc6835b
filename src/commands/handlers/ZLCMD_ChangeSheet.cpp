// "changesheet": with "menu" the window's sheet list is rebuilt and the host told.
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/table/ZC_CommandTable.h"
#include "foundation/OPT_Option.h"
#include "zc/select/ZC_Select.h"

int ZLCMD_ChangeSheet(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    if (!ZC_TargetWindow("ZLCMD_ChangeSheet", &window, nullptr)) return 0;
    if (OPT_TakeFlag("menu", 1, &count, words)) ZC_RefreshSheetList(window);
    return 1;
}

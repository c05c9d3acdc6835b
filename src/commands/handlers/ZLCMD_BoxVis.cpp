// "boxvis": the extent boxes of the target window's primitives on or off.
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_ViewCommands.h"
#include "commands/table/ZC_CommandTable.h"

int ZLCMD_BoxVis(BshInterpreter*, int, char**) {
    ZI_Window* window = nullptr;
    if (!ZC_TargetWindow("ZLCMD_BoxVis", &window, nullptr)) return 0;
    return ZC_ToggleBoxVisibility(window);
}

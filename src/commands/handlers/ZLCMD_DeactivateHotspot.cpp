// "deactivatehotspot": hotspots of a sheet switched off for tracking.
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_HotspotCommands.h"
#include "commands/table/ZC_CommandTable.h"

int ZLCMD_DeactivateHotspot(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    if (!ZC_TargetWindow("ZLCMD_DeactivateHotspot", &window, nullptr)) return 0;
    return ZC_RunHotspotActivation(window, 0, count, words);
}

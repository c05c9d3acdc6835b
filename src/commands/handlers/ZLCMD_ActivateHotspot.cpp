// "activatehotspot": hotspots of a sheet switched on for tracking.
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_HotspotCommands.h"
#include "commands/table/ZC_CommandTable.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

int ZLCMD_ActivateHotspot(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    const int kind = ZC_GetCurrentWindow(&window, nullptr);
    if (!window) {
        ZC_CommandDiagnostic("ZLCMD_ActivateHotspot", ZC_NO_TARGET_WINDOW);
        return 0;
    }
    // The runtime takes any drawing window; the author only its edit windows.
    if (ZC_GetApplicationKind() == ZC_APP_RUNTIME) {
        if (kind < ZC_KIND_RUNTIME || kind > ZC_KIND_LAST) {
            ZC_CommandDiagnostic("ZLCMD_ActivateHotspot", ZC_NOT_GRAPHICS_WINDOW);
            return 0;
        }
    } else if (kind != ZC_KIND_AUTHOR) {
        ZC_CommandDiagnostic("ZLCMD_ActivateHotspot", ZC_NOT_AUTHOR_EDIT_WINDOW);
        return 0;
    }
    return ZC_RunHotspotActivation(window, 1, count, words);
}

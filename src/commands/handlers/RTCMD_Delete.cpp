// "delete": deletes the objects the user indicates, pass after pass, until nothing is indicated.
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/table/ZC_CommandTable.h"
#include "zc/menus/ZC_MenuSensitivity.h"
#include "zc/select/ZC_Select.h"

static constexpr int _RTCMD_IndicateToDelete = 3;  // the prompt "Indicate objects"

int RTCMD_Delete(BshInterpreter*, int, char**) {
    ZI_Window* window = nullptr;
    if (!ZC_TargetWindow("RTCMD_Delete", &window, nullptr)) return 0;
    int deleted = 0;
    for (;;) {
        ZI_Object** objects = nullptr;
        const int picked = ZC_IndicateObjects(window, &objects, _RTCMD_IndicateToDelete);
        if (picked <= 0) {
            ZC_FreeList(objects);
            break;
        }
        ZC_DeleteObjects(window, picked, objects);
        ZC_DrawSelection(window);
        ZC_FreeList(objects);
        deleted = 1;
    }
    if (deleted) ZC_UpdateMenuSensitivity(window);
    return deleted;
}

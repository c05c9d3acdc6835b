// "displaywindow": the target window's whole canvas erased and painted again.
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/table/ZC_CommandTable.h"
#include "zc/views/ZC_Views.h"

int ZLCMD_DisplayWindow(BshInterpreter*, int, char**) {
    ZI_Window* window = nullptr;
    if (!ZC_TargetWindow("ZLCMD_DisplayWindow", &window, nullptr)) return 0;
    ZC_InvalidateArea(window, 1, nullptr, nullptr);
    return 1;
}

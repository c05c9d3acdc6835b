// Stand-in for the command table until the command handlers are built: no command, and no
// start-up window is opened.
#include "zc/seams/ZC_CommandSeam.h"
#include "zc/state/ZC_Globals.h"

const CommandRecord CommandTable[] = {{nullptr, nullptr, -1}};

int ZC_OpenStartupWindow(int, char**) {
    ZC_SetCommandSource(ZC_SOURCE_STARTUP);
    ZI_Window* window = nullptr;
    ZC_GetCurrentWindow(&window, nullptr);
    return window ? 1 : 0;
}

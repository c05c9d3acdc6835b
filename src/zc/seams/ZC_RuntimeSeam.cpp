// Stand-in: a menu command makes the handle's window
// current for the menu source and runs the text through the interpreter.
#include "zc/seams/ZC_RuntimeSeam.h"

#include "toolkit/ZI_Types.h"
#include "zc/seams/ZC_CommandSeam.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

int ExecuteMenuCommand(HWND handle, const char* text) {
    if (!text) return 0;
    ZC_SetCommandSource(ZC_SOURCE_MENU);
    if (auto* window = static_cast<ZI_Window*>(FindToolkitObjectForHwnd(handle, ZI_TYPE_WINDOW)))
        ZC_SetCurrentWindow(window);
    return ZC_RunScript(ZC_GetInterpreter(), text);
}

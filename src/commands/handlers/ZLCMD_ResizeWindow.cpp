// "resizewindow": the target window's size, or with the canvas options its canvas's size.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_WindowState.h"
#include "commands/table/ZC_CommandTable.h"

int ZLCMD_ResizeWindow(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    if (!ZC_TargetWindow("ZLCMD_ResizeWindow", &window, nullptr)) return 0;
    int width = 0, height = 0;
    // A canvas height asks for a canvas width; there is no falling back to the window's size.
    if (OPT_IntegerOrPrompt(window, &height, "canvasheight", 7, 150, 2000, nullptr, nullptr, 0, &count, words)) {
        if (!OPT_IntegerOrPrompt(window, &width, "canvaswidth", 7, 200, 2000, nullptr, nullptr, 0, &count, words))
            return 0;
        ZC_ResizeWindow(window, width, height, 1);
        return 1;
    }
    if (!OPT_IntegerOrPrompt(window, &height, "height", 1, 150, 2000, nullptr, nullptr, 0, &count, words)) return 0;
    if (!OPT_IntegerOrPrompt(window, &width, "width", 1, 200, 2000, nullptr, nullptr, 0, &count, words)) return 0;
    ZC_ResizeWindow(window, width, height, 0);
    return 1;
}

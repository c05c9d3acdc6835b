// "querypixelheight": the canvas height in pixels.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_Queries.h"
#include "commands/table/ZC_CommandTable.h"
#include "zc/common/ZC_Utilities.h"

// Replies the height as one decimal line, so 600 goes out as "600". The cast to int makes the
// argument match %d whatever type int32_t is on the platform.
int ZLCMD_QueryPixelHeight(BshInterpreter*, int, char**) {
    ZI_Window* window = nullptr;
    if (!ZC_QuietTargetWindow(&window, nullptr)) return 0;
    int32_t height = 0;
    if (!ZC_GetPixelHeight(window, &height)) return 0;
    return ZC_ReplyFormatted(window, "%d\n", static_cast<int>(height));
}

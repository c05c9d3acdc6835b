// "queryzoombox": the world corners of the canvas, lower-left first.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_Queries.h"
#include "commands/table/ZC_CommandTable.h"
#include "zc/common/ZC_Utilities.h"

// Fetches two corners as four floats and replies them on one line in the order x1 y1 x2 y2, each
// with six decimals. A failed query returns 0 before any reply.
int ZLCMD_QueryZoomBox(BshInterpreter*, int, char**) {
    ZI_Window* window = nullptr;
    if (!ZC_QuietTargetWindow(&window, nullptr)) return 0;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!ZC_QueryZoomBox(window, &x1, &y1, &x2, &y2)) return 0;
    return ZC_ReplyFormatted(window, "%f %f %f %f\n", x1, y1, x2, y2);
}

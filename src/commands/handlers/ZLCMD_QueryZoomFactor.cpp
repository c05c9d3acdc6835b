// "queryzoomfactor": the view width against the width of the drawing.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_Queries.h"
#include "commands/table/ZC_CommandTable.h"
#include "zc/common/ZC_Utilities.h"

// Replies a single float with six decimals, so a factor of 0.5 goes out as "0.500000". Without a
// target window or a factor it returns 0 before any reply.
int ZLCMD_QueryZoomFactor(BshInterpreter*, int, char**) {
    ZI_Window* window = nullptr;
    if (!ZC_QuietTargetWindow(&window, nullptr)) return 0;
    float factor = 0;
    if (!ZC_GetZoomFactor(window, &factor)) return 0;
    return ZC_ReplyFormatted(window, "%f\n", factor);
}

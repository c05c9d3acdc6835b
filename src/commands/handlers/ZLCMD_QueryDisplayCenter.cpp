// "querydisplaycenter": the centre of the view in world units.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_Queries.h"
#include "commands/table/ZC_CommandTable.h"
#include "zc/common/ZC_Utilities.h"

// Fetches the centre into two floats and replies them on one line, x before y, with six decimals
// each: 1.5 and 2 go out as "1.500000 2.000000".
int ZLCMD_QueryDisplayCenter(BshInterpreter*, int, char**) {
    ZI_Window* window = nullptr;
    if (!ZC_QuietTargetWindow(&window, nullptr)) return 0;
    float x = 0, y = 0;
    if (!ZC_GetDisplayCenter(window, &x, &y)) return 0;
    return ZC_ReplyFormatted(window, "%f %f\n", x, y);
}

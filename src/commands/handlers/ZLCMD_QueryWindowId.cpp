// "querywindowid": the identifier the host knows the window by.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_Queries.h"
#include "commands/table/ZC_CommandTable.h"
#include "zc/common/ZC_Utilities.h"

// Replies the identifier in unsigned decimal, so 0x1F goes out as "31" and a host that works in
// hexadecimal has to convert it. %lu matches the unsigned long it is fetched into.
int ZLCMD_QueryWindowId(BshInterpreter*, int, char**) {
    ZI_Window* window = nullptr;
    if (!ZC_QuietTargetWindow(&window, nullptr)) return 0;
    unsigned long identifier = 0;
    if (!ZC_QueryWindowId(window, &identifier)) return 0;
    return ZC_ReplyFormatted(window, "%lu\n", identifier);
}

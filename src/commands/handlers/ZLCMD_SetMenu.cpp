// "setmenu": the host's text, graphics or redline menu; text and graphics only for the author
// and Sparvel applications.
#include "commands/handlers/ZC_ViewCommands.h"
#include "commands/table/ZC_CommandTable.h"
#include "foundation/OPT_Option.h"
#include "zc/state/ZC_Globals.h"

int ZLCMD_SetMenu(BshInterpreter*, int count, char** words) {
    const int kind = ZC_GetApplicationKind();
    const bool allowed = kind == ZC_APP_AUTHOR || kind == ZC_APP_SPARVEL;
    if (OPT_TakeFlag("text", 1, &count, words) && allowed) return ZC_TextMenuForward(), 1;
    if (OPT_TakeFlag("graphics", 1, &count, words) && allowed) return ZC_GraphicsMenuForward(), 1;
    if (OPT_TakeFlag("redline", 1, &count, words)) return ZC_RedlineMenuForward(), 1;
    return 0;
}

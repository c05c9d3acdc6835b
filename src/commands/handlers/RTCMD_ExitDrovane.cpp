// "exitdrovane": asks to end the runtime (unless forced) and ends it on yes.
#include "commands/table/ZC_CommandTable.h"
#include "foundation/OPT_Option.h"
#include "zc/startup/ZC_Startup.h"
#include "zc/state/ZC_Globals.h"

int RTCMD_ExitDrovane(BshInterpreter*, int count, char** words) {
    const int force = OPT_TakeFlag("force", 1, &count, words);
    ZC_ConfirmExit(force, ZC_APP_RUNTIME);
    return 1;
}

// "exitdrovane": asks to end the runtime (unless forced) and ends it on yes.
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/table/ZC_CommandTable.h"
#include "foundation/OPT_Option.h"
#include "zc/startup/ZC_Startup.h"
#include "zc/state/ZC_Globals.h"

int RTCMD_ExitDrovane(BshInterpreter*, int count, char** words) {
    const int force = OPT_TakeFlag("force", 1, &count, words);
    ZC_ConfirmExit(force, ZC_APP_RUNTIME);
    // A peer that asked for the end learns why it did not come.
    if (ZC_IsRuntimeStarted())
        ZC_CommandDiagnostic("RTCMD_ExitDrovane",
                             "The runtime stays: the exit was not confirmed (unsaved redlines are asked about first; "
                             "\"exitdrovane -force\" ends without saving them)");
    return 1;
}

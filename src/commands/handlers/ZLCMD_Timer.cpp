// "timer": the timer's start, a wait until some seconds after it, or a pause.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/table/ZC_CommandTable.h"
#include "foundation/OPT_Option.h"
#include "zc/common/ZC_Utilities.h"

// Handles one request per call, tested in the order reset, elapse, pause, so with "elapse" present
// "pause" is not looked at. Both waits read their seconds with bounds of 0 and 1000.
int ZLCMD_Timer(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    if (!ZC_TargetOrMainWindow("ZLCMD_Timer", &window, nullptr)) return 0;
    if (OPT_TakeFlag("reset", 1, &count, words)) {
        ZC_TimerReset();
        return 1;
    }
    double seconds = 0.0;
    if (OPT_IsPresent("elapse", 1, &count, words)) {
        if (OPT_ScalarOrPrompt(window, &seconds, "elapse", 1, 0.0, 1000.0, nullptr, nullptr, 0, &count, words))
            ZC_TimerWaitUntil(&seconds);
        return 1;
    }
    if (OPT_IsPresent("pause", 1, &count, words) &&
        OPT_ScalarOrPrompt(window, &seconds, "pause", 1, 0.0, 1000.0, nullptr, nullptr, 0, &count, words))
        ZC_TimerPause(&seconds);
    // A value that could not be read skips the pause but still returns 1, as does a call with none
    // of the three options.
    return 1;
}

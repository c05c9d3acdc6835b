// "addtext": a text at each location the user enters, typed in place or given.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_AddObjects.h"
#include "commands/table/ZC_CommandTable.h"
#include "foundation/OPT_Option.h"
#include "zc/prompt/ZC_Prompt.h"

int ZLCMD_AddText(BshInterpreter*, int count, char** words) {
    // Taken before the group options, so that "-i" is never read as the start of another word.
    const bool interactive = OPT_TakeFlag("interactive", 1, &count, words) == 1;
    AddCommandFrame frame;
    if (!ZC_BeginAddCommand("ZLCMD_AddText", "text", false, &count, words, &frame)) return 0;
    ZC_BeginAddPrompt(&frame, ZC_REQUEST_TEXT);
    int result = 0;
    do {
        if (!ZC_GetPoints(frame.window, &count, words)) break;
        const std::vector<DidPair> points = ZC_AcceptedPoints(frame);
        if (points.empty()) break;
        std::string text;
        if (!ZC_TakeAddText(frame, interactive, points.back(), -1, &text, &count, words)) break;
        if (ZC_AddText(frame.window, text.c_str(), float(points.back().x), float(points.back().y), ZC_AddGroup(frame)))
            result = 1;
    } while (ZC_AddAgain(frame, false));
    return ZC_EndAddCommand(&frame, result);
}

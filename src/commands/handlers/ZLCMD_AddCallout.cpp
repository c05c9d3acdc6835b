// "addcallout": a callout whose leader runs through two or three entered points, with a text
// typed in place or given.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_AddObjects.h"
#include "commands/table/ZC_CommandTable.h"
#include "did/draw/DID_Records.h"
#include "foundation/OPT_Option.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/prompt/ZC_Prompt.h"

namespace {

constexpr float kTypingGap = 1.0f;   // world units between the leader's end and the typed text

}  // namespace

int ZLCMD_AddCallout(BshInterpreter*, int count, char** words) {
    const bool interactive = OPT_TakeFlag("interactive", 1, &count, words) == 1;
    AddCommandFrame frame;
    if (!ZC_BeginAddCommand("ZLCMD_AddCallout", "callout", false, &count, words, &frame)) return 0;
    const bool threePoint = OPT_TakeFlag("threepoint", 2, &count, words) == 1;
    ZC_BeginAddPrompt(&frame, threePoint ? ZC_REQUEST_CALLOUT3 : ZC_REQUEST_CALLOUT2);
    int result = 0;
    do {
        if (!ZC_GetPoints(frame.window, &count, words)) break;
        std::vector<DidPair> points = ZC_AcceptedPoints(frame);
        // A text point on the one before it adds nothing to the leader.
        if (ZC_LastPointsCoincide(frame.window, points.data(), static_cast<int>(points.size()))) points.pop_back();
        if (points.size() < 2) continue;
        DidPair anchor{};
        int code = 1;
        DID_CalloutTextAnchor(points[points.size() - 2], points.back(), kTypingGap, &anchor, &code);
        const int alignment = code >= 6 && code <= 8 ? 7 : 1;
        std::string text;
        if (!OPT_StringOrPrompt(frame.window, &text, ZC_ADD_TEXT_ROOM, "text", 2, nullptr, nullptr, 0, &count, words) &&
            !ZC_TakeAddText(frame, interactive, anchor, alignment, &text, &count, words))
            break;
        if (ZC_AddCallout(frame.window, text.c_str(), points.data(), static_cast<int>(points.size()), ZC_AddGroup(frame)))
            result = 1;
    } while (ZC_AddAgain(frame, true));
    return ZC_EndAddCommand(&frame, result);
}

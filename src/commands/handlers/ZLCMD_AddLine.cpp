// "addline": a polyline through the points of each line the user enters.
#include "commands/handlers/ZC_AddObjects.h"
#include "commands/table/ZC_CommandTable.h"
#include "zc/prompt/ZC_Prompt.h"
#include "zc/window/ZC_Window.h"

namespace {

// The line prompt stops at two points for the other commands; a line added here runs through
// as many as the user enters before finishing it.
constexpr int32_t kMostLinePoints = 10000;

}  // namespace

int ZLCMD_AddLine(BshInterpreter*, int count, char** words) {
    AddCommandFrame frame;
    if (!ZC_BeginAddCommand("ZLCMD_AddLine", "line", false, &count, words, &frame)) return 0;
    ZC_BeginAddPrompt(&frame, ZC_REQUEST_LINE);
    frame.state->prompt.maximumPoints = kMostLinePoints;
    int result = 0;
    do {
        if (!ZC_GetPoints(frame.window, &count, words)) break;
        const std::vector<DidPair> points = ZC_AcceptedPoints(frame);
        if (ZC_AddPolyline(frame.window, points.data(), static_cast<int>(points.size()), 1, ZC_AddGroup(frame)))
            result = 1;
    } while (ZC_AddAgain(frame, true));
    return ZC_EndAddCommand(&frame, result);
}

// "addrectangle": a rectangle from two corners, or a parallelogram from three, as a closed polyline.
#include "commands/handlers/ZC_AddObjects.h"
#include "commands/table/ZC_CommandTable.h"
#include "foundation/OPT_Option.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/prompt/ZC_Prompt.h"

namespace {

constexpr int kClosedCorners = 5;

// The closed outline of the figure the corners give; false when too few were entered.
bool _ZC_ClosedOutline(const std::vector<DidPair>& corners, bool parallelogram, DidPair outline[kClosedCorners]) {
    if (parallelogram) {
        if (corners.size() < 3) return false;
        DidPair four[4] = {corners[0], corners[1], corners[2], DidPair{}};
        ZC_ParallelogramCorner(four);
        for (int i = 0; i < 4; ++i) outline[i] = four[i];
        outline[4] = four[0];
        return true;
    }
    if (corners.size() < 2) return false;
    const DidPair a = corners[0], b = corners[1];
    outline[0] = a;
    outline[1] = DidPair{a.x, b.y};
    outline[2] = b;
    outline[3] = DidPair{b.x, a.y};
    outline[4] = a;
    return true;
}

}  // namespace

int ZLCMD_AddRectangle(BshInterpreter*, int count, char** words) {
    AddCommandFrame frame;
    if (!ZC_BeginAddCommand("ZLCMD_AddRectangle", "rectangle", false, &count, words, &frame)) return 0;
    const bool parallelogram = OPT_TakeFlag("parallelogram", 4, &count, words) == 1;
    ZC_BeginAddPrompt(&frame, parallelogram ? ZC_REQUEST_PARALLELOGRAM : ZC_REQUEST_RECTANGLE);
    int result = 0;
    do {
        if (!ZC_GetPoints(frame.window, &count, words)) break;
        // The outline has its own five points: the prompt holds only the corners it asked for.
        DidPair outline[kClosedCorners];
        if (_ZC_ClosedOutline(ZC_AcceptedPoints(frame), parallelogram, outline) &&
            ZC_AddPolyline(frame.window, outline, kClosedCorners, 1, ZC_AddGroup(frame)))
            result = 1;
    } while (ZC_AddAgain(frame, false));
    return ZC_EndAddCommand(&frame, result);
}

// "addcircle": a circle from its centre and a point on it, from three points on it, or from its
// centre with a radius given once for the whole command.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_AddObjects.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/table/ZC_CommandTable.h"
#include "foundation/OPT_Option.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/prompt/ZC_Prompt.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

namespace {

constexpr const char* kHandler = "ZLCMD_AddCircle";
// Limits handed to the option reader for a given radius; a radius worked out from entered points
// is not held to them here.
constexpr double kSmallestRadius = 0.0001;
constexpr double kLargestRadius = 10000.0;

// The circle the accepted points give for the prompt's type; false when they give none.
bool _ZC_CircleOf(const AddCommandFrame& frame, float givenRadius, float* radius, DidPair* centre) {
    std::vector<DidPair> points = ZC_AcceptedPoints(frame);
    // The prompt type, set when the prompt begins, tells how many points are needed and what they
    // mean; the given radius matters only to the first case.
    switch (frame.state->prompt.promptType) {
    case ZC_PROMPT_CIRCLE_RADIUS:
        if (points.empty()) return false;
        *centre = points[0];
        *radius = givenRadius;
        return true;
    case ZC_PROMPT_CIRCLE: {
        if (points.size() < 2) return false;
        // Centre first, then the point on the circle: (1, 1) and (4, 5) make the segment {1, 1, 4,
        // 5}, whose length 5 is the radius.
        const float segment[4] = {float(points[0].x), float(points[0].y), float(points[1].x), float(points[1].y)};
        *centre = points[0];
        return ZC_SegmentLength(segment, radius) == 1;
    }
    case ZC_PROMPT_CIRCLE3:
        if (points.size() < 3) return false;
        // The call gets the three points on the circle and leaves the centre in the first of them,
        // so points[0] is the centre only after it has succeeded.
        if (!ZC_CircleFrom3Points(points.data(), radius)) {
            ZC_CommandDiagnostic(kHandler, "The three points lie on one line: no circle added");
            return false;
        }
        *centre = points[0];
        return true;
    default:
        return false;
    }
}

}  // namespace

int ZLCMD_AddCircle(BshInterpreter*, int count, char** words) {
    AddCommandFrame frame;
    if (!ZC_BeginAddCommand(kHandler, "circle", true, &count, words, &frame)) return 0;
    int request = ZC_REQUEST_CIRCLE_RADIUS;
    float radius = 0.0f;
    if (OPT_TakeFlag("cp", 2, &count, words)) {
        request = ZC_REQUEST_CIRCLE_CENTRE;
    } else if (OPT_TakeFlag("3p", 2, &count, words)) {
        request = ZC_REQUEST_CIRCLE3;
    } else {
        // The radius of the previous use is the starting value. The new one is stored only once it
        // has been accepted, so a refused radius leaves the old one for next time.
        double value = ZC_GetLastCircleRadius();
        if (!OPT_ScalarOrPrompt(frame.window, &value, "radius", 1, kSmallestRadius, kLargestRadius, "Radius",
                                "Circle Radius", 0, &count, words))
            return 0;
        ZC_SetLastCircleRadius(value);
        radius = static_cast<float>(value);
    }
    // Only the radius request passes a radius. It goes by address, and the local it points to
    // stays alive until the command has ended.
    ZC_BeginAddPrompt(&frame, request, request == ZC_REQUEST_CIRCLE_RADIUS ? &radius : nullptr);
    int result = 0;
    // A round that gives no circle, such as three points on one line, does not end the loop, and
    // one circle added in any round is enough for a result of 1.
    do {
        if (!ZC_GetPoints(frame.window, &count, words)) break;
        float circleRadius = 0.0f;
        DidPair centre{};
        if (_ZC_CircleOf(frame, radius, &circleRadius, &centre) &&
            ZC_AddCircle(frame.window, circleRadius, float(centre.x), float(centre.y), ZC_AddGroup(frame)))
            result = 1;
    } while (ZC_AddAgain(frame, true));
    return ZC_EndAddCommand(&frame, result);
}

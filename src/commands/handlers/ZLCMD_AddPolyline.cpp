// "addmultiline": a polyline entered point by point, sketched freehand, or traced along the
// outlines of what the window draws inside a freehand polygon.
#include "commands/handlers/ZC_AddObjects.h"
#include "commands/table/ZC_CommandTable.h"
#include "foundation/OPT_Option.h"
#include "image/OUTL_Outline.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/outline/ZC_Outline.h"
#include "zc/prompt/ZC_Prompt.h"

namespace {

constexpr double kSketchTolerance = 1.0;
constexpr double kLinearSketchTolerance = 8.0;

// Adds a polyline for each outline traced inside the polygon; the number added.
int _ZC_AddTracedOutlines(const AddCommandFrame& frame, std::vector<DidPair> polygon) {
    // The tracer takes the corners as a flat x, y row: (1, 2) and (3, 4) become 1, 2, 3, 4. The
    // count passed with it is that of the points, here 2, not of the floats.
    std::vector<float> corners;
    for (const DidPair& p : polygon) {
        corners.push_back(static_cast<float>(p.x));
        corners.push_back(static_cast<float>(p.y));
    }
    OutlineServices services{};
    ZC_FillOutlineServices(&services);
    PointPairArrayList outlines{};
    OUTL_TraceObjectOutlines(&services, frame.window, corners.data(), static_cast<int32_t>(polygon.size()), &outlines, 1);
    int added = 0;
    for (PointPairArray* outline = outlines.first; outline; outline = outline->next) {
        // A single point makes no line.
        if (outline->count <= 1) continue;
        std::vector<DidPair> points(static_cast<size_t>(outline->count));
        // Traced points are in window coordinates, while the polyline is added in sheet
        // coordinates, so each is converted first.
        for (int32_t i = 0; i < outline->count; ++i)
            ZC_WindowToSheetPoint(frame.window, 1, &points[size_t(i)], DidPair{outline->points[i].x, outline->points[i].y});
        // The flag is 1 until one polyline has been added and 0 afterwards; a failed add leaves it
        // at 1 for the next outline.
        if (ZC_AddPolyline(frame.window, points.data(), outline->count, added == 0 ? 1 : 0, ZC_AddGroup(frame))) ++added;
    }
    // Emptied only after the loop, which follows the next pointers inside the list.
    OUTL_EmptyPointArrayList(&outlines);
    return added;
}

}  // namespace

int ZLCMD_AddPolyline(BshInterpreter*, int count, char** words) {
    AddCommandFrame frame;
    if (!ZC_BeginAddCommand("ZLCMD_AddPolyline", "polyline", false, &count, words, &frame)) return 0;
    int request = ZC_REQUEST_POLYLINE;
    double tolerance = kSketchTolerance;
    bool outline = false;
    if (OPT_TakeFlag("sketch", 1, &count, words)) {
        request = ZC_REQUEST_SKETCH;
        // Read only together with "sketch"; an outline polygon is always reduced with the
        // tolerance of 1.
        if (OPT_TakeFlag("linear", 1, &count, words)) tolerance = kLinearSketchTolerance;
    } else if (OPT_TakeFlag("outline", 1, &count, words)) {
        request = ZC_REQUEST_SKETCH2;
        outline = true;
    }
    ZC_BeginAddPrompt(&frame, request);
    int result = 0;
    do {
        if (!ZC_GetPoints(frame.window, &count, words)) break;
        std::vector<DidPair> points = ZC_AcceptedPoints(frame);
        int entered = static_cast<int>(points.size());
        // Points entered one by one are kept as they are. Freehand ones are reduced in place, and
        // entered comes back as the number left at the front of the array.
        if (request != ZC_REQUEST_POLYLINE) ZC_ReducePolyline(frame.window, points.data(), &entered, tolerance);
        // Cuts off the leftovers behind the reduced points. A negative count is raised to 0 first,
        // since as size_t it would become a huge size.
        points.resize(static_cast<size_t>(std::max(entered, 0)));
        if (outline) {
            const int added = _ZC_AddTracedOutlines(frame, points);
            if (added > 0) result = 1;
            // Shown even when nothing was added, so the user sees a count of 0.
            ZC_ShowMessage(frame.window, "# outline& added", &added, 1);
        } else if (entered > 1 && ZC_AddPolyline(frame.window, points.data(), entered, 1, ZC_AddGroup(frame))) {
            result = 1;
        }
    } while (ZC_AddAgain(frame, true));
    return ZC_EndAddCommand(&frame, result);
}

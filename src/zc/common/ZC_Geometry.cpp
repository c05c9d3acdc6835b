// Plane geometry of snapping and the add-object commands, and the prompt constraints.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "did/bridge/ARC_Geometry.h"
#include "foundation/GEO_Geometry.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/window/ZC_Window.h"

namespace {
// Pi divided by 180, for the cosine and sine of ZC_ConstrainToAngle.
constexpr float kRadiansPerDegree = 0.017453292f;
// Compared with the cross product of the full direction vectors, so it depends on their lengths as
// well as the angle between them: perpendicular segments 0.001 long give 1e-6 and count as
// parallel.
constexpr float kParallelLimit = 1e-5f;
// A fraction of each segment's own length, not a distance: a segment 1000 long accepts a crossing
// up to 0.1 beyond its ends.
constexpr float kSegmentSlack = 0.0001f;
constexpr double kAreaEpsilon = 1e-12;
constexpr float kCoincidePixels = 2.5f;

// Twice the signed area of the triangle spanned by a and b: positive when b lies counterclockwise
// of a with y up, 0 when they are parallel.
float _ZC_Cross(DidPair a, DidPair b) { return a.x * b.y - a.y * b.x; }
DidPair _ZC_Minus(DidPair a, DidPair b) { return {a.x - b.x, a.y - b.y}; }
// Exact comparison without tolerance: ends that differ by rounding are different points.
bool _ZC_Same(DidPair a, DidPair b) { return a.x == b.x && a.y == b.y; }
}  // namespace

float ZC_Distance(float x1, float y1, float x2, float y2) { return std::hypot(x2 - x1, y2 - y1); }

int ZC_SegmentLength(const float segment[4], float* length) {
    if (!segment || !length) return 0;
    *length = ZC_Distance(segment[0], segment[1], segment[2], segment[3]);
    return *length > 0.0f ? 1 : 0;
}

float ZC_AngleOfVector(DidPair p0, DidPair p1) {
    // The direction from p0 to p1 turned half way round; a vector of no length gives 180.
    float angle = GEO_VectorAngle(p1.y - p0.y, p1.x - p0.x, 0) + 180.0f;
    // A raw angle of 270 becomes 450 and wraps to 90; one subtraction is enough for raw angles
    // below 540.
    if (angle >= 360.0f) angle -= 360.0f;
    return angle;
}

// The first point is both input and output: a caller that still needs it must keep a copy. On a 0
// answer neither the points nor the radius have been changed.
int ZC_CircleFrom3Points(DidPair points[3], float* radius) {
    if (!points || !radius) return 0;
    ArcGeometry arc{};
    if (ARC_CircleThrough3Points(&arc, points[0], points[1], points[2]) != ARC_DONE) return 0;
    points[0] = {arc.centre.x, arc.centre.y};
    *radius = arc.firstRadius;
    return 1;
}

// Subtracts the first edge from the third corner, so the corners run round the figure: (0,0),
// (4,0), (5,3) give (1,3). The array needs room for four points although only three are read.
DidPair ZC_ParallelogramCorner(DidPair points[4]) {
    points[3] = {points[2].x - (points[1].x - points[0].x), points[2].y - (points[1].y - points[0].y)};
    return points[3];
}

// The sign carries the orientation, which ZC_PolygonCentroid relies on: (0,0), (4,0), (0,3) give
// 6, and the same corners in reverse order give -6.
float ZC_TriangleArea(const DidPair points[3]) {
    return 0.5f * _ZC_Cross(_ZC_Minus(points[1], points[0]), _ZC_Minus(points[2], points[0]));
}

DidPair ZC_TriangleCentroid(const DidPair points[3]) {
    // The medians from the first and second corners meet at the mean of the corners; for
    // collinear corners they coincide and the first corner serves.
    if (ZC_TriangleArea(points) == 0.0f) return points[0];
    return {(points[0].x + points[1].x + points[2].x) / 3.0f, (points[0].y + points[1].y + points[2].y) / 3.0f};
}

// Below three points there is no area to weigh, so one point is its own centre and two give their
// midpoint. From three on, the figure is cut into triangles that all start at the first point.
int ZC_PolygonCentroid(const DidPair* points, int count, DidPair* centre) {
    if (!points || !centre || count < 1) return 0;
    if (count == 1) return *centre = points[0], 1;
    if (count == 2) return *centre = {(points[0].x + points[1].x) / 2, (points[0].y + points[1].y) / 2}, 1;
    // Signed areas weight the triangle centroids, so either orientation gives the same centre.
    double area = 0.0, x = 0.0, y = 0.0;
    // Triangles that fall outside a concave outline get the opposite sign and cancel the excess.
    // For the square (0,0), (2,0), (2,2), (0,2) the areas are 2 and 2, x sums to 8/3 + 4/3 = 4,
    // and 4 / 4 gives the centre x of 1.
    for (int i = 1; i + 1 < count; ++i) {
        const DidPair triangle[3] = {points[0], points[i], points[i + 1]};
        const double a = ZC_TriangleArea(triangle);
        area += a;
        x += a * (triangle[0].x + triangle[1].x + triangle[2].x) / 3.0;
        y += a * (triangle[0].y + triangle[1].y + triangle[2].y) / 3.0;
    }
    // Guards the division below. The first point is still written with the 0 answer, also for a
    // crossed outline whose parts cancel out.
    if (std::fabs(area) < kAreaEpsilon) return *centre = points[0], 0;
    *centre = {static_cast<float>(x / area), static_cast<float>(y / area)};
    return 1;
}

// The arrays hold starts and ends: one line runs from pointsA[i] to pointsB[i], the other from
// pointsA[j] to pointsB[j]. The point can be written even when the answer is 0, so callers must go
// by the answer to know whether the lines cross.
int ZC_IntersectLines(const DidPair* pointsA, const DidPair* pointsB, int i, int j, int infinite, DidPair* point) {
    if (!pointsA || !pointsB || !point) return 0;
    const DidPair p = pointsA[i], r = _ZC_Minus(pointsB[i], pointsA[i]);
    const DidPair q = pointsA[j], s = _ZC_Minus(pointsB[j], pointsA[j]);
    const float denominator = _ZC_Cross(r, s);
    if (std::fabs(denominator) < kParallelLimit) {
        // Parallel lines meet only where one segment ends where the other begins or ends.
        for (DidPair a : {pointsA[i], pointsB[i]})
            for (DidPair b : {pointsA[j], pointsB[j]})
                if (_ZC_Same(a, b)) return *point = a, 0;
        // A shared end above also answers 0, but with the point set; here the point keeps its
        // former value.
        return 0;
    }
    const DidPair qp = _ZC_Minus(q, p);
    // Solves p + t*r = q + u*s, with t and u running from 0 to 1 along their segments. For
    // (0,0)-(4,0) and (2,-1)-(2,1) the denominator is 8, both fractions are 4/8, and the crossing
    // is (2,0).
    const float t = _ZC_Cross(qp, s) / denominator;
    const float u = _ZC_Cross(qp, r) / denominator;
    *point = {p.x + t * r.x, p.y + t * r.y};
    // Endless lines take any crossing; otherwise both fractions must lie on their segments within
    // the slack.
    if (infinite) return 1;
    const auto inside = [](float v) { return v >= -kSegmentSlack && v <= 1.0f + kSegmentSlack; };
    return inside(t) && inside(u) ? 1 : 0;
}

DidPair ZC_NearestOnSegment(DidPair p, DidPair a, DidPair b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float lengthSquared = dx * dx + dy * dy;
    // Both ends are the same point, and the projection below would divide by zero.
    if (lengthSquared <= 0.0f) return a;
    // The projection of p as a fraction of the segment, held to its ends: for p (5,3) on
    // (0,0)-(4,0) it is 20/16 = 1.25, which becomes 1 and gives the end (4,0).
    const float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0f, 1.0f);
    return {a.x + t * dx, a.y + t * dy};
}

float ZC_PointSegmentDistance(DidPair p, DidPair a, DidPair b) {
    const DidPair nearest = ZC_NearestOnSegment(p, a, b);
    return std::hypot(p.x - nearest.x, p.y - nearest.y);
}

// Tests the two newest points in a square window rather than by distance. The limit is asked for
// in sheet units, so the points must be in sheet units too.
int ZC_LastPointsCoincide(ZI_Window* window, const DidPair* points, int count) {
    if (!points || count < 2) return 0;
    // A failed conversion leaves the limit at 0, and with the strict comparison below even
    // identical points then do not coincide.
    float limit = 0.0f;
    ZC_DeviceToUnitsLength(window, ZC_UNITS_SHEET, &limit, kCoincidePixels);
    const DidPair a = points[count - 2], b = points[count - 1];
    return std::fabs(a.x - b.x) < limit && std::fabs(a.y - b.y) < limit ? 1 : 0;
}

// Grows the first rectangle in place. fmin and fmax pass over a NaN operand when the other is a
// number, so an undefined coordinate does not spread.
void ZC_UnionRect(DidPair* minimum, DidPair* maximum, DidPair otherMinimum, DidPair otherMaximum) {
    if (!minimum || !maximum) return;
    minimum->x = std::fmin(minimum->x, otherMinimum.x);
    minimum->y = std::fmin(minimum->y, otherMinimum.y);
    maximum->x = std::fmax(maximum->x, otherMaximum.x);
    maximum->y = std::fmax(maximum->y, otherMaximum.y);
}

// The caller owns the new array and releases it with delete[]. A refused call leaves the list
// pointer as it was.
int ZC_MakeVertexList(DidPoint** list, int count, const DidPair* points) {
    if (!list || !points || count < 1) return 0;
    *list = new DidPoint[static_cast<size_t>(count)];
    for (int i = 0; i < count; ++i) (*list)[i] = DidPoint{points[i].x, points[i].y, 0};
    return 1;
}

// A device coordinate rounded to its pixel, held within the range of pixel coordinates.
static int32_t _ZC_DevicePixel(float value) {
    constexpr double kLimit = 1 << 30;
    // Must come before the clamp, which lets a NaN through, since lround has no defined result for
    // it. Infinities are caught by the clamp and land on the limit.
    if (std::isnan(value)) return 0;
    return static_cast<int32_t>(std::lround(std::clamp(double(value), -kLimit, kLimit)));
}

// Thins the line in device pixels, so the tolerance acts at the current display scale. Kept points
// come back from whole pixels and may therefore shift slightly from their former coordinates.
int ZC_ReducePolyline(ZI_Window* window, DidPair* points, int* count, double tolerance) {
    if (!points || !count || *count < 1) return 0;
    WindowState* state = ZC_GetWindowState(window);
    // The points are taken to be in the units of the window's prompt, or in sheet units when the
    // window has no state.
    const int units = state ? state->prompt.units : ZC_UNITS_SHEET;
    std::vector<GeoIntPoint> pixels(static_cast<size_t>(*count));
    for (int i = 0; i < *count; ++i) {
        DidPair device{};
        ZC_UnitsPointToDevice(window, units, &device, points[i]);
        pixels[i] = {_ZC_DevicePixel(device.x), _ZC_DevicePixel(device.y)};
    }
    const int kept = GEO_ReducePolyline(pixels.data(), *count, tolerance);
    // The reduction leaves the kept points at the front of the array; entries beyond the new count
    // keep their old values.
    for (int i = 0; i < kept; ++i)
        ZC_DevicePointToUnits(window, units, &points[i], DidPair{static_cast<float>(pixels[i].x), static_cast<float>(pixels[i].y)});
    *count = kept;
    return 1;
}

int ZC_GetObjectSheet(const void* object, ZI_Sheet** sheet) {
    if (!object || !sheet) return 0;
    // A successful query that yields no sheet counts as a failure, so 1 guarantees a usable
    // pointer.
    return ZI_GetObjectSheet(object, sheet) == ZI_OK && *sheet ? 1 : 0;
}

void ZC_TrimTrailing(char* text) {
    if (!text || !*text) return;
    size_t length = std::strlen(text);
    // Stops at length 1, so a text of blanks keeps its first character. Tabs are not removed.
    while (length > 1 && (text[length - 1] == ' ' || text[length - 1] == '\n' || text[length - 1] == '\r'))
        text[--length] = '\0';
}

// ---- prompt constraints ----
void ZC_ApplyConstraint(PromptState* prompt, int which) {
    if (!prompt || !prompt->constraint.callback) return;
    // Kind 7 loads the null.cur pointer and kind 0 the arrow; the arrow is set before the callback
    // moves any point.
    if (prompt->cursorKind == 7 && prompt->constraint.restoresCursor) AppHook_SetCursorKind(prompt, 0);
    prompt->constraint.callback(prompt, which);
}

namespace {
// Runs a constraint on the device point, the world point (y up there: negated around it) or both.
template <class Move>
void _ZC_ConstrainPoints(PromptState* prompt, int which, Move move) {
    // Without a previous point there is nothing to measure from, and the last points stay as they
    // are.
    if (!prompt || !prompt->hasPrevious) return;
    if (which == 0 || which == 1) move(prompt->previousDevice, prompt->lastDevice);
    if (which == 2 || which == 1) {
        // Negating y gives the constraint the same downward y as device coordinates, so one
        // formula serves both spaces; the result is negated back when stored.
        DidPair previous{prompt->previousWorld.x, -prompt->previousWorld.y};
        DidPair last{prompt->lastWorld.x, -prompt->lastWorld.y};
        move(previous, last);
        prompt->lastWorld = {last.x, -last.y};
    }
}
}  // namespace

void ZC_ConstrainDiagonal(PromptState* prompt, int which) {
    _ZC_ConstrainPoints(prompt, which, [](DidPair previous, DidPair& last) {
        const float dx = last.x - previous.x, dy = last.y - previous.y;
        // The longer side sets both spans, which makes the box square: from (10,10), the point
        // (13,5) has spans 3 and -5 and becomes (15,5). A span of 0 counts as positive.
        const float size = std::fmax(std::fabs(dx), std::fabs(dy));
        last.x = previous.x + (dx < 0 ? -size : size);
        last.y = previous.y + (dy < 0 ? -size : size);
    });
}

void ZC_ConstrainToAngle(PromptState* prompt, int which) {
    if (!prompt) return;
    const float radians = prompt->constraint.angle * kRadiansPerDegree;
    const float c = std::cos(radians), s = std::sin(radians);
    _ZC_ConstrainPoints(prompt, which, [c, s](DidPair previous, DidPair& last) {
        // Near-vertical and near-horizontal angles, the latter within about 2.6 degrees, copy one
        // coordinate exactly, so no rounding creeps into a straight line.
        if (std::fabs(c) < 0.0001f) return void(last.x = previous.x);
        if (std::fabs(c) >= 0.999f) return void(last.y = previous.y);
        // Projects the movement on the unit direction: at 45 degrees a move from (0,0) to (4,0)
        // has a length of 2.83 along it and ends at (2,2).
        const float along = (last.x - previous.x) * c + (last.y - previous.y) * s;
        last = {previous.x + along * c, previous.y + along * s};
    });
}

void ZC_ClearConstraintState(PromptState* prompt) {
    if (prompt && prompt->hasPrevious) prompt->constraint.state = 0;
}

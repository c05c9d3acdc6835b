// The live snap, the one-off snap of a drag's first point and the candidate routines.
#include "zc/snap/ZC_Snap.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "foundation/GEO_Geometry.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/prompt/ZC_Prompt.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"
#include "zc/windowhooks/ZC_WindowHooks.h"

namespace {

constexpr float _ZC_SEARCH_PIXELS = 25.0f;       // first search square and circle reach
constexpr float _ZC_WIDE_SEARCH_PIXELS = 100.0f; // second square when the first finds nothing
// How far the pointer's distance from the last accepted point may differ from the segment length,
// in pixels; a difference of exactly 5 is refused.
constexpr float _ZC_EQUAL_LENGTH_PIXELS = 5.0f;

// The module's state, process-wide: the mode last named in the message line.
struct SnapModuleState {
    // Starts at -1, which matches no mode, so the first marker toggle writes the message line.
    int lastNamedMode = -1;
};
SnapModuleState g_snap;

struct Segment {
    DidPair a, b;
    float distance = 0.0f;  // from the point searched for
};

float _ZC_Distance(DidPair a, DidPair b) { return std::hypot(a.x - b.x, a.y - b.y); }

float _ZC_DirectionDegrees(DidPair from, DidPair to) { return GEO_VectorAngle(to.y - from.y, to.x - from.x, 0); }

// Gives a line and its reverse the same angle: 270 becomes 90. fmod keeps the sign of its input,
// so -30 stays -30 there and needs the added half turn to become 150.
float _ZC_FoldHalfTurn(float degrees) {
    float folded = std::fmod(degrees, 180.0f);
    if (folded < 0.0f) folded += 180.0f;
    return folded;
}

// The nearest segment of each path (its first points only), nearest first.
std::vector<Segment> _ZC_NearestSegmentPerPath(const SnapScene& scene, DidPair point) {
    std::vector<Segment> nearest;
    for (const auto& path : scene.paths) {
        const size_t count = std::min<size_t>(path.size(), ZC_SNAP_MAX_POINTS);
        Segment best;
        bool found = false;
        // A path of fewer than two points has no segment and adds nothing to the result.
        for (size_t i = 1; i < count; ++i) {
            const float d = ZC_PointSegmentDistance(point, path[i - 1], path[i]);
            if (!found || d < best.distance) best = {path[i - 1], path[i], d};
            found = true;
        }
        if (found) nearest.push_back(best);
    }
    // Stable, so that equally near segments keep the scene's order and the front one is
    // predictable.
    std::stable_sort(nearest.begin(), nearest.end(),
                     [](const Segment& l, const Segment& r) { return l.distance < r.distance; });
    return nearest;
}

void _ZC_SetEdge(SnapWork* work, DidPair a, DidPair b) {
    work->edgeAngle = _ZC_DirectionDegrees(a, b);
    work->edgeLength = _ZC_Distance(a, b);
}

// Both fields take the same marker value, for a snap that lies on no segment.
void _ZC_ResetEdge(SnapWork* work) {
    work->edgeAngle = ZC_SNAP_NO_EDGE;
    work->edgeLength = ZC_SNAP_NO_EDGE;
}

// Solves s.a + u * r = t.a + v * q. For (0,0)-(10,0) and (4,-5)-(4,5) the denominator is 100, u is
// 0.4 and v is 0.5, which gives (4,0). Touching ends count as a crossing; on false the output is
// left alone.
bool _ZC_SegmentIntersection(const Segment& s, const Segment& t, DidPair* out) {
    const float rx = s.b.x - s.a.x, ry = s.b.y - s.a.y;
    const float qx = t.b.x - t.a.x, qy = t.b.y - t.a.y;
    const float denominator = rx * qy - ry * qx;
    // Parallel, collinear and zero-length segments all end here, before the division.
    if (denominator == 0.0f) return false;
    const float ax = t.a.x - s.a.x, ay = t.a.y - s.a.y;
    const float u = (ax * qy - ay * qx) / denominator;
    const float v = (ax * ry - ay * rx) / denominator;
    if (u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f) return false;
    *out = {s.a.x + u * rx, s.a.y + u * ry};
    return true;
}

// Device y grows downwards and world y upwards, hence the minus. With origin (100,200), 0.5 units
// per pixel and the pointer at (30,40) the result is (115,180).
DidPair _ZC_PointerWorld(const SnapPromptSide* side) {
    return {side->deviceOrigin.x + side->pointerX * side->worldPerPixel,
            side->deviceOrigin.y - side->pointerY * side->worldPerPixel};
}

void _ZC_WorldToDevice(const SnapPromptSide* side, DidPair world, int32_t* x, int32_t* y) {
    // A scale that is zero, negative or NaN counts as 1, so the divisions below stay defined.
    const float wpp = side->worldPerPixel > 0.0f ? side->worldPerPixel : 1.0f;
    *x = ZC_TruncatePixel((world.x - side->deviceOrigin.x) / wpp);
    *y = ZC_TruncatePixel((side->deviceOrigin.y - world.y) / wpp);
}

int _ZC_InputPending(const SnapPromptSide* side) {
    // Without a callback nothing is ever pending and a live snap runs to its end.
    return side->inputPending ? side->inputPending(side->argument) : 0;
}

bool _ZC_ModeOn(int mode) { return ZC_GetSnapEnabled() && ZC_IsSnapModeEnabled(mode); }

// The objects around the point: a square of the best distance while snapping is active, else 25
// pixels and, when that finds nothing, 100 pixels.
SnapScene _ZC_CollectScene(const SnapWork* work, const SnapPromptSide* side, DidPair point) {
    SnapScene scene;
    // An empty scene still leaves the entered points, the direction, equal length and grid snaps,
    // which do not need it.
    if (!side->collect) return scene;
    // The caller sets active and bestDistance before calling; the square then reaches no further
    // than a candidate could be accepted.
    if (work->active) {
        side->collect(side->argument, point, work->bestDistance, &scene);
        return scene;
    }
    side->collect(side->argument, point, _ZC_SEARCH_PIXELS * side->worldPerPixel, &scene);
    if (scene.paths.empty() && scene.vertices.empty() && scene.circles.empty())
        side->collect(side->argument, point, _ZC_WIDE_SEARCH_PIXELS * side->worldPerPixel, &scene);
    return scene;
}

// One candidate of a snap: runs the routine and takes its key point when it lies nearer to the
// measuring point than share x best. The key point of an earlier candidate survives a refusal.
struct CandidateRun {
    SnapWork* work;
    // The best point so far is kept outside the work record because each routine overwrites
    // work->keyPoint while it searches.
    DidPair* taken;
    int* takenMode;

    // With a best distance of 10, a data point 6 away is taken and the best becomes 6; a midpoint
    // tried next with share 0.5 must then lie closer than 3. A refusal puts back only the key
    // point: edge values the routine has set stay, and the caller has to undo them.
    bool Try(int mode, float share, DidPair measureFrom, const std::function<int()>& routine) const {
        const DidPair before = work->keyPoint;
        if (!routine()) {
            work->keyPoint = before;
            return false;
        }
        const float d = _ZC_Distance(work->keyPoint, measureFrom);
        // A tie is refused, so the earlier candidate stands, and once the best distance is 0
        // nothing later can win. The negated test refuses a NaN distance too.
        if (!(d < share * work->bestDistance)) {
            work->keyPoint = before;
            return false;
        }
        work->bestDistance = d;
        *taken = work->keyPoint;
        *takenMode = mode;
        return true;
    }
};

// The 0 tells the caller that waiting input cut the snap short. Mode and marker stay as the last
// finished snap left them, but the key point and edge may already hold values of this run.
int _ZC_AbandonSnap(SnapWork* work) {
    work->keyPointFlag = 0;
    work->active = 0;
    return 0;
}

}  // namespace

// A mode without a name, ZC_SNAP_NONE among them, gives an empty text, which is how the message
// line gets cleared.
const char* ZC_SnapModeName(int mode) {
    switch (mode) {
        case ZC_SNAP_DATA_POINT: return "data point";
        case ZC_SNAP_MIDPOINT: return "midpoint";
        case ZC_SNAP_PERPENDICULAR: return "perpendicular";
        case ZC_SNAP_PARALLEL: return "parallel";
        case ZC_SNAP_TOUCH: return "touch";
        case ZC_SNAP_INTERSECTION: return "intersection";
        case ZC_SNAP_GRID: return "grid";
        case ZC_SNAP_EQUAL_LENGTH: return "equal length";
        default: return "";
    }
}

// The short prefixes are padded to seven characters, and an unnamed mode gives seven blanks; only
// equal length is longer.
const char* ZC_SnapModePrefix(int mode) {
    switch (mode) {
        case ZC_SNAP_DATA_POINT: return "point: ";
        case ZC_SNAP_MIDPOINT: return "mid:   ";
        case ZC_SNAP_PERPENDICULAR: return "perp:  ";
        case ZC_SNAP_PARALLEL: return "para:  ";
        case ZC_SNAP_TOUCH: return "touch: ";
        case ZC_SNAP_INTERSECTION: return "inter: ";
        case ZC_SNAP_GRID: return "grid:  ";
        case ZC_SNAP_EQUAL_LENGTH: return "equal length:  ";
        default: return "       ";
    }
}

// ---- candidate routines ----

int ZC_SnapDataPoint(SnapWork* work, const SnapPromptSide* side, const SnapScene& scene, DidPair point) {
    bool found = false;
    float bestSquared = 0.0f;
    auto consider = [&](DidPair candidate) {
        const float dx = candidate.x - point.x, dy = candidate.y - point.y;
        const float squared = dx * dx + dy * dy;
        // Squared distances are enough to rank the points. There is no reach limit here: the
        // nearest point is offered however far it lies, and CandidateRun::Try decides.
        if (!found || squared < bestSquared) {
            bestSquared = squared;
            work->keyPoint = candidate;
            found = true;
        }
    };
    // Entered points go first, so one of them wins a tie with a vertex of the scene.
    for (const DidPair& entered : side->enteredPoints) consider(entered);
    const size_t vertexCount = std::min<size_t>(scene.vertices.size(), ZC_SNAP_MAX_POINTS);
    for (size_t i = 0; i < vertexCount; ++i) consider(scene.vertices[i]);
    if (found) work->keyPointFlag = 1;
    return found ? 1 : 0;
}

// Uses two measures: a segment qualifies when it passes closer than best, and among those the
// nearest midpoint wins. For (0,0)-(10,0), point (9,1) and best 2 the segment is 1 away and
// qualifies, though its midpoint (5,0) is about 4.1 away; Try can still refuse that.
int ZC_SnapMidpoint(SnapWork* work, const SnapScene& scene, DidPair point, float best) {
    bool found = false;
    float bestMidDistance = 0.0f;
    for (const auto& path : scene.paths) {
        const size_t count = std::min<size_t>(path.size(), ZC_SNAP_MAX_POINTS);
        for (size_t i = 1; i < count; ++i) {
            if (!(ZC_PointSegmentDistance(point, path[i - 1], path[i]) < best)) continue;
            const DidPair mid{(path[i - 1].x + path[i].x) / 2.0f, (path[i - 1].y + path[i].y) / 2.0f};
            const float d = _ZC_Distance(mid, point);
            if (found && !(d < bestMidDistance)) continue;
            found = true;
            bestMidDistance = d;
            work->keyPoint = mid;
            _ZC_SetEdge(work, path[i - 1], path[i]);
        }
    }
    if (found) work->keyPointFlag = 1;
    return found ? 1 : 0;
}

// Unlike ZC_SnapMidpoint this has no distance limit: it takes the midpoint of the nearest segment,
// and fails only when no path has a segment.
int ZC_SnapMidpointKey(SnapWork* work, const SnapScene& scene, DidPair point) {
    const std::vector<Segment> nearest = _ZC_NearestSegmentPerPath(scene, point);
    if (nearest.empty()) return 0;
    const Segment& s = nearest.front();
    work->keyPoint = {(s.a.x + s.b.x) / 2.0f, (s.a.y + s.b.y) / 2.0f};
    _ZC_SetEdge(work, s.a, s.b);
    work->keyPointFlag = 1;
    return 1;
}

// Each path offers just its nearest segment, so a crossing of a path with itself is not
// considered.
int ZC_SnapIntersection(SnapWork* work, const SnapScene& scene, DidPair point) {
    std::vector<Segment> nearest = _ZC_NearestSegmentPerPath(scene, point);
    // The list is sorted by distance, so the cut drops the farthest segments and bounds the pairs
    // tested below.
    if (nearest.size() > ZC_SNAP_INTERSECTION_SEGMENTS) nearest.resize(ZC_SNAP_INTERSECTION_SEGMENTS);
    bool found = false;
    float bestDistance = 0.0f;
    for (size_t i = 0; i < nearest.size(); ++i) {
        for (size_t j = i + 1; j < nearest.size(); ++j) {
            DidPair crossing;
            if (!_ZC_SegmentIntersection(nearest[i], nearest[j], &crossing)) continue;
            const float d = _ZC_Distance(crossing, point);
            if (found && !(d < bestDistance)) continue;
            found = true;
            bestDistance = d;
            work->keyPoint = crossing;
        }
    }
    if (found) work->keyPointFlag = 1;
    return found ? 1 : 0;
}

// The circle or arc whose outline passes nearest the point, closer than reach, with the
// point's distance from its centre; null when none does (or the point is a centre).
static const SnapCircle* _ZC_NearestOutline(const SnapScene& scene, DidPair point, float reach,
                                            float* fromCentre) {
    // The result points into scene.circles and holds only while the scene lives unchanged;
    // *fromCentre is written only on a hit.
    const SnapCircle* nearest = nullptr;
    float best = reach;
    for (const SnapCircle& circle : scene.circles) {
        const float distance = _ZC_Distance(point, circle.centre);
        const float d = std::fabs(distance - circle.radius);
        // A point on the centre has no direction to the outline, and callers divide by this
        // distance.
        if (!(d < best) || distance <= 0.0f) continue;
        best = d;
        nearest = &circle;
        *fromCentre = distance;
    }
    return nearest;
}

// Starts from the nearest point of the nearest segment, at any distance. A circle whose outline is
// within circleReach then replaces it, even when the segment is nearer.
int ZC_SnapTouch(SnapWork* work, const SnapScene& scene, DidPair point, float circleReach) {
    bool found = false;
    const std::vector<Segment> nearest = _ZC_NearestSegmentPerPath(scene, point);
    if (!nearest.empty()) {
        const Segment& s = nearest.front();
        work->keyPoint = ZC_NearestOnSegment(point, s.a, s.b);
        _ZC_SetEdge(work, s.a, s.b);
        found = true;
    }
    float fromCentre = 0.0f;
    if (const SnapCircle* circle = _ZC_NearestOutline(scene, point, circleReach, &fromCentre)) {
        // Slides the point along its ray from the centre onto the outline: radius 5 and point
        // (6,8) from centre (0,0) give scale 0.5 and (3,4).
        const float scale = circle->radius / fromCentre;
        work->keyPoint = {circle->centre.x + (point.x - circle->centre.x) * scale,
                          circle->centre.y + (point.y - circle->centre.y) * scale};
        // The edge at the outline is the tangent, a quarter turn from the radius: a radius at 300
        // degrees gives 390, brought back to 30.
        float tangent = _ZC_DirectionDegrees(circle->centre, point) + 90.0f;
        if (tangent >= 360.0f) tangent -= 360.0f;
        work->edgeAngle = tangent;
        found = true;
    }
    if (found) work->keyPointFlag = 1;
    return found ? 1 : 0;
}

// Sets the mode to parallel or perpendicular as well (*mode).
static int _ZC_SnapDirection(SnapWork* work, const SnapPromptSide* side, DidPair point, int* mode) {
    // A direction of 400 or more lies outside a full turn and counts as none. An entered point is
    // needed because the line starts at the last accepted one.
    if (!(work->segmentDirection < 400.0f) || side->pointsEntered < 1) return 0;
    const DidPair from = work->lastAccepted;
    if (_ZC_Distance(from, point) <= 0.0f) return 0;
    const float pointerDirection = _ZC_DirectionDegrees(from, point);
    const float folded = _ZC_FoldHalfTurn(pointerDirection);
    const float segment = _ZC_FoldHalfTurn(work->segmentDirection);
    // Angles are compared as lines, within one degree. For a segment at 30, a pointer at 30.5 or
    // 210.5 is parallel and one at 120.4 is perpendicular.
    if (std::fabs(folded - segment) < 1.0f) {
        *mode = ZC_SNAP_PARALLEL;
    } else if (std::fabs(folded - _ZC_FoldHalfTurn(segment + 90.0f)) < 1.0f) {
        *mode = ZC_SNAP_PERPENDICULAR;
    } else {
        return 0;
    }
    // The line through the last point whose direction is the segment's plus the quarter turn
    // nearest to where the pointer lies.
    const float quarters = std::round((pointerDirection - work->segmentDirection) / 90.0f);
    // For a segment at 30 and a pointer at 120.4 the turn rounds to one quarter, so the line runs
    // at exactly 120.
    const float radians = (work->segmentDirection + quarters * 90.0f) * static_cast<float>(M_PI) / 180.0f;
    const float ux = std::cos(radians), uy = std::sin(radians);
    // Projects the pointer onto that line, so the key point is the nearest point on it: from (0,0)
    // with a segment at 0 degrees, (10,0.1) becomes (10,0).
    const float along = (point.x - from.x) * ux + (point.y - from.y) * uy;
    work->keyPoint = {from.x + along * ux, from.y + along * uy};
    work->keyPointFlag = 1;
    return 1;
}

// Keeps the direction to the pointer and sets the distance to segmentLength. From (0,0) with
// length 10 and 0.5 units per pixel, (0,12) is 4 pixels off and becomes (0,10).
int ZC_SnapEqualLength(SnapWork* work, const SnapPromptSide* side, DidPair point) {
    if (side->pointsEntered < 1 || !(work->segmentLength > 0.0f)) return 0;
    const DidPair from = work->lastAccepted;
    const float distance = _ZC_Distance(from, point);
    if (distance <= 0.0f) return 0;
    const float pixels = side->worldPerPixel > 0.0f ? side->worldPerPixel : 1.0f;
    if (!(std::fabs(distance - work->segmentLength) / pixels < _ZC_EQUAL_LENGTH_PIXELS)) return 0;
    const float scale = work->segmentLength / distance;
    work->keyPoint = {from.x + (point.x - from.x) * scale, from.y + (point.y - from.y) * scale};
    work->keyPointFlag = 1;
    return 1;
}

// Halves go toward zero: 2.5 becomes 2 and -2.5 becomes -2.
static float _ZC_NearestGridIndex(float value) {
    // Rounding the magnitude and then restoring the sign treats both sides of the origin alike:
    // -2.6 becomes 3, then -3.
    const float magnitude = std::fabs(value);
    float index = std::floor(magnitude);
    if (magnitude - index > 0.5f) index += 1.0f;
    return value < 0.0f ? -index : index;
}

// Rounds the offset from the grid origin to whole spacings: origin 1, spacing 4 and coordinate 8
// give 1.75, index 2 and the result 9. A zero spacing would divide by zero and is refused;
// otherwise there is always a result, however far.
int ZC_SnapGrid(SnapWork* work, const SnapPromptSide* side, DidPair point) {
    if (side->gridSpacingX == 0.0f || side->gridSpacingY == 0.0f) return 0;
    work->keyPoint = {
        side->gridOriginX + _ZC_NearestGridIndex((point.x - side->gridOriginX) / side->gridSpacingX) * side->gridSpacingX,
        side->gridOriginY + _ZC_NearestGridIndex((point.y - side->gridOriginY) / side->gridSpacingY) * side->gridSpacingY};
    work->keyPointFlag = 1;
    return 1;
}

DidPair ZC_PathCentroid(const std::vector<DidPair>& path) {
    const size_t count = std::min<size_t>(path.size(), ZC_SNAP_MAX_POINTS);
    if (count == 0) return {};
    // Two points form no triangle for the fan below, so their midpoint is taken directly.
    if (count == 2) return {(path[0].x + path[1].x) / 2.0f, (path[0].y + path[1].y) / 2.0f};
    // A triangle fan from the first point; signed areas so that either winding gives its centroid.
    double area = 0.0, sumX = 0.0, sumY = 0.0;
    // Each triangle adds its own centroid weighted by its area. For (0,0), (6,0), (0,3) the area
    // is 9 and the sums are 18 and 9, which gives (2,1).
    for (size_t i = 2; i < count; ++i) {
        const double ax = path[i - 1].x - path[0].x, ay = path[i - 1].y - path[0].y;
        const double bx = path[i].x - path[0].x, by = path[i].y - path[0].y;
        const double triangle = (ax * by - ay * bx) / 2.0;
        area += triangle;
        sumX += triangle * (path[0].x + path[i - 1].x + path[i].x) / 3.0;
        sumY += triangle * (path[0].y + path[i - 1].y + path[i].y) / 3.0;
    }
    // A single point, points in a line or areas that cancel leave nothing to divide by; the first
    // point stands in.
    if (area == 0.0) return path[0];
    return {static_cast<float>(sumX / area), static_cast<float>(sumY / area)};
}

// The pointer aims at an outline, not at the centre: for centre (0,0), radius 5 and reach 1 a
// pointer at (5.5,0) yields (0,0). Paths compete with the circles through the same best distance.
int ZC_SnapCentre(SnapWork* work, const SnapScene& scene, DidPair point, float reach) {
    bool found = false;
    float best = reach;
    for (const SnapCircle& circle : scene.circles) {
        const float d = std::fabs(_ZC_Distance(point, circle.centre) - circle.radius);
        if (!(d < best)) continue;
        best = d;
        work->keyPoint = circle.centre;
        found = true;
    }
    for (const auto& path : scene.paths) {
        const size_t count = std::min<size_t>(path.size(), ZC_SNAP_MAX_POINTS);
        for (size_t i = 1; i < count; ++i) {
            const float d = ZC_PointSegmentDistance(point, path[i - 1], path[i]);
            if (!(d < best)) continue;
            best = d;
            // The centroid is that of the whole path, so it may lie much farther from the pointer
            // than reach.
            work->keyPoint = ZC_PathCentroid(path);
            found = true;
        }
    }
    if (found) work->keyPointFlag = 1;
    return found ? 1 : 0;
}

// Repeats a segment from the last accepted point, which the caller must have set. With (0,0)-(4,3)
// pointed at near (0,0) and the last point at (10,10), the result is (14,13).
int ZC_SnapSameVector(SnapWork* work, const SnapScene& scene, DidPair point, float reach) {
    bool found = false;
    DidPair vector{};
    const std::vector<Segment> nearest = _ZC_NearestSegmentPerPath(scene, point);
    if (!nearest.empty()) {
        const Segment& s = nearest.front();
        // The vector starts at the end nearer the pointer, so pointing near the other end reverses
        // it; at equal distance it starts at a.
        const bool fromA = _ZC_Distance(point, s.a) <= _ZC_Distance(point, s.b);
        const DidPair from = fromA ? s.a : s.b, to = fromA ? s.b : s.a;
        vector = {to.x - from.x, to.y - from.y};
        found = true;
    }
    // An arc within reach gives its radius towards the point instead.
    float fromCentre = 0.0f;
    if (const SnapCircle* circle = _ZC_NearestOutline(scene, point, reach, &fromCentre)) {
        const float scale = circle->radius / fromCentre;
        vector = {(point.x - circle->centre.x) * scale, (point.y - circle->centre.y) * scale};
        found = true;
    }
    if (!found) return 0;
    work->keyPoint = {work->lastAccepted.x + vector.x, work->lastAccepted.y + vector.y};
    work->keyPointFlag = 1;
    return 1;
}

// Crosses the line through the last accepted point at constrainedAngle with the line of the
// nearest segment. Neither is bounded, so the crossing may lie beyond the segment's ends or behind
// the start. From (0,0) at angle 0 a segment (5,-1)-(5,1) gives u 0.5 and (5,0).
int ZC_SnapAlongAngle(SnapWork* work, const SnapScene& scene, DidPair point) {
    const std::vector<Segment> nearest = _ZC_NearestSegmentPerPath(scene, point);
    if (nearest.empty()) return 0;
    const Segment& s = nearest.front();
    const float radians = work->constrainedAngle * static_cast<float>(M_PI) / 180.0f;
    const DidPair from = work->lastAccepted;
    // The length 10 cancels out: u becomes smaller by the same factor.
    const float ux = 10.0f * std::cos(radians), uy = 10.0f * std::sin(radians);
    const float qx = s.b.x - s.a.x, qy = s.b.y - s.a.y;
    const float denominator = ux * qy - uy * qx;
    if (denominator == 0.0f) return 0;  // the segment runs along the angle: no single crossing
    const float u = ((s.a.x - from.x) * qy - (s.a.y - from.y) * qx) / denominator;
    work->keyPoint = {from.x + u * ux, from.y + u * uy};
    work->keyPointFlag = 1;
    return 1;
}

// ---- the marker ----

void ZC_ShowSnapMarkerWith(SnapWork* work, const SnapPromptSide* side) {
    // The same call puts the marker up and takes it off, so a caller that moves it must call once
    // with the old position before changing markerX and markerY.
    if (side->toggleMarker)
        side->toggleMarker(side->argument, work->markerX - ZC_SNAP_MARKER_HALF, work->markerY - ZC_SNAP_MARKER_HALF,
                           work->markerX + ZC_SNAP_MARKER_HALF, work->markerY + ZC_SNAP_MARKER_HALF);
    work->markerShown = !work->markerShown;
    // Names a mode only when it differs from the last one named, so a marker that moves within one
    // mode leaves the message line alone.
    if (work->mode == g_snap.lastNamedMode) return;
    if (side->showMessage) side->showMessage(side->argument, ZC_SnapModeName(work->mode));
    if (side->readOut == 1 && side->readOutCoordinates) side->readOutCoordinates(side->argument);
    g_snap.lastNamedMode = work->mode;
}

// ---- the live snap ----

int ZC_LiveSnapWith(SnapWork* work, const SnapPromptSide* side) {
    // A return of 1 means the snap ran its course or had nothing to do; 0 comes only from waiting
    // input.
    if (!side->allowsSnap || !ZC_GetSnapEnabled()) return 1;
    if (side->pointerX < side->locatorX || side->pointerX > side->locatorX + side->locatorWidth ||
        side->pointerY < side->locatorY || side->pointerY > side->locatorY + side->locatorHeight)
        return 1;
    const DidPair pointer = _ZC_PointerWorld(side);
    // Turns the aperture from pixels into world units: 10 pixels at 0.5 units each give 5. Each
    // accepted candidate shrinks it.
    work->bestDistance = static_cast<float>(ZC_GetSnapAperture()) * side->worldPerPixel;
    work->active = 1;
    _ZC_ResetEdge(work);
    const SnapScene scene = _ZC_CollectScene(work, side, pointer);

    DidPair candidate;
    int candidateMode = ZC_SNAP_NONE;
    const CandidateRun run{work, &candidate, &candidateMode};
    if (_ZC_ModeOn(ZC_SNAP_DATA_POINT))
        run.Try(ZC_SNAP_DATA_POINT, 1.0f, pointer, [&] { return ZC_SnapDataPoint(work, side, scene, pointer); });
    // Looked at between candidates so that waiting input need not sit through the remaining
    // searches; the marker has not been touched yet.
    if (_ZC_InputPending(side)) return _ZC_AbandonSnap(work);
    if (_ZC_ModeOn(ZC_SNAP_INTERSECTION))
        run.Try(ZC_SNAP_INTERSECTION, 0.5f, pointer, [&] { return ZC_SnapIntersection(work, scene, pointer); });
    if (_ZC_InputPending(side)) return _ZC_AbandonSnap(work);
    // ZC_SnapMidpoint records an edge even when Try then refuses its point. Neither kind tried
    // before sets one, so clearing it is enough.
    if (_ZC_ModeOn(ZC_SNAP_MIDPOINT)) {
        const float best = work->bestDistance;
        if (!run.Try(ZC_SNAP_MIDPOINT, 0.5f, pointer, [&] { return ZC_SnapMidpoint(work, scene, pointer, best); }))
            _ZC_ResetEdge(work);
    }
    if (_ZC_InputPending(side)) return _ZC_AbandonSnap(work);
    if (_ZC_ModeOn(ZC_SNAP_TOUCH)) {
        // Touch overwrites the edge as well, but here an accepted midpoint may own it, so a
        // refusal restores the saved values instead of clearing them. The distance is measured
        // from currentWorld, not from the pointer.
        const float angle = work->edgeAngle, length = work->edgeLength;
        const float reach = _ZC_SEARCH_PIXELS * side->worldPerPixel;
        if (!run.Try(ZC_SNAP_TOUCH, 0.25f, side->currentWorld,
                     [&] { return ZC_SnapTouch(work, scene, side->currentWorld, reach); })) {
            work->edgeAngle = angle;
            work->edgeLength = length;
        }
    }
    if (_ZC_InputPending(side)) return _ZC_AbandonSnap(work);
    // Direction snapping is a fallback, tried only when no geometry was taken and shift is not
    // held. The parallel switch governs perpendicular too.
    if (candidateMode == ZC_SNAP_NONE && !side->shiftHeld && _ZC_ModeOn(ZC_SNAP_PARALLEL)) {
        int directionMode = 0;
        if (run.Try(ZC_SNAP_PARALLEL, 1.0f, pointer,
                    [&] { return _ZC_SnapDirection(work, side, pointer, &directionMode); })) {
            // Try has recorded parallel; this puts in the direction actually found.
            candidateMode = directionMode;
            _ZC_ResetEdge(work);
        }
    }
    // May still replace an earlier candidate when strictly nearer. Its point lies on no segment,
    // so an edge left by a midpoint or touch is dropped.
    if (_ZC_ModeOn(ZC_SNAP_EQUAL_LENGTH) &&
        run.Try(ZC_SNAP_EQUAL_LENGTH, 1.0f, side->currentWorld,
                [&] { return ZC_SnapEqualLength(work, side, side->currentWorld); }))
        _ZC_ResetEdge(work);
    // A grid the person cannot see would pull every point of a drawing in large units onto it
    // (a unit grid lies under every pixel), away from the geometry aimed at: only a shown grid
    // takes part; the key "g" snaps to any grid.
    if (_ZC_ModeOn(ZC_SNAP_GRID) && side->gridShown &&
        run.Try(ZC_SNAP_GRID, 0.25f, pointer, [&] { return ZC_SnapGrid(work, side, pointer); }))
        _ZC_ResetEdge(work);

    // The marker is toggled only if a mode was set, since otherwise none is up and the toggle
    // would draw one.
    if (candidateMode == ZC_SNAP_NONE) {
        if (work->mode != ZC_SNAP_NONE) {
            // The old marker goes off and, mode 0 being a new mode, the message line is emptied.
            work->mode = ZC_SNAP_NONE;
            ZC_ShowSnapMarkerWith(work, side);
        }
        work->keyPointFlag = 0;
        work->active = 0;
        return 1;
    }
    int32_t x = 0, y = 0;
    _ZC_WorldToDevice(side, candidate, &x, &y);
    // Compared in device pixels, so a world point that shifts within one pixel does not redraw the
    // marker. The old marker goes off before mode and position change.
    if (candidateMode != work->mode || x != work->markerX || y != work->markerY) {
        if (work->mode != ZC_SNAP_NONE) ZC_ShowSnapMarkerWith(work, side);
        work->mode = candidateMode;
        work->markerX = x;
        work->markerY = y;
        ZC_ShowSnapMarkerWith(work, side);
    }
    // Stored even when the marker stayed put. The flag is cleared on success as well, so
    // work->mode tells whether a snap holds.
    work->keyPoint = candidate;
    work->keyPointFlag = 0;
    work->active = 0;
    return 1;
}

// Returns 1 only when a candidate was taken. It leaves the mode and the marker alone and does not
// look for waiting input.
int ZC_SnapPointWith(SnapWork* work, const SnapPromptSide* side, DidPair* point) {
    if (side->pointsEntered < 1 || !ZC_GetSnapEnabled()) return 0;
    // The point being snapped is not a candidate of its own.
    SnapPromptSide others = *side;
    // Without this the point would find itself at distance 0 and no other candidate could win.
    if (!others.enteredPoints.empty()) others.enteredPoints.pop_back();
    // The candidate routines overwrite the edge, which belongs to the live snap, so it is saved
    // here and put back at the end.
    const float angle = work->edgeAngle, length = work->edgeLength;
    work->bestDistance = static_cast<float>(ZC_GetSnapAperture()) * side->worldPerPixel;
    work->active = 1;
    const DidPair start = *point;
    const SnapScene scene = _ZC_CollectScene(work, side, start);
    // Starting from the given point leaves *point unchanged when nothing is taken.
    DidPair candidate = start;
    int candidateMode = ZC_SNAP_NONE;
    const CandidateRun run{work, &candidate, &candidateMode};
    const float reach = _ZC_SEARCH_PIXELS * side->worldPerPixel;
    if (_ZC_ModeOn(ZC_SNAP_DATA_POINT))
        run.Try(ZC_SNAP_DATA_POINT, 1.0f, start, [&] { return ZC_SnapDataPoint(work, &others, scene, start); });
    if (_ZC_ModeOn(ZC_SNAP_INTERSECTION))
        run.Try(ZC_SNAP_INTERSECTION, 0.5f, start, [&] { return ZC_SnapIntersection(work, scene, start); });
    if (_ZC_ModeOn(ZC_SNAP_MIDPOINT)) {
        const float best = work->bestDistance;
        run.Try(ZC_SNAP_MIDPOINT, 0.5f, start, [&] { return ZC_SnapMidpoint(work, scene, start, best); });
    }
    if (_ZC_ModeOn(ZC_SNAP_TOUCH))
        run.Try(ZC_SNAP_TOUCH, 0.25f, start, [&] { return ZC_SnapTouch(work, scene, start, reach); });
    *point = candidate;
    // Later direction and equal length snaps measure from lastAccepted, so it has to follow the
    // moved point.
    if (candidateMode != ZC_SNAP_NONE) work->lastAccepted = candidate;
    work->keyPointFlag = 0;
    work->active = 0;
    work->edgeAngle = angle;
    work->edgeLength = length;
    return candidateMode != ZC_SNAP_NONE ? 1 : 0;
}

// ---- the prompt-record forms ----

int ZC_LiveSnap(PromptState* prompt) {
    // Without a prompt or its snap side the answer is 1, the same as for a snap with nothing to
    // do.
    SnapPromptSide side;
    if (!prompt || !ZC_PromptSnapSide(prompt, &side)) return 1;
    return ZC_LiveSnapWith(&prompt->snap, &side);
}

void ZC_SnapPoint(PromptState* prompt) {
    SnapPromptSide side;
    if (!prompt || prompt->points.empty() || !ZC_PromptSnapSide(prompt, &side)) return;
    // Works on the newest point, and writes it back only when the snap took a candidate.
    DidPair point = prompt->points.back();
    if (ZC_SnapPointWith(&prompt->snap, &side, &point)) ZC_ReplaceLastPromptPoint(prompt, point);
}

void ZC_ShowSnapMarker(PromptState* prompt) {
    // This is a toggle, so a second call without a change in between takes the marker off again.
    SnapPromptSide side;
    if (prompt && ZC_PromptSnapSide(prompt, &side)) ZC_ShowSnapMarkerWith(&prompt->snap, &side);
}

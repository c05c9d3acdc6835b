// Snapping: while a prompt waits for a point the pointer is pulled to nearby geometry (vertices,
// midpoints, intersections, points on segments and circles, directions parallel or perpendicular
// to the last segment, the last segment's length, the grid). The prompt's own state reaches the
// snap through SnapPromptSide, which the prompt code fills; the geometry near a point comes from a
// SnapScene (the toolkit's hit search fills it for a window, tests build one by hand).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "did/draw/DID_Types.h"

struct PromptState;

// Snap modes: the prompt's snap mode field.
constexpr int ZC_SNAP_NONE = 0;
constexpr int ZC_SNAP_DATA_POINT = 1;
constexpr int ZC_SNAP_MIDPOINT = 2;
constexpr int ZC_SNAP_PERPENDICULAR = 3;
constexpr int ZC_SNAP_PARALLEL = 4;
constexpr int ZC_SNAP_TOUCH = 5;
constexpr int ZC_SNAP_INTERSECTION = 6;
constexpr int ZC_SNAP_GRID = 8;
constexpr int ZC_SNAP_EQUAL_LENGTH = 9;

constexpr float ZC_SNAP_NO_EDGE = -1.0f;        // snapped edge angle and length when none
constexpr float ZC_SNAP_NO_SEGMENT = 500.0f;    // segment direction when no last segment exists
constexpr int ZC_SNAP_MAX_POINTS = 1000;        // points taken per object
constexpr int ZC_SNAP_INTERSECTION_SEGMENTS = 5;
constexpr int ZC_SNAP_MARKER_HALF = 5;          // the marker box reaches 5 pixels each side

const char* ZC_SnapModeName(int mode);          // the name shown in the message line
const char* ZC_SnapModePrefix(int mode);        // the coordinate read-out's prefix

// The snap's working fields of a prompt.
struct SnapWork {
    float bestDistance = 0.0f;
    int32_t active = 0;
    int32_t mode = ZC_SNAP_NONE;
    int32_t markerX = 0, markerY = 0;     // device position of the marker
    int32_t markerShown = 0;
    DidPair keyPoint;
    int32_t keyPointFlag = 0;
    float edgeAngle = ZC_SNAP_NO_EDGE;     // degrees
    float edgeLength = ZC_SNAP_NO_EDGE;
    float segmentDirection = ZC_SNAP_NO_SEGMENT;  // of the last segment entered, degrees 0-180
    float segmentLength = 0.0f;
    float constrainedAngle = 0.0f;
    DidPair lastAccepted;
};

// Geometry near a point, in the prompt's units: paths are polylines or polygons (edges between
// consecutive defining points), circles are arcs taken as their full circle, vertices are the
// objects' defining points.
struct SnapCircle {
    DidPair centre;
    float radius = 0.0f;
};
struct SnapScene {
    std::vector<std::vector<DidPair>> paths;
    std::vector<SnapCircle> circles;
    std::vector<DidPair> vertices;
};

// What the snap needs of the running prompt. Callbacks may be null (then: no input pending, the
// marker is not drawn, no message shown, an empty scene).
struct SnapPromptSide {
    int32_t allowsSnap = 1;                 // the prompt type allows snapping
    int32_t pointerX = 0, pointerY = 0;     // the pointer in device pixels
    int32_t locatorX = 0, locatorY = 0, locatorWidth = 0, locatorHeight = 0;
    DidPair deviceOrigin;                   // world point at device (0, 0)
    float worldPerPixel = 1.0f;             // device y grows downwards, world y upwards
    DidPair currentWorld;                   // the prompt's current world point (constrained)
    int32_t shiftHeld = 0;
    int32_t pointsEntered = 0;              // accepted points of this prompt
    std::vector<DidPair> enteredPoints;     // those the data point candidate may take
    int32_t readOut = 0;                    // 1: the coordinate read-out runs with a new mode
    float gridOriginX = 0.0f, gridOriginY = 0.0f, gridSpacingX = 0.0f, gridSpacingY = 0.0f;
    int32_t gridShown = 0;                  // the live snap pulls to the grid only while it is shown
    void* argument = nullptr;
    int (*inputPending)(void* argument) = nullptr;
    void (*toggleMarker)(void* argument, int x1, int y1, int x2, int y2) = nullptr;
    void (*showMessage)(void* argument, const char* text) = nullptr;
    void (*readOutCoordinates)(void* argument) = nullptr;
    // Fills the scene with the objects that a square of half-size around centre touches.
    void (*collect)(void* argument, DidPair centre, float halfSize, SnapScene* scene) = nullptr;
};

// The live snap over an explicit prompt side: 0 when it gave up because input arrived, else 1.
int ZC_LiveSnapWith(SnapWork* work, const SnapPromptSide* side);
// Snaps the last entered point once more (a selection turning into a drag): *point is replaced.
int ZC_SnapPointWith(SnapWork* work, const SnapPromptSide* side, DidPair* point);
// Toggles the marker at the work's marker position; names a changed mode in the message line.
void ZC_ShowSnapMarkerWith(SnapWork* work, const SnapPromptSide* side);

// The same on a running prompt: its snap work and the side it gives (ZC_PromptSnapSide).
// ZC_LiveSnap answers 1 when the record has no prompt side; ZC_SnapPoint moves the prompt's last
// entered point onto what it snapped to.
int ZC_LiveSnap(PromptState* prompt);
void ZC_SnapPoint(PromptState* prompt);
void ZC_ShowSnapMarker(PromptState* prompt);

// Candidate routines (one-letter keys and the live snap): 1 with the key point set, else 0.
// best bounds the search; distances come back in *distance when given.
int ZC_SnapDataPoint(SnapWork* work, const SnapPromptSide* side, const SnapScene& scene, DidPair point);
int ZC_SnapMidpoint(SnapWork* work, const SnapScene& scene, DidPair point, float best);
int ZC_SnapMidpointKey(SnapWork* work, const SnapScene& scene, DidPair point);
int ZC_SnapIntersection(SnapWork* work, const SnapScene& scene, DidPair point);
int ZC_SnapTouch(SnapWork* work, const SnapScene& scene, DidPair point, float circleReach);
int ZC_SnapEqualLength(SnapWork* work, const SnapPromptSide* side, DidPair point);
int ZC_SnapGrid(SnapWork* work, const SnapPromptSide* side, DidPair point);
// "s": the nearest segment's vector from its end nearer the point to its other end, added to the
// last accepted point; an arc within reach gives instead its radius towards the point.
int ZC_SnapSameVector(SnapWork* work, const SnapScene& scene, DidPair point, float reach);
// "v": where the line through the last accepted point at the constrained angle meets the line of
// the nearest segment (none when they run alike).
int ZC_SnapAlongAngle(SnapWork* work, const SnapScene& scene, DidPair point);
// The centre of the nearest arc or path within reach: the arc's centre or the path's area centroid.
int ZC_SnapCentre(SnapWork* work, const SnapScene& scene, DidPair point, float reach);
DidPair ZC_PathCentroid(const std::vector<DidPair>& path);

// The truncated centres of the grid crosses between two corners, column by column. Each
// coordinate is first + k x step, so a step too small to move a large coordinate cannot hold the
// walk in place, and at most ZC_GRID_MAX_STEPS are taken per direction; a step of 0 or less (or
// not a number) visits nothing.
constexpr long ZC_GRID_MAX_STEPS = 4096;
void ZC_ForEachGridCross(float firstX, float firstY, float lastX, float lastY, float stepX, float stepY,
                         const std::function<void(int x, int y)>& visit);

// Fills a scene from a container's objects (sheet coordinates) that a square of half-size around
// centre hits: polylines and polygons (their first 1000 points), arcs as full circles, and the
// vertices of the snapping type mask. 1 when the search ran.
constexpr uint32_t ZC_SNAP_VERTEX_MASK = 767;
int ZC_CollectSnapScene(void* container, DidPair centre, float halfSize, SnapScene* scene);

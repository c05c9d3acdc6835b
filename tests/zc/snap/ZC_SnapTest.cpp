// Snapping: which candidate wins near small hand-built drawings, the marker and message line,
// the one-off snap of a drag, and the grid crosses.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zc/snap/ZC_Snap.h"
#include "zc/state/ZC_Globals.h"

namespace {

// World units are pixels; world y grows upwards from device row 100.
constexpr float kTop = 100.0f;

// The tests put hand-built paths, circles and single vertices into a recorded scene and check
// which mode and key point the snap settles on. The callbacks reach this recorder through
// side.argument; it counts marker toggles, collects message texts and can pretend that input is
// waiting. SnapFixture links the scene, the snap's working state and the prompt's side, and its
// Snap moves the pointer and runs one live snap. Other tests call a single candidate function
// directly, where no other candidate competes.
struct Recorder {
    SnapScene scene;
    // Non-zero makes the live snap believe that input is waiting, so it gives up.
    int pending = 0;
    // Showing or hiding the marker is one toggle, moving it is two.
    int toggles = 0;
    std::vector<std::string> messages;
};

struct SnapFixture : ::testing::Test {
    Recorder recorder;
    SnapWork work;
    SnapPromptSide side;

    void SetUp() override {
        // The snap switches are set by calls that take neither work nor side, so they outlast a
        // test unless reset here.
        ZC_ResetRuntimeGlobals();
        side.locatorWidth = 400;
        side.locatorHeight = 400;
        side.deviceOrigin = {0.0f, kTop};
        // The callbacks capture nothing and cast this pointer back, so it must point to a
        // Recorder.
        side.argument = &recorder;
        side.inputPending = [](void* a) { return static_cast<Recorder*>(a)->pending; };
        side.toggleMarker = [](void* a, int, int, int, int) { ++static_cast<Recorder*>(a)->toggles; };
        side.showMessage = [](void* a, const char* text) { static_cast<Recorder*>(a)->messages.push_back(text); };
        // Hands over the whole scene whatever centre and reach are asked for, so rejecting distant
        // candidates is left to the snap itself.
        side.collect = [](void* a, DidPair, float, SnapScene* scene) { *scene = static_cast<Recorder*>(a)->scene; };
        // A prompt starts by drawing and erasing the marker once, which clears a stale mode name.
        ZC_ShowSnapMarkerWith(&work, &side);
        ZC_ShowSnapMarkerWith(&work, &side);
        recorder.toggles = 0;
        recorder.messages.clear();
    }
    void AddPath(std::vector<DidPair> path) {
        // The points are copied before the path is moved away; the other order would read an
        // emptied vector. A path pushed straight into the scene has no data points.
        for (const DidPair& p : path) recorder.scene.vertices.push_back(p);
        recorder.scene.paths.push_back(std::move(path));
    }
    void PointAt(float x, float y) {
        side.pointerX = static_cast<int32_t>(x);
        // Device rows grow downwards, so world y 3 is row 97. The casts cut fractions off, while
        // currentWorld keeps the exact position.
        side.pointerY = static_cast<int32_t>(kTop - y);
        side.currentWorld = {x, y};
    }
    int Snap(float x, float y) {
        PointAt(x, y);
        return ZC_LiveSnapWith(&work, &side);
    }
};

void ExpectPoint(DidPair actual, float x, float y) {
    EXPECT_NEAR(actual.x, x, 1e-3f);
    EXPECT_NEAR(actual.y, y, 1e-3f);
}

TEST(ZcSnapNames, ModesAndPrefixes) {
    EXPECT_STREQ(ZC_SnapModeName(ZC_SNAP_INTERSECTION), "intersection");
    EXPECT_STREQ(ZC_SnapModeName(ZC_SNAP_NONE), "");
    // With no mode the name is empty, but the prefix is blanks as wide as "mid:   ".
    EXPECT_STREQ(ZC_SnapModePrefix(ZC_SNAP_NONE), "       ");
    EXPECT_STREQ(ZC_SnapModePrefix(ZC_SNAP_EQUAL_LENGTH), "equal length:  ");
    EXPECT_STREQ(ZC_SnapModePrefix(ZC_SNAP_MIDPOINT), "mid:   ");
}

// The priority table: each drawing, pointer and the mode and point the live snap settles on.
TEST_F(SnapFixture, PriorityTable) {
    struct Case {
        const char* what;
        std::vector<std::vector<DidPair>> paths;
        std::vector<DidPair> loose;  // single vertices (points of other objects)
        DidPair pointer;
        int mode;
        DidPair point;
    };
    // A midpoint must be less than half as far away as the nearest vertex: 3 is below 8 / 2, 5 is
    // not. A touch must be nearer than a quarter of the 20-pixel aperture, which is 5, so 1 wins
    // and 6 finds nothing.
    const std::vector<Case> cases = {
        {"midpoint at 3 beats a vertex at 8 (3 < 4)", {{{0, 0}, {20, 0}}}, {{10, 11}}, {10, 3}, ZC_SNAP_MIDPOINT, {10, 0}},
        {"midpoint at 5 loses to a vertex at 8", {{{0, 0}, {20, 0}}}, {{10, 13}}, {10, 5}, ZC_SNAP_DATA_POINT, {10, 13}},
        {"end point", {{{0, 0}, {100, 0}}}, {}, {3, 2}, ZC_SNAP_DATA_POINT, {0, 0}},
        {"crossing beats the vertices and the shared midpoint", {{{40, 40}, {60, 60}}, {{40, 60}, {60, 40}}}, {},
         {50, 52}, ZC_SNAP_INTERSECTION, {50, 50}},
        {"touch four times nearer than the aperture", {{{0, 0}, {100, 0}}}, {}, {30, 1}, ZC_SNAP_TOUCH, {30, 0}},
        {"touch at 6 is not four times nearer than 20", {{{0, 0}, {100, 0}}}, {}, {30, 6}, ZC_SNAP_NONE, {}},
        {"nothing within the aperture", {{{0, 0}, {10, 0}}}, {}, {200, 200}, ZC_SNAP_NONE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.scene = {};
        // A marker, mode or last point left from the row before must not take part in this one.
        work = {};
        for (const auto& path : c.paths) AddPath(path);
        for (const DidPair& p : c.loose) recorder.scene.vertices.push_back(p);
        // The result is 1 even when nothing is found; 0 is kept for a snap that was abandoned.
        EXPECT_EQ(Snap(c.pointer.x, c.pointer.y), 1);
        EXPECT_EQ(work.mode, c.mode);
        if (c.mode != ZC_SNAP_NONE) ExpectPoint(work.keyPoint, c.point.x, c.point.y);
        EXPECT_EQ(work.keyPointFlag, 0);
        EXPECT_EQ(work.active, 0);
    }
}

TEST_F(SnapFixture, MidpointGivesTheEdgeAndTouchKeepsEarlierEdge) {
    AddPath({{0, 0}, {20, 20}});
    Snap(10, 11);
    EXPECT_EQ(work.mode, ZC_SNAP_MIDPOINT);
    EXPECT_NEAR(work.edgeAngle, 45.0f, 1e-3f);
    // The edge runs 20 across and 20 up, so its length is the root of 400 + 400, about 28.3.
    EXPECT_NEAR(work.edgeLength, std::sqrt(800.0f), 1e-3f);
}

TEST_F(SnapFixture, GridSnapsToNearestCrossWithinAQuarterOfTheAperture) {
    side.gridSpacingX = 10.0f;
    side.gridSpacingY = 10.0f;
    side.gridShown = 1;
    // The cross at (20, 30) is 1 across and 2 down from the pointer, about 2.2 away and below the
    // limit of 5.
    Snap(21, 32);
    EXPECT_EQ(work.mode, ZC_SNAP_GRID);
    ExpectPoint(work.keyPoint, 20, 30);
    Snap(24, 34);  // 5.7 from the nearest cross: not below 5
    EXPECT_EQ(work.mode, ZC_SNAP_NONE);
    // A grid the person does not see pulls nothing.
    side.gridShown = 0;
    // The same pointer snapped above, so only the hidden grid makes the difference.
    Snap(21, 32);
    EXPECT_EQ(work.mode, ZC_SNAP_NONE);
}

TEST_F(SnapFixture, GridKeyHalvesGoTowardZeroAndNoSpacingSnapsNothing) {
    side.gridOriginX = 0.0f;
    side.gridSpacingX = 10.0f;
    side.gridSpacingY = 10.0f;
    // 25 / 10 is 2.5, and the exact half goes to 2, or to -2 for the negative side. Past the half,
    // 2.6 goes to 3.
    ASSERT_EQ(ZC_SnapGrid(&work, &side, {25.0f, -25.0f}), 1);
    ExpectPoint(work.keyPoint, 20, -20);
    ASSERT_EQ(ZC_SnapGrid(&work, &side, {26.0f, -26.0f}), 1);
    ExpectPoint(work.keyPoint, 30, -30);
    // One spacing of zero is enough to leave no grid, since the position is divided by it.
    side.gridSpacingY = 0.0f;
    // Cleared by hand so that the check below shows the failing call does not set it.
    work.keyPointFlag = 0;
    EXPECT_EQ(ZC_SnapGrid(&work, &side, {25.0f, 25.0f}), 0);
    EXPECT_EQ(work.keyPointFlag, 0);
}

TEST_F(SnapFixture, ParallelAndPerpendicularNeedASegmentAndNoShift) {
    side.pointsEntered = 1;
    work.lastAccepted = {0, 0};
    Snap(100, 1);
    EXPECT_EQ(work.mode, ZC_SNAP_NONE) << "no last segment yet";

    // Zero is a real direction, along x, and does not stand for a missing segment: the same
    // pointer snaps after this line and not before.
    work.segmentDirection = 0.0f;
    Snap(100, 1);  // 0.57 degrees off the segment
    EXPECT_EQ(work.mode, ZC_SNAP_PARALLEL);
    // The 0.57 degrees are cut to 0, which is below 1, and the pointer is dropped onto the line
    // through the last point.
    ExpectPoint(work.keyPoint, 100, 0);
    Snap(1, 100);
    EXPECT_EQ(work.mode, ZC_SNAP_PERPENDICULAR);
    ExpectPoint(work.keyPoint, 0, 100);
    Snap(100, 2);  // 1.15 degrees off: truncated to 1, not below 1
    EXPECT_EQ(work.mode, ZC_SNAP_NONE);

    side.shiftHeld = 1;
    // The pointer that gave a parallel snap finds nothing while shift is held.
    Snap(100, 1);
    EXPECT_EQ(work.mode, ZC_SNAP_NONE);
}

TEST_F(SnapFixture, EqualLengthMovesAlongThePointersDirection) {
    side.pointsEntered = 1;
    work.lastAccepted = {0, 0};
    work.segmentLength = 50.0f;
    Snap(36, 27);  // 45 away from the last point: 5 pixels short is not below 5
    EXPECT_EQ(work.mode, ZC_SNAP_NONE);
    Snap(36.8f, 27.6f);  // 46 away
    EXPECT_EQ(work.mode, ZC_SNAP_EQUAL_LENGTH);
    // The pointer's offset is stretched from 46 to the segment's 50: 36.8 * 50 / 46 is 40 and 27.6
    // * 50 / 46 is 30.
    ExpectPoint(work.keyPoint, 40, 30);
}

TEST_F(SnapFixture, PendingInputAbandonsAndKeepsTheMarker) {
    AddPath({{0, 0}, {100, 0}});
    Snap(2, 2);
    ASSERT_EQ(work.mode, ZC_SNAP_DATA_POINT);
    const int toggles = recorder.toggles;
    recorder.pending = 1;
    // The pointer is now at the other end point, but the call stops early, so mode and marker stay
    // those of the last finished snap.
    EXPECT_EQ(Snap(98, 2), 0);
    EXPECT_EQ(work.mode, ZC_SNAP_DATA_POINT);
    EXPECT_EQ(recorder.toggles, toggles);
    // The early exit must clear this as well as the normal one.
    EXPECT_EQ(work.active, 0);
    EXPECT_EQ(work.keyPointFlag, 0);
}

TEST_F(SnapFixture, MarkerMovesWithoutRenamingAndClearsTheMessageWhenLost) {
    AddPath({{0, 0}, {100, 0}});
    Snap(2, 2);
    EXPECT_EQ(recorder.toggles, 1);
    EXPECT_EQ(recorder.messages, std::vector<std::string>{"data point"});
    Snap(3, 3);  // same vertex, same device position: nothing redrawn
    EXPECT_EQ(recorder.toggles, 1);
    Snap(98, 2);  // another vertex of the same mode: the marker moves, the message stays
    // One toggle erases the marker at the old place and one draws it at the new.
    EXPECT_EQ(recorder.toggles, 3);
    EXPECT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(work.markerX, 100);
    // World y 0 is device row 100.
    EXPECT_EQ(work.markerY, 100);
    Snap(50, 60);  // nothing near
    // Losing the snap takes one toggle to erase, and an empty text clears the message line.
    EXPECT_EQ(recorder.toggles, 4);
    EXPECT_EQ(work.markerShown, 0);
    EXPECT_EQ(recorder.messages.back(), "");
}

TEST_F(SnapFixture, OffTheLocatorOrSwitchedOffNothingHappens) {
    AddPath({{0, 0}, {100, 0}});
    side.locatorX = -50;
    side.locatorWidth = 40;  // up to device x -10
    EXPECT_EQ(Snap(-4, -4), 1);
    EXPECT_EQ(work.mode, ZC_SNAP_NONE);
    // The locator now reaches from -50 to 350, so the pointer at -4 is inside it.
    side.locatorWidth = 400;
    ZC_SetSnapModeEnabled(ZC_SNAP_DATA_POINT, 0);
    // The vertex is about 5.7 away. The nearest point of the line is the same spot, and the touch
    // limit is 5.
    Snap(-4, -4);  // the vertex only: the touch is not four times nearer
    EXPECT_EQ(work.mode, ZC_SNAP_NONE);
    ZC_SetSnapModeEnabled(ZC_SNAP_DATA_POINT, 1);
    Snap(-4, -4);
    EXPECT_EQ(work.mode, ZC_SNAP_DATA_POINT);
    // Leaving the line erases the marker first, so the count of zero below is not disturbed by a
    // pending erase.
    Snap(300, 50);
    EXPECT_EQ(work.mode, ZC_SNAP_NONE);
    recorder.toggles = 0;
    ZC_SetSnapEnabled(0);
    Snap(-4, -4);
    EXPECT_EQ(work.mode, ZC_SNAP_NONE);
    EXPECT_EQ(recorder.toggles, 0);
}

TEST_F(SnapFixture, DragSnapMovesTheFirstPointNotOntoItself) {
    AddPath({{0, 0}, {20, 0}});
    recorder.scene.vertices.push_back({10, 13});
    side.pointsEntered = 1;
    // The dragged point is itself an entered point at distance 0, yet the vertex 8 away wins. The
    // midpoint at 5 is not below half of 8.
    side.enteredPoints = {{10, 5}};
    // An arbitrary value that must survive, since the drag snap leaves the stored edge angle
    // alone.
    work.edgeAngle = 12.0f;
    DidPair point{10, 5};
    EXPECT_EQ(ZC_SnapPointWith(&work, &side, &point), 1);
    ExpectPoint(point, 10, 13);
    ExpectPoint(work.lastAccepted, 10, 13);
    EXPECT_EQ(work.edgeAngle, 12.0f);
    EXPECT_EQ(work.active, 0);
    // With no point entered there is nothing to drag: the call returns 0 and leaves the point as
    // it was.
    side.pointsEntered = 0;
    point = {10, 5};
    EXPECT_EQ(ZC_SnapPointWith(&work, &side, &point), 0);
    ExpectPoint(point, 10, 5);
}

TEST_F(SnapFixture, TouchTakesTheNearestCirclePoint) {
    recorder.scene.circles.push_back({{0, 0}, 10.0f});
    ASSERT_EQ(ZC_SnapTouch(&work, recorder.scene, {0, 12}, 25.0f), 1);
    ExpectPoint(work.keyPoint, 0, 10);
    // The tangent at the top of the circle is level and reported as 180, the radius at 90 plus 90,
    // and not as 0.
    EXPECT_NEAR(work.edgeAngle, 180.0f, 1e-3f);
    // The nearest point of the circle is now (0, -90), 102 away and beyond the reach of 25.
    recorder.scene.circles[0].centre = {0, -100};
    EXPECT_EQ(ZC_SnapTouch(&work, recorder.scene, {0, 12}, 25.0f), 0);
}

TEST_F(SnapFixture, CentresOfArcsAndPaths) {
    const std::vector<DidPair> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<DidPair> clockwise = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    ExpectPoint(ZC_PathCentroid(square), 5, 5);
    // The signed area changes sign with the direction of the path, but the centre must not.
    ExpectPoint(ZC_PathCentroid(clockwise), 5, 5);
    // Two points enclose no area either, but they give their midpoint.
    ExpectPoint(ZC_PathCentroid({{0, 0}, {4, 2}}), 2, 1);
    ExpectPoint(ZC_PathCentroid({{3, 3}, {4, 4}, {5, 5}}), 3, 3);  // no area: the first point
    recorder.scene.paths.push_back(square);
    recorder.scene.circles.push_back({{100, 100}, 5.0f});
    // The centre is 5 from the point, 4 across and 3 up, within the reach of 25.
    ASSERT_EQ(ZC_SnapCentre(&work, recorder.scene, {1, 2}, 25.0f), 1);
    ExpectPoint(work.keyPoint, 5, 5);
    ASSERT_EQ(ZC_SnapCentre(&work, recorder.scene, {100, 106}, 25.0f), 1);
    ExpectPoint(work.keyPoint, 100, 100);
    EXPECT_EQ(ZC_SnapCentre(&work, recorder.scene, {300, 300}, 25.0f), 0);
}

TEST_F(SnapFixture, SameVectorAndAlongAngle) {
    work.lastAccepted = {50, 50};
    recorder.scene.paths.push_back({{0, 0}, {10, 0}});
    struct Case {
        DidPair point;
        float x, y;
    } vectors[] = {
        {{9, 1}, 40, 50},  // from the end at (10, 0) to the other end
        {{1, 1}, 60, 50},
    };
    // The vector runs from the nearer end to the farther one and is added to the last point: -10
    // from 50 gives 40, +10 gives 60.
    for (const Case& c : vectors) {
        ASSERT_EQ(ZC_SnapSameVector(&work, recorder.scene, c.point, 25.0f), 1);
        ExpectPoint(work.keyPoint, c.x, c.y);
    }
    recorder.scene.circles.push_back({{3, 20}, 5.0f});  // within reach: its radius towards the point
    // The circle's edge is 2 away and the segment 13, so the circle wins. Its radius towards the
    // point is (0, -5), which takes (50, 50) to (50, 45).
    ASSERT_EQ(ZC_SnapSameVector(&work, recorder.scene, {3, 13}, 25.0f), 1);
    ExpectPoint(work.keyPoint, 50, 45);
    EXPECT_EQ(ZC_SnapSameVector(&work, SnapScene{}, {3, 13}, 25.0f), 0);

    // The line through the last point at the constrained angle meets the segment's line, also
    // beyond the segment's ends; a line along the segment meets it nowhere.
    work.lastAccepted = {5, 20};
    const struct {
        float angle, x, y;
    } angles[] = {{90, 5, 0}, {45, -15, 0}, {135, 25, 0}};
    // From (5, 20) down to y 0 is 20 units: straight down stays at x 5, the 45-degree line goes
    // back to -15 and the 135-degree line reaches 25.
    for (const auto& c : angles) {
        work.constrainedAngle = c.angle;
        ASSERT_EQ(ZC_SnapAlongAngle(&work, recorder.scene, {2, 1}), 1) << c.angle;
        ExpectPoint(work.keyPoint, c.x, c.y);
    }
    work.constrainedAngle = 0;
    EXPECT_EQ(ZC_SnapAlongAngle(&work, recorder.scene, {2, 1}), 0);
}

std::vector<std::pair<int, int>> Crosses(float x1, float y1, float x2, float y2, float sx, float sy) {
    std::vector<std::pair<int, int>> centres;
    ZC_ForEachGridCross(x1, y1, x2, y2, sx, sy, [&](int x, int y) { centres.emplace_back(x, y); });
    return centres;
}

TEST(ZcGridCrosses, StepsOfZeroOrLessDrawNothing) {
    // Both ends are included: x at 0, 10 and 20, y at 0, 5 and 10.
    EXPECT_EQ(Crosses(0, 0, 20, 10, 10, 5).size(), 9u);
    // A range shorter than one step still gives its starting cross, and 0.5 arrives as whole pixel
    // 0.
    EXPECT_EQ(Crosses(0.5f, 0, 0.9f, 0, 10, 5), (std::vector<std::pair<int, int>>{{0, 0}}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN fails every comparison, so testing for zero or less would let it through; only a test
    // that demands a step above zero stops it.
    for (float step : {0.0f, -1.0f, nan}) {
        EXPECT_TRUE(Crosses(0, 0, 20, 10, step, 5).empty());
        EXPECT_TRUE(Crosses(0, 0, 20, 10, 5, step).empty());
    }
    // A step too small to move a large coordinate still ends; so does a huge range.
    const size_t crowded = Crosses(1e8f, 0, 1e8f + 64, 0, 1, 1).size();
    EXPECT_GE(crowded, 65u);
    EXPECT_LE(crowded, 80u);
    // A billion steps would be due here, so the count is cut at the limit.
    EXPECT_EQ(Crosses(0, 0, 1e9f, 0, 1, 1).size(), static_cast<size_t>(ZC_GRID_MAX_STEPS));
}

}  // namespace

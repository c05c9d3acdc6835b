// Primitive drawing through the recording driver: the drawing frame, polylines, polygons,
// arcs, markers, tile arrays, selection marks; arc angles and sampling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>

#include "DID_FakeDriver.h"
#include "did/draw/DID_Draw.h"
#include "did/draw/DID_Transform.h"
#include "foundation/ERR_Error.h"

namespace {

// Draws primitives on a device whose driver slots log their calls as text lines, then checks those
// lines, the returned 1 or 0 and LastErrorCode. The fixture maps a world of 100 x 50 units to 200
// x 100 pixels, so one unit is two pixels and device y runs down from world y 50. A test typically
// changes a record, refreshes its extent, draws and reads the log back. The arc tests need no
// device: they compare angles, sampled points and extents with values worked out by hand.
DidPoint P(float x, float y) { return DidPoint{x, y, 0}; }

// Gives a test a fresh device, its recording driver and a filled triangle with a visible edge.
// Device and driver are rebuilt per test, so a test may null or replace slots without putting them
// back.
class DidDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(DID_CreateDevice(&device), 1);
        // The driver has to fill the slots before the world window is set, so that whatever that
        // call sends to the driver is recorded by the fake.
        driver = new DidFakeDriver(device);
        // World (0, 0)-(100, 50) on a 200 x 100 device.
        ASSERT_EQ(DID_SetWorldWindow(device, 100.0f, DidPair{50, 25}, 200.0f, 100.0f, nullptr, 1), 1);
        // Drops the lines logged during setup, because the tests count calls from zero.
        driver->clear();
        points[0] = P(10, 10);
        points[1] = P(20, 30);
        points[2] = P(40, 10);
        line.count = 3;
        line.points = points;
        line.fill.interiorStyle = 1;
        line.fill.edgeVisible = 1;
        // The extent is stored in the record, not worked out while drawing, so a test that swaps
        // the points has to call this again.
        DID_PolylineExtent(&line);
    }
    void TearDown() override
    {
        // The device goes first: its slots reach the driver through driverRecord, so the driver
        // must still exist for any slot called during destruction.
        DID_DestroyDevice(device);
        delete driver;
    }
    DidDevice* device = nullptr;
    DidFakeDriver* driver = nullptr;
    DidPoint points[3];
    PolylineData line{};
};

// Boxes and clips are closed ranges. The box from (10, 10) to (12, 12) shares just one corner with
// the clip and counts as visible, while a start at 10.01 does not.
TEST(DidBoxVisible, TouchingCountsAndNoRectanglesHideEverything)
{
    const DidRect clip{0, 0, 10, 10};
    const struct {
        DidRect box;
        int visible;
    } cases[] = {{{2, 2, 3, 3}, 1},      {{10, 10, 12, 12}, 1}, {{-5, -5, 0, 0}, 1}, {{10.01f, 0, 12, 5}, 0},
                 {{-3, -3, -0.01f, 5}, 0}, {{0, 11, 5, 12}, 0},  {{-5, -5, 20, 20}, 1}};
    for (const auto& c : cases) EXPECT_EQ(DID_BoxVisible(&c.box, &clip, 1), c.visible) << c.box.x1 << "," << c.box.y1;
    // The same box that was visible above is hidden once the clip count is 0: an empty clip list
    // means nothing shows, not that nothing is clipped.
    EXPECT_EQ(DID_BoxVisible(&cases[0].box, &clip, 0), 0);
    const DidRect two[2] = {{50, 50, 60, 60}, {0, 0, 10, 10}};
    // One hit is enough. The first rectangle, 50 to 60, misses the box at 2 to 3 and the second
    // one contains it.
    EXPECT_EQ(DID_BoxVisible(&cases[0].box, two, 2), 1);
}

// Being outside the clip is not a failure: the draw answers 1 and not even the fill attributes are
// selected.
TEST_F(DidDraw, InvisiblePolylineMakesNoSlotCall)
{
    DidPoint far[2] = {P(500, 500), P(600, 600)};
    line.count = 2;
    line.points = far;
    DID_PolylineExtent(&line);
    EXPECT_EQ(DID_DrawPolyline(device, &line, -1, 3, 0, 1), 1);
    EXPECT_TRUE(driver->calls().empty());
}

TEST_F(DidDraw, PolylineTouchingTheClipEdgeIsDrawn)
{
    DidPoint edge[2] = {P(100, 60), P(120, 70)};  // extent starts exactly at x = 100, y = 50 after widening 0
    line.count = 2;
    line.points = edge;
    DID_PolylineExtent(&line);
    // The points start at y 60, beyond the world's edge at 50. Moving the extent by hand makes the
    // box touch the corner (100, 50), so the test also pins down that visibility is judged by the
    // stored extent and not by the points.
    line.extent.y1 = 50;
    EXPECT_EQ(DID_DrawPolyline(device, &line, -1, 3, 0, 1), 1);
    // One call selects the attributes and one fills the polygon.
    EXPECT_EQ(driver->calls().size(), 2u);
}

// The attributes have to be selected before the fill that uses them, so the order of the two lines
// matters. In the log, mode=3 and flag=1 are the draw call's own arguments, and pixmap=0 means
// that no pattern pixmap was handed over.
TEST_F(DidDraw, PolylineSelectsAttributesThenFillsPolygon)
{
    EXPECT_EQ(DID_DrawPolyline(device, &line, -1, 3, 0, 1), 1);
    ASSERT_EQ(driver->calls().size(), 2u);
    EXPECT_EQ(driver->calls()[0], "SetFillAttributes line=0 style=1 mode=3 pixmap=0");
    EXPECT_EQ(driver->calls()[1], "FillPolygon count=3 kind=0 style=1 edge=1 flag=1");
}

TEST_F(DidDraw, EmptyInteriorWithoutEdgeSelectsNothing)
{
    // Interior style 5 together with an invisible edge leaves nothing to paint, so both primitives
    // answer 1 without touching the driver.
    line.fill.interiorStyle = 5;
    line.fill.edgeVisible = 0;
    EXPECT_EQ(DID_DrawPolyline(device, &line, -1, 3, 0, 1), 1);
    EXPECT_TRUE(driver->calls().empty());
    PolygonData polygon{};
    polygon.sides = 3;
    // A radius of 5 around (20, 20) keeps the polygon well inside the world, so the empty log
    // comes from the fill settings and not from clipping.
    polygon.radius = 5;
    polygon.centre = P(20, 20);
    polygon.fill = line.fill;
    DidPoint v[4];
    DID_RegularPolygonPoints(v, &polygon);
    polygon.vertices = v;
    DID_PolygonExtent(&polygon);
    EXPECT_EQ(DID_DrawPolygon(device, &polygon, -1, 3, 0, 1), 1);
    EXPECT_TRUE(driver->calls().empty());
}

TEST_F(DidDraw, PolygonSetUsesSlot20WhenTheDriverHasIt)
{
    int32_t flags[3] = {2, 2, 4};
    // Kind 3 is what sends the polyline to DrawPolygonSet instead of FillPolygon; the edge flags
    // hold one value per point.
    line.kind = 3;
    line.edgeFlags = flags;
    EXPECT_EQ(DID_DrawPolyline(device, &line, -1, 3, 0, 1), 1);
    EXPECT_EQ(driver->calls().back(), "DrawPolygonSet count=3 flag=1");
    // A null slot stands for a driver without this operation. The draw then falls back to
    // FillPolygon and passes kind=3 along.
    device->slots.DrawPolygonSet = nullptr;
    driver->clear();
    EXPECT_EQ(DID_DrawPolyline(device, &line, -1, 3, 0, 1), 1);
    EXPECT_EQ(driver->calls().back(), "FillPolygon count=3 kind=3 style=1 edge=1 flag=1");
}

// A slot that answers 0 makes the draw answer 0 with error 4000, for polylines and markers alike.
TEST_F(DidDraw, FailingSlotsReport4000)
{
    driver->answer("FillPolygon", 0);
    // Cleared before the call so that a code left by earlier work cannot satisfy the check. The
    // same reset comes before the other error checks.
    LastErrorCode = 0;
    EXPECT_EQ(DID_DrawPolyline(device, &line, -1, 3, 0, 1), 0);
    EXPECT_EQ(LastErrorCode, 4000);
    PolymarkerData markers{};
    markers.count = 3;
    markers.points = points;
    markers.marker.markerType = 2;
    markers.marker.markerSize = 1;
    DID_PolymarkerExtent(&markers, 1);
    driver->answer("DrawMarkers", 0);
    LastErrorCode = 0;
    EXPECT_EQ(DID_DrawPolymarker(device, &markers, 1, -1, 3, 0, 1), 0);
    EXPECT_EQ(LastErrorCode, 4000);
    // The pen's failure is answered before the markers are drawn.
    driver->answer("SetPenColor", 0);
    // Clearing empties the log but keeps the set answers, so DrawMarkers would still answer 0
    // here. The result alone therefore proves nothing about the pen; the missing DrawMarkers line
    // does.
    driver->clear();
    EXPECT_EQ(DID_DrawPolymarker(device, &markers, 1, -1, 3, 0, 1), 0);
    EXPECT_TRUE(driver->callsOf("DrawMarkers").empty());
}

TEST_F(DidDraw, MemoryRunningOutBelowFailsThePrimitiveWith4000)
{
    // The slots are plain function pointers, so a lambda without captures can replace the
    // recorder. The exception must be caught inside the draw call and turned into a 0 with error
    // 4000, as with a slot that answers 0.
    device->slots.FillPolygon = [](DidDevice*, const DidPoint*, int, int, int, int, int) -> int { throw std::bad_alloc(); };
    device->slots.DrawArc = [](DidDevice*, const ArcData*, int) -> int { throw std::bad_alloc(); };
    LastErrorCode = 0;
    EXPECT_EQ(DID_DrawPolyline(device, &line, -1, 3, 0, 1), 0);
    EXPECT_EQ(LastErrorCode, 4000);
    ArcData arc{};
    // Borrows the triangle's visible extent. With a box outside the clip the arc could be skipped
    // before its slot is reached, and nothing would be thrown.
    arc.extent = line.extent;
    arc.fill.interiorStyle = 1;
    LastErrorCode = 0;
    EXPECT_EQ(DID_DrawArc(device, &arc, -1, 3, 0, 1), 0);
    EXPECT_EQ(LastErrorCode, 4000);
}

// The pen is chosen from the marker's own colour entry before the markers go out, and the factor
// 7.5 reaches the driver unchanged.
TEST_F(DidDraw, PolymarkerSelectsThePenOfItsColour)
{
    ColorEntry green{"green", 0, 255, 0};
    PolymarkerData markers{};
    markers.count = 3;
    markers.points = points;
    markers.marker.markerType = 3;
    markers.marker.markerSize = 2;
    markers.marker.markerColor = &green;
    DID_PolymarkerExtent(&markers, 1);
    EXPECT_EQ(DID_DrawPolymarker(device, &markers, 7.5f, -1, 3, 0, 1), 1);
    ASSERT_EQ(driver->calls().size(), 2u);
    EXPECT_EQ(driver->calls()[0], "SetPenColor green");
    EXPECT_EQ(driver->calls()[1], "DrawMarkers count=3 factor=7.5 flag=1");
}

TEST_F(DidDraw, ShowExtentsDrawsTheBoxAfterASuccessOnly)
{
    ASSERT_EQ(DID_SetShowExtents(device, 5), 1);
    EXPECT_EQ(DID_DrawPolyline(device, &line, -1, 3, 0, 1), 1);
    ASSERT_EQ(driver->callsOf("DrawExtentBox").size(), 1u);
    // The box is logged in world units: the points span x 10 to 40 and y 10 to 30, and the line
    // width of 0 adds nothing. In pixels the numbers would be twice as large in x.
    EXPECT_EQ(driver->calls().back(), "DrawExtentBox 10 10 40 30");
    driver->clear();
    // With the fill failing, the extent box must not appear, since it would mark a primitive that
    // was not drawn.
    driver->answer("FillPolygon", 0);
    EXPECT_EQ(DID_DrawPolyline(device, &line, -1, 3, 0, 1), 0);
    EXPECT_TRUE(driver->callsOf("DrawExtentBox").empty());
}

TEST_F(DidDraw, OffscreenForcesTheSlotFlagToZero)
{
    // The offscreen state is set directly in the device fields, without a BeginOffscreen call.
    device->targetKind = DID_TARGET_OFFSCREEN;
    device->activeClips = DID_CLIPS_OFFSCREEN_WORLD;
    // This clip covers the whole world, so the triangle stays visible in the offscreen state. The
    // caller still passes flag 1, yet the slot must receive 0.
    device->offscreenWorldClips[0] = DidRect{0, 0, 100, 50};
    EXPECT_EQ(DID_DrawPolyline(device, &line, -1, 3, 0, 1), 1);
    EXPECT_EQ(driver->calls().back(), "FillPolygon count=3 kind=0 style=1 edge=1 flag=0");
}

TEST_F(DidDraw, ArcWithoutSlotAnswersOneWithoutExtentBox)
{
    ArcData arc{};
    arc.geometry.centre = P(50, 25);
    // Radius 5 around (50, 25) gives the box 45 20 55 30 that is expected below.
    arc.geometry.firstRadius = arc.geometry.secondRadius = 5;
    arc.fill.interiorStyle = 2;
    DID_ArcExtent(&arc, nullptr, 1);
    DID_SetShowExtents(device, 1);
    EXPECT_EQ(DID_DrawArc(device, &arc, -1, 3, 0, 1), 1);
    EXPECT_EQ(driver->calls().back(), "DrawExtentBox 45 20 55 30");
    // A missing DrawArc slot still counts as success, but with extents switched on the box is left
    // out, because nothing was drawn for it to surround.
    device->slots.DrawArc = nullptr;
    driver->clear();
    EXPECT_EQ(DID_DrawArc(device, &arc, -1, 3, 0, 1), 1);
    ASSERT_EQ(driver->calls().size(), 1u);  // attributes only
    EXPECT_EQ(DID_DrawArc(device, nullptr, -1, 3, 0, 1), 0);
}

TEST_F(DidDraw, MissingDeviceOrRecord)
{
    // A missing device or record has its own code, 4002, which keeps caller mistakes apart from
    // the 4000 of a failing driver.
    LastErrorCode = 0;
    EXPECT_EQ(DID_DrawPolyline(nullptr, &line, -1, 3, 0, 1), 0);
    EXPECT_EQ(LastErrorCode, 4002);
    LastErrorCode = 0;
    EXPECT_EQ(DID_DrawPolygon(device, nullptr, -1, 3, 0, 1), 0);
    EXPECT_EQ(LastErrorCode, 4002);
}

// A tile array of 3 tiles along the path and 2 along the line, 10 x 10 cells per tile of size 1.
struct TileFixture {
    // One record per tile: 3 along the path times 2 along the line.
    TileRecord tiles[6]{};
    TileArrayData array{};
    TileFixture()
    {
        array.originX = 10;
        array.originY = 40;
        array.tilesPath = 3;
        array.tilesLine = 2;
        // 10 cells of size 1 make a tile 10 world units wide, which is 20 device pixels.
        array.cellsPerTilePath = 10;
        array.cellsPerTileLine = 10;
        array.cellSize1 = 1;
        array.cellSize2 = 1;
        // The array points into this same object, so a copy of the fixture would still refer to
        // the tiles of the original.
        array.tiles = tiles;
        DID_TileArrayExtent(&array);
    }
};

// The path index runs fastest: calls 0 to 2 go along the first row, and call 3 starts again at x
// 20 one tile lower, at y 40.
TEST_F(DidDraw, TileArrayIsDrawnRowByRow)
{
    TileFixture t;
    driver->answer("DrawTileArray", 1);
    EXPECT_EQ(DID_DrawTileArray(device, &t.array, -1, 3, 0, 1), 1);
    const auto calls = driver->callsOf("DrawTileArray");
    ASSERT_EQ(calls.size(), 6u);
    // World y 40 is device row 20; each tile is 20 pixels.
    EXPECT_EQ(calls[0], "DrawTileArray 20 20 40 40 mode=3 display=0 flag=1");
    EXPECT_EQ(calls[2], "DrawTileArray 60 20 80 40 mode=3 display=0 flag=1");
    EXPECT_EQ(calls[3], "DrawTileArray 20 40 40 60 mode=3 display=0 flag=1");
    EXPECT_EQ(calls[5], "DrawTileArray 60 40 80 60 mode=3 display=0 flag=1");
    // Drawing also stores the device's cell data slots in the tile records. Tile 4 is looked at
    // because it lies in the second row, past the first run along the path.
    EXPECT_EQ(t.tiles[4].freeCellData, device->slots.FreeCellData);
    EXPECT_EQ(t.tiles[4].copyCellData, device->slots.CopyCellData);
}

TEST_F(DidDraw, TileArrayAnswersTheLastTile)
{
    TileFixture t;
    // The last tile decides: make every tile but the last fail.
    static int count;
    // The counter is static because a lambda with captures does not fit into a slot. It keeps its
    // value between draws, so it is reset before each one.
    count = 0;
    device->slots.DrawTileArray = [](DidDevice*, RasterImage*, float, float, float, float, void**, RasterImage**,
                                     ColorEntry*, int, int, int) { return ++count == 6 ? 1 : 0; };
    // Five failures followed by a success answer 1, and the reverse below answers 0: a failing
    // tile neither stops the loop nor is remembered.
    EXPECT_EQ(DID_DrawTileArray(device, &t.array, -1, 3, 0, 1), 1);
    count = 0;
    device->slots.DrawTileArray = [](DidDevice*, RasterImage*, float, float, float, float, void**, RasterImage**,
                                     ColorEntry*, int, int, int) { return ++count == 6 ? 0 : 1; };
    EXPECT_EQ(DID_DrawTileArray(device, &t.array, -1, 3, 0, 1), 0);
    t.array.tilesLine = 0;
    EXPECT_EQ(DID_DrawTileArray(device, &t.array, -1, 3, 0, 1), 0);  // no rows
    // The row count is still 0 here, so the answer 1 shows that the check for missing tiles comes
    // before the loop over the rows.
    t.array.tiles = nullptr;
    EXPECT_EQ(DID_DrawTileArray(device, &t.array, -1, 3, 0, 1), 1);  // no tiles: nothing to do
}

TEST_F(DidDraw, SelectionMarksUseTheRgbPen)
{
    ColorEntry red{"red", 255, 0, 0};
    // The coordinates are x, y pairs, so the count handed over is 2 for four floats.
    const float marks[4] = {10, 10, 20, 20};
    EXPECT_EQ(DID_DrawSelectionMarks(device, &red, marks, 2), 1);
    ASSERT_EQ(driver->calls().size(), 2u);
    EXPECT_EQ(driver->calls()[0], "SetPenRGB red 0");
    EXPECT_EQ(driver->calls()[1], "DrawPointMarks count=2");
    driver->clear();
    // Marks outside the clip are skipped like other invisible primitives: answer 1, and no pen is
    // selected.
    const float away[2] = {900, 900};
    EXPECT_EQ(DID_DrawSelectionMarks(device, &red, away, 1), 1);
    EXPECT_TRUE(driver->calls().empty());
}

// ---- arc angles and sampling ----

TEST(DidArcAngles, EqualVectorsGiveTheFullEllipse)
{
    float a0 = -1, a1 = -1;
    // The vectors differ by a millionth and count as equal. The result is 0 to 2 pi, and the
    // rotation of 0.3 is not subtracted.
    DID_ArcAngles(DidPair{1, 0}, DidPair{1, 0.000001f}, 0.3f, 2, 1, &a0, &a1);
    EXPECT_EQ(a0, 0.0f);
    EXPECT_FLOAT_EQ(a1, 6.2831855f);
}

// With equal radii no correction for the ellipse is involved. Angles lie between 0 and 2 pi, so
// (-1, -1) gives 5 pi / 4 and not a negative angle; in the last case a rotation of pi / 4 turns pi
// / 2 into pi / 4.
TEST(DidArcAngles, CircleAnglesAreThePolarAnglesLessTheRotation)
{
    const struct {
        float sx, sy, ex, ey, rotation;
        double a0, a1;
    } cases[] = {{1, 0, 0, 1, 0, 0, M_PI / 2},
                 {0, 1, -1, 0, 0, M_PI / 2, M_PI},
                 {-1, -1, 1, -1, 0, 5 * M_PI / 4, 7 * M_PI / 4},
                 {0, 1, -1, 0, static_cast<float>(M_PI / 4), M_PI / 4, 3 * M_PI / 4}};
    for (const auto& c : cases) {
        float a0, a1;
        DID_ArcAngles(DidPair{c.sx, c.sy}, DidPair{c.ex, c.ey}, c.rotation, 3, 3, &a0, &a1);
        EXPECT_NEAR(a0, c.a0, 1e-5) << c.sx << "," << c.sy;
        EXPECT_NEAR(a1, c.a1, 1e-5) << c.ex << "," << c.ey;
    }
}

TEST(DidArcToPoints, QuarterCircleCountsAndPie)
{
    const DidPair start{1, 0}, end{0, 1};
    DidPair* points = nullptr;
    int count = 0;
    // Without a tolerance the step is 15 degrees: the start, six points from 15 to 90 degrees, and
    // the end. The end falls on the 90 degree point here and is kept as well, which is why points
    // 6 and 7 coincide.
    EXPECT_EQ(DID_ArcToPoints(DidPair{0, 0}, 1, 1, &start, &end, 0, 0, 0, &points, &count, nullptr), 8);
    ASSERT_EQ(count, 8);
    EXPECT_NEAR(points[0].x, 1, 1e-6);
    EXPECT_NEAR(points[1].x, std::cos(15 * M_PI / 180), 1e-6);
    EXPECT_NEAR(points[6].y, 1, 1e-6);
    EXPECT_NEAR(points[7].y, 1, 1e-6);
    // The function allocates the points and the caller frees them, here before the same pointer is
    // filled again.
    DID_Free(points, __FILE__, __LINE__);
    EXPECT_EQ(DID_ArcToPoints(DidPair{0, 0}, 1, 1, &start, &end, 0, 1, 0, &points, &count, nullptr), 10);
    EXPECT_EQ(points[8].x, 0.0f);  // the centre, then the first point again
    EXPECT_NEAR(points[9].x, 1, 1e-6);
    DID_Free(points, __FILE__, __LINE__);
    // Close type 2 adds one point to the open arc's 8, where the pie adds two.
    EXPECT_EQ(DID_ArcToPoints(DidPair{0, 0}, 1, 1, &start, &end, 0, 2, 0, &points, &count, nullptr), 9);
    DID_Free(points, __FILE__, __LINE__);
}

TEST(DidArcToPoints, ToleranceChoosesTheStep)
{
    // For this quarter the count is 90 divided by the step, plus the two ends: step 1 gives 92,
    // step 2 gives 47 and step 15 gives 8.
    const struct {
        float radius, tolerance;
        int count;
    } cases[] = {
        {0.1f, 0.5f, 47},  // step 2: 90 / 2 = 45 whole-degree points between the two ends
        {10, 0.5f, 92},    // step 1 (clamped up from 0)
        {1, 0, 8},         // no tolerance: 15
        {1, 100, 8},       // clamped down to 15
        {0, 1, 8},         // zero radius: no division by zero
        {INFINITY, INFINITY, 92},  // a ratio of no value: the finest step, not a wild integer
    };
    const DidPair start{1, 0}, end{0, 1};
    for (const auto& c : cases) {
        int count = 0;
        // A null points argument asks for the count alone, so there is nothing to free.
        EXPECT_EQ(DID_ArcToPoints(DidPair{0, 0}, c.radius, c.radius, &start, &end, 0, 0, c.tolerance, nullptr, &count,
                                  nullptr),
                  c.count)
            << c.radius << "/" << c.tolerance;
    }
}

// A broken file can hand over a vector or rotation that is not a number: the arc is then its two
// ends, with no sampling step taken from an angle of no value.
TEST(DidArcToPoints, AnglesOfNoValueGiveTheEndsOnly)
{
    const float nan = std::nanf("");
    const DidPair good{1, 0}, bad{nan, 1};
    const struct {
        DidPair start, end;
        float rotation;
    } cases[] = {{bad, good, 0}, {good, bad, 0}, {good, DidPair{0, 1}, nan}};
    for (const auto& c : cases) {
        DidPair* points = nullptr;
        int count = 0;
        // The answer 2 must hold whether the bad number sits in the start, the end or the
        // rotation. The two points are still allocated and have to be freed.
        EXPECT_EQ(DID_ArcToPoints(DidPair{0, 0}, 5, 3, &c.start, &c.end, c.rotation, 0, 1, &points, &count, nullptr), 2);
        DID_Free(points, __FILE__, __LINE__);
    }
}

TEST(DidArcToPoints, MatrixMapsTheFrame)
{
    // Maps x to 2x + 100 and y to 100 - 2y. The first point, (15, 10) in world units, therefore
    // lands on (130, 80).
    const DidMatrix m{2, 0, 0, -2, 100, 100};
    DidPair* points = nullptr;
    int count = 0;
    // Null start and end vectors ask for the full circle.
    DID_ArcToPoints(DidPair{10, 10}, 5, 5, nullptr, nullptr, 0, 0, 0, &points, &count, &m);
    ASSERT_EQ(count, 26);  // full circle: both ends and 24 table points
    EXPECT_NEAR(points[0].x, 130, 1e-4);
    EXPECT_NEAR(points[0].y, 80, 1e-4);
    EXPECT_NEAR(points[6].x, 120, 1e-4);  // 90 degrees: (10, 15) in world
    EXPECT_NEAR(points[6].y, 70, 1e-4);
    DID_Free(points, __FILE__, __LINE__);
}

TEST(DidArcOutline, ExtentOfAQuarterAndOfAPie)
{
    const DidPair start{1, 0}, end{0, 1};
    DidRect e;
    // Radius 2 around (5, 5) from 0 to 90 degrees stays in the upper right quarter, so the box
    // runs from 5 to 7 both ways and not from 3.
    ASSERT_EQ(DID_ArcOutlineExtent(DidPair{5, 5}, 2, 2, &start, &end, 0, 0, 0, &e), 1);
    EXPECT_NEAR(e.x1, 5, 1e-5);
    EXPECT_NEAR(e.y1, 5, 1e-5);
    EXPECT_NEAR(e.x2, 7, 1e-5);
    EXPECT_NEAR(e.y2, 7, 1e-5);
    const DidPair s2{-1, 1}, e2{1, 1};  // from 45 to 135 degrees, over the top
    // The vectors go in swapped, e2 as the start at 45 degrees and s2 as the end at 135. The arc
    // itself does not go below y 0.707; the centre, included by close type 1, brings the box down
    // to 0.
    ASSERT_EQ(DID_ArcOutlineExtent(DidPair{0, 0}, 1, 1, &e2, &s2, 0, 1, 0, &e), 1);
    EXPECT_NEAR(e.y1, 0, 1e-5);  // the pie includes the centre
    ArcData arc{};
    arc.geometry.centre = P(0, 0);
    arc.geometry.firstRadius = 1;
    arc.geometry.secondRadius = 1;
    arc.geometry.start = P(1, 0);
    arc.geometry.end = P(0, 1);
    // Half of this width, 0.25, is added on each side, which turns the quarter's 0 to 1 into -0.25
    // to 1.25.
    arc.line.lineWidth = 0.5f;
    ASSERT_EQ(DID_ArcExtent(&arc, nullptr, 0), 1);
    EXPECT_NEAR(arc.extent.x1, -0.25, 1e-5);
    EXPECT_NEAR(arc.extent.x2, 1.25, 1e-5);
}

// The extent is exactly the box of the points the outline is drawn with, whatever the arc.
TEST(DidArcOutline, ExtentIsTheBoxOfTheFlattenedPoints)
{
    struct Case {
        DidPair centre;
        float r1, r2, rotation, tolerance;
        DidPair start, end;
    } cases[] = {
        {{3, -2}, 7, 7, 0, 0, {1, 0}, {1, 0}},              // full circle
        {{0.1f, -7.3f}, 0.3f, 1234.567f, 0, 0, {0.2f, 0}, {0.2f, 0}},  // full unturned ellipse
        {{16777217.0f, 1e-7f}, 3.3f, 0.7f, -0.0f, 0, {5, 5}, {5, 5}},  // far from the origin
        {{-2.5f, 9.75f}, 0, 0, 0, 0, {1, 0}, {1, 0}},       // a circle of no size
        {{1, 1}, 1e30f, 3e29f, 0, 0, {1, 0}, {1, 0}},       // huge radii
        {{3, -2}, 7, 7, 0.25f, 0, {1, 0}, {1, 0}},          // a whole turned circle
        {{100, 50}, 40, 15, 0.6f, 0, {1, 2}, {-3, -1}},     // turned ellipse arc
        {{0, 0}, 1000, 300, 2.0f, 90000, {0, 1}, {1, 0}},    // a step taken from the tolerance
        {{5, 5}, 2, 2, 0, 0, {NAN, 0}, {0, 1}},              // a vector of no value: the two ends
    };
    for (const Case& c : cases) {
        DidPair* points = nullptr;
        int count = 0;
        DID_ArcToPoints(c.centre, c.r1, c.r2, &c.start, &c.end, c.rotation, 0, c.tolerance, &points, &count, nullptr);
        // The box below starts from the first point, so an empty result has to stop the test here.
        ASSERT_GT(count, 1);
        DidRect box{points[0].x, points[0].y, points[0].x, points[0].y};
        for (int i = 1; i < count; ++i) {
            box.x1 = std::fmin(box.x1, points[i].x);
            box.y1 = std::fmin(box.y1, points[i].y);
            box.x2 = std::fmax(box.x2, points[i].x);
            box.y2 = std::fmax(box.y2, points[i].y);
        }
        DID_Free(points, __FILE__, __LINE__);
        DidRect e{};
        ASSERT_EQ(DID_ArcOutlineExtent(c.centre, c.r1, c.r2, &c.start, &c.end, c.rotation, 0, c.tolerance, &e), 1);
        // Compares bits, not values within a tolerance: a last-digit difference fails, and so does
        // -0 against 0. The extent therefore has to follow the same arithmetic as the sampled
        // points.
        EXPECT_EQ(std::memcmp(&e, &box, sizeof e), 0) << c.r1 << " " << c.rotation;
    }
}

}  // namespace

namespace {

// A cell array of 4 x 2 cells with an RGB image, corners P, Q and R in world units.
struct CellFixture {
    CellArrayData cells{};
    CellFixture(DidPoint p, DidPoint q, DidPoint r, int nx = 4, int ny = 2)
    {
        cells.p = p;
        cells.q = q;
        cells.r = r;
        // The fourth corner completes the parallelogram, as R and S lie opposite each other: P (0,
        // 0), Q (10, 5) and R (10, 1) give S (0, 4).
        cells.s = DidPoint{p.x + q.x - r.x, p.y + q.y - r.y, 0};
        cells.nx = nx;
        cells.ny = ny;
        const AttrPair pairs[1] = {{IMG_ATTR_ALLOCATE, 1}};
        // The image stays 4 x 2 whatever nx and ny say, so a test can ask for odd cell counts
        // without a matching image.
        IMG_Create(&cells.image, &IMG_FormatRgb, 4, 2, pairs, 1);
        DID_CellArrayExtent(&cells);
    }
    ~CellFixture() { DID_FreeCellArray(&cells, 0); }
};

TEST_F(DidDraw, AxisAlignedCellArrayGoesToTheImagePath)
{
    // R shares its y with P and its x with Q, so the cells are upright rectangles and the array
    // can be drawn as an image.
    CellFixture f(P(0, 0), P(10, 5), P(10, 0));
    DID_DrawCellArray(device, &f.cells);
    EXPECT_TRUE(driver->callsOf("FillCells").empty());
    EXPECT_FALSE(driver->callsOf("DeviceColorMap").empty());
}

TEST_F(DidDraw, SkewedCellArrayIsDrawnCellByCell)
{
    // R lifted to y 1 tilts the rows, so the cells go out through FillCells. The origin is P in
    // pixels: world (0, 0) is device (0, 100).
    CellFixture f(P(0, 0), P(10, 5), P(10, 1));
    EXPECT_EQ(DID_DrawCellArray(device, &f.cells), 1);
    ASSERT_EQ(driver->callsOf("FillCells").size(), 1u);
    EXPECT_EQ(driver->callsOf("FillCells")[0], "FillCells image origin=0,100 rgb=0,0,0 given=0");
    const int32_t green[3] = {0, 255, 0};
    // With an override the colour goes along and given turns to 1; without one the slot receives
    // zeros and given=0.
    DID_SetColorOverride(device, 1, green);
    driver->clear();
    EXPECT_EQ(DID_DrawCellArray(device, &f.cells), 1);
    EXPECT_EQ(driver->callsOf("FillCells")[0], "FillCells image origin=0,100 rgb=0,255,0 given=1");
}

TEST_F(DidDraw, CellArraysThatCannotBeDrawnAnswerZero)
{
    CellFixture wide(P(0, 0), P(10, 5), P(10, 1), 2049, 1);
    EXPECT_EQ(DID_DrawCellArray(device, &wide.cells), 0);
    // P, Q and R lie on one line, so the cells have no area.
    CellFixture flat(P(0, 0), P(10, 1), P(20, 2));
    EXPECT_EQ(DID_DrawCellArray(device, &flat.cells), 0);
    CellFixture none(P(0, 0), P(10, 5), P(10, 1), 0, 2);
    EXPECT_EQ(DID_DrawCellArray(device, &none.cells), 0);
    EXPECT_TRUE(driver->callsOf("FillCells").empty());
    EXPECT_EQ(DID_DrawCellArray(device, nullptr), 0);
    // An array outside the clip answers 1, unlike the unusable ones above. The empty log at the
    // end covers them all: none of these cases reached the driver.
    CellFixture away(P(500, 500), P(510, 505), P(510, 501));
    EXPECT_EQ(DID_DrawCellArray(device, &away.cells), 1);
    EXPECT_TRUE(driver->calls().empty());
}

TEST(DidCallout, ExtentJoinsLeaderAndText)
{
    DidPoint leader[2] = {DidPoint{0, 0, 0}, DidPoint{10, 10, 0}};
    // An array and not a literal, because the record takes a pointer to writable characters.
    char text[] = "AB";
    CalloutData callout{};
    callout.count = 2;
    callout.points = leader;
    callout.string = text;
    callout.textPosition = DidPoint{10, 10, 0};
    callout.text.characterHeight = 2;
    callout.text.upY = 1;
    callout.text.baseX = 1;
    callout.text.expansionFactor = 1;
    callout.text.horizontalAlignment = 1;
    callout.text.verticalAlignment = 5;
    callout.line.lineWidth = 1;
    ASSERT_EQ(DID_CalloutExtent(&callout), 1);
    // The leader box widened by a quarter of the text height, then by half the line width.
    EXPECT_FLOAT_EQ(callout.extent.x1, -1.0f);
    EXPECT_FLOAT_EQ(callout.extent.y1, -1.0f);
    // The leader alone would end at 10 + 0.5 + 0.5 = 11, so whatever lies beyond that comes from
    // the text.
    EXPECT_GT(callout.extent.x2, 11.0f);  // the text runs to the right of its position
    EXPECT_EQ(DID_CalloutExtent(nullptr), 0);
}

}  // namespace

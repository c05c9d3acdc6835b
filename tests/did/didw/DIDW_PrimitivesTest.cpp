// Polygons, polygon sets, markers, arcs, glyphs and cells of the GDI driver on memory surfaces.
#include "DIDW_TestSurface.h"

#include <cmath>
#include <memory>
#include <vector>

#include "did/draw/FNT_Font.h"
#include "foundation/ERR_Error.h"

namespace {

ColorEntry red{nullptr, 255, 0, 0};
ColorEntry blue{nullptr, 0, 0, 255};

// Selects a red edge (when visible) and a fill of the style in blue.
void Attributes(DidwSurface& s, int style, int edgeVisible)
{
    // Edge and fill have different colours, so a pixel tells which of the two painted it.
    LineAttributes line = DidwLine(1, 0, &red);
    FillAttributes fill = DidwFill(style, &blue, edgeVisible);
    ASSERT_EQ(DIDW_SetFillAttributes(s.device, &line, &fill, 3, nullptr), 1);
}

using ImagePtr = std::unique_ptr<RasterImage, void (*)(RasterImage*)>;

// Makes an image with its own pixel storage and hands it to a pointer that frees it with
// IMG_Destroy. IMG_Create returns 0 for success, while the driver calls return 1. The check is an
// EXPECT because a function that returns a value cannot use ASSERT.
ImagePtr MakeImage(const ImageFormat* format, uint32_t width, uint32_t height)
{
    RasterImage* image = nullptr;
    const AttrPair allocate{IMG_ATTR_ALLOCATE, 1};
    EXPECT_EQ(IMG_Create(&image, format, width, height, &allocate, 1), 0);
    return ImagePtr(image, IMG_Destroy);
}

TEST(DidwPolygons, DisjointPolylineDrawsPairs)
{
    DidwSurface s(60, 40);
    Attributes(s, 5, 1);
    const DidPoint points[5] = {{10, 10, 0}, {50, 10, 0}, {10, 20, 0}, {50, 20, 0}, {30, 30, 0}};
    // Kind 1 joins points 0 and 1, then points 2 and 3. Point 4 has no partner.
    ASSERT_EQ(DIDW_FillPolygon(s.device, points, 5, 1, 5, 1, 0), 1);
    // The line spans 40 pixels, and 39 is enough because the end pixel may or may not be drawn.
    EXPECT_GE(s.count(kRed, 0, 10, 60, 11), 39);
    EXPECT_GE(s.count(kRed, 0, 20, 60, 21), 39);
    EXPECT_EQ(s.count(kRed, 0, 11, 60, 20), 0);  // no joining stroke
    EXPECT_EQ(s.count(kRed, 0, 21, 60, 40), 0);  // the odd last point is dropped
}

TEST(DidwPolygons, PolygonOutlineIsClosed)
{
    DidwSurface s(60, 50);
    Attributes(s, 5, 1);
    const DidPoint triangle[3] = {{10, 10, 0}, {50, 10, 0}, {30, 40, 0}};
    ASSERT_EQ(DIDW_FillPolygon(s.device, triangle, 3, 2, 5, 1, 0), 1);
    // (20, 25) is the middle of the side from (30, 40) back to (10, 10), which is drawn only if
    // the figure is closed.
    EXPECT_EQ(s.at(20, 25), kRed);  // the closing edge
    EXPECT_EQ(s.at(30, 20), kWhite);
    // A polyline of the same points stays open.
    DidwSurface open(60, 50);
    Attributes(open, 5, 1);
    ASSERT_EQ(DIDW_FillPolygon(open.device, triangle, 3, 0, 5, 1, 0), 1);
    EXPECT_EQ(open.at(20, 25), kWhite);
}

TEST(DidwPolygons, CollinearFilledPolygonIsALine)
{
    const DidPoint points[3] = {{10, 10, 0}, {30, 10, 0}, {50, 10, 0}};
    DidwSurface hidden(60, 20);
    Attributes(hidden, 2, 0);
    ASSERT_EQ(DIDW_FillPolygon(hidden.device, points, 3, 2, 2, 0, 0), 1);
    // Points on one line enclose no area, so a plain fill would leave nothing to see. With the
    // edge hidden the driver strokes the line in the fill colour instead.
    EXPECT_GE(hidden.count(kBlue, 0, 10, 60, 11), 39);  // drawn as a line in the fill colour
    DidwSurface edged(60, 20);
    Attributes(edged, 2, 1);
    // With a visible edge the outline already shows the figure, so no blue line is added.
    ASSERT_EQ(DIDW_FillPolygon(edged.device, points, 3, 2, 2, 1, 0), 1);
    EXPECT_EQ(edged.count(kBlue), 0);
    EXPECT_GE(edged.count(kRed, 0, 10, 60, 11), 39);  // only the pen's outline
}

TEST(DidwPolygons, FilledPolygonWithEdge)
{
    DidwSurface s(60, 60);
    Attributes(s, 2, 1);
    const DidPoint box[4] = {{10, 10, 0}, {50, 10, 0}, {50, 50, 0}, {10, 50, 0}};
    ASSERT_EQ(DIDW_FillPolygon(s.device, box, 4, 2, 2, 1, 0), 1);
    EXPECT_EQ(s.at(30, 30), kBlue);
    EXPECT_EQ(s.at(30, 10), kRed);
    EXPECT_EQ(s.at(10, 30), kRed);
    EXPECT_EQ(s.at(55, 30), kWhite);
}

TEST(DidwPolygons, LongPolygonsAreNotRefused)
{
    DidwSurface s(100, 100);
    Attributes(s, 5, 1);
    std::vector<DidPoint> points;
    // 5000 points in rows of 80 fill 62 rows and half of another, from y = 10 to y = 72, all
    // within the surface.
    for (int i = 0; i < 5000; ++i) points.push_back(DidPoint{float(10 + (i % 80)), float(10 + i / 80), 0});
    EXPECT_EQ(DIDW_FillPolygon(s.device, points.data(), int(points.size()), 0, 5, 1, 0), 1);
    EXPECT_GT(s.count(kRed), 1000);
    DidDevice bare{};
    LastErrorCode = 0;
    EXPECT_EQ(DIDW_FillPolygon(&bare, points.data(), 2, 0, 5, 1, 0), 0);
    EXPECT_EQ(LastErrorCode, DID_ERR_NO_DRIVER_RECORD);
}

TEST(DidwPolygons, PolygonSetStrokesOnlyVisibleEdges)
{
    DidwSurface s(100, 60);
    Attributes(s, 2, 1);
    DidPoint points[7] = {{10, 10, 0}, {50, 10, 0}, {50, 50, 0}, {10, 50, 0}, {60, 10, 0}, {90, 10, 0}, {90, 40, 0}};
    // A flag describes the edge that leaves its vertex: 1 is invisible and 2 visible. 3 and 4 also
    // end the figure, with an invisible or a visible closing edge. The first figure is thus points
    // 0 to 3 and the second points 4 to 6.
    int32_t flags[7] = {2, 1, 2, 3, 2, 2, 4};
    PolylineData set{};
    set.kind = 3;
    set.count = 7;
    set.points = points;
    set.edgeFlags = flags;
    ASSERT_EQ(DIDW_DrawPolygonSet(s.device, &set, 0), 1);
    EXPECT_EQ(s.at(30, 30), kBlue);  // first figure filled
    EXPECT_EQ(s.at(80, 20), kBlue);  // second figure filled with it
    EXPECT_EQ(s.at(30, 10), kRed);   // visible top edge
    EXPECT_EQ(s.at(30, 50), kRed);   // visible bottom edge
    EXPECT_NE(s.at(50, 30), kRed);   // invisible right edge
    EXPECT_NE(s.at(10, 30), kRed);   // invisible closing edge
    // (75, 25) is the middle of the edge from (90, 40) back to (60, 10), which flag 4 makes
    // visible.
    EXPECT_EQ(s.at(75, 25), kRed);   // visible closing edge of the second figure
}

TEST(DidwPolygons, PolygonSetClosesAfterAnInvisibleEdgeWithoutASpuriousEdge)
{
    // A diamond whose second edge is invisible: the close back to (0, 50) must not go on to the
    // last vertex moved to, (100, 50), across the middle.
    DidwSurface s(110, 110);
    Attributes(s, 4, 1);
    DidPoint points[4] = {{0, 50, 0}, {50, 0, 0}, {100, 50, 0}, {50, 100, 0}};
    // Only the edge from (50, 0) to (100, 50) is invisible. After skipping it the pen has moved to
    // (100, 50), while the figure still has to close at (0, 50).
    int32_t flags[4] = {2, 1, 2, 4};
    PolylineData set{};
    set.kind = 3;
    set.count = 4;
    set.points = points;
    set.edgeFlags = flags;
    ASSERT_EQ(DIDW_DrawPolygonSet(s.device, &set, 0), 1);
    int across = 0;
    // The scan stops 10 pixels short of both side corners, where the visible edges themselves meet
    // row 50.
    for (int x = 10; x <= 90; ++x) across += s.at(x, 50) == kRed;
    EXPECT_EQ(across, 0);
    EXPECT_EQ(s.at(25, 75), kRed);  // the closing edge itself
    EXPECT_EQ(s.at(25, 25), kRed);  // the first edge
    EXPECT_NE(s.at(75, 25), kRed);  // the invisible edge
}

TEST(DidwMarkers, AsteriskHasFourStrokes)
{
    DidwSurface s(100, 80);
    ASSERT_EQ(DIDW_SetPenColor(s.device, &red), 1);
    DidPoint centre{50, 40, 0};
    PolymarkerData markers{};
    markers.count = 1;
    markers.points = &centre;
    markers.marker.markerType = 3;
    // The size is the full extent of the marker, so its strokes reach 10 pixels from the centre,
    // up to row 30, and the rows above 29 stay empty.
    markers.marker.markerSize = 20;
    ASSERT_EQ(DIDW_DrawMarkers(s.device, &markers, 1.0f, 0), 1);
    EXPECT_EQ(s.at(50, 35), kRed);  // vertical
    EXPECT_EQ(s.at(45, 40), kRed);  // horizontal
    EXPECT_EQ(s.at(45, 35), kRed);  // diagonals
    EXPECT_EQ(s.at(55, 35), kRed);
    // (53, 32) is 3 right and 8 up from the centre, between the vertical stroke and the diagonal.
    EXPECT_EQ(s.at(53, 32), kWhite);
    EXPECT_EQ(s.count(kRed, 0, 0, 100, 29), 0);
    // Plus and cross are the halves of it.
    DidwSurface plus(100, 80);
    ASSERT_EQ(DIDW_SetPenColor(plus.device, &red), 1);
    markers.marker.markerType = 2;
    ASSERT_EQ(DIDW_DrawMarkers(plus.device, &markers, 1.0f, 0), 1);
    EXPECT_EQ(plus.at(50, 35), kRed);
    // Type 2 keeps the vertical and horizontal strokes, so the pixel on the diagonal is white this
    // time.
    EXPECT_EQ(plus.at(45, 35), kWhite);
}

TEST(DidwMarkers, CircleDotAndUnknownTypes)
{
    DidwSurface s(100, 80);
    ASSERT_EQ(DIDW_SetPenColor(s.device, &red), 1);
    DidPoint centre{50, 40, 0};
    PolymarkerData markers{};
    markers.count = 1;
    markers.points = &centre;
    markers.marker.markerType = 4;
    markers.marker.markerSize = 20;
    ASSERT_EQ(DIDW_DrawMarkers(s.device, &markers, 1.0f, 0), 1);
    // The box surrounds (60, 40), the rightmost point for half of size 20, with a few pixels of
    // room for rounding.
    EXPECT_GT(s.count(kRed, 58, 38, 62, 43), 0);  // radius 10
    // The circle is an outline, so its centre keeps the white of the surface.
    EXPECT_EQ(s.at(50, 40), kWhite);
    markers.marker.markerType = 9;
    DidwSurface none(20, 20);
    ASSERT_EQ(DIDW_DrawMarkers(none.device, &markers, 1.0f, 0), 1);
    EXPECT_EQ(none.count(kRed), 0);
}

TEST(DidwArcs, StepByDeviceDiameter)
{
    // Small arcs get coarse steps in degrees and large ones fine steps, down to 1. Each step here
    // divides 360, so a full circle ends on its start: diameter 40 gives step 4 and 90 segments,
    // and diameter 2 gives step 90 and a four-sided figure.
    const struct { double diameter; int step; } cases[] = {{100, 1}, {10, 15}, {2, 90}, {1, 90}, {3, 45}, {4, 30}, {6, 15}, {40, 4}, {200, 1}};
    for (const auto& c : cases) EXPECT_EQ(DIDW_ArcStep(c.diameter), c.step) << c.diameter;
}

// Builds a circular arc from angles in degrees. The arc stores end points and not angles, so each
// is the centre plus r times cosine and sine: with r = 30 about (50, 50), 0 degrees is (80, 50)
// and 90 degrees is (50, 80). Equal radii make it a circle and not an ellipse.
ArcData Circle(float cx, float cy, float r, float startDegrees, float endDegrees, int closeType)
{
    ArcData arc{};
    arc.geometry.closeType = closeType;
    arc.geometry.centre = DidPoint{cx, cy, 0};
    arc.geometry.firstRadius = arc.geometry.secondRadius = r;
    const double s = startDegrees / 57.29577951308232, e = endDegrees / 57.29577951308232;
    arc.geometry.start = DidPoint{float(cx + r * std::cos(s)), float(cy + r * std::sin(s)), 0};
    arc.geometry.end = DidPoint{float(cx + r * std::cos(e)), float(cy + r * std::sin(e)), 0};
    return arc;
}

TEST(DidwArcs, FullCircleAndPie)
{
    DidwSurface s(100, 100);
    Attributes(s, 5, 1);
    // Start and end are the same point, (80, 50), which stands for the whole circle and not for an
    // empty arc.
    ArcData circle = Circle(50, 50, 30, 0, 0, 0);
    ASSERT_EQ(DIDW_DrawArc(s.device, &circle, 0), 1);
    // The four boxes surround the extreme points at x = 80, x = 20, y = 20 and y = 80, and leave a
    // few pixels for rounding.
    EXPECT_GT(s.count(kRed, 78, 48, 82, 53), 0);
    EXPECT_GT(s.count(kRed, 18, 48, 22, 53), 0);
    EXPECT_GT(s.count(kRed, 48, 18, 53, 22), 0);
    EXPECT_GT(s.count(kRed, 48, 78, 53, 82), 0);
    EXPECT_EQ(s.count(kRed, 40, 40, 60, 60), 0);
    DidwSurface pie(100, 100);
    Attributes(pie, 2, 1);
    // Close type 1 joins the arc to its centre. The piece runs from (80, 50) to (50, 80), so it
    // covers the quarter where both x and y are above 50.
    ArcData quarter = Circle(50, 50, 30, 0, 90, 1);
    ASSERT_EQ(DIDW_DrawArc(pie.device, &quarter, 0), 1);
    EXPECT_EQ(pie.at(60, 60), kBlue);  // inside the quarter (y grows down here)
    EXPECT_EQ(pie.at(40, 40), kWhite);
    EXPECT_EQ(pie.at(50, 70), kRed);   // the radius back to the centre
}

TEST(DidwArcs, SweepBelowOneStepIsOneSegment)
{
    DidwSurface s(100, 100);
    Attributes(s, 2, 1);
    // At radius 30 an arc of 2 degrees is about one pixel long. It is less than a step, so it is
    // drawn as one segment without radii or fill, and the centre stays white.
    ArcData arc = Circle(50, 50, 30, 0, 2, 1);  // a pie of 2 degrees, step 3
    ASSERT_EQ(DIDW_DrawArc(s.device, &arc, 0), 1);
    EXPECT_LE(s.count(kRed), 2);
    EXPECT_EQ(s.count(kBlue), 0);
    EXPECT_EQ(s.at(50, 50), kWhite);
}

TEST(DidwText, GlyphsAreDrawnOnlyWhereVisible)
{
    auto font = std::make_unique<FontRecord>();
    // Cells are indexed by character code. The cast keeps a code above 127 from becoming a
    // negative index where char is signed.
    FontCell& cell = font->cells[static_cast<unsigned char>('I')];
    cell.advance = 10;
    cell.polylines = {{{0, 0}, {0, 20}}};
    cell.pointCounts = {2};
    FontCell& edge = font->cells[static_cast<unsigned char>('|')];
    edge.advance = 10;
    edge.polylines = {{{-40, 0}, {-40, 20}}};  // ends up at x = 0 only
    edge.pointCounts = {2};
    DidwSurface s(100, 50);
    ASSERT_EQ(DIDW_SetPenColor(s.device, &red), 1);
    TextData text{};
    char string[] = "II";
    text.string = string;
    text.attributes.xAdvance = 1;
    const DidMatrix identity{};
    // The text starts at (20, 10), so each stroke runs from y = 10 to y = 30 and row 20 crosses
    // it. The second letter stands 10 further right, at x = 30.
    ASSERT_EQ(DIDW_DrawStrokeText(s.device, &text, font.get(), &identity, DidPair{20, 10}, 0), 1);
    EXPECT_EQ(s.at(20, 20), kRed);
    EXPECT_EQ(s.at(30, 20), kRed);  // advanced by the cell's advance
    EXPECT_EQ(s.at(25, 20), kWhite);
    char bar[] = "|";
    text.string = bar;
    ASSERT_EQ(DIDW_DrawStrokeText(s.device, &text, font.get(), &identity, DidPair{40, 10}, 0), 1);
    // The stroke lies at 40 - 40 = 0. Touching column 0 alone does not count as visible, so the
    // glyph is left out.
    EXPECT_EQ(s.count(kRed, 0, 0, 1, 50), 0);
}

TEST(DidwCells, BitonalCellsTakeTheirFirstColourWhereSet)
{
    ImagePtr image = MakeImage(&IMG_FormatBitonal, 4, 1);
    // The highest bit is the leftmost pixel, and with a width of 4 only the upper half of the byte
    // is used.
    IMG_GetData(image.get())[0] = 0xA0;  // 1 0 1 0
    DidwSurface s(60, 30, GDI_DEVICE_TRUECOLOUR, RGB(0, 255, 0));
    // Each column moves the cell 10 to the right and the row is 10 high. From the origin (5, 5)
    // the cell centres are at x = 10, 20, 30 and 40 with y = 10.
    const float cx[4] = {10, 10, 10, 10}, cy[4] = {0, 0, 0, 0}, rx[1] = {0}, ry[1] = {10};
    ASSERT_EQ(DIDW_FillCells(s.device, image.get(), 5, 5, cx, cy, rx, ry, 255, 0, 0, 1), 1);
    EXPECT_EQ(s.at(10, 10), kRed);
    // The surface starts white, so green shows that cells with a clear bit are painted in the
    // background colour and not skipped.
    EXPECT_EQ(s.at(20, 10), RGB(0, 255, 0));
    EXPECT_EQ(s.at(30, 10), kRed);
    EXPECT_EQ(s.at(40, 10), RGB(0, 255, 0));
}

TEST(DidwCells, SkewedCellsOfAnIndexedImage)
{
    const uint8_t r[2] = {255, 0}, g[2] = {0, 0}, b[2] = {0, 255};
    const uint8_t* arrays[3] = {r, g, b};
    // The attribute carries the address of the three component arrays as an integer, so they have
    // to stay alive until CMAP_Create has returned.
    const AttrPair pairs[] = {{CMAP_ATTR_FAST, 0}, {CMAP_ATTR_ENTRY_COUNT, 2}, {CMAP_ATTR_ENTRIES, reinterpret_cast<uintptr_t>(arrays)}};
    ColorMap* map = nullptr;
    ASSERT_EQ(CMAP_Create(&map, pairs, 3), 0);
    RasterImage* raw = nullptr;
    const AttrPair create[] = {{IMG_ATTR_ALLOCATE, 1}, {IMG_ATTR_COLORMAP, reinterpret_cast<uintptr_t>(map)}};
    ASSERT_EQ(IMG_Create(&raw, &IMG_FormatMapped, 2, 1, create, 2), 0);
    ImagePtr image(raw, IMG_Destroy);
    // The cells below are still red and blue, so the image does not depend on the test's own hold
    // on the map.
    CMAP_Destroy(map);
    IMG_GetData(raw)[0] = 0;
    IMG_GetData(raw)[1] = 1;
    DidwSurface s(80, 60);
    // Columns step right and down: a sheared row of two parallelograms.
    const float cx[2] = {20, 20}, cy[2] = {10, 10}, rx[1] = {0}, ry[1] = {20};
    ASSERT_EQ(DIDW_FillCells(s.device, raw, 10, 10, cx, cy, rx, ry, 0, 0, 0, 0), 1);
    EXPECT_EQ(s.at(20, 25), kRed);
    EXPECT_EQ(s.at(40, 35), kBlue);
    EXPECT_EQ(s.at(20, 45), kWhite);  // below the first sheared cell
    EXPECT_EQ(s.at(40, 16), kWhite);  // above the second
}

TEST(DidwCells, CellDataCopyAndNullDeviceRelease)
{
    DidwCellData cell{};
    cell.corners[2] = 7.5f;
    cell.visible[3] = 9;
    void* copy = nullptr;
    // Copying and freeing need no device. The copy belongs to the caller, who gives it back with
    // DIDW_FreeCellData.
    ASSERT_EQ(DIDW_CopyCellData(nullptr, &cell, &copy), 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<DidwCellData*>(copy)->corners[2], 7.5f);
    EXPECT_EQ(static_cast<DidwCellData*>(copy)->visible[3], 9);
    EXPECT_EQ(DIDW_FreeCellData(nullptr, copy), 1);
    EXPECT_EQ(DIDW_FreeCellData(nullptr, nullptr), 1);
    // A null source counts as success. The variable still holds the pointer just freed, so the
    // check after it shows that it is overwritten with null.
    EXPECT_EQ(DIDW_CopyCellData(nullptr, nullptr, &copy), 1);
    EXPECT_EQ(copy, nullptr);
}

TEST(DidwSmall, ClearRectExtentBoxAndPointMarks)
{
    DidwSurface s(60, 60, GDI_DEVICE_TRUECOLOUR, RGB(0, 255, 0));
    // The pairs are opposite corners in either order, not a corner and a size: x runs from 10 to
    // 20 and y from 10 to 20, which leaves (25, 15) white.
    ASSERT_EQ(DIDW_ClearRect(s.device, DidPair{10, 20}, DidPair{20, 10}), 1);
    EXPECT_EQ(s.at(15, 15), RGB(0, 255, 0));
    EXPECT_EQ(s.at(25, 15), kWhite);
    ASSERT_EQ(DIDW_SetPenColor(s.device, &red), 1);
    const DidRect extent{30, 30, 50, 50};
    ASSERT_EQ(DIDW_DrawExtentBox(s.device, &extent), 1);
    EXPECT_EQ(s.at(40, 30), kRed);
    EXPECT_EQ(s.at(40, 40), kWhite);
    // Points are pairs of x and y in one flat array, so a count of 1 reads two floats.
    const float points[2] = {40, 10};
    ASSERT_EQ(DIDW_DrawPointMarks(s.device, points, 1), 1);
    EXPECT_EQ(s.at(40, 4), kRed);  // top bar of the mark
    DidDevice bare{};
    LastErrorCode = 0;
    // This call returns 1 even without a driver record, unlike the polygon call. Only
    // LastErrorCode tells that nothing was drawn.
    EXPECT_EQ(DIDW_DrawPointMarks(&bare, points, 1), 1);
    EXPECT_EQ(LastErrorCode, DID_ERR_NO_DRIVER_RECORD);
}

}  // namespace

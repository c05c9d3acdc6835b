// Regions on the window system's regions: polyline outlines and bands, box and arc regions,
// combinations, the rectangle and point tests, and the byte mask.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "did/didw/DIDW_Region.h"
#include "platform/gdi/GDI_Gdi.h"
#include "platform/user/USR_User.h"

namespace {

// Builds regions from points, boxes, texts, arcs and callouts and checks them by bounding box, by
// single pixels and by the byte mask made from them. The helpers put new records into one list
// that TearDown frees, so a test must not free a kept record itself. Boxes are half-open: the
// right and bottom edges are the first column and row outside. Calls through the slot table need
// SetUp to have filled it. The mask tests extend the fixture with a window, which a record needs
// before its mask can be made.
class RgnRegion : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(RGN_InitTable(), 0); }
    void TearDown() override
    {
        // The list can hold null, since a refused polyline is kept as well, so RGN_Free also runs
        // on null.
        for (RegionRecord* r : made) RGN_Free(r);
    }
    // Keeps a region for freeing at the end.
    RegionRecord* Keep(RegionRecord* r)
    {
        made.push_back(r);
        return r;
    }
    // The vector dies when this returns, but the tests read the record later, so they rely on the
    // region not pointing into the points that were passed.
    RegionRecord* Polyline(std::vector<DidPoint> points, const DidMatrix* matrix = nullptr)
    {
        PolylineData line{};
        line.count = int32_t(points.size());
        line.points = points.data();
        return Keep(RGN_FromPolyline(&line, matrix));
    }
    // A polygon region of the integer box [x1, x2) x [y1, y2) (pixel centres decide).
    RegionRecord* Box(float x1, float y1, float x2, float y2)
    {
        const float points[] = {x1, y1, x2, y1, x2, y2, x1, y2};
        return Keep(RGN_FromPoints(points, 4, 0));
    }
    static RECT BoxOf(const RegionRecord* r)
    {
        // Starts at -1 so that a call that wrote nothing would show up; zeros would look like the
        // correct box of an empty or null region.
        float b[4] = {-1, -1, -1, -1};
        RGN_GetBox(r, b);
        return RECT{LONG(b[0]), LONG(b[1]), LONG(b[2]), LONG(b[3])};
    }
    static void ExpectBox(const RegionRecord* r, RECT expected)
    {
        const RECT got = BoxOf(r);
        EXPECT_EQ(got.left, expected.left);
        EXPECT_EQ(got.top, expected.top);
        EXPECT_EQ(got.right, expected.right);
        EXPECT_EQ(got.bottom, expected.bottom);
    }
    static int In(const RegionRecord* r, float x, float y) { return RGN_Table().PointInRegion(r, DidPair{x, y}); }
    std::vector<RegionRecord*> made;
};

TEST_F(RgnRegion, OnePointIsOnePixel)
{
    RegionRecord* r = Polyline({{3.2f, 4.0f, 0}});
    ASSERT_NE(r, nullptr);
    ExpectBox(r, RECT{3, 4, 4, 5});
    EXPECT_EQ(In(r, 3, 4), 1);
    EXPECT_EQ(In(r, 4, 4), 0);
    // Repeated points count once.
    ExpectBox(Polyline({{7, 7, 0}, {7, 7, 0}, {7, 7, 0}}), RECT{7, 7, 8, 8});
}

TEST_F(RgnRegion, StraightLinesBecomeBands)
{
    // The expected boxes fit a normal of (-dy, dx) over the length, with the band laid on that
    // side of the line. From (0, 0) to (10, 0) this is (0, 1), so the band covers y = 0; from (4,
    // 0) to (4, 10) it is (-1, 0), so it covers x = 3 and not x = 4.
    const struct {
        std::vector<DidPoint> points;
        RECT box;
    } cases[] = {
        {{{0, 0, 0}, {10, 0, 0}}, {0, 0, 10, 1}},                // normal (0, 1), one pixel wide
        {{{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, {0, 0, 10, 2}},     // three points: two pixels
        {{{0, 0, 0}, {5, 0.4f, 0}, {10, 0, 0}}, {0, 0, 10, 2}},  // within the tolerance of 1.0
        {{{4, 0, 0}, {4, 10, 0}}, {3, 0, 4, 10}},                // vertical: the normal points to -x
    };
    for (const auto& c : cases) {
        RegionRecord* r = Polyline(c.points);
        ASSERT_NE(r, nullptr);
        ExpectBox(r, c.box);
    }
    EXPECT_EQ(In(Polyline({{0, 0, 0}, {10, 0, 0}}), 5, 0), 1);

    // The counted point array of slot 14 takes the same road.
    const DidPoint points[] = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}};
    const RegionPointArray array{3, points};
    ExpectBox(Keep(RGN_Table().PointListRegion(&array, nullptr)), RECT{0, 0, 10, 2});
    EXPECT_EQ(RGN_FromPolyline(nullptr, nullptr), nullptr);
    EXPECT_EQ(Polyline({}), nullptr);
}

TEST_F(RgnRegion, BentPolylineIsItsPolygon)
{
    // The bend is far beyond the tolerance of 1.0, so no band is made. The last point does not
    // repeat the first, yet (5, 5) is inside: the outline is closed and filled.
    RegionRecord* r = Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    ExpectBox(r, RECT{0, 0, 10, 10});
    EXPECT_EQ(In(r, 5, 5), 1);
}

TEST_F(RgnRegion, MatrixPlacesThePoints)
{
    // x becomes 2x + 100 and y becomes 2y + 50, so (10, 0) lands on (120, 50). The band stays one
    // pixel high in spite of the scale of 2, because its width is applied after the points are
    // placed.
    const DidMatrix m{2, 0, 0, 2, 100, 50};
    ExpectBox(Polyline({{0, 0, 0}, {10, 0, 0}}, &m), RECT{100, 50, 120, 51});
}

TEST_F(RgnRegion, ClosedStraightLinesStayFinite)
{
    // Ends that coincide are nudged apart; at the origin the nudge cannot separate them and the
    // band takes a default direction instead of dividing by zero.
    for (const auto& points : {std::vector<DidPoint>{{5, 5, 0}, {10, 5, 0}, {5, 5, 0}},
                               std::vector<DidPoint>{{0, 0, 0}, {10, 0, 0}, {0, 0, 0}}}) {
        RegionRecord* r = Polyline(points);
        ASSERT_NE(r, nullptr);
        EXPECT_NE(r->region, nullptr);
        ASSERT_EQ(r->pointCount, 5);
        for (float v : r->points) EXPECT_TRUE(std::isfinite(v));
    }
}

TEST_F(RgnRegion, PolygonKeepsItsPoints)
{
    // The slanted side runs along x + y = 8. (7, 7) is within the bounding box but beyond the
    // slant, so the answer comes from the shape and not from its box.
    const float points[] = {0, 0, 8, 0, 0, 8};
    RegionRecord* r = Keep(RGN_FromPoints(points, 3, 1));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->pointCount, 3);
    EXPECT_EQ(r->points, std::vector<float>(points, points + 6));
    EXPECT_EQ(In(r, 1, 1), 1);
    EXPECT_EQ(In(r, 7, 7), 0);
}

TEST_F(RgnRegion, RectangleTestChecksTheCorners)
{
    RegionRecord* r = Box(5, 5, 8, 8);  // pixels 5..7
    // The far corner is the start plus the size minus one: 5 + 3 - 1 = 7 is inside, 5 + 4 - 1 = 8
    // is not. From (4, 4) with size 3 only the corner (6, 6) is inside, hence partly. With size -3
    // the corners lie at 8 and 10; taken as a direction, it would reach back into the region.
    const struct {
        float x, y, w, h;
        int answer;
    } cases[] = {
        {5, 5, 3, 3, RGN_RECT_INSIDE},   // corners (5, 5) and (7, 7)
        {5, 5, 4, 3, RGN_RECT_PARTLY},   // right corners at x = 8 are out
        {4, 4, 3, 3, RGN_RECT_PARTLY},
        {7, 7, 1, 1, RGN_RECT_INSIDE},   // a one-pixel pick
        {8, 8, 1, 1, RGN_RECT_OUTSIDE},
        {20, 20, 3, 3, RGN_RECT_OUTSIDE},
        {8, 8, -3, -3, RGN_RECT_OUTSIDE},  // the size counts as its magnitude from (8, 8)
        {5, 5, 0.2f, 3, RGN_RECT_OUTSIDE}, // rounds to no width
    };
    for (const auto& c : cases)
        EXPECT_EQ(RGN_RectInRegion(r, c.x, c.y, c.w, c.h), c.answer) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    EXPECT_EQ(RGN_RectInRegion(nullptr, 5, 5, 3, 3), RGN_RECT_OUTSIDE);
}

TEST_F(RgnRegion, PointListIsAllInside)
{
    RegionRecord* r = Box(0, 0, 10, 10);
    const float inside[] = {1, 1, 9.9f, 9.9f, 0, 0};
    const float oneOut[] = {1, 1, 10.2f, 5};
    RegionPointList list{};
    list.points = inside;
    list.count = 3;
    EXPECT_EQ(RGN_PointsInRegion(r, &list), 1);  // 9.9 truncates to 9
    list.points = oneOut;
    list.count = 2;
    EXPECT_EQ(RGN_PointsInRegion(r, &list), 0);
    list.count = 0;
    EXPECT_EQ(RGN_PointsInRegion(r, &list), 1);
    // The list is still empty here, yet the answer is 0: a null region outweighs the answer for an
    // empty list.
    EXPECT_EQ(RGN_PointsInRegion(nullptr, &list), 0);
}

TEST_F(RgnRegion, EmptyRegions)
{
    RegionRecord* empty = Keep(RGN_New());
    ASSERT_NE(empty, nullptr);
    EXPECT_NE(empty->region, nullptr);
    EXPECT_EQ(RGN_IsEmpty(empty), 1);
    EXPECT_EQ(RGN_IsEmpty(nullptr), 1);
    ExpectBox(empty, RECT{0, 0, 0, 0});
    ExpectBox(nullptr, RECT{0, 0, 0, 0});
    EXPECT_EQ(RGN_IsEmpty(Box(0, 0, 2, 2)), 0);
    RegionMask* mask = reinterpret_cast<RegionMask*>(1);
    // This record has no window either, but the answer is empty and not no device: emptiness is
    // decided before the window matters.
    EXPECT_EQ(RGN_RegionMask(empty, &mask), RGN_MASK_EMPTY);
    EXPECT_EQ(mask, nullptr);
    EXPECT_EQ(RGN_RegionMask(nullptr, &mask), RGN_MASK_EMPTY);
    EXPECT_EQ(mask, nullptr);
}

TEST_F(RgnRegion, BoxRegionsOfExtents)
{
    CellArrayData cells{};
    cells.extent = DidRect{10, 10, 20, 30};
    TextData text{};
    text.extent = DidRect{0, 0, 4, 2};
    TileArrayData tiles{};
    tiles.extent = DidRect{-5, -5, 5, 5};
    const DidMatrix shift{1, 0, 0, 1, 100, 0};
    ExpectBox(Keep(RGN_FromCellArray(&cells, nullptr)), RECT{10, 10, 20, 30});
    ExpectBox(Keep(RGN_FromText(&text, &shift)), RECT{100, 0, 104, 2});
    ExpectBox(Keep(RGN_FromTileArray(&tiles, nullptr)), RECT{-5, -5, 5, 5});
}

TEST_F(RgnRegion, ArcOutline)
{
    ArcData arc{};
    arc.geometry.centre = DidPoint{50, 50, 0};
    arc.geometry.firstRadius = arc.geometry.secondRadius = 20;
    arc.geometry.start = arc.geometry.end = DidPoint{70, 50, 0};  // the full circle
    RegionRecord* r = Keep(RGN_FromArc(&arc, nullptr));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(In(r, 50, 50), 1);
    // 18 from the centre, within the radius of 20; the next point is 22 away. The centre is inside
    // too, so the region is the filled disc and not a ring.
    EXPECT_EQ(In(r, 50, 68), 1);
    EXPECT_EQ(In(r, 50, 72), 0);
    const RECT box = BoxOf(r);
    EXPECT_NEAR(box.left, 30, 1);
    EXPECT_NEAR(box.right, 70, 1);
}

TEST_F(RgnRegion, CalloutIsLeaderAndText)
{
    DidPoint leader[] = {{0, 0, 0}, {10, 0, 0}};
    CalloutData callout{};
    callout.count = 2;
    callout.points = leader;
    // No text: the leader's band alone.
    ExpectBox(Keep(RGN_FromCallout(&callout, nullptr)), RECT{0, 0, 10, 1});

    // With a text (the built-in font): the union of the band and the text's box.
    char words[] = "Note";
    callout.string = words;
    callout.textPosition = DidPoint{30, 0, 0};
    TextAttributes& a = callout.text;
    a.characterHeight = 10;
    a.upY = 1;
    a.baseX = 1;
    a.expansionFactor = 1;
    a.xAdvance = 1;
    a.horizontalAlignment = 1;
    a.verticalAlignment = 4;
    a.alignmentCode = 2;
    RegionRecord* both = Keep(RGN_FromCallout(&callout, nullptr));
    ASSERT_NE(both, nullptr);
    const RECT box = BoxOf(both);
    EXPECT_EQ(box.left, 0);
    // Only a lower bound, as the width depends on the font. Past 40 the edge cannot come from the
    // leader, which ends at 10.
    EXPECT_GT(box.right, 40);
    EXPECT_EQ(In(both, 5, 0), 1);   // on the leader
    EXPECT_EQ(In(both, 33, 5), 1);  // inside the text's box
    // This pixel lies within the bounding box of the result, so the union keeps the gap and is not
    // widened to a rectangle.
    EXPECT_EQ(In(both, 20, 5), 0);  // between them

    callout.count = 0;
    EXPECT_EQ(RGN_FromCallout(&callout, nullptr), nullptr);
}

TEST_F(RgnRegion, Combinations)
{
    RegionRecord* a = Box(0, 0, 10, 10);
    RegionRecord* b = Box(5, 0, 15, 10);
    RegionRecord* both = Keep(RGN_Table().Union(a, b));
    RegionRecord* minus = Keep(RGN_Table().Difference(a, b));
    RegionRecord* either = Keep(RGN_Table().Xor(a, b));
    ExpectBox(both, RECT{0, 0, 15, 10});
    ExpectBox(minus, RECT{0, 0, 5, 10});
    EXPECT_EQ(In(either, 7, 5), 0);
    EXPECT_EQ(In(either, 12, 5), 1);
    EXPECT_EQ(RGN_Table().Union(a, nullptr), nullptr);
    EXPECT_EQ(RGN_Table().Equal(a, a), 1);
    EXPECT_EQ(RGN_Table().Equal(a, Box(0, 0, 10, 10)), 1);
    EXPECT_EQ(RGN_Table().Equal(a, b), 0);
    EXPECT_EQ(RGN_Table().Equal(a, nullptr), 0);

    const DidRect rect{20, 20, 24, 22};
    // Unlike Union, which answers null for a null operand, this takes a null region as empty and
    // returns the rectangle alone.
    ExpectBox(Keep(RGN_Table().UnionRect(nullptr, &rect)), RECT{20, 20, 24, 22});
    ExpectBox(Keep(RGN_Table().UnionRect(a, &rect)), RECT{0, 0, 24, 22});
}

TEST_F(RgnRegion, OffsetAndShrink)
{
    RegionRecord* r = Box(0, 0, 10, 10);
    // Offsets round to the nearest whole pixel: 5.4 to 5 and -2.6 to -3. Truncation would give a
    // top of -2.
    RGN_Offset(r, 5.4f, -2.6f);
    ExpectBox(r, RECT{5, -3, 15, 7});
    // The cut comes off the right and bottom only: 15 - 2 = 13 and 7 - 3 = 4, with left and top
    // unchanged.
    EXPECT_EQ(RGN_Table().ShrinkToBox(r, 2, 3), 1);
    ExpectBox(r, RECT{5, -3, 13, 4});
    EXPECT_EQ(RGN_Table().Offset(nullptr, 1, 1), 0);
    EXPECT_EQ(RGN_Table().ShrinkToBox(nullptr, 1, 1), 0);
    EXPECT_EQ(RGN_Table().Unusable(1, 2), 0);
}

// A region moved near the end of the coordinate range and then cut by a negative amount (which
// widens the cut past the box and leaves the region as it is) must not wrap its edges.
TEST_F(RgnRegion, ShrinkNearTheEndOfTheRange)
{
    RegionRecord* r = Box(0, 0, 10, 10);
    const float step = float(1 << 29);
    for (int i = 0; i < 3; ++i) RGN_Offset(r, step, step);
    const LONG far = LONG(3) << 29;
    // Read through the window-system region: the float box cannot hold these coordinates exactly.
    const auto exactBox = [r]() {
        RECT box{};
        GetRgnBox(static_cast<HRGN>(r->region), &box);
        return std::vector<LONG>{box.left, box.top, box.right, box.bottom};
    };
    ASSERT_EQ(exactBox(), (std::vector<LONG>{far, far, far + 10, far + 10}));
    // Taking -2^29 off the right edge means adding it: 1610612746 + 536870912 = 2147483658, past
    // the largest 32-bit value, 2147483647. A wrapped edge would turn negative and lose the
    // region.
    EXPECT_EQ(RGN_Table().ShrinkToBox(r, -step, -step), 1);
    EXPECT_EQ(exactBox(), (std::vector<LONG>{far, far, far + 10, far + 10}));
}

TEST_F(RgnRegion, HostileCoordinatesStayInRange)
{
    const float nan = std::nanf("");
    const float inf = INFINITY;
    const float points[] = {1e30f, -1e30f, nan, 5, inf, -inf, 0, 0};
    RegionRecord* r = Keep(RGN_FromPoints(points, 4, 0));
    ASSERT_NE(r, nullptr);
    (void)RGN_IsEmpty(r);
    (void)RGN_RectInRegion(r, 1e30f, -1e30f, inf, nan);
    RGN_Offset(r, 1e30f, nan);
    const DidMatrix huge{1e20f, 0, 0, 1e20f, 0, 0};
    EXPECT_NE(Polyline({{1, 1, 0}, {2, 2, 0}, {3, 1, 0}}, &huge), nullptr);
    // A region far too large to paint is refused, not allocated.
    RegionRecord* wide = Box(-100000, 0, 100000, 2000);
    // Not a real window, but non-null, so a missing window cannot be what stops the call. The box
    // is 200000 x 2000, or 400 million bytes at one byte a pixel.
    wide->window = reinterpret_cast<void*>(1);
    RegionMask* mask = nullptr;
    EXPECT_EQ(RGN_RegionMask(wide, &mask), RGN_MASK_NO_MEMORY);
    EXPECT_EQ(mask, nullptr);
}

class RgnMask : public RgnRegion {
protected:
    void SetUp() override
    {
        RgnRegion::SetUp();
        // Clears what an earlier test registered: registering a class name twice fails, and the
        // mask tests share MaskCanvas.
        USR_ResetForTests();
        WNDCLASSA wc{};
        wc.lpfnWndProc = &DefWindowProcA;
        wc.lpszClassName = "MaskCanvas";
        ASSERT_NE(RegisterClassA(&wc), 0);
        window = CreateWindowExA(0, "MaskCanvas", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        RgnRegion::TearDown();
        USR_ResetForTests();
    }
    HWND window = nullptr;
};

TEST_F(RgnMask, MaskHasAZeroBorder)
{
    // A triangle-free L shape: pixels 2..4 x 10..12 plus 2..3 x 13.
    RegionRecord* square = Box(2, 10, 5, 13);
    RegionRecord* foot = Box(2, 13, 4, 14);
    RegionRecord* r = Keep(RGN_Table().Union(square, foot));
    r->window = window;
    RegionMask* mask = nullptr;
    ASSERT_EQ(RGN_RegionMask(r, &mask), RGN_MASK_OK);
    ASSERT_NE(mask, nullptr);
    ASSERT_EQ(mask->width, 3 + 2);
    ASSERT_EQ(mask->height, 4 + 2);
    // Rows follow each other without padding, so cell (x, y) is at y * 5 + x: (2, 4) is byte 22,
    // which is set.
    ASSERT_EQ(mask->bytes.size(), size_t(5 * 6));
    const char* expected[] = {".....", ".###.", ".###.", ".###.", ".##..", "....."};
    for (int y = 0; y < mask->height; ++y)
        for (int x = 0; x < mask->width; ++x)
            EXPECT_EQ(mask->bytes[size_t(y * mask->width + x)], expected[y][x] == '#' ? 255 : 0) << x << "," << y;
    RGN_FreeMask(mask);
}

TEST_F(RgnMask, MaskNeedsAWindow)
{
    RegionRecord* r = Box(0, 0, 4, 4);
    RegionMask* mask = reinterpret_cast<RegionMask*>(1);
    EXPECT_EQ(RGN_RegionMask(r, &mask), RGN_MASK_NO_DEVICE);
    EXPECT_EQ(mask, nullptr);
    r->window = window;
    // The handle in the record stays non-null but names no window any more, so the next call needs
    // more than a null check.
    DestroyWindow(window);
    EXPECT_EQ(RGN_RegionMask(r, &mask), RGN_MASK_NO_DEVICE);
    EXPECT_EQ(mask, nullptr);
}

}  // namespace

// Pens, fills, hatches, targets and clipping of the GDI driver, read back from memory surfaces.
#include "DIDW_TestSurface.h"

#include <vector>

#include "foundation/ERR_Error.h"
#include "platform/gdi/GDI_Surface.h"

namespace {

ColorEntry red{nullptr, 255, 0, 0};

// Strokes the horizontal line y from x0 to x1 with an edge pen of the bundle.
void HorizontalEdge(DidwSurface& s, LineAttributes line, int y, int x0, int x1)
{
    // Style 5 leaves the interior unpainted, so with the edge visible the edge pen alone draws the
    // two-point line. The line bundle is passed by value, so values the driver resets in it do not
    // reach the caller.
    FillAttributes fill = DidwFill(5, &red, 1);
    ASSERT_EQ(DIDW_SetFillAttributes(s.device, &line, &fill, 3, nullptr), 1);
    const DidPoint points[2] = {{float(x0), float(y), 0}, {float(x1), float(y), 0}};
    // A failed ASSERT in this helper ends the helper only. The calling test runs on and then fails
    // on its pixel counts.
    ASSERT_EQ(DIDW_FillPolygon(s.device, points, 2, 0, 5, 1, 0), 1);
}

// Fills the rectangle [x0, x1] x [y0, y1] as a polygon with a fill bundle.
void FillBox(DidwSurface& s, FillAttributes fill, float x0, float y0, float x1, float y1, DidPixmap* pattern = nullptr)
{
    LineAttributes line = DidwLine(1, 0, &red);
    ASSERT_EQ(DIDW_SetFillAttributes(s.device, &line, &fill, 3, pattern), 1);
    const DidPoint points[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    // The style and edge flag are given twice, in the bundle that selects pen and brush and again
    // in the drawing call, and have to agree. Kind 2 closes the four points into a polygon.
    ASSERT_EQ(DIDW_FillPolygon(s.device, points, 4, 2, fill.interiorStyle, fill.edgeVisible, 0), 1);
}

// Lengths of the runs of one colour and of anything else along row y from x.
std::vector<int> Runs(const DidwSurface& s, COLORREF colour, int y, int x, int end)
{
    // The first run has whichever colour the row starts with, and the runs alternate from there. A
    // row of red, red, white, red gives 2, 1, 1. The start pixel must lie on the surface, as it is
    // read before the loop.
    std::vector<int> runs;
    bool on = s.at(x, y) == colour;
    int length = 0;
    for (; x < end; ++x) {
        if ((s.at(x, y) == colour) == on) {
            ++length;
        } else {
            runs.push_back(length);
            on = !on;
            length = 1;
        }
    }
    // The loop stores a run only when the colour changes, so the last one is added here. It may be
    // cut short by the end of the range.
    runs.push_back(length);
    return runs;
}

TEST(DidwPens, LineWidthsAreClamped)
{
    // The fraction is cut off, so 1.9 draws one row, and the result is held between 1 and 20: 0
    // gives 1 and 25 gives 20.
    const struct { float width; int rows; } cases[] = {{1.9f, 1}, {0.0f, 1}, {2.0f, 2}, {5.0f, 5}, {25.0f, 20}};
    for (const auto& c : cases) {
        DidwSurface s(120, 80);
        HorizontalEdge(s, DidwLine(1, c.width, &red), 40, 10, 110);
        // The far bounds of the counted box are exclusive, so 60 to 61 is a single column and the
        // count is the thickness of the line in rows.
        EXPECT_EQ(s.count(kRed, 60, 0, 61, 80), c.rows) << "width " << c.width;
    }
}

TEST(DidwPens, ScaledWidthFollowsTheMatrixAndThinLinesWin)
{
    DidwSurface s(120, 80);
    // The matrix doubles the points too: (5, 20) to (55, 20) becomes (10, 40) to (110, 40), which
    // still crosses column 60.
    s.device->windowMatrix = DidMatrix{2, 0, 0, 2, 0, 0};
    LineAttributes line = DidwLine(1, 3.0f, &red);
    // Width mode 0 scales the width by the matrix, so 3 becomes 6 rows. The other tests here keep
    // the mode DidwLine sets.
    line.widthMode = 0;
    HorizontalEdge(s, line, 20, 5, 55);
    EXPECT_EQ(s.count(kRed, 60, 0, 61, 80), 6);
    DidwSurface thin(120, 80);
    // The device's thin line setting overrides the bundle: a width of 9 still draws one row.
    thin.device->thinLines = 1;
    HorizontalEdge(thin, DidwLine(1, 9.0f, &red), 40, 10, 110);
    EXPECT_EQ(thin.count(kRed, 60, 0, 61, 80), 1);
}

TEST(DidwPens, OutOfRangeBundleValuesAreReset)
{
    DidwSurface s;
    LineAttributes line = DidwLine(9, 1.0f, &red);
    line.endCap = 3;
    line.join = 7;
    FillAttributes fill = DidwFill(5, &red, 1);
    ASSERT_EQ(DIDW_SetFillAttributes(s.device, &line, &fill, 3, nullptr), 1);
    // The resets are written back into the caller's own bundle, so the caller's values change: 3,
    // 7 and 9 all become 0.
    EXPECT_EQ(line.endCap, 0);
    EXPECT_EQ(line.join, 0);
    EXPECT_EQ(line.lineType, 0);
}

TEST(DidwPens, DashesScaleWithTheWidth)
{
    // A dash is 5 widths and a gap 2: width 8 gives 40 and 16. Width 0 gives 15 and 6, the lengths
    // of a width of 3.
    const struct { float width; int dash, gap; } cases[] = {{8.0f, 40, 16}, {0.0f, 15, 6}};
    for (const auto& c : cases) {
        DidwSurface s(300, 40);
        HorizontalEdge(s, DidwLine(2, c.width, &red), 20, 0, 299);
        // A dashed edge is drawn one pixel wide whatever its width.
        EXPECT_EQ(s.count(kRed, 5, 0, 6, 40), 1) << c.width;
        const std::vector<int> runs = Runs(s, kRed, 20, 0, 299);
        // The last run may be cut off at the end of the row, so four runs are needed for the first
        // three to be whole.
        ASSERT_GE(runs.size(), 4u);
        EXPECT_EQ(runs[0], c.dash) << c.width;
        EXPECT_EQ(runs[1], c.gap) << c.width;
        EXPECT_EQ(runs[2], c.dash) << c.width;
    }
}

TEST(DidwPens, DrawingModeGoesToTheRasterOperation)
{
    DidwSurface s(40, 20);
    LineAttributes line = DidwLine(1, 0, &red);
    FillAttributes fill = DidwFill(5, &red, 1);
    ASSERT_EQ(DIDW_SetFillAttributes(s.device, &line, &fill, 10, nullptr), 1);  // invert
    EXPECT_EQ(GetROP2(s.dc), R2_NOT);
    const DidPoint points[2] = {{2, 5, 0}, {30, 5, 0}};
    DIDW_FillPolygon(s.device, points, 2, 0, 5, 1, 0);
    // Inverting ignores the red of the pen: white turns black, and drawing the same line again
    // brings the white back.
    EXPECT_EQ(s.at(10, 5), kBlack);
    DIDW_FillPolygon(s.device, points, 2, 0, 5, 1, 0);
    EXPECT_EQ(s.at(10, 5), kWhite);
}

TEST(DidwFills, HatchSevenIsACheckerboardInTheFillColour)
{
    DidwSurface s(40, 40);
    FillBox(s, DidwFill(4, &red, 0, 7), 4, 4, 36, 36);
    for (int y = 10; y < 14; ++y)
        for (int x = 10; x < 14; ++x) {
            // Each pixel has to differ from its right neighbour, whichever of the two colours
            // comes first, so the phase of the pattern is left open.
            const COLORREF a = s.at(x, y), b = s.at(x + 1, y);
            EXPECT_TRUE((a == kRed && b == kWhite) || (a == kWhite && b == kRed)) << x << "," << y;
        }
    // The box is 16 by 16 and lies well inside the fill. Half of its 256 pixels is 128, and the
    // tolerance of 0 makes the check exact.
    EXPECT_NEAR(s.count(kRed, 8, 8, 24, 24), 128, 0);
}

TEST(DidwFills, PlatformHatchesInTheFillColour)
{
    DidwSurface s(40, 40);
    FillBox(s, DidwFill(4, &red, 0, 1), 0, 0, 40, 40);  // horizontal lines every 8 pixels
    int redRows = 0;
    for (int y = 0; y < 32; ++y) redRows += s.at(20, y) == kRed;
    // 32 rows with one line every 8 rows give 4, wherever the pattern starts.
    EXPECT_EQ(redRows, 4);
    EXPECT_EQ(s.count(kRed, 0, 0, 32, 1) + s.count(kRed, 0, 8, 32, 9) > 0, true);
    // An index outside the table fills nothing.
    DidwSurface none(20, 20);
    FillBox(none, DidwFill(4, &red, 0, 9), 0, 0, 20, 20);
    EXPECT_EQ(none.count(kRed), 0);
}

TEST(DidwFills, SolidPatternAndBackgroundStyles)
{
    DidwSurface s(60, 20, GDI_DEVICE_TRUECOLOUR, RGB(0, 255, 0));
    FillBox(s, DidwFill(2, &red, 0), 0, 0, 20, 20);
    EXPECT_EQ(s.at(10, 10), kRed);
    FillBox(s, DidwFill(7, &red, 0), 20, 0, 40, 20);  // the background colour
    // The surface starts white, so green here shows that style 7 painted the background colour
    // over it and not the red of the bundle.
    EXPECT_EQ(s.at(30, 10), RGB(0, 255, 0));
    // A pattern fill from a pixmap drawn blue.
    DidPixmap* pattern = nullptr;
    ASSERT_EQ(DIDW_CreatePixmap(s.device, 0, 0, 4, 4, &pattern), 1);
    // Selecting a pixmap with this kind clears it to black, and that black is what the pattern
    // fill shows further down.
    ASSERT_EQ(DIDW_SelectTarget(s.device, pattern, DID_TARGET_PIXMAP_BLACK), 1);
    EXPECT_EQ(GDI_SurfacePixel(*GDI_GetDCSurface(pattern->memoryDC), 1, 1), kBlack);
    // Drawing goes to the selected target, so the window has to be current again before the box is
    // filled from the pixmap.
    ASSERT_EQ(DIDW_SelectTarget(s.device, nullptr, DID_TARGET_WINDOW), 1);
    FillBox(s, DidwFill(3, &red, 0), 40, 0, 60, 20, pattern);
    EXPECT_EQ(s.at(50, 10), kBlack);
    EXPECT_EQ(DIDW_FreePixmap(s.device, pattern), 1);
}

TEST(DidwFills, HollowWithoutEdgeShowsItsBoundary)
{
    DidwSurface s(40, 40);
    FillBox(s, DidwFill(1, &red, 0), 5, 5, 30, 30);
    EXPECT_EQ(s.at(15, 5), kRed);   // top edge
    EXPECT_EQ(s.at(5, 15), kRed);   // left edge, the closing one
    EXPECT_EQ(s.at(15, 15), kWhite);
    // Each side runs from 5 to 30 and adds 25 pixels once the shared corners are counted a single
    // time: 4 * 25 = 100.
    EXPECT_EQ(s.count(kRed, 0, 0, 40, 40), 100);
}

TEST(DidwTargets, MaskTargetDrawsEverythingBlack)
{
    DidwSurface s(40, 40);
    DidPixmap* mask = nullptr;
    ASSERT_EQ(DIDW_CreatePixmap(s.device, 0, 0, 20, 20, &mask), 1);
    ASSERT_EQ(DIDW_SelectTarget(s.device, mask, DID_TARGET_PIXMAP_WHITE), 1);
    // The kind has to be in the device before the pen colour is set, because for this kind the red
    // pen comes out black.
    s.device->targetKind = DID_TARGET_PIXMAP_WHITE;
    EXPECT_EQ(s.device->targetWidth, 20);
    const GDI_Surface* pixels = GDI_GetDCSurface(mask->memoryDC);
    // This kind clears the pixmap to white, so that black drawing shows up on it.
    EXPECT_EQ(GDI_SurfacePixel(*pixels, 3, 3), kWhite);
    ASSERT_EQ(DIDW_SetPenColor(s.device, &red), 1);
    const DidPoint points[2] = {{0, 10, 0}, {19, 10, 0}};
    ASSERT_EQ(DIDW_FillPolygon(s.device, points, 2, 0, 5, 1, 0), 1);
    EXPECT_EQ(GDI_SurfacePixel(*pixels, 5, 10), kBlack);
    EXPECT_EQ(s.count(kBlack), 0);  // nothing on the window
    EXPECT_EQ(DIDW_SelectTarget(s.device, nullptr, DID_TARGET_PIXMAP_BLACK), 0);  // no pixmap
    // Freed with no switch back to the window first, so the driver itself has to return to the
    // window's DC.
    DIDW_FreePixmap(s.device, mask);
    EXPECT_EQ(s.record()->currentDC, s.dc);  // a freed target does not stay current
}

TEST(DidwClip, OverlapOfTwoRectanglesIsOutside)
{
    DidwSurface s(40, 40);
    // The four points read below lie in the first rectangle only, in the second only, in both, and
    // in neither.
    const DidRect rects[2] = {{0, 0, 20, 20}, {10, 10, 30, 30}};
    ASSERT_EQ(DIDW_ClipRects(s.device, rects, 2), 1);
    FillBox(s, DidwFill(2, &red, 0), 0, 0, 40, 40);
    EXPECT_EQ(s.at(5, 5), kRed);
    EXPECT_EQ(s.at(25, 25), kRed);
    EXPECT_EQ(s.at(15, 15), kWhite);  // in both: even-odd leaves it out
    EXPECT_EQ(s.at(35, 35), kWhite);
}

TEST(DidwClip, ZeroWidthKeepsOneColumn)
{
    DidwSurface s(40, 40);
    // Both x values are 12 and the y values run downwards, so the call has to order the corners
    // and still keep a column that can be drawn in.
    ASSERT_EQ(DIDW_ClipRect(s.device, 12.0f, 30.0f, 12.0f, 5.0f), 1);
    FillBox(s, DidwFill(2, &red, 0), 0, 0, 40, 40);
    // The count in column 12 equals the count on the whole surface, so nothing was painted beside
    // it.
    EXPECT_EQ(s.count(kRed, 12, 0, 13, 40), s.count(kRed));
    EXPECT_GT(s.count(kRed), 20);
    DidDevice bare{};
    LastErrorCode = 0;
    EXPECT_EQ(DIDW_ClipRect(&bare, 0, 0, 1, 1), 0);
    EXPECT_EQ(LastErrorCode, DID_ERR_NO_DRIVER_RECORD);
}

TEST(DidwTargets, BackgroundAndAttachedDC)
{
    DidwSurface s(40, 40);
    ASSERT_EQ(DIDW_SetBackground(s.device, 0, 0, 255, 0), 1);
    EXPECT_EQ(s.record()->background, kBlue);
    EXPECT_EQ(GetBkColor(s.dc), kBlue);
    EXPECT_EQ(s.count(kBlue), 0);  // no window: nothing is repainted
    GDI_Surface other;
    GDI_InitSurface(other, 10, 10, GDI_DEVICE_TRUECOLOUR, 0xFFFFFF);
    const HDC otherDC = GDI_CreateSurfaceDC(&other);
    ASSERT_EQ(DIDW_AttachDC(s.device, otherDC, 0), 1);
    EXPECT_EQ(s.record()->baseDC, otherDC);
    EXPECT_EQ(s.record()->currentDC, otherDC);
    // Attaching sets up the new DC as well: with a transparent background mode, GDI leaves the
    // gaps of hatches and dashed lines unpainted.
    EXPECT_EQ(GetBkMode(otherDC), TRANSPARENT);
    // A null DC is accepted and detaches the driver. The record stays, but selecting attributes
    // then fails because there is nothing to select them into.
    ASSERT_EQ(DIDW_AttachDC(s.device, nullptr, 0), 1);
    EXPECT_EQ(s.record()->currentDC, nullptr);
    FillAttributes fill = DidwFill(2, &red, 0);
    EXPECT_EQ(DIDW_SetFillAttributes(s.device, nullptr, &fill, 3, nullptr), 0);  // no DC
    // The surface's own DC goes back before the other one is deleted, so the device does not hold
    // a deleted DC when it is closed.
    ASSERT_EQ(DIDW_AttachDC(s.device, s.dc, 0), 1);
    DeleteDC(otherDC);
}

}  // namespace

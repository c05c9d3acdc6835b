// The raster core's pixel rules as small named cases read back from surfaces.
#include "platform/gdi/GDI_Surface.h"

#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A white 64 x 64 surface with a DC on it.
class Gdi : public ::testing::Test {
protected:
    static constexpr int kSize = 64;
    GDI_Surface surface;
    HDC dc = nullptr;

    void SetUp() override {
        ASSERT_EQ(GDI_InitSurface(surface, kSize, kSize, GDI_DEVICE_TRUECOLOUR, 0xFFFFFF), 0);
        dc = GDI_CreateSurfaceDC(&surface);
        ASSERT_NE(dc, nullptr);
    }
    // DeleteDC must succeed here, so a test must not delete the fixture's own DC.
    void TearDown() override { EXPECT_TRUE(DeleteDC(dc)); }

    COLORREF At(int x, int y) const { return GDI_SurfacePixel(surface, x, y); }
    int Count(COLORREF colour) const {
        int n = 0;
        for (int y = 0; y < surface.height; ++y)
            for (int x = 0; x < surface.width; ++x) n += At(x, y) == colour;
        return n;
    }
    // The surface is filled again in place, so the DC stays attached and keeps its pen, brush, mix
    // mode and clip; tests count on that between two drawings. The colour is turned round from a
    // COLORREF, red lowest, to the surface's order, red highest.
    void Clear(COLORREF colour) { GDI_InitSurface(surface, kSize, kSize, surface.kind, (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour)); }
    // Which pixels differ from white, as a set of rows for readable failures.
    std::vector<std::string> Marks() const {
        std::vector<std::string> rows;
        for (int y = 0; y < surface.height; ++y) {
            std::string row;
            // One character a pixel, so two drawings can be compared as lists of strings and a
            // failure prints as a picture.
            for (int x = 0; x < surface.width; ++x) row += At(x, y) == kWhite ? '.' : '#';
            rows.push_back(row);
        }
        return rows;
    }
    void NullPenBlackBrush() {
        // Without a pen only the interior is painted, so the pixel counts show the fill rule
        // alone.
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
    }
    // Fills the surface with a fixed, varied pattern.
    void Noise() {
        // The start value is fixed, so every run sees the same pattern. The low eight bits are
        // dropped because in such a generator they repeat after short periods.
        uint32_t v = 12345;
        for (uint32_t& p : surface.pixels) {
            v = v * 1103515245u + 12345u;
            p = (v >> 8) & 0xFFFFFF;
        }
    }
};

// ---- fills -------------------------------------------------------------------------------------

TEST_F(Gdi, PolygonCoversPixelsWhoseCentresAreInside) {
    NullPenBlackBrush();
    const POINT square[] = {{2, 2}, {6, 2}, {6, 6}, {2, 6}};
    ASSERT_TRUE(Polygon(dc, square, 4));
    // The centres run from 2.5 to 5.5 in both directions, four by four, so the right and bottom
    // coordinate 6 is not painted.
    EXPECT_EQ(Count(kBlack), 16);
    EXPECT_EQ(At(2, 2), kBlack);
    EXPECT_EQ(At(5, 5), kBlack);
    EXPECT_EQ(At(6, 5), kWhite);
    EXPECT_EQ(At(5, 6), kWhite);
}

TEST_F(Gdi, CentreOnAnEdgeBelongsToTheLeftOrTopSide) {
    NullPenBlackBrush();
    // The hypotenuse x + y = 4 passes through the centres (1.5, 2.5), (2.5, 1.5) and (0.5, 3.5):
    // those lie on a right-hand edge and stay out.
    const POINT triangle[] = {{0, 0}, {4, 0}, {0, 4}};
    ASSERT_TRUE(Polygon(dc, triangle, 3));
    // Row 0 has three centres left of the hypotenuse, row 1 two, row 2 one and row 3 none: 3 + 2 +
    // 1 = 6.
    EXPECT_EQ(Count(kBlack), 6);
    EXPECT_EQ(At(1, 1), kBlack);
    EXPECT_EQ(At(1, 2), kWhite);
    EXPECT_EQ(At(0, 3), kWhite);
}

TEST_F(Gdi, TriangleFillsMatchPixmanOneSampleRasteriser) {
    // pixman's one-bit rasteriser samples each pixel once at its centre with the same edge
    // convention: an independent oracle for the fill rule, ties included.
    NullPenBlackBrush();
    uint32_t seed = 7;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % unsigned(range));
    };
    for (int iteration = 0; iteration < 300; ++iteration) {
        POINT p[3];
        // Corners lie from -8 to 71, so triangles also cross all four sides of the surface. Braces
        // evaluate from left to right, so a seed gives the same corners with every compiler, which
        // function arguments would not promise.
        for (POINT& q : p) q = POINT{next(80) - 8, next(80) - 8};
        // Given no buffer, pixman allocates one that starts cleared and chooses the stride itself.
        pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a1, kSize, kSize, nullptr, 0);
        const pixman_triangle_t triangle{{pixman_int_to_fixed(p[0].x), pixman_int_to_fixed(p[0].y)},
                                         {pixman_int_to_fixed(p[1].x), pixman_int_to_fixed(p[1].y)},
                                         {pixman_int_to_fixed(p[2].x), pixman_int_to_fixed(p[2].y)}};
        pixman_add_triangles(mask, 0, 0, 1, &triangle);
        const uint32_t* bits = pixman_image_get_data(mask);
        // pixman gives the stride in bytes; the mask is read as 32-bit words.
        const int stride = pixman_image_get_stride(mask) / 4;
        Clear(kWhite);
        Polygon(dc, p, 3);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // The leftmost pixel of a word is its lowest bit on a little-endian machine: x =
                // 37 is bit 5 of word 1.
                const bool covered = (bits[y * stride + (x >> 5)] >> (x & 31)) & 1;
                ASSERT_EQ(At(x, y) == kBlack, covered) << "pixel " << x << "," << y << " of triangle (" << p[0].x << ","
                                                       << p[0].y << ") (" << p[1].x << "," << p[1].y << ") (" << p[2].x
                                                       << "," << p[2].y << ")";
            }
        pixman_image_unref(mask);
    }
}

TEST(GdiPixman, LargeConvexPolygonsFillAsPixmansTrianglesOfThem) {
    // Convex polygons of some 80 to 100 edges (as many as whole-pixel corners allow at this size)
    // on a 400 x 400 surface: their fan of triangles,
    // rasterised by pixman with one sample a pixel, covers exactly the pixels the polygon fill
    // covers (a pixel on a diagonal of the fan belongs to one triangle, as it does to the fill).
    constexpr int kSide = 400;
    uint32_t seed = 31;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % unsigned(range));
    };
    for (int polygon = 0; polygon < 6; ++polygon) {
        // The hull of points scattered near a circle (or an ellipse), from Andrew's monotone chain.
        std::vector<POINT> points;
        // The centre is between 190 and 209 and the radii go up to 199, so a hull can run a few
        // pixels past the surface and is clipped there.
        const double rx = 120 + next(80), ry = 60 + next(140), cx = 200 + next(20) - 10, cy = 200 + next(20) - 10;
        // So many points are needed because only the outermost become corners. The factor r keeps
        // them between 0.99 and just under 1 of the radius.
        for (int i = 0; i < 20000; ++i) {
            const double angle = next(100000) * 2 * M_PI / 100000, r = 0.99 + next(1000) / 100000.0;
            points.push_back(POINT{int(std::lround(cx + rx * r * std::cos(angle))), int(std::lround(cy + ry * r * std::sin(angle)))});
        }
        // The chain needs its points from left to right, and from top to bottom within a column.
        std::sort(points.begin(), points.end(), [](POINT a, POINT b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
        // The cross product of the steps from o to a and from o to b: its sign tells which way the
        // path turns at a, and 0 means that the three points are on one line.
        const auto turn = [](POINT o, POINT a, POINT b) {
            return long(a.x - o.x) * (b.y - o.y) - long(a.y - o.y) * (b.x - o.x);
        };
        // Each of the two passes adds a point at most once, so twice the number of points is
        // enough.
        std::vector<POINT> hull(2 * points.size());
        size_t k = 0;
        // The first pass builds one side of the hull. A corner is dropped when the path does not
        // turn strictly the right way there, which also removes duplicates and points in the
        // middle of a straight edge.
        for (size_t i = 0; i < points.size(); ++i) {
            while (k >= 2 && turn(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
            hull[k++] = points[i];
        }
        // The second pass goes back from right to left. The decrement in the condition makes it
        // start at the last point but one, the last being in the hull already, and low keeps it
        // from removing corners of the first side.
        for (size_t i = points.size() - 1, low = k + 1; i-- > 0;) {
            while (k >= low && turn(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
            hull[k++] = points[i];
        }
        // The second pass ends at the starting point, which is then in the list twice; the last
        // copy is cut off.
        hull.resize(k - 1);
        // Guards the generator: with few corners the test would say little about polygons of many
        // edges.
        ASSERT_GE(hull.size(), 40u);

        GDI_Surface surface;
        ASSERT_EQ(GDI_InitSurface(surface, kSide, kSide, GDI_DEVICE_TRUECOLOUR, 0xFFFFFF), 0);
        HDC dc = GDI_CreateSurfaceDC(&surface);
        ASSERT_NE(dc, nullptr);
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        ASSERT_TRUE(Polygon(dc, hull.data(), int(hull.size())));
        // The drawing is in the surface, so the DC is no longer needed for the reading below.
        DeleteDC(dc);

        std::vector<pixman_triangle_t> fan;
        const auto fixed = [](POINT p) { return pixman_point_fixed_t{pixman_int_to_fixed(p.x), pixman_int_to_fixed(p.y)}; };
        // Every triangle shares corner 0, so a hull of 90 corners gives 88 triangles. This works
        // only because the hull is convex.
        for (size_t i = 1; i + 1 < hull.size(); ++i) fan.push_back({fixed(hull[0]), fixed(hull[i]), fixed(hull[i + 1])});
        pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a1, kSide, kSide, nullptr, 0);
        pixman_add_triangles(mask, 0, 0, int(fan.size()), fan.data());
        const uint32_t* bits = pixman_image_get_data(mask);
        const int stride = pixman_image_get_stride(mask) / 4;
        long differ = 0, covered = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const bool inside = (bits[y * stride + (x >> 5)] >> (x & 31)) & 1;
                covered += inside;
                // Differences are counted over the whole surface instead of stopping at the first,
                // so a failure shows how large the disagreement is.
                differ += inside != (GDI_SurfacePixel(surface, x, y) == kBlack);
            }
        pixman_image_unref(mask);
        // Two empty pictures would agree as well. The smallest ellipse, with radii 120 and 60,
        // holds about 22000 pixels, so 10000 is a cautious floor.
        EXPECT_GT(covered, 10000) << "polygon " << polygon;
        EXPECT_EQ(differ, 0) << "polygon " << polygon << " of " << hull.size() << " edges";
    }
}

TEST_F(Gdi, SelfCrossingStarByFillMode) {
    NullPenBlackBrush();
    // A five-pointed star drawn in one stroke: its centre is wound twice.
    const POINT star[] = {{32, 2}, {50, 58}, {3, 22}, {61, 22}, {14, 58}};
    // SetPolyFillMode returns the mode it replaces, so this also checks that a new DC starts with
    // ALTERNATE.
    ASSERT_EQ(SetPolyFillMode(dc, ALTERNATE), ALTERNATE);
    Polygon(dc, star, 5);
    EXPECT_EQ(At(32, 32), kWhite) << "even-odd leaves the doubly wound centre empty";
    EXPECT_EQ(At(32, 8), kBlack) << "a tip is covered once";
    const int alternate = Count(kBlack);
    Clear(kWhite);
    ASSERT_EQ(SetPolyFillMode(dc, WINDING), ALTERNATE);
    Polygon(dc, star, 5);
    EXPECT_EQ(At(32, 32), kBlack) << "non-zero fills the centre";
    EXPECT_EQ(At(32, 8), kBlack);
    // WINDING paints everything ALTERNATE does and the centre besides, so its count must be
    // larger.
    EXPECT_GT(Count(kBlack), alternate);
}

TEST_F(Gdi, NullPenRectangleStopsShortRightAndBottom) {
    NullPenBlackBrush();
    ASSERT_TRUE(Rectangle(dc, 2, 2, 6, 6));
    // Columns and rows 2 to 4 give 3 x 3. The polygon with the same corners paints 16, because a
    // rectangle without a pen leaves out one more column and row.
    EXPECT_EQ(Count(kBlack), 9);
    EXPECT_EQ(At(4, 4), kBlack);
    EXPECT_EQ(At(5, 4), kWhite);
    EXPECT_EQ(At(4, 5), kWhite);
}

TEST_F(Gdi, PenRectangleBorderOnLeftToRightMinusOne) {
    SelectObject(dc, GetStockObject(BLACK_PEN));
    HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(dc, red);
    ASSERT_TRUE(Rectangle(dc, 2, 2, 7, 6));
    for (int x = 2; x <= 6; ++x) {
        EXPECT_EQ(At(x, 2), kBlack) << x;
        EXPECT_EQ(At(x, 5), kBlack) << x;
    }
    EXPECT_EQ(At(2, 4), kBlack);
    EXPECT_EQ(At(6, 4), kBlack);
    EXPECT_EQ(At(7, 4), kWhite);
    EXPECT_EQ(At(4, 6), kWhite);
    // The border takes columns 2 and 6 and rows 2 and 5, which leaves columns 3 to 5 and rows 3 to
    // 4 for the brush.
    EXPECT_EQ(Count(kRed), 3 * 2);
    // A selected object cannot be deleted, so a stock brush takes its place first.
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(DeleteObject(red));
}

TEST_F(Gdi, ThinPenRectanglesCoverTheirBox) {
    Rectangle(dc, 3, 3, 4, 4);
    EXPECT_EQ(At(3, 3), kBlack);
    Rectangle(dc, 10, 2, 11, 9);
    Rectangle(dc, 20, 5, 30, 6);
    // The boxes are 1 x 1, 1 x 7 and 10 x 1 pixels: they have no interior, and opposite sides of
    // the border fall on the same pixels.
    EXPECT_EQ(Count(kBlack), 1 + 7 + 10);
    SetROP2(dc, R2_NOT);
    // Inverting turns the seven black pixels white and leaves 1 + 10. A pixel visited by both
    // sides of the border would be inverted twice and stay black.
    Rectangle(dc, 10, 2, 11, 9);
    EXPECT_EQ(Count(kBlack), 1 + 10) << "each pixel of the thin border mixed once";
}

TEST_F(Gdi, FullSurfaceFillRectIsExact) {
    HBRUSH blue = CreateSolidBrush(kBlue);
    // The rectangle reaches far past the surface on every side, so all 64 * 64 pixels are painted
    // and the rest is clipped.
    const RECT all{-1000, -1000, 1000, 1000};
    EXPECT_EQ(FillRect(dc, &all, blue), 1);
    EXPECT_EQ(Count(kBlue), kSize * kSize);
    DeleteObject(blue);
}

// ---- lines ---------------------------------------------------------------------------------------

TEST_F(Gdi, CosmeticLineLeavesOutItsLastPixel) {
    MoveToEx(dc, 1, 1, nullptr);
    ASSERT_TRUE(LineTo(dc, 5, 1));
    EXPECT_EQ(Count(kBlack), 4);
    EXPECT_EQ(At(1, 1), kBlack);
    EXPECT_EQ(At(4, 1), kBlack);
    EXPECT_EQ(At(5, 1), kWhite);
    POINT pos;
    GetCurrentPositionEx(dc, &pos);
    // The current position is the end point given, although that pixel was not painted; a
    // following LineTo starts there and paints it.
    EXPECT_EQ(pos.x, 5);
    Clear(kWhite);
    const POINT corner[] = {{1, 10}, {5, 10}, {5, 14}};
    ASSERT_TRUE(Polyline(dc, corner, 3));
    // Columns 1 to 4 of row 10 and rows 10 to 13 of column 5 make 4 + 4. The joint (5, 10) is left
    // out by the first segment and painted by the second.
    EXPECT_EQ(Count(kBlack), 8) << "the joint is drawn once, only the very last pixel is left out";
    EXPECT_EQ(At(5, 10), kBlack);
    EXPECT_EQ(At(5, 13), kBlack);
    EXPECT_EQ(At(5, 14), kWhite);
}

TEST_F(Gdi, ClosedOutlineDrawsEveryVertexOnce) {
    // With no fill, the marks are those of the outline alone.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    const POINT triangle[] = {{10, 10}, {30, 12}, {20, 30}};
    // On white, a pixel inverted once is black and one inverted twice is white again, so a corner
    // drawn by two edges would be missing from this count.
    SetROP2(dc, R2_NOT);
    Polygon(dc, triangle, 3);
    const int inverted = Count(kBlack);
    Clear(kWhite);
    SetROP2(dc, R2_COPYPEN);
    Polygon(dc, triangle, 3);
    EXPECT_EQ(Count(kBlack), inverted) << "R2_NOT once inverts exactly what a copy pen paints";
    EXPECT_EQ(At(10, 10), kBlack);
    EXPECT_EQ(At(30, 12), kBlack);
    EXPECT_EQ(At(20, 30), kBlack);
}

TEST_F(Gdi, CrossingAndDoublingBackLinesMixEachPixelOnce) {
    const POINT paths[][5] = {
        {{2, 2}, {40, 40}, {40, 2}, {2, 40}, {2, 3}},     // crosses itself
        {{0, 50}, {30, 50}, {5, 50}, {5, 60}, {5, 45}},   // runs back over itself
    };
    for (const auto& path : paths) {
        Clear(kWhite);
        SetROP2(dc, R2_COPYPEN);
        Polyline(dc, path, 5);
        const std::vector<std::string> copy = Marks();
        Clear(kWhite);
        // The copy pen cannot show how often a pixel is touched, inverting can. Where the path
        // crosses or runs back over itself, a second visit would leave a white gap in these marks.
        SetROP2(dc, R2_NOT);
        Polyline(dc, path, 5);
        EXPECT_EQ(Marks(), copy);
    }
}

TEST_F(Gdi, ShortPolylinesInsideTheSurfaceMatchTheMixingPen) {
    // Polylines of two to sixteen points wholly inside the surface, as a drawing's lines come,
    // at every slope and length down to single pixels: the copy pen paints exactly the pixels a
    // pen that inverts each pixel once touches.
    uint32_t v = 31;
    // The fixed start value makes line number n the same polyline in every run, so the number in
    // the failure message is enough to find it.
    auto next = [&v](int range) {
        v = v * 1103515245u + 12345u;
        return LONG((v >> 8) % unsigned(range));
    };
    for (int line = 0; line < 300; ++line) {
        std::vector<POINT> points(size_t(2 + next(15)));
        // Every third polyline takes steps of at most 3 pixels either way, which gives many single
        // pixels and repeated points; the others may cross the whole surface.
        const LONG spread = line % 3 == 0 ? 3 : 64;
        points[0] = POINT{next(kSize), next(kSize)};
        // Each point is a step from the one before, held between 0 and 63, so no segment of these
        // needs clipping.
        for (size_t i = 1; i < points.size(); ++i)
            points[i] = POINT{std::clamp<LONG>(points[i - 1].x + next(2 * spread + 1) - spread, 0, kSize - 1),
                              std::clamp<LONG>(points[i - 1].y + next(2 * spread + 1) - spread, 0, kSize - 1)};
        Clear(kWhite);
        SetROP2(dc, R2_COPYPEN);
        ASSERT_TRUE(Polyline(dc, points.data(), int(points.size())));
        const std::vector<std::string> copy = Marks();
        Clear(kWhite);
        SetROP2(dc, R2_NOT);
        ASSERT_TRUE(Polyline(dc, points.data(), int(points.size())));
        ASSERT_EQ(Marks(), copy) << "line " << line;
    }
}

TEST_F(Gdi, LinesFarOutsideKeepTheirSlope) {
    // The same line through the origin with slope 1/3, once from huge end points (the largest
    // nearly spans the whole coordinate range).
    for (const LONG k : {100000000, 715827882}) {
        Clear(kWhite);
        MoveToEx(dc, -3 * k, -k, nullptr);
        LineTo(dc, 3 * k, k);
        const std::vector<std::string> huge = Marks();
        Clear(kWhite);
        MoveToEx(dc, -300, -100, nullptr);
        LineTo(dc, 300, 100);
        // Both lines pass through the origin with the same slope, so inside the surface they must
        // be the same pixels. Rounding a clipped end point before stepping on would shift some of
        // them.
        EXPECT_EQ(Marks(), huge) << k;
        // The slope is below one, so each of the 64 columns gets a pixel; an empty surface would
        // otherwise match another empty one.
        EXPECT_GT(Count(kBlack), 60);
    }
}

TEST_F(Gdi, LongRandomPolylinesMixEachPixelOnceThroughAnyClip) {
    // Thousands of segments crossing and doubling back, partly outside the surface: a mixing pen
    // touches exactly the pixels the copy pen paints, through no clip and through a clip of
    // several rectangles.
    uint32_t v = 99;
    std::vector<POINT> points(20000);
    for (POINT& p : points) {
        v = v * 1103515245u + 12345u;
        // One step of the generator gives both coordinates from different bits. They lie between
        // -20 and 83, so many segments begin or end outside the surface.
        p = POINT{LONG((v >> 8) % 104) - 20, LONG((v >> 20) % 104) - 20};
    }
    HRGN band = CreateRectRgn(0, 0, 64, 10);
    HRGN other = CreateRectRgn(5, 30, 40, 50);
    // The result replaces one of its own operands, which CombineRgn allows. The two rectangles do
    // not touch, so the clip really has several parts.
    CombineRgn(band, band, other, RGN_OR);
    // The null region removes the clip, so the first round draws without one.
    for (HRGN clip : {HRGN(nullptr), band}) {
        SelectClipRgn(dc, clip);
        Clear(kWhite);
        SetROP2(dc, R2_COPYPEN);
        Polyline(dc, points.data(), int(points.size()));
        const std::vector<std::string> copy = Marks();
        Clear(kWhite);
        SetROP2(dc, R2_NOT);
        Polyline(dc, points.data(), int(points.size()));
        // With thousands of crossings most pixels are met many times, and any that was mixed an
        // even number of times would show up white here.
        EXPECT_EQ(Marks(), copy);
    }
    SelectClipRgn(dc, nullptr);
    DeleteObject(band);
    DeleteObject(other);
}

TEST_F(Gdi, PolygonsFarOutsideClipExactly) {
    NullPenBlackBrush();
    // Products of such coordinates do not fit in 32 bits. The small triangle below has the same
    // diagonal and also covers the surface on its lower left side, so both must leave the same
    // pixels.
    const POINT huge[] = {{-(1 << 30), -(1 << 30)}, {1 << 30, 1 << 30}, {-(1 << 30), 1 << 30}};
    Polygon(dc, huge, 3);
    const std::vector<std::string> big = Marks();
    Clear(kWhite);
    const POINT small[] = {{-100, -100}, {100, 100}, {-100, 100}};
    Polygon(dc, small, 3);
    EXPECT_EQ(Marks(), big);
    // The interior is where y is greater than x: (0, 10) is inside and (10, 0) is not.
    EXPECT_EQ(At(0, 10), kBlack);
    EXPECT_EQ(At(10, 0), kWhite);
}

TEST_F(Gdi, NotTwiceRestoresTheSurface) {
    Noise();
    const std::vector<uint32_t> before = surface.pixels;
    HPEN wide = CreatePen(PS_SOLID, 7, kRed);
    HPEN dashed = CreatePen(PS_DASH, 0, kRed);
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, kBlue);
    // Inverting is its own undo, so a second identical pass has to bring back every pixel,
    // provided both passes touch exactly the same ones.
    SetROP2(dc, R2_NOT);
    const POINT zigzag[] = {{3, 3}, {60, 10}, {5, 20}, {58, 40}, {10, 60}};
    for (int pass = 0; pass < 2; ++pass) {
        SelectObject(dc, dashed);
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, 4, 4, 50, 40);
        Ellipse(dc, 8, 8, 60, 50);
        Arc(dc, 10, 10, 40, 40, 10, 25, 10, 25);
        Polyline(dc, zigzag, 5);
        SelectObject(dc, wide);
        Polyline(dc, zigzag, 5);
        SelectObject(dc, hatch);
        SelectObject(dc, GetStockObject(BLACK_PEN));
        Polygon(dc, zigzag, 5);
        Pie(dc, 20, 20, 60, 60, 60, 40, 40, 20);
        // After one pass something must have changed, or drawing nothing at all would pass the
        // test.
        if (pass == 0) {
            EXPECT_NE(surface.pixels, before);
        }
    }
    EXPECT_EQ(surface.pixels, before);
    // The pens and brushes of this test are still selected, and a selected object is not deleted,
    // so stock objects replace them first.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(wide);
    DeleteObject(dashed);
    DeleteObject(hatch);
}

TEST_F(Gdi, WidePenMixesEachPixelOnce) {
    HPEN wide = CreatePen(PS_SOLID, 9, kBlack);
    SelectObject(dc, wide);
    // The sharp turns make neighbouring segments overlap widely, where drawing them one by one
    // would invert pixels twice.
    const POINT sharp[] = {{5, 5}, {58, 30}, {5, 40}, {40, 58}, {45, 10}};
    Polyline(dc, sharp, 5);
    const std::vector<std::string> copy = Marks();
    Clear(kWhite);
    SetROP2(dc, R2_NOT);
    Polyline(dc, sharp, 5);
    EXPECT_EQ(Marks(), copy) << "overlapping segments, caps and joins are one outline";
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(wide);
}

TEST_F(Gdi, FilledShapesWithAPenMixEachPixelOnce) {
    // Fill and outline are one primitive: under R2_NOT they invert exactly what a copy paints.
    // (Transparent, so that dash gaps are not painted white by the copy.)
    SetBkMode(dc, TRANSPARENT);
    HPEN wide = CreatePen(PS_SOLID, 6, kBlack);
    HPEN dashed = CreatePen(PS_DASHDOT, 0, kBlack);
    const POINT star[] = {{32, 2}, {50, 58}, {3, 22}, {61, 22}, {14, 58}};
    // A thin, a wide and a dashed pen with four shapes each make twelve comparisons.
    for (HGDIOBJ pen : {GetStockObject(BLACK_PEN), static_cast<HGDIOBJ>(wide), static_cast<HGDIOBJ>(dashed)}) {
        for (int shape = 0; shape < 4; ++shape) {
            std::vector<std::string> marks[2];
            for (int pass = 0; pass < 2; ++pass) {
                Clear(kWhite);
                SelectObject(dc, pen);
                // Brush and pens are all black, so the marks do not tell border from interior:
                // only their union counts, and a pixel mixed by both would be white under R2_NOT.
                SelectObject(dc, GetStockObject(BLACK_BRUSH));
                // Pass 0 is the copy that shows which pixels belong to the shape; pass 1 inverts
                // the same shape on a fresh white surface.
                SetROP2(dc, pass ? R2_NOT : R2_COPYPEN);
                switch (shape) {
                case 0: Polygon(dc, star, 5); break;
                case 1: Ellipse(dc, 4, 6, 58, 50); break;
                case 2: Rectangle(dc, 5, 5, 50, 40); break;
                default: Pie(dc, 2, 2, 60, 60, 60, 30, 30, 60); break;
                }
                marks[pass] = Marks();
            }
            EXPECT_EQ(marks[1], marks[0]) << "shape " << shape;
        }
    }
    // The loop ends with the inverting mode and a pen of this test selected; both are put back
    // before the pens are deleted.
    SetROP2(dc, R2_COPYPEN);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(wide);
    DeleteObject(dashed);
}

TEST_F(Gdi, WidePenWidthAndCaps) {
    HPEN round = CreatePen(PS_SOLID, 5, kBlack);
    SelectObject(dc, round);
    MoveToEx(dc, 10, 10, nullptr);
    LineTo(dc, 30, 10);
    // Five rows centred on row 10, with two on either side.
    for (int y = 8; y <= 12; ++y) EXPECT_EQ(At(20, y), kBlack) << y;
    EXPECT_EQ(At(20, 7), kWhite);
    EXPECT_EQ(At(20, 13), kWhite);
    EXPECT_EQ(At(8, 10), kBlack) << "round cap reaches half the width beyond the end";
    Clear(kWhite);
    const LOGBRUSH solid{BS_SOLID, kBlack, 0};
    // A flat cap ends the stroke at its end point. The ends are pixel centres, 10.5 and 30.5, and
    // of these the left is in and the right is out, so columns 10 to 29 are covered.
    HPEN flat = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER, 5, &solid, 0, nullptr);
    ASSERT_NE(flat, nullptr);
    SelectObject(dc, flat);
    MoveToEx(dc, 10, 10, nullptr);
    LineTo(dc, 30, 10);
    EXPECT_EQ(At(9, 10), kWhite);
    EXPECT_EQ(At(10, 10), kBlack);
    EXPECT_EQ(At(29, 10), kBlack);
    EXPECT_EQ(At(30, 10), kWhite);
    // Twenty columns of five rows, with neither a cap nor a rounded corner adding pixels.
    EXPECT_EQ(Count(kBlack), 20 * 5);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(round);
    DeleteObject(flat);
}

TEST_F(Gdi, FlatWideLinesAreExactlyTheirWidth) {
    const LOGBRUSH solid{BS_SOLID, kBlack, 0};
    // Odd and even widths differ. A width of 2 around the centre 30.5 runs from 29.5 to 31.5, so
    // both sides pass through pixel centres; one side counts and the other does not, which gives
    // two rows and not three.
    for (DWORD width = 2; width <= 20; ++width) {
        HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_BEVEL, width, &solid, 0, nullptr);
        SelectObject(dc, pen);
        Clear(kWhite);
        MoveToEx(dc, 10, 30, nullptr);
        LineTo(dc, 50, 30);
        EXPECT_EQ(Count(kBlack), int(40 * width)) << "horizontal, width " << width;
        Clear(kWhite);
        MoveToEx(dc, 30, 50, nullptr);
        // Drawn upwards, so the reversed direction is covered as well; the length is 40 as before.
        LineTo(dc, 30, 10);
        EXPECT_EQ(Count(kBlack), int(40 * width)) << "vertical, width " << width;
        SelectObject(dc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
}

TEST(GdiWide, CrossingWideSegmentsCoverTheCentresInsideTheirRectangles) {
    // Forty long flat-capped segments of a width of 2 to 9 at every slope, stroked in one call over
    // 400 x 400: their bands cross each other and leave the surface, and their edges run at
    // fractions of a pixel for hundreds of rows. A pixel is covered when its centre lies inside
    // one of the rectangles around the segments (which join the pixel centres of their ends);
    // centres within rounding of a rectangle's side are not judged. The copy pen and a pen that
    // inverts what it paints over must cover the same pixels.
    constexpr int kSide = 400;
    uint32_t seed = 5;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % unsigned(range));
    };
    for (int round = 0; round < 3; ++round) {
        std::vector<POINT> points;
        std::vector<DWORD> counts;
        std::vector<int> widths;
        for (int i = 0; i < 40; ++i) {
            points.push_back(POINT{next(500) - 50, next(500) - 50});
            points.push_back(POINT{next(500) - 50, next(500) - 50});
            // Each segment is a figure of its own with two points, so there are caps at every end
            // and no joins.
            counts.push_back(2);
        }
        // From 2 to 9; one width serves all segments of a round.
        const DWORD width = DWORD(2 + next(8));
        // The points stay the same for both mixes, so where bands cross, the inverting pen must
        // still give one black area.
        for (int rop : {R2_COPYPEN, R2_NOT}) {
            GDI_Surface surface;
            ASSERT_EQ(GDI_InitSurface(surface, kSide, kSide, GDI_DEVICE_TRUECOLOUR, 0xFFFFFF), 0);
            HDC dc = GDI_CreateSurfaceDC(&surface);
            const LOGBRUSH solid{BS_SOLID, kBlack, 0};
            HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_BEVEL, width, &solid, 0, nullptr);
            SelectObject(dc, pen);
            SetROP2(dc, rop);
            ASSERT_TRUE(PolyPolyline(dc, points.data(), counts.data(), DWORD(counts.size())));
            int judged = 0;
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    bool inside = false, unsure = false;
                    for (size_t k = 0; k < counts.size() && !inside; ++k) {
                        const POINT a = points[2 * k], b = points[2 * k + 1];
                        const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
                        // A segment whose ends coincide has no direction, and the divisions below
                        // would divide by zero.
                        if (length == 0) continue;
                        // The ends are at pixel centres too, so the half pixel cancels and whole
                        // coordinates can be subtracted.
                        const double px = x - a.x, py = y - a.y;
                        const double along = (px * dx + py * dy) / length, across = std::fabs(px * dy - py * dx) / length;
                        // The distance to the nearest side of the rectangle, negative outside. For
                        // a width of 6, a centre 2 off the axis and far from both ends has a
                        // margin of 3 - 2 = 1.
                        const double margin = std::min({along, length - along, width / 2.0 - across});
                        // One rectangle that clearly holds the centre settles it, and the loop
                        // ends even if an earlier one was in doubt.
                        if (margin > 0.02) inside = true;
                        else if (margin > -0.02) unsure = true;
                    }
                    // Skipped only when no rectangle clearly contains the centre and at least one
                    // passes within 0.02 of it.
                    if (!inside && unsure) continue;
                    ++judged;
                    ASSERT_EQ(GDI_SurfacePixel(surface, x, y) == kBlack, inside)
                        << x << "," << y << " width " << width << " round " << round << " mix " << rop;
                }
            // At least 144000 of the 160000 pixels must have been judged, so that the tolerance
            // cannot hollow out the test.
            EXPECT_GT(judged, kSide * kSide * 9 / 10);
            SelectObject(dc, GetStockObject(BLACK_PEN));
            DeleteObject(pen);
            DeleteDC(dc);
        }
    }
}

TEST_F(Gdi, UserDashPhaseRunsOnAlongThePolyline) {
    const LOGBRUSH solid{BS_SOLID, kBlack, 0};
    // Three pixels on and two off, repeated along the whole figure.
    const DWORD dashes[] = {3, 2};
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 0, &solid, 2, dashes);
    ASSERT_NE(pen, nullptr);
    SelectObject(dc, pen);
    const POINT path[] = {{0, 5}, {4, 5}, {4, 20}};
    // The first segment uses up pixels 0 to 3, so the second begins with the last pixel of the
    // gap. If the dashes started afresh at the corner, (4, 5) would be black.
    Polyline(dc, path, 3);
    const char* expectRow = "###.";
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(x, 5) == kBlack, expectRow[x] == '#') << x;
    // Pixel 4 of the figure is (4, 5): still in the gap; then three on, two off.
    EXPECT_EQ(At(4, 5), kWhite);
    // Pixel 5 of the figure opens the next dash: rows 6 to 8 are on, 9 and 10 are off, and row 11
    // is on again.
    EXPECT_EQ(At(4, 6), kBlack);
    EXPECT_EQ(At(4, 8), kBlack);
    EXPECT_EQ(At(4, 9), kWhite);
    EXPECT_EQ(At(4, 10), kWhite);
    EXPECT_EQ(At(4, 11), kBlack);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

TEST_F(Gdi, StyledGapsByBackgroundMode) {
    HPEN dot = CreatePen(PS_DOT, 0, kBlack);
    SelectObject(dc, dot);
    SetBkColor(dc, kRed);
    SetBkMode(dc, OPAQUE);
    MoveToEx(dc, 0, 1, nullptr);
    LineTo(dc, 12, 1);
    // Pixel 0 starts a dot and pixel 3 lies in the first gap, so these two probes are enough in
    // both background modes.
    EXPECT_EQ(At(0, 1), kBlack);
    EXPECT_EQ(At(3, 1), kRed) << "gaps take the background colour when opaque";
    SetBkMode(dc, TRANSPARENT);
    MoveToEx(dc, 0, 3, nullptr);
    LineTo(dc, 12, 3);
    EXPECT_EQ(At(0, 3), kBlack);
    EXPECT_EQ(At(3, 3), kWhite) << "gaps are left alone when transparent";
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(dot);
}

TEST_F(Gdi, HollowBrushPenIsRefusedSoCallersFallBack) {
    const LOGBRUSH hollow{BS_NULL, 0, 0};
    // A pen made from a null brush would paint nothing; the request gives a null handle, and the
    // plain dashed pen below is the one that must still work.
    EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT, 0, &hollow, 0, nullptr), nullptr);
    HPEN fallBack = CreatePen(PS_DASH, 0, 0);
    ASSERT_NE(fallBack, nullptr);
    DeleteObject(fallBack);
}

TEST_F(Gdi, EllipseOutlineSpansTheBoxLikeARectangle) {
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, 10, 12, 31, 25);
    // The limits start turned inside out, so an ellipse that painted nothing would fail all four
    // checks.
    int minX = kSize, maxX = -1, minY = kSize, maxY = -1;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (At(x, y) == kBlack) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    EXPECT_EQ(minX, 10);
    // The box given is 10 to 31 and 12 to 25 with right and bottom exclusive, so the last column
    // is 30 and the last row 24.
    EXPECT_EQ(maxX, 30);
    EXPECT_EQ(minY, 12);
    EXPECT_EQ(maxY, 24);
    EXPECT_EQ(At(20, 18), kWhite) << "hollow brush";
}

TEST_F(Gdi, ArcRunsCounterClockwiseFromStartToEnd) {
    // From the east radial to the north radial: only the upper right quarter.
    Arc(dc, 0, 0, 41, 41, 40, 20, 20, 0);
    int upperRight = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (At(x, y) == kBlack) {
                // The centre is (20, 20) and y grows downwards, so the upper right quarter is
                // where x is at least 20 and y at most 20.
                ASSERT_GE(x, 20) << x << "," << y;
                ASSERT_LE(y, 20) << x << "," << y;
                ++upperRight;
            }
    // A quarter circle of radius 20 takes about 28 pixels when neighbours may touch at their
    // corners.
    EXPECT_GT(upperRight, 25);
    Clear(kWhite);
    // The same radials the other way round: the remaining three quarters.
    Arc(dc, 0, 0, 41, 41, 20, 0, 40, 20);
    // The western and southern points belong to the long way round. (34, 6) lies on the circle at
    // 45 degrees, 14 right and 14 up from the centre, and must stay free.
    EXPECT_EQ(At(0, 20), kBlack);
    EXPECT_EQ(At(20, 40), kBlack);
    EXPECT_EQ(At(34, 6), kWhite);
}

TEST_F(Gdi, PolyDrawFiguresAndRefusedBeziers) {
    const POINT pts[] = {{2, 2}, {10, 2}, {20, 20}, {30, 20}};
    const BYTE bezier[] = {PT_MOVETO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO};
    // The types are checked before anything is painted, so the refusal leaves no partial figure.
    EXPECT_FALSE(PolyDraw(dc, pts, bezier, 4));
    EXPECT_EQ(Count(kBlack), 0) << "a refused call draws nothing";
    const BYTE lines[] = {PT_MOVETO, PT_LINETO, PT_MOVETO, PT_LINETO};
    EXPECT_TRUE(PolyDraw(dc, pts, lines, 4));
    // Each line leaves out its last pixel: columns 2 to 9 and columns 20 to 29. The second
    // PT_MOVETO starts a new figure without a line joining it to the first.
    EXPECT_EQ(Count(kBlack), 8 + 10);
    EXPECT_EQ(At(10, 2), kWhite);
    EXPECT_EQ(At(29, 20), kBlack);
}

// ---- mix modes -----------------------------------------------------------------------------------

TEST_F(Gdi, SixteenMixModesBitwise) {
    // In the highest byte P is 11110000 and D is 10101010, so all four pairs of a pen bit and a
    // destination bit occur there. Any two of the sixteen modes therefore give different results.
    const uint32_t P = 0x00F0CC33, D = 0x00AA5A0F;  // as COLORREF values below
    const COLORREF pen = P, dest = D;
    struct Case {
        int rop;
        uint32_t expect;
    } cases[] = {
        {R2_BLACK, 0},           {R2_NOTMERGEPEN, ~(P | D)}, {R2_MASKNOTPEN, ~P & D}, {R2_NOTCOPYPEN, ~P},
        {R2_MASKPENNOT, P & ~D}, {R2_NOT, ~D},               {R2_XORPEN, P ^ D},      {R2_NOTMASKPEN, ~(P & D)},
        {R2_MASKPEN, P & D},     {R2_NOTXORPEN, ~(P ^ D)},   {R2_NOP, D},             {R2_MERGENOTPEN, ~P | D},
        {R2_COPYPEN, P},         {R2_MERGEPENNOT, P | ~D},   {R2_MERGEPEN, P | D},    {R2_WHITE, 0xFFFFFF},
    };
    HPEN hpen = CreatePen(PS_SOLID, 0, pen);
    SelectObject(dc, hpen);
    for (const Case& c : cases) {
        // SetPixel writes the colour as it is, whatever mix mode the round before left behind.
        SetPixel(dc, 5, 5, dest);
        SetROP2(dc, c.rop);
        MoveToEx(dc, 5, 5, nullptr);
        // One pixel long, because the end point (6, 5) is not painted.
        LineTo(dc, 6, 5);
        // The complements also set the top byte, which is not part of a colour, so it is masked
        // away.
        EXPECT_EQ(At(5, 5), c.expect & 0xFFFFFF) << "R2 code " << c.rop;
    }
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(hpen);
}

// ---- brushes ---------------------------------------------------------------------------------

TEST_F(Gdi, HatchGapsByBackgroundMode) {
    // Red stands for pixels nobody painted, and green, the background colour, for filled gaps.
    Clear(kRed);
    HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, kBlue);
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, hatch);
    SetBkColor(dc, kGreen);
    SetBkMode(dc, OPAQUE);
    Rectangle(dc, 0, 0, 17, 17);
    EXPECT_EQ(At(3, 0), kBlue);
    // The pattern is eight rows high, so the line of row 0 comes back in row 8.
    EXPECT_EQ(At(3, 8), kBlue);
    EXPECT_EQ(At(3, 1), kGreen) << "opaque: gaps in the background colour";
    SetBkMode(dc, TRANSPARENT);
    Rectangle(dc, 30, 0, 47, 17);
    EXPECT_EQ(At(33, 0), kBlue);
    EXPECT_EQ(At(33, 1), kRed) << "transparent: gaps untouched";
    // The pattern follows the brush origin.
    SetBrushOrgEx(dc, 0, 3, nullptr);
    // With the origin at row 3 the lines are at 3, 11, 19, 27 and 35, so 35 is blue and 32 falls
    // in a gap.
    Rectangle(dc, 0, 30, 17, 47);
    EXPECT_EQ(At(3, 35), kBlue);
    EXPECT_EQ(At(3, 32), kRed);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(hatch);
}

TEST_F(Gdi, MonoPatternBrushTakesTextAndBackground) {
    // Rows of a 2x2 checker in an 8x8 bitmap, 2-byte aligned rows: 1 bits are the background.
    const WORD rows[8] = {0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33};
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
    ASSERT_NE(bits, nullptr);
    HBRUSH pattern = CreatePatternBrush(bits);
    SetTextColor(dc, kRed);
    SetBkColor(dc, kBlue);
    const RECT box{0, 0, 8, 8};
    FillRect(dc, &box, pattern);
    EXPECT_EQ(At(0, 0), kBlue) << "bit 1 (MSB first) takes the background colour";
    EXPECT_EQ(At(2, 0), kRed) << "bit 0 takes the text colour";
    EXPECT_EQ(At(0, 2), kRed);
    EXPECT_EQ(At(2, 2), kBlue);
    DeleteObject(pattern);
    DeleteObject(bits);
}

TEST_F(Gdi, ColourPatternBrushRepeatsFromTheOrigin) {
    HDC memory = CreateCompatibleDC(dc);
    // The bitmap starts out black, so the four pixels not set below stay black in the pattern.
    HBITMAP tile = CreateCompatibleBitmap(memory, 3, 2);
    SelectObject(memory, tile);
    SetPixel(memory, 0, 0, kRed);
    SetPixel(memory, 2, 1, kGreen);
    HBRUSH brush = CreatePatternBrush(tile);
    SelectObject(dc, brush);
    PatBlt(dc, 0, 0, 12, 12, PATCOPY);
    // The tile is 3 x 2: (3, 2) falls on its pixel (0, 0), (5, 3) on (2, 1) and (4, 2) on (1, 0).
    EXPECT_EQ(At(3, 2), kRed);
    EXPECT_EQ(At(5, 3), kGreen);
    EXPECT_EQ(At(4, 2), kBlack);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
    // The tile is still selected in the memory DC; deleting the DC first releases it, so the tile
    // can be deleted.
    DeleteDC(memory);
    DeleteObject(tile);
}

// ---- bitmaps and blits -------------------------------------------------------------------------

TEST_F(Gdi, CompatibleBitmapIsColourEvenOnAFreshMemoryDC) {
    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetPixel(memory, 0, 0), kBlack) << "the 1x1 monochrome bitmap of a fresh memory DC";
    // The DC still holds its monochrome bitmap at this point, and the new bitmap must nevertheless
    // keep colours, as the pixel written below shows.
    HBITMAP bitmap = CreateCompatibleBitmap(memory, 10, 10);
    // The bitmap it replaces is kept, since selecting it again is what frees the new one for
    // deletion.
    HGDIOBJ old = SelectObject(memory, bitmap);
    EXPECT_NE(old, nullptr);
    SetPixel(memory, 3, 3, RGB(10, 200, 30));
    EXPECT_EQ(GetPixel(memory, 3, 3), RGB(10, 200, 30));
    BITMAP info;
    ASSERT_EQ(GetObjectA(bitmap, sizeof(info), &info), int(sizeof(info)));
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_FALSE(DeleteObject(bitmap)) << "a selected bitmap is not deleted";
    SelectObject(memory, old);
    EXPECT_TRUE(DeleteObject(bitmap));
    DeleteDC(memory);
}

TEST_F(Gdi, TernaryCodes) {
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(memory, 1, 1);
    SelectObject(memory, bitmap);
    // Each code is a bitwise function of these three. SRCAND, for example, gives 0x336699 &
    // 0x0F0FF0 = 0x030690.
    const uint32_t S = 0x00336699, D = 0x000F0FF0, P = 0x0055AA00;
    SetPixel(memory, 0, 0, S);
    HBRUSH brush = CreateSolidBrush(P);
    SelectObject(dc, brush);
    struct Case {
        DWORD rop;
        uint32_t expect;
    } cases[] = {
        {SRCCOPY, S},       {SRCAND, S & D},   {SRCPAINT, S | D},  {SRCINVERT, S ^ D},  {PATCOPY, P},
        {PATINVERT, P ^ D}, {DSTINVERT, ~D},   {BLACKNESS, 0},     {WHITENESS, 0xFFFFFF}, {NOTSRCCOPY, ~S},
        {MERGECOPY, P & S}, {SRCERASE, S & ~D},
    };
    for (const Case& c : cases) {
        // The destination is set again for each code, because the blit before has overwritten it.
        SetPixel(dc, 7, 7, D);
        ASSERT_TRUE(BitBlt(dc, 7, 7, 1, 1, memory, 0, 0, c.rop));
        EXPECT_EQ(At(7, 7), c.expect & 0xFFFFFF) << std::hex << c.rop;
    }
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

TEST_F(Gdi, MonoBitmapBlitsWithTextAndBackground) {
    // The highest bit of a byte is the leftmost pixel: 0x80 sets column 0 and 0x40 column 1.
    const WORD rows[2] = {0x80, 0x40};  // (0, 0) and (1, 1) set
    HBITMAP mono = CreateBitmap(2, 2, 1, 1, rows);
    HDC memory = CreateCompatibleDC(dc);
    SelectObject(memory, mono);
    SetTextColor(dc, kRed);
    SetBkColor(dc, kGreen);
    // Set bits take the destination DC's background colour and clear bits its text colour, so (0,
    // 0) is green and (1, 0) red.
    BitBlt(dc, 0, 0, 2, 2, memory, 0, 0, SRCCOPY);
    EXPECT_EQ(At(0, 0), kGreen);
    EXPECT_EQ(At(1, 0), kRed);
    EXPECT_EQ(At(1, 1), kGreen);
    DeleteDC(memory);
    DeleteObject(mono);
}

TEST_F(Gdi, OverlappingBlitWithinOneSurface) {
    for (int x = 0; x < 8; ++x) SetPixel(dc, x, 0, RGB(x * 10, 0, 0));
    // Source columns 0 to 5 and destination columns 2 to 7 overlap. Copying from left to right in
    // place would read column 2 after it was overwritten, and column 4 would get 0 instead of 20.
    BitBlt(dc, 2, 0, 6, 1, dc, 0, 0, SRCCOPY);
    for (int x = 2; x < 8; ++x) EXPECT_EQ(At(x, 0), RGB((x - 2) * 10, 0, 0)) << x;
}

// A DIB header with a colour table of up to 256 entries.
struct Dib {
    // The table has to follow the header directly, because the calls below pass this struct as a
    // BITMAPINFO.
    BITMAPINFOHEADER header{};
    RGBQUAD colours[256]{};
};

TEST_F(Gdi, DibRowsArePaddedAndBottomUp) {
    Dib dib;
    // A positive height means that the rows are stored from the bottom up.
    dib.header = BITMAPINFOHEADER{40, 3, 2, 1, 8, BI_RGB, 0, 0, 0, 3, 0};
    // An RGBQUAD lists blue, green, red, so 255 in the third place is red.
    dib.colours[0] = RGBQUAD{0, 0, 255, 0};  // red
    dib.colours[1] = RGBQUAD{0, 255, 0, 0};  // green
    dib.colours[2] = RGBQUAD{255, 0, 0, 0};  // blue
    // Two rows of 3 bytes, each padded to 4; the first stored row is the bottom one.
    const BYTE bits[] = {0, 1, 2, 99, 2, 2, 0, 99};
    // The result is the number of rows taken. The first stored row, 0 1 2, lands on row 11 as red,
    // green, blue, and the second, 2 2 0, on row 10 as blue, blue, red.
    EXPECT_EQ(SetDIBitsToDevice(dc, 10, 10, 3, 2, 0, 0, 0, 2, bits, reinterpret_cast<BITMAPINFO*>(&dib), DIB_RGB_COLORS), 2);
    EXPECT_EQ(At(10, 11), kRed);
    EXPECT_EQ(At(11, 11), kGreen);
    EXPECT_EQ(At(12, 11), kBlue);
    EXPECT_EQ(At(10, 10), kBlue);
    EXPECT_EQ(At(12, 10), kRed);
    EXPECT_EQ(At(13, 10), kWhite) << "padding is not drawn";
}

TEST_F(Gdi, TopDownDibOffsetsCountFromTheTopRow) {
    Dib dib;
    // 24 bits: 2 pixels of 3 bytes = 6, padded to 8; three rows, top-down.
    dib.header = BITMAPINFOHEADER{40, 2, -3, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    const BYTE bits[] = {0, 0, 255, 0, 255, 0, 7, 7,    // row 0: red, green
                         255, 0, 0, 0, 0, 0, 7, 7,      // row 1: blue, black
                         255, 255, 255, 0, 0, 255, 7, 7};  // row 2: white, red
    // Source (1, 1), 1 x 2: column 1 of rows 1 and 2.
    SetDIBitsToDevice(dc, 20, 20, 1, 2, 1, 1, 0, 3, bits, reinterpret_cast<BITMAPINFO*>(&dib), DIB_RGB_COLORS);
    EXPECT_EQ(At(20, 20), kBlack);
    EXPECT_EQ(At(20, 21), kRed);
    // Only the two pixels of the requested column may have changed, and neither of them is white.
    EXPECT_EQ(Count(kWhite), kSize * kSize - 2);
}

TEST_F(Gdi, OneBitDibMostSignificantBitFirst) {
    Dib dib;
    dib.header = BITMAPINFOHEADER{40, 10, -1, 1, 1, BI_RGB, 0, 0, 0, 2, 0};
    dib.colours[0] = RGBQUAD{0, 0, 0, 0};
    dib.colours[1] = RGBQUAD{0, 0, 255, 0};
    // Ten pixels take two bytes and the row is padded to four, so the last two bytes must not
    // show. Pixel 9 is the second bit of the second byte.
    const BYTE bits[] = {0xA0, 0x40, 0xFF, 0xFF};  // 1010 0000 01..
    SetDIBitsToDevice(dc, 0, 0, 10, 1, 0, 0, 0, 1, bits, reinterpret_cast<BITMAPINFO*>(&dib), DIB_RGB_COLORS);
    // A dot stands for index 0, which the table makes black.
    const char* expect = "R.R......R";
    for (int x = 0; x < 10; ++x) EXPECT_EQ(At(x, 0), expect[x] == 'R' ? kRed : kBlack) << x;
    EXPECT_EQ(At(10, 0), kWhite);
}

TEST_F(Gdi, DibPaletteColoursIndexTheSelectedPalette) {
    // LOGPALETTE has room for one entry, so the struct adds the other two right behind it.
    struct {
        LOGPALETTE head;
        PALETTEENTRY more[2];
    } lp{{0x300, 3, {{9, 9, 9, 0}}}, {{255, 0, 0, 0}, {0, 0, 255, 0}}};
    HPALETTE palette = CreatePalette(&lp.head);
    SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
    // With DIB_PAL_COLORS the table behind the header holds 16-bit indexes into the selected
    // palette instead of colours.
    struct {
        BITMAPINFOHEADER header;
        WORD indexes[2];
    } dib{{40, 2, 1, 1, 8, BI_RGB, 0, 0, 0, 2, 0}, {2, 1}};
    const BYTE bits[] = {0, 1, 0, 0};
    // Pixel 0 goes through indexes[0] = 2 to blue and pixel 1 through indexes[1] = 1 to red. The
    // reversed order shows that the table is used and not the pixel value alone.
    SetDIBitsToDevice(dc, 0, 0, 2, 1, 0, 0, 0, 1, bits, reinterpret_cast<BITMAPINFO*>(&dib), DIB_PAL_COLORS);
    EXPECT_EQ(At(0, 0), kBlue);
    EXPECT_EQ(At(1, 0), kRed);
    // The default palette is selected again before the test's own is deleted.
    SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteObject(palette);
}

TEST_F(Gdi, BadDibHeadersAreRefused) {
    Dib dib;
    const BYTE bits[16] = {};
    // Each header differs from an acceptable 2 x 2 one of 8 bits in a single field, so each
    // refusal has one cause.
    const BITMAPINFOHEADER bad[] = {
        {40, 2, 2, 1, 7, BI_RGB, 0, 0, 0, 0, 0},   // bits per pixel
        {40, 0, 2, 1, 8, BI_RGB, 0, 0, 0, 0, 0},   // width
        {40, 2, 0, 1, 8, BI_RGB, 0, 0, 0, 0, 0},   // height
        {12, 2, 2, 1, 8, BI_RGB, 0, 0, 0, 0, 0},   // header size
        {40, 2, 2, 1, 8, 1, 0, 0, 0, 0, 0},        // compression
    };
    for (const BITMAPINFOHEADER& h : bad) {
        dib.header = h;
        EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 2, 0, 0, 0, 2, bits, reinterpret_cast<BITMAPINFO*>(&dib), DIB_RGB_COLORS), 0);
    }
    // A refused call must also leave the surface as it was.
    EXPECT_EQ(Count(kWhite), kSize * kSize);
}

TEST_F(Gdi, DibBandsAndHugeSizesStayInside) {
    Dib dib;
    // A bottom-up 1 x 4 DIB given in two bands: stored rows 0-1 (the bottom two), then 2-3.
    dib.header = BITMAPINFOHEADER{40, 1, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    // A 32-bit pixel is read as 0x00RRGGBB, so 0x0000FF00 is green and 0x000000FF blue.
    const uint32_t low[2] = {0x0000FF00, 0x000000FF};   // bottom row green, next blue
    const uint32_t high[2] = {0x00FF0000, 0x00000000};  // then red, top row black
    // The first stored row is 0 and two rows are given, which a bottom-up DIB of four rows puts on
    // rows 3 and 2.
    EXPECT_EQ(SetDIBitsToDevice(dc, 3, 0, 1, 4, 0, 0, 0, 2, low, reinterpret_cast<BITMAPINFO*>(&dib), DIB_RGB_COLORS), 2);
    EXPECT_EQ(At(3, 3), kGreen);
    EXPECT_EQ(At(3, 2), kBlue);
    EXPECT_EQ(At(3, 1), kWhite) << "not in this band";
    // This band starts at stored row 2, so its rows land on 1 and 0.
    EXPECT_EQ(SetDIBitsToDevice(dc, 3, 0, 1, 4, 0, 0, 2, 2, high, reinterpret_cast<BITMAPINFO*>(&dib), DIB_RGB_COLORS), 2);
    EXPECT_EQ(At(3, 1), kRed);
    EXPECT_EQ(At(3, 0), kBlack);
    // A destination far larger than the DIB reads only the DIB's rows: a bottom-up DIB sits at
    // the bottom of the source rectangle, here far below the surface.
    const int before = Count(kWhite);
    // Width and height are the largest unsigned values, so adding them to the position in 32 bits
    // would wrap round.
    EXPECT_EQ(SetDIBitsToDevice(dc, 10, -1000, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0, 0, 2, low, reinterpret_cast<BITMAPINFO*>(&dib),
                                DIB_RGB_COLORS),
              2);
    EXPECT_EQ(Count(kWhite), before);
}

TEST_F(Gdi, GetDIBitsReadsWhatSetDIBitsWrote) {
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 3, 2);
    SelectObject(memory, bitmap);
    SetPixel(memory, 0, 0, kRed);
    SetPixel(memory, 2, 1, kBlue);
        Dib dib;
    // With a bit count of 0 and no buffer the call only fills in the header, here with the
    // bitmap's width and depth.
    dib.header.biSize = 40;
    dib.header.biBitCount = 0;
    ASSERT_EQ(GetDIBits(dc, bitmap, 0, 2, nullptr, reinterpret_cast<BITMAPINFO*>(&dib), DIB_RGB_COLORS), 1);
    EXPECT_EQ(dib.header.biWidth, 3);
    EXPECT_EQ(dib.header.biBitCount, 32);
    dib.header.biBitCount = 24;
    // A negative height asks for the rows from the top down.
    dib.header.biHeight = -2;
    // Three pixels of three bytes are 9 bytes, padded to 12 a row.
    BYTE bits[2 * 12];
    ASSERT_EQ(GetDIBits(dc, bitmap, 0, 2, bits, reinterpret_cast<BITMAPINFO*>(&dib), DIB_RGB_COLORS), 2);
    // Byte 2 is the red of the first pixel. Below, byte 12 + 6 is the blue of the third pixel in
    // the second row.
    EXPECT_EQ(bits[2], 255) << "top row first, blue green red";
    EXPECT_EQ(bits[12 + 6], 255);
    // The header and the bytes just read are drawn as they are, which closes the circle from
    // bitmap to DIB and back to pixels.
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 3, 2, 0, 0, 0, 2, bits, reinterpret_cast<BITMAPINFO*>(&dib), DIB_RGB_COLORS), 2);
    EXPECT_EQ(At(0, 0), kRed);
    EXPECT_EQ(At(2, 1), kBlue);
    EXPECT_EQ(At(1, 1), kBlack);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

// ---- regions and clipping --------------------------------------------------------------------

TEST_F(Gdi, RegionAlgebra) {
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    // CombineRgn writes into a region that already exists, so an empty one is made to receive the
    // results.
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    RECT box;
    EXPECT_EQ(GetRgnBox(r, &box), NULLREGION);
    EXPECT_EQ(CombineRgn(r, a, b, RGN_AND), SIMPLEREGION);
    GetRgnBox(r, &box);
    // The overlap of 0 to 10 and 5 to 15 runs from 5 to 10 both ways, a single rectangle and so a
    // simple region.
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.bottom, 10);
    EXPECT_EQ(CombineRgn(r, a, b, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(r, 14, 14));
    EXPECT_FALSE(PtInRegion(r, 15, 14)) << "right edge is exclusive";
    // The point is within the bounding box of the union but in neither square, so the test cannot
    // be answered from the box alone.
    EXPECT_FALSE(PtInRegion(r, 12, 2));
    EXPECT_EQ(CombineRgn(r, a, b, RGN_XOR), COMPLEXREGION);
    // The overlap is in both squares, so XOR leaves it out; DIFF below takes it out of the first
    // square as well.
    EXPECT_FALSE(PtInRegion(r, 7, 7));
    EXPECT_TRUE(PtInRegion(r, 2, 2));
    EXPECT_EQ(CombineRgn(r, a, b, RGN_DIFF), COMPLEXREGION);
    EXPECT_FALSE(PtInRegion(r, 7, 7));
    EXPECT_TRUE(PtInRegion(r, 7, 2));
    EXPECT_EQ(CombineRgn(r, a, nullptr, RGN_COPY), SIMPLEREGION);
    EXPECT_TRUE(EqualRgn(r, a));
    EXPECT_EQ(OffsetRgn(r, 3, 4), SIMPLEREGION);
    EXPECT_FALSE(EqualRgn(r, a));
    // The square now covers columns 3 to 12 and rows 4 to 13, so this is its last pixel.
    EXPECT_TRUE(PtInRegion(r, 12, 13));
    const RECT inside{1, 1, 3, 3}, partly{8, 8, 20, 20}, outside{20, 20, 30, 30}, touching{10, 0, 12, 5};
    EXPECT_TRUE(RectInRegion(a, &inside));
    EXPECT_TRUE(RectInRegion(a, &partly));
    EXPECT_FALSE(RectInRegion(a, &outside));
    EXPECT_FALSE(RectInRegion(a, &touching)) << "a rectangle starting at the right edge does not meet it";
    // The right edge 10 plus the largest 32-bit number does not fit in a coordinate.
    EXPECT_EQ(OffsetRgn(a, INT32_MAX, 0), RGN_ERROR) << "a move that would wrap is refused";
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(r);
}

TEST_F(Gdi, OverlappingClipRectanglesUnderAlternateLeaveTheOverlapOut) {
    const POINT rects[] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {10, 10}, {30, 10}, {30, 30}, {10, 30}};
    const INT counts[] = {4, 4};
    HRGN alternate = CreatePolyPolygonRgn(rects, counts, 2, ALTERNATE);
    HRGN winding = CreatePolyPolygonRgn(rects, counts, 2, WINDING);
    // Both squares run the same way round, so their overlap is wound twice: an even number, which
    // ALTERNATE leaves out, but not zero, which WINDING keeps.
    EXPECT_FALSE(PtInRegion(alternate, 15, 15));
    EXPECT_TRUE(PtInRegion(alternate, 5, 5));
    EXPECT_TRUE(PtInRegion(alternate, 25, 25));
    EXPECT_TRUE(PtInRegion(winding, 15, 15));
    DeleteObject(alternate);
    DeleteObject(winding);
}

TEST_F(Gdi, PolygonRegionHoldsExactlyThePolygonFillPixels) {
    const POINT star[] = {{32, 2}, {50, 58}, {3, 22}, {61, 22}, {14, 58}};
    NullPenBlackBrush();
    for (int mode : {ALTERNATE, WINDING}) {
        Clear(kWhite);
        SetPolyFillMode(dc, mode);
        Polygon(dc, star, 5);
        // The region gets the same corners and mode as the polygon just painted, and every pixel
        // of the surface is compared, so a region can stand in for the fill exactly.
        HRGN rgn = CreatePolygonRgn(star, 5, mode);
        ASSERT_NE(rgn, nullptr);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                ASSERT_EQ(bool(PtInRegion(rgn, x, y)), At(x, y) == kBlack) << x << "," << y << " mode " << mode;
        DeleteObject(rgn);
    }
}

// The fill rule evaluated at one pixel centre on its own: the sum of the directions of the edges
// that cover the centre's row (top end in, bottom end out) and pass at or left of the centre.
int WindingAtCentre(const std::vector<POINT>& polygon, int x, int y) {
    // Doubled coordinates put the centre (x + 0.5, y + 0.5) on integers.
    const int64_t cx = 2 * x + 1, cy = 2 * y + 1;
    int winding = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const POINT& a = polygon[i];
        const POINT& b = polygon[(i + 1) % polygon.size()];
        // A horizontal edge covers no row of centres.
        if (a.y == b.y) continue;
        const bool down = a.y < b.y;
        // The edge is taken from its upper to its lower end, and the direction it had is kept for
        // the sign.
        const int64_t x0 = 2 * (down ? a.x : b.x), y0 = 2 * (down ? a.y : b.y);
        const int64_t x1 = 2 * (down ? b.x : a.x), y1 = 2 * (down ? b.y : a.y);
        if (cy < y0 || cy >= y1) continue;
        // Compares the edge's x at this row with the centre, multiplied out by y1 - y0, which is
        // positive, so nothing is divided. In the triangle (0, 0), (4, 0), (0, 4) the hypotenuse
        // at pixel (1, 2) gives 64 - 40 = 24 <= 3 * 8: a tie counts as passed. It adds 1, the left
        // edge takes 1 away, and the sum 0 leaves the pixel out.
        if (x0 * (y1 - y0) + (cy - y0) * (x1 - x0) <= cx * (y1 - y0)) winding += down ? 1 : -1;
    }
    return winding;
}

TEST_F(Gdi, PolygonsOfManyEdgesFillByTheCentreRule) {
    // Hundreds of edges cross every row, as in a polygon of a million points: the rows are taken
    // by their columns, and every pixel still follows the rule, ties included.
    NullPenBlackBrush();
    uint32_t seed = 11;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % unsigned(range));
    };
    for (int iteration = 0; iteration < 6; ++iteration) {
        // From 300 corners in the first round to 1300 in the last.
        std::vector<POINT> polygon(300 + 200 * size_t(iteration));
        for (POINT& p : polygon) p = POINT{next(80) - 8, next(80) - 8};
        for (int mode : {ALTERNATE, WINDING}) {
            Clear(kWhite);
            SetPolyFillMode(dc, mode);
            ASSERT_TRUE(Polygon(dc, polygon.data(), int(polygon.size())));
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    const int w = WindingAtCentre(polygon, x, y);
                    // ALTERNATE looks only at whether the sum is odd. The lowest bit says so for
                    // negative sums too.
                    const bool inside = mode == WINDING ? w != 0 : (w & 1) != 0;
                    ASSERT_EQ(At(x, y) == kBlack, inside) << x << "," << y << " mode " << mode << " run " << iteration;
                }
        }
    }
}

TEST_F(Gdi, EllipticRegionMatchesNullPenEllipse) {
    NullPenBlackBrush();
    Ellipse(dc, 5, 7, 41, 30);
    // Without a pen the ellipse stops one column and one row short, so the region that matches it
    // is given a right and bottom that are one smaller.
    HRGN rgn = CreateEllipticRgn(5, 7, 40, 29);
    int inside = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            ASSERT_EQ(bool(PtInRegion(rgn, x, y)), At(x, y) == kBlack) << x << "," << y;
            inside += PtInRegion(rgn, x, y);
        }
    // The area is about 35 * 22 * 0.785 = 604 pixels; the floor rules out two empty shapes that
    // merely agree.
    EXPECT_GT(inside, 500);
    DeleteObject(rgn);
}

TEST_F(Gdi, DrawingIsClippedToTheRegion) {
    HRGN ring = CreateEllipticRgn(0, 0, 40, 40);
    HRGN hole = CreateRectRgn(15, 15, 25, 25);
    CombineRgn(ring, ring, hole, RGN_DIFF);
    EXPECT_EQ(SelectClipRgn(dc, ring), COMPLEXREGION);
    DeleteObject(ring);  // the DC keeps its own copy
    HBRUSH red = CreateSolidBrush(kRed);
    const RECT all{0, 0, kSize, kSize};
    FillRect(dc, &all, red);
    // The first region is gone, so the expected shape is built a second time from the same parts.
    HRGN check = CreateEllipticRgn(0, 0, 40, 40);
    CombineRgn(check, check, hole, RGN_DIFF);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) ASSERT_EQ(At(x, y) == kRed, bool(PtInRegion(check, x, y))) << x << "," << y;
    EXPECT_EQ(GetPixel(dc, 20, 20), CLR_INVALID) << "inside the hole, outside the clip";
    EXPECT_EQ(GetPixel(dc, 10, 20), kRed);
    EXPECT_EQ(GetPixel(dc, 70, 20), CLR_INVALID) << "outside the surface";
    // Narrows the clip already set and does not replace it, so the box ends at 10 where the ring
    // ended at 40.
    IntersectClipRect(dc, 0, 0, 10, 64);
    RECT box;
    GetClipBox(dc, &box);
    EXPECT_EQ(box.right, 10);
    SelectClipRgn(dc, nullptr);
    // With the clip removed the pixel can be read again, and it is still white because the fill
    // never reached the hole.
    EXPECT_EQ(GetPixel(dc, 20, 20), kWhite);
    DeleteObject(check);
    DeleteObject(hole);
    DeleteObject(red);
}

TEST_F(Gdi, LinesAreClippedToTheRegion) {
    HRGN left = CreateRectRgn(0, 0, 10, 64);
    SelectClipRgn(dc, left);
    MoveToEx(dc, 0, 5, nullptr);
    LineTo(dc, 60, 5);
    EXPECT_EQ(At(9, 5), kBlack);
    EXPECT_EQ(At(10, 5), kWhite);
    // Columns 0 to 9: the clip cuts the line off and does not change the pixels that remain.
    EXPECT_EQ(Count(kBlack), 10);
    SelectClipRgn(dc, nullptr);
    DeleteObject(left);
}

TEST_F(Gdi, WidePenClippedToAComplexRegion) {
    HRGN clip = CreateEllipticRgn(5, 5, 60, 60);
    SelectClipRgn(dc, clip);
    HPEN wide = CreatePen(PS_SOLID, 11, kBlack);
    SelectObject(dc, wide);
    // The strokes start and end at the corners of the surface, outside the clip, and cross in its
    // middle.
    const POINT cross[] = {{0, 0}, {64, 64}, {64, 0}, {0, 64}};
    Polyline(dc, cross, 4);
    int inside = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            if (At(x, y) == kBlack) {
                ASSERT_TRUE(PtInRegion(clip, x, y)) << x << "," << y;
                ++inside;
            }
        }
    // Without this floor a pen that painted nothing would pass, since only black pixels are
    // checked above.
    EXPECT_GT(inside, 500);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectClipRgn(dc, nullptr);
    DeleteObject(wide);
    DeleteObject(clip);
}

TEST_F(Gdi, HugeRegionsAreBuiltBoundedAndQuickly) {
    // The box is 4294967295 wide and high, more than a signed 32-bit difference holds, and has far
    // too many rows to store one by one.
    HRGN ellipse = CreateEllipticRgn(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    ASSERT_NE(ellipse, nullptr);
    EXPECT_TRUE(PtInRegion(ellipse, 0, 0));
    const POINT band[] = {{INT32_MIN, -5}, {INT32_MAX, -5}, {INT32_MAX, 5}, {INT32_MIN, 5}};
    HRGN poly = CreatePolygonRgn(band, 4, ALTERNATE);
    EXPECT_TRUE(PtInRegion(poly, 1000000, 4));
    // The band covers rows -5 to 4. The centre of row 5 is at 5.5, below its lower edge.
    EXPECT_FALSE(PtInRegion(poly, 0, 5));
    DeleteObject(ellipse);
    DeleteObject(poly);
}

TEST_F(Gdi, UnknownHatchStyleMakesNoBrush) {
    EXPECT_EQ(CreateHatchBrush(7, kRed), nullptr);
    // Selecting a null handle fails and leaves the DC with the brush it had, here the white one of
    // a new DC.
    EXPECT_EQ(SelectObject(dc, nullptr), nullptr);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
}

// ---- handles ---------------------------------------------------------------------------------

TEST_F(Gdi, StaleAndWrongHandlesFailHarmlessly) {
    HPEN pen = CreatePen(PS_SOLID, 0, kRed);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(pen)) << "double delete";
    EXPECT_EQ(SelectObject(dc, pen), nullptr) << "stale pen";
    // The new pen may take over the place of the deleted one, but the old handle must still be
    // told apart from the new.
    HPEN reuse = CreatePen(PS_SOLID, 0, kBlue);
    EXPECT_EQ(SelectObject(dc, pen), nullptr) << "a reused slot does not revive the old handle";
    EXPECT_EQ(GetObjectType(reuse), OBJ_PEN);
    EXPECT_EQ(GetObjectType(pen), 0u);
    // Wrong-typed handles.
    EXPECT_EQ(SelectClipRgn(dc, reinterpret_cast<HRGN>(reuse)), RGN_ERROR);
    EXPECT_EQ(GetNearestPaletteIndex(reinterpret_cast<HPALETTE>(reuse), kRed), CLR_INVALID);
    EXPECT_EQ(GetPixel(reinterpret_cast<HDC>(reuse), 0, 0), CLR_INVALID);
    // A number that was never handed out as a handle.
    EXPECT_EQ(SelectObject(dc, reinterpret_cast<HGDIOBJ>(uintptr_t(0x1234567))), nullptr);
    // A selected pen is kept; a stock object is never deleted.
    SelectObject(dc, reuse);
    EXPECT_FALSE(DeleteObject(reuse));
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 3, 0);
    // The refused deletion did not harm the pen: it still draws.
    EXPECT_EQ(At(0, 0), kBlue);
    // Deleting a stock object reports success but does nothing, as the next line shows by
    // selecting it. That call returns the pen it replaces, which frees it for deletion.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), reuse);
    EXPECT_TRUE(DeleteObject(reuse));
    // Released and deleted DCs.
    HDC memory = CreateCompatibleDC(dc);
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_FALSE(DeleteDC(memory));
    // A deleted DC gives each call's failure value: 0 for a mode, FALSE for a drawing.
    EXPECT_EQ(SetROP2(memory, R2_NOT), 0);
    EXPECT_FALSE(Rectangle(memory, 0, 0, 5, 5));
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    // The first release ended the DC, so a second one is refused.
    EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0) << "a surface DC is deleted, not released";
}

TEST_F(Gdi, BitmapBelongsToOneMemoryDC) {
    HDC a = CreateCompatibleDC(dc), b = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4);
    EXPECT_NE(SelectObject(a, bitmap), nullptr);
    // The bitmap is still selected in the first DC and a bitmap can be in one DC only.
    EXPECT_EQ(SelectObject(b, bitmap), nullptr);
    EXPECT_EQ(SelectObject(dc, bitmap), nullptr) << "only memory DCs take bitmaps";
    DeleteDC(a);
    EXPECT_NE(SelectObject(b, bitmap), nullptr) << "free again once its DC is gone";
    DeleteDC(b);
    EXPECT_TRUE(DeleteObject(bitmap));
}

// ---- palettes and device capabilities ------------------------------------------------------

// A palette of the given RGB triples.
static HPALETTE MakePalette(const std::vector<COLORREF>& colours) {
    // LOGPALETTE already contains one entry, so the block is one entry larger than needed and is
    // large enough for an empty list too.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + colours.size() * sizeof(PALETTEENTRY));
    LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    // The palette version number that the structure requires.
    lp->palVersion = 0x300;
    lp->palNumEntries = WORD(colours.size());
    for (size_t i = 0; i < colours.size(); ++i)
        (&lp->palPalEntry[0])[i] = PALETTEENTRY{GetRValue(colours[i]), GetGValue(colours[i]), GetBValue(colours[i]), 0};
    return CreatePalette(lp);
}

TEST_F(Gdi, NearestPaletteIndexFirstMinimumWins) {
    HPALETTE palette = MakePalette({kBlack, kRed, kRed, kBlue, RGB(0, 0, 250)});
    // Entries 1 and 2 are the same red and equally near; the lower index is returned.
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(250, 0, 0)), 1u);
    // 253 is 2 away from 255 and 3 away from 250. For 252 below it is the other way round, so the
    // answer moves to entry 4.
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(0, 0, 253)), 3u);
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(0, 0, 252)), 4u);
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(10, 10, 10)), 0u);
    EXPECT_TRUE(ResizePalette(palette, 7));
    PALETTEENTRY e[7];
    // Without a buffer the call returns the number of entries.
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 7u);
    // Ten entries are asked for from index 3 on, but only 3 to 6 exist, so four are copied, and
    // e[3] is entry 6.
    EXPECT_EQ(GetPaletteEntries(palette, 3, 10, e), 4u);
    EXPECT_EQ(e[0].peBlue, 255);
    EXPECT_EQ(e[3].peBlue, 0) << "new entries are black";
    const PALETTEENTRY green{0, 255, 0, 0};
    EXPECT_EQ(SetPaletteEntries(palette, 6, 1, &green), 1u);
    // The new green is 55 away, black 200, so the entry written last is found.
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(0, 200, 0)), 6u);
    DeleteObject(palette);
}

TEST_F(Gdi, TrueColourDeviceCaps) {
    // A device of more than 8 bits a pixel reports -1 instead of a number of colours.
    EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), -1);
    EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, 0);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), 0);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), kSize);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), kSize);
    // PALETTERGB is the plain colour on a true-colour device; PALETTEINDEX picks an entry.
    HPALETTE palette = MakePalette({kBlack, kRed, kBlue});
    SelectPalette(dc, palette, FALSE);
    // The result is the number of entries realized, here all three.
    EXPECT_EQ(RealizePalette(dc), 3u);
    SetPixel(dc, 0, 0, PALETTERGB(200, 10, 10));
    EXPECT_EQ(At(0, 0), RGB(200, 10, 10));
    SetPixel(dc, 1, 0, PALETTEINDEX(2));
    EXPECT_EQ(At(1, 0), kBlue);
    // Deleting the selected palette is safe: the DC falls back to the default palette.
    EXPECT_TRUE(DeleteObject(palette));
    SetPixel(dc, 2, 0, PALETTEINDEX(1));
    // The index is now looked up in the default palette, whose entry 1 is dark red; the 20
    // realized below are its entries.
    EXPECT_EQ(At(2, 0), RGB(0x80, 0, 0));
    EXPECT_EQ(RealizePalette(dc), 20u);
}

TEST_F(Gdi, PaletteDeviceResolvesToTheNearestEntry) {
    GDI_Surface paletted;
    GDI_InitSurface(paletted, 8, 8, GDI_DEVICE_PALETTE, 0xFFFFFF);
    HDC pdc = GDI_CreateSurfaceDC(&paletted);
    EXPECT_NE(GetDeviceCaps(pdc, RASTERCAPS) & RC_PALETTE, 0);
    EXPECT_EQ(GetDeviceCaps(pdc, SIZEPALETTE), 256);
    EXPECT_EQ(GetDeviceCaps(pdc, NUMCOLORS), 20);
    HPALETTE palette = MakePalette({kBlack, kRed, RGB(0, 0, 200)});
    SelectPalette(pdc, palette, FALSE);
    RealizePalette(pdc);
    // The colour is not in the palette. It is 55, 10 and 10 away from red and much further from
    // black and blue, so red is painted.
    HBRUSH brush = CreateSolidBrush(PALETTERGB(200, 10, 10));
    const RECT box{0, 0, 2, 2};
    FillRect(pdc, &box, brush);
    EXPECT_EQ(GDI_SurfacePixel(paletted, 1, 1), kRed);
    SetPixel(pdc, 5, 5, PALETTERGB(0, 0, 255));
    EXPECT_EQ(GDI_SurfacePixel(paletted, 5, 5), RGB(0, 0, 200));
    HDC memory = CreateCompatibleDC(pdc);
    EXPECT_NE(GetDeviceCaps(memory, RASTERCAPS) & RC_PALETTE, 0) << "memory DCs take the kind of their device";
    DeleteDC(memory);
    DeleteObject(brush);
    // The DC still has the palette selected, so it is deleted before the palette.
    DeleteDC(pdc);
    DeleteObject(palette);
}

TEST_F(Gdi, ScreenAndTwoColourDevices) {
    // The screen is shared by the whole process, so the last line of this test has to set a
    // true-colour one again.
    ASSERT_EQ(GDI_SetScreen(320, 200, GDI_DEVICE_MONO), 0);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, NUMCOLORS), 2);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 1);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 320);
    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(memory, NUMCOLORS), 2) << "a memory DC of no DC is one of the screen";
    EXPECT_EQ(GetDeviceCaps(memory, VERTRES), 200);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(GDI_SetScreen(-1, 5, GDI_DEVICE_TRUECOLOUR), 1);
    ASSERT_EQ(GDI_SetScreen(1024, 768, GDI_DEVICE_TRUECOLOUR), 0);
}

TEST_F(Gdi, DrawingOnAMonochromeBitmapGivesBlackOrWhite) {
    HBITMAP mono = CreateBitmap(8, 8, 1, 1, nullptr);
    HDC memory = CreateCompatibleDC(dc);
    SelectObject(memory, mono);
    HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
    HBRUSH navy = CreateSolidBrush(RGB(0, 0, 128));
    const RECT left{0, 0, 4, 8}, right{4, 0, 8, 8};
    FillRect(memory, &left, yellow);
    FillRect(memory, &right, navy);
    // Yellow is nearer to white and navy nearer to black; a monochrome bitmap has nothing between
    // them.
    EXPECT_EQ(GetPixel(memory, 1, 1), kWhite);
    EXPECT_EQ(GetPixel(memory, 6, 1), kBlack);
    // Colour to monochrome: the source's background colour becomes white.
    SetPixel(dc, 0, 0, kRed);
    SetBkColor(dc, kRed);
    BitBlt(memory, 0, 0, 2, 1, dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(memory, 0, 0), kWhite);
    // This source pixel is white, but it is not the background colour, so it becomes black: the
    // rule compares with the background and does not look at brightness.
    EXPECT_EQ(GetPixel(memory, 1, 0), kBlack);
    DeleteDC(memory);
    DeleteObject(mono);
    DeleteObject(yellow);
    DeleteObject(navy);
}

TEST_F(Gdi, HostileArgumentsNeverCrashOrHang) {
    // Random calls with extreme coordinates, sizes and handles, some stale: every call must
    // come back (the sanitizer build checks every access).
    uint32_t seed = 99;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 4;
    };
    // Fourteen values, the number the index below is taken from; both have to change together.
    const int extremes[] = {INT32_MIN, INT32_MIN + 1, -(1 << 30), -70000, -1, 0, 1, 7, 33, 63, 64, 70000, 1 << 30, INT32_MAX};
    // Two draws in three give an ordinary coordinate from -13 to 76, near the surface, and the
    // third an extreme one.
    auto coord = [&]() { return (next() % 3) ? int(next() % 90) - 13 : extremes[next() % 14]; };
    // Handles stay in the list after they are deleted, so later picks also try stale ones, and
    // some entries may be null.
    std::vector<HGDIOBJ> objects;
    for (int i = 0; i < 400; ++i) {
        switch (next() % 12) {
        case 0: objects.push_back(CreatePen(int(next() % 8), int(next() % 24), next())); break;
        case 1: objects.push_back(CreateHatchBrush(int(next() % 7), next())); break;
        case 2: objects.push_back(CreateEllipticRgn(coord(), coord(), coord(), coord())); break;
        case 3: {
            const POINT pts[] = {{coord(), coord()}, {coord(), coord()}, {coord(), coord()}, {coord(), coord()}};
            // The fill mode runs from 0 to 2, which includes one that is neither ALTERNATE nor
            // WINDING.
            objects.push_back(CreatePolygonRgn(pts, 4, int(next() % 3)));
            break;
        }
        case 4:
            if (!objects.empty()) SelectObject(dc, objects[next() % objects.size()]);
            break;
        case 5:
            if (!objects.empty()) DeleteObject(objects[next() % objects.size()]);
            break;
        // The valid modes are 1 to 16, so 0 and 17 try a wrong value on either side.
        case 6: SetROP2(dc, int(next() % 18)); break;
        case 7: {
            const POINT pts[] = {{coord(), coord()}, {coord(), coord()}, {coord(), coord()}};
            (next() % 2) ? Polygon(dc, pts, 3) : Polyline(dc, pts, 3);
            break;
        }
        case 8: Ellipse(dc, coord(), coord(), coord(), coord()); break;
        case 9: Pie(dc, coord(), coord(), coord(), coord(), coord(), coord(), coord(), coord()); break;
        // Source and destination are the same DC, so the areas may overlap, and the upper half of
        // the operation code is random.
        case 10: BitBlt(dc, coord(), coord(), coord(), coord(), dc, coord(), coord(), next() << 16); break;
        default:
            // Any kind of object is passed as a region, so most picks have the wrong type.
            if (!objects.empty()) SelectClipRgn(dc, static_cast<HRGN>(objects[next() % objects.size()]));
            Rectangle(dc, coord(), coord(), coord(), coord());
            break;
        }
    }
    // Whatever clip, pen and brush the calls left are replaced first, so that the loop below can
    // delete the objects.
    SelectClipRgn(dc, nullptr);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    for (HGDIOBJ obj : objects) DeleteObject(obj);
    // The DC came through whole: with the copy mode, no clip and the stock objects it draws as a
    // fresh one does. A 1-pixel black pen outlines 10..19 by 20..29 and the white brush fills
    // the inside, so (10, 20) and (18, 28) are black, (14, 24) white.
    SetROP2(dc, R2_COPYPEN);
    // Red shows both the white interior and any pixel touched outside the rectangle.
    Clear(kRed);
    ASSERT_TRUE(Rectangle(dc, 10, 20, 19, 29));
    EXPECT_EQ(At(10, 20), kBlack);
    EXPECT_EQ(At(18, 28), kBlack);
    EXPECT_EQ(At(14, 24), kWhite);
    EXPECT_EQ(At(9, 20), kRed);
    EXPECT_EQ(At(19, 29), kRed);
    EXPECT_EQ(SetPixel(dc, 40, 40, kBlue), kBlue);
    EXPECT_EQ(At(40, 40), kBlue);
}

// ---- window DCs and PNG ----------------------------------------------------------------------

GDI_Surface* g_windowSurface = nullptr;
// An arbitrary value that is never dereferenced; only the function below gives it a meaning.
HWND const kWindow = reinterpret_cast<HWND>(uintptr_t(0x42));

// A null answer says that the window has no surface, either because the handle is unknown or
// because the window is gone.
GDI_Surface* TestWindowSurface(HWND hwnd) { return hwnd == kWindow ? g_windowSurface : nullptr; }

TEST_F(Gdi, WindowDCAsksTheWindowModuleForItsSurface) {
    EXPECT_EQ(GetDC(kWindow), nullptr) << "no window module yet";
    GDI_SetWindowSurfaceHook(TestWindowSurface);
    g_windowSurface = &surface;
    HDC wdc = GetDC(kWindow);
    ASSERT_NE(wdc, nullptr);
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(uintptr_t(0x43))), nullptr);
    SetPixel(wdc, 1, 1, kRed);
    EXPECT_EQ(At(1, 1), kRed);
    g_windowSurface = nullptr;  // the window goes away while its DC is held
    // The DC was valid a moment ago, so it must ask for the surface at each use and not keep the
    // pointer from GetDC.
    EXPECT_EQ(GetPixel(wdc, 1, 1), CLR_INVALID);
    EXPECT_FALSE(Rectangle(wdc, 0, 0, 4, 4));
    EXPECT_EQ(ReleaseDC(reinterpret_cast<HWND>(uintptr_t(0x43)), wdc), 0) << "released to its own window only";
    EXPECT_EQ(ReleaseDC(kWindow, wdc), 1);
    // The hook is global, and other tests expect to find no window module.
    GDI_SetWindowSurfaceHook(nullptr);
}

TEST_F(Gdi, PngWrittenAndReadBackGivesTheSamePixels) {
    // A varied pattern, so swapped channels or shifted rows could not go unnoticed as on a plain
    // surface.
    Noise();
    char path[] = "/tmp/karvelin_gdi_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // mkstemp creates the file and opens it; only the unique name is needed, since the writer
    // takes a path.
    close(fd);
    ASSERT_EQ(GDI_WriteDCPng(dc, path), 0);
    GDI_Surface back;
    ASSERT_EQ(GDI_ReadPng(path, back), 0);
    EXPECT_EQ(back.width, kSize);
    EXPECT_EQ(back.height, kSize);
    EXPECT_EQ(back.pixels, surface.pixels);
    // Removed for the sake of the next check too, which needs a path where no file exists.
    std::remove(path);
    EXPECT_EQ(GDI_ReadPng(path, back), 1) << "a missing file";
    EXPECT_EQ(GDI_ReadPng("/dev/null", back), 1) << "not a PNG";
}

}  // namespace

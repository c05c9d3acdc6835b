/*
 * Checks the geometry routines against tables of worked values: angles, crossings, box tests,
 * ellipse axes, integer roots, matrices, grids, eased motion and polyline reduction. Nearly every
 * routine writes through output pointers and reports success or the kind of hit in its return
 * value, so the tests check both. No state passes from one test to the next. Where rounding
 * matters the checks allow a small tolerance, and where a result has a defining property, such as
 * the axes being perpendicular, that is checked as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/GEO_Geometry.h"

namespace {

constexpr float kPi = 3.14159265f;

TEST(GeoAngle, Table)
{
    // The vertical part comes first, and radians picks the unit of the answer. Degrees run from 0
    // up to 360, so {-1, 0} gives 270 and not -90, and the zero vector gives 0. For {-2, -1} the
    // slope angle is 63.43495, and the third quadrant adds 180.
    const struct {
        float dy, dx;
        int radians;
        float expected;
    } cases[] = {
        {1, -1, 0, 135}, {-1, 0, 0, 270}, {0, 0, 1, 0},     {0, 1, 0, 0},      {1, 0, 0, 90},
        {0, -1, 0, 180}, {-1, 1, 0, 315}, {1, 1, 1, kPi / 4}, {-2, -1, 0, 243.43495f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(GEO_VectorAngle(c.dy, c.dx, c.radians), c.expected, 1e-4) << c.dy << "," << c.dx;
}

TEST(GeoIntersect, LinesAndSegments)
{
    // An answer of 0 means no crossing, 1 a single crossing and 2 collinear with p1 strictly
    // inside p3p4. The line test ignores where the segments end: (0,0)-(1,1) and (0,10)-(10,0)
    // meet as lines at (5,5), past the end of the first, so line is 1 and segment is 0.
    struct Case {
        GeoPoint p1, p2, p3, p4;
        int line;      // GEO_LineIntersect
        int segment;   // GEO_SegmentIntersect
        GeoPoint at;   // crossing when segment is 1
    } cases[] = {
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, 1, 1, {5, 5}},
        {{0, 0}, {1, 1}, {0, 10}, {10, 0}, 1, 0, {}},          // lines cross beyond the first segment
        {{0, 0}, {10, 0}, {5, 1}, {5, 5}, 1, 0, {}},            // beyond the second segment
        {{0, 0}, {10, 0}, {0, 1}, {10, 1}, 0, 0, {}},           // distinct parallels
        {{5, 0}, {8, 0}, {0, 0}, {10, 0}, 2, 2, {}},            // collinear, p1 strictly inside p3p4
        {{0, 0}, {8, 0}, {0, 0}, {10, 0}, 0, 0, {}},            // p1 on an end: not strictly inside
        {{0, 5}, {0, 8}, {0, 0}, {0, 10}, 2, 2, {}},            // vertical collinear overlap
        {{0, 0}, {10, 0}, {10, 0}, {10, 5}, 1, 1, {10, 0}},     // touching at an end point counts
    };
    for (const Case& c : cases) {
        GeoPoint out{-1, -1};
        EXPECT_EQ(GEO_LineIntersect(nullptr, c.p1, c.p2, c.p3, c.p4), c.line);
        EXPECT_EQ(GEO_SegmentIntersect(&out, c.p1, c.p2, c.p3, c.p4), c.segment);
        // The crossing is compared only for answer 1, as the other rows give no point to expect.
        if (c.segment == 1) {
            EXPECT_FLOAT_EQ(out.x, c.at.x);
            EXPECT_FLOAT_EQ(out.y, c.at.y);
        }
    }
}

TEST(GeoBox, CrossingsAndOutcodes)
{
    const GeoPoint lo{0, 0}, hi{10, 10};
    GeoPoint out{};
    // The segment starts left of the box and ends inside it, so the one crossing is on the side x
    // = 0.
    EXPECT_EQ(GEO_SegmentCrossesBox(&out, {-5, 5}, {5, 5}, lo, hi), 1);
    EXPECT_FLOAT_EQ(out.x, 0);
    EXPECT_FLOAT_EQ(out.y, 5);
    EXPECT_EQ(GEO_SegmentCrossesBox(nullptr, {2, 2}, {8, 8}, lo, hi), 0) << "inside, touching no side";
    // Both ends have negative x, so the segment passes the box on its left although its y range
    // spans the whole box.
    EXPECT_EQ(GEO_SegmentCrossesBox(nullptr, {-5, -5}, {-1, 20}, lo, hi), 0);
    // Code 2 needs both ends in the box, and the corner (10,10) counts as in. Code 0 comes up
    // where both ends lie beyond the same side, and 1 where the segment passes through the border,
    // even with both ends outside, as from (-1,-1) to (11,11).
    const struct {
        GeoPoint a, b;
        int code;
    } outcodes[] = {
        {{-1, 2}, {-3, 8}, 0}, {{2, 2}, {10, 10}, 2}, {{-1, 5}, {5, 5}, 1}, {{-1, -1}, {11, 11}, 1}, {{5, 11}, {5, 20}, 0},
    };
    for (const auto& c : outcodes)
        EXPECT_EQ(GEO_SegmentBoxOutcode(c.a, c.b, lo, hi), c.code);
}

// The first axis is the major one: its length is the first radius, its angle the rotation, as
// the arc conversions read them (conjugate points (cx+4, cy), (cx, cy+2): radius 4, rotation 0).
TEST(GeoEllipse, AxesFromConjugateDiameters)
{
    const struct {
        GeoPoint cdp1, cdp2;
        // The sheared radii follow from the two sums: (r1 + r2)^2 = 14 + 12 = 26 and (r1 - r2)^2 =
        // 14 - 12 = 2, so r1 = (5.09902 + 1.41421) / 2 = 3.25662 and r2 = 1.84240.
        float r1, r2, rotationDegrees;
    } cases[] = {
        {{4, 0}, {0, 2}, 4, 2, 0},
        {{0, 2}, {4, 0}, 4, 2, 0},
        {{3, 0}, {0, 3}, 3, 3, 0},
        {{0, 4}, {-2, 0}, 4, 2, 90},
        // A sheared pair: r1 * r2 = |cdp1 x cdp2| = 6 and r1^2 + r2^2 = |cdp1|^2 + |cdp2|^2 = 14.
        {{3, 0}, {1, 2}, 3.25662f, 1.84240f, 16.84503f},
    };
    for (const auto& c : cases) {
        GeoPoint axis1{}, axis2{};
        GEO_EllipseAxes(c.cdp1, c.cdp2, &axis1, &axis2);
        float r1 = std::hypot(axis1.x, axis1.y);
        float r2 = std::hypot(axis2.x, axis2.y);
        EXPECT_NEAR(r1, c.r1, 1e-3);
        EXPECT_NEAR(r2, c.r2, 1e-3);
        // Either end of an axis describes the same line, so directions half a turn apart count as
        // the same rotation.
        float rotation = std::fmod(GEO_VectorAngle(axis1.y, axis1.x, 0), 180.0f);
        EXPECT_NEAR(rotation, c.rotationDegrees, 1e-2);
        EXPECT_NEAR(axis1.x * axis2.x + axis1.y * axis2.y, 0, 1e-3) << "the axes are perpendicular";
        EXPECT_NEAR(r1 * r2, std::fabs(c.cdp1.x * c.cdp2.y - c.cdp1.y * c.cdp2.x), 1e-3) << "same area";
        // The slack is for the circle, where both radii are 3 and rounding may put either one
        // ahead.
        EXPECT_GE(r1, r2 - 1e-4f) << "the first axis is the major one";
    }
    float angle1 = 0, angle2 = 0;
    // The outputs come in reverse order: the first pointer receives 90, the direction of {0, 2},
    // and the second receives 0, that of {4, 0}. Swapping them would exchange the two angles.
    GEO_ConjugateAxisAngles({4, 0}, {0, 2}, &angle2, &angle1);
    EXPECT_FLOAT_EQ(angle1, 0);
    EXPECT_FLOAT_EQ(angle2, 90);
    GeoPoint point{};
    // At 90 degrees the point is the end of the second conjugate vector.
    GEO_EllipsePoint({4, 0}, {0, 2}, 90, &point);
    EXPECT_NEAR(point.x, 0, 1e-6);
    EXPECT_NEAR(point.y, 2, 1e-6);
}

TEST(GeoISqrt, Table)
{
    // Roots round down, and a negative input answers -1. The last row is the largest int32_t:
    // 46340^2 = 2147395600 still fits under 2147483647, while 46341^2 = 2147488281 does not.
    const int32_t cases[][2] = {{-5, -1}, {0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {10, 3},
                                {99, 9},  {100, 10}, {65535, 255}, {1073741824, 32768}, {2147483647, 46340}};
    for (const auto& c : cases)
        EXPECT_EQ(GEO_ISqrt(c[0]), c[1]) << c[0];
    for (int32_t n = 3; n < 20000; n += 7) {
        int32_t r = GEO_ISqrt(n);
        ASSERT_TRUE(int64_t(r) * r <= n && int64_t(r + 1) * (r + 1) > n) << n;
    }
}

TEST(GeoMatrix, RotationAndScale)
{
    GeoMatrix m{};
    // With scales 2 and 3 and a quarter turn, a = 2 cos = 0, b = 2 sin = 2, c = -3 sin = -3 and d
    // = 3 cos = 0; the origin goes to e and f unchanged.
    GEO_MakeMatrix({5, 6}, 2, 3, kPi / 2, &m);
    EXPECT_NEAR(m.a, 0, 1e-6);
    EXPECT_NEAR(m.b, 2, 1e-6);
    EXPECT_NEAR(m.c, -3, 1e-6);
    EXPECT_NEAR(m.d, 0, 1e-6);
    EXPECT_EQ(m.e, 5);
    EXPECT_EQ(m.f, 6);
}

TEST(GeoSinCos, Octants)
{
    // Angles outside one turn are valid: 400 equals 40, and 765 is two turns plus 45.
    const struct {
        float angle, sine, cosine;
    } cases[] = {
        {0, 0, 1},      {30, 0.5f, 0.8660254f},      {-30, -0.5f, 0.8660254f}, {90, 1, 0},
        {180, 0, -1},   {270, -1, 0},                {400, 0.6427876f, 0.7660444f}, {765, 0.7071068f, 0.7071068f},
        {135, 0.7071068f, -0.7071068f},
    };
    for (const auto& c : cases) {
        // 9 can't be a sine or cosine, so an output left unwritten fails the check.
        float s = 9, co = 9;
        GEO_SinCosDeg(c.angle, &s, &co);
        EXPECT_NEAR(s, c.sine, 1e-5) << c.angle;
        EXPECT_NEAR(co, c.cosine, 1e-5) << c.angle;
    }
}

TEST(GeoBounds, BoxOfPoints)
{
    const GeoPoint points[] = {{1, 5}, {-2, 3}, {4, -1}};
    float x0, y0, x1, y1;
    GEO_BoundingBox(points, 3, &x0, &y0, &x1, &y1);
    EXPECT_EQ(x0, -2);
    EXPECT_EQ(y0, -1);
    EXPECT_EQ(x1, 4);
    EXPECT_EQ(y1, 5);
    // With no points the box stays inverted, x0 at the largest float and x1 at its negative, so
    // callers can't treat it as a real area.
    GEO_BoundingBox(points, 0, &x0, &y0, &x1, &y1);
    EXPECT_EQ(x0, 3.4028235e38f);
    EXPECT_EQ(x1, -3.4028235e38f);
}

TEST(GeoGrid, ParallelogramSteps)
{
    float xs1[3], ys1[3], xs2[2], ys2[2];
    // Steps are whole numbers and the remainder goes to the first ones. The side of 10.7 counts as
    // 10 = 3 * 3 + 1, giving 4, 3, 3; the side of 5 in two steps gives 3, 2.
    ASSERT_EQ(GEO_ParallelogramGrid(0, 0, 10.7f, 0, 10.7f, 5, 3, 2, xs1, ys1, xs2, ys2), 1);
    EXPECT_EQ(std::vector<float>(xs1, xs1 + 3), (std::vector<float>{4, 3, 3}));
    EXPECT_EQ(std::vector<float>(ys1, ys1 + 3), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(std::vector<float>(xs2, xs2 + 2), (std::vector<float>{0, 0}));
    EXPECT_EQ(std::vector<float>(ys2, ys2 + 2), (std::vector<float>{3, 2}));

    float untouched[3] = {7, 7, 7};
    // The three corners lie on one line, so there is no parallelogram; the next call fails on a
    // count of 0. Neither may write to its arrays.
    EXPECT_EQ(GEO_ParallelogramGrid(0, 0, 5, 5, 10, 10, 3, 2, untouched, untouched, untouched, untouched), 0);
    EXPECT_EQ(GEO_ParallelogramGrid(0, 0, 10, 0, 10, 5, 0, 2, untouched, untouched, untouched, untouched), 0);
    EXPECT_EQ(untouched[0], 7);

    // Steps add up to the whole side when it divides evenly.
    float a[4], b[4], c[5], d[5];
    ASSERT_EQ(GEO_ParallelogramGrid(0, 0, 8, 0, 8, 10, 4, 5, a, b, c, d), 1);
    EXPECT_EQ(std::vector<float>(a, a + 4), (std::vector<float>{2, 2, 2, 2}));
    EXPECT_EQ(std::vector<float>(d, d + 5), (std::vector<float>{2, 2, 2, 2, 2}));
}

TEST(GeoAnimation, EaseStepsAndSamples)
{
    float steps[5];
    GEO_EaseSteps(10, 1.25f, 0.25f, 5, steps);
    EXPECT_NEAR(steps[2], 0, 1e-5) << "the motion rests for one step halfway";
    EXPECT_NEAR(steps[0] + steps[1] + steps[2] + steps[3] + steps[4], 10, 1e-4);
    EXPECT_FLOAT_EQ(steps[0], steps[4]);
    float one;
    // A single step must cover the whole distance, whatever the easing values are.
    GEO_EaseSteps(7, 1, 1, 1, &one);
    EXPECT_EQ(one, 7);

    GeoPoint segment{10, 0};
    GeoPoint out[8];
    int count = 0;
    // A duration of 1 in steps of 0.25 gives four points. They are running positions, not steps:
    // 1.25, 3.75, 3.75 and 1.25 add up to 1.25, 5, 8.75 and 10.
    ASSERT_EQ(GEO_SamplePath(&segment, 1, 1, 0.25f, 8, out, &count), 1);
    ASSERT_EQ(count, 4);
    const float expected[] = {1.25f, 5.0f, 8.75f, 10.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(out[i].x, expected[i], 1e-4);
        EXPECT_NEAR(out[i].y, 0, 1e-4);
    }

    // The entries are vectors laid end to end, not points, so the path finishes at their sum, (8,
    // 6).
    const GeoPoint path[] = {{0, 6}, {0, 0}, {8, 0}};  // lengths 6, 0, 8
    GeoPoint samples[64];
    ASSERT_EQ(GEO_SamplePath(path, 3, 1, 0.125f, 64, samples, &count), 1);
    EXPECT_EQ(count, 8) << "the last segment with a share takes the steps left";
    EXPECT_NEAR(samples[count - 1].x, 8, 1e-3);
    EXPECT_NEAR(samples[count - 1].y, 6, 1e-3);
    const GeoPoint endsStill[] = {{0, 6}, {8, 0}, {0, 0}};  // a trailing vector of length 0
    ASSERT_EQ(GEO_SamplePath(endsStill, 3, 1, 0.125f, 64, samples, &count), 1);
    EXPECT_EQ(count, 8) << "the steps left go to the last vector that has a length";
    EXPECT_NEAR(samples[count - 1].x, 8, 1e-3);

    EXPECT_EQ(GEO_SamplePath(&segment, 1, 1, 0.25f, 3, out, &count), 0) << "more points than allowed";
    // A vector this short counts as having no length, which leaves nothing to sample.
    GeoPoint tiny{0.00001f, 0};
    EXPECT_EQ(GEO_SamplePath(&tiny, 1, 1, 0.25f, 8, out, &count), 0);
    EXPECT_EQ(GEO_SamplePath(&segment, 1, 0.1f, 0.25f, 8, out, &count), 0) << "no step fits";
    EXPECT_EQ(GEO_SamplePath(&segment, 1, 1, 0, 8, out, &count), 0);
    // The output array has room for the roughly 2000000 points requested, so its size is not what
    // makes the call fail.
    std::vector<GeoPoint> big(2000000);
    EXPECT_EQ(GEO_SamplePath(&segment, 1, 1000, 0.0005f, 2000000, big.data(), &count), 0)
        << "more steps in one segment than the working buffers hold";
}

TEST(GeoReduce, Table)
{
    // The first and last points stay. A point where the path doubles back stays too, even on the
    // same line: in the second row (20,0) is kept because the path returns to (5,0). The sign of
    // the tolerance doesn't matter, since -2 still drops (1,20), which is one unit off the line.
    struct Case {
        std::vector<GeoIntPoint> points;
        double tolerance;
        std::vector<GeoIntPoint> kept;
    } cases[] = {
        {{{0, 0}, {10, 0}, {20, 1}, {30, 0}, {40, 10}, {50, 20}}, 2, {{0, 0}, {30, 0}, {50, 20}}},
        {{{0, 0}, {10, 0}, {20, 0}, {15, 0}, {5, 0}}, 2, {{0, 0}, {20, 0}, {5, 0}}},
        {{{0, 0}, {1, 0}, {2, 0}}, 5, {{0, 0}, {2, 0}}},
        {{{0, 0}, {0, 10}, {1, 20}, {0, 30}}, -2, {{0, 0}, {0, 30}}},
        {{{0, 0}, {0, -10}, {0, -20}, {0, -5}}, 2, {{0, 0}, {0, -20}, {0, -5}}},
        // Far-apart coordinates: the squared lengths exceed 32 bits.
        {{{0, 0}, {100000, 0}, {200000, 1}, {300000, 0}}, 2, {{0, 0}, {300000, 0}}},
        {{{-2000000000, 0}, {0, 0}, {2000000000, 0}}, 2, {{-2000000000, 0}, {2000000000, 0}}},
        // Across the whole 32-bit range: squares and cross products exceed 64 bits.
        {{{INT32_MIN, INT32_MIN}, {0, 0}, {INT32_MAX, INT32_MAX}}, 2, {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}}},
        {{{INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MAX}}, 2,
         {{INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MAX}}},
    };
    for (Case& c : cases) {
        // The reduction works in place: the kept points move to the front of the array, and the
        // return value says how many are valid.
        int n = GEO_ReducePolyline(c.points.data(), static_cast<int>(c.points.size()), c.tolerance);
        ASSERT_EQ(n, static_cast<int>(c.kept.size()));
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(c.points[i].x, c.kept[i].x) << i;
            EXPECT_EQ(c.points[i].y, c.kept[i].y) << i;
        }
    }
    GeoIntPoint single{3, 4};
    EXPECT_EQ(GEO_ReducePolyline(&single, 1, 2), 1);
}

}  // namespace

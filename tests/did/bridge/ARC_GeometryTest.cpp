// Arc, ellipse and tile-array geometry between CGM parameters and canonical records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "cgmrt/CGM_Tables.h"
#include "did/bridge/ARC_Geometry.h"

namespace {

// Checks the conversion of arcs, circles, ellipses and tile arrays from file parameters to
// geometry records and back to file elements. The small builders fill the parameters, a matrix and
// a scale are applied on reading, and the resulting record is compared in sheet coordinates.
// Writing back chooses the element from the record alone: equal end points mean a whole figure,
// equal radii a circle, and a nonzero close type a closed arc. Some tests fill the record by hand
// to exercise the writing side alone.
CgmVdcValue R(double v)
{
    CgmVdcValue value{};
    value.real = v;
    return value;
}

CgmPoint RP(double x, double y) { return CgmPoint{R(x), R(y)}; }

// Fills the integer members, for calls that pass the integer VDC type; RP does the same for real
// coordinates.
CgmPoint IP(int32_t x, int32_t y)
{
    CgmPoint p{};
    p.x.integer = x;
    p.y.integer = y;
    return p;
}

// Relies on the default member values of DidMatrix being the identity. If they were all zero,
// every converted point would collapse onto the origin.
const DidMatrix kIdentity{};

// The tolerance leaves room for single-precision records. The label tells which point of a record
// failed, since several are checked in a row.
void ExpectPoint(const DidPoint& p, double x, double y, const char* what)
{
    EXPECT_NEAR(p.x, x, 1e-5) << what;
    EXPECT_NEAR(p.y, y, 1e-5) << what;
}

TEST(ArcGeometry, ThreePointArcsRunCounterClockwiseInEitherOrder)
{
    // Both orders describe the upper half of the circle round (1, 0). Going from (0, 0) over (1,
    // 1) to (2, 0) is clockwise, so that case has its ends exchanged, and both give start (2, 0)
    // and end (0, 0).
    const struct {
        CgmPoint a, b, c;
    } cases[] = {{RP(0, 0), RP(1, 1), RP(2, 0)}, {RP(2, 0), RP(1, 1), RP(0, 0)}};
    for (const auto& c : cases) {
        CgmArc3PtParams params{c.a, c.b, c.c, 0};
        ArcGeometry arc{};
        ASSERT_EQ(ARC_FromArc3Pt(&arc, &params, CGM_VDC_REAL, 0, 1, &kIdentity), ARC_DONE);
        ExpectPoint(arc.centre, 1, 0, "centre");
        EXPECT_NEAR(arc.firstRadius, 1, 1e-6);
        // Compared exactly because writing back tells a circle from an ellipse by the equality of
        // the two radii.
        EXPECT_EQ(arc.firstRadius, arc.secondRadius);
        ExpectPoint(arc.start, 2, 0, "start");
        ExpectPoint(arc.end, 0, 0, "end");
        EXPECT_EQ(arc.closeType, 0);
    }
}

TEST(ArcGeometry, NothingToDrawAnswersTwo)
{
    ArcGeometry arc{};
    // Three different points on one line have no circle through them, which counts as nothing to
    // draw rather than as a failure.
    CgmArc3PtParams collinear{RP(0, 0), RP(1, 1), RP(3, 3), 0};
    EXPECT_EQ(ARC_FromArc3Pt(&arc, &collinear, CGM_VDC_REAL, 0, 1, &kIdentity), ARC_NOTHING);
    CgmArc3PtParams same{RP(1, 1), RP(1, 1), RP(1, 1), 0};
    EXPECT_EQ(ARC_FromArc3Pt(&arc, &same, CGM_VDC_REAL, 0, 1, &kIdentity), ARC_NOTHING);
    CgmCircleParams zero{RP(10, 10), R(0)};
    EXPECT_EQ(ARC_FromCircle(&arc, &zero, CGM_VDC_REAL, 0, 1, &kIdentity), ARC_NOTHING);
    CgmArcCtrParams noRadius{RP(0, 0), RP(1, 0), RP(0, 1), R(-1), 0};
    EXPECT_EQ(ARC_FromArcCtr(&arc, &noRadius, CGM_VDC_REAL, 0, 1, &kIdentity), ARC_NOTHING);
    CgmCircleParams circle{RP(10, 10), R(5)};
    EXPECT_EQ(ARC_FromCircle(&arc, &circle, 2, 0, 1, &kIdentity), ARC_FAILED);  // no such VDC type
}

TEST(ArcGeometry, CircleStartsAndEndsRightOfTheCentre)
{
    // The radius starts empty and is set through its integer member below, because R would fill
    // the real one.
    CgmCircleParams circle{IP(10, 10), {}};
    circle.radius.integer = 5;
    ArcGeometry arc{};
    ASSERT_EQ(ARC_FromCircle(&arc, &circle, CGM_VDC_INTEGER, 0, 1, &kIdentity), ARC_DONE);
    ExpectPoint(arc.start, 15, 10, "start");
    ExpectPoint(arc.end, 15, 10, "end");
    const void* params = nullptr;
    int element = 0;
    // The third argument selects the number form of the output: 0 writes integers and 1 writes
    // reals, so the members read afterwards must match it.
    ASSERT_EQ(ARC_ToElement(&params, &element, 0, 0, 1, &arc), 0);
    EXPECT_EQ(element, CGM_ELEM_CIRCLE);
    const auto* out = static_cast<const CgmCircleParams*>(params);
    EXPECT_EQ(out->centre.x.integer, 10);
    EXPECT_EQ(out->radius.integer, 5);
}

// Geometry of no value (a real that is not a number in a broken file) is written to an integer
// file as 0, not as whatever the conversion of a NaN happens to give.
TEST(ArcGeometry, NoValueIsWrittenAsZero)
{
    ArcGeometry arc{};
    arc.centre = DidPoint{std::nanf(""), 7, 0};
    arc.firstRadius = arc.secondRadius = std::nanf("");
    // Equal ends make this a whole figure, so the radii alone decide between circle and ellipse.
    arc.start = arc.end = DidPoint{1, 0, 0};
    const void* params = nullptr;
    int element = 0;
    ASSERT_EQ(ARC_ToElement(&params, &element, 0, 0, 1, &arc), 0);
    ASSERT_EQ(element, CGM_ELEM_ELLIPSE);  // NaN radii are not equal: the ellipse form
    const auto* out = static_cast<const CgmEllipArcParams*>(params);
    EXPECT_EQ(out->centre.x.integer, 0);
    // A NaN in x does not spoil y: each coordinate is converted by itself.
    EXPECT_EQ(out->centre.y.integer, 7);
    EXPECT_EQ(out->first.x.integer, 0);
}

TEST(ArcGeometry, MetricModeScalesPointsAndLengths)
{
    CgmCircleParams circle{RP(10, 20), R(5)};
    ArcGeometry arc{};
    // Metric mode multiplies lengths as well as positions by the factor: the centre (10, 20)
    // becomes (5, 10) and the radius 5 becomes 2.5.
    ASSERT_EQ(ARC_FromCircle(&arc, &circle, CGM_VDC_REAL, ARC_SCALE_METRIC, 0.5f, &kIdentity), ARC_DONE);
    ExpectPoint(arc.centre, 5, 10, "centre");
    EXPECT_FLOAT_EQ(arc.firstRadius, 2.5f);
    // Written back with the reciprocal factor it is the file's circle again.
    const void* params = nullptr;
    int element = 0;
    ARC_ToElement(&params, &element, 1, ARC_SCALE_METRIC, 2.0f, &arc);
    const auto* out = static_cast<const CgmCircleParams*>(params);
    EXPECT_DOUBLE_EQ(out->centre.y.real, 20);
    EXPECT_DOUBLE_EQ(out->radius.real, 5);
}

TEST(ArcGeometry, EllipseAndCircleRecognition)
{
    // The vectors are conjugate half-diameters relative to the centre. In the third case (0, 2)
    // and (-4, 0) are at right angles with lengths 2 and 4, so it is an ellipse turned by a
    // quarter.
    const struct {
        double ux, uy, vx, vy;
        int element;
        double r1, r2, rotation;
    } cases[] = {{4, 0, 0, 2, CGM_ELEM_ELLIPSE, 4, 2, 0},
                 {3, 0, 0, 3, CGM_ELEM_CIRCLE, 3, 3, 0},
                 {0, 2, -4, 0, CGM_ELEM_ELLIPSE, 2, 4, M_PI / 2}};
    for (const auto& c : cases) {
        const double cx = 7, cy = -3;
        CgmEllipArcParams params{RP(cx, cy), RP(cx + c.ux, cy + c.uy), RP(cx + c.vx, cy + c.vy), {}, {}, 0};
        ArcGeometry arc{};
        ASSERT_EQ(ARC_FromEllipse(&arc, &params, CGM_VDC_REAL, 0, 1, &kIdentity), ARC_DONE);
        // Larger is compared with larger and smaller with smaller, so the loop accepts either
        // radius being stored first.
        EXPECT_NEAR(std::max(arc.firstRadius, arc.secondRadius), std::max(c.r1, c.r2), 1e-5);
        EXPECT_NEAR(std::min(arc.firstRadius, arc.secondRadius), std::min(c.r1, c.r2), 1e-5);
        // The ends must match exactly, not nearly, or the record would no longer read as a whole
        // figure.
        EXPECT_EQ(arc.start.x, arc.end.x);
        EXPECT_EQ(arc.start.y, arc.end.y);
        const void* out = nullptr;
        int element = 0;
        ARC_ToElement(&out, &element, 1, 0, 1, &arc);
        EXPECT_EQ(element, c.element) << c.ux << "," << c.uy;
    }
    // The first case exactly: first radius 4 along x, written back with the same points.
    CgmEllipArcParams params{RP(7, -3), RP(11, -3), RP(7, -1), {}, {}, 0};
    ArcGeometry arc{};
    ASSERT_EQ(ARC_FromEllipse(&arc, &params, CGM_VDC_REAL, 0, 1, &kIdentity), ARC_DONE);
    EXPECT_NEAR(arc.firstRadius, 4, 1e-6);
    EXPECT_NEAR(arc.secondRadius, 2, 1e-6);
    EXPECT_EQ(arc.rotation, 0.0f);
    const void* out = nullptr;
    int element = 0;
    ARC_ToElement(&out, &element, 1, 0, 1, &arc);
    ASSERT_EQ(element, CGM_ELEM_ELLIPSE);
    const auto* e = static_cast<const CgmEllipArcParams*>(out);
    EXPECT_NEAR(e->first.x.real, 11, 1e-5);
    EXPECT_NEAR(e->first.y.real, -3, 1e-5);
    EXPECT_NEAR(e->second.x.real, 7, 1e-5);
    EXPECT_NEAR(e->second.y.real, -1, 1e-5);
}

// An ellipse along the axes is written with its first conjugate diameter along +x and its second
// along +y whatever quarter or half turn its record holds (the only form other readers take); a
// turned one keeps its turn below a quarter.
TEST(ArcGeometry, EllipsesAreWrittenWithTheirTurnBelowAQuarter)
{
    // In the first case the radius 2 points along +y and the radius 4 along -x. Exchanging the two
    // and reversing the long one gives (4, 0) and (0, 2), the same ellipse without a turn. The
    // last case keeps only the 0.5 radians beyond the quarter.
    const struct {
        float rotation, r1, r2;
        double firstX, firstY, secondX, secondY;  // relative to the centre
    } cases[] = {{float(M_PI / 2), 2, 4, 4, 0, 0, 2},
                 {float(M_PI), 4, 2, 4, 0, 0, 2},
                 {float(-M_PI / 2), 2, 4, 4, 0, 0, 2},
                 {float(M_PI / 2 + 0.5), 2, 4, 4 * std::cos(0.5), 4 * std::sin(0.5), -2 * std::sin(0.5), 2 * std::cos(0.5)}};
    for (const auto& c : cases) {
        ArcGeometry arc{};
        arc.centre = DidPoint{7, -3, 0};
        arc.firstRadius = c.r1;
        arc.secondRadius = c.r2;
        arc.rotation = c.rotation;
        arc.start = arc.end = DidPoint{9, -3, 0};
        CgmEllipArcParams e{};
        ARC_ToEllipseParams(&e, 1, 0, 1, &arc);
        EXPECT_NEAR(e.first.x.real - 7, c.firstX, 1e-5) << c.rotation;
        EXPECT_NEAR(e.first.y.real + 3, c.firstY, 1e-5) << c.rotation;
        EXPECT_NEAR(e.second.x.real - 7, c.secondX, 1e-5) << c.rotation;
        EXPECT_NEAR(e.second.y.real + 3, c.secondY, 1e-5) << c.rotation;
    }
}

// Short arcs keep their direction vectors: integers are scaled to full length before rounding,
// and two directions that still round alike are kept apart by a unit, onward.
TEST(ArcGeometry, ShortArcVectorsKeepTheirDirections)
{
    ArcGeometry arc{};
    arc.centre = DidPoint{100, 100, 0};
    arc.firstRadius = arc.secondRadius = 40;
    // Relative to the centre the directions are (-40, 0.17) and (-40, 0.16), which would both
    // round to (-40, 0). Stretched to length 32767 their y parts become about 139 and 131.
    arc.start = DidPoint{60.0f, 100.17f, 0};
    arc.end = DidPoint{60.0f, 100.16f, 0};
    CgmArcCtrParams p{};
    ARC_ToArcCtrParams(&p, 0, 0, 1, &arc);
    EXPECT_EQ(p.start.x.integer, -32767);
    EXPECT_EQ(p.end.x.integer, -32767);
    // On the left side of the circle a counter-clockwise arc runs downward, so the end has the
    // smaller y.
    EXPECT_GT(p.start.y.integer, p.end.y.integer);  // counter-clockwise from start to end
    EXPECT_GT(p.end.y.integer, 0);
    // A few millionths of a degree: still apart after rounding.
    arc.start = DidPoint{60.0f, 100.00006f, 0};
    arc.end = DidPoint{60.0f, 100.00005f, 0};
    ARC_ToArcCtrParams(&p, 0, 0, 1, &arc);
    EXPECT_FALSE(p.start.x.integer == p.end.x.integer && p.start.y.integer == p.end.y.integer);
}

TEST(ArcGeometry, CloseTypesAndChordWriteBack)
{
    // The record's close type is the file's plus one, which leaves 0 free to mean an open arc. A
    // file value of 5 is neither of the two known types, so the arc is read as open and written as
    // a plain centre arc.
    const struct {
        int32_t cgm;
        int canonical;
        int element;
        int32_t written;
    } cases[] = {{0, 1, CGM_ELEM_ARCCTRCLOSE, 0}, {1, 2, CGM_ELEM_ARCCTRCLOSE, 1}, {5, 0, CGM_ELEM_ARCCTR, 0}};
    for (const auto& c : cases) {
        CgmArc3PtParams params{RP(0, 0), RP(1, 1), RP(2, 0), c.cgm};
        ArcGeometry arc{};
        ASSERT_EQ(ARC_FromArc3PtClose(&arc, &params, CGM_VDC_REAL, 0, 1, &kIdentity), ARC_DONE);
        EXPECT_EQ(arc.closeType, c.canonical);
        const void* out = nullptr;
        int element = 0;
        ARC_ToElement(&out, &element, 1, 0, 1, &arc);
        EXPECT_EQ(element, c.element);
        const auto* p = static_cast<const CgmArcCtrParams*>(out);
        EXPECT_NEAR(p->start.x.real, 1, 1e-5);  // start vector: (2, 0) minus the centre (1, 0)
        EXPECT_NEAR(p->end.x.real, -1, 1e-5);
        // The close type is compared just for the closed element, as an open arc has none to
        // write.
        if (element == CGM_ELEM_ARCCTRCLOSE) {
            EXPECT_EQ(p->closeType, c.written);
        }
    }
}

TEST(ArcGeometry, IntegerWritingRoundsHalvesTowardZero)
{
    ArcGeometry arc{};
    // 2.5 is exact in binary, so these are true ties: 2.5 becomes 2 and -2.5 becomes -2. The
    // radius 2.6 is no tie and rounds to the nearest, 3.
    arc.centre = DidPoint{2.5f, -2.5f, 0};
    arc.firstRadius = arc.secondRadius = 2.6f;
    arc.start = arc.end = DidPoint{5.1f, -2.5f, 0};
    const void* out = nullptr;
    int element = 0;
    ARC_ToElement(&out, &element, 0, 0, 1, &arc);
    ASSERT_EQ(element, CGM_ELEM_CIRCLE);
    const auto* p = static_cast<const CgmCircleParams*>(out);
    EXPECT_EQ(p->centre.x.integer, 2);
    EXPECT_EQ(p->centre.y.integer, -2);
    EXPECT_EQ(p->radius.integer, 3);
}

TEST(ArcGeometry, ClockwiseConjugateDiametersExchangeTheVectors)
{
    // u = (2, 0), v = (0, -1): v runs clockwise from u.
    CgmEllipArcParams params{RP(0, 0), RP(2, 0), RP(0, -1), RP(1, 0), RP(0, 1), 0};
    ArcGeometry arc{};
    ASSERT_EQ(ARC_FromEllipArc(&arc, &params, CGM_VDC_REAL, 0, 1, &kIdentity), ARC_DONE);
    ExpectPoint(arc.start, 0, 1, "start");  // the vectors were exchanged
    ExpectPoint(arc.end, 2, 0, "end");
    // Counter-clockwise diameters keep them.
    CgmEllipArcParams ccw{RP(0, 0), RP(2, 0), RP(0, 1), RP(1, 0), RP(0, 1), 1};
    ASSERT_EQ(ARC_FromEllipArcClose(&arc, &ccw, CGM_VDC_REAL, 0, 1, &kIdentity), ARC_DONE);
    ExpectPoint(arc.start, 2, 0, "start");
    ExpectPoint(arc.end, 0, 1, "end");
    EXPECT_EQ(arc.closeType, 2);
    const void* out = nullptr;
    int element = 0;
    ARC_ToElement(&out, &element, 1, 0, 1, &arc);
    // The unequal radii, separate ends and nonzero close type together select the closed
    // elliptical arc.
    EXPECT_EQ(element, CGM_ELEM_ELLIPARCCLOSE);
}

TEST(ArcGeometry, CentreArcOnAFlippedAxisKeepsTheFilesArc)
{
    // The quarter from 0 to 90 degrees of a file whose y axis runs downward on the sheet.
    const DidMatrix flip{1, 0, 0, -1, 0, 0};
    CgmArcCtrParams params{RP(0, 0), RP(1, 0), RP(0, 1), R(1), 0};
    ArcGeometry arc{};
    // The flip takes the end vector (0, 1) to (0, -1), so the file's quarter now runs clockwise
    // from (1, 0). Records run counter-clockwise, so the ends are exchanged to keep the same
    // quarter and not the other three.
    ASSERT_EQ(ARC_FromArcCtr(&arc, &params, CGM_VDC_REAL, 0, 1, &flip), ARC_DONE);
    ExpectPoint(arc.start, 0, -1, "start");
    ExpectPoint(arc.end, 1, 0, "end");
    // Without the flip the vectors stay in order.
    ASSERT_EQ(ARC_FromArcCtrClose(&arc, &params, CGM_VDC_REAL, 0, 1, &kIdentity), ARC_DONE);
    ExpectPoint(arc.start, 1, 0, "start");
    ExpectPoint(arc.end, 0, 1, "end");
    EXPECT_EQ(arc.closeType, 1);
}

TEST(ArcGeometry, EndPointsLieOnTheRotatedEllipse)
{
    ArcGeometry arc{};
    arc.centre = DidPoint{1, 1, 0};
    arc.firstRadius = 2;
    arc.secondRadius = 1;
    arc.rotation = static_cast<float>(M_PI / 2);
    // On entry start and end hold directions from the centre, not points, and their lengths are
    // ignored. The call overwrites them with points on the ellipse: (1, 1) plus 2 upward is (1,
    // 3), and (1, 1) plus 1 to the left is (0, 1).
    arc.start = DidPoint{0, 5, 0};  // along the first axis
    arc.end = DidPoint{-3, 0, 0};   // along the second axis
    ARC_EndPointsFromAngles(&arc);
    ExpectPoint(arc.start, 1, 3, "start");
    ExpectPoint(arc.end, 0, 1, "end");
}

TEST(ArcTileArray, BeginTileArrayAndBack)
{
    CgmTileArrayParams params{};
    params.colourMode = 1;
    params.position = IP(100, 200);
    params.cellPath = 0;
    params.lineProgression = 1;
    params.tilesPath = 3;
    params.tilesLine = 2;
    params.cellsPerTilePath = 64;
    params.cellsPerTileLine = 32;
    params.cellSizePath = 0.5;
    params.cellSizeLine = 0.25;
    params.offsetPath = 4;
    params.offsetLine = 6;
    params.cellsPath = 150;
    params.cellsLine = 60;
    TileArrayData tiles{};
    ASSERT_EQ(ARC_FromBegTileArray(&tiles, &params, CGM_VDC_INTEGER, 0, 1, &kIdentity), ARC_DONE);
    ASSERT_NE(tiles.tiles, nullptr);
    // Three by two tiles make six records, so index 5 is the last one; it must start without an
    // image.
    EXPECT_EQ(tiles.tiles[5].image, nullptr);
    EXPECT_EQ(tiles.originX, 100);
    EXPECT_EQ(tiles.lineDirection, 1);
    EXPECT_EQ(tiles.cellSize2, 0.25f);
    // The first corner is the position less the offsets, 100 - 4 and 200 - 6. The origin above
    // keeps the position itself, which is what writing back returns.
    ExpectPoint(tiles.corners[0], 96, 194, "P");
    ExpectPoint(tiles.corners[1], 99, 194, "P + path");
    ExpectPoint(tiles.corners[2], 96, 196, "P + line");
    ExpectPoint(tiles.corners[3], 96, 194, "P again");

    CgmTileArrayParams back{};
    ASSERT_EQ(ARC_TileArrayToParams(&back, &tiles, 1, 0, 0, 1), ARC_DONE);
    EXPECT_EQ(back.position.x.integer, 100);
    EXPECT_EQ(back.position.y.integer, 200);
    EXPECT_EQ(back.tilesPath, 3);
    EXPECT_EQ(back.cellsPerTileLine, 32);
    EXPECT_DOUBLE_EQ(back.cellSizePath, 0.5);
    EXPECT_EQ(back.offsetLine, 6);
    EXPECT_EQ(back.cellsPath, 150);
    EXPECT_EQ(ARC_TileArrayToParams(&back, &tiles, 1, 2, 0, 1), ARC_FAILED);
    // The tile records belong to the caller once the conversion succeeds, and they are released
    // with free, not delete.
    std::free(tiles.tiles);
}

TEST(ArcTileArray, MetricModeDividesCellSizesAndMultipliesPositions)
{
    CgmTileArrayParams params{};
    params.position = RP(10, 20);
    params.tilesPath = 1;
    params.tilesLine = 1;
    params.cellSizePath = 2;
    params.cellSizeLine = 4;
    TileArrayData tiles{};
    ASSERT_EQ(ARC_FromBegTileArray(&tiles, &params, CGM_VDC_REAL, ARC_SCALE_METRIC, 0.5f, &kIdentity), ARC_DONE);
    EXPECT_FLOAT_EQ(tiles.originX, 5);
    // Cell sizes go the opposite way to positions: 2 / 0.5 is 4 and 4 / 0.5 is 8, while the origin
    // is 10 * 0.5 = 5.
    EXPECT_FLOAT_EQ(tiles.cellSize1, 4);
    EXPECT_FLOAT_EQ(tiles.cellSize2, 8);
    std::free(tiles.tiles);
}

TEST(ArcTileArray, BadCountsAndTypesFail)
{
    CgmTileArrayParams params{};
    params.tilesPath = 0;
    params.tilesLine = 5;
    TileArrayData tiles{};
    EXPECT_EQ(ARC_FromBegTileArray(&tiles, &params, CGM_VDC_REAL, 0, 1, &kIdentity), ARC_FAILED);
    // The product is 2 to the power 32, which wraps to 0 in 32 bits, so the limit has to hold for
    // the full product.
    params.tilesPath = 65536;
    params.tilesLine = 65536;  // more tiles than any file can hold
    EXPECT_EQ(ARC_FromBegTileArray(&tiles, &params, CGM_VDC_REAL, 0, 1, &kIdentity), ARC_FAILED);
    // The counts are made valid again so that the VDC type 3 is the one cause left for the
    // failure.
    params.tilesPath = 1;
    params.tilesLine = 1;
    EXPECT_EQ(ARC_FromBegTileArray(&tiles, &params, 3, 0, 1, &kIdentity), ARC_FAILED);
    // None of the failed calls leaves an allocation behind, so there is nothing to free here.
    EXPECT_EQ(tiles.tiles, nullptr);
}

}  // namespace

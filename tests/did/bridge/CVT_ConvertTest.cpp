// Conversions of CGM element data into primitive records and back, one table per element family.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "did/bridge/CVT_Convert.h"
#include "did/draw/DID_Device.h"
#include "did/draw/DID_TextLayout.h"
#include "did/draw/FNT_Font.h"

namespace {

// Runs table-driven checks on the converters between CGM parameter structures and the drawing
// records, in both directions. VDC type 0 selects the integer member of a coordinate and type 1
// the real one; on the way in the matrix is applied before the scale, and the scale counts only
// when its flag is set. The tests tell two refusals apart: CVT_DEGENERATE for input with nothing
// to draw, such as a negative count, and CVT_FAILED for null arguments or an unknown VDC type.
// Arrays and strings that a converter allocates are released here with DID_Free. The text bundle
// tests also need a FontCache, which must outlive the font entries they compare.
CgmPoint IntPoint(int x, int y) {
    CgmPoint p;
    std::memset(&p, 0, sizeof p);
    p.x.integer = x;
    p.y.integer = y;
    return p;
}

// Fills only the real members, so these points are meant for calls with VDC type 1.
CgmPoint RealPoint(double x, double y) {
    CgmPoint p;
    p.x.real = x;
    p.y.real = y;
    return p;
}

TEST(CvtPoints, ThroughMatrixScaleAndIncrements) {
    const CgmPoint ints[] = {IntPoint(0, 0), IntPoint(1, 0), IntPoint(0, 1)};
    const CgmPoint reals[] = {RealPoint(0.5, -2.0), RealPoint(1.0, 1.0)};
    // Only a, e and f are set; the expected y' = y - 1 relies on the other coefficients of a new
    // matrix being those of the identity.
    DidMatrix shift;   // x' = 2x + 3, y' = y - 1, then scaled by 0.5
    shift.a = 2.0f; shift.e = 3.0f; shift.f = -1.0f;
    // In the incremental row each point is added to the one before, so (1, 0) followed by (0, 1)
    // ends at (1, 1). In the scaled row (0.5, -2) goes through the matrix to (4, -3) and is then
    // halved to (2, -1.5); scaling first would give a different x, because the shift by 3 would
    // not be halved.
    struct Case {
        const char* name; const CgmPoint* points; int count, incremental, vdc, scaleFlag; float scale;
        const DidMatrix* matrix; std::vector<std::pair<float, float>> expected;
    } cases[] = {
        {"identity", ints, 3, 0, 0, 0, 0.0f, nullptr, {{0, 0}, {1, 0}, {0, 1}}},
        {"incremental", ints, 3, 1, 0, 0, 0.0f, nullptr, {{0, 0}, {1, 0}, {1, 1}}},
        {"real, matrix, scale", reals, 2, 0, 1, 1, 0.5f, &shift, {{2.0f, -1.5f}, {2.5f, 0.0f}}},
        {"scale ignored without the flag", reals, 2, 0, 1, 0, 0.5f, &shift, {{4.0f, -3.0f}, {5.0f, 0.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DidPoint> out(size_t(c.count));
        ASSERT_EQ(CVT_VdcPoints2Points(out.data(), c.points, c.count, c.incremental, c.vdc, c.scaleFlag, c.scale,
                                       c.matrix), CVT_OK);
        for (size_t k = 0; k < out.size(); ++k) {
            EXPECT_FLOAT_EQ(out[k].x, c.expected[k].first);
            EXPECT_FLOAT_EQ(out[k].y, c.expected[k].second);
            EXPECT_EQ(out[k].flag, 0);
        }
    }
    DidPoint out[3];
    // The caller supplies the output array here, so nothing has to be freed after either refusal.
    EXPECT_EQ(CVT_VdcPoints2Points(out, ints, -1, 0, 0, 0, 1.0f, nullptr), CVT_DEGENERATE);
    EXPECT_EQ(CVT_VdcPoints2Points(out, ints, 3, 0, 2, 0, 1.0f, nullptr), CVT_FAILED);
}

TEST(CvtPoints, RecordsOfEachKind) {
    const CgmPoint pts[] = {IntPoint(1, 2), IntPoint(3, 4), IntPoint(5, 6)};
    const CgmPointList list{3, 0, pts};
    // The three converters share one signature and differ in the kind they store, so one loop
    // covers them all.
    struct Case { int (*convert)(PolylineData*, int, const CgmPointList*, int, int, float, const DidMatrix*); int kind; }
        cases[] = {{CVT_Polyline2PointList, 0}, {CVT_DisjointPolyline2PointList, 1}, {CVT_Polygon2PointList, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        PolylineData record{};
        ASSERT_EQ(c.convert(&record, 0, &list, 0, 0, 1.0f, nullptr), CVT_OK);
        EXPECT_EQ(record.kind, c.kind);
        EXPECT_EQ(record.count, 3);
        EXPECT_EQ(record.edgeFlags, nullptr);
        EXPECT_FLOAT_EQ(record.points[2].y, 6.0f);
        DID_Free(record.points, __FILE__, __LINE__);
        const CgmPointList negative{-1, 0, pts};
        EXPECT_EQ(c.convert(&record, 0, &negative, 0, 0, 1.0f, nullptr), CVT_DEGENERATE);
        EXPECT_EQ(c.convert(nullptr, 0, &list, 0, 0, 1.0f, nullptr), CVT_FAILED);
    }

    PolygonData polygon{};
    ASSERT_EQ(CVT_Polygon2ClosedPointList(&polygon, 0, &list, 0, 0, 1.0f, nullptr), CVT_OK);
    EXPECT_EQ(polygon.sides, 3);
    // Three points give four vertices: the first, (1, 2), is repeated at index 3 while sides stays
    // 3. The array is therefore one longer than sides, and code that walks it has to keep the two
    // apart.
    EXPECT_FLOAT_EQ(polygon.vertices[3].x, 1.0f);
    EXPECT_FLOAT_EQ(polygon.vertices[3].y, 2.0f);
    CgmPointList written{};
    ASSERT_EQ(CVT_PolygonObject2VdcPoints(&written, 0, 0, 1.0f, &polygon), CVT_OK);
    EXPECT_EQ(written.count, 3);   // without the closing copy
    EXPECT_EQ(written.points[2].x.integer, 5);
    // The list exposes its points as const although the converter allocated them for the caller,
    // hence the cast before freeing.
    DID_Free(const_cast<CgmPoint*>(written.points), __FILE__, __LINE__);
    DID_Free(polygon.vertices, __FILE__, __LINE__);
    const CgmPointList empty{0, 0, pts};
    EXPECT_EQ(CVT_Polygon2ClosedPointList(&polygon, 0, &empty, 0, 0, 1.0f, nullptr), CVT_DEGENERATE);

    PolymarkerData markers{};
    ASSERT_EQ(CVT_Polymarker2PointList(&markers, 1, &list, 0, 0, 1.0f, nullptr), CVT_OK);
    EXPECT_EQ(markers.count, 3);
    EXPECT_FLOAT_EQ(markers.points[2].x, 9.0f);   // incremental: 1 + 3 + 5
    // The record already holds absolute positions, so the list is written as non-incremental and
    // the last y is the sum 2 + 4 + 6 = 12.
    ASSERT_EQ(CVT_Polymarker2VdcPoints(&written, 1, 0, 1.0f, &markers), CVT_OK);
    EXPECT_DOUBLE_EQ(written.points[2].y.real, 12.0);
    EXPECT_EQ(written.incremental, 0);
    DID_Free(const_cast<CgmPoint*>(written.points), __FILE__, __LINE__);
    DID_Free(markers.points, __FILE__, __LINE__);
}

TEST(CvtPoints, RectangleBecomesAClosedPolygon) {
    // The outline starts at the second corner b and runs (b.x, a.y), a, (a.x, b.y) and back to b.
    // With a = (0, 0) and b = (10, 5) that is (10, 5), (10, 0), (0, 0), (0, 5), (10, 5). Swapping
    // the corners moves the starting point. A box without width or without height is degenerate.
    struct Case { CgmPoint a, b; int answer; std::vector<std::pair<float, float>> expected; } cases[] = {
        {IntPoint(0, 0), IntPoint(10, 5), CVT_OK, {{10, 5}, {10, 0}, {0, 0}, {0, 5}, {10, 5}}},
        {IntPoint(10, 5), IntPoint(0, 0), CVT_OK, {{0, 0}, {0, 5}, {10, 5}, {10, 0}, {0, 0}}},
        {IntPoint(0, 0), IntPoint(0, 5), CVT_DEGENERATE, {}},
        {IntPoint(0, 5), IntPoint(7, 5), CVT_DEGENERATE, {}},
    };
    for (const Case& c : cases) {
        PolylineData record{};
        ASSERT_EQ(CVT_Rect2Polygon(&record, &c.a, &c.b, 0, 0, 1.0f, nullptr), c.answer);
        if (c.answer != CVT_OK) {
            // A degenerate rectangle leaves no array behind, so this branch has nothing to free.
            EXPECT_EQ(record.points, nullptr);
            continue;
        }
        EXPECT_EQ(record.kind, 2);
        ASSERT_EQ(record.count, 5);
        for (int k = 0; k < 5; ++k) {
            EXPECT_FLOAT_EQ(record.points[k].x, c.expected[size_t(k)].first);
            EXPECT_FLOAT_EQ(record.points[k].y, c.expected[size_t(k)].second);
        }
        DID_Free(record.points, __FILE__, __LINE__);
    }
}

TEST(CvtPoints, IntegerVdcRoundsHalvesTowardZero) {
    // The halves 1.5, 2.5 and -1.5 go to 1, 2 and -1, while -2.6 is past the half and goes to -3.
    // The third point lies outside the 32-bit range on both sides.
    const DidPoint in[] = {{1.5f, 2.5f, 0}, {-1.5f, -2.6f, 0}, {3e10f, -3e10f, 0}};
    CgmPoint out[3];
    ASSERT_EQ(CVT_Points2VdcPoints(out, 0, 0, 1.0f, 3, in), CVT_OK);
    EXPECT_EQ(out[0].x.integer, 1);
    EXPECT_EQ(out[0].y.integer, 2);
    EXPECT_EQ(out[1].x.integer, -1);
    EXPECT_EQ(out[1].y.integer, -3);
    EXPECT_EQ(out[2].x.integer, INT32_MAX);   // held in range, never wrapped
    EXPECT_EQ(out[2].y.integer, INT32_MIN);
    ASSERT_EQ(CVT_Points2VdcPoints(out, 1, 1, 2.0f, 2, in), CVT_OK);
    // Real output is scaled but not rounded. The expected value starts from the float -2.6f, since
    // the double -2.6 is a slightly different number.
    EXPECT_DOUBLE_EQ(out[1].y.real, double(-2.6f) * 2.0);
    EXPECT_EQ(CVT_Points2VdcPoints(out, 0, 0, 1.0f, -1, in), CVT_DEGENERATE);
    EXPECT_EQ(CVT_Points2VdcPoints(out, 3, 0, 1.0f, 1, in), CVT_FAILED);
}

TEST(CvtPoints, PolygonSetEdgeFlagsBothWays) {
    // CGM 0..3 become 1..4 (anything else 2); writing maps 1..4 back (anything else 0).
    const int cgm[] = {0, 1, 2, 3, 9};
    const int internal[] = {1, 2, 3, 4, 2};
    CgmPolygonSetVertex vertices[5];
    for (int k = 0; k < 5; ++k) {
        vertices[k].point = IntPoint(k, k);
        vertices[k].edgeFlag = cgm[k];
    }
    const CgmPolygonSetList list{5, 0, vertices};
    PolylineData record{};
    ASSERT_EQ(CVT_PolygonSet2PointList(&record, 0, &list, 0, 0, 1.0f, nullptr), CVT_OK);
    EXPECT_EQ(record.kind, 3);
    ASSERT_NE(record.edgeFlags, nullptr);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(record.edgeFlags[k], internal[k]);
    CgmPolygonSetList written{};
    ASSERT_EQ(CVT_PolygonSet2VdcPoints(&written, 0, 0, 1.0f, &record), CVT_OK);
    // The round trip is not the identity for unknown flags: 9 was read as 2 and is written as 1.
    const int back[] = {0, 1, 2, 3, 1};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(written.vertices[k].edgeFlag, back[k]);
    EXPECT_EQ(written.vertices[4].point.x.integer, 4);
    // Both values lie outside 1..4, one below and one above, to reach the fallback when writing.
    int32_t odd[] = {0, 7};
    CgmPolygonSetVertex two[2];
    ASSERT_EQ(CVT_FlaggedPoints2VdcPoints(two, 0, 0, 1.0f, 2, record.points, odd), CVT_OK);
    EXPECT_EQ(two[0].edgeFlag, 0);
    EXPECT_EQ(two[1].edgeFlag, 0);
    // VDC type 4 is refused even though the count is valid; the next call has a valid type and a
    // negative count instead.
    EXPECT_EQ(CVT_VdcPolygonSet2Points(record.points, record.edgeFlags, 0, vertices, 5, 4, 0, 1.0f, nullptr),
              CVT_FAILED);
    EXPECT_EQ(CVT_VdcPolygonSet2Points(record.points, record.edgeFlags, 0, vertices, -2, 0, 0, 1.0f, nullptr),
              CVT_DEGENERATE);
    DID_Free(const_cast<CgmPolygonSetVertex*>(written.vertices), __FILE__, __LINE__);
    // Points and edge flags are two separate allocations in the record, so both need their own
    // release.
    DID_Free(record.points, __FILE__, __LINE__);
    DID_Free(record.edgeFlags, __FILE__, __LINE__);
}

TEST(CvtPoints, WrittenListsOfRecords) {
    // With the factor 10, scaling has to come before rounding: 0.4 becomes 4 and -2.5 becomes -25.
    // Rounding first would give 0 and -20.
    DidPoint points[] = {{0.4f, 0.6f, 0}, {2.5f, -2.5f, 0}};
    PolylineData line{};
    line.count = 2;
    // The record borrows a local array, so only the written lists are freed in this test.
    line.points = points;
    struct Case { int (*convert)(CgmPointList*, int, int, float, const PolylineData*); } cases[] = {
        {CVT_Polyline2VdcPoints}, {CVT_DisjointPolyline2VdcPoints}, {CVT_Polygon2VdcPoints}};
    for (const Case& c : cases) {
        CgmPointList out{};
        ASSERT_EQ(c.convert(&out, 0, 1, 10.0f, &line), CVT_OK);
        EXPECT_EQ(out.count, 2);
        EXPECT_EQ(out.incremental, 0);
        EXPECT_EQ(out.points[0].x.integer, 4);
        EXPECT_EQ(out.points[0].y.integer, 6);
        EXPECT_EQ(out.points[1].y.integer, -25);
        DID_Free(const_cast<CgmPoint*>(out.points), __FILE__, __LINE__);
        EXPECT_EQ(c.convert(nullptr, 0, 0, 1.0f, &line), CVT_FAILED);
        EXPECT_EQ(c.convert(&out, 0, 0, 1.0f, nullptr), CVT_FAILED);
    }
}

TEST(CvtScalar, WidthsByWidthModeAndVdcType) {
    struct Case { float value; int vdc, mode, scaleFlag; float scale; int isReal; double real; int integer; } cases[] = {
        {2.5f, 0, 0, 0, 1.0f, 0, 0.0, 2},      // absolute, integer: rounded, halves toward zero
        {2.6f, 0, 0, 1, 10.0f, 0, 0.0, 26},    // scaled by the factor first
        {2.5f, 1, 0, 1, 2.0f, 1, 5.0, 0},      // absolute, real
        {2.5f, 1, 1, 1, 2.0f, 1, 2.5, 0},      // a scale factor: a real, never scaled
        {2.5f, 0, 1, 1, 2.0f, 1, 2.5, 0},
        {-2.9f, 7, 0, 0, 1.0f, 7, 0.0, -2},    // another type: truncated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CgmWidthParams out{};
        ASSERT_EQ(CVT_Scalar2Vdc(&out, c.value, c.vdc, c.mode, c.scaleFlag, c.scale), CVT_OK);
        EXPECT_EQ(out.mode, c.mode);
        // In mode 0 the VDC type is passed through as isReal, even the 7 of the last row; in mode
        // 1 it is 1 whatever the VDC type. It decides which member of value may be read.
        EXPECT_EQ(out.isReal, c.isReal);
        if (c.isReal == 1) EXPECT_NEAR(out.value.real, c.real, 1e-6);
        else EXPECT_EQ(out.value.integer, c.integer);
    }
}

// The up and base vectors have lengths 3 and 4 on purpose, so that a test can see them reduced to
// length 1. Tests change single fields of this bundle to build their cases.
TextAttributes Bundle() {
    TextAttributes a{};
    a.characterHeight = 2.0f;
    a.upX = 0.0f; a.upY = 3.0f;
    a.baseX = 4.0f; a.baseY = 0.0f;
    a.expansionFactor = 1.0f;
    a.characterSpacing = 0.5f;
    a.horizontalAlignment = 1;
    a.verticalAlignment = 4;
    return a;
}

TEST(CvtText, TextAndRestrictedTextRecords) {
    CgmTextParams text{IntPoint(3, 4), 1, "Hello"};
    DidMatrix m;
    m.e = 1.0f;
    TextData record{};
    ASSERT_EQ(CVT_Text2TextData(&record, &text, 0, 1, 2.0f, &m), CVT_OK);
    EXPECT_STREQ(record.string, "Hello");
    // The record gets its own copy of the string, which is why it is freed below while the literal
    // in text is not.
    EXPECT_NE(record.string, text.text);
    // The matrix moves x from 3 to 4 and leaves y at 4, then the factor 2 makes both 8.
    EXPECT_FLOAT_EQ(record.position.x, 8.0f);
    EXPECT_FLOAT_EQ(record.position.y, 8.0f);
    DID_Free(record.string, __FILE__, __LINE__);
    EXPECT_EQ(CVT_Text2TextData(&record, &text, 5, 0, 1.0f, nullptr), CVT_FAILED);
    EXPECT_EQ(CVT_Text2TextData(&record, nullptr, 0, 0, 1.0f, nullptr), CVT_FAILED);

    CgmRestrTextParams restricted{};
    restricted.width.real = 30.0;
    restricted.height.real = 5.0;
    restricted.position = RealPoint(1.0, 2.0);
    restricted.text = "Box";
    float w = -1, h = -1;
    TextData boxed{};
    ASSERT_EQ(CVT_RestrictedText2TextData(&boxed, &restricted, 1, 1, 2.0f, &m, &w, &h), CVT_OK);
    // A width of 30 gives 60; had the shift of 1 been applied to it as well, it would be 62. The
    // position does take the shift: (1 + 1) * 2 = 4.
    EXPECT_FLOAT_EQ(w, 60.0f);   // scaled, not moved by the matrix
    EXPECT_FLOAT_EQ(h, 10.0f);
    EXPECT_FLOAT_EQ(boxed.position.x, 4.0f);
    EXPECT_STREQ(boxed.string, "Box");
    DID_Free(boxed.string, __FILE__, __LINE__);
    EXPECT_EQ(CVT_RestrictedText2TextData(&boxed, &restricted, 3, 0, 1.0f, nullptr, &w, &h), CVT_FAILED);
    // A failed call overwrites the 60 and 10 left by the previous one, so a caller never picks up
    // an old box size.
    EXPECT_FLOAT_EQ(w, 0.0f);
    EXPECT_FLOAT_EQ(h, 0.0f);
}

TEST(CvtText, RestrictedTextFromARecordCarriesItsBox) {
    TextData record{};
    record.string = const_cast<char*>("AB");
    record.position.x = 1.25f;
    record.position.y = -3.5f;
    record.attributes = Bundle();
    // This record does not pass through CVT_TextAttr2TextGeometry, so the unit vectors and the
    // advance which that call would work out are filled in by hand.
    record.attributes.upY = 1.0f; record.attributes.baseX = 1.0f;
    record.attributes.xAdvance = 1.0f;
    float boxHeight = 0, boxWidth = 0;
    ASSERT_EQ(DID_TextBoxSize(&record, &boxHeight, &boxWidth), DID_OK);
    CgmRestrTextParams out{};
    ASSERT_EQ(CVT_TextData2RestrictedText(&out, 1, 1, 2.0f, &record), CVT_OK);
    // The box is measured independently with DID_TextBoxSize, and the writer must arrive at the
    // same size times the factor 2.
    EXPECT_DOUBLE_EQ(out.height.real, double(boxHeight) * 2.0);
    EXPECT_DOUBLE_EQ(out.width.real, double(boxWidth) * 2.0);
    EXPECT_DOUBLE_EQ(out.position.y.real, -7.0);
    EXPECT_EQ(out.finalFlag, 1);
    EXPECT_STREQ(out.text, "AB");
    DID_Free(const_cast<char*>(out.text), __FILE__, __LINE__);
    ASSERT_EQ(CVT_TextData2RestrictedText(&out, 0, 0, 1.0f, &record), CVT_OK);
    EXPECT_EQ(out.position.x.integer, 1);
    // Text positions follow the same rounding as points: -3.5 is a half and goes toward zero, to
    // -3.
    EXPECT_EQ(out.position.y.integer, -3);
    DID_Free(const_cast<char*>(out.text), __FILE__, __LINE__);
    EXPECT_EQ(CVT_TextData2RestrictedText(&out, 2, 0, 1.0f, &record), CVT_FAILED);
    record.string = nullptr;
    // A record without a string is still converted; the result has a null text rather than an
    // error.
    ASSERT_EQ(CVT_TextData2RestrictedText(&out, 1, 0, 1.0f, &record), CVT_OK);
    EXPECT_EQ(out.text, nullptr);
}

TEST(CvtTextBundle, ResolvesVectorsAdvancesAndAlignments) {
    // The advance is 1 plus the spacing 0.5, placed on x or y and signed by the path; path 7
    // behaves like path 0. An alignment of 0 takes its default from the path: horizontal 1, 3, 2
    // and 2 for paths 0 to 3. Horizontal 4 becomes 2 and vertical 6 becomes 1. Other values are
    // kept, even the unknown 9. The combined code follows from the resolved pair, so 3 and 2 give
    // 6.
    struct Case { int path, h, v; float xAdvance, yAdvance; int hOut, vOut, code; } cases[] = {
        {0, 0, 0, 1.5f, 0.0f, 1, 4, 2},
        {1, 0, 0, -1.5f, 0.0f, 3, 4, 8},
        {2, 4, 6, 0.0f, -1.5f, 2, 1, 3},
        {3, 0, 0, 0.0f, 1.5f, 2, 4, 5},
        {7, 2, 3, 1.5f, 0.0f, 2, 3, 4},
        {0, 3, 2, 1.5f, 0.0f, 3, 2, 6},
        {0, 1, 5, 1.5f, 0.0f, 1, 5, 2},
        {0, 9, 1, 1.5f, 0.0f, 9, 1, 2},
    };
    FontCache* cache = FNT_NewCache();
    for (const Case& c : cases) {
        // Packs the three inputs into one number for the failure message; path 2 with alignments 4
        // and 6 shows as 246.
        SCOPED_TRACE(c.path * 100 + c.h * 10 + c.v);
        TextAttributes a = Bundle();
        a.textPath = c.path;
        a.horizontalAlignment = c.h;
        a.verticalAlignment = c.v;
        ASSERT_EQ(CVT_TextAttr2TextGeometry(&a, nullptr, cache, 0, 0.0f, 0.0f), CVT_OK);
        EXPECT_FLOAT_EQ(a.upY, 1.0f);
        EXPECT_FLOAT_EQ(a.baseX, 1.0f);
        EXPECT_FLOAT_EQ(a.xAdvance, c.xAdvance);
        EXPECT_FLOAT_EQ(a.yAdvance, c.yAdvance);
        EXPECT_EQ(a.horizontalAlignment, c.hOut);
        EXPECT_EQ(a.verticalAlignment, c.vOut);
        EXPECT_EQ(a.alignmentCode, c.code);
        EXPECT_EQ(a.word18, 1);
        EXPECT_EQ(a.word19, 0);
        EXPECT_NE(a.fontEntry, nullptr);
    }
    FNT_FreeCache(cache);
}

TEST(CvtTextBundle, DegenerateVectorsAndHeights) {
    FontCache* cache = FNT_NewCache();
    // Each row makes a single value tiny and keeps the rest usable. None of them is exactly zero,
    // so a plain comparison with zero would miss them. The last row shows that restricted text has
    // its box height checked as well.
    struct Case { float upY, baseX, height; int restricted; float boxHeight; } cases[] = {
        {0.0004f, 1.0f, 1.0f, 0, 0.0f},
        {1.0f, 0.0004f, 1.0f, 0, 0.0f},
        {1.0f, 1.0f, 0.0001f, 0, 0.0f},
        {1.0f, 1.0f, 1.0f, 1, 0.0001f},
    };
    for (const Case& c : cases) {
        TextAttributes a = Bundle();
        a.upY = c.upY;
        a.baseX = c.baseX;
        a.characterHeight = c.height;
        EXPECT_EQ(CVT_TextAttr2TextGeometry(&a, nullptr, cache, c.restricted, 10.0f, c.boxHeight), CVT_DEGENERATE);
    }
    TextAttributes a = Bundle();
    // A missing cache is a failed call, not degenerate input, although the bundle itself is
    // usable.
    EXPECT_EQ(CVT_TextAttr2TextGeometry(&a, nullptr, nullptr, 0, 0.0f, 0.0f), CVT_FAILED);   // no registry
    FNT_FreeCache(cache);
}

TEST(CvtTextBundle, FontNamesFromTheFontTable) {
    struct Case { const char* name; const char* after; const char* fileBase; int number; const char* alternate; } cases[] = {
        {"Century Bold", "Century Bold", "font18", 18, nullptr},
        {"CENTURY BOLD", "Century Bold", "font18", 18, nullptr},   // a display name spelled differently
        {"swiss_italic", "Swiss Italic", "font27", 27, nullptr},   // an identifier
        {"Helvetica", "Helvetica", "font25", 25, "SWISS"},         // unknown: kept, the Swiss row
    };
    FontCache* cache = FNT_NewCache();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextAttributes a = Bundle();
        // The name has to be a DID_StrDup copy: the conversion can replace it with the table's
        // spelling, and whichever string is left in the bundle is freed below.
        a.fontName = DID_StrDup(c.name);
        ASSERT_EQ(CVT_TextAttr2TextGeometry(&a, nullptr, cache, 0, 0.0f, 0.0f), CVT_OK);
        EXPECT_STREQ(a.fontName, c.after);
        ASSERT_NE(a.fontEntry, nullptr);
        EXPECT_STREQ(a.fontEntry->keyName, c.after);
        EXPECT_STREQ(a.fontEntry->fileBase, c.fileBase);
        EXPECT_EQ(a.fontEntry->callerValue, c.number);
        if (c.alternate) EXPECT_STREQ(a.fontEntry->alternateName, c.alternate);
        else EXPECT_EQ(a.fontEntry->alternateName, nullptr);
        // The same name again finds the same entry.
        TextAttributes again = Bundle();
        // Starts again from the original spelling, not the corrected one, so the lookup has to
        // resolve the name a second time before it can reach the same entry.
        again.fontName = DID_StrDup(c.name);
        ASSERT_EQ(CVT_TextAttr2TextGeometry(&again, nullptr, cache, 0, 0.0f, 0.0f), CVT_OK);
        EXPECT_EQ(again.fontEntry, a.fontEntry);
        DID_Free(a.fontName, __FILE__, __LINE__);
        DID_Free(again.fontName, __FILE__, __LINE__);
    }
    FNT_FreeCache(cache);
}

int CountEntries(FontCache* cache) {
    int count = 0;
    // The lambda captures nothing, so the counter is reached through the data pointer. The comma
    // expression first adds one and then returns 1 to the walker.
    FNT_WalkEntries(cache, [](FontEntry*, void* data) { return ++*static_cast<int*>(data), 1; }, &count);
    return count;
}

TEST(CvtTextBundle, BundlesWithoutAFontNameShareOneEntry) {
    FontCache* cache = FNT_NewCache();
    FontEntry* first = nullptr;
    // Repeating the conversion shows that the entry is reused; if each nameless bundle added its
    // own, the count below would be 3 instead of 1.
    for (int i = 0; i < 3; ++i) {
        TextAttributes a = Bundle();
        ASSERT_EQ(CVT_TextAttr2TextGeometry(&a, nullptr, cache, 0, 0.0f, 0.0f), CVT_OK);
        EXPECT_EQ(a.fontName, nullptr);   // the bundle keeps having no name
        ASSERT_NE(a.fontEntry, nullptr);
        if (!first) first = a.fontEntry;
        EXPECT_EQ(a.fontEntry, first);
    }
    // Without a name the conversion falls back to the Swiss row but records that only in the
    // entry, which is why fontName can stay null.
    EXPECT_STREQ(first->keyName, "Swiss");
    EXPECT_STREQ(first->fileBase, "font25");
    EXPECT_EQ(CountEntries(cache), 1);
    // A text named after the Swiss row finds the same entry.
    TextAttributes named = Bundle();
    named.fontName = DID_StrDup("Swiss");
    ASSERT_EQ(CVT_TextAttr2TextGeometry(&named, nullptr, cache, 0, 0.0f, 0.0f), CVT_OK);
    EXPECT_EQ(named.fontEntry, first);
    DID_Free(named.fontName, __FILE__, __LINE__);
    FNT_FreeCache(cache);
}

TEST(CvtTextBundle, RestrictedTextFillsItsBox) {
    FontCache* cache = FNT_NewCache();
    TextAttributes a = Bundle();
    a.fontName = DID_StrDup("Swiss");   // the built-in font, size factor 0.28
    TextData record{};
    record.string = const_cast<char*>("Box");
    // The record supplies the string that has to fit the box of width 12 and height 2.56.
    ASSERT_EQ(CVT_TextAttr2TextGeometry(&a, &record, cache, 1, 12.0f, 2.56f), CVT_OK);
    // Restricted text drops the bundle's spacing of 0.5, so the advance is 1 instead of 1.5.
    EXPECT_FLOAT_EQ(a.characterSpacing, 0.0f);
    EXPECT_FLOAT_EQ(a.xAdvance, 1.0f);
    // The box height covers the character height plus the size factor: 2.56 / (1 + 0.28) = 2.
    EXPECT_FLOAT_EQ(a.characterHeight, 2.56f / 1.28f);
    // The resolved attributes go into the record before measuring, so that the width reflects the
    // new expansion and spacing.
    record.attributes = a;
    float width = 0.0f;
    ASSERT_EQ(DID_TextWidth(&record, &a, &width), DID_OK);
    EXPECT_NEAR(width, 12.0f, 1e-4f);   // the expansion makes the text as wide as the box
    DID_Free(a.fontName, __FILE__, __LINE__);
    FNT_FreeCache(cache);
}

}  // namespace

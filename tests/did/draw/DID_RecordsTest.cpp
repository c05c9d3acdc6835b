// Primitive records: copies and frees under masks, extents, alignment codes, regular polygons
// and callout anchors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "did/draw/DID_Device.h"
#include "did/draw/DID_Records.h"

namespace {

// Leaves the third member at 0; the tests here compare only x and y.
DidPoint P(float x, float y) { return DidPoint{x, y, 0}; }

// No constructor runs, so the tests count on zeroed memory from DID_Alloc: records such as the
// cell array source set only some members and are then copied and freed, and an unset pointer must
// read as null. Records passed to a free call whose last argument is 1 have to come from here,
// since that call gives back the record itself and not only what it points to.
template <typename T>
T* NewRecord()
{
    return static_cast<T*>(DID_Alloc(sizeof(T), __FILE__, __LINE__));
}

// IMG_Create answers 0 on success, unlike the DID_ calls, which answer 1. EXPECT is used because
// the ASSERT macros of gtest need a function returning void.
RasterImage* NewRgbImage(uint32_t w, uint32_t h)
{
    RasterImage* image = nullptr;
    const AttrPair pairs[1] = {{IMG_ATTR_ALLOCATE, 1}};
    EXPECT_EQ(IMG_Create(&image, &IMG_FormatRgb, w, h, pairs, 1), 0);
    return image;
}

TEST(DidRecords, SquareVerticesAndTriangleLowestSide)
{
    PolygonData square{};
    square.sides = 4;
    // The radius runs from the centre to a vertex, so the square root of 2 puts the corners at
    // plus and minus 1. The points go counter-clockwise from the lower left, and a last one
    // repeats the first to close the outline, so the array needs sides + 1 elements.
    square.radius = std::sqrt(2.0f);
    DidPoint v[5];
    ASSERT_EQ(DID_RegularPolygonPoints(v, &square), 1);
    const float expected[5][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(v[i].x, expected[i][0], 1e-5f) << i;
        EXPECT_NEAR(v[i].y, expected[i][1], 1e-5f) << i;
    }
    PolygonData triangle{};
    triangle.sides = 3;
    triangle.radius = 1;
    triangle.centre = P(5, 5);
    DidPoint t[4];
    ASSERT_EQ(DID_RegularPolygonPoints(t, &triangle), 1);
    // Both shapes start at 270 - 180 / sides degrees: 225 for the square and 210 for the triangle.
    // The second vertex is at 330 degrees, so both ends of the lowest side have y = 5 - 0.5 = 4.5.
    EXPECT_NEAR(t[0].x, 5 + std::cos(210 * M_PI / 180), 1e-5);
    EXPECT_NEAR(t[0].y, 5 + std::sin(210 * M_PI / 180), 1e-5);
    EXPECT_NEAR(t[0].y, t[1].y, 1e-5f);  // the lowest side is horizontal
    EXPECT_EQ(DID_RegularPolygonPoints(nullptr, &triangle), 0);
    EXPECT_EQ(DID_RegularPolygonPoints(t, nullptr), 0);
}

TEST(DidRecords, RotatedPolygonTurnsAboutItsCentre)
{
    PolygonData square{};
    square.sides = 4;
    square.radius = std::sqrt(2.0f);
    // The rotation is in radians and is added to the start angle: 225 + 45 = 270 degrees, straight
    // below the centre. The centre has to be added after the turn; otherwise (10, 0) itself would
    // swing round the origin to about (7.07, 7.07).
    square.rotation = static_cast<float>(M_PI / 4);
    square.centre = P(10, 0);
    DidPoint v[5];
    ASSERT_EQ(DID_RegularPolygonPoints(v, &square), 1);
    EXPECT_NEAR(v[0].x, 10.0f, 1e-5f);
    EXPECT_NEAR(v[0].y, -std::sqrt(2.0f), 1e-5f);
}

TEST(DidRecords, SplitTextAlignment)
{
    // Each row is code, horizontal, vertical. For codes 0 to 8 the horizontal part is code / 3 + 1
    // and the vertical part is 2 * (code % 3) + 1, so 7 gives 2 + 1 = 3 and 2 * 1 + 1 = 3. Codes
    // outside the range, here 9 and -1, get the same pair as code 2.
    const int cases[][3] = {{0, 1, 1}, {1, 1, 3}, {2, 1, 5}, {4, 2, 3}, {7, 3, 3}, {8, 3, 5}, {9, 1, 5}, {-1, 1, 5}};
    for (const auto& c : cases) {
        int h = 0, v = 0;
        DID_SplitTextAlignment(c[0], &h, &v);
        EXPECT_EQ(h, c[1]) << c[0];
        EXPECT_EQ(v, c[2]) << c[0];
    }
}

TEST(DidRecords, CalloutTextAnchor)
{
    DidPair anchor;
    int code = -1;
    // The anchor lies beyond the second point, at the given distance along the line from the
    // first. The unit direction is (0.7071, 0.7071), and 2 times that adds the square root of 2 to
    // each coordinate. The code starts at -1 so that a call that fails to write it shows.
    ASSERT_EQ(DID_CalloutTextAnchor(DidPair{0, 0}, DidPair{1, 1}, 2, &anchor, &code), 1);
    EXPECT_NEAR(anchor.x, 1 + std::sqrt(2.0), 1e-5);
    EXPECT_NEAR(anchor.y, 1 + std::sqrt(2.0), 1e-5);
    EXPECT_EQ(code, 2);
    const struct {
        float x, y;
        int code;
    } cases[] = {{-1, -1, 6}, {1, -1, 0}, {-1, 1, 8}, {1, 0, 2}, {0, -1, 0}};
    // The signs of the direction pick the code: 0 or 2 for x not negative, 6 or 8 for x negative,
    // with the larger of the two when y is not negative. Zero counts as positive, so (1, 0) gives
    // 2 and (0, -1) gives 0.
    for (const auto& c : cases) {
        DID_CalloutTextAnchor(DidPair{0, 0}, DidPair{c.x, c.y}, 1, &anchor, &code);
        EXPECT_EQ(code, c.code) << c.x << "," << c.y;
    }
    // Coincident end points: no direction, no division by zero.
    DID_CalloutTextAnchor(DidPair{3, 4}, DidPair{3, 4}, 5, &anchor, &code);
    // The distance 5 has no direction to act along, so the anchor stays on the end point. Code 2
    // follows from zero counting as positive on both axes.
    EXPECT_EQ(anchor.x, 3.0f);
    EXPECT_EQ(anchor.y, 4.0f);
    EXPECT_EQ(code, 2);
}

// The dot reaches 1 percent of the absolute coordinate on each axis: 0.1 for x = 10 and 0.2 for y
// = 20. Taking the absolute value keeps x1 below x2 for negative points. When x is 0 both axes
// fall back to 0.0001, so y = 5 gives 4.9999 to 5.0001 and not 4.95 to 5.05.
TEST(DidRecords, DotMarkerBoxes)
{
    const struct {
        float x, y, x1, y1, x2, y2;
    } cases[] = {{10, 20, 9.9f, 19.8f, 10.1f, 20.2f},
                 {-10, -20, -10.1f, -20.2f, -9.9f, -19.8f},
                 {0, 5, -0.0001f, 4.9999f, 0.0001f, 5.0001f}};
    for (const auto& c : cases) {
        DidPoint point = P(c.x, c.y);
        PolymarkerData m{};
        m.count = 1;
        m.points = &point;
        m.marker.markerType = 1;
        ASSERT_EQ(DID_PolymarkerExtent(&m, 1.0f), 1);
        EXPECT_NEAR(m.extent.x1, c.x1, 1e-5f);
        EXPECT_NEAR(m.extent.y1, c.y1, 1e-5f);
        EXPECT_NEAR(m.extent.x2, c.x2, 1e-5f);
        EXPECT_NEAR(m.extent.y2, c.y2, 1e-5f);
    }
}

TEST(DidRecords, ScaledMarkersUseTheSizeFactor)
{
    DidPoint points[2] = {P(0, 0), P(10, 5)};
    PolymarkerData m{};
    m.count = 2;
    m.points = points;
    m.marker.markerType = 2;
    m.marker.markerSize = 4;
    m.marker.sizeMode = 1;
    ASSERT_EQ(DID_PolymarkerExtent(&m, 100.0f), 1);  // h = 2, reach 2 x 100 x 0.01 = 2
    EXPECT_FLOAT_EQ(m.extent.x1, -2);
    EXPECT_FLOAT_EQ(m.extent.y2, 7);
    // In mode 0 the reach is half the size, 4 / 2 = 2, whatever the factor; the union test below
    // gets half the size with factor 1 too. The right edge is therefore 10 + 2 = 12.
    m.marker.sizeMode = 0;
    ASSERT_EQ(DID_PolymarkerExtent(&m, 100.0f), 1);
    EXPECT_FLOAT_EQ(m.extent.x2, 12);
}

// The extent of markers other than the dot is the union of every marker's own box, to the bit:
// also where rounding swallows the reach and where a point has no value.
TEST(DidRecords, MarkerExtentIsTheUnionOfTheMarkersBoxes)
{
    // This is 2 to the power 24, where neighbouring floats are 2 apart upwards and 1 apart
    // downwards. A reach of 0.15 added or subtracted there rounds back to the same number.
    const float far = 16777216.0f;
    // The last list mixes both signs of zero, which compare equal but differ in their bits, so it
    // pins down which of two equal values is kept.
    const std::vector<std::vector<DidPoint>> lists = {
        {P(3, -1), P(-7.25f, 4), P(0.1f, 0.2f)},
        {P(far, -far), P(far + 2, 1e-30f), P(-far, far - 2)},  // the reach lost to rounding
        {P(NAN, 1), P(2, NAN), P(-3, 4)},                       // points of no value
        {P(-0.0f, 0.0f), P(0.0f, -0.0f)},
    };
    for (const auto& points : lists) {
        for (const float size : {0.0f, 0.3f, 5.0f}) {
            PolymarkerData m{};
            m.count = int32_t(points.size());
            m.points = const_cast<DidPoint*>(points.data());
            m.marker.markerType = 3;
            m.marker.markerSize = size;
            ASSERT_EQ(DID_PolymarkerExtent(&m, 1.0f), 1);
            const float reach = size / 2.0f;
            DidRect box{};
            for (size_t i = 0; i < points.size(); ++i) {
                const DidRect b{points[i].x - reach, points[i].y - reach, points[i].x + reach, points[i].y + reach};
                // The first box starts the union. Starting from the zeroed box would pull the
                // origin into the extent of points that lie away from it.
                if (i == 0) {
                    box = b;
                    continue;
                }
                // The argument order matters. std::min and std::max return their first argument
                // when the comparison is false, so a NaN from the first point stays in the box, a
                // NaN from a later point is passed over, and of two equal zeros the earlier one is
                // kept.
                box = DidRect{std::min(box.x1, b.x1), std::min(box.y1, b.y1), std::max(box.x2, b.x2),
                              std::max(box.y2, b.y2)};
            }
            // Comparing bytes lets a NaN match the same NaN and tells -0 from 0; comparing with ==
            // would do the opposite in both cases.
            EXPECT_EQ(std::memcmp(&m.extent, &box, sizeof box), 0) << points[0].x << " size " << size;
        }
    }
}

TEST(DidRecords, PolylineExtentIsWidenedByHalfTheLine)
{
    DidPoint points[3] = {P(0, 0), P(10, -5), P(4, 8)};
    PolylineData line{};
    line.count = 3;
    line.points = points;
    // Half the width, 1, is added on every side: x from 0..10 becomes -1..11 and y from -5..8
    // becomes -6..9.
    line.line.lineWidth = 2;
    ASSERT_EQ(DID_PolylineExtent(&line), 1);
    EXPECT_FLOAT_EQ(line.extent.x1, -1);
    EXPECT_FLOAT_EQ(line.extent.y1, -6);
    EXPECT_FLOAT_EQ(line.extent.x2, 11);
    EXPECT_FLOAT_EQ(line.extent.y2, 9);
    EXPECT_EQ(DID_PolylineExtent(nullptr), 0);
}

TEST(DidRecords, BoundingBoxOfNoneOneAndMany)
{
    DidPair lo, hi;
    // With a count of 0 the null array is accepted and both corners are set to zero, so the caller
    // never reads uninitialized pairs. A single point becomes both corners.
    DID_PointsBoundingBox(0, nullptr, &lo, &hi);
    EXPECT_EQ(lo.x, 0.0f);
    EXPECT_EQ(hi.y, 0.0f);
    DidPoint one = P(3, 4);
    DID_PointsBoundingBox(1, &one, &lo, &hi);
    EXPECT_EQ(lo.x, 3.0f);
    EXPECT_EQ(hi.y, 4.0f);
}

TEST(DidRecords, PolylineCopyTakesOnlyMaskedFields)
{
    DidPoint points[2] = {P(1, 2), P(3, 4)};
    int32_t flags[2] = {2, 4};
    ColorEntry red{"red", 255, 0, 0};
    PolylineData source{};
    source.kind = 3;
    source.count = 2;
    source.points = points;
    source.edgeFlags = flags;
    source.extent = DidRect{1, 2, 3, 4};
    // The entry lives on the stack and the copy will point at it too, so freeing the copy must
    // leave colour entries alone.
    source.line.lineColor = &red;
    source.line.lineWidth = 5;
    source.fill.interiorStyle = 2;
    source.group = 7;

    PolylineData* copy = NewRecord<PolylineData>();
    // The mask selects groups of fields. These three bits bring over the kind, points, edge flags,
    // line colour and group, while groups not asked for keep the zeros of the fresh record.
    ASSERT_EQ(DID_CopyPolyline(copy, &source, 0x1 | 0x2 | 0x100), 1);
    EXPECT_EQ(copy->kind, 3);
    // The source arrays are on the stack, so the copy must own separate ones before it goes to
    // DID_FreePolyline.
    ASSERT_NE(copy->points, points);  // duplicated
    EXPECT_EQ(copy->points[1].x, 3.0f);
    EXPECT_EQ(copy->edgeFlags[1], 4);
    EXPECT_EQ(copy->line.lineColor, &red);  // colour entries are shared
    EXPECT_EQ(copy->fill.interiorStyle, 0);  // fill not asked for
    EXPECT_EQ(copy->extent.x2, 0.0f);        // extent not asked for
    EXPECT_EQ(copy->group, 7);
    EXPECT_EQ(DID_FreePolyline(copy, 1), 1);
}

TEST(DidRecords, PolygonCopyGeneratesMissingVertices)
{
    PolygonData source{};
    source.sides = 4;
    source.radius = std::sqrt(2.0f);
    PolygonData* copy = NewRecord<PolygonData>();
    // The source has a radius and a number of sides but a null vertex pointer, so the copy
    // computes the outline itself. The order is that of DID_RegularPolygonPoints: vertex 2 is the
    // upper right corner (1, 1).
    ASSERT_EQ(DID_CopyPolygon(copy, &source, 0x1), 1);
    ASSERT_NE(copy->vertices, nullptr);
    EXPECT_NEAR(copy->vertices[2].x, 1.0f, 1e-5f);
    EXPECT_EQ(DID_PolygonExtent(copy), 1);
    EXPECT_NEAR(copy->extent.x1, -1.0f, 1e-5f);
    EXPECT_EQ(DID_FreePolygon(copy, 1), 1);
    EXPECT_EQ(DID_CopyPolygon(nullptr, &source, 0x1), 0);
    EXPECT_EQ(DID_FreePolygon(nullptr, 1), 0);
}

TEST(DidRecords, TextCopyDuplicatesStringAndFontAndSplitsTheCode)
{
    char font[] = "swiss";
    char text[] = "hello";
    TextData source{};
    source.string = text;
    source.position = P(1, 1);
    source.attributes.fontName = font;
    // Code 7 splits into 3 and 3. The source leaves both separate alignment fields at 0, so the
    // values found in the copy can only come from splitting the code during the copy.
    source.attributes.alignmentCode = 7;
    source.attributes.characterHeight = 3;
    TextData* copy = NewRecord<TextData>();
    ASSERT_EQ(DID_CopyText(copy, &source, 0x1 | 0x10), 1);
    EXPECT_STREQ(copy->string, "hello");
    // The string and the font name are stack arrays in the source. The copy needs its own, because
    // DID_FreeText releases what the record holds.
    EXPECT_NE(copy->string, text);
    EXPECT_STREQ(copy->attributes.fontName, "swiss");
    EXPECT_NE(copy->attributes.fontName, font);
    EXPECT_EQ(copy->attributes.horizontalAlignment, 3);
    EXPECT_EQ(copy->attributes.verticalAlignment, 3);
    EXPECT_EQ(copy->attributes.characterHeight, 3.0f);
    EXPECT_EQ(DID_FreeText(copy, 1), 1);
}

TEST(DidRecords, CalloutCopyAndFree)
{
    DidPoint leader[2] = {P(0, 0), P(5, 5)};
    char text[] = "note", second[] = "hidden";
    CalloutData source{};
    source.count = 2;
    source.points = leader;
    source.string = text;
    source.secondText = second;
    source.callout.arrowSize = 2;
    CalloutData* copy = NewRecord<CalloutData>();
    // Both strings and the leader points belong to the stack, so each must be duplicated before
    // the copy is freed as a whole.
    ASSERT_EQ(DID_CopyCallout(copy, &source, 0x1 | 0x40), 1);
    EXPECT_STREQ(copy->secondText, "hidden");
    EXPECT_EQ(copy->points[1].y, 5.0f);
    EXPECT_EQ(copy->callout.arrowSize, 2.0f);
    EXPECT_EQ(DID_FreeCallout(copy, 1), 1);
}

TEST(DidRecords, SymbolCopyDuplicatesTheNameAndBothFreesAreSafe)
{
    SymbolInstanceData* source = NewRecord<SymbolInstanceData>();
    // The name is allocated because DID_FreeSymbolInstance later releases it from this record as
    // well; a literal could not be freed.
    source->name = DID_StrDup("valve");
    source->geometry[1] = 9;
    source->reference = 42;
    SymbolInstanceData* copy = NewRecord<SymbolInstanceData>();
    ASSERT_EQ(DID_CopySymbolInstance(copy, source, 0x1 | 0x200), 1);
    EXPECT_NE(copy->name, source->name);
    EXPECT_STREQ(copy->name, "valve");
    EXPECT_EQ(copy->geometry[1], 9);
    EXPECT_EQ(copy->reference, 42);
    copy->extent = DidRect{1, 2, 3, 4};
    // The call succeeds and leaves the extent as it was set, so the caller has to supply the box.
    EXPECT_EQ(DID_SymbolInstanceExtent(copy), 1);
    EXPECT_EQ(copy->extent.x2, 3.0f);
    // Both records are freed, source first. A name shared between them would be released twice
    // here.
    EXPECT_EQ(DID_FreeSymbolInstance(source, 1), 1);
    EXPECT_EQ(DID_FreeSymbolInstance(copy, 1), 1);
    EXPECT_EQ(DID_CopySymbolInstance(nullptr, copy, 0x1), 0);
}

TEST(DidRecords, CellArrayCopyKeepsSharedImagesShared)
{
    CellArrayData* source = NewRecord<CellArrayData>();
    source->image = NewRgbImage(4, 2);
    // All three pointers name one image. The copy has to clone it once and point all three at the
    // clone, and the free has to notice the repeats, or the image would be destroyed three times.
    source->deviceImage = source->image;
    source->scaledImage = source->image;
    source->nx = 4;
    source->ny = 2;
    // Only a recognizable value to compare; it is not dereferenced. The copy must come out with
    // null here, so the caller's argument does not travel with the record.
    source->callbackArgument = reinterpret_cast<void*>(0x1234);
    source->colorList = static_cast<DidColorTriple*>(DID_Alloc(sizeof(DidColorTriple) * 2, __FILE__, __LINE__));
    source->colorCount = 2;
    source->colorList[1] = DidColorTriple{1, 2, 3};

    CellArrayData* copy = NewRecord<CellArrayData>();
    ASSERT_EQ(DID_CopyCellArray(copy, source, 0x1), 1);
    ASSERT_NE(copy->image, nullptr);
    EXPECT_NE(copy->image, source->image);
    EXPECT_EQ(copy->deviceImage, copy->image);
    EXPECT_EQ(copy->scaledImage, copy->image);
    EXPECT_EQ(copy->callbackArgument, nullptr);
    EXPECT_EQ(copy->colorList[1].blue, 3);
    EXPECT_EQ(copy->nx, 4);
    EXPECT_EQ(DID_FreeCellArray(copy, 1), 1);
    EXPECT_EQ(DID_FreeCellArray(source, 1), 1);  // each image destroyed once (sanitizer build)
}

TEST(DidRecords, CellArrayExtentIsTheBoxOfItsCorners)
{
    CellArrayData cells{};
    cells.p = P(0, 0);
    cells.q = P(10, 5);
    cells.r = P(10, 1);
    cells.s = P(0, 4);
    // The corners are given in no sorted order, so the box has to look at each of them: the
    // largest x is 10 and the largest y is 5.
    ASSERT_EQ(DID_CellArrayExtent(&cells), 1);
    EXPECT_EQ(cells.extent.x2, 10.0f);
    EXPECT_EQ(cells.extent.y2, 5.0f);
}

TEST(DidRecords, TileArrayCopyMakesFreshTiles)
{
    TileArrayData* source = NewRecord<TileArrayData>();
    source->tilesPath = 2;
    source->tilesLine = 1;
    // The array holds tilesPath * tilesLine = 2 * 1 tiles. The second one keeps a null image and
    // null data, which both the copy and the frees must accept.
    source->tiles = static_cast<TileRecord*>(DID_Alloc(sizeof(TileRecord) * 2, __FILE__, __LINE__));
    source->tiles[0].image = NewRgbImage(2, 2);
    source->tiles[0].flags = DID_TILE_BITONAL;
    source->tiles[0].t6Length = 3;
    source->tiles[0].t6Data = static_cast<uint8_t*>(DID_Alloc(3, __FILE__, __LINE__));
    // The last of the three bytes is set and later checked, so a copy that stops short would show.
    source->tiles[0].t6Data[2] = 0x5A;
    source->tiles[0].cellData = DID_Alloc(92, __FILE__, __LINE__);  // what a driver cached
    source->tiles[1].compressionType = 2;

    TileArrayData* copy = NewRecord<TileArrayData>();
    ASSERT_EQ(DID_CopyTileArray(copy, source, 0x1), 1);
    ASSERT_NE(copy->tiles, nullptr);
    EXPECT_NE(copy->tiles[0].image, source->tiles[0].image);
    // The bitonal flag and the driver's cached data stay with the source. If the cache pointer
    // were copied, freeing both arrays would release the same block twice.
    EXPECT_EQ(copy->tiles[0].flags & DID_TILE_BITONAL, 0);
    EXPECT_EQ(copy->tiles[0].t6Data[2], 0x5A);
    EXPECT_EQ(copy->tiles[0].cellData, nullptr);
    EXPECT_EQ(copy->tiles[1].compressionType, 2);
    EXPECT_EQ(DID_FreeTileArray(copy, 1), 1);
    EXPECT_EQ(DID_FreeTileArray(source, 1), 1);  // also releases the driver's cached data
}

TEST(DidRecords, TileArrayExtentFollowsPathAndLine)
{
    TileArrayData t{};
    t.originX = 10;
    t.originY = 20;
    t.tilesPath = 2;
    t.tilesLine = 3;
    t.cellsPerTilePath = 4;
    t.cellsPerTileLine = 2;
    t.cellSize1 = 1;
    // W is 2 * 4 - 1 = 7 and H is 3 * 2 - 1 = 5, cells along the path and across it, less one
    // cell.
    t.cellSize2 = 1;  // W = 7, H = 5
    const struct {
        int path, line;
        DidRect e;
    } cases[] = {{0, 0, {10, 15, 17, 20}},  {0, 90, {10, 20, 17, 25}},  {90, 0, {10, 20, 15, 27}},
                 {180, 90, {3, 15, 10, 20}}, {270, 0, {5, 13, 10, 20}}};
    for (const auto& c : cases) {
        t.cellPath = c.path;
        t.lineDirection = c.line;
        ASSERT_EQ(DID_TileArrayExtent(&t), 1);
        EXPECT_EQ(t.extent.x1, c.e.x1) << c.path << "/" << c.line;
        EXPECT_EQ(t.extent.y1, c.e.y1) << c.path << "/" << c.line;
        EXPECT_EQ(t.extent.x2, c.e.x2) << c.path << "/" << c.line;
        EXPECT_EQ(t.extent.y2, c.e.y2) << c.path << "/" << c.line;
    }
    t.cellPath = 1;  // any other path keeps the extent
    ASSERT_EQ(DID_TileArrayExtent(&t), 1);
    // The 5 is left over from the last table row, path 270. Both calls here still answer 1, so
    // success does not mean that the extent was recomputed.
    EXPECT_EQ(t.extent.x1, 5.0f);
    t.cellPath = 0;
    t.cellSize1 = 0;  // no division by zero
    ASSERT_EQ(DID_TileArrayExtent(&t), 1);
    EXPECT_EQ(t.extent.x1, 5.0f);
}

TEST(DidRecords, TileArrayExtentOfHugeCountsDoesNotOverflow)
{
    TileArrayData t{};
    t.tilesPath = 2;
    t.tilesLine = 1;
    // Twice this is 2684354560, which would wrap to -1610612736 in a signed 32-bit integer.
    t.cellsPerTilePath = 0x50000000;  // 2 x this overflows a 32-bit product
    t.cellsPerTileLine = 1;
    t.cellSize1 = 1;
    t.cellSize2 = 1;
    ASSERT_EQ(DID_TileArrayExtent(&t), 1);
    EXPECT_FLOAT_EQ(t.extent.x2, 2.0f * 0x50000000 - 1.0f);
}

TEST(DidRecords, TextBundleCopyReplacesTheOwnFontName)
{
    // The sanitized build reports the old name as a leak if the copy only overwrote it.
    TextAttributes* own = NewRecord<TextAttributes>();
    own->fontName = DID_StrDup("roman");
    TextAttributes source{};
    // The name is a literal and only lent to the source, so the source bundle must not be passed
    // to a free with the name's bit.
    source.fontName = const_cast<char*>("swiss");
    ASSERT_EQ(DID_CopyTextAttributes(own, &source, 0x1), 1);
    EXPECT_STREQ(own->fontName, "swiss");
    // A bundle copied by value shares the source's name: it gets its own and the source keeps its.
    TextAttributes byValue = *own;
    // Both name pointers are equal on entry. Releasing the target's old name, as was right for
    // "roman", would here destroy the name that own still uses.
    ASSERT_EQ(DID_CopyTextAttributes(&byValue, own, 0x1), 1);
    EXPECT_NE(byValue.fontName, own->fontName);
    EXPECT_STREQ(own->fontName, "swiss");
    // The last argument is 0 because the bundle is a local variable: its name is released but not
    // the bundle itself.
    DID_FreeTextAttributes(&byValue, 0x1, 0);
    // Onto itself nothing changes.
    ASSERT_EQ(DID_CopyTextAttributes(own, own, 0x1), 1);
    // Releasing the old name before duplicating the new one would read freed memory in this case.
    EXPECT_STREQ(own->fontName, "swiss");
    DID_FreeTextAttributes(own, 0x1, 1);
}

TEST(DidRecords, TextBundleFreeReleasesTheFontName)
{
    // A bundle the caller holds: only the name's bit releases the name, which is then forgotten,
    // and the rest of the bundle stays as it was.
    TextAttributes own{};
    own.fontName = DID_StrDup("roman");
    own.characterHeight = 2.5f;
    DID_FreeTextAttributes(&own, 0x2, 0);
    EXPECT_STREQ(own.fontName, "roman");
    DID_FreeTextAttributes(&own, 0x1, 0);
    // The pointer is set to null after the release, which is what lets the second call below do
    // nothing.
    EXPECT_EQ(own.fontName, nullptr);
    EXPECT_FLOAT_EQ(own.characterHeight, 2.5f);
    DID_FreeTextAttributes(&own, 0x1, 0);  // twice: nothing is left to release
    EXPECT_EQ(own.fontName, nullptr);
    // A record of its own goes with its name: the sanitizer build sees neither left behind.
    TextAttributes* bundle = NewRecord<TextAttributes>();
    bundle->fontName = DID_StrDup("roman");
    DID_FreeTextAttributes(bundle, 0x1, 1);
    LineAttributes* line = NewRecord<LineAttributes>();
    DID_FreeLineAttributes(line, 0x3F, 1);
}

}  // namespace

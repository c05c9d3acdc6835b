// The kernel's attribute and descriptor handlers and its primitive builder: colours and the
// colour cache, the colour table, widths, text values, tints, group membership, the objects
// built from primitives, cell arrays and tile arrays (a Group 4 tile coded by libtiff).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "ZLK_TestSupport.h"
#include "../../support/CCITT_Fixtures.h"
#include "did/draw/DID_ColorTable.h"
#include "toolkit/kernel/ZLK_Handlers.h"
#include "image/IMG_Image.h"

using namespace zlk_test;

namespace {

using AttributesTest = Kernel;

// The expected colours fit a wrap over slots 1 to 63 with index 0 kept apart: (index - 1) % 63 + 1
// sends 64 and 127 to slot 1, which is black, and 66 to slot 3, which is green, while 63 keeps its
// own slot.
TEST_F(AttributesTest, ColourIndexesMapToCacheSlots)
{
    // The order matters: the cache is reset from the picture descriptor, so the descriptor has to
    // exist first, and the conversions below need the cache.
    ASSERT_EQ(ZLK_NewPictureDescriptor(sheet_), 1);
    ASSERT_EQ(ZLK_ResetColorCache(sheet_, sheet_->pictureDescriptor), 1);
    struct Case {
        int32_t index;
        int r, g, b;
    } cases[] = {{63, 255, 255, 0}, {64, 0, 0, 0}, {127, 0, 0, 0}, {0, 255, 255, 255}, {2, 255, 0, 0}, {66, 0, 255, 0}};
    for (const Case& c : cases) {
        ColorEntry* e = nullptr;
        const CgmColour colour = Index(c.index);
        ASSERT_EQ(ZLK_ConvertColor(sheet_, &e, &colour), 1) << c.index;
        EXPECT_TRUE(DID_CompareColorRGB(e, c.r, c.g, c.b)) << c.index;
    }
    // Once the cache is freed, a conversion has to fail and leave the caller's pointer null, so
    // code that converts colours must run between the reset and the free.
    ZLK_FreeColorCache();
    ColorEntry* e = nullptr;
    const CgmColour colour = Index(1);
    EXPECT_EQ(ZLK_ConvertColor(sheet_, &e, &colour), 0);  // no cache: no colour
    EXPECT_EQ(e, nullptr);
}

// Ten entries starting at 60 run past a table of 64. Entries 60 to 63 are stored, the other six
// are dropped with one message on stderr, and the load still succeeds.
TEST_F(AttributesTest, ColourTableOverflowIsReportedAndClipped)
{
    for (int encoding : {B, T}) {
        const std::string path = Drawing("ct.cgm", encoding, [] {
            std::vector<int32_t> colours;
            // Red counts up from 10, so each entry shows which input it came from: entry 63 is the
            // fourth one, i = 3, and has red 13.
            for (int i = 0; i < 10; ++i) colours.insert(colours.end(), {10 + i, 20, 30});
            const CgmColourTable table{60, 10, colours.data()};
            // Each writer returns zero when it succeeds, so the || chain goes on to the next
            // element and stops at the first failure. The other drawings here are written the same
            // way.
            return CGMW_ColrTable(&table) || Colour(CGM_ELEM_LINECOLR, Index(63)) || Line({P(0, 0), P(1, 1)});
        });
        ZI_Sheet* sheet = NewSheet();
        // Capturing has to start before the load, because the message is printed while the table
        // element is handled.
        testing::internal::CaptureStderr();
        ASSERT_EQ(Load(path, sheet), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "[ZLK_ColorTable] *** startindex 60 + number 10 beyond table size 64\n");
        const PictureDescriptor* d = sheet->pictureDescriptor;
        EXPECT_EQ(d->colorTable[60].red, 10);
        EXPECT_EQ(d->colorTable[63].red, 13);
        // A line drawn with index 63 gets the new colour, so the clipped table also reaches the
        // colours that objects use, not just the descriptor.
        EXPECT_TRUE(DID_CompareColorRGB(sheet->objects.first->data.polyline.line.lineColor, 13, 20, 30));
    }
}

// Direct colours are mapped linearly from the declared extent to 0..255, cut down to a whole
// number and clamped. For example 32768 * 255 / 65535 is 127.50, which gives 127, and with the
// extent 1000..2020 the value 5000 gives 255 and 0 gives 0.
TEST_F(AttributesTest, ColourValueExtentScalesDirectColours)
{
    struct Case {
        int32_t lo, hi, value;
        int expected;
    } cases[] = {{0, 65535, 32768, 127}, {0, 65535, 65535, 255}, {10, 265, 10, 0}, {1000, 2020, 2020, 255},
                 {1000, 2020, 5000, 255}, {1000, 2020, 0, 0}};
    for (const Case& c : cases) {
        // The callback writes the whole metafile itself, from Begin to End, because the precision
        // and the value extent have to stand before the picture starts.
        const std::string path = Write("cv.cgm", B, [&] {
            const int32_t lo[3] = {c.lo, c.lo, c.lo};
            const int32_t hi[3] = {c.hi, c.hi, c.hi};
            // The 16-bit colour precision comes first, so that extents and components up to 65535
            // fit in the binary encoding.
            return Begin() || CGMW_IntegerElement(CGM_ELEM_COLRPREC, 16) || CGMW_ColrValueExt(lo, hi) ||
                   Picture("p", [] { return CGMW_ModeElement(CGM_ELEM_COLRMODE, 1); }) ||
                   Colour(CGM_ELEM_LINECOLR, Rgb(c.value, c.value, c.value)) || Line({P(0, 0), P(1, 1)}) ||
                   EndPicture() || End();
        });
        ZI_Sheet* sheet = NewSheet();
        ASSERT_EQ(Load(path, sheet), 0);
        const ColorEntry* e = sheet->objects.first->data.polyline.line.lineColor;
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->red, c.expected) << c.lo << " " << c.hi << " " << c.value;
    }
}

// Mode 0 is an absolute width and mode 1 a scale factor. An absolute width is multiplied by the
// metric scale, so 0.5 with a scale of 2.0 gives 1.0, but a scale factor of 3.0 stays 3.0. A
// factor of zero becomes 1.0 for lines and edges and stays 0.0 for markers.
TEST_F(AttributesTest, WidthsFollowTheirModes)
{
    struct Case {
        int element;
        int mode;
        int vdcReal;
        double value;
        // Zero means that no scale mode element is written at all.
        double metric;
        float expected;
    } cases[] = {
        {CGM_ELEM_LINEWIDTH, 1, 0, 0.0, 0, 1.0f},   {CGM_ELEM_MARKERSIZE, 1, 0, 0.0, 0, 0.0f},
        {CGM_ELEM_LINEWIDTH, 0, 1, 0.5, 0, 0.5f},   {CGM_ELEM_LINEWIDTH, 0, 1, 0.5, 2.0, 1.0f},
        {CGM_ELEM_EDGEWIDTH, 1, 0, 0.0, 0, 1.0f},   {CGM_ELEM_EDGEWIDTH, 1, 1, 3.0, 2.0, 3.0f},
    };
    for (const Case& c : cases) {
        const std::string path = Write("wd.cgm", T, [&] {
            // Line, marker and edge sizes each have a mode element of their own, and it has to
            // match the width element under test or the mode would be set for another attribute.
            const int modeElement = c.element == CGM_ELEM_LINEWIDTH    ? CGM_ELEM_LINEWIDTHMODE
                                    : c.element == CGM_ELEM_MARKERSIZE ? CGM_ELEM_MARKERSIZEMODE
                                                                       : CGM_ELEM_EDGEWIDTHMODE;
            // The VDC type is written ahead of the picture because it decides whether the absolute
            // widths inside are coded as reals or integers.
            return Begin() || CGMW_VdcType(c.vdcReal) || Picture("p", [&]() -> int {
                       return (c.metric > 0 && CGMW_ScaleMode(1, c.metric)) || CGMW_ModeElement(modeElement, c.mode);
                   }) ||
                   Width(c.element, c.mode, c.mode == 1 ? 1 : c.vdcReal,
                         c.mode == 1 || c.vdcReal ? R(c.value) : I(int32_t(c.value))) ||
                   EndPicture() || End();
        });
        ZI_Sheet* sheet = NewSheet();
        ASSERT_EQ(Load(path, sheet), 0);
        const PictureDescriptor* d = sheet->pictureDescriptor;
        // Each kind of width lands in its own descriptor field, so the field is chosen by the same
        // element code that wrote it.
        const float got = c.element == CGM_ELEM_LINEWIDTH    ? d->lineWidth
                          : c.element == CGM_ELEM_MARKERSIZE ? d->markerSize
                                                             : d->edgeWidth;
        EXPECT_FLOAT_EQ(got, c.expected) << c.element << " mode " << c.mode;
    }
}

// The descriptor numbers these values differently from the file. Text path, interior style and
// text precision are stored one higher (2 becomes 3, 3 becomes 4, 0 becomes 1), the font index one
// lower (1 becomes 0), and edge visibility unchanged. The interior styles in the other tests
// follow the same shift: solid 1 is stored as 2, pattern 2 as 3.
TEST_F(AttributesTest, TextPathFontIndexAndInteriorStyleAreMapped)
{
    const std::string path = Drawing("tx.cgm", B, [] {
        return CGMW_TextPath(2) || CGMW_IntegerElement(CGM_ELEM_TEXTFONTINDEX, 1) || CGMW_IntStyle(3) ||
               CGMW_TextPrec(0) || CGMW_OnOffElement(CGM_ELEM_EDGEVIS, 1);
    });
    ASSERT_EQ(Load(path), 0);
    const PictureDescriptor* d = sheet_->pictureDescriptor;
    EXPECT_EQ(d->textPath, 3);
    EXPECT_EQ(d->textFontIndex, 0);
    EXPECT_EQ(d->interiorStyle, 4);
    EXPECT_EQ(d->textPrecision, 1);
    EXPECT_EQ(d->edgeVisibility, 1);
}

// The factor is the share of the original colour that is kept, and the rest goes towards white.
// Black at 0.5 gives 255 * 0.5 = 127.5, cut to 127, and red at 0.4 keeps 255 in red while green
// and blue rise to 255 * 0.6 = 153.
TEST(Tint, LightensGreysAndDesaturatesColours)
{
    int r = 0, g = 0, b = 0;
    ASSERT_EQ(ZLK_TintColor(&r, &g, &b, 0, 0, 0, 0.5f), 1);
    EXPECT_EQ(r, 127);
    EXPECT_EQ(g, 127);
    EXPECT_EQ(b, 127);
    ASSERT_EQ(ZLK_TintColor(&r, &g, &b, 255, 0, 0, 0.4f), 1);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 153);
    EXPECT_EQ(b, 153);
    // Factors outside 0 to 1 are refused with a zero return, on either side of the range.
    EXPECT_EQ(ZLK_TintColor(&r, &g, &b, 1, 2, 3, 1.5f), 0);
    EXPECT_EQ(ZLK_TintColor(&r, &g, &b, 1, 2, 3, -0.1f), 0);
}

// ESCAPE 500 turns a pattern index into a tint of the fill colour; malformed escapes are ignored.
TEST_F(AttributesTest, TintEscapeFillsPatternPolygonsSolid)
{
    // The text is a pattern index, a colon and a percentage. "3:50" applies to the pattern used
    // below and yields solid style 2 with black lightened to 127. The other texts name another
    // index, exceed 100 percent, lack the colon or are not numbers, and leave the stored pattern
    // style 3.
    struct Case {
        const char* escape;
        int style;
        // A value of -1 means that the fill colour is not checked for this case.
        int grey;
    } cases[] = {{"3:50", 2, 127}, {"0:40", 3, -1}, {"3:140", 3, -1}, {"3", 3, -1}, {"x:y", 3, -1}};
    for (const Case& c : cases) {
        const std::string path = Drawing("tint.cgm", T, [&] {
            // Fill colour 1 is black and the polygon uses pattern index 3, so a tint only shows
            // when the escape names index 3.
            return ApplData(CGM_ELEM_ESCAPE, 500, c.escape) || Colour(CGM_ELEM_FILLCOLR, Index(1)) ||
                   CGMW_IntegerElement(CGM_ELEM_PATINDEX, 3) || CGMW_IntStyle(2) ||
                   Line({P(0, 0), P(10, 0), P(10, 10)}, CGM_ELEM_POLYGON);
        });
        ZI_Sheet* sheet = NewSheet();
        ASSERT_EQ(Load(path, sheet), 0) << c.escape;
        const FillAttributes& fill = sheet->objects.first->data.polyline.fill;
        EXPECT_EQ(fill.interiorStyle, c.style) << c.escape;
        if (c.grey >= 0) {
            EXPECT_TRUE(DID_CompareColorRGB(fill.fillColor, c.grey, c.grey, c.grey)) << c.escape;
        }
    }
}

// Index 0 is the background colour. A solid fill is normally stored as style 2, as the bundles
// test shows, but in the background colour it is stored as style 7, so code that looks for solid
// fills has to know both values.
TEST_F(AttributesTest, SolidFillInTheBackgroundColourBecomesStyleSeven)
{
    const std::string path = Drawing("bg.cgm", B, [] {
        return Colour(CGM_ELEM_FILLCOLR, Index(0)) || CGMW_IntStyle(1) ||
               Line({P(0, 0), P(10, 0), P(10, 10)}, CGM_ELEM_POLYGON);
    });
    ASSERT_EQ(Load(path), 0);
    EXPECT_EQ(sheet_->objects.first->data.polyline.fill.interiorStyle, 7);
}

// Polygons take the edge values and their fill; polylines the line values with an empty interior.
TEST_F(AttributesTest, ClosedAndOpenPrimitivesTakeTheirBundles)
{
    const std::string path = Drawing("bundles.cgm", B, [] {
        // Lines are red and edges green, so the colour found on each object tells which set of
        // attributes it took.
        return Colour(CGM_ELEM_LINECOLR, Index(2)) || Colour(CGM_ELEM_EDGECOLR, Index(3)) || CGMW_IntStyle(1) ||
               Line({P(0, 0), P(5, 5)}) || Line({P(0, 0), P(10, 0), P(10, 10)}, CGM_ELEM_POLYGON);
    });
    ASSERT_EQ(Load(path), 0);
    const PolylineData& line = sheet_->objects.first->data.polyline;
    const PolylineData& polygon = sheet_->objects.last->data.polyline;
    EXPECT_TRUE(DID_CompareColorRGB(line.line.lineColor, 255, 0, 0));
    // Style 5 is the stored form of an empty interior. The solid style set in the drawing must not
    // leak into the open line.
    EXPECT_EQ(line.fill.interiorStyle, 5);
    EXPECT_EQ(line.fill.edgeVisible, 1);
    EXPECT_TRUE(DID_CompareColorRGB(polygon.line.lineColor, 0, 255, 0));
    // The kind tells apart shapes that share the polyline object type: a polygon has 2, and a
    // disjoint line has 1 in the test of all primitives.
    EXPECT_EQ(polygon.kind, 2);
    EXPECT_EQ(polygon.fill.interiorStyle, 2);
}

// Application data 3285 with a group's name starts membership and 3284 ends it. Both lines drawn
// in between carry the group's word, the line after the end carries 0, and a name that matches no
// group also leaves 0.
TEST_F(AttributesTest, GroupMembershipFollowsApplicationData)
{
    const std::string path = Drawing("grp.cgm", B, [] {
        // The group has to be defined by its own structure before application data can refer to it
        // by name.
        return Aps("G", "PM_DefineGroup") || AttrText("GroupName", "G") || ApsBody() || EndAps() ||
               ApplData(CGM_ELEM_APPLDATA, 3285, "G") || Line({P(0, 0), P(1, 1)}) || Line({P(0, 0), P(2, 2)}) ||
               ApplData(CGM_ELEM_APPLDATA, 3284, "G") || Line({P(0, 0), P(3, 3)}) ||
               ApplData(CGM_ELEM_APPLDATA, 3285, "nosuch") || Line({P(0, 0), P(4, 4)});
    });
    ASSERT_EQ(Load(path), 0);
    ASSERT_EQ(sheet_->groups.count, 1);
    const int32_t word = sheet_->groups.first->word;
    // Zero marks an object without a group, so a zero word here would make the comparison below
    // unable to tell members from the rest.
    ASSERT_NE(word, 0);
    std::vector<int32_t> words;
    for (ZI_Object* o = sheet_->objects.first; o; o = o->next) words.push_back(o->data.polyline.group);
    EXPECT_EQ(words, (std::vector<int32_t>{word, word, 0, 0}));
}

// Ten elements give ten objects of four types. The line, disjoint line, polygon and rectangle
// become polylines, and the circle, ellipse, circular arc and elliptical arc become arcs.
TEST_F(AttributesTest, EveryPrimitiveKindBecomesItsObject)
{
    for (int encoding : {B, T}) {
        const std::string path = Drawing("all.cgm", encoding, [] {
            const CgmCircleParams circle{P(50, 50), I(10)};
            // The same parameters serve the full ellipse and the elliptical arc. The last two
            // points before the flag are the arc's start and end directions.
            const CgmEllipArcParams ellipse{P(50, 50), P(60, 50), P(50, 55), P(1, 0), P(0, 1), 0};
            const CgmArcCtrParams arc{P(20, 20), P(1, 0), P(0, 1), I(5), 0};
            const CgmPoint rect[2] = {P(0, 0), P(10, 20)};
            return Line({P(0, 0), P(1, 1)}) || Line({P(0, 0), P(1, 1), P(2, 2), P(3, 3)}, CGM_ELEM_DISJTLINE) ||
                   Line({P(0, 0), P(5, 0), P(5, 5)}, CGM_ELEM_POLYGON) || CGMW_VdcRectangle(CGM_ELEM_RECT, rect) ||
                   Line({P(1, 1), P(2, 2)}, CGM_ELEM_MARKER) || CGMW_Circle(&circle) || CGMW_Ellipse(&ellipse) ||
                   CGMW_ArcCtr(&arc) || CGMW_EllipArc(&ellipse) || RestrText(1, 1, "boxed");
        });
        ZI_Sheet* sheet = NewSheet();
        ASSERT_EQ(Load(path, sheet), 0);
        EXPECT_EQ(Count(sheet->objects, ZI_TYPE_POLYLINE), 4);
        EXPECT_EQ(Count(sheet->objects, ZI_TYPE_POLYMARKER), 1);
        EXPECT_EQ(Count(sheet->objects, ZI_TYPE_ARC), 4);
        EXPECT_EQ(Count(sheet->objects, ZI_TYPE_TEXT), 1);
        // The disjoint line is written second, so it is the object after the first.
        EXPECT_EQ(sheet->objects.first->next->data.polyline.kind, 1);
    }
}

// Indexes of 8, 16 and 32 bits all have to load into a single cell array object, whatever the
// width of a cell in the file.
TEST_F(AttributesTest, CellArraysKeepOneBytePerCell)
{
    struct Case {
        int precision;
        int answer;
        int cells;
    } cases[] = {{8, 0, 1}, {16, 0, 1}, {32, 0, 1}};
    for (const Case& c : cases) {
        const std::string path = Drawing("cells.cgm", B, [&] {
            const int bytes = c.precision / 8;
            std::vector<uint8_t> data;
            // Each cell holds 1 to 6 in its first, most significant byte, followed by filler bytes
            // of 0xEE. Rows are padded to an even length, so at 8 bits a row of three cells takes
            // 4 bytes and the whole array 8, while at 16 bits a row takes 6 bytes and needs no
            // padding.
            for (int row = 0; row < 2; ++row) {
                for (int i = 0; i < 3; ++i) {
                    data.push_back(uint8_t(row * 3 + i + 1));
                    for (int k = 1; k < bytes; ++k) data.push_back(0xEE);
                }
                while (data.size() % 2) data.push_back(0);
            }
            CgmCellArrayParams cells{};
            cells.colourMode = 0;
            cells.p = P(0, 10);
            cells.q = P(30, 0);
            cells.r = P(30, 10);
            cells.nx = 3;
            cells.ny = 2;
            cells.precision = c.precision;
            cells.representation = 1;
            cells.dataLength = int32_t(data.size());
            cells.data = data.data();
            // The index precision is written first and equals the cell precision, so that the
            // cells are read at the width they were built with.
            return CGMW_IntegerElement(CGM_ELEM_COLRINDEXPREC, c.precision) || CGMW_CellArray(&cells);
        });
        ZI_Sheet* sheet = NewSheet();
        ASSERT_EQ(Load(path, sheet), c.answer) << c.precision;
        ASSERT_EQ(Count(sheet->objects, ZI_TYPE_CELL_ARRAY), c.cells);
        const CellArrayData* cells = sheet->objects.first->data.cellArray;
        ASSERT_NE(cells->image, nullptr);
        // The flag records that the object owns its pixels.
        EXPECT_TRUE(cells->flags & DID_CELL_OWNS_PIXELS);
        // The sheet also keeps a direct pointer to the object that holds its image.
        EXPECT_EQ(sheet->imageObject, sheet->objects.first);
    }
}

// BEGIN TILE ARRAY, two bitonal tiles, END TILE ARRAY, then a polyline that lands in the sheet.
TEST_F(AttributesTest, TilesFillTheirArrayAndTheArrayEnds)
{
    const std::string path = Drawing("tiles.cgm", B, [] {
        CgmTileArrayParams t{};
        t.position = P(0, 0);
        // Two tiles of 8 cells side by side make the 16 by 8 cells given as the size of the whole
        // array below.
        t.tilesPath = 2;
        t.tilesLine = 1;
        t.cellsPerTilePath = 8;
        t.cellsPerTileLine = 8;
        t.cellSizePath = 1.0;
        t.cellSizeLine = 1.0;
        t.cellsPath = 16;
        t.cellsLine = 8;
        CgmSdrNode sdr{6, 0, CGM_SDR_SIGNED, nullptr};
        // The data pointer and length stay zero from the initialisation: with compression 1 these
        // tiles are written without any coded data.
        CgmBitonalTileParams tile{};
        tile.compression = 1;
        tile.background = Index(0);
        tile.foreground = Index(1);
        tile.sdr = &sdr;
        // A third tile is surplus: ignored, not stored.
        return CGMW_BegTileArray(&t) || CGMW_BitonalTile(&tile) || CGMW_BitonalTile(&tile) ||
               CGMW_BitonalTile(&tile) || CGMW_NoParamElement(CGM_ELEM_ENDTILEARRAY) || Line({P(0, 0), P(1, 1)});
    });
    ASSERT_EQ(Load(path), 0);
    // The two objects are the tile array and the polyline. Tiles go into the array's own slots and
    // do not become objects of the sheet.
    ASSERT_EQ(sheet_->objects.count, 2);
    const TileArrayData* tiles = sheet_->objects.first->data.tileArray;
    ASSERT_NE(tiles, nullptr);
    EXPECT_NE(tiles->colorMap, nullptr);  // indexed colour: a map of the picture's colour table
    EXPECT_TRUE(tiles->tiles[0].flags & DID_TILE_BITONAL);
    EXPECT_TRUE(tiles->tiles[1].flags & DID_TILE_BITONAL);
    EXPECT_EQ(sheet_->objects.last->type, ZI_TYPE_POLYLINE);
}

// Without an open tile array the tile handler prints its message on stdout and the load returns 1.
// The first line is kept and the second is never reached, which is why one object remains.
TEST_F(AttributesTest, BitonalTileOutsideATileArrayStopsTheLoad)
{
    const std::string path = Drawing("lone.cgm", B, [] {
        CgmSdrNode sdr{6, 0, CGM_SDR_SIGNED, nullptr};
        CgmBitonalTileParams tile{};
        tile.compression = 1;
        tile.sdr = &sdr;
        return Line({P(0, 0), P(1, 1)}) || CGMW_BitonalTile(&tile) || Line({P(0, 0), P(2, 2)});
    });
    testing::internal::CaptureStdout();
    EXPECT_EQ(Load(path), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[ZLK_BitonalTile] *** No Tile Array Element ***\n");
    EXPECT_EQ(sheet_->objects.count, 1);  // what was built stays
}

// A Group 4 tile coded by libtiff, wrapped in a tile array, keeps its coded data and decodes to
// the image it was made from.
TEST_F(AttributesTest, GroupFourTileFromLibtiffKeepsItsCodedData)
{
    const ccitt::FixtureImage g4 = ccitt::FindFixture("t6.bin", 100, 50);  // the random 100 x 50 image
    const uint32_t width = g4.width, height = g4.height;
    std::vector<uint8_t> t6 = g4.coded;
    // The tile array below is built from these sizes, so a different fixture has to fail here and
    // not later as a puzzling load error.
    ASSERT_EQ(width, 100u);
    ASSERT_EQ(height, 50u);
    const std::string path = Drawing("g4.cgm", B, [&] {
        CgmTileArrayParams t{};
        t.position = P(0, 0);
        t.tilesPath = 1;
        t.tilesLine = 1;
        // A single tile covers the whole array, so the cells per tile equal the cells of the array
        // in both directions.
        t.cellsPerTilePath = int32_t(width);
        t.cellsPerTileLine = int32_t(height);
        t.cellSizePath = 1.0;
        t.cellSizeLine = 1.0;
        t.cellsPath = int32_t(width);
        t.cellsLine = int32_t(height);
        CgmSdrNode sdr{6, 0, CGM_SDR_SIGNED, nullptr};
        CgmBitonalTileParams tile{};
        tile.compression = 2;
        tile.background = Index(0);
        tile.foreground = Index(1);
        tile.sdr = &sdr;
        tile.dataLength = int32_t(t6.size());
        tile.data = t6.data();
        return CGMW_BegTileArray(&t) || CGMW_BitonalTile(&tile) || CGMW_NoParamElement(CGM_ELEM_ENDTILEARRAY);
    });
    ASSERT_EQ(Load(path), 0);
    ASSERT_EQ(sheet_->objects.count, 1);
    const TileRecord& tile = sheet_->objects.first->data.tileArray->tiles[0];
    // The length has to be confirmed before the byte comparison, which reads that many bytes from
    // the tile's own copy.
    ASSERT_EQ(tile.t6Length, int32_t(t6.size()));
    EXPECT_EQ(std::memcmp(tile.t6Data, t6.data(), t6.size()), 0);
    // The decoded image sits in the tile record next to the coded bytes, so one load has to fill
    // both.
    ASSERT_NE(tile.image, nullptr);
    EXPECT_EQ(IMG_GetWidth(tile.image), width);
    EXPECT_EQ(IMG_GetHeight(tile.image), height);
}

// Two PATTERN TABLE entries for one index with different cells get two names.
TEST_F(AttributesTest, PatternTableEntriesAreNamedByIndex)
{
    const std::string path = Drawing("pat.cgm", B, [] {
        // The two patterns are opposite 2 by 2 checkerboards, one byte per cell, which makes the 4
        // data bytes given in each entry.
        uint8_t a[4] = {1, 0, 0, 1};
        uint8_t b[4] = {0, 1, 1, 0};
        CgmPatTableParams p{0, 5, 2, 2, 8, 4, a};
        CgmPatTableParams q{0, 5, 2, 2, 8, 4, b};
        return CGMW_PatTable(&p) || CGMW_PatTable(&q) || CGMW_IntegerElement(CGM_ELEM_PATINDEX, 5) ||
               CGMW_IntStyle(2) || Line({P(0, 0), P(10, 0), P(10, 10)}, CGM_ELEM_POLYGON);
    });
    ASSERT_EQ(Load(path), 0);
    PatternEntry* first = nullptr;
    PatternEntry* second = nullptr;
    // A name is made of the pattern index and a running number for that index, so the first
    // definition of index 5 is 5.0 and the second is 5.1. The second does not overwrite the first.
    EXPECT_TRUE(DID_FindPatternByName(sheet_->patternTable, "5.0.FillPattern", &first));
    EXPECT_TRUE(DID_FindPatternByName(sheet_->patternTable, "5.1.FillPattern", &second));
    // The most recent definition of the index fills.
    EXPECT_EQ(sheet_->objects.first->data.polyline.fill.pattern, second);
}

} // namespace

namespace {

using HostileTest = Kernel;

// The colour table that MAXIMUM COLOUR INDEX asks for is bounded by the colour index precision
// (clear text gives the largest index, binary the bits) and by 65,536 entries.
TEST_F(HostileTest, ColourTableCapacityIsBoundedByTheIndexPrecision)
{
    struct Case {
        const char* precision;
        const char* maximum;
        int32_t capacity;
    } cases[] = {{"255", "255", 256},         {"255", "100000", 256}, {"65535", "2000000000", 65536},
                 {"2147483647", "2147483646", 65536}, {"127", "-5", 0}};
    for (const Case& c : cases) {
        const std::string path = File("max.cgm");
        // The stream is a temporary, so it is closed at the end of this statement and the file is
        // complete before it is loaded.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            << "BEGMF 'x';\nMFVERSION 1;\nCOLRINDEXPREC " << c.precision << ";\nMAXCOLRINDEX " << c.maximum
            << ";\nBEGPIC 'p';\nBEGPICBODY;\nLINECOLR 3;\nLINE (0,0) (1,1);\nENDPIC;\nENDMF;\n";
        ZI_Sheet* sheet = NewSheet();
        ASSERT_EQ(Load(path, sheet), 0) << c.maximum << " reader " << RTI_GetError();
        EXPECT_EQ(sheet->pictureDescriptor->colorTableCapacity, c.capacity) << c.maximum;
        EXPECT_EQ(sheet->objects.count, 1);
    }
}

// A grid of 30000 by 30000 would need 900,000,000 tile records and is refused, as is an empty
// grid. The 2 by 3 grid loads although none of its six tiles is ever supplied.
TEST_F(HostileTest, TileArraysTooLargeOrEmptyStopOrSkip)
{
    struct Case {
        int32_t path, line;
        int answer;
    } cases[] = {{30000, 30000, 1}, {0, 0, 1}, {2, 3, 0}};
    for (const Case& c : cases) {
        const std::string file = Drawing("big.cgm", B, [&] {
            CgmTileArrayParams t{};
            t.position = P(0, 0);
            t.tilesPath = c.path;
            t.tilesLine = c.line;
            t.cellsPerTilePath = 8;
            t.cellsPerTileLine = 8;
            t.cellSizePath = 1.0;
            t.cellSizeLine = 1.0;
            // The cell totals stay at 8 for every case, so the outcome depends only on the number
            // of tiles asked for.
            t.cellsPath = 8;
            t.cellsLine = 8;
            return CGMW_BegTileArray(&t) || CGMW_NoParamElement(CGM_ELEM_ENDTILEARRAY);
        });
        ZI_Sheet* sheet = NewSheet();
        EXPECT_EQ(Load(file, sheet), c.answer) << c.path << " x " << c.line;
    }
}

// A few coded bytes may claim a huge tile: a load whose tiles would pass what it may hold stops
// before anything is decoded.
TEST_F(HostileTest, TilesPastTheLoadsPixelBudgetStopTheLoad)
{
    const std::string file = Drawing("huge_tiles.cgm", T, [] {  // clear text: counts past 16 bits
        CgmTileArrayParams t{};
        t.position = P(0, 0);
        t.tilesPath = 2;
        t.tilesLine = 1;
        // One tile is 1,089,000,000 pixels against 1,073,741,824 for 2^30, and the two tiles
        // together make the 66000 cells across.
        t.cellsPerTilePath = 33000;  // 33000 x 33000: more than 2^30 pixels in one tile
        t.cellsPerTileLine = 33000;
        t.cellSizePath = 1.0;
        t.cellSizeLine = 1.0;
        t.cellsPath = 66000;
        t.cellsLine = 33000;
        CgmSdrNode sdr{6, 0, CGM_SDR_SIGNED, nullptr};
        CgmBitonalTileParams tile{};
        tile.compression = 1;
        tile.background = Index(0);
        tile.foreground = Index(1);
        tile.sdr = &sdr;
        return CGMW_BegTileArray(&t) || CGMW_BitonalTile(&tile) || CGMW_BitonalTile(&tile) ||
               CGMW_NoParamElement(CGM_ELEM_ENDTILEARRAY);
    });
    ZI_Sheet* sheet = NewSheet();
    testing::internal::CaptureStdout();
    EXPECT_EQ(Load(file, sheet), 1);
    // The exact match also shows that the message appears only once, so no further tile is handled
    // after the refusal.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[ZLK_BitonalTile] *** Tiles too large to hold ***\n");
}

TEST_F(HostileTest, CellArrayWithTooFewCellsStopsTheLoad)
{
    // 16-bit cells announced for 4 x 4 but only two rows of data: the narrowing must not read on.
    const std::string path = Drawing("short.cgm", B, [] {
        // Two rows of four cells at two bytes each make 16 bytes. Once the row count is changed to
        // 4, the header asks for 32.
        std::vector<uint8_t> data(2 * 4 * 2, 7);
        CgmCellArrayParams cells{};
        cells.p = P(0, 10);
        cells.q = P(10, 0);
        cells.r = P(10, 10);
        cells.nx = 4;
        cells.ny = 2;
        cells.precision = 16;
        cells.representation = 1;
        cells.dataLength = int32_t(data.size());
        cells.data = data.data();
        return CGMW_IntegerElement(CGM_ELEM_COLRINDEXPREC, 16) || CGMW_CellArray(&cells);
    });
    // Patch the row count in the file from 2 to 4: the header keeps its length, the cells do not.
    std::string bytes;
    {
        // The file is read as raw bytes, and the inner scope closes it before the changed copy is
        // written.
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_FALSE(bytes.empty());
    const std::string damaged = File("short2.cgm");
    bool patched = false;
    // Adding to i rather than subtracting from the size keeps the bound valid for a very short
    // file, where an unsigned subtraction would wrap. Only the first match is changed, since the
    // same four bytes could turn up again later.
    for (size_t i = 0; i + 3 < bytes.size(); ++i) {
        // nx 4 and ny 2 as 16-bit integers, one after the other.
        if (bytes[i] == 0 && bytes[i + 1] == 4 && bytes[i + 2] == 0 && bytes[i + 3] == 2) {
            bytes[i + 3] = 4;
            patched = true;
            break;
        }
    }
    // If the pattern were not found, the file would still be valid and the test would be checking
    // the wrong thing.
    ASSERT_TRUE(patched);
    std::ofstream(damaged, std::ios::binary) << bytes;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Load(damaged), 1);
    // The call ends the capture and discards the text. Only the result of the load and the absence
    // of a cell array object matter here.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count(sheet_->objects, ZI_TYPE_CELL_ARRAY), 0);
}

// A polymarker's extent is sized against the finished sheet.
TEST_F(HostileTest, PolymarkerExtentsAreFixedUpAtTheEnd)
{
    const std::string path = Drawing("mk.cgm", T, [] {
        const CgmPoint corners[2] = {P(0, 0), P(1000, 1000)};
        // The second marker sits inside a hotspot structure, so it is represented by the hotspot
        // object and the sheet has two objects in all.
        return CGMW_VdcRectangle(CGM_ELEM_VDCEXT, corners) || Line({P(500, 500)}, CGM_ELEM_MARKER) ||
               Aps("h", "Hotspot") || ApsBody() || Line({P(100, 100)}, CGM_ELEM_MARKER) || EndAps();
    });
    ASSERT_EQ(Load(path), 0);
    ASSERT_EQ(sheet_->objects.count, 2);
    const PolymarkerData* marker = sheet_->objects.first->data.polymarker;
    // The bounds are inequalities because a marker takes up room around its point. The extent has
    // to enclose the point whatever size the marker ends up with.
    EXPECT_LE(marker->extent.x1, 500.0f);
    EXPECT_GE(marker->extent.x2, 500.0f);
    const ZI_Object* hotspot = sheet_->objects.last;
    EXPECT_LE(hotspot->data.hotspot.extent.x1, 100.0f);
    EXPECT_GE(hotspot->data.hotspot.extent.x2, 100.0f);
    // The sheet's extent has to cover both objects, from the hotspot at 100 to the marker at 500.
    EXPECT_LE(sheet_->extent.x1, 100.0f);
    EXPECT_GE(sheet_->extent.x2, 500.0f);
}

} // namespace

namespace {

using EscapeTest = Kernel;

// An ESCAPE 500 without its data record stops the load (the reader already refuses it); an
// empty or foreign escape is passed over.
TEST_F(EscapeTest, TintEscapeWithoutTextStopsTheLoad)
{
    // Only the escape with no data record at all makes the load return 1. An empty record, another
    // escape number and a well-formed tint all load.
    struct Case {
        const char* escape;
        int answer;
    } cases[] = {{"ESCAPE 500;", 1}, {"ESCAPE 501 '';", 0}, {"ESCAPE 500 '';", 0}, {"ESCAPE 500 '2:30';", 0}};
    for (const Case& c : cases) {
        const std::string path = File("esc.cgm");
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            << "BEGMF 'x';\nMFVERSION 1;\nBEGPIC 'p';\nBEGPICBODY;\n" << c.escape
            << "\nLINE (0,0) (1,1);\nENDPIC;\nENDMF;\n";
        ZI_Sheet* sheet = NewSheet();
        EXPECT_EQ(Load(path, sheet), c.answer) << c.escape << " reader " << RTI_GetError();
    }
}

} // namespace

namespace {

using NamedPatternTest = Kernel;

// A PATTERN TABLE entry with the cells of one of the named fill patterns takes that name.
TEST_F(NamedPatternTest, PatternEqualToANamedFillPatternTakesItsName)
{
    // The default sheet supplies the named patterns, and the cells are copied out of it so that
    // the file repeats them exactly.
    ZI_Sheet* defaults = ZI_GetDefaultSheet();
    ASSERT_NE(defaults, nullptr);
    PatternEntry* named = nullptr;
    ASSERT_TRUE(DID_FindPatternByName(defaults->patternTable, "Zip 63", &named));
    ASSERT_EQ(named->width, 16);
    std::vector<uint8_t> cells;
    for (int y = 0; y < 16; ++y) {
        // Each row's address is asked for separately, so nothing here relies on the rows lying
        // next to each other in memory. Sixteen bytes per row means one byte per cell.
        const uint8_t* row = IMG_GetPixelAddress(named->image, 0, y, nullptr, nullptr, nullptr);
        ASSERT_NE(row, nullptr);
        cells.insert(cells.end(), row, row + 16);
    }
    const std::string path = Drawing("named.cgm", B, [&] {
        // The entry is defined as index 7 with 16 by 16 cells of 8 bits, 256 bytes in all.
        CgmPatTableParams p{0, 7, 16, 16, 8, int32_t(cells.size()), cells.data()};
        return CGMW_PatTable(&p);
    });
    ASSERT_EQ(Load(path), 0);
    PatternEntry* entry = ZLK_FindPatternByIndex(7);
    EXPECT_EQ(entry, nullptr);  // the index table lives only during the load
    PatternEntry* found = nullptr;
    const bool byName = DID_FindPatternByName(sheet_->patternTable, "Zip 63", &found);
    PatternEntry* fallback = nullptr;
    // The name built from the index must be missing, which shows that the entry took the existing
    // name instead of being stored under both.
    const bool byIndex = DID_FindPatternByName(sheet_->patternTable, "7.0.FillPattern", &fallback);
    EXPECT_TRUE(byName);
    EXPECT_FALSE(byIndex);
}

} // namespace

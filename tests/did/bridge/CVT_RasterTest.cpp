// Raster CGM elements to records and back: cell arrays, cell colour data to images, colour
// tables, pattern table entries and tiles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "did/bridge/CVT_Raster.h"
#include "did/draw/DID_ColorTable.h"
#include "did/draw/DID_Device.h"
#include "image/CMAP_ColorMap.h"
#include "image/IMG_Image.h"

namespace {

// The memset clears the whole point first, so any bytes that the two integer members don't cover
// are zero and not left over from the stack.
CgmPoint IntPoint(int x, int y) {
    CgmPoint p;
    std::memset(&p, 0, sizeof p);
    p.x.integer = x;
    p.y.integer = y;
    return p;
}

// Sets the flag that marks the colour as an RGB value. The index member stays 0 from the
// value-initialisation and plays no part.
CgmColour Direct(int r, int g, int b) {
    CgmColour c{};
    c.direct = 1;
    c.red = r;
    c.green = g;
    c.blue = b;
    return c;
}

// The index is not checked here, so a test can build a colour that points past the end of kTable.
CgmColour Indexed(int index) {
    CgmColour c{};
    c.direct = 0;
    c.index = index;
    return c;
}

// Four colours: black, white, red, a grey of 0x180 (its low byte 0x80).
const int32_t kColours[] = {0, 0, 0, 255, 255, 255, 255, 0, 0, 0x180, 0x180, 0x180};
// Four entries of three components each, so entry n starts at kColours[3 * n] and the grey is
// entry 3, at offset 9. The table only points at the array.
const CgmColourTable kTable{0, 4, kColours};

// Each test gets a colour table of its own, so an entry registered by one test can't satisfy a
// lookup in another. Records hold pointers to entries of this table, which is why the tests never
// free those colours themselves.
class CvtRaster : public ::testing::Test {
protected:
    void SetUp() override { colours = DID_NewColorTable(); ASSERT_NE(colours, nullptr); }
    void TearDown() override { DID_FreeColorTable(colours); }
    NameTable* colours = nullptr;
};

TEST_F(CvtRaster, CellArrayCornersColoursAndImage) {
    std::vector<uint8_t> cells = {0, 1, 2, 3, 2, 1};   // 3 x 2 cells, 8-bit indexes
    CgmCellArrayParams params{};
    params.colourMode = 0;
    // P and Q are opposite corners and R is the third one. The fourth corner is not part of the
    // element and has to be derived.
    params.p = IntPoint(0, 10);
    params.q = IntPoint(30, 0);
    params.r = IntPoint(30, 10);
    params.nx = 3;
    params.ny = 2;
    params.precision = 8;
    params.representation = 1;
    params.dataLength = int32_t(cells.size());
    params.data = cells.data();
    const CgmColour first = Direct(255, 0, 0), second = Direct(1, 2, 3);
    CellArrayData record{};
    // The scale 0.5 applies to the coordinates, so P.y goes from 10 to 5 and Q.x from 30 to 15.
    // The later 1.0 and 0.0 are the colour scale and offset.
    ASSERT_EQ(CVT_CellArray2PMCellArray(&record, &first, &second, colours, &params, 0, &kTable, 1, 0.5f, nullptr,
                                        1.0f, 0.0f), CVT_OK);
    EXPECT_EQ(record.nx, 3);
    EXPECT_FLOAT_EQ(record.p.y, 5.0f);
    EXPECT_FLOAT_EQ(record.q.x, 15.0f);
    // With scaled corners P = (0, 5), Q = (15, 0) and R = (15, 5), R - Q is (0, 5) and S comes out
    // as (0, 0).
    EXPECT_FLOAT_EQ(record.s.x, 0.0f);    // S = P - (R - Q)
    EXPECT_FLOAT_EQ(record.s.y, 0.0f);
    ASSERT_NE(record.firstColor, nullptr);
    EXPECT_EQ(record.firstColor->red, 255);
    EXPECT_EQ(record.secondColor->blue, 3);
    // Looking up the same RGB value must give the very same pointer: the record shares the table's
    // entry and has no private copy.
    ColorEntry* again = nullptr;
    ASSERT_EQ(DID_FindColorByRGB(colours, 255, 0, 0, &again), DID_OK);
    EXPECT_EQ(again, record.firstColor);
    ASSERT_NE(record.image, nullptr);
    EXPECT_EQ(IMG_GetFormatType(record.image), uint32_t(IMG_TYPE_MAPPED));
    // The image borrows the bytes, so cells must stay alive and unmoved for as long as the image
    // is used. Pattern entries and colour tiles behave differently and copy.
    EXPECT_EQ(IMG_GetData(record.image), cells.data());   // over the element's data
    ColorMap* map = IMG_GetColorMap(record.image);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(CMAP_GetEntryCount(map), 4u);
    uint8_t rgb[3];
    // Entry 3 holds 0x180, or 384, which does not fit a byte. The expected 0x80 shows that the
    // value is cut to its low byte and not clamped to 255.
    ASSERT_TRUE(CMAP_EntryColor(map, 3, false, rgb));
    EXPECT_EQ(rgb[0], 0x80);   // scale 1 and offset 0: the low byte

    // And back, as the sheet writer asks.
    CgmCellArrayParams out{};
    // The factor 2.0 undoes the 0.5 of the first conversion, so Q.x returns from 15 to 30. The
    // cell data is handed on by pointer, again without a copy.
    ASSERT_EQ(CVT_PMCellArray2CellArray(&out, 1, 1, 2.0f, 0, &record), CVT_OK);
    EXPECT_DOUBLE_EQ(out.q.x.real, 30.0);
    EXPECT_EQ(out.representation, 1);
    EXPECT_EQ(out.precision, 8);
    EXPECT_EQ(out.rowAlignment, 0);
    EXPECT_EQ(out.data, cells.data());
    EXPECT_EQ(out.dataLength, 6);
    // Five rows of 3 bytes would need 15 bytes where the image has only 6, so the record's own
    // counts can't be taken without comparing them with the image.
    record.ny = 5;   // more rows than the image holds
    EXPECT_EQ(CVT_PMCellArray2CellArray(&out, 1, 1, 2.0f, 0, &record), CVT_FAILED);
    // The valid row count is put back so that the next refusal can come only from the changed
    // second argument.
    record.ny = 2;
    EXPECT_EQ(CVT_PMCellArray2CellArray(&out, 4, 1, 2.0f, 0, &record), CVT_FAILED);
    IMG_Destroy(record.image);
}

// The cases share one params object and one record, and each call changes just enough to reach the
// next refusal.
TEST_F(CvtRaster, CellArrayRefusals) {
    uint8_t cells[8] = {};
    CgmCellArrayParams params{};
    params.nx = 0;
    params.ny = 2;
    params.precision = 8;
    params.representation = 1;
    params.data = cells;
    params.dataLength = 8;
    CellArrayData record{};
    // Capture starts before the zero-width call and is read after the second one. The exact
    // comparison below therefore also shows that the degenerate case prints nothing.
    testing::internal::CaptureStderr();
    EXPECT_EQ(CVT_CellArray2PMCellArray(&record, nullptr, nullptr, colours, &params, 0, &kTable, 0, 1, nullptr, 1, 0),
              CVT_DEGENERATE);
    // The width has to be valid again, otherwise the degenerate answer would come before the
    // representation is looked at.
    params.nx = 2;
    params.representation = 0;
    EXPECT_EQ(CVT_CellArray2PMCellArray(&record, nullptr, nullptr, colours, &params, 0, &kTable, 0, 1, nullptr, 1, 0),
              CVT_FAILED);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "***[CVT_CellArray2PMCellArray] NO run length encoding yet.***\n");
    params.representation = 1;
    // The 2 x 2 cells need just 4 of the 8 bytes, so it is the argument 3, which was 0 before,
    // that causes this refusal and not the data length.
    EXPECT_EQ(CVT_CellArray2PMCellArray(&record, nullptr, nullptr, colours, &params, 3, &kTable, 0, 1, nullptr, 1, 0),
              CVT_FAILED);
    params.nx = 3;
    params.ny = 3;   // 9 bytes needed, 8 given
    EXPECT_EQ(CVT_CellArray2PMCellArray(&record, nullptr, nullptr, colours, &params, 0, &kTable, 0, 1, nullptr, 1, 0),
              CVT_FAILED);
    // None of the four refusals may leave an image behind, since a caller that gets an error has
    // nothing to destroy.
    EXPECT_EQ(record.image, nullptr);
}

TEST(CvtImageData, PrecisionPaddingAndModeRules) {
    // The buffer is larger than any length in the table, so the length passed in decides each
    // case, not the memory really there.
    std::vector<uint8_t> data(64, 0x55);
    // Rows are rounded up to the padding before the length is checked. Nine 1-bit pixels take 2
    // bytes with padding code 1, so 3 rows need 6 of the 12 bytes; with code 3 they take 4 bytes,
    // so 12 is an exact fit and 11 is refused. In direct mode a cell has three components: 4 x 2 x
    // 3 = 24 bytes at precision 8.
    struct Case { int nx, ny, padding, precision, mode, length; int answer; const char* message; int type, alignment; } cases[] = {
        {4, 2, 0, 8, 0, 8, CVT_OK, "", IMG_TYPE_MAPPED, 8},
        {4, 2, 0, 8, 1, 24, CVT_OK, "", IMG_TYPE_RGB, 8},
        {9, 3, 1, 1, 0, 12, CVT_OK, "", IMG_TYPE_BITONAL, 16},   // 2 bytes a row
        {9, 3, 3, 1, 0, 12, CVT_OK, "", IMG_TYPE_BITONAL, 32},   // 4 bytes a row
        {9, 3, 3, 1, 0, 11, CVT_FAILED, "", 0, 0},               // a row short
        {9, 3, 2, 1, 0, 12, CVT_FAILED, "", 0, 0},
        {4, 2, 0, 1, 1, 8, CVT_FAILED, "*** [_CVT_CgmImageData2Image] ignores direct 1 bit color ***\n", 0, 0},
        {4, 2, 0, 24, 1, 24, CVT_FAILED, "*** [_CVT_CgmImageData2Image] ignores color precision 24 ***\n", 0, 0},
        {4, 2, 0, 4, 0, 8, CVT_FAILED, "*** [_CVT_CgmImageData2Image] ignores color precision 4 ***\n", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nx) + "x" + std::to_string(c.ny) + " p" + std::to_string(c.precision));
        // The pointer starts out non-null and is not a real image. Finding null after a failed
        // call therefore proves that the function cleared it, and did not simply leave it alone.
        RasterImage* image = reinterpret_cast<RasterImage*>(&data);
        testing::internal::CaptureStderr();
        EXPECT_EQ(_CVT_CgmImageData2Image(&image, c.nx, c.ny, data.data(), c.length, c.padding, c.precision, c.mode,
                                          &kTable, 1.0f, 0.0f), c.answer);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        if (c.answer != CVT_OK) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(IMG_GetFormatType(image), uint32_t(c.type));
        EXPECT_EQ(IMG_GetRowAlignment(image), uint32_t(c.alignment));
        EXPECT_EQ(IMG_GetWidth(image), uint32_t(c.nx));
        IMG_Destroy(image);
    }
}

TEST(CvtColours, TableToArraysAndIndexLookup) {
    uint8_t *r = nullptr, *g = nullptr, *b = nullptr;
    // Success is 1 here. The three arrays then belong to the caller, who must release them with
    // DID_Free before the same pointers are passed in again.
    ASSERT_EQ(CVT_ColorTable2RGBArrays(&r, &g, &b, &kTable, 1.0f, 0.0f), 1);
    EXPECT_EQ(r[1], 255);
    EXPECT_EQ(g[3], 0x80);
    DID_Free(r, __FILE__, __LINE__); DID_Free(g, __FILE__, __LINE__); DID_Free(b, __FILE__, __LINE__);
    // The offset is subtracted after scaling: 255 x 0.5 = 127.5, less 10 is 117.5, and the
    // fraction is dropped.
    ASSERT_EQ(CVT_ColorTable2RGBArrays(&r, &g, &b, &kTable, 0.5f, 10.0f), 1);
    EXPECT_EQ(r[1], 117);   // trunc(255 x 0.5 - 10)
    EXPECT_EQ(r[2], 117);
    DID_Free(r, __FILE__, __LINE__); DID_Free(g, __FILE__, __LINE__); DID_Free(b, __FILE__, __LINE__);

    const ColorEntry red{"red", 255, 0, 0}, blue{"blue", 0, 0, 255}, black{"black", 0, 0, 0};
    EXPECT_EQ(CVT_FindRGBIndex(&kTable, &red), 2);
    EXPECT_EQ(CVT_FindRGBIndex(&kTable, &black), 0);
    // The answer 0 means either a match with entry 0 or no match at all, as black and blue show,
    // so a caller can't tell the two apart from the result.
    EXPECT_EQ(CVT_FindRGBIndex(&kTable, &blue), 0);   // none: 0
    // With a count of 0 the null colour pointer must not be read, and the answer is the same 0 as
    // for a colour that isn't found.
    const CgmColourTable empty{0, 0, nullptr};
    EXPECT_EQ(CVT_FindRGBIndex(&empty, &red), 0);
}

TEST_F(CvtRaster, PatternEntriesOwnTheirCells) {
    // The cells live in a block of their own so that it can be freed while the pattern is still in
    // use. An image that merely pointed at them would then read released memory.
    uint8_t* cells = static_cast<uint8_t*>(std::malloc(4));
    const uint8_t values[4] = {2, 1, 1, 2};
    std::memcpy(cells, values, 4);
    CgmPatTableParams params{0, 3, 2, 2, 8, 4, cells};
    PatternImage pattern{};
    ASSERT_EQ(CVT_PatternTable2Image(&pattern, 3, &params, &kTable, 0, 1.0f, 0.0f), CVT_OK);
    std::free(cells);   // the element's buffer goes away after the callback
    EXPECT_EQ(pattern.width, 2);
    EXPECT_EQ(pattern.height, 2);
    ASSERT_NE(pattern.image, nullptr);
    EXPECT_EQ(IMG_GetData(pattern.image)[0], 2);
    CgmPatTableParams out{};
    ASSERT_EQ(CVT_PatternImage2PatternTable(&out, 7, 0, 0, &pattern, 0), CVT_OK);
    EXPECT_EQ(out.index, 7);
    EXPECT_EQ(out.precision, 8);
    EXPECT_EQ(out.nx, 2);
    // The length counts full rows, including any padding the image has, and not just width times
    // height.
    EXPECT_EQ(out.dataLength, int32_t(2 * IMG_GetFullRowBytes(pattern.image)));
    // Byte 3 is column 1 of row 1 only because the rows are 2 bytes long without padding: 1 x 2 +
    // 1 = 3.
    EXPECT_EQ(out.data[3], 2);
    DID_FreePatternImage(&pattern, 0);
    // A height of 0 is reported as degenerate, not as a failure, even though the data pointer is
    // null as well.
    CgmPatTableParams flat{0, 1, 2, 0, 8, 4, nullptr};
    EXPECT_EQ(CVT_PatternTable2Image(&pattern, 1, &flat, &kTable, 0, 1.0f, 0.0f), CVT_DEGENERATE);
}

TEST_F(CvtRaster, IndexedColourBeyondTheTableIsReportedAndBlack) {
    CgmBitonalTileParams params{};
    params.compression = 0;
    // The table has entries 0 to 3, so 7 is out of range while the background's 1 is white.
    params.foreground = Indexed(7);
    params.background = Indexed(1);
    TileRecord tile{};
    testing::internal::CaptureStdout();
    // A bad index does not fail the conversion: it is reported and black takes its place. The
    // message goes to stdout here, whereas the cell array functions write theirs to stderr.
    ASSERT_EQ(CVT_BitonalTile2TileGeometry(&tile, 8, 8, 0, colours, 1.0f, 0.0f, &kTable, &params), CVT_OK);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[CVT_CGM_2_PM_RGB] invalid index 7\n");
    ASSERT_NE(tile.foreground, nullptr);
    EXPECT_EQ(tile.foreground->red, 0);
    EXPECT_EQ(tile.foreground->blue, 0);
    EXPECT_EQ(tile.background->green, 255);
    EXPECT_EQ(tile.flags, DID_TILE_BITONAL);
    // Compression 0 brings no data, so the tile has colours and the bitonal flag but no image, and
    // the call still succeeds.
    EXPECT_EQ(tile.image, nullptr);
}

TEST_F(CvtRaster, BitonalTilesByCompression) {
    // Eight all-white rows of 16 pixels in T.6: one vertical-0 code per row, then the end code.
    std::vector<uint8_t> t6 = {0xFF, 0x00, 0x10, 0x01};
    // Sixteen 1-bit pixels make 2 bytes a row, so 8 rows take exactly the 16 bytes that the
    // accepted case passes.
    std::vector<uint8_t> bits(2 * 8, 0xF0);
    struct Case { int compression; uint8_t* data; int length; int answer; const char* message; bool image; } cases[] = {
        {0, nullptr, 0, CVT_OK, "", false},
        {3, bits.data(), 16, CVT_FAILED, "[CVT_BitonalTile2TileGeometry] compression 3 and 4 (group 3 fax) not supported\n", false},
        {4, bits.data(), 16, CVT_FAILED, "[CVT_BitonalTile2TileGeometry] compression 3 and 4 (group 3 fax) not supported\n", false},
        {6, bits.data(), 16, CVT_FAILED, "[CVT_BitonalTile2TileGeometry] compression 6 (run length) not supported\n", false},
        {9, bits.data(), 16, CVT_FAILED, "", false},
        {5, bits.data(), 15, CVT_FAILED, "", false},   // a byte short of 8 rows of 16 bits
        {5, bits.data(), 16, CVT_OK, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compression);
        CgmBitonalTileParams params{};
        params.compression = c.compression;
        params.foreground = Direct(0, 0, 0);
        params.background = Direct(255, 255, 255);
        params.data = c.data;
        params.dataLength = c.length;
        TileRecord tile{};
        testing::internal::CaptureStdout();
        EXPECT_EQ(CVT_BitonalTile2TileGeometry(&tile, 16, 8, 0, colours, 1.0f, 0.0f, &kTable, &params), c.answer);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        // The compression is recorded even when the tile is refused, so its presence in the record
        // says nothing about success.
        EXPECT_EQ(tile.compressionType, c.compression);
        EXPECT_EQ(tile.image != nullptr, c.image);
        if (tile.image) {
            EXPECT_EQ(IMG_GetBitsPerPixel(tile.image), 1u);
            // The params leave the row padding at 0, yet the image is aligned to 16 bits. Writing
            // back gives that 16 as a number of bits, unlike colour tiles, which write a code.
            EXPECT_EQ(IMG_GetRowAlignment(tile.image), 16u);
            CgmBitonalTileParams back{};
            // A last argument of 0 asks for indexed colours: white is found as entry 1 of kTable
            // and black as entry 0. The call further down passes 1 and gets direct colours.
            ASSERT_EQ(CVT_TileGeometry2BitonalTile(&back, &tile, 1.0f, 0.0f, &kTable, 0), CVT_OK);
            EXPECT_EQ(back.background.index, 1);
            EXPECT_EQ(back.foreground.index, 0);
            EXPECT_EQ(back.rowPadding, 16);
            EXPECT_EQ(back.dataLength, 16);
            ASSERT_EQ(CVT_TileGeometry2BitonalTile(&back, &tile, 0.5f, 1.0f, &kTable, 1), CVT_OK);
            EXPECT_EQ(back.background.direct, 1);
            // Direct colours go through the same scaling: 255 x 0.5 - 1 = 126.5, cut to 126.
            EXPECT_EQ(back.background.red, 126);
            IMG_Destroy(tile.image);
        }
    }

    // Compression 2: decoded with the coded data's length; the tile keeps the data.
    uint8_t* coded = static_cast<uint8_t*>(DID_Alloc(t6.size(), __FILE__, __LINE__));
    // The first byte is eight one-bit codes, one for each row, and the other three are the end
    // code, 000000000001 sent twice.
    std::memcpy(coded, t6.data(), t6.size());
    CgmBitonalTileParams params{};
    params.compression = 2;
    params.data = coded;
    params.dataLength = int32_t(t6.size());
    TileRecord tile{};
    ASSERT_EQ(CVT_BitonalTile2TileGeometry(&tile, 16, 8, 0, colours, 1.0f, 0.0f, &kTable, &params), CVT_OK);
    ASSERT_NE(tile.image, nullptr);
    EXPECT_EQ(IMG_GetWidth(tile.image), 16u);
    EXPECT_EQ(IMG_GetData(tile.image)[0], 0);   // white
    EXPECT_EQ(tile.t6Data, coded);
    // Writing takes the kept T.6 bytes as they are, with no new encoding: same pointer and same 4
    // bytes.
    CgmTileParams written{};
    ASSERT_EQ(CVT_TileGeometry2Tile(&written, &tile, 0), CVT_OK);
    EXPECT_EQ(written.data, coded);
    EXPECT_EQ(written.dataLength, 4);
    EXPECT_EQ(written.precision, 0);
    // The decoded image and the coded data are separate allocations, so destroying the image does
    // not release the data the tile points to.
    IMG_Destroy(tile.image);
    DID_Free(coded, __FILE__, __LINE__);
}

TEST_F(CvtRaster, ColourTilesKeepCopiesOfTheirData) {
    std::vector<uint8_t> rgb(3 * 4 * 2, 0x33);
    struct Case { int compression; int answer; const char* message; bool image; } cases[] = {
        {1, CVT_OK, "", false},
        {3, CVT_FAILED, "[CVT_Tile2TileGeometry] compression 3 and 4 (group 3 fax) not supported\n", false},
        {6, CVT_FAILED, "[CVT_Tile2TileGeometry] compression 6 (run length) not supported\n", false},
        {8, CVT_FAILED, "", false},
        {5, CVT_OK, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compression);
        // Each case gets a fresh copy, because the last one overwrites its buffer.
        std::vector<uint8_t> element = rgb;
        CgmTileParams params{};
        params.colourMode = 1;
        params.compression = c.compression;
        params.precision = 8;
        params.data = element.data();
        params.dataLength = int32_t(element.size());
        TileRecord tile{};
        testing::internal::CaptureStdout();
        EXPECT_EQ(CVT_Tile2TileGeometry(&tile, 4, 2, 0, 0, 1.0f, 0.0f, &kTable, &params), c.answer);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(tile.flags, 0);
        EXPECT_EQ(tile.image != nullptr, c.image);
        if (tile.image) {
            // Clearing the source after the conversion tells a copy from a borrowed pointer:
            // borrowed data would now read 0 and not 0x33.
            element.assign(element.size(), 0);   // the element's buffer is reused by the reader
            EXPECT_EQ(IMG_GetData(tile.image)[0], 0x33);
            EXPECT_EQ(IMG_GetFormatType(tile.image), uint32_t(IMG_TYPE_RGB));
            IMG_Destroy(tile.image);
        }
    }
    // Data too short for the cells: no image, and still answered 0.
    CgmTileParams params{};
    params.colourMode = 1;
    params.compression = 5;
    params.precision = 8;
    params.data = rgb.data();
    // The 4 x 2 RGB cells need 24 bytes. Where a bitonal tile with short data fails, this one
    // answers CVT_OK, so callers have to test the image pointer and not just the result.
    params.dataLength = 5;
    TileRecord tile{};
    EXPECT_EQ(CVT_Tile2TileGeometry(&tile, 4, 2, 0, 0, 1.0f, 0.0f, &kTable, &params), CVT_OK);
    EXPECT_EQ(tile.image, nullptr);
}

// A colour tile written back says its row padding in the code it is read with, so that 16- and
// 32-bit rows come back as they were.
TEST_F(CvtRaster, ColourTilesKeepTheirRowPaddingThroughAWriteAndARead) {
    // Nine data bytes are 72 bits: already a multiple of 8, rounded up to 80 bits (10 bytes) for
    // 16, and to 96 bits (12 bytes) for 32.
    struct Case { int code; uint32_t alignment; uint32_t stride; } cases[] = {{0, 8, 9}, {1, 16, 10}, {3, 32, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // 3 x 2 RGB cells: rows of 9 bytes, padded to the alignment with 0xEE.
        std::vector<uint8_t> element(2 * c.stride, 0xEE);
        // Row 0 holds 0 to 8 and row 1 holds 10 to 18. No value equals the 0xEE filler, so a wrong
        // stride shows up as a mismatch in the second row.
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t i = 0; i < 9; ++i) element[y * c.stride + i] = uint8_t(10 * y + i);
        CgmTileParams params{};
        params.colourMode = 1;
        params.compression = 5;
        params.rowPadding = c.code;
        params.precision = 8;
        params.data = element.data();
        params.dataLength = int32_t(element.size());
        TileRecord tile{};
        ASSERT_EQ(CVT_Tile2TileGeometry(&tile, 3, 2, 0, 0, 1.0f, 0.0f, &kTable, &params), CVT_OK);
        ASSERT_NE(tile.image, nullptr);
        EXPECT_EQ(IMG_GetRowAlignment(tile.image), c.alignment);

        CgmTileParams written{};
        ASSERT_EQ(CVT_TileGeometry2Tile(&written, &tile, 1), CVT_OK);
        EXPECT_EQ(written.rowPadding, c.code);
        // The written length includes the padding, for instance 2 x 12 = 24 bytes for 32-bit rows,
        // though only 18 of them are colour data.
        ASSERT_EQ(written.dataLength, int32_t(element.size()));
        // Read back as the CGM reader hands it on: precision 0 stands for the colour precision.
        written.precision = 8;
        TileRecord back{};
        ASSERT_EQ(CVT_Tile2TileGeometry(&back, 3, 2, 0, 0, 1.0f, 0.0f, &kTable, &written), CVT_OK);
        ASSERT_NE(back.image, nullptr);
        EXPECT_EQ(IMG_GetRowAlignment(back.image), c.alignment);
        // Rows are found through the new image's own stride and only their 9 data bytes are
        // compared; padding content is not part of the promise.
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t i = 0; i < 9; ++i)
                EXPECT_EQ(IMG_GetData(back.image)[y * IMG_GetStride(back.image) + i], uint8_t(10 * y + i));
        IMG_Destroy(back.image);
        IMG_Destroy(tile.image);
    }
}

}  // namespace

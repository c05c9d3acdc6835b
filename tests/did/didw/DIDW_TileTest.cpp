// Tile arrays through the GDI driver, and end-to-end drawings through the drawing layer: a
// Group 4 tile, a bitonal cell array and a HOLLOW polygon without its edge.
#include "DIDW_TestSurface.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "did/draw/DID_Draw.h"
#include "image/IMG_G4Tile.h"
#include "../../support/CCITT_Fixtures.h"

namespace {

// Foreground given to the tiles. Driver calls receive its address and TileRecord can hold it as a
// pointer, so it has to outlive the drawings, which a file-level object does.
ColorEntry black{nullptr, 0, 0, 0};
ColorEntry red{nullptr, 255, 0, 0};

using ImagePtr = std::unique_ptr<RasterImage, void (*)(RasterImage*)>;

// A bitonal image whose pixel (x, y) is set when (x * 7 + y * 3) % 5 == 0.
ImagePtr Pattern(uint32_t width, uint32_t height)
{
    // Modulo 5 the condition reduces to x and y having the same remainder, so the ink forms
    // diagonals: row 0 has columns 0, 5, 10 and row 1 has columns 1, 6, 11. A shift by one pixel
    // or a mirrored copy therefore shows up as wrong pixels.
    RasterImage* image = nullptr;
    const AttrPair allocate{IMG_ATTR_ALLOCATE, 1};
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(IMG_Create(&image, &IMG_FormatBitonal, width, height, &allocate, 1), 0);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            IMG_SetRowBit(IMG_GetData(image) + IMG_GetStride(image) * y, x, IMG_GetBitOrder(image), (x * 7 + y * 3) % 5 == 0);
    // The returned pointer owns the image and destroys it at the end of the test, so a Tile
    // borrows it.
    return ImagePtr(image, IMG_Destroy);
}

// The expected value for a source pixel. It repeats the formula of Pattern, and the two must be
// changed together.
bool Set(uint32_t x, uint32_t y) { return (x * 7 + y * 3) % 5 == 0; }

// The driver's tile fields of one tile, released as the drawing layer releases them.
struct Tile {
    // Zeroed at the start, so the destructor can tell a field the driver filled from one it left
    // alone.
    TileRecord record{};
    ~Tile()
    {
        // The three image fields may hold the same pointer: a one-bit tile drawn at equal size has
        // its source in all of them. Each derived image is destroyed once, after comparison with
        // the others, and the source is left to its owner.
        if (record.scaledImage && record.scaledImage != record.deviceImage && record.scaledImage != record.image)
            IMG_Destroy(record.scaledImage);
        if (record.deviceImage && record.deviceImage != record.image) IMG_Destroy(record.deviceImage);
        // A surface declared after the tile is destroyed before it, so there may be no device left
        // at this point and null is passed instead.
        DIDW_FreeCellData(nullptr, record.cellData);
    }
    // The driver gets the addresses of two fields inside the record and leaves its converted and
    // scaled images in that same record, where the tests read them. The addresses must therefore
    // belong to a real TileRecord, not to loose variables.
    int draw(DidwSurface& s, float x1, float y1, float x2, float y2)
    {
        return DIDW_DrawTileArray(s.device, record.image, x1, y1, x2, y2, &record.cellData, &record.image, &black, 0, 0, 0);
    }
};

TEST(DidwTiles, EqualSizeIsDrawnUnscaled)
{
    ImagePtr image = Pattern(37, 29);
    Tile tile;
    tile.record.image = image.get();
    DidwSurface s(80, 60);
    // The corners are inclusive pixels: 10 to 46 is 37 columns and 20 to 48 is 29 rows, the exact
    // size of the image, so there is nothing to scale.
    ASSERT_EQ(tile.draw(s, 10, 20, 46, 48), 1);
    EXPECT_EQ(tile.record.deviceImage, image.get());  // one-bit images are drawn as they are
    EXPECT_EQ(tile.record.scaledImage, image.get());
    int wrong = 0;
    for (uint32_t y = 0; y < 29; ++y)
        for (uint32_t x = 0; x < 37; ++x) wrong += s.at(10 + int(x), 20 + int(y)) != (Set(x, y) ? kBlack : kWhite);
    EXPECT_EQ(wrong, 0);
    // Columns 0 to 9 and 47 to 79, left and right of the tile, must hold no ink.
    EXPECT_EQ(s.count(kBlack, 0, 0, 10, 60) + s.count(kBlack, 47, 0, 80, 60), 0);
}

TEST(DidwTiles, OneBitTileTakesTheForegroundOrTheOverride)
{
    ImagePtr image = Pattern(10, 10);
    // The surface starts white while the driver's background is green, so a green pixel proves
    // that a clear bit was painted and not merely skipped.
    DidwSurface s(40, 20, GDI_DEVICE_TRUECOLOUR, RGB(0, 255, 0));
    Tile tile;
    tile.record.image = image.get();
    // Calls the driver directly because the helper draws in black, and this test needs another
    // foreground.
    ASSERT_EQ(DIDW_DrawTileArray(s.device, image.get(), 0, 0, 9, 9, &tile.record.cellData, &tile.record.image, &red,
                                 0, 0, 0), 1);
    EXPECT_EQ(s.at(0, 0), kRed);               // set
    EXPECT_EQ(s.at(1, 0), RGB(0, 255, 0));     // clear: the driver's background
    // The tile's foreground stays selected in the DC as its text colour after the call.
    EXPECT_EQ(GetTextColor(s.dc), kRed);
    // With the override on, the same call with the same red foreground must draw its ink in the
    // override colour, blue.
    s.device->colorOverride = 1;
    s.device->overrideColor[0] = 0;
    s.device->overrideColor[1] = 0;
    s.device->overrideColor[2] = 255;
    ASSERT_EQ(DIDW_DrawTileArray(s.device, image.get(), 20, 0, 29, 9, &tile.record.cellData, &tile.record.image, &red,
                                 0, 0, 0), 1);
    EXPECT_EQ(s.at(20, 0), kBlue);
}

TEST(DidwTiles, SamePlaceScalesOnceAndAMoveScalesAgain)
{
    ImagePtr image = Pattern(20, 10);
    Tile tile;
    tile.record.image = image.get();
    DidwSurface s(100, 60);
    // 40 x 20 device pixels for a 20 x 10 image, a scale of 2 in both directions.
    ASSERT_EQ(tile.draw(s, 0, 0, 39, 19), 1);
    // Kept to compare with later draws: the same pointer after a repeat means the scaled image was
    // reused.
    RasterImage* scaled = tile.record.scaledImage;
    ASSERT_NE(scaled, nullptr);
    EXPECT_NE(scaled, image.get());
    EXPECT_EQ(IMG_GetWidth(scaled), 40u);
    EXPECT_EQ(s.at(0, 0), kBlack);  // pixel (0, 0) set, doubled
    EXPECT_EQ(s.at(1, 1), kBlack);
    ASSERT_EQ(tile.draw(s, 0, 0, 39, 19), 1);
    EXPECT_EQ(tile.record.scaledImage, scaled);
    // Moved and enlarged: 40 to 99 is 60 columns and 0 to 29 is 30 rows, a scale of 3, so the
    // image kept for scale 2 no longer fits.
    ASSERT_EQ(tile.draw(s, 40, 0, 99, 29), 1);
    EXPECT_NE(tile.record.scaledImage, scaled);
    EXPECT_EQ(IMG_GetWidth(tile.record.scaledImage), 60u);
}

TEST(DidwTiles, MirroredLeftToRight)
{
    ImagePtr image = Pattern(16, 8);
    Tile tile;
    tile.record.image = image.get();
    DidwSurface s(40, 20);
    // The first x is greater than the second, which asks for a mirrored tile. Columns 10 to 25 and
    // rows 2 to 9 still give 16 x 8 pixels, so mirroring is tested without scaling.
    ASSERT_EQ(tile.draw(s, 25, 2, 10, 9), 1);
    int wrong = 0;
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 16; ++x) wrong += s.at(10 + int(x), 2 + int(y)) != (Set(15 - x, y) ? kBlack : kWhite);
    EXPECT_EQ(wrong, 0);
}

TEST(DidwTiles, HalfOutsideIsScaledForItsVisibleHalf)
{
    ImagePtr image = Pattern(20, 10);
    Tile tile;
    tile.record.image = image.get();
    DidwSurface s(60, 30);
    ASSERT_EQ(tile.draw(s, -40, 0, 39, 19), 1);  // scale 4 x 2, the left half outside
    ASSERT_NE(tile.record.scaledImage, nullptr);
    // 40 device columns are visible. The upper bound allows one more source column, 4 device
    // pixels wide, for rounding at the cut, and is far below the 80 columns of the whole tile.
    EXPECT_LE(IMG_GetWidth(tile.record.scaledImage), 44u);
    EXPECT_GE(IMG_GetWidth(tile.record.scaledImage), 40u);
    const auto* cell = static_cast<const DidwCellData*>(tile.record.cellData);
    // The visible box is cut at the surface's left edge, while the corners keep the requested
    // position outside it.
    EXPECT_EQ(cell->visible[0], 0);
    EXPECT_EQ(cell->corners[0], -40.0f);
    // Device column 0 shows source column 10.
    int wrong = 0;
    // Device column 0 lies 40 pixels into the tile, and 40 / 4 is source column 10. Each source
    // row covers two device rows, hence the step of 2.
    for (uint32_t y = 0; y < 10; ++y) wrong += s.at(0, int(2 * y)) != (Set(10, y) ? kBlack : kWhite);
    EXPECT_EQ(wrong, 0);
    // Entirely outside: nothing, but no failure.
    Tile away;
    away.record.image = image.get();
    // The surface is 60 x 30, so no pixel of this tile can show, yet the call still reports
    // success.
    EXPECT_EQ(away.draw(s, 100, 100, 119, 109), 1);
}

TEST(DidwTiles, IndexedTileIsConvertedToTheDeviceColourMap)
{
    // One array per channel, read downwards: entry 0 is (255, 0, 0), red, and entry 1 is (0, 0,
    // 255), blue.
    const uint8_t r[2] = {255, 0}, g[2] = {0, 0}, b[2] = {0, 255};
    const uint8_t* arrays[3] = {r, g, b};
    // Attribute values are integers, so the table of channel arrays is passed as its address.
    const AttrPair mapPairs[] = {{CMAP_ATTR_FAST, 0}, {CMAP_ATTR_ENTRY_COUNT, 2}, {CMAP_ATTR_ENTRIES, reinterpret_cast<uintptr_t>(arrays)}};
    ColorMap* map = nullptr;
    ASSERT_EQ(CMAP_Create(&map, mapPairs, 3), 0);
    RasterImage* raw = nullptr;
    const AttrPair pairs[] = {{IMG_ATTR_ALLOCATE, 1}, {IMG_ATTR_COLORMAP, reinterpret_cast<uintptr_t>(map)}};
    ASSERT_EQ(IMG_Create(&raw, &IMG_FormatMapped, 4, 4, pairs, 2), 0);
    // The test gives up its own handle as soon as the image exists. The colours expected below
    // show that the image can still be drawn with the map.
    CMAP_Destroy(map);
    ImagePtr image(raw, IMG_Destroy);
    // Writes palette indexes, not colours: columns 0 and 1 get entry 0, columns 2 and 3 entry 1.
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) IMG_GetPixelAddress(raw, int(x), int(y), nullptr, nullptr, nullptr)[0] = x < 2 ? 0 : 1;
    Tile tile;
    tile.record.image = raw;
    DidwSurface s(20, 20);
    ASSERT_EQ(tile.draw(s, 2, 2, 5, 5), 1);
    // The mapped pixels cannot be drawn as they are, so the record holds a separate converted
    // image, which the Tile destructor has to release.
    EXPECT_NE(tile.record.deviceImage, raw);
    EXPECT_EQ(s.at(2, 3), kRed);
    EXPECT_EQ(s.at(5, 3), kBlue);
}

TEST(DidwTiles, EnhancedDrawingKeepsInkAndColours)
{
    RasterImage* raw = nullptr;
    const AttrPair allocate{IMG_ATTR_ALLOCATE, 1};
    ASSERT_EQ(IMG_Create(&raw, &IMG_FormatBitonal, 20, 20, &allocate, 1), 0);
    ImagePtr image(raw, IMG_Destroy);
    // A block of ink 10 pixels square with a margin of 5 on each side. The pixels checked below
    // lie well inside the block and well inside the margin, away from edges that enhancement could
    // alter.
    for (uint32_t y = 5; y < 15; ++y)
        for (uint32_t x = 5; x < 15; ++x) IMG_SetRowBit(IMG_GetData(raw) + IMG_GetStride(raw) * y, x, IMG_GetBitOrder(raw), 1);
    Tile tile;
    tile.record.image = raw;
    DidwSurface s(30, 30);
    // Set before the first draw and left on, so the colour tile further down is drawn in the same
    // mode.
    s.device->imageFlags = 1;
    ASSERT_EQ(tile.draw(s, 0, 0, 19, 19), 1);
    EXPECT_EQ(s.at(10, 10), kBlack);
    EXPECT_EQ(s.at(1, 1), kWhite);
    // A colour tile goes through the colour simplification.
    ImagePtr rgb(nullptr, IMG_Destroy);
    // Reusing raw leaks nothing, because the bitonal image already belongs to its own pointer.
    ASSERT_EQ(IMG_Create(&raw, &IMG_FormatRgb, 8, 8, &allocate, 1), 0);
    rgb.reset(raw);
    // Runs through all 64 pixels without using the stride, so it relies on rows of exactly 24
    // bytes. Pixel 0 sets byte 0, its red, and pixel 4 sets byte 14, its blue.
    for (uint32_t i = 0; i < 64; ++i) IMG_GetData(raw)[3 * i + (i % 8 < 4 ? 0 : 2)] = 255;  // red | blue
    Tile colour;
    colour.record.image = raw;
    ASSERT_EQ(colour.draw(s, 20, 20, 27, 27), 1);
    EXPECT_EQ(s.at(20, 23), kRed);
    EXPECT_EQ(s.at(27, 23), kBlue);
}

TEST(DidwEndToEnd, GroupFourTileDrawsBlackInkOnWhite)
{
    // The random 37 x 29 image, coded by libtiff.
    const ccitt::FixtureImage g4 = ccitt::FindFixture("t6.bin", 37, 29);
    const uint32_t width = g4.width, height = g4.height;
    ASSERT_EQ(width, 37u);
    RasterImage* decoded = nullptr;
    ASSERT_EQ(IMG_DecodeG4Tile(g4.coded.data(), uint32_t(g4.coded.size()), width, height, 0, &decoded), 0);

    DidwSurface s(60, 50);
    // Device y is 50 minus world y, so the origin at world y 40 falls on row 10.
    s.device->windowMatrix = DidMatrix{1, 0, 0, -1, 0, 50};  // world y up
    // Taken from the drawing layer's allocator because DID_FreeTileArray releases the array at the
    // end.
    auto* tiles = static_cast<TileRecord*>(DID_Alloc(sizeof(TileRecord), __FILE__, __LINE__));
    ASSERT_NE(tiles, nullptr);
    // The array takes over the decoded image, so the test does not destroy it.
    tiles[0].image = decoded;
    tiles[0].foreground = &black;
    TileArrayData array{};
    array.originX = 10;
    array.originY = 40;  // device row 10
    array.tilesPath = array.tilesLine = 1;
    array.cellsPerTilePath = 37;
    array.cellsPerTileLine = 29;
    // 36 steps of 37/36 between the first and last cell span 37 units, and 28 steps of 29/28 span
    // 29. Plain cells of size 1 would span one unit less each way.
    array.cellSize1 = 37.0f / 36.0f;  // a tile box of 37 x 29 device pixels
    array.cellSize2 = 29.0f / 28.0f;
    array.tiles = tiles;
    // World y 11 to 40 corresponds to device rows 39 to 10, the 29 rows of the tile.
    array.extent = DidRect{10, 11, 47, 40};
    ASSERT_EQ(DID_DrawTileArray(s.device, &array, 0, 3, 0, 0), 1);
    EXPECT_EQ(tiles[0].scaledImage, decoded);  // unscaled
    int wrong = 0, ink = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const bool set = ccitt::FixtureBlack(g4, x, y);
            ink += set;
            wrong += s.at(10 + int(x), 10 + int(y)) != (set ? kBlack : kWhite);
        }
    // Guards against a blank fixture, for which the comparison would prove little.
    EXPECT_GT(ink, 50);
    EXPECT_EQ(wrong, 0);
    // Freeing the tiles frees the driver's cell data without a device.
    DID_FreeTileArray(&array, 0);
}

TEST(DidwEndToEnd, BitonalCellArrayDrawsItsFirstColourWhereSet)
{
    DidwSurface s(60, 40, GDI_DEVICE_TRUECOLOUR, RGB(0, 255, 0));
    RasterImage* image = nullptr;
    const AttrPair allocate{IMG_ATTR_ALLOCATE, 1};
    ASSERT_EQ(IMG_Create(&image, &IMG_FormatBitonal, 3, 1, &allocate, 1), 0);
    IMG_GetData(image)[0] = 0xA0;  // set, clear, set
    CellArrayData cells{};
    // P and Q are opposite corners. R shares its y with P and its x with Q, so the cells of a row
    // run from P towards R.
    cells.p = DidPoint{10, 10, 0};
    cells.r = DidPoint{30, 10, 0};
    cells.q = DidPoint{30, 20, 0};
    cells.nx = 3;
    cells.ny = 1;
    cells.image = image;
    cells.firstColor = &red;
    cells.extent = DidRect{10, 10, 30, 20};
    ASSERT_EQ(DID_DrawCellArray(s.device, &cells), 1);
    // Three cells share x 10 to 30: about 6.7 units each.
    EXPECT_EQ(s.at(12, 15), kRed);
    EXPECT_EQ(s.at(20, 15), RGB(0, 255, 0));  // the clear cell takes the background
    EXPECT_EQ(s.at(27, 15), kRed);
    EXPECT_EQ(s.at(33, 15), kWhite);  // nothing past Q
    // The two red cells together cover roughly 13 x 10 pixels. The low bound leaves room for edge
    // rounding.
    EXPECT_GT(s.count(kRed), 50);
    // Also releases the image, which the test does not destroy itself.
    DID_FreeCellArray(&cells, 0);
}

TEST(DidwEndToEnd, CellArrayFillsExactlyTheBoxOfItsCorners)
{
    // 2 x 2 cells, P = (0, 100) and Q = (100, 0) the outer corners, on a device with world y up.
    DidwSurface s(120, 120);
    // Device y is 110 minus world y: the box from world y 100 down to 0 covers rows 10 to 110.
    s.device->windowMatrix = DidMatrix{1, 0, 0, -1, 0, 110};
    RasterImage* image = nullptr;
    const AttrPair allocate{IMG_ATTR_ALLOCATE, 1};
    ASSERT_EQ(IMG_Create(&image, &IMG_FormatRgb, 2, 2, &allocate, 1), 0);
    const uint8_t colours[12] = {255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0, 0};  // red blue / green black
    // Copies both rows in one go, so it relies on rows of 6 bytes without padding.
    std::copy(colours, colours + 12, IMG_GetData(image));
    CellArrayData cells{};
    cells.p = DidPoint{0, 100, 0};
    cells.q = DidPoint{100, 0, 0};
    cells.r = DidPoint{100, 100, 0};
    cells.nx = cells.ny = 2;
    cells.image = image;
    cells.extent = DidRect{0, 0, 100, 100};
    ASSERT_EQ(DID_DrawCellArray(s.device, &cells), 1);
    // Turns world y back into a row, so the checks can be read in world coordinates: (75, 75)
    // reads pixel (75, 35).
    const auto world = [&](int x, int y) { return s.at(x, 110 - y); };
    // P is the top left corner, so the first image row fills the upper half, world y 50 to 100.
    EXPECT_EQ(world(75, 75), kBlue);  // cell (1, 0)
    EXPECT_EQ(world(25, 75), kRed);
    EXPECT_EQ(world(25, 25), RGB(0, 255, 0));
    EXPECT_EQ(world(75, 25), kBlack);
    int past = 0;
    // Starts at column 101, leaving out column 100, on which the box's own edge lies.
    for (int y = 0; y < 120; ++y)
        for (int x = 101; x < 120; ++x) past += s.at(x, y) != kWhite;
    EXPECT_EQ(past, 0);
    DID_FreeCellArray(&cells, 0);
}

TEST(DidwEndToEnd, HollowPolygonWithoutEdgeIsVisible)
{
    DidwSurface s(60, 60);
    DidPoint points[4] = {{10, 10, 0}, {50, 10, 0}, {50, 50, 0}, {10, 50, 0}};
    PolylineData polygon{};
    polygon.kind = 2;
    // Four points without a repeat of the first, so the left side exists only if the driver closes
    // the outline.
    polygon.count = 4;
    polygon.points = points;
    polygon.extent = DidRect{10, 10, 50, 50};
    // The line is black and the fill red, so the colour of the outline tells which of the two
    // bundles drew it.
    polygon.line = DidwLine(1, 0, &black);
    polygon.fill = DidwFill(1, &red, 0);
    ASSERT_EQ(DID_DrawPolyline(s.device, &polygon, 0, 3, 0, 0), 1);
    EXPECT_EQ(s.at(30, 10), kRed);
    EXPECT_EQ(s.at(10, 30), kRed);  // closing edge
    EXPECT_EQ(s.at(30, 30), kWhite);
}

}  // namespace

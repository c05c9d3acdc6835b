/*
 * Checks images split into a grid of tiles: how the grid is laid out, when tile buffers appear and
 * are evicted, and whether pixel access hides the tile borders. Tiles are linked to their
 * neighbours, and IMG_FetchTile makes a tile's buffer available, through the load hook where one
 * is needed. Cursors walk across borders and serve as the common way to read tiled and flat
 * images. The closing tests run the image operations on a tiled and a flat image with equal pixels
 * and expect equal results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "image/IMG_Convert.h"
#include "image/IMG_Filter.h"
#include "image/IMG_Morph.h"
#include "image/IMG_Scale.h"
#include "image/IMG_Simplify.h"
#include "image/IMG_Image.h"
#include "image/IMG_Tile.h"

namespace {

struct ImageDeleter {
    void operator()(RasterImage* i) const { IMG_Destroy(i); }
};
using ImagePtr = std::unique_ptr<RasterImage, ImageDeleter>;

// Passes the attributes in the order given; an empty list produces an ordinary flat image, which
// MakePair relies on.
ImagePtr MakeTiled(const ImageFormat& format, uint32_t w, uint32_t h, std::vector<AttrPair> attrs) {
    RasterImage* image = nullptr;
    EXPECT_EQ(IMG_Create(&image, &format, w, h, attrs.data(), static_cast<int32_t>(attrs.size())), 0);
    return ImagePtr(image);
}

int loads = 0, unloads = 0;
// The hook supplies the buffer and must set the resident flag itself. The buffer covers a full
// tile, stride times tile height, even where the tile overhangs the image.
int32_t LoadTile(RasterImage* image, ImageTile* tile) {
    ++loads;
    tile->buffer = static_cast<uint8_t*>(std::calloc(IMG_GetStride(image) * IMG_GetTileHeight(image), 1));
    tile->flags |= IMG_TILE_RESIDENT;
    return 0;
}
// Frees the buffer but leaves the pointer and the flag as they are. The eviction test finds both
// cleared afterwards, so that is the engine's part of the job.
int32_t UnloadTile(RasterImage*, ImageTile* tile) {
    ++unloads;
    std::free(tile->buffer);
    return 0;
}

}  // namespace

// A given tile width rounds the grid up: 600 / 256 needs 3 columns and 300 / 256 needs 2 rows. The
// full row counts whole tiles, 3 * 256 = 768 bytes, including the part of the last tile beyond the
// image.
TEST(Tiles, GridFromTileWidth) {
    ImagePtr image = MakeTiled(IMG_FormatGrey, 600, 300, {{IMG_ATTR_TILE_WIDTH, 256}});
    EXPECT_EQ(image->tilesAcross, 3u);
    EXPECT_EQ(image->tilesDown, 2u);
    EXPECT_EQ(IMG_GetTileWidth(image.get()), 256u);
    EXPECT_EQ(IMG_GetTileHeight(image.get()), 256u);
    EXPECT_EQ(IMG_GetFullRowBytes(image.get()), 3u * 256);
    ImageTile* tile = nullptr;
    uint32_t column = 0, row = 0;
    uint8_t* address = IMG_GetPixelAddress(image.get(), 599, 299, &tile, &column, &row);
    ASSERT_NE(address, nullptr);
    // Pixel (599, 299) is in tile column 2 and tile row 1, at 599 - 512 = 87 and 299 - 256 = 43
    // inside that tile. Moving off the grid gives null.
    EXPECT_EQ(tile, IMG_TileDown(IMG_TileRight(IMG_TileRight(image->firstTile))));
    EXPECT_EQ(column, 599u - 512);
    EXPECT_EQ(row, 299u - 256);
    EXPECT_EQ(IMG_TileUp(image->firstTile), nullptr);
}

// A given tile count rounds the tile width down: 10 / 4 = 2, so four tiles cover columns 0 to 7.
// Columns 8 and 9 belong to no tile, and callers must expect a null address for them.
TEST(Tiles, PixelsOutsideEveryTileHaveNoAddress) {
    ImagePtr image = MakeTiled(IMG_FormatGrey, 10, 4, {{IMG_ATTR_TILES_ACROSS, 4}});
    EXPECT_EQ(IMG_GetTileWidth(image.get()), 2u);
    EXPECT_NE(IMG_GetPixelAddress(image.get(), 7, 0, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(IMG_GetPixelAddress(image.get(), 8, 0, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(IMG_GetPixelAddress(image.get(), 9, 3, nullptr, nullptr, nullptr), nullptr);
}

TEST(Tiles, LazyBuffersComeWithTheFirstFetch) {
    ImagePtr image = MakeTiled(IMG_FormatGrey, 20, 20, {{IMG_ATTR_TILE_WIDTH, 8}, {IMG_ATTR_TILE_HEIGHT, 8},
                                                       {IMG_ATTR_LAZY_TILES, 1}});
    // Walks the first tile row before anything is fetched, so no buffer may exist yet.
    for (ImageTile* t = image->firstTile; t != nullptr; t = t->right) EXPECT_EQ(t->buffer, nullptr);
    ImageTile* second = IMG_TileRight(image->firstTile);
    EXPECT_NE(IMG_FetchTile(image.get(), second), nullptr);
    EXPECT_NE(second->buffer, nullptr);
    EXPECT_EQ(image->firstTile->buffer, nullptr);
    EXPECT_EQ(image->residentCount, 1u);
    // Fetching a tile that is already resident must not count it twice, or the resident limit
    // would be reached too early.
    IMG_FetchTile(image.get(), second);
    EXPECT_EQ(image->residentCount, 1u);
    EXPECT_EQ(IMG_FetchTile(image.get(), nullptr), nullptr);
}

TEST(Tiles, HooksLoadAndEvict) {
    loads = unloads = 0;
    TileIoHooks hooks = {nullptr, LoadTile, UnloadTile};
    // With allocation off the image has no pixel storage of its own, so the hooks must be
    // installed before the first fetch. Width 30 with tiles of 10 gives three tiles, one more than
    // may be resident.
    ImagePtr image = MakeTiled(IMG_FormatGrey, 30, 10, {{IMG_ATTR_ALLOCATE, 0},
                                                       {IMG_ATTR_TILE_WIDTH, 10},
                                                       {IMG_ATTR_TILE_HEIGHT, 10},
                                                       {IMG_ATTR_RESIDENT_MAX, 2}});
    IMG_SetTileHooks(image.get(), &hooks);
    ImageTile* a = image->firstTile;
    ImageTile* b = a->right;
    ImageTile* c = b->right;
    EXPECT_NE(IMG_FetchTile(image.get(), a), nullptr);
    EXPECT_NE(IMG_FetchTile(image.get(), b), nullptr);
    EXPECT_EQ(unloads, 0);
    // The third fetch goes over the limit of 2 and pushes out a, the tile fetched first. The count
    // stays at 2.
    EXPECT_NE(IMG_FetchTile(image.get(), c), nullptr);
    EXPECT_EQ(loads, 3);
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(a->buffer, nullptr);
    EXPECT_FALSE(a->flags & IMG_TILE_RESIDENT);
    EXPECT_EQ(image->residentCount, 2u);
    // The hooks own the buffers of an image without storage: free the two still loaded.
    std::free(b->buffer);
    std::free(c->buffer);
    // Cleared so that destroying the image does not meet pointers to freed memory.
    b->buffer = c->buffer = nullptr;
}

TEST(Tiles, AnEvictedLazyTileComesBackThroughTheLoadHook) {
    // Hooks that keep an owning image's evicted tiles aside and give them back on load; the
    // engine makes and frees the buffers of an owning image.
    static std::vector<std::vector<uint8_t>> kept;
    // Static because the member functions of a local struct cannot use the ordinary local
    // variables around it.
    static int loadCalls;
    kept.assign(3, {});
    loadCalls = 0;
    struct Hooks {
        // One factor is widened first so that the product is computed in size_t.
        static size_t Bytes(RasterImage* image) { return size_t{IMG_GetStride(image)} * IMG_GetTileHeight(image); }
        // Counts steps to the right from the first tile, so it works for tiles of the top row. The
        // image is 24 by 8 with tiles of 8, which is a single row of three; a tile elsewhere would
        // run the loop off the end.
        static size_t Index(RasterImage* image, ImageTile* tile) {
            size_t i = 0;
            for (ImageTile* t = image->firstTile; t != tile; t = t->right) ++i;
            return i;
        }
        // Gives the engine a new buffer holding the saved bytes. It expects a saved copy of full
        // tile size, which exists once the tile has been evicted.
        static int32_t Load(RasterImage* image, ImageTile* tile) {
            ++loadCalls;
            tile->buffer = static_cast<uint8_t*>(std::malloc(Bytes(image)));
            std::copy(kept[Index(image, tile)].begin(), kept[Index(image, tile)].end(), tile->buffer);
            tile->flags |= IMG_TILE_RESIDENT;
            return 0;
        }
        // Saves the bytes but does not free the buffer, unlike UnloadTile above, because here the
        // engine owns it and a second free would follow.
        static int32_t Unload(RasterImage* image, ImageTile* tile) {
            kept[Index(image, tile)].assign(tile->buffer, tile->buffer + Bytes(image));
            return 0;
        }
    };
    TileIoHooks hooks = {nullptr, Hooks::Load, Hooks::Unload};
    ImagePtr image = MakeTiled(IMG_FormatGrey, 24, 8, {{IMG_ATTR_TILE_WIDTH, 8}, {IMG_ATTR_TILE_HEIGHT, 8},
                                                      {IMG_ATTR_LAZY_TILES, 1}, {IMG_ATTR_RESIDENT_MAX, 1}});
    IMG_SetTileHooks(image.get(), &hooks);
    ImageTile* a = image->firstTile;
    ImageTile* b = a->right;
    uint8_t* data = IMG_FetchTile(image.get(), a);
    ASSERT_NE(data, nullptr);
    // The pattern is nonzero so that a newly zeroed buffer cannot pass for the restored tile.
    std::fill(data, data + Hooks::Bytes(image.get()), uint8_t{0x5A});
    ASSERT_NE(IMG_FetchTile(image.get(), b), nullptr);   // evicts a through the unload hook
    EXPECT_EQ(a->buffer, nullptr);
    data = IMG_FetchTile(image.get(), a);
    ASSERT_NE(data, nullptr);
    // Three fetches but one load: the first fetches of a and b got fresh buffers from the engine,
    // and the hook was needed just for the tile that had been evicted.
    EXPECT_EQ(loadCalls, 1);
    for (size_t i = 0; i < Hooks::Bytes(image.get()); ++i) ASSERT_EQ(data[i], 0x5A) << i;
}

TEST(Tiles, CursorCrossesTileBorders) {
    for (const ImageFormat* format : {&IMG_FormatGrey, &IMG_FormatRgb, &IMG_FormatBitonal}) {
        // An 11 by 7 image with 4 by 3 tiles has a 3 by 3 grid whose last column is 3 pixels wide
        // and whose last row is 1 high, so partial tiles are crossed too.
        ImagePtr image = MakeTiled(*format, 11, 7, {{IMG_ATTR_TILE_WIDTH, 4}, {IMG_ATTR_TILE_HEIGHT, 3}});
        const uint32_t bits = IMG_GetBitsPerPixel(image.get());
        // Gives each position a known value for the pixel size at hand. The largest v is 70 + 78 +
        // 1 = 149, which fits a byte, and no two positions share a v, so a step into the wrong
        // tile shows up in the grey and RGB runs.
        auto value = [&](uint32_t x, uint32_t y) {
            const uint32_t v = x * 7 + y * 13 + 1;
            return bits == 1 ? (v % 3 == 0 ? 1u : 0u) : bits == 8 ? v & 0xFF : v * 0x010203u & 0xFFFFFF;
        };
        PixelCursor row;
        IMG_InitCursor(&row, image.get(), 0, 0);
        for (uint32_t y = 0; y < 7; ++y) {
            PixelCursor c = row;
            for (uint32_t x = 0; x < 11; ++x) {
                IMG_CursorSet(&c, value(x, y));
                IMG_StepRight(&c);
            }
            IMG_StepDown(&row);
        }
        for (uint32_t y = 0; y < 7; ++y)
            for (uint32_t x = 0; x < 11; ++x) {
                PixelCursor probe;
                // A cursor placed directly at (x, y) must find what the stepping cursor wrote, so
                // stepping and lookup have to agree on the tile.
                IMG_InitCursor(&probe, image.get(), x, y);
                ASSERT_EQ(IMG_CursorGet(&probe), value(x, y)) << bits << " " << x << "," << y;
            }
        // Walking back left and up meets the same pixels.
        PixelCursor back;
        IMG_InitCursor(&back, image.get(), 10, 6);
        for (int x = 10; x >= 0; --x) {
            ASSERT_EQ(IMG_CursorGet(&back), value(static_cast<uint32_t>(x), 6)) << bits << " " << x;
            IMG_StepLeft(&back);
        }
        PixelCursor up;
        // Going up from row 6 crosses tile borders between rows 6 and 5 and between rows 3 and 2.
        IMG_InitCursor(&up, image.get(), 5, 6);
        for (int y = 6; y >= 0; --y) {
            ASSERT_EQ(IMG_CursorGet(&up), value(5, static_cast<uint32_t>(y)));
            IMG_StepUp(&up);
        }
        RasterImage* raw = nullptr;
        ASSERT_EQ(IMG_Copy(image.get(), &raw), 0);
        ImagePtr copy(raw);
        PixelCursor probe;
        // Pixel (9, 5) is in tile column 2 and tile row 1, so the copy must have carried over more
        // than the first tile.
        IMG_InitCursor(&probe, copy.get(), 9, 5);
        EXPECT_EQ(IMG_CursorGet(&probe), value(9, 5));
    }
}

namespace {

// A tiled image and a flat one holding the same pixels.
void MakePair(const ImageFormat& format, uint32_t w, uint32_t h, ImagePtr& tiled, ImagePtr& flat) {
    // Tiles of 5 by 4 do not divide the 13 by 11 size used below, so operations also meet partial
    // tiles.
    tiled = MakeTiled(format, w, h, {{IMG_ATTR_TILE_WIDTH, 5}, {IMG_ATTR_TILE_HEIGHT, 4}});
    flat = MakeTiled(format, w, h, {});
    const uint32_t bits = IMG_GetBitsPerPixel(flat.get());
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t v = (x * 37 + y * 91 + (x / 3) * (y / 2) * 11) & 0xFF;
            // RGB pixels get three different channels, so a swapped channel is noticed: v = 200
            // gives 200, 55 and 100. Bitonal pixels come from a threshold on v.
            const uint32_t pixel = bits == 1 ? (v > 120) : bits == 8 ? v : (v << 16) | ((255 - v) << 8) | (v / 2);
            PixelCursor a, b;
            IMG_InitCursor(&a, tiled.get(), x, y);
            IMG_InitCursor(&b, flat.get(), x, y);
            IMG_CursorSet(&a, pixel);
            IMG_CursorSet(&b, pixel);
        }
}

// Compares through cursors, so the two images may differ in tiling, and padding is ignored. A
// failing ASSERT leaves this helper but not the calling test, which goes on to its cleanup.
void ExpectSame(const RasterImage* a, const RasterImage* b, const char* what) {
    ASSERT_NE(a, nullptr) << what;
    ASSERT_NE(b, nullptr) << what;
    ASSERT_EQ(IMG_GetWidth(a), IMG_GetWidth(b)) << what;
    ASSERT_EQ(IMG_GetHeight(a), IMG_GetHeight(b)) << what;
    for (uint32_t y = 0; y < IMG_GetHeight(a); ++y)
        for (uint32_t x = 0; x < IMG_GetWidth(a); ++x) {
            PixelCursor ca, cb;
            IMG_InitCursor(&ca, a, x, y);
            IMG_InitCursor(&cb, b, x, y);
            ASSERT_EQ(IMG_CursorGet(&ca), IMG_CursorGet(&cb)) << what << " at " << x << "," << y;
        }
}

}  // namespace

TEST(Tiles, OperationsReadTiledImagesLikeFlatOnes) {
    for (const ImageFormat* format : {&IMG_FormatGrey, &IMG_FormatRgb, &IMG_FormatBitonal, &IMG_FormatMapped}) {
        ImagePtr tiled, flat;
        MakePair(*format, 13, 11, tiled, flat);
        for (const ImageFormat* target : {&IMG_FormatGrey, &IMG_FormatRgb, &IMG_FormatMapped, &IMG_FormatBitonal}) {
            ConvertOptions options = {};
            options.flags = IMG_CONV_METHOD;
            options.method = 7;
            RasterImage *a = nullptr, *b = nullptr;
            ASSERT_EQ(IMG_Convert(tiled.get(), &options, target, &a), 0);
            ASSERT_EQ(IMG_Convert(flat.get(), &options, target, &b), 0);
            ExpectSame(a, b, "convert");
            // The same two pointers receive the next results, so these must be destroyed before
            // they are overwritten.
            IMG_Destroy(a);
            IMG_Destroy(b);
        }
        ScaleOptions scale = {};
        RasterImage *a = nullptr, *b = nullptr;
        // The factors enlarge one axis and reduce the other, so the shared reducing map is
        // exercised on tiles.
        ASSERT_EQ(IMG_Scale(tiled.get(), 1.7f, 0.6f, &scale, &a), 0);
        ASSERT_EQ(IMG_Scale(flat.get(), 1.7f, 0.6f, &scale, &b), 0);
        ExpectSame(a, b, "scale");
        IMG_Destroy(a);
        IMG_Destroy(b);
        ConvertOptions none = {};
        ASSERT_EQ(IMG_Filter(tiled.get(), &none, &IMG_FilterSpecMedian, &a), 0);
        ASSERT_EQ(IMG_Filter(flat.get(), &none, &IMG_FilterSpecMedian, &b), 0);
        ExpectSame(a, b, "filter");
        IMG_Destroy(a);
        IMG_Destroy(b);
        ASSERT_EQ(IMG_SimplifyColors(tiled.get(), &none, 3, &a), 0);
        ASSERT_EQ(IMG_SimplifyColors(flat.get(), &none, 3, &b), 0);
        ExpectSame(a, b, "simplify");
        IMG_Destroy(a);
        IMG_Destroy(b);
        // Opening is compared for the grey format only.
        if (format == &IMG_FormatGrey) {
            ASSERT_EQ(IMG_Open(tiled.get(), 3, &none, &a), 0);
            ASSERT_EQ(IMG_Open(flat.get(), 3, &none, &b), 0);
            ExpectSame(a, b, "open");
            IMG_Destroy(a);
            IMG_Destroy(b);
        }
    }
}

TEST(Tiles, RefusedTiledForms) {
    ImagePtr image = MakeTiled(IMG_FormatGrey, 8, 8, {{IMG_ATTR_TILE_WIDTH, 4}});
    // A tiled image has no single buffer to point at, so callers must go through tiles, pixel
    // addresses or cursors. For the same reason it is refused as the parent of a view.
    EXPECT_EQ(IMG_GetData(image.get()), nullptr);
    RasterImage* out = reinterpret_cast<RasterImage*>(1);
    const AttrPair view[] = {{IMG_ATTR_PARENT, reinterpret_cast<uintptr_t>(image.get())}};
    EXPECT_EQ(IMG_Create(&out, &IMG_FormatGrey, 2, 2, view, 1), IMG_ERR_UNSUPPORTED);
    EXPECT_EQ(out, nullptr);
    // Nine tiles across 8 pixels would give a tile width of 8 / 9 = 0.
    const AttrPair tooMany[] = {{IMG_ATTR_TILES_ACROSS, 9}};
    EXPECT_EQ(IMG_Create(&out, &IMG_FormatGrey, 8, 8, tooMany, 1), IMG_ERR_UNSUPPORTED);
}

// Records and result codes shared by every module of the raster image engine.
#pragma once

#include <cstdint>

// Results of the engine's operations: 0 for success, else one of these codes.
enum ImageError : int32_t {
    IMG_OK = 0,                  // success
    IMG_ERR_MEMORY = 1,          // out of memory, or a failed step of the CCITT decoder
    IMG_ERR_POOL = 6005,         // shared-buffer pool not available, or no CCITT decoder slot free
    IMG_ERR_UNSUPPORTED = 6006,  // operation not offered, option refused, or undefined input
    IMG_ERR_NO_COLORMAP = 6008,  // mapped target without colormap and none in the options
};

// One {tag, value} element of an attribute list; for get operations value is an address.
struct AttrPair {
    uint32_t tag;     // attribute tag
    uintptr_t value;  // value, or the address of a value or of the answer
};

// Image attribute tags of IMG_Create, IMG_GetAttributes and IMG_SetAttributes.
enum ImageAttrTag : uint32_t {
    IMG_ATTR_DATA = 1,           // caller's pixel buffer (not owned)
    IMG_ATTR_ALLOCATE = 3,       // 1 allocates zeroed owned storage
    IMG_ATTR_PARENT = 4,         // the image becomes a view on this image
    IMG_ATTR_VIEW_X = 5,         // view origin x in the parent
    IMG_ATTR_VIEW_Y = 6,         // view origin y in the parent
    IMG_ATTR_ALIGNMENT = 7,      // row alignment in bits (8, 16, 32)
    IMG_ATTR_COLORMAP = 8,       // colormap to copy into the image
    IMG_ATTR_BIT_ORDER = 9,      // 0 least significant bit first, else most significant first
    IMG_ATTR_TILE_WIDTH = 10,    // tile width (tiled storage)
    IMG_ATTR_TILE_HEIGHT = 11,   // tile height (tiled storage)
    IMG_ATTR_TILES_ACROSS = 12,  // tiles across (tiled storage)
    IMG_ATTR_TILES_DOWN = 13,    // tiles down (tiled storage)
    IMG_ATTR_MARK = 14,          // sets flag 128
    IMG_ATTR_RESIDENT_MAX = 17,  // resident tile maximum
    IMG_ATTR_LAZY_TILES = 18,    // lazy tile buffers
};

// Pixel-format types (first word of ImageFormat).
enum ImageFormatType : uint32_t {
    IMG_TYPE_BITONAL = 0,  // 1 bit per pixel
    IMG_TYPE_MAPPED = 1,   // 8-bit colormap indexes
    IMG_TYPE_RGB = 2,      // 24 bits, bytes R, G, B
    IMG_TYPE_GREY = 3,     // 8-bit grey
    IMG_TYPE_OTHER = 4,    // none of the four built-in formats
};

// Pixel-format descriptor, copied into every image.
struct ImageFormat {
    uint32_t type;                // ImageFormatType
    uint32_t model;               // colour model code
    uint32_t direct;              // 0 indexed (needs a colormap), else direct
    uint32_t bitsPerPixel;        // bits per pixel
    uint32_t componentSize[4];    // size in bits of components 1 to 4
    uint32_t componentSecond[4];  // second word per component, only compared
    uint32_t componentCount;      // number of components
};

// Bit orders of 1-bit pixels within a byte.
enum ImageBitOrder : uint32_t {
    IMG_LSB_FIRST = 1,  // least significant bit first
    IMG_MSB_FIRST = 2,  // most significant bit first (default)
};

// Image flag bits.
enum ImageFlag : uint32_t {
    IMG_FLAG_OWNS = 4,       // owns its storage (own buffer or a reference on a shared one)
    IMG_FLAG_VIEW = 8,       // a view on a parent
    IMG_FLAG_TILED = 64,     // tiled storage
    IMG_FLAG_MARK = 128,     // set by tag 14, read by nothing
    IMG_FLAG_LAZY = 0x100,   // lazy tiles
};

struct ColorMap;
struct RasterImage;
struct ImageTile;
struct RefHandle;

// Options of conversions, rectangle copies, filters, morphology and simplification; zero-fill
// it and set a flag bit for each word given.
struct ConvertOptions {
    uint32_t flags;        // word 0: which words are valid (IMG_CONV_*)
    uint32_t word1;        // word 1: unused here
    uint32_t word2;        // word 2: unused here
    int32_t method;        // word 3: dithering method (flag 4)
    uint32_t copyCheck;    // word 4: copy check word (flag 8)
    ColorMap* colorMap;    // word 5: colormap for a mapped target (flag 32)
    uint32_t bitOrder;     // word 6: bit order for the target (flag 16)
    uint32_t shareMode;    // word 7: 1 = target shares the source's storage (flag 64)
    float regionX;         // word 8: region x (flag 128)
    float regionY;         // word 9: region y (flag 128)
    float regionWidth;     // word 10: region width (flag 128)
    float regionHeight;    // word 11: region height (flag 128)
    uint32_t fillColor;    // word 12: fill colour, bytes R, G, B (flag 0x100)
    uint32_t remap;        // word 13: remap switch (flag 0x200)
};

// Flag bits of ConvertOptions::flags.
enum ConvertFlag : uint32_t {
    IMG_CONV_METHOD = 4,          // method word given
    IMG_CONV_COPY_CHECK = 8,      // copy check word given
    IMG_CONV_BIT_ORDER = 16,      // bit order word given
    IMG_CONV_COLORMAP = 32,       // colormap word given
    IMG_CONV_SHARE = 64,          // share mode given
    IMG_CONV_REGION = 128,        // region given
    IMG_CONV_FILL = 0x100,        // fill colour given
    IMG_CONV_REMAP = 0x200,       // remap word given
    IMG_CONV_COMPLEMENT = 0x800,  // write the complement (grey morphology)
};

// Dithering methods of the conversions.
enum DitherMethod : int32_t {
    IMG_METHOD_NEAREST = 0,    // threshold / nearest colour
    IMG_METHOD_DIFFUSION = 2,  // error diffusion
    IMG_METHOD_ORDERED = 7,    // ordered dither
};

// Options of IMG_Scale; zero-fill it and set a flag bit for each word given.
struct ScaleOptions {
    uint32_t flags;        // word 0: IMG_SCALE_*
    uint32_t blankResult;  // word 1: nonzero returns the generic result unfilled (flag 1)
    uint32_t mode;         // word 2: 1 selects the bitonal reduction (flag 2)
    uint32_t unused[5];    // words 3 to 7
    float regionX;         // word 8: region x in source pixels (flag 128)
    float regionY;         // word 9: region y (flag 128)
    float regionWidth;     // word 10: region width (flag 128)
    float regionHeight;    // word 11: region height (flag 128)
};

// Flag bits of ScaleOptions::flags.
enum ScaleFlag : uint32_t {
    IMG_SCALE_BLANK = 1,     // blank-result word given
    IMG_SCALE_MODE = 2,      // mode word given
    IMG_SCALE_REGION = 128,  // region given
};

// Slot types of an ImageClass.
using ImageScaleFn = int32_t (*)(RasterImage* source, float xFactor, float yFactor,
                                 const ScaleOptions* options, RasterImage** out);
using ImageConvertFn = int32_t (*)(const RasterImage* source, const ConvertOptions* options,
                                   const ImageFormat* target, RasterImage** out);
using ImageCopyRectFn = int32_t (*)(const RasterImage* source, const ConvertOptions* options,
                                    uint32_t x, uint32_t y, RasterImage* destination, uint32_t dx,
                                    uint32_t dy, int32_t width, int32_t height);
using ImageSpareFn = int32_t (*)();

// Operation table of a pixel format; an empty slot means the format does not offer it.
struct ImageClass {
    ImageScaleFn scale;        // slot 0
    ImageSpareFn slot1;        // slot 1
    ImageSpareFn slot2;        // slot 2
    ImageConvertFn convert;    // slot 3
    ImageCopyRectFn copyRect;  // slot 4
    ImageSpareFn slot5;        // slot 5
    ImageSpareFn slot6;        // slot 6
};

// Hooks that load, unload and produce tile data of a tiled image.
struct TileIoHooks {
    int32_t (*produce)(RasterImage*, ImageTile*);  // sets the current data of a produced tile
    int32_t (*load)(RasterImage*, ImageTile*);     // loads a tile that is not resident
    int32_t (*unload)(RasterImage*, ImageTile*);   // gives up a tile leaving the cache
};

// Size of the optional block attached to an image and duplicated by IMG_Copy.
constexpr uint32_t IMG_ATTACHED_BLOCK_SIZE = 276;

// The engine's image record.
struct RasterImage {
    uint32_t flags;             // ImageFlag bits
    const ImageClass* cls;      // operation table of the format
    uint8_t* attached;          // optional 276-byte block, duplicated by IMG_Copy
    uint32_t width;             // width in pixels
    uint32_t height;            // height in pixels
    ColorMap* colorMap;         // the image's own colormap, or null
    RasterImage* parent;        // parent of a view
    uint32_t viewX;             // view origin x in the parent
    uint32_t viewY;             // view origin y in the parent
    uint32_t originColumn;      // origin column inside the first tile of a tiled view
    uint32_t originRow;         // origin row inside the first tile of a tiled view
    RefHandle* sharedHandle;    // handle of a pixel buffer shared with views
    ImageFormat format;         // the image's copy of its format
    uint32_t stride;            // bytes per row
    uint32_t bitOrder;          // ImageBitOrder
    uint32_t rowAlignment;      // row alignment in bits
    uint8_t* data;              // address of pixel (0, 0)
    RasterImage* linked;        // second image copied along by IMG_Copy
    TileIoHooks* tileHooks;     // tile hooks (tiled images)
    uint32_t tileWidth;         // tile width (the width of a flat image)
    uint32_t tileHeight;        // tile height (the height of a flat image)
    uint32_t tilesAcross;       // tiles across (1 for a flat image)
    uint32_t tilesDown;         // tiles down (1 for a flat image)
    uint32_t tileCount;         // tile count (1 for a flat image)
    ImageTile* firstTile;       // top-left tile, null for a flat image
    ImageTile* lruHead;         // most recently fetched tile
    ImageTile* lruTail;         // least recently fetched tile
    uint32_t residentCount;     // tiles in the cache list
    uint32_t residentMax;       // resident tile maximum
};

// State with which a pixel loop walks one image.
struct PixelCursor {
    uint32_t mask;                // bit mask of the pixel in its byte (1-bit images)
    uint8_t* address;             // byte address of the pixel
    uint32_t bitOffset;           // bit offset of the pixel inside its byte
    uint32_t bitsPerPixel;        // bits per pixel
    uint32_t stride;              // bytes per row
    const RasterImage* image;     // the image walked
    uint32_t componentOffset[4];  // bit offset of each component inside the pixel
    uint32_t bitOrder;            // bit order of the image
    ImageTile* tile;              // current tile, null for a flat image
    uint32_t rowCounter;          // row in tile + 1
    uint32_t rowsLeft;            // rows left in the tile
    uint32_t columnCounter;       // column in tile + 1
    uint32_t columnsLeft;         // columns left in the tile
    uint32_t lastPixelOffset;     // byte offset of the last pixel of a tile row
    uint32_t lastRowOffset;       // byte offset of the last row of a tile
};

// Tiled image storage: the tile grid, lazy buffers, hooks and the cache of resident tiles.
#pragma once

#include <cstdint>

#include "image/IMG_Types.h"

// Tile flag bits.
enum ImageTileFlag : uint32_t {
    IMG_TILE_RESIDENT = 2,   // the tile's data need not be loaded
    IMG_TILE_PRODUCED = 4,   // the current data comes from the produce hook
    IMG_TILE_LAZY = 32,      // the buffer is made on first fetch
};

// One tile of a tiled image.
struct ImageTile {
    ImageTile* lruNext;      // next (less recently fetched) tile of the cache list
    ImageTile* lruPrevious;  // previous (more recently fetched) tile
    uint32_t dataSize;       // stride x tile height, once storage is allocated
    uint32_t flags;          // ImageTileFlag bits
    uint8_t* buffer;         // the tile's own buffer, or null
    uint8_t* current;        // the data the pixel loops use
    ImageTile* left;         // neighbours in the grid, null at its edges
    ImageTile* right;
    ImageTile* up;
    ImageTile* down;
    uint8_t inList;          // the tile is in the cache list
};

// Makes tiles down x tiles across linked tiles, the top-left one the image's first tile; 0 or 1.
int32_t IMG_BuildTileGrid(RasterImage* image);
// Gives every tile a zeroed buffer (or marks it lazy) and marks it resident; 0 or 1.
int32_t IMG_AllocateTileStorage(RasterImage* image);
// Frees the tile records of an image, and their buffers when freeBuffers is set.
void IMG_FreeTiles(RasterImage* image, bool freeBuffers);
// The tile's current data, fetched through the cache (lazy buffers, load, eviction); null for
// a null tile, no memory or a failing hook.
uint8_t* IMG_FetchTile(RasterImage* image, ImageTile* tile);
// Installs the hooks of a tiled image (the record stays the caller's); null removes them. The
// tile buffers of an image created without storage belong to the hooks (load gives them,
// unload and the caller free them); those of an owning image belong to the engine.
void IMG_SetTileHooks(RasterImage* image, TileIoHooks* hooks);
ImageTile* IMG_TileLeft(const ImageTile* tile);   // left neighbour or null
ImageTile* IMG_TileRight(const ImageTile* tile);  // right neighbour or null
ImageTile* IMG_TileUp(const ImageTile* tile);     // upper neighbour or null
ImageTile* IMG_TileDown(const ImageTile* tile);   // lower neighbour or null
// Address of pixel (x, y) of a tiled image, with its tile and offsets; null outside the grid.
uint8_t* IMG_TiledPixelAddress(RasterImage* image, int32_t x, int32_t y, ImageTile** tile,
                               uint32_t* columnInTile, uint32_t* rowInTile);

// Tiled image storage: grid, buffers, hooks and the least-recently-used list of tiles.
#include "image/IMG_Tile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "image/IMG_Internal.h"

namespace {

// Keeps the tiles of an image in a grid linked in four directions, and the fetched ones also in a
// list ordered by last use. Pixel access turns a coordinate into a tile and an offset and then
// goes through the fetch, which makes a lazy buffer, calls the load hook or evicts the tile at the
// list's tail as needed. The grid must be built before storage is given to its tiles, and freeing
// walks the same links. The row reader sits on top and joins the pieces of a row from neighbouring
// tiles into one flat row.
void _IMG_Unlink(RasterImage* image, ImageTile* tile) {
    if (tile->lruPrevious != nullptr) tile->lruPrevious->lruNext = tile->lruNext;
    else image->lruHead = tile->lruNext;
    if (tile->lruNext != nullptr) tile->lruNext->lruPrevious = tile->lruPrevious;
    else image->lruTail = tile->lruPrevious;
    tile->lruNext = tile->lruPrevious = nullptr;
    tile->inList = 0;
}

// The tile must not be in the list yet. Neither this nor the unlinking touches residentCount, so
// callers adjust it when a tile enters or leaves for good.
void _IMG_PushFront(RasterImage* image, ImageTile* tile) {
    tile->lruPrevious = nullptr;
    tile->lruNext = image->lruHead;
    if (image->lruHead != nullptr) image->lruHead->lruPrevious = tile;
    image->lruHead = tile;
    if (image->lruTail == nullptr) image->lruTail = tile;
    tile->inList = 1;
}

// Evicts the least recently fetched tile; false when its unload hook fails.
bool _IMG_Evict(RasterImage* image) {
    ImageTile* victim = image->lruTail;
    if (victim == nullptr) return true;
    // An unlinked tile has null links, and unlinking it again would empty the list's head and
    // tail, so only listed tiles may be passed.
    _IMG_Unlink(image, victim);
    --image->residentCount;
    // Without this bit, the next fetch has to go through the load hook.
    victim->flags &= ~IMG_TILE_RESIDENT;
    if (victim->buffer != nullptr) {
        // The unload hook is called without a null check; the fetch evicts only when that hook is
        // present. It runs before the buffer is freed, so it can still read the data.
        if (image->tileHooks->unload(image, victim) != 0) return false;
        // Buffers the engine made for an owning image are the engine's to free; those of an
        // image without storage belong to its hooks.
        if (image->flags & IMG_FLAG_OWNS) std::free(victim->buffer);
        victim->buffer = nullptr;
    }
    victim->current = nullptr;
    return true;
}

template <typename Visit>
void _IMG_ForEachTile(RasterImage* image, Visit visit) {
    for (ImageTile* row = image->firstTile; row != nullptr;) {
        // The links down and right are read before the visit, so the visitor may free the tile it
        // is given.
        ImageTile* below = row->down;
        for (ImageTile* tile = row; tile != nullptr;) {
            ImageTile* next = tile->right;
            visit(tile);
            tile = next;
        }
        row = below;
    }
}

}  // namespace

int32_t IMG_BuildTileGrid(RasterImage* image) {
    ImageTile* above = nullptr;  // first tile of the previous row
    for (uint32_t r = 0; r < image->tilesDown; ++r) {
        ImageTile* left = nullptr;
        ImageTile* rowStart = nullptr;
        ImageTile* up = above;
        for (uint32_t c = 0; c < image->tilesAcross; ++c) {
            // Zeroed records have null links, so a grid cut short by lack of memory can still be
            // walked from firstTile and freed.
            ImageTile* tile = static_cast<ImageTile*>(std::calloc(1, sizeof(ImageTile)));
            if (tile == nullptr) return 1;
            if (image->flags & IMG_FLAG_LAZY) tile->flags = IMG_TILE_LAZY;
            if (image->firstTile == nullptr) image->firstTile = tile;
            if (rowStart == nullptr) rowStart = tile;
            tile->left = left;
            if (left != nullptr) left->right = tile;
            tile->up = up;
            if (up != nullptr) {
                up->down = tile;
                // Moves along the upper row in step with c, so each tile is joined to the one
                // directly above it.
                up = up->right;
            }
            left = tile;
        }
        above = rowStart;
    }
    return 0;
}

int32_t IMG_AllocateTileStorage(RasterImage* image) {
    const size_t size = static_cast<size_t>(image->stride) * image->tileHeight;
    bool failed = false;
    _IMG_ForEachTile(image, [&](ImageTile* tile) {
        // The walk cannot be broken off, so after a failure the remaining visits do nothing.
        // Buffers made until then stay with their tiles.
        if (failed) return;
        if (image->flags & IMG_FLAG_LAZY) {
            tile->flags |= IMG_TILE_LAZY;
        } else {
            // At least one byte is requested, so a null result means lack of memory and not an
            // empty tile.
            tile->buffer = static_cast<uint8_t*>(std::calloc(size != 0 ? size : 1, 1));
            if (tile->buffer == nullptr) {
                failed = true;
                return;
            }
            tile->flags &= ~IMG_TILE_LAZY;
        }
        tile->dataSize = static_cast<uint32_t>(size);
        // Lazy tiles are marked too, although they have no buffer yet; otherwise their first fetch
        // would ask the load hook for data.
        tile->flags |= IMG_TILE_RESIDENT;
    });
    return failed ? 1 : 0;
}

void IMG_FreeTiles(RasterImage* image, bool freeBuffers) {
    _IMG_ForEachTile(image, [&](ImageTile* tile) {
        if (freeBuffers) std::free(tile->buffer);
        std::free(tile);
    });
    image->firstTile = image->lruHead = image->lruTail = nullptr;
    image->residentCount = 0;
}

// The returned address holds only until the tile is evicted, which a fetch of another tile can
// cause, so callers should not keep it across fetches.
uint8_t* IMG_FetchTile(RasterImage* image, ImageTile* tile) {
    if (image == nullptr || tile == nullptr) return nullptr;
    if ((tile->flags & IMG_TILE_LAZY) && (image->flags & IMG_FLAG_OWNS) && tile->buffer == nullptr) {
        const size_t size = static_cast<size_t>(image->tileHeight) * image->stride;
        tile->buffer = static_cast<uint8_t*>(std::malloc(size != 0 ? size : 1));
        if (tile->buffer == nullptr) return nullptr;
        // Only the first fetch makes the buffer: once evicted, the tile's data come back through
        // the load hook, not as a fresh buffer that would lose what the unload hook kept.
        tile->flags = (tile->flags | IMG_TILE_RESIDENT) & ~IMG_TILE_LAZY;
    }
    if (!(tile->flags & IMG_TILE_RESIDENT)) {
        // A tile that is not resident can only come from the load hook.
        if (image->tileHooks == nullptr || image->tileHooks->load == nullptr) return nullptr;
        if (image->tileHooks->load(image, tile) != 0) return nullptr;
    }
    // The cache is bounded only when the hooks can give tiles up again.
    const bool canEvict = image->tileHooks != nullptr && image->tileHooks->unload != nullptr;
    // Room is made before the new tile enters the list, so it cannot evict itself. With a maximum
    // of 2, fetching A, B and then C evicts A, or B if A was fetched again in between. Even a
    // maximum of 0 lets one tile in.
    if (!tile->inList && canEvict && image->residentCount >= image->residentMax) {
        if (!_IMG_Evict(image)) return nullptr;
    }
    if ((tile->flags & IMG_TILE_PRODUCED) && image->tileHooks != nullptr &&
        image->tileHooks->produce != nullptr) {
        // The hook runs on every fetch of a produced tile and sets current itself; its result code
        // is not looked at.
        image->tileHooks->produce(image, tile);
    } else {
        tile->current = tile->buffer;
    }
    // A tile already listed only moves to the front, so the count stays as it is.
    if (tile->inList) {
        _IMG_Unlink(image, tile);
        _IMG_PushFront(image, tile);
    } else {
        _IMG_PushFront(image, tile);
        ++image->residentCount;
    }
    return tile->current;
}

void IMG_SetTileHooks(RasterImage* image, TileIoHooks* hooks) {
    if (image != nullptr && (image->flags & IMG_FLAG_TILED)) image->tileHooks = hooks;
}

ImageTile* IMG_TileLeft(const ImageTile* tile) { return tile != nullptr ? tile->left : nullptr; }
ImageTile* IMG_TileRight(const ImageTile* tile) { return tile != nullptr ? tile->right : nullptr; }
ImageTile* IMG_TileUp(const ImageTile* tile) { return tile != nullptr ? tile->up : nullptr; }
ImageTile* IMG_TileDown(const ImageTile* tile) { return tile != nullptr ? tile->down : nullptr; }

uint8_t* IMG_TiledPixelAddress(RasterImage* image, int32_t x, int32_t y, ImageTile** tileOut,
                               uint32_t* columnInTile, uint32_t* rowInTile) {
    if (tileOut != nullptr) *tileOut = nullptr;
    if (x < 0 || y < 0 || image->tileWidth == 0 || image->tileHeight == 0) return nullptr;
    // The origin shifts a view's coordinates into the grid, in 64 bits so that the sum cannot
    // overflow. With tiles 64 wide and origin column 10, x 60 becomes 70: tile column 1, column 6
    // inside it.
    const uint64_t px = static_cast<uint64_t>(x) + image->originColumn;
    const uint64_t py = static_cast<uint64_t>(y) + image->originRow;
    const uint64_t column = px / image->tileWidth, row = py / image->tileHeight;
    const uint32_t inColumn = static_cast<uint32_t>(px % image->tileWidth);
    const uint32_t inRow = static_cast<uint32_t>(py % image->tileHeight);
    if (columnInTile != nullptr) *columnInTile = inColumn;
    if (rowInTile != nullptr) *rowInTile = inRow;
    ImageTile* tile = image->firstTile;
    for (uint64_t i = 0; i < column && tile != nullptr; ++i) tile = tile->right;
    for (uint64_t i = 0; i < row && tile != nullptr; ++i) tile = tile->down;
    if (tile == nullptr) return nullptr;
    // Stored before the fetch, so the caller learns the tile even when its data cannot be had.
    if (tileOut != nullptr) *tileOut = tile;
    uint8_t* data = IMG_FetchTile(image, tile);
    if (data == nullptr) return nullptr;
    // The bit offset is rounded down to a byte: column 6 at 24 bits is byte 18. For 1-bit pixels,
    // column 13 gives byte 1, and the caller picks the bit using columnInTile.
    return data + (static_cast<size_t>(image->format.bitsPerPixel) * inColumn) / 8 +
           static_cast<size_t>(image->stride) * inRow;
}

const uint8_t* IMG_RowReader::Row(uint32_t y) {
    if (!(image_->flags & IMG_FLAG_TILED)) return IMG_Row(image_, y);
    // Reading changes no pixels here, but fetching tiles reorders the cache list and may load or
    // evict, which needs a non-const image.
    RasterImage* image = const_cast<RasterImage*>(image_);
    const uint32_t bits = image->format.bitsPerPixel;
    // The stride of a tiled image covers one tile row, hence the factor. Zero filling makes a tile
    // that cannot be fetched read as zeros.
    scratch_.assign(static_cast<size_t>(image->stride) * image->tilesAcross + 8, 0);
    for (uint32_t c = 0; c < image->tilesAcross; ++c) {
        const uint64_t first = uint64_t{c} * image->tileWidth;
        if (first >= image->width) break;
        const uint8_t* from = IMG_TiledPixelAddress(image, static_cast<int32_t>(first),
                                                    static_cast<int32_t>(y), nullptr, nullptr,
                                                    nullptr);
        if (from == nullptr) continue;
        // The last tile may reach past the image: width 100 with tiles 64 wide copies 64 pixels,
        // then 36.
        const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(image->tileWidth,
                                                                        image->width - first));
        if (bits % 8 == 0) {
            std::memcpy(scratch_.data() + first * (bits / 8), from, size_t{count} * (bits / 8));
        } else if (bits == 1) {
            // Tile widths need not be multiples of 8, so bits are moved singly: with tiles 12
            // wide, bit 0 of the second tile becomes bit 12 of the row.
            for (uint32_t i = 0; i < count; ++i) {
                IMG_SetRowBit(scratch_.data(), static_cast<uint32_t>(first + i), image->bitOrder,
                              IMG_RowBit(from, i, image->bitOrder));
            }
        }
    }
    return scratch_.data();
}

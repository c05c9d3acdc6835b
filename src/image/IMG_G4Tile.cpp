// Decoding of CCITT Group 4 coded tiles into bitonal images, with rotation.
#include "image/IMG_G4Tile.h"

#include <vector>

#include "image/FAX_Decoder.h"
#include "image/IMG_Internal.h"

namespace {

// Closes a decoder slot when the decoding ends, however it ends.
struct SlotGuard {
    int32_t slot;
    ~SlotGuard() { FAX_CloseDecoder(slot); }
};

// Where tile pixel (x, r) lands in the rotated image.
void _IMG_Destination(int32_t angle, uint32_t width, uint32_t height, uint32_t x, uint32_t r,
                      uint32_t& dx, uint32_t& dy) {
    switch (angle) {
    case 90: dx = r; dy = width - 1 - x; break;
    case 180: dx = width - 1 - x; dy = height - 1 - r; break;
    case 270: dx = height - 1 - r; dy = x; break;
    default: dx = x; dy = r; break;
    }
}

}  // namespace

int32_t IMG_DecodeG4Tile(const uint8_t* data, uint32_t length, uint32_t width, uint32_t height,
                         int32_t angle, RasterImage** out) {
    if (out == nullptr) return IMG_ERR_UNSUPPORTED;
    *out = nullptr;
    if (angle < 0) angle += 360;
    if (angle != 0 && angle != 90 && angle != 180 && angle != 270) return IMG_ERR_UNSUPPORTED;
    if (width == 0 || height == 0 || (data == nullptr && length != 0)) return IMG_ERR_UNSUPPORTED;
    // Every coded row takes at least one bit, so data this short cannot hold the tile; refusing
    // it here spares the allocation of an image that could never be filled.
    if (static_cast<uint64_t>(height) > static_cast<uint64_t>(length) * 8) return IMG_ERR_MEMORY;
    // A coded row of any width can take a single bit, so the data cannot bound the width; a
    // tile beyond 2^31 pixels (256 MB of bits, a sheet of well over two metres a side at
    // 400 dpi) is refused as out of memory before anything is made or touched.
    if (static_cast<uint64_t>(width) * height > IMG_G4_MAX_PIXELS) return IMG_ERR_MEMORY;
    const bool swap = angle == 90 || angle == 270;
    RasterImage* image = nullptr;
    const AttrPair attrs[] = {{IMG_ATTR_ALLOCATE, 1}};
    int32_t rc = IMG_Create(&image, &IMG_FormatBitonal, swap ? height : width,
                            swap ? width : height, attrs, 1);
    if (rc != 0) return rc;
    const int32_t slot = FAX_OpenDecoder(FAX_MODE_T6, width);
    if (slot < 0) {
        IMG_Destroy(image);
        return IMG_ERR_POOL;
    }
    SlotGuard guard{slot};
    if (angle == 0) {
        // Upright: the rows are decoded straight into the image, black as 1 bits. A tile that
        // does not decode whole (a broken code, too many runs, or data that ends early) fails:
        // a partial picture would pass for a good one.
        if (!FAX_DecodeRowsBlack(slot, height, IMG_Row(image, 0), image->stride, data, length)) {
            IMG_Destroy(image);
            return IMG_ERR_MEMORY;
        }
        *out = image;
        return IMG_OK;
    }
    const uint32_t rowBytes = (width + 7) / 8;
    std::vector<uint8_t> work;
    try {
        work.resize(rowBytes);
    } catch (const std::bad_alloc&) {
        IMG_Destroy(image);
        return IMG_ERR_MEMORY;
    }
    const uint8_t* in = data;
    uint32_t left = length;
    for (uint32_t r = 0; r < height; ++r) {
        const int32_t used = FAX_DecodeRows(slot, 1, work.data(), in, left);
        if (used < 0) {
            IMG_Destroy(image);
            return IMG_ERR_MEMORY;
        }
        in += used;
        left -= static_cast<uint32_t>(used);
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t dx, dy;
            _IMG_Destination(angle, width, height, x, r, dx, dy);
            const bool black = ((work[x >> 3] >> (7 - (x & 7))) & 1) == 0;
            IMG_SetRowBit(IMG_Row(image, dy), dx, image->bitOrder, black ? 1 : 0);
        }
    }
    *out = image;
    return IMG_OK;
}

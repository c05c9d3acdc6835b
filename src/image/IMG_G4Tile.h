// Decoding of CCITT Group 4 (T.6) coded tiles into bitonal images.
#pragma once

#include <cstdint>

#include "image/IMG_Image.h"

// Most pixels a decoded tile may have (width x height); larger tiles answer 1.
constexpr uint64_t IMG_G4_MAX_PIXELS = uint64_t{1} << 31;

// Decodes height rows of width pixels from the length bytes of T.6 data into a new bitonal
// image (1 = black) rotated by 0, 90, 180 or 270 degrees (negative angles count from 360;
// 90 and 270 swap width and height). 0 with *out set; else *out is null and the result is
// 1 (no memory, a tile of more than IMG_G4_MAX_PIXELS, or data that does not decode within
// its length), 6005 (no decoder slot free),
// 6006 (another angle, an empty tile) or the code of the image creation.
int32_t IMG_DecodeG4Tile(const uint8_t* data, uint32_t length, uint32_t width, uint32_t height,
                         int32_t angle, RasterImage** out);

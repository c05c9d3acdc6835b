// Format conversion with dithering, and the convert and copy-rectangle slots of the classes.
#pragma once

#include <cstdint>

#include "image/IMG_Image.h"

// Thresholds of the bitonal ordered dither, [row mod 16][column mod 16].
extern const uint8_t IMG_BayerTable[16][16];
// Thresholds of the ordered dither onto a colour cube, [row mod 16][column mod 16].
extern const uint8_t IMG_ColorDitherTable[16][16];

// One bit of the process-wide random-bit generator of the error diffusions.
uint32_t IMG_NoiseBit();
#ifdef KARVELIN_TEST_SEAMS
// The generator's state word (it starts at 0x5620AF23 and carries on between conversions).
uint32_t IMG_GetNoiseState();
// Sets the generator's state word, for a known sequence.
void IMG_SetNoiseState(uint32_t state);
#endif

// Converts an image into a new image of the target format and the same size; 0 with *out
// set, else a code with *out null.
int32_t IMG_Convert(const RasterImage* source, const ConvertOptions* options,
                    const ImageFormat* target, RasterImage** out);

// Convert slots: fill the already created target *out from the source.
int32_t IMG_BitonalConvert(const RasterImage* source, const ConvertOptions* options,
                           const ImageFormat* target, RasterImage** out);
int32_t IMG_MappedConvert(const RasterImage* source, const ConvertOptions* options,
                          const ImageFormat* target, RasterImage** out);
int32_t IMG_RgbConvert(const RasterImage* source, const ConvertOptions* options,
                       const ImageFormat* target, RasterImage** out);
int32_t IMG_GreyConvert(const RasterImage* source, const ConvertOptions* options,
                        const ImageFormat* target, RasterImage** out);

// Copy-rectangle slots: copy a width x height block at (x, y) to (dx, dy), clamped to both
// images; 0, or 6006 for a refused copy option or mismatching images.
int32_t IMG_BitonalCopyRect(const RasterImage* source, const ConvertOptions* options, uint32_t x,
                            uint32_t y, RasterImage* destination, uint32_t dx, uint32_t dy,
                            int32_t width, int32_t height);
int32_t IMG_MappedCopyRect(const RasterImage* source, const ConvertOptions* options, uint32_t x,
                           uint32_t y, RasterImage* destination, uint32_t dx, uint32_t dy,
                           int32_t width, int32_t height);
// A null source fills the block with word 12's colour (flag 0x100) or white.
int32_t IMG_RgbCopyRect(const RasterImage* source, const ConvertOptions* options, uint32_t x,
                        uint32_t y, RasterImage* destination, uint32_t dx, uint32_t dy,
                        int32_t width, int32_t height);

// Luminance of a colour: (299 r + 587 g + 114 b) / 1000.
inline uint32_t IMG_Luminance(uint32_t r, uint32_t g, uint32_t b) {
    return (299 * r + 587 * g + 114 * b) / 1000;
}

// Colour simplification: a few flat intensity classes per colour component.
#pragma once

#include <cstdint>

#include "image/IMG_Image.h"

// Largest number of levels over the three components.
constexpr int32_t IMG_MAX_LEVELS = 10;

// Blurs the image, chooses up to levels thresholds (0 means 10, more than 10 counts as 10)
// from pairs of neighbouring pixels, maps each component through the thresholds and removes
// one-pixel specks; 0 with a new RGB image of the processing rectangle (the options' region,
// clamped into the source), else a code with *out null.
int32_t IMG_SimplifyColors(const RasterImage* source, const ConvertOptions* options,
                           int32_t levels, RasterImage** out);
// A grey image of one component (0 red, 1 green, 2 blue) of an RGB image; 0 or a code.
int32_t IMG_ExtractChannel(const RasterImage* source, int32_t component, RasterImage** out);
// A grey image of the direction codes (0, 2, 4, 6, 8) of a grey image; 0 or a code.
int32_t IMG_GradientDirections(const RasterImage* source, RasterImage** out);
// Removes one-pixel specks of an RGB image in place, rows first, then columns.
void IMG_Despeckle(RasterImage* image);

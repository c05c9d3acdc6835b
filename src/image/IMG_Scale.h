// Nearest-neighbour image scaling with mirroring and source regions.
#pragma once

#include <cstdint>
#include <vector>

#include "image/IMG_Image.h"

// Scales (and, for negative factors, mirrors) an image or a region of it into a new image;
// 0 with *out set, else a code with *out null.
int32_t IMG_Scale(RasterImage* source, float xFactor, float yFactor, const ScaleOptions* options,
                  RasterImage** out);
// The scaler of every format without its own: copies pixels as they are.
int32_t IMG_GenericScale(RasterImage* source, float xFactor, float yFactor,
                         const ScaleOptions* options, RasterImage** out);
// The bitonal class's scaler: the reduction rule on both axes when both factors are below 1
// (or negative) and the mode is 1; otherwise the generic scaler.
int32_t IMG_BitonalScale(RasterImage* source, float xFactor, float yFactor,
                         const ScaleOptions* options, RasterImage** out);


// Grey morphology of 8-bit grey images: dilation, erosion and opening over small windows.
#pragma once

#include <cstdint>

#include "image/IMG_Image.h"

// Maximum over a window of size n (n > 5 repeats 5 x 5 passes); with flag 0x800 every result
// pixel is 255 minus the value. 0 with *out set, else a code with *out null (6006 for n below
// 1 or a source that is not an 8-bit grey image).
int32_t IMG_Dilate(const RasterImage* source, int32_t n, const ConvertOptions* options,
                   RasterImage** out);
// Minimum over a window of size n, as IMG_Dilate.
int32_t IMG_Erode(const RasterImage* source, int32_t n, const ConvertOptions* options,
                  RasterImage** out);
// Erosion without complement, then dilation with the caller's options.
int32_t IMG_Open(const RasterImage* source, int32_t n, const ConvertOptions* options,
                 RasterImage** out);

// Window kernels: fill an already created result of the source's size and format.
void IMG_Dilate2x2(const RasterImage* source, const ConvertOptions* options, RasterImage* result);
void IMG_Dilate3x3(const RasterImage* source, const ConvertOptions* options, RasterImage* result);
void IMG_Dilate4x4(const RasterImage* source, const ConvertOptions* options, RasterImage* result);
void IMG_Dilate5x5(const RasterImage* source, const ConvertOptions* options, RasterImage* result);
void IMG_Erode2x2(const RasterImage* source, const ConvertOptions* options, RasterImage* result);
void IMG_Erode3x3(const RasterImage* source, const ConvertOptions* options, RasterImage* result);
void IMG_Erode4x4(const RasterImage* source, const ConvertOptions* options, RasterImage* result);
void IMG_Erode5x5(const RasterImage* source, const ConvertOptions* options, RasterImage* result);

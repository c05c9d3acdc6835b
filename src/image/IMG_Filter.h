// Neighbourhood filters: dispatch, convolution, detail, gradient, rank and lightness filters.
#pragma once

#include <cstdint>

#include "image/IMG_Image.h"

// Filter kinds; every value outside 0-9 (compared unsigned) takes the convolution.
enum FilterKind : int32_t {
    IMG_FILTER_VERTICAL = 0,    // 3x3 kernel on the colour-difference value (also 1 and 2)
    IMG_FILTER_HORIZONTAL = 1,  // as 0
    IMG_FILTER_DIAGONAL = 2,    // as 0
    IMG_FILTER_CONVOLVE = 3,    // convolution of each channel
    IMG_FILTER_MEDIAN = 4,      // 3x3 median per channel
    IMG_FILTER_MINIMUM = 5,     // 3x3 minimum per channel
    IMG_FILTER_MAXIMUM = 6,     // 3x3 maximum per channel
    IMG_FILTER_DETAIL = 7,      // source minus its 3x3 box blur
    IMG_FILTER_LIGHTNESS = 8,   // 3x3 kernel on the lightness, hue and saturation kept
    IMG_FILTER_NONE = 9,        // writes nothing
    IMG_FILTER_GENERAL = 10,    // convolution, as 3
};

// One neighbourhood filter; the caller owns it and its kernel.
struct FilterSpec {
    int32_t kind;           // FilterKind
    const int32_t* kernel;  // weights row by row, kernelWidth x kernelHeight, or null
    uint32_t kernelWidth;   // kernel columns
    uint32_t kernelHeight;  // kernel rows
    int32_t divisor;        // divides the weighted sum (convolution, lightness)
};

// Predefined 3x3 filters.
extern const FilterSpec IMG_FilterSpecVerticalGradient;
extern const FilterSpec IMG_FilterSpecHorizontalGradient;
extern const FilterSpec IMG_FilterSpecDiagonalGradient;
extern const FilterSpec IMG_FilterSpecBox3x3;
extern const FilterSpec IMG_FilterSpecLightness;
extern const FilterSpec IMG_FilterSpecMedian;
extern const FilterSpec IMG_FilterSpecMaximum;
extern const FilterSpec IMG_FilterSpecMinimum;

// Filters an image (or the options' region, clamped into it) into a new image of the same
// format; 0 with *out set, else a code with *out null (6006 for a missing argument, a divisor
// of 0 or a missing kernel where the kind reads them).
int32_t IMG_Filter(const RasterImage* source, const ConvertOptions* options,
                   const FilterSpec* kernelSpec, RasterImage** out);

// Filter routines: fill the already created destination (region size, source format).
void IMG_Convolve(const RasterImage* source, const ConvertOptions* options,
                  const FilterSpec* kernelSpec, RasterImage* destination);
void IMG_FilterType7(const RasterImage* source, const ConvertOptions* options,
                     const FilterSpec* kernelSpec, RasterImage* destination);
void IMG_FilterType9(const RasterImage* source, const ConvertOptions* options,
                     const FilterSpec* kernelSpec, RasterImage* destination);
void IMG_Filter3x3Kernel(const RasterImage* source, const ConvertOptions* options,
                         const FilterSpec* kernelSpec, RasterImage* destination);
void IMG_RankFilter3x3(const RasterImage* source, const ConvertOptions* options,
                       const FilterSpec* kernelSpec, RasterImage* destination);
void IMG_FilterType8Pass(const RasterImage* source, const ConvertOptions* options,
                         const FilterSpec* kernelSpec, RasterImage* destination);

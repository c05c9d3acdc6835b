// Neighbourhood filters over a region, with the shared pixel reading and writing rules.
#include "image/IMG_Filter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "image/IMG_Internal.h"

namespace {

// Builds a new image in which each pixel is computed from its neighbourhood in a source image or a
// region of it. IMG_Filter validates the arguments, creates a destination of the region's size in
// the source's format and picks a routine by kind. Most routines go through _IMG_Run3x3, which
// slides three decoded rows down the region, hands a callback nine RGB neighbours and stores its
// result in the destination's format. Kernels of other sizes take a slower general path. The
// routines rely on IMG_Filter's checks of kernel and divisor and do not repeat them.
const int32_t verticalKernel[9] = {-2, -1, -2, 0, 0, 0, 2, 1, 2};
// The weights of each gradient kernel add up to zero, so an area of one colour gives 0 away from
// the border.
const int32_t horizontalKernel[9] = {-2, 0, 2, -1, 0, 1, -2, 0, 2};
const int32_t diagonalKernel[9] = {-4, -1, 0, -1, 0, 1, 0, 1, 4};
const int32_t boxKernel[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
const int32_t lightnessKernel[9] = {-1, -2, -1, -2, 40, -2, -1, -2, -1};

}  // namespace

const FilterSpec IMG_FilterSpecVerticalGradient = {0, verticalKernel, 3, 3, 1};
const FilterSpec IMG_FilterSpecHorizontalGradient = {1, horizontalKernel, 3, 3, 1};
const FilterSpec IMG_FilterSpecDiagonalGradient = {0, diagonalKernel, 3, 3, 1};
// Nine weights of 1 divided by 9 make a plain average, which leaves a flat area unchanged.
const FilterSpec IMG_FilterSpecBox3x3 = {3, boxKernel, 3, 3, 9};
const FilterSpec IMG_FilterSpecLightness = {8, lightnessKernel, 3, 3, 40};
// The rank filters look only at the kind, so they need no kernel and their divisor goes unread.
const FilterSpec IMG_FilterSpecMedian = {4, nullptr, 3, 3, 1};
const FilterSpec IMG_FilterSpecMaximum = {6, nullptr, 3, 3, 1};
const FilterSpec IMG_FilterSpecMinimum = {5, nullptr, 3, 3, 1};

namespace {

// The rectangle of the source a filter works on, clamped into the source.
struct Region {
    // The origin plus the size never passes the source's edge, so region coordinates can be added
    // to the origin without another check.
    int32_t x0 = 0, y0 = 0, w = 0, h = 0;
};

// Drops the fraction toward zero, so 5.9 gives 5 and -0.7 gives 0. Infinities and NaN give 0, and
// the limit of 2e9 keeps the cast within the range of int32_t, outside which it would be
// undefined.
int32_t _IMG_TruncCoordinate(float v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(static_cast<double>(v)), -2e9, 2e9));
}

// Without options or the region flag the whole source is used.
Region _IMG_Region(const RasterImage* source, const ConvertOptions* options) {
    Region r;
    r.w = static_cast<int32_t>(source->width);
    r.h = static_cast<int32_t>(source->height);
    if (options != nullptr && (options->flags & IMG_CONV_REGION)) {
        const int64_t sw = source->width, sh = source->height;
        const int64_t x = std::clamp<int64_t>(_IMG_TruncCoordinate(options->regionX), 0, sw);
        const int64_t y = std::clamp<int64_t>(_IMG_TruncCoordinate(options->regionY), 0, sh);
        // The size is limited by the room left after the clamped origin, so the origin must be
        // settled first. In a source 100 wide, x 80 and width 50 give 20 columns. A negative x
        // moves to 0 without shortening the width.
        const int64_t w = std::clamp<int64_t>(_IMG_TruncCoordinate(options->regionWidth), 0, sw - x);
        const int64_t h = std::clamp<int64_t>(_IMG_TruncCoordinate(options->regionHeight), 0, sh - y);
        r = {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w),
             static_cast<int32_t>(h)};
    }
    return r;
}

// Limits the filters to the formats _IMG_ReadPixel can decode. With another type the routines
// return without writing.
bool _IMG_Readable(const RasterImage* image) {
    if (!IMG_CanRead(image)) return false;
    const uint32_t t = image->format.type;
    return t == IMG_TYPE_BITONAL || t == IMG_TYPE_MAPPED || t == IMG_TYPE_RGB || t == IMG_TYPE_GREY;
}

// Reads one source pixel into r, g, b by the image's format.
void _IMG_ReadPixel(const RasterImage* image, const uint8_t* row, uint32_t x, int32_t* rgb) {
    switch (image->format.type) {
    case IMG_TYPE_BITONAL:
        rgb[0] = rgb[1] = rgb[2] = IMG_RowBit(row, x, image->bitOrder) ? 255 : 0;
        break;
    case IMG_TYPE_MAPPED: {
        // Black is the value read if the map supplies no colour for the index.
        uint8_t c[3] = {0, 0, 0};
        CMAP_EntryColor(image->colorMap, row[x], false, c);
        rgb[0] = c[0];
        rgb[1] = c[1];
        rgb[2] = c[2];
        break;
    }
    case IMG_TYPE_RGB:
        rgb[0] = row[3 * x];
        rgb[1] = row[3 * x + 1];
        rgb[2] = row[3 * x + 2];
        break;
    case IMG_TYPE_GREY: rgb[0] = rgb[1] = rgb[2] = row[x]; break;
    default: rgb[0] = rgb[1] = rgb[2] = 0; break;
    }
}

// Writes r, g, b (each 0-255) into a destination pixel by its format.
void _IMG_WritePixel(RasterImage* image, const ConvertOptions* options, uint8_t* row, uint32_t x,
                     const int32_t* rgb) {
    switch (image->format.type) {
    case IMG_TYPE_BITONAL:
        // The sum of three channels is compared with 3 * 127, so grey 127 gives 0 and grey 128
        // gives 1.
        IMG_SetRowBit(row, x, image->bitOrder, rgb[0] + rgb[1] + rgb[2] > 381);
        break;
    case IMG_TYPE_MAPPED: {
        int32_t index = CMAP_FastIndex(image->colorMap, static_cast<uint32_t>(rgb[0]),
                                       static_cast<uint32_t>(rgb[1]), static_cast<uint32_t>(rgb[2]));
        // A colour the map cannot place is written as index 0, which may still be remapped below.
        if (index < 0) index = 0;
        const ColorMap* map = image->colorMap;
        // Remapping needs the option flag, a nonzero remap option and a flagged map. The size test
        // keeps the index inside the table.
        if (options != nullptr && (options->flags & IMG_CONV_REMAP) && options->remap != 0 &&
            map != nullptr && (map->flags & CMAP_FLAG_REMAP) &&
            static_cast<size_t>(index) < map->remap.size()) {
            index = map->remap[static_cast<size_t>(index)];
        }
        row[x] = static_cast<uint8_t>(index);
        break;
    }
    case IMG_TYPE_RGB:
        row[3 * x] = static_cast<uint8_t>(rgb[0]);
        row[3 * x + 1] = static_cast<uint8_t>(rgb[1]);
        row[3 * x + 2] = static_cast<uint8_t>(rgb[2]);
        break;
    // The unweighted mean returns a grey pixel unchanged, because reading put the same value in
    // all three channels.
    case IMG_TYPE_GREY: row[x] = static_cast<uint8_t>((rgb[0] + rgb[1] + rgb[2]) / 3); break;
    default: break;
    }
}

// Source rows of a region as r, g, b integers with one padding column on each side, loaded
// row by row; rows and columns outside the region are replicated from inside or read as 0.
class RegionRows {
public:
    RegionRows(const RasterImage* source, const Region& region, bool replicate)
        : source_(source), region_(region), replicate_(replicate), reader_(source) {}

    // Fills out ((w + 2) x 3 values) with region row ry.
    void Load(int32_t ry, int32_t* out) {
        const int32_t w = region_.w;
        if (ry < 0 || ry >= region_.h) {
            if (!replicate_) {
                std::fill(out, out + static_cast<size_t>(w + 2) * 3, 0);
                return;
            }
            // The nearest edge row stands in for the missing one. This needs at least one row, and
            // callers return early for an empty region.
            ry = std::clamp(ry, 0, region_.h - 1);
        }
        const uint8_t* row = reader_.Row(static_cast<uint32_t>(region_.y0 + ry));
        for (int32_t i = 0; i < w; ++i) {
            // Region column i is stored at position i + 1, because position 0 is the left padding.
            _IMG_ReadPixel(source_, row, static_cast<uint32_t>(region_.x0 + i), out + 3 * (i + 1));
        }
        for (int c = 0; c < 3; ++c) {
            // The padding copies the first and last pixels, so it can only be filled after the row
            // has been decoded.
            out[c] = replicate_ ? out[3 + c] : 0;
            out[3 * (w + 1) + c] = replicate_ ? out[3 * w + c] : 0;
        }
    }

private:
    const RasterImage* source_;
    Region region_;
    bool replicate_;
    IMG_RowReader reader_;
};

// Runs a 3x3 routine: for every output pixel, compute(window, rgb) gets the nine neighbours
// (numbered row by row from the top left, three values each) and writes the result.
template <typename Compute>
void _IMG_Run3x3(const RasterImage* source, const ConvertOptions* options, RasterImage* dst,
                 bool replicate, Compute compute) {
    // Returns without an error code, so an unreadable source leaves the destination as it was.
    if (!_IMG_Readable(source) || !IMG_HasPixels(dst)) return;
    const Region region = _IMG_Region(source, options);
    if (region.w <= 0 || region.h <= 0) return;
    RegionRows reader(source, region, replicate);
    const size_t rowValues = static_cast<size_t>(region.w + 2) * 3;
    std::vector<int32_t> rows[3];
    for (auto& r : rows) r.resize(rowValues);
    // The row above and the first row are loaded in advance, so each pass of the loop has to
    // decode only the row below.
    reader.Load(-1, rows[0].data());
    reader.Load(0, rows[1].data());
    for (int32_t y = 0; y < region.h; ++y) {
        reader.Load(y + 1, rows[2].data());
        uint8_t* out = IMG_Row(dst, static_cast<uint32_t>(y));
        for (int32_t x = 0; x < region.w; ++x) {
            const int32_t* window[9];
            for (int i = 0; i < 3; ++i) {
                // The padding column shifts positions by one, so x + j addresses column x - 1 when
                // j is 0 and no edge test is needed.
                for (int j = 0; j < 3; ++j) window[3 * i + j] = rows[i].data() + 3 * (x + j);
            }
            int32_t rgb[3];
            compute(window, rgb);
            _IMG_WritePixel(dst, options, out, static_cast<uint32_t>(x), rgb);
        }
        // Reorders the three vectors: the middle row becomes the upper one, the lower becomes the
        // middle, and the oldest buffer is overwritten by the next load.
        std::rotate(rows, rows + 1, rows + 3);
    }
}

int32_t _IMG_Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Handles kernels of any size by loading all kernel rows again for each output row. Pixels outside
// the region count as 0 here, while the 3x3 path of IMG_Convolve repeats the edge.
void _IMG_ConvolveGeneral(const RasterImage* source, const ConvertOptions* options,
                          const FilterSpec* kernelSpec, RasterImage* dst) {
    if (!_IMG_Readable(source) || !IMG_HasPixels(dst)) return;
    const Region region = _IMG_Region(source, options);
    if (region.w <= 0 || region.h <= 0) return;
    const int32_t kw = static_cast<int32_t>(kernelSpec->kernelWidth);
    const int32_t kh = static_cast<int32_t>(kernelSpec->kernelHeight);
    // An odd kernel is centred on the pixel. An even one reaches further left and up: width 4
    // covers x - 2 to x + 1.
    const int32_t hw = kw / 2, hh = kh / 2;
    RegionRows reader(source, region, false);
    const size_t rowValues = static_cast<size_t>(region.w + 2) * 3;
    std::vector<int32_t> rows(static_cast<size_t>(std::max(kh, 0)) * rowValues);
    for (int32_t y = 0; y < region.h; ++y) {
        for (int32_t i = 0; i < kh; ++i) reader.Load(y - hh + i, rows.data() + i * rowValues);
        uint8_t* out = IMG_Row(dst, static_cast<uint32_t>(y));
        for (int32_t x = 0; x < region.w; ++x) {
            int64_t sum[3] = {0, 0, 0};
            for (int32_t i = 0; i < kh; ++i) {
                const int32_t* row = rows.data() + i * rowValues;
                for (int32_t j = 0; j < kw; ++j) {
                    const int32_t column = x - hw + j;
                    // Rows outside the region were already loaded as zeros, but columns have only
                    // one padding pixel on each side, so wider kernels must be stopped here.
                    if (column < 0 || column >= region.w) continue;  // outside counts 0
                    const int32_t weight = kernelSpec->kernel[i * kw + j];
                    // The 64-bit product and sum keep large weights from overflowing.
                    for (int c = 0; c < 3; ++c) sum[c] += int64_t{weight} * row[3 * (column + 1) + c];
                }
            }
            int32_t rgb[3];
            for (int c = 0; c < 3; ++c) {
                // Negative sums become 0 before the division. A sum of 1000 with divisor 9 gives
                // 111.
                int64_t v = sum[c] < 0 ? 0 : sum[c];
                if (kernelSpec->divisor != 1) v /= kernelSpec->divisor;
                rgb[c] = static_cast<int32_t>(std::min<int64_t>(v, 255));
            }
            _IMG_WritePixel(dst, options, out, static_cast<uint32_t>(x), rgb);
        }
    }
}

// Colour-difference value of the gradient filters.
int32_t _IMG_ColourDifference(const int32_t* rgb) {
    // Integer division truncates toward zero and the mask wraps negative results instead of
    // clamping them. Pure red gives 54, while pure green gives -134, which becomes 122.
    const int32_t t = (212 * rgb[0] - 528 * rgb[1] + 311 * rgb[2]) / 1000;
    return t & 0xFF;
}

// Hue is in degrees from 0 to 359; lightness and saturation run from 0 to 255.
struct Hls {
    int32_t h, l, s;
};

Hls _IMG_ToHls(const int32_t* rgb) {
    const int32_t r = rgb[0], g = rgb[1], b = rgb[2];
    const int32_t mx = std::max({r, g, b}), mn = std::min({r, g, b});
    Hls out = {0, (mx + mn) / 2, 0};
    // Greys have no hue or saturation, and leaving here avoids a division by zero below.
    if (mx == mn) return out;
    const int32_t d = mx - mn;
    // For (200, 100, 50) the lightness is 125, the saturation 255 * 150 / 250 = 153 and the hue 60
    // * 50 / 150 = 20.
    out.s = out.l < 128 ? 255 * d / (mx + mn) : 255 * d / (510 - mx - mn);
    if (mx == r) out.h = 60 * (g - b) / d;
    else if (mx == g) out.h = 60 * (b - r) / d + 120;
    else out.h = 60 * (r - g) / d + 240;
    if (out.h < 0) out.h += 360;
    return out;
}

// One channel's level around the hue circle: it rises from m1 to m2 over the first 60 degrees,
// holds until 180, falls back by 240 and stays at m1. The hue must already be wrapped into 0 to
// 359.
int32_t _IMG_HueValue(int32_t m1, int32_t m2, int32_t h) {
    if (h < 60) return m1 + (m2 - m1) * h / 60;
    if (h < 180) return m2;
    if (h < 240) return m1 + (m2 - m1) * (240 - h) / 60;
    return m1;
}

void _IMG_FromHls(int32_t h, int32_t l, int32_t s, int32_t* rgb) {
    if (s == 0) {
        rgb[0] = rgb[1] = rgb[2] = l;
        return;
    }
    // m2 is the largest channel and m1 the smallest. Hue 20, lightness 125 and saturation 153 give
    // 200 and 50, and the three samples below restore (200, 100, 50).
    const int32_t m2 = l < 128 ? l + l * s / 255 : l + s - l * s / 255;
    const int32_t m1 = 2 * l - m2;
    // Red reads the curve 120 degrees ahead of the hue and blue 120 degrees behind, each wrapped
    // back into the circle.
    rgb[0] = _IMG_Clamp(_IMG_HueValue(m1, m2, h >= 240 ? h - 240 : h + 120), 0, 255);
    rgb[1] = _IMG_Clamp(_IMG_HueValue(m1, m2, h), 0, 255);
    rgb[2] = _IMG_Clamp(_IMG_HueValue(m1, m2, h < 120 ? h + 240 : h - 120), 0, 255);
}

// Names the kinds whose routines never read the caller's weights, so that IMG_Filter can accept a
// null kernel for them.
bool _IMG_UsesKernel(int32_t kind) {
    return kind != IMG_FILTER_MEDIAN && kind != IMG_FILTER_MINIMUM &&
           kind != IMG_FILTER_MAXIMUM && kind != IMG_FILTER_DETAIL && kind != IMG_FILTER_NONE;
}

// The unsigned comparison makes negative kinds large, so they count as convolutions, as they do in
// the dispatch. Kinds 0 to 2 are left out because their routine does not divide.
bool _IMG_UsesDivisor(int32_t kind) {
    const uint32_t k = static_cast<uint32_t>(kind);
    return k == IMG_FILTER_CONVOLVE || k == IMG_FILTER_LIGHTNESS || k > 9;
}

}  // namespace

// The divisor must not be 0. The size alone selects the path, whatever the kind says.
void IMG_Convolve(const RasterImage* source, const ConvertOptions* options,
                  const FilterSpec* kernelSpec, RasterImage* destination) {
    if (kernelSpec->kernelWidth != 3 || kernelSpec->kernelHeight != 3) {
        _IMG_ConvolveGeneral(source, options, kernelSpec, destination);
        return;
    }
    const int32_t* kernel = kernelSpec->kernel;
    const int32_t divisor = kernelSpec->divisor;
    // Edges are repeated, so a box blur keeps a flat image flat right up to its border.
    _IMG_Run3x3(source, options, destination, true, [&](const int32_t* const* window, int32_t* rgb) {
        for (int c = 0; c < 3; ++c) {
            int64_t sum = 0;
            for (int i = 0; i < 9; ++i) sum += int64_t{kernel[i]} * window[i][c];
            if (sum < 0) sum = 0;
            if (divisor != 1) sum /= divisor;
            rgb[c] = sum > 255 ? 255 : static_cast<int32_t>(sum);
        }
    });
}

// Works in two passes, with the destination holding the blur in between. The blur therefore passes
// through the destination's format, and a bitonal or mapped image subtracts an already quantised
// blur.
void IMG_FilterType7(const RasterImage* source, const ConvertOptions* options,
                     const FilterSpec* /*kernelSpec*/, RasterImage* destination) {
    IMG_Convolve(source, options, &IMG_FilterSpecBox3x3, destination);
    if (!_IMG_Readable(source) || !IMG_HasPixels(destination)) return;
    const Region region = _IMG_Region(source, options);
    IMG_RowReader reader(source);
    for (int32_t y = 0; y < region.h; ++y) {
        const uint8_t* in = reader.Row(static_cast<uint32_t>(region.y0 + y));
        uint8_t* out = IMG_Row(destination, static_cast<uint32_t>(y));
        for (int32_t x = 0; x < region.w; ++x) {
            int32_t s[3], blurred[3];
            _IMG_ReadPixel(source, in, static_cast<uint32_t>(region.x0 + x), s);
            // The blurred pixel is read just before it is overwritten, and no other pixel needs
            // it, so one image can serve both passes.
            _IMG_ReadPixel(destination, out, static_cast<uint32_t>(x), blurred);
            int32_t d[3];
            // Only detail brighter than its surroundings remains: 200 against a blur of 150 gives
            // 50, while 100 against 150 gives 0.
            for (int c = 0; c < 3; ++c) d[c] = _IMG_Clamp(s[c] - blurred[c], 0, 255);
            _IMG_WritePixel(destination, options, out, static_cast<uint32_t>(x), d);
        }
    }
}

// The caller of IMG_Filter still receives an image for this kind, with its pixels as IMG_Create
// left them.
void IMG_FilterType9(const RasterImage*, const ConvertOptions*, const FilterSpec*, RasterImage*) {}

// Reduces each neighbour to one colour-difference value, weights the nine values and writes the
// result as grey. The divisor is ignored.
void IMG_Filter3x3Kernel(const RasterImage* source, const ConvertOptions* options,
                         const FilterSpec* kernelSpec, RasterImage* destination) {
    const int32_t* kernel = kernelSpec->kernel;
    // Neighbours outside the region read as 0, so border pixels can respond even where the image
    // is flat.
    _IMG_Run3x3(source, options, destination, false, [&](const int32_t* const* window, int32_t* rgb) {
        int64_t sum = 0;
        for (int i = 0; i < 9; ++i) sum += int64_t{kernel[i]} * _IMG_ColourDifference(window[i]);
        // The sign is dropped, so a change counts equally in both directions: -40 gives 40 and
        // -300 is capped at 255.
        const int32_t v = static_cast<int32_t>(std::min<int64_t>(sum < 0 ? -sum : sum, 255));
        rgb[0] = rgb[1] = rgb[2] = v;
    });
}

// Ranks each channel separately, so the result can mix channels of different neighbours into a
// colour the source does not contain.
void IMG_RankFilter3x3(const RasterImage* source, const ConvertOptions* options,
                       const FilterSpec* kernelSpec, RasterImage* destination) {
    const int32_t kind = kernelSpec->kind;
    // Outside neighbours enter the ranking as 0. The minimum is therefore 0 along the whole
    // border, and the median is 0 in the corners, where at least five of the nine values lie
    // outside.
    _IMG_Run3x3(source, options, destination, false, [&](const int32_t* const* window, int32_t* rgb) {
        for (int c = 0; c < 3; ++c) {
            int32_t values[9];
            for (int i = 0; i < 9; ++i) values[i] = window[i][c];
            if (kind == IMG_FILTER_MINIMUM) {
                rgb[c] = *std::min_element(values, values + 9);
            } else if (kind == IMG_FILTER_MAXIMUM) {
                rgb[c] = *std::max_element(values, values + 9);
            } else {
                // Puts the fifth smallest value at index 4, which is the median of nine, without
                // sorting the rest.
                std::nth_element(values, values + 4, values + 9);
                rgb[c] = values[4];
            }
        }
    });
}

// Replaces the centre pixel's lightness with the weighted sum of the nine lightness values over
// the divisor, and keeps its hue and saturation. The divisor must not be 0.
void IMG_FilterType8Pass(const RasterImage* source, const ConvertOptions* options,
                         const FilterSpec* kernelSpec, RasterImage* destination) {
    const int32_t* kernel = kernelSpec->kernel;
    const int32_t divisor = kernelSpec->divisor;
    _IMG_Run3x3(source, options, destination, true, [&](const int32_t* const* window, int32_t* rgb) {
        int64_t sum = 0;
        Hls centre = {0, 0, 0};
        for (int i = 0; i < 9; ++i) {
            const Hls hls = _IMG_ToHls(window[i]);
            if (i == 4) centre = hls;
            sum += int64_t{kernel[i]} * hls.l;
        }
        // Clamping after the division keeps the lightness in the 0 to 255 range that the
        // conversion back to RGB expects.
        const int32_t lightness =
            static_cast<int32_t>(std::clamp<int64_t>(sum / divisor, 0, 255));
        _IMG_FromHls(centre.h, lightness, centre.s, rgb);
    });
}

int32_t IMG_Filter(const RasterImage* source, const ConvertOptions* options,
                   const FilterSpec* kernelSpec, RasterImage** out) {
    if (out == nullptr) return IMG_ERR_UNSUPPORTED;
    *out = nullptr;
    if (source == nullptr || options == nullptr || kernelSpec == nullptr) return IMG_ERR_UNSUPPORTED;
    // Rejected before anything is created, since the routines divide without testing.
    if (_IMG_UsesDivisor(kernelSpec->kind) && kernelSpec->divisor == 0) return IMG_ERR_UNSUPPORTED;
    if (_IMG_UsesKernel(kernelSpec->kind)) {
        // These kinds read nine weights whatever size the spec states, so their kernel must hold
        // nine values even if the stated width and height are smaller.
        const bool nine = static_cast<uint32_t>(kernelSpec->kind) <= 2 || kernelSpec->kind == IMG_FILTER_LIGHTNESS;
        // The product is taken in 64 bits because 65536 by 65536 would wrap to 0 in 32 bits and
        // let a null kernel pass. A true size of 0 reads no weights and may have none.
        const uint64_t weights = nine ? 9 : uint64_t{kernelSpec->kernelWidth} * kernelSpec->kernelHeight;
        if (kernelSpec->kernel == nullptr && weights != 0) return IMG_ERR_UNSUPPORTED;
        // A kernel far larger than any image would only spend time on zeros.
        if (kernelSpec->kernelWidth > 4096 || kernelSpec->kernelHeight > 4096) return IMG_ERR_UNSUPPORTED;
    }
    const Region region = _IMG_Region(source, options);
    AttrPair attrs[2];
    int32_t count = 0;
    attrs[count++] = {IMG_ATTR_ALLOCATE, 1};
    if (source->colorMap != nullptr) {
        // The destination needs the colormap because results for mapped images are looked up in it
        // when they are written.
        attrs[count++] = {IMG_ATTR_COLORMAP, reinterpret_cast<uintptr_t>(source->colorMap)};
    }
    RasterImage* destination = nullptr;
    const int32_t rc = IMG_Create(&destination, &source->format, static_cast<uint32_t>(region.w),
                                  static_cast<uint32_t>(region.h), attrs, count);
    if (rc != 0) return rc;
    // The routines allocate their row buffers themselves, so memory can run out after the
    // destination exists. It is then destroyed and the caller's pointer stays null.
    try {
        switch (static_cast<uint32_t>(kernelSpec->kind)) {
        case 0:
        case 1:
        case 2: IMG_Filter3x3Kernel(source, options, kernelSpec, destination); break;
        case 4:
        case 5:
        case 6: IMG_RankFilter3x3(source, options, kernelSpec, destination); break;
        case 7: IMG_FilterType7(source, options, kernelSpec, destination); break;
        case 8: IMG_FilterType8Pass(source, options, kernelSpec, destination); break;
        case 9: IMG_FilterType9(source, options, kernelSpec, destination); break;
        // Takes kind 3, kinds above 9 and negative kinds, which the cast turned into large values.
        default: IMG_Convolve(source, options, kernelSpec, destination); break;
        }
    } catch (const std::bad_alloc&) {
        IMG_Destroy(destination);
        return IMG_ERR_MEMORY;
    }
    *out = destination;
    return IMG_OK;
}

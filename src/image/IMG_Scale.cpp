// Nearest-neighbour scaling: output sizes, per-axis index tables and the pixel copy.
#include "image/IMG_Scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "image/IMG_Internal.h"

namespace {

// Output axes above this size are refused as out of memory before anything is made.
constexpr double IMG_MAX_SCALED_AXIS = 1 << 24;

// One axis of a scaling call.
struct ScaleAxis {
    uint32_t size = 0;        // source size S
    double factor = 0;        // |f|
    bool mirrored = false;    // f negative
    bool region = false;      // a region is given
    double regionStart = 0;   // region origin, clamped into the source
    double regionSize = 0;    // region size, clamped into the source
    uint32_t output = 0;      // D
};

// Fills one axis and works out its output size; false for a NaN factor or a size over the limits.
// Size 100, factor 0.5 and a region from 90 with extent 50 clamp to 10 source pixels and give
// trunc(5.5) = 5 output pixels.
bool _IMG_ReadAxis(ScaleAxis& axis, uint32_t size, float factor, bool region, float start,
                   float extent) {
    if (std::isnan(factor)) return false;
    axis.size = size;
    axis.factor = std::fabs(static_cast<double>(factor));
    axis.mirrored = factor < 0;
    axis.region = region;
    if (region) {
        // A region reaching outside the source is clamped into it.
        double s = std::isfinite(start) ? start : 0.0;
        double e = std::isfinite(extent) ? extent : 0.0;
        // The origin stays on a source pixel, at most size - 1. The test for size 0 keeps the
        // upper bound from falling below the lower one, which std::clamp does not allow.
        s = std::clamp(s, 0.0, size > 0 ? static_cast<double>(size) - 1 : 0.0);
        e = std::clamp(e, 0.0, static_cast<double>(size) - s);
        axis.regionStart = s;
        axis.regionSize = e;
    }
    const double span = region ? axis.regionSize : static_cast<double>(size);
    // Adding a half and truncating rounds to nearest: 5 x 0.5 gives 3. An infinite factor yields
    // infinity, or NaN on an empty span, and the negated comparisons below refuse both.
    const double d = std::trunc(span * axis.factor + 0.5);
    const double full = std::trunc(static_cast<double>(size) * axis.factor + 0.5);
    // The whole scaled axis only enters the index arithmetic, which holds it in 64 bits.
    if (!(d <= IMG_MAX_SCALED_AXIS) || !(full <= 2147483647.0)) return false;
    // An axis never shrinks to nothing: a zero factor or an empty region still gives one pixel.
    axis.output = d < 1 ? 1 : static_cast<uint32_t>(d);
    return true;
}

// The sign only mirrors, so the size of the factor decides; exactly 1 or -1 does not reduce.
bool _IMG_Reduces(float f) { return f > -1.0f && f < 1.0f; }

// Builds the source index of every output position. Reducing spreads the samples from the first to
// the last pixel: 10 to 4 takes 0, 3, 6, 9. Otherwise pixels repeat evenly: 3 to 6 takes 0, 0, 1,
// 1, 2, 2.
std::vector<uint32_t> _IMG_AxisTable(const ScaleAxis& axis, bool reduce) {
    std::vector<uint32_t> table(axis.output);
    const int64_t s = axis.size;
    const int64_t full = static_cast<int64_t>(std::trunc(s * axis.factor + 0.5));
    // A region is sampled on the grid of the whole scaled axis, whose size may round to 0; hence
    // the tests for n > 0 below. Without a region n is at least 1.
    const int64_t n = axis.region ? full : axis.output;
    int64_t first = 0;
    int64_t a = s - 1, b = n - 1;
    // Both serve as divisors, so one-pixel axes must not make them 0.
    if (a < 1) a = 1;
    if (b < 1) b = 1;
    if (axis.region) {
        // The region continues the sampling grid of the whole scaled source at its origin.
        if (reduce) {
            // Rounds to the nearest grid position, halves going down. With size 10, factor 0.4 and
            // a region from 6 of extent 4, first is 2 and the two outputs read pixels 6 and 9, as
            // the whole axis would.
            first = static_cast<int64_t>(std::ceil(axis.regionStart * b / a - 0.5));
        } else {
            first = n > 0 ? static_cast<int64_t>(std::floor(axis.regionStart * n / s)) : 0;
        }
    }
    for (uint32_t k = 0; k < axis.output; ++k) {
        const int64_t position = first + k;
        int64_t source;
        if (reduce) {
            // Nearest to position x (S - 1) / (N - 1), halves going up.
            source = (2 * position * a + b) / (2 * b);
        } else {
            source = n > 0 ? position * s / n : 0;
        }
        // The copy does not check its indexes, so they are bounded here. A one-pixel source
        // stretched to 4 under the reduction rule would otherwise reach index 1. For an empty
        // source this step gives -1 and the next restores 0.
        if (source > s - 1) source = s - 1;
        if (source < 0) source = 0;
        // Mirroring only reverses where the entries are stored; the same source pixels are
        // sampled.
        const uint32_t slot = axis.mirrored ? axis.output - 1 - k : k;
        table[slot] = static_cast<uint32_t>(source);
    }
    return table;
}

int32_t _IMG_CreateOutput(const RasterImage* source, const ImageFormat* format, uint32_t width,
                          uint32_t height, bool keepBitOrder, RasterImage** out) {
    AttrPair attrs[3];
    int32_t count = 0;
    attrs[count++] = {IMG_ATTR_ALLOCATE, 1};
    if (source->colorMap != nullptr) {
        attrs[count++] = {IMG_ATTR_COLORMAP, reinterpret_cast<uintptr_t>(source->colorMap)};
    }
    if (keepBitOrder) {
        // The attribute is coded differently from the bitOrder field: an LSB-first source passes
        // 0, any other 1.
        attrs[count++] = {IMG_ATTR_BIT_ORDER, source->bitOrder == IMG_LSB_FIRST ? 0u : 1u};
    }
    return IMG_Create(out, format, width, height, attrs, count);
}

// Copies pixels through the two tables, which must have one entry per output column and row.
// Formats outside 1, 8 and 24 bits leave the output as created.
void _IMG_CopyScaled(const RasterImage* source, RasterImage* output,
                     const std::vector<uint32_t>& columns, const std::vector<uint32_t>& rows) {
    if (!IMG_CanRead(source) || !IMG_HasPixels(output)) return;
    IMG_RowReader reader(source);
    const uint32_t bits = source->format.bitsPerPixel;
    if (source->format.type == IMG_TYPE_OTHER || (bits != 1 && bits != 8 && bits != 24)) return;
    const uint32_t width = output->width;
    for (uint32_t j = 0; j < output->height; ++j) {
        uint8_t* out = IMG_Row(output, j);
        // Enlarging repeats source rows in succession, so the finished output row above is copied
        // instead of being sampled again.
        if (j > 0 && rows[j] == rows[j - 1]) {
            std::memcpy(out, IMG_Row(output, j - 1), output->stride);
            continue;
        }
        const uint8_t* in = reader.Row(rows[j]);
        if (bits == 8) {
            for (uint32_t i = 0; i < width; ++i) out[i] = in[columns[i]];
        } else if (bits == 24) {
            for (uint32_t i = 0; i < width; ++i) std::memcpy(out + 3 * i, in + 3 * columns[i], 3);
        } else {
            // The row is cleared first because the loop only sets bits that are 1. Source and
            // output may differ in bit order, so each is addressed in its own.
            std::memset(out, 0, IMG_RowBytes(output));
            for (uint32_t i = 0; i < width; ++i) {
                if (IMG_RowBit(in, columns[i], source->bitOrder)) {
                    IMG_SetRowBit(out, i, output->bitOrder, 1);
                }
            }
        }
    }
}

bool _IMG_ReadAxes(const RasterImage* source, float xFactor, float yFactor,
                   const ScaleOptions* options, ScaleAxis& x, ScaleAxis& y) {
    const bool region = (options->flags & IMG_SCALE_REGION) != 0;
    return _IMG_ReadAxis(x, source->width, xFactor, region, options->regionX,
                         options->regionWidth) &&
           _IMG_ReadAxis(y, source->height, yFactor, region, options->regionY,
                         options->regionHeight);
}

int32_t _IMG_ScaleWith(RasterImage* source, float xFactor, float yFactor,
                       const ScaleOptions* options, bool reduce, bool keepBitOrder, bool blank,
                       const ImageFormat* format, RasterImage** out) {
    ScaleAxis x, y;
    if (!_IMG_ReadAxes(source, xFactor, yFactor, options, x, y)) {
        // _IMG_ReadAxes gives one answer for two causes; testing for NaN again tells a bad factor
        // from an oversized output.
        return std::isnan(xFactor) || std::isnan(yFactor) ? IMG_ERR_UNSUPPORTED : IMG_ERR_MEMORY;
    }
    RasterImage* output = nullptr;
    const int32_t rc = _IMG_CreateOutput(source, format, x.output, y.output, keepBitOrder, &output);
    if (rc != 0) return rc;
    // A blank result has the computed size and format, but no pixels are copied into it.
    if (!blank) {
        try {
            const std::vector<uint32_t> columns = _IMG_AxisTable(x, reduce);
            const std::vector<uint32_t> rows = _IMG_AxisTable(y, reduce);
            _IMG_CopyScaled(source, output, columns, rows);
        } catch (const std::bad_alloc&) {
            IMG_Destroy(output);
            return IMG_ERR_MEMORY;
        }
    }
    *out = output;
    return IMG_OK;
}

}  // namespace

int32_t IMG_Scale(RasterImage* source, float xFactor, float yFactor, const ScaleOptions* options,
                  RasterImage** out) {
    if (out == nullptr) return IMG_ERR_UNSUPPORTED;
    *out = nullptr;
    if (source == nullptr || options == nullptr || source->cls == nullptr) {
        return IMG_ERR_UNSUPPORTED;
    }
    int32_t rc;
    if (source->cls->scale != nullptr) {
        rc = source->cls->scale(source, xFactor, yFactor, options, out);
        // A slot that makes nothing (the one of unrecognised formats) leaves the work to the
        // generic scaler, so that success always comes with an image.
        if (rc == 0 && *out == nullptr) rc = IMG_GenericScale(source, xFactor, yFactor, options, out);
    } else {
        rc = IMG_GenericScale(source, xFactor, yFactor, options, out);
    }
    // A scaler that fails after storing an image must not leak it or hand it to the caller.
    if (rc != 0 && *out != nullptr) {
        IMG_Destroy(*out);
        *out = nullptr;
    }
    return rc;
}

int32_t IMG_GenericScale(RasterImage* source, float xFactor, float yFactor,
                         const ScaleOptions* options, RasterImage** out) {
    if (out == nullptr) return IMG_ERR_UNSUPPORTED;
    *out = nullptr;
    if (source == nullptr || options == nullptr) return IMG_ERR_UNSUPPORTED;
    const bool blank = (options->flags & IMG_SCALE_BLANK) && options->blankResult != 0;
    // One reducing axis puts both on the reduction rule. This matters for the other axis: 2 pixels
    // stretched to 3 read 0, 1, 1 instead of 0, 0, 1.
    const bool reduce = _IMG_Reduces(xFactor) || _IMG_Reduces(yFactor);
    return _IMG_ScaleWith(source, xFactor, yFactor, options, reduce, false, blank,
                          &source->format, out);
}

int32_t IMG_BitonalScale(RasterImage* source, float xFactor, float yFactor,
                         const ScaleOptions* options, RasterImage** out) {
    if (out == nullptr) return IMG_ERR_UNSUPPORTED;
    *out = nullptr;
    if (source == nullptr || options == nullptr) return IMG_ERR_UNSUPPORTED;
    const uint32_t mode = (options->flags & IMG_SCALE_MODE) ? options->mode : 1;
    int32_t xBits, yBits;
    // The factors are compared as signed integers, where 0x3F800000 is 1.0f. Negative floats have
    // the top bit set and so count as below 1: -2.0 takes the reduction path just like 0.5.
    std::memcpy(&xBits, &xFactor, 4);
    std::memcpy(&yBits, &yFactor, 4);
    const int32_t oneBits = 0x3F800000;
    if (!(xBits < oneBits && yBits < oneBits && mode == 1)) {
        return IMG_GenericScale(source, xFactor, yFactor, options, out);
    }
    return _IMG_ScaleWith(source, xFactor, yFactor, options, true, true, false,
                          &IMG_FormatBitonal, out);
}

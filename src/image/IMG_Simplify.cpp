// Colour simplification: blur, level search over neighbouring pairs, step tables, despeckle.
#include "image/IMG_Simplify.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "image/IMG_Convert.h"
#include "image/IMG_Filter.h"
#include "image/IMG_Internal.h"

namespace {

// Reduces a picture to a few flat intensity classes per component. The RGB form of the source is
// blurred; then, for red, green and blue in turn, one component is split off, its interior pixels
// get codes for their steepest direction, and thresholds are searched among the pixel pairs those
// codes name. A step table built from the thresholds writes that component of the result.
// Despeckling comes last because it compares whole colours. One search state serves all three
// components, so thresholds found in red also cut green and blue and count against the same limit.
struct ImageHolder {
    RasterImage* image = nullptr;
    ~ImageHolder() { IMG_Destroy(image); }
    // Clears the pointer so that the destructor no longer reaches an image whose ownership has
    // passed to the caller.
    RasterImage* Release() {
        RasterImage* i = image;
        image = nullptr;
        return i;
    }
};

// The thresholds found so far over the components of one call, and the search state.
struct LevelSearch {
    uint32_t list[IMG_MAX_LEVELS + 1] = {0};
    int32_t count = 0;
    uint32_t best = 0;       // B
    uint32_t threshold = 0;  // T
};

struct Rect {
    uint32_t x0 = 0, y0 = 0, w = 0, h = 0;
};

// Each value is truncated on its own, and a negative or non-finite one becomes 0. In a source 100
// wide, x 90.7 with width 50 gives x0 90 and w 10. An x of -5 with width 20 gives x0 0 and w 20:
// the part left of the image is not taken off the width.
Rect _IMG_ProcessingRect(const RasterImage* source, const ConvertOptions* options) {
    Rect r{0, 0, source->width, source->height};
    if (options != nullptr && (options->flags & IMG_CONV_REGION)) {
        auto trunc = [](float v) {
            return std::isfinite(v) ? std::clamp(std::trunc(static_cast<double>(v)), 0.0, 4e9) : 0.0;
        };
        const double x = std::min(trunc(options->regionX), static_cast<double>(source->width));
        const double y = std::min(trunc(options->regionY), static_cast<double>(source->height));
        r.x0 = static_cast<uint32_t>(x);
        r.y0 = static_cast<uint32_t>(y);
        r.w = static_cast<uint32_t>(std::min(trunc(options->regionWidth), source->width - x));
        r.h = static_cast<uint32_t>(std::min(trunc(options->regionHeight), source->height - y));
    }
    return r;
}

// Coordinates of the neighbour a direction code names.
bool _IMG_Neighbour(uint8_t code, uint32_t x, uint32_t y, uint32_t& nx, uint32_t& ny) {
    nx = x;
    ny = y;
    switch (code) {
    // The unsigned y - 1 and x - 1 would wrap on the first row or column. The direction image
    // holds 0 along its border, so no code leads out of the image.
    case 2: ny = y - 1; return true;
    case 4: nx = x + 1; return true;
    case 6: ny = y + 1; return true;
    case 8: nx = x - 1; return true;
    default: return false;
    }
}

// One level search; false when the searching stops.
bool _IMG_SearchLevel(LevelSearch& s, int32_t levels, const RasterImage* channel,
                      const RasterImage* directions, const Rect& rect) {
    if (s.count >= levels) return false;
    uint64_t pairs[256] = {0}, scores[256] = {0};
    for (uint32_t y = rect.y0; y < rect.y0 + rect.h; ++y) {
        const uint8_t* codes = IMG_Row(directions, y);
        const uint8_t* values = IMG_Row(channel, y);
        for (uint32_t x = rect.x0; x < rect.x0 + rect.w; ++x) {
            uint32_t nx, ny;
            if (!_IMG_Neighbour(codes[x], x, y, nx, ny)) continue;
            // The codes are computed from the surrounding pixels, not from the pixel itself, so
            // either value of the pair may be the larger. The neighbour may lie outside rect.
            const uint32_t a = values[x], b = IMG_Row(channel, ny)[nx];
            const uint32_t lo = std::min(a, b), hi = std::max(a, b);
            bool straddles = false;
            for (int32_t i = 0; i < s.count && !straddles; ++i) {
                // A threshold separates a pair when lo <= threshold < hi, the same range that is
                // counted below. Separated pairs drop out, so no pixel level can be chosen twice.
                straddles = lo <= s.list[i] && s.list[i] < hi;
            }
            if (straddles) continue;
            // Each level that would separate the pair scores its distance to the nearer end: for
            // 10 and 20, level 10 adds 0, level 15 adds 5 and level 19 adds 1. Equal values add
            // nothing.
            for (uint32_t v = lo; v < hi; ++v) {
                ++pairs[v];
                scores[v] += std::min(v - lo, hi - v);
            }
        }
    }
    uint32_t candidate = 256;
    uint32_t v = 0;
    while (v < 256 && pairs[v] == 0) ++v;
    // The lowest level that has a pair replaces the best of the previous search. Later levels must
    // exceed it, so a tie keeps the lower level.
    if (v < 256) {
        s.best = static_cast<uint32_t>(scores[v] / pairs[v]);
        candidate = v;
    }
    if (s.count == 0) s.threshold = s.best;
    for (++v; v < 256; ++v) {
        if (pairs[v] == 0) continue;
        const uint32_t average = static_cast<uint32_t>(scores[v] / pairs[v]);
        if (average > s.best) {
            s.best = average;
            candidate = v;
        } else if (s.count == 0 && average < s.threshold) {
            s.threshold = average;
        }
    }
    // The candidate is kept even when this search turns out to be the last. A value of 256 means
    // that no pair was left; it sorts to the end and matches no pixel value.
    s.list[s.count++] = candidate;
    if (s.count == 1) {
        // Set by the first search only, halfway between the largest and smallest average: 21 and 3
        // give 12, and searching goes on while the best stays above 12.
        s.threshold = (s.best + s.threshold) / 2;
        if (s.threshold == 0) s.threshold = 1;
    }
    return s.best > s.threshold;
}

// Each class gets the middle of its bounds: thresholds 100 and 200 map 0 to 100 to 50, 101 to 200
// to 150, and 201 to 255 to 227. A threshold belongs to the class below it because the entry is
// written before the step.
void _IMG_StepTable(LevelSearch& s, uint8_t table[256]) {
    std::sort(s.list, s.list + s.count);
    // The list has one slot more than the largest count, so this end mark fits; a further search
    // overwrites it.
    s.list[s.count] = 256;
    int32_t k = 0;
    uint32_t current = s.list[0] / 2;
    for (uint32_t v = 0; v < 256; ++v) {
        table[v] = static_cast<uint8_t>(current);
        if (k < s.count && s.list[k] == v) {
            ++k;
            const uint32_t next = k < s.count ? s.list[k] : 255;
            current = (s.list[k - 1] + next) / 2;
        }
    }
}

bool _IMG_SameColour(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 3) == 0; }

// Despeckles one line of n pixels, step bytes apart.
void _IMG_DespeckleLine(uint8_t* first, uint32_t n, size_t step) {
    if (n < 2) return;
    auto at = [&](uint32_t i) { return first + i * step; };
    if (!_IMG_SameColour(at(0), at(1))) std::memcpy(at(0), at(1), 3);
    // Works in place, so the pixel before i already has its final colour: A A B C C becomes A A C
    // C C.
    for (uint32_t i = 1; i + 1 < n; ++i) {
        if (_IMG_SameColour(at(i), at(i - 1)) || _IMG_SameColour(at(i), at(i + 1))) continue;
        std::memcpy(at(i), at(i + 1), 3);
    }
    if (!_IMG_SameColour(at(n - 1), at(n - 2))) std::memcpy(at(n - 1), at(n - 2), 3);
}

}  // namespace

int32_t IMG_ExtractChannel(const RasterImage* source, int32_t component, RasterImage** out) {
    if (out == nullptr) return IMG_ERR_UNSUPPORTED;
    *out = nullptr;
    if (source == nullptr || component < 0 || component > 2 || source->format.bitsPerPixel != 24) {
        return IMG_ERR_UNSUPPORTED;
    }
    const AttrPair attrs[] = {{IMG_ATTR_ALLOCATE, 1}};
    RasterImage* channel = nullptr;
    const int32_t rc = IMG_Create(&channel, &IMG_FormatGrey, source->width, source->height, attrs, 1);
    if (rc != 0) return rc;
    // A source that cannot be read still gives IMG_OK, with the channel left at its initial zeros.
    if (IMG_CanRead(source)) {
        IMG_RowReader reader(source);
        for (uint32_t y = 0; y < source->height; ++y) {
            const uint8_t* in = reader.Row(y);
            uint8_t* row = IMG_Row(channel, y);
            for (uint32_t x = 0; x < source->width; ++x) row[x] = in[3 * x + component];
        }
    }
    *out = channel;
    return IMG_OK;
}

int32_t IMG_GradientDirections(const RasterImage* source, RasterImage** out) {
    if (out == nullptr) return IMG_ERR_UNSUPPORTED;
    *out = nullptr;
    if (source == nullptr || source->format.bitsPerPixel != 8) return IMG_ERR_UNSUPPORTED;
    const AttrPair attrs[] = {{IMG_ATTR_ALLOCATE, 1}};
    RasterImage* codes = nullptr;
    const int32_t rc = IMG_Create(&codes, &IMG_FormatGrey, source->width, source->height, attrs, 1);
    if (rc != 0) return rc;
    if (IMG_CanRead(source) && source->width >= 3 && source->height >= 3) {
        // For a tiled source, a reader's row lasts only until its next Row call, so three rows in
        // use at once need three readers.
        IMG_RowReader upper(source), middle(source), lower(source);
        for (uint32_t y = 1; y + 1 < source->height; ++y) {
            const uint8_t* up = upper.Row(y - 1);
            const uint8_t* mid = middle.Row(y);
            const uint8_t* down = lower.Row(y + 1);
            uint8_t* row = IMG_Row(codes, y);
            for (uint32_t x = 1; x + 1 < source->width; ++x) {
                const int32_t a = up[x - 1], b = up[x], c = up[x + 1], d = mid[x - 1],
                              f = mid[x + 1], g = down[x - 1], h = down[x], i = down[x + 1];
                // Corners weigh twice as much as the middle pixels. A left column of 10 and a
                // right column of 50 give horizontal 200 and, with an even middle column, vertical
                // 0, hence code 4, towards the brighter side. Ties and flat areas keep 0.
                const int32_t vertical = 2 * (g + i - a - c) + (h - b);
                const int32_t horizontal = 2 * (c + i - a - g) + (f - d);
                uint8_t code = 0;
                if (std::abs(vertical) > std::abs(horizontal)) code = vertical > 0 ? 6 : 2;
                else if (std::abs(horizontal) > std::abs(vertical)) code = horizontal > 0 ? 4 : 8;
                row[x] = code;
            }
        }
    }
    *out = codes;
    return IMG_OK;
}

void IMG_Despeckle(RasterImage* image) {
    if (!IMG_HasPixels(image) || image->format.bitsPerPixel != 24) return;
    for (uint32_t y = 0; y < image->height; ++y) _IMG_DespeckleLine(IMG_Row(image, y), image->width, 3);
    // The columns start from the result of the row pass, and stride leads from one pixel to the
    // one below.
    for (uint32_t x = 0; x < image->width; ++x) {
        _IMG_DespeckleLine(image->data + 3 * static_cast<size_t>(x), image->height, image->stride);
    }
}

int32_t IMG_SimplifyColors(const RasterImage* source, const ConvertOptions* options,
                           int32_t levels, RasterImage** out) {
    if (out == nullptr) return IMG_ERR_UNSUPPORTED;
    *out = nullptr;
    if (source == nullptr) return IMG_ERR_UNSUPPORTED;
    const Rect rect = _IMG_ProcessingRect(source, options);
    if (levels == 0 || levels > IMG_MAX_LEVELS) levels = IMG_MAX_LEVELS;

    ImageHolder rgbCopy;
    const RasterImage* working = source;
    if (source->format.type != IMG_TYPE_RGB) {
        ConvertOptions toRgb = {};
        toRgb.flags = IMG_CONV_METHOD;
        toRgb.method = 0;
        const int32_t rc = IMG_Convert(source, &toRgb, &IMG_FormatRgb, &rgbCopy.image);
        if (rc != 0) return rc;
        working = rgbCopy.image;
    }
    static const int32_t ones[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    const FilterSpec blurSpec = {IMG_FILTER_GENERAL, ones, 3, 3, 9};
    // The filter gets no region: rect is in source coordinates and is applied to the blurred image
    // later.
    const ConvertOptions noFlags = {};
    ImageHolder blurred;
    int32_t rc = IMG_Filter(working, &noFlags, &blurSpec, &blurred.image);
    IMG_Destroy(rgbCopy.Release());
    if (rc != 0) return rc;

    ImageHolder result;
    const AttrPair attrs[] = {{IMG_ATTR_ALLOCATE, 1}};
    rc = IMG_Create(&result.image, &IMG_FormatRgb, rect.w, rect.h, attrs, 1);
    if (rc != 0) return rc;

    LevelSearch search;
    for (int32_t c = 0; c < 3; ++c) {
        ImageHolder channel, directions;
        if ((rc = IMG_ExtractChannel(blurred.image, c, &channel.image)) != 0) return rc;
        if ((rc = IMG_GradientDirections(channel.image, &directions.image)) != 0) return rc;
        // Each pass adds one threshold. With the limit already reached by an earlier component,
        // the loop ends at once and the table reuses the thresholds found so far.
        while (_IMG_SearchLevel(search, levels, channel.image, directions.image, rect)) {
        }
        uint8_t table[256];
        _IMG_StepTable(search, table);
        if (!IMG_HasPixels(result.image)) continue;
        for (uint32_t y = 0; y < rect.h; ++y) {
            const uint8_t* in = IMG_Row(channel.image, rect.y0 + y);
            uint8_t* row = IMG_Row(result.image, y);
            for (uint32_t x = 0; x < rect.w; ++x) row[3 * x + c] = table[in[rect.x0 + x]];
        }
    }
    IMG_Despeckle(result.image);
    *out = result.Release();
    return IMG_OK;
}

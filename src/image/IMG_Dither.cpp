// Dithering shared by the converters: the threshold tables, the random-bit generator, the
// bitonal dithers and the dithers onto a colormap.
#include <algorithm>
#include <new>
#include <vector>

#include "image/IMG_Convert.h"
#include "image/IMG_Internal.h"

// Reduces rows of RGB pixels to one-bit pixels or colormap indices, by nearest match, by a 16x16
// threshold tile or by error diffusion. Both entry points pull one row at a time from the caller's
// row source into a scratch buffer and fill the same row of the target, from top to bottom.
// Diffusion depends on that order, since errors gathered in one row are swapped in for the next.
// The bitonal diffusion also draws from the module-wide noise register, so its output depends on
// how far earlier calls advanced it.
constinit ImgModuleState _IMG_ModuleStorage;

namespace {

int32_t _IMG_Clamp255(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

}  // namespace

// Recursive ordered-dither matrix M(2n)[i][j] = 4 M(n)[i mod n][j mod n] + [[0, 2], [3, 1]]
// [i div n][j div n], with the cell holding 255 lowered to 254 so that white stays white.
const uint8_t IMG_BayerTable[16][16] = {
    {0, 128, 32, 160, 8, 136, 40, 168, 2, 130, 34, 162, 10, 138, 42, 170},
    {192, 64, 224, 96, 200, 72, 232, 104, 194, 66, 226, 98, 202, 74, 234, 106},
    {48, 176, 16, 144, 56, 184, 24, 152, 50, 178, 18, 146, 58, 186, 26, 154},
    {240, 112, 208, 80, 248, 120, 216, 88, 242, 114, 210, 82, 250, 122, 218, 90},
    {12, 140, 44, 172, 4, 132, 36, 164, 14, 142, 46, 174, 6, 134, 38, 166},
    {204, 76, 236, 108, 196, 68, 228, 100, 206, 78, 238, 110, 198, 70, 230, 102},
    {60, 188, 28, 156, 52, 180, 20, 148, 62, 190, 30, 158, 54, 182, 22, 150},
    {252, 124, 220, 92, 244, 116, 212, 84, 254, 126, 222, 94, 246, 118, 214, 86},
    {3, 131, 35, 163, 11, 139, 43, 171, 1, 129, 33, 161, 9, 137, 41, 169},
    {195, 67, 227, 99, 203, 75, 235, 107, 193, 65, 225, 97, 201, 73, 233, 105},
    {51, 179, 19, 147, 59, 187, 27, 155, 49, 177, 17, 145, 57, 185, 25, 153},
    {243, 115, 211, 83, 251, 123, 219, 91, 241, 113, 209, 81, 249, 121, 217, 89},
    {15, 143, 47, 175, 7, 135, 39, 167, 13, 141, 45, 173, 5, 133, 37, 165},
    {207, 79, 239, 111, 199, 71, 231, 103, 205, 77, 237, 109, 197, 69, 229, 101},
    {63, 191, 31, 159, 55, 183, 23, 151, 61, 189, 29, 157, 53, 181, 21, 149},
    {254, 127, 223, 95, 247, 119, 215, 87, 253, 125, 221, 93, 245, 117, 213, 85},
};

// Entries run from 0 to 254 and are compared with a strict greater-than, so a ratio of 0 picks the
// lower candidate in each cell and a ratio of 255 the upper one.
const uint8_t IMG_ColorDitherTable[16][16] = {
    {192, 48, 240, 12, 204, 60, 252, 3, 195, 51, 243, 15, 207, 63, 254, 0},
    {176, 112, 140, 76, 188, 124, 131, 67, 179, 115, 143, 79, 191, 127, 128, 64},
    {208, 44, 236, 28, 220, 35, 227, 19, 211, 47, 239, 31, 223, 32, 224, 16},
    {172, 108, 156, 92, 163, 99, 147, 83, 175, 111, 159, 95, 160, 96, 144, 80},
    {196, 52, 244, 11, 203, 59, 251, 7, 199, 55, 247, 8, 200, 56, 248, 4},
    {180, 116, 139, 75, 187, 123, 135, 71, 183, 119, 136, 72, 184, 120, 132, 68},
    {212, 43, 235, 27, 219, 39, 231, 23, 215, 40, 232, 24, 216, 36, 228, 20},
    {171, 107, 155, 91, 167, 103, 151, 87, 168, 104, 152, 88, 164, 100, 148, 84},
    {193, 49, 241, 13, 205, 61, 253, 2, 194, 50, 242, 14, 206, 62, 254, 1},
    {177, 113, 141, 77, 189, 125, 130, 66, 178, 114, 142, 78, 190, 126, 129, 65},
    {209, 45, 237, 29, 221, 34, 226, 18, 210, 46, 238, 30, 222, 33, 225, 17},
    {173, 109, 157, 93, 162, 98, 146, 82, 174, 110, 158, 94, 161, 97, 145, 81},
    {197, 53, 245, 10, 202, 58, 250, 6, 198, 54, 246, 9, 201, 57, 249, 5},
    {181, 117, 138, 74, 186, 122, 134, 70, 182, 118, 137, 73, 185, 121, 133, 69},
    {213, 42, 234, 26, 218, 38, 230, 22, 214, 41, 233, 25, 217, 37, 229, 21},
    {170, 106, 154, 90, 166, 102, 150, 86, 169, 105, 153, 89, 165, 101, 149, 85},
};

// Tests bit 17, shifts the shared state by one and returns the tested bit. The low 18 bits must
// not all be zero, because the register would then return 0 forever. Bits pushed above bit 17 are
// not tested again, so the state needs no mask.
uint32_t IMG_NoiseBit() {
    // Shift register of the primitive polynomial x^18 + x^5 + x^2 + x + 1.
    if (_IMG_Module().noiseState & (1u << 17)) {
        // The XOR is done before the shift, so it flips bits 1, 2 and 5 of the result, and the OR
        // sets bit 0. A state of 0x20000 becomes 0x40027, whose low 18 bits are 0x27.
        _IMG_Module().noiseState = ((_IMG_Module().noiseState ^ 0x13u) << 1) | 1u;
        return 1;
    }
    _IMG_Module().noiseState <<= 1;
    return 0;
}

// The row source must fill three bytes per pixel for the full width. It is also handed a buffer
// for own indices, which this dither does not read.
int32_t IMG_DitherBitonal(RasterImage* target, int32_t method, IMG_RowSource source,
                          const void* context) {
    if (!IMG_HasPixels(target)) return IMG_OK;
    const uint32_t width = target->width;
    std::vector<uint8_t> rgb;
    std::vector<int32_t> own;
    std::vector<int32_t> thisRow, nextRow;
    // Every method value other than the two named here is treated as diffusion.
    const bool diffusion = method != IMG_METHOD_NEAREST && method != IMG_METHOD_ORDERED;
    try {
        // Buffers are allocated before the first row is written, so running out of memory leaves
        // the target untouched.
        rgb.resize(static_cast<size_t>(width) * 3);
        own.resize(width);
        if (diffusion) {
            thisRow.assign(width, 0);
            nextRow.assign(width, 0);
        }
    } catch (const std::bad_alloc&) {
        return IMG_ERR_MEMORY;
    }
    for (uint32_t y = 0; y < target->height; ++y) {
        source(context, y, rgb.data(), own.data());
        uint8_t* row = IMG_Row(target, y);
        int32_t carry = 0;
        if (diffusion) {
            // The errors collected for this row become current, and the old buffer is cleared to
            // collect for the row below. Without the clearing, errors from two rows up would be
            // added a second time.
            thisRow.swap(nextRow);
            std::fill(nextRow.begin(), nextRow.end(), 0);
        }
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* c = &rgb[static_cast<size_t>(x) * 3];
            const uint32_t luma = IMG_Luminance(c[0], c[1], c[2]);
            uint32_t bit;
            if (method == IMG_METHOD_NEAREST) {
                // Luma 128 gives 0 and 129 gives 1, the same cut as the diffusion branch uses.
                bit = luma >= 129;
            } else if (method == IMG_METHOD_ORDERED) {
                // The strict comparison keeps luma 0 at 0 in every cell. Luma 128 exceeds the
                // thresholds 0 to 127, which is half of the tile.
                bit = (luma % 256) > IMG_BayerTable[y % 16][x % 16];
            } else {
                // The carry is what the output level leaves unrepresented (sum minus output),
                // so that a mid grey comes out half white.
                const int32_t v = static_cast<int32_t>(luma % 256) + thisRow[x] + carry;
                // With luma 100 twice and no noise bit, the first pixel gives 0 and carries 100;
                // the second reaches 200, gives 1 and carries -55.
                if (v > 128) {
                    bit = 1;
                    carry = v - 255;
                } else {
                    bit = 0;
                    carry = v;
                }
                // The whole error goes either to the next pixel or to the one below, as the noise
                // bit decides. Clearing the carry after moving it down keeps it from being counted
                // twice. One bit is drawn per pixel.
                if (IMG_NoiseBit()) {
                    nextRow[x] = carry;
                    carry = 0;
                }
            }
            IMG_SetRowBit(row, x, target->bitOrder, bit);
        }
    }
    return IMG_OK;
}

namespace {

// Index written for a colour, or the fallback when the map gives none.
int32_t _IMG_Lookup(const IMG_MapSettings& s, const uint8_t* c, int32_t fallback) {
    const int32_t index = CMAP_FastIndex(s.map, c[0], c[1], c[2]);
    return index >= 0 ? index : fallback;
}

// The index is translated only if the caller asks for it, the map is flagged for it and the table
// reaches that far. Otherwise the index itself is written as a byte.
uint8_t _IMG_Remapped(const IMG_MapSettings& s, int32_t index) {
    if (s.remap && (s.map->flags & CMAP_FLAG_REMAP) && index >= 0 &&
        static_cast<size_t>(index) < s.map->remap.size()) {
        return s.map->remap[static_cast<size_t>(index)];
    }
    return static_cast<uint8_t>(index);
}

void _IMG_MapNearestRow(const IMG_MapSettings& s, const uint8_t* rgb, const int32_t* own,
                        uint32_t width, uint8_t* out, int32_t& previous) {
    for (uint32_t x = 0; x < width; ++x) {
        // A pixel's own index, where negative means none, serves only when the map gives no match.
        // After that comes the index last used.
        const int32_t fallback = s.keepOwnIndex && own[x] >= 0 ? own[x] : previous;
        const int32_t index = _IMG_Lookup(s, &rgb[static_cast<size_t>(x) * 3], fallback);
        // The index is remembered before remapping, so a later fallback is remapped once and not
        // twice.
        previous = index;
        out[x] = _IMG_Remapped(s, index);
    }
}

// Per-channel level step of the ordered dither.
void _IMG_CubeSteps(const ColorMap* map, int32_t step[3]) {
    for (int c = 0; c < 3; ++c) {
        // Maps of other models use the first level count for all three channels.
        const uint32_t levels = map->model == CMAP_MODEL_RGB ? map->levels[c] : map->levels[0];
        // With 256 entries and 6 levels the step is 256 / 5 = 51. A single level takes the full
        // count, which avoids dividing by zero.
        step[c] = static_cast<int32_t>(levels > 1 ? map->count / (levels - 1) : map->count);
    }
}

// Looks up the nearest entry, builds a colour whose channels each sit at that entry's level or one
// step away as the threshold decides, then looks up that colour for the final index.
void _IMG_MapOrderedRow(const IMG_MapSettings& s, const uint8_t* rgb, const int32_t* own,
                        uint32_t width, uint32_t y, uint8_t* out, int32_t& previous) {
    int32_t step[3];
    _IMG_CubeSteps(s.map, step);
    const uint8_t* thresholds = IMG_ColorDitherTable[(s.phaseY + y) & 15];
    for (uint32_t x = 0; x < width; ++x) {
        const uint8_t* c = &rgb[static_cast<size_t>(x) * 3];
        const int32_t fallback = s.keepOwnIndex && own[x] >= 0 ? own[x] : previous;
        const int32_t first = _IMG_Lookup(s, c, -1);
        uint8_t chosen[3];
        // Without an entry colour there is nothing to dither between, so the pixel takes the
        // fallback.
        if (first < 0 || !CMAP_EntryColor(s.map, static_cast<uint32_t>(first), false, chosen)) {
            previous = fallback;
            out[x] = _IMG_Remapped(s, fallback);
            continue;
        }
        const int32_t t = thresholds[(s.phaseX + x) & 15];
        uint8_t adjusted[3];
        for (int ch = 0; ch < 3; ++ch) {
            const int32_t v = c[ch], e = chosen[ch], st = step[ch];
            int32_t result = v;
            if (e != v && st > 0) {
                int32_t lo, hi;
                // The two candidates lie one step apart with the entry at one end. An entry below
                // one step has no room underneath, so it becomes the lower candidate even when it
                // exceeds the value.
                if (e < v || e < st) {
                    lo = e;
                    hi = e + st;
                } else {
                    hi = e;
                    lo = e - st;
                }
                // For value 120, entry 102 and step 51 the candidates are 102 and 153, and the
                // ratio is 18 * 255 / 51 = 90. Thresholds below 90 choose 153, the others 102.
                result = ((v - lo) * 255) / (hi - lo) > t ? hi : lo;
            }
            // The upper candidate can pass the top of the scale; the top is the nearest
            // representable value then.
            adjusted[ch] = static_cast<uint8_t>(_IMG_Clamp255(result));
        }
        const int32_t index = _IMG_Lookup(s, adjusted, fallback);
        previous = index;
        out[x] = _IMG_Remapped(s, index);
    }
}

// Per-channel errors for the row being mapped and the row after it. All six vectors must hold one
// value per pixel of width before the first row.
struct DiffusionRows {
    std::vector<int32_t> thisRow[3];
    std::vector<int32_t> nextRow[3];
};

// Floyd-Steinberg diffusion in alternating directions: 7/16 of the error goes to the next pixel
// and 3/16, 5/16 and 1/16 to the row below.
void _IMG_MapDiffusionRow(const IMG_MapSettings& s, const uint8_t* rgb, uint32_t width,
                          uint32_t y, DiffusionRows& rows, uint8_t* out, int32_t& previous) {
    for (int c = 0; c < 3; ++c) {
        rows.thisRow[c].swap(rows.nextRow[c]);
        std::fill(rows.nextRow[c].begin(), rows.nextRow[c].end(), 0);
    }
    const bool forward = (y % 2) == 0;
    const bool device = s.deviceColors && (s.map->flags & CMAP_FLAG_DEVICE);
    int32_t carry[3] = {0, 0, 0};
    for (uint32_t n = 0; n < width; ++n) {
        // n counts steps and x is the position. At width 4 an odd row visits 3, 2, 1, 0.
        const uint32_t x = forward ? n : width - 1 - n;
        const uint8_t* src = &rgb[static_cast<size_t>(x) * 3];
        uint8_t value[3];
        for (int c = 0; c < 3; ++c) {
            // The error is later measured from this clamped value, so whatever passes 0 or 255 is
            // dropped instead of building up along the row.
            value[c] = static_cast<uint8_t>(_IMG_Clamp255(src[c] + rows.thisRow[c][x] + carry[c]));
        }
        const int32_t index = _IMG_Lookup(s, value, previous);
        previous = index;
        // Starting from the wanted colour makes the error zero if no entry colour replaces it.
        uint8_t chosen[3] = {value[0], value[1], value[2]};
        if (index >= 0) CMAP_EntryColor(s.map, static_cast<uint32_t>(index), device, chosen);
        out[x] = _IMG_Remapped(s, index);
        for (int c = 0; c < 3; ++c) {
            const int32_t e = static_cast<int32_t>(value[c]) - chosen[c];
            // An error of 20 splits into 8, 3, 6 and 1, losing 2 to rounding. The shift rounds
            // downward, so -20 splits into -9, -4, -7 and -2.
            carry[c] = (7 * e) >> 4;
            // The edge tests use n, not x, so they hold in both directions: there is no pixel
            // behind the first step and none ahead of the last.
            if (n > 0) rows.nextRow[c][forward ? x - 1 : x + 1] += (3 * e) >> 4;
            rows.nextRow[c][x] += (5 * e) >> 4;
            if (n + 1 < width) rows.nextRow[c][forward ? x + 1 : x - 1] += e >> 4;
        }
    }
}

}  // namespace

// The target needs one byte per pixel. A null map counts as nothing to do and returns success.
int32_t IMG_DitherMapped(RasterImage* target, IMG_MapDither kind, const IMG_MapSettings& settings,
                         IMG_RowSource source, const void* context) {
    if (!IMG_HasPixels(target) || settings.map == nullptr) return IMG_OK;
    const uint32_t width = target->width;
    std::vector<uint8_t> rgb;
    std::vector<int32_t> own;
    DiffusionRows rows;
    try {
        rgb.resize(static_cast<size_t>(width) * 3);
        own.resize(width);
        if (kind == IMG_MAP_DIFFUSION) {
            for (int c = 0; c < 3; ++c) {
                rows.thisRow[c].assign(width, 0);
                rows.nextRow[c].assign(width, 0);
            }
        }
    } catch (const std::bad_alloc&) {
        return IMG_ERR_MEMORY;
    }
    // Kept across rows, so a miss at the start of a row can reuse the last index of the row
    // before. A miss on the very first pixel gives 0 unless its own index is used.
    int32_t previous = 0;
    for (uint32_t y = 0; y < target->height; ++y) {
        source(context, y, rgb.data(), own.data());
        uint8_t* out = IMG_Row(target, y);
        switch (kind) {
        case IMG_MAP_NEAREST: _IMG_MapNearestRow(settings, rgb.data(), own.data(), width, out,
                                                 previous);
            break;
        case IMG_MAP_ORDERED:
            _IMG_MapOrderedRow(settings, rgb.data(), own.data(), width, y, out, previous);
            break;
        case IMG_MAP_DIFFUSION:
            _IMG_MapDiffusionRow(settings, rgb.data(), width, y, rows, out, previous);
            break;
        }
    }
    return IMG_OK;
}

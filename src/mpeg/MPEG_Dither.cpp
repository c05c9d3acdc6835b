// The fourteen dithers: set-up of their tables and the per-frame step of each.
#include "mpeg/MPEG_Dither.h"

#include <algorithm>
#include <cstring>

#include "mpeg/MPEG_Color.h"

const MpegDitherName MPEG_DitherNames[11] = {
    {"fs2fast", 4}, {"hybrid2", 1}, {"2x2", 5},       {"gray", 6},         {"color", 7},      {"none", 8},
    {"ordered", 9}, {"ordered2", 12}, {"mbordered", 13}, {"mono", 10},       {"threshold", 11},
};

// Holds each threshold from 0 to 15 once. The frame steps pick a cell by the low two bits of row
// and column and use its value k to choose one of sixteen ready-made tables.
const uint8_t MPEG_DitherMatrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

namespace {

// The decoder's one block of process-wide state: the tables of the dithers, rebuilt by each set-up.
struct MpegDitherState {
    uint8_t ordered[3][16][256];          // level x weight of luminance, Cb, Cr (types 0, 9)
    uint8_t orderedLevel[3][16][256];     // levels of types 12 and 13
    // The two chroma dimensions hold four levels each, so types 12 and 13 need Cb and Cr level
    // counts of at most 4.
    uint8_t folded[16][4][4][256];        // device index by position, Cr and Cb level, luminance
    // Sized for 8 luminance and 4 chroma levels: n levels give 4n - 3 steps, so 29, 13 and 13.
    uint8_t twoByTwo[29 * 13 * 13][4];    // device indexes of the 2 x 2 blocks (type 5)
    int32_t colorTables[4][256];          // 8.8 factors of the colour conversion (type 7)
};
MpegDitherState gDither;

// Weights of luminance, Cb and Cr in a pixel table index. They agree with the order in which
// MPEG_SetupPixelTable fills the table only when Cb and Cr have 4 levels each.
constexpr int32_t kWeights[3] = {16, 4, 1};

int32_t _MPEG_Level(const std::vector<int32_t>& values, int32_t v)
{
    // The nearest level value.
    int32_t best = 0;
    // The strict comparison leaves a tie with the lower level: with values 32 and 96, a sample of
    // 64 takes level 0.
    for (size_t j = 1; j < values.size(); ++j)
        if (std::abs(v - values[j]) < std::abs(v - values[size_t(best)])) best = int32_t(j);
    return best;
}

// Level j below v and how many of four pixels take level j + 1, spreading the remainder.
void _MPEG_Spread(const std::vector<int32_t>& values, int32_t v, int32_t* low, int32_t* upper)
{
    const int32_t n = int32_t(values.size());
    if (v <= values[0]) { *low = 0; *upper = 0; return; }
    if (v >= values[size_t(n - 1)]) { *low = n - 1; *upper = 0; return; }
    int32_t j = 0;
    while (j + 1 < n && values[size_t(j + 1)] <= v) ++j;
    // With values 32, 96, 160 and 224, v = 120 lies above level 1 by 24 of 64, and (24 * 4 + 32) /
    // 64 = 2, so two of the four pixels take level 2. The half range added rounds to the nearest
    // quarter.
    const int32_t range = values[size_t(j + 1)] - values[size_t(j)];
    *low = j;
    *upper = ((v - values[size_t(j)]) * 4 + range / 2) / range;
    // Rounding can reach all four pixels: v = 155 gives (59 * 4 + 32) / 64 = 4, which is the same
    // as level 2 with no pixel above it.
    if (*upper == 4) { *low = j + 1; *upper = 0; }
}

// The order in which the pixels of a 2 x 2 block take the upper level: (0,0) (1,1) (0,1) (1,0).
constexpr int32_t kSpreadRank[2][2] = {{0, 2}, {3, 1}};

std::vector<int32_t>& _MPEG_ErrorRow(MpegStream* s, int32_t row, uint32_t width)
{
    // The rows belong to the stream and its width: a wider picture gets new ones.
    if (s->errorRowWidth != width) {
        for (auto& r : s->errorRows) r.clear();
        s->errorRowWidth = width;
    }
    auto& r = s->errorRows[row];
    // The diffusions address column x at x + 2, so the errors they pass to x - 1 and x + 1 stay
    // inside the row at both edges. A row of the right size keeps its old contents, which is why
    // the callers zero the rows they start with.
    if (r.size() != width + 5) r.assign(width + 5, 0);
    return r;
}

void _MPEG_HybridFrame(MpegStream* s, const uint8_t* Y, const uint8_t* cb, const uint8_t* cr, uint8_t* out,
                       int32_t rows, int32_t columns, bool carry)
{
    const int32_t cw = columns / 2;
    std::vector<int32_t>* err[2][2] = {};
    if (carry) {
        // Rows 0 and 1 serve Cb and rows 2 and 3 serve Cr, each as a pair of current row and row
        // below. They are as wide as the chroma plane, not the picture.
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 2; ++k) err[c][k] = &_MPEG_ErrorRow(s, 2 * c + k, uint32_t(cw));
        for (int c = 0; c < 2; ++c) std::fill(err[c][0]->begin(), err[c][0]->end(), 0);
    }
    for (int32_t cy = 0; cy < rows / 2; ++cy) {
        int32_t carried[2] = {0, 0};
        if (carry)
            for (int c = 0; c < 2; ++c) std::fill(err[c][1]->begin(), err[c][1]->end(), 0);
        for (int32_t cx = 0; cx < cw; ++cx) {
            int32_t low[2], upper[2];
            const uint8_t sample[2] = {cb[cy * cw + cx], cr[cy * cw + cx]};
            for (int c = 0; c < 2; ++c) {
                int32_t v = sample[c];
                if (carry) v = std::clamp(v + carried[c] + (*err[c][0])[size_t(cx)], 0, 255);
                _MPEG_Spread(s->levelValues[1 + c], v, &low[c], &upper[c]);
                if (carry) {
                    const auto& values = s->levelValues[1 + c];
                    // The mean of what the four pixels will show. For v = 120 with low 1 and upper
                    // 2 it is (96 * 2 + 160 * 2) / 4 = 128, so the error is -8, and -4 goes to the
                    // right and -4 below.
                    const int32_t shown = (values[size_t(low[c])] * (4 - upper[c]) +
                                           values[std::min(size_t(low[c] + 1), values.size() - 1)] * upper[c]) / 4;
                    const int32_t e = v - shown;
                    // The row below gets e - e / 2 and not a second e / 2, so an odd error is
                    // passed on whole: 5 splits into 2 and 3.
                    carried[c] = e / 2;
                    (*err[c][1])[size_t(cx)] = e - e / 2;
                }
            }
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const int32_t y = 2 * cy + dy, x = 2 * cx + dx;
                    const int32_t k = MPEG_DitherMatrix[y & 3][x & 3];
                    // The luminance table already carries the weight 16, while the chroma levels
                    // are bare and get their weights in the loop below.
                    int32_t index = gDither.ordered[0][k][Y[y * columns + x]];
                    for (int c = 0; c < 2; ++c) {
                        // With upper = 2 the ranks 0 and 1 pass the test, so the diagonal (0,0)
                        // and (1,1) takes the higher level.
                        const int32_t level = std::min(low[c] + (kSpreadRank[dy][dx] < upper[c] ? 1 : 0),
                                                       int32_t(s->levelValues[1 + c].size()) - 1);
                        index += level * kWeights[1 + c];
                    }
                    out[y * columns + x] = s->pixelTable[index];
                }
        }
        if (carry)
            for (int c = 0; c < 2; ++c) std::swap(*err[c][0], *err[c][1]);
    }
}

// Error diffusion of each component to its levels; four weights or two, rows alternately left
// to right and right to left.
void _MPEG_DiffusionFrame(MpegStream* s, const uint8_t* Y, const uint8_t* cb, const uint8_t* cr, uint8_t* out,
                          int32_t rows, int32_t columns, bool fourWeights)
{
    // Collects the weighted levels of the three components, which are diffused one after the
    // other. Only the complete sum is a pixel table index, so the table is applied after the last
    // component.
    std::vector<uint8_t> index(size_t(rows) * columns, 0);
    for (int c = 0; c < 3; ++c) {
        auto* now = &_MPEG_ErrorRow(s, 0, uint32_t(columns));
        auto* next = &_MPEG_ErrorRow(s, 1, uint32_t(columns));
        // The components share the same two rows, so what the previous component left has to be
        // cleared first.
        std::fill(now->begin(), now->end(), 0);
        const auto& values = s->levelValues[c];
        for (int32_t y = 0; y < rows; ++y) {
            std::fill(next->begin(), next->end(), 0);
            const bool reverse = y & 1;
            for (int32_t i = 0; i < columns; ++i) {
                // On odd rows the scan runs backwards and step turns the weights round with it, so
                // the error still goes to pixels not yet visited.
                const int32_t x = reverse ? columns - 1 - i : i, step = reverse ? -1 : 1;
                const int32_t sample = c == 0 ? Y[y * columns + x] : (c == 1 ? cb : cr)[(y / 2) * (columns / 2) + x / 2];
                const int32_t v = std::clamp(sample + (*now)[size_t(x + 2)] / 16, 0, 255);
                const int32_t level = _MPEG_Level(values, v);
                // Errors are kept in sixteenths, and a multiple of 16 divides exactly among the
                // four weights. A sample of 100 shown as 96 gives e = 64, which splits into 28,
                // 12, 20 and 4. The reader above divides by 16 again.
                const int32_t e = (v - values[size_t(level)]) * 16;
                index[size_t(y) * columns + x] = uint8_t(index[size_t(y) * columns + x] + level * kWeights[c]);
                if (fourWeights) {
                    (*now)[size_t(x + 2 + step)] += e * 7 / 16;
                    (*next)[size_t(x + 2 - step)] += e * 3 / 16;
                    (*next)[size_t(x + 2)] += e * 5 / 16;
                    (*next)[size_t(x + 2 + step)] += e / 16;
                } else {
                    (*now)[size_t(x + 2 + step)] += e / 2;
                    (*next)[size_t(x + 2)] += e - e / 2;
                }
            }
            // Exchanges the two local pointers only. The old current row becomes the next one and
            // is zeroed at the top of the loop.
            std::swap(now, next);
        }
    }
    for (size_t i = 0; i < index.size(); ++i) out[i] = s->pixelTable[index[i]];
}

// All three components at once, levels from the top bits, half the error right and half below.
void _MPEG_FastDiffusionFrame(MpegStream* s, const uint8_t* Y, const uint8_t* cb, const uint8_t* cr, uint8_t* out,
                              int32_t rows, int32_t columns)
{
    // One row per component is enough: the entry at x is read for this row and then overwritten
    // with the share for the row below. No entry beside x is touched, so no margin is needed here.
    std::vector<int32_t>* below[3];
    for (int c = 0; c < 3; ++c) {
        below[c] = &_MPEG_ErrorRow(s, c, uint32_t(columns));
        std::fill(below[c]->begin(), below[c]->end(), 0);
    }
    // The shifts fit 8 luminance bands of 32 and 4 chroma bands of 64. A luminance of 100 gives
    // level 3, whose value with 8 levels is 112, so the error is -12 and -6 goes each way. With
    // fewer levels the minimum below caps the result.
    const int32_t shifts[3] = {5, 6, 6};
    for (int32_t y = 0; y < rows; ++y) {
        const bool reverse = y & 1;
        int32_t right[3] = {0, 0, 0};
        for (int32_t i = 0; i < columns; ++i) {
            const int32_t x = reverse ? columns - 1 - i : i;
            const int32_t samples[3] = {Y[y * columns + x], cb[(y / 2) * (columns / 2) + x / 2],
                                        cr[(y / 2) * (columns / 2) + x / 2]};
            int32_t index = 0;
            for (int c = 0; c < 3; ++c) {
                const int32_t v = std::clamp(samples[c] + right[c] + (*below[c])[size_t(x)], 0, 255);
                const int32_t level = std::min(v >> shifts[c], s->levelCounts[c] - 1);
                const int32_t e = v - s->levelValues[c][size_t(level)];
                right[c] = e / 2;
                (*below[c])[size_t(x)] = e - e / 2;
                index += level * kWeights[c];
            }
            out[y * columns + x] = s->pixelTable[index];
        }
    }
}

// Fills the 2 x 2 blocks for each combination of quarter-level steps. The pixel table must be
// ready, since device indexes are copied out of it.
void _MPEG_TwoByTwoSetup(MpegStream* s)
{
    const int32_t subs[3] = {4 * s->levelCounts[0] - 3, 4 * s->levelCounts[1] - 3, 4 * s->levelCounts[2] - 3};
    for (int32_t l = 0; l < subs[0]; ++l)
        for (int32_t b = 0; b < subs[1]; ++b)
            for (int32_t r = 0; r < subs[2]; ++r) {
                const int32_t sub[3] = {l, b, r};
                uint8_t* entry = gDither.twoByTwo[(l * subs[1] + b) * subs[2] + r];
                for (int32_t p = 0; p < 4; ++p) {
                    int32_t index = 0;
                    // Adding p before the division raises as many of the four pixels as the step
                    // has quarters: step 6 gives levels 1, 1, 2, 2, a mean of 1.5. The top step 4n
                    // - 4 gives n - 1 for each p, so no level runs past the last.
                    for (int c = 0; c < 3; ++c) index += ((sub[c] + p) / 4) * kWeights[c];
                    entry[p] = s->pixelTable[index];
                }
            }
}

int32_t _MPEG_SubLevel(const std::vector<int32_t>& values, int32_t v)
{
    const int32_t n = int32_t(values.size()), lo = values[0], hi = values[size_t(n - 1)];
    // Scales the sample to quarter levels with rounding. With 8 levels from 16 to 240, v = 100
    // gives (84 * 28 + 112) / 224 = 11. Samples outside the level values are clamped to the first
    // or last step. At least two levels are needed, as hi - lo is the divisor.
    return std::clamp(((v - lo) * (4 * n - 4) + (hi - lo) / 2) / (hi - lo), 0, 4 * n - 4);
}

void _MPEG_TwoByTwoFrame(MpegStream* s, const uint8_t* Y, const uint8_t* cb, const uint8_t* cr, uint8_t* out,
                         int32_t rows, int32_t columns)
{
    const int32_t subB = 4 * s->levelCounts[1] - 3, subR = 4 * s->levelCounts[2] - 3;
    const int32_t outWidth = 2 * columns;
    // Row and column of each table entry. Entries 3 and 2 are the first to rise to the next level,
    // and 0 and 1 lie on the other diagonal.
    static constexpr int32_t kPlace[4][2] = {{0, 0}, {1, 1}, {0, 1}, {1, 0}};
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < columns; ++x) {
            const int32_t c = (y / 2) * (columns / 2) + x / 2;
            const int32_t l = _MPEG_SubLevel(s->levelValues[0], Y[y * columns + x]);
            const int32_t b = _MPEG_SubLevel(s->levelValues[1], cb[c]), r = _MPEG_SubLevel(s->levelValues[2], cr[c]);
            const uint8_t* entry = gDither.twoByTwo[(l * subB + b) * subR + r];
            for (int p = 0; p < 4; ++p) out[(2 * y + kPlace[p][0]) * outWidth + 2 * x + kPlace[p][1]] = entry[p];
        }
}

void _MPEG_ColorFrame(const uint8_t* Y, const uint8_t* cb, const uint8_t* cr, uint8_t* out, int32_t rows,
                      int32_t columns)
{
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < columns; ++x) {
            // The luminance is scaled by 256 to match the 8.8 factors, and 65280 is 255 * 256.
            // With Y = 100 and Cr = 200, red is (25600 + 359 * 72) >> 8 = 200. Clamping before the
            // shift keeps negative sums out of the unsigned conversion.
            const int32_t c = (y / 2) * (columns / 2) + x / 2, l = 256 * Y[y * columns + x];
            const uint32_t red = uint32_t(std::clamp(l + gDither.colorTables[0][cr[c]], 0, 65280)) >> 8;
            const uint32_t green = uint32_t(std::clamp(l + gDither.colorTables[1][cb[c]] + gDither.colorTables[2][cr[c]], 0, 65280)) >> 8;
            const uint32_t blue = uint32_t(std::clamp(l + gDither.colorTables[3][cb[c]], 0, 65280)) >> 8;
            const uint32_t word = (blue << 16) | (green << 8) | red;
            // memcpy writes the word in the machine's byte order without requiring the output to
            // be aligned for 32 bits.
            std::memcpy(out + 4 * (size_t(y) * columns + x), &word, 4);
        }
}

void _MPEG_MonoFrame(MpegStream* s, const uint8_t* Y, uint8_t* out, int32_t rows, int32_t columns, bool diffuse)
{
    // Pixels are packed eight to a byte with no padding, so columns must be a multiple of 8. The
    // buffer is cleared first because the loop only sets bits.
    const int32_t rowBytes = columns / 8;
    std::memset(out, 0, size_t(rowBytes) * rows);
    auto* now = &_MPEG_ErrorRow(s, 8, uint32_t(columns));
    auto* next = &_MPEG_ErrorRow(s, 9, uint32_t(columns));
    std::fill(now->begin(), now->end(), 0);
    for (int32_t y = 0; y < rows; ++y) {
        std::fill(next->begin(), next->end(), 0);
        const bool reverse = y & 1;
        for (int32_t i = 0; i < columns; ++i) {
            const int32_t x = reverse ? columns - 1 - i : i, step = reverse ? -1 : 1;
            bool on;
            if (diffuse) {
                int32_t v = 256 * Y[y * columns + x] + (*now)[size_t(x + 2)];
                // Samples and errors are scaled by 256, so the threshold 32640 is half of white,
                // 65280. Y = 200 gives 51200, which turns the pixel on and leaves -14080, of which
                // -6160 goes to the next pixel.
                on = v > 32640;
                if (on) v -= 65280;
                (*now)[size_t(x + 2 + step)] += v * 7 / 16;
                (*next)[size_t(x + 2 - step)] += v * 3 / 16;
                (*next)[size_t(x + 2)] += v * 5 / 16;
                (*next)[size_t(x + 2 + step)] += v / 16;
            } else {
                on = Y[y * columns + x] > 128;
            }
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
            if (on) out[y * rowBytes + x / 8] |= uint8_t(0x80 >> (x & 7));
        }
        if (diffuse) std::swap(now, next);
    }
}

void _MPEG_FoldedFrame(MpegStream* s, const uint8_t* Y, const uint8_t* cb, const uint8_t* cr, uint8_t* out,
                       int32_t rows, int32_t columns, bool refreshedOnly)
{
    for (int32_t y = 0; y < rows; ++y) {
        if (refreshedOnly && s->refreshFlags.empty()) return;
        for (int32_t x = 0; x < columns; ++x) {
            // A macroblock with a flag of 0 keeps the output pixels it has, such as those
            // MPEG_MbOrderedCopy put there.
            if (refreshedOnly && !s->refreshFlags[size_t((y / 16) * (columns / 16) + x / 16)]) continue;
            const int32_t k = MPEG_DitherMatrix[y & 3][x & 3], c = (y / 2) * (columns / 2) + x / 2;
            // The chroma samples are first dithered to bare levels by position, and these choose
            // the row of the folded table in which the luminance finds its device index directly.
            out[y * columns + x] = gDither.folded[k][gDither.orderedLevel[2][k][cr[c]]][gDither.orderedLevel[1][k][cb[c]]][Y[y * columns + x]];
        }
    }
}

int32_t _MPEG_InitFolded(MpegStream* s)
{
    MPEG_SetupColorLevels(s);
    MPEG_SetupPixelTable(s);
    // Weight 1 leaves plain levels here, because the chroma levels serve as array subscripts and
    // the weights are applied while folding.
    for (int c = 0; c < 3; ++c)
        for (int32_t k = 0; k < 16; ++k) MPEG_OrderedTable(s->levelValues[c], 1, k, gDither.orderedLevel[c][k]);
    // Folds luminance dithering, index sum and pixel table into one lookup. The device indexes are
    // copied, so this must follow MPEG_SetupPixelTable and be repeated when that table changes.
    for (int32_t k = 0; k < 16; ++k)
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t b = 0; b < 4; ++b)
                for (int32_t v = 0; v < 256; ++v)
                    gDither.folded[k][r][b][v] = s->pixelTable[gDither.orderedLevel[0][k][v] * 16 + b * 4 + r];
    // All flags start at 1, so a frame is dithered in full unless a copy clears some of them.
    if (s->ditherType == MPEG_DITHER_MBORDERED) s->refreshFlags.assign(size_t(s->mbRows) * s->mbColumns, 1);
    return 0;
}

}  // namespace

void MPEG_OrderedTable(const std::vector<int32_t>& values, int32_t weight, int32_t k, uint8_t* table)
{
    const int32_t n = int32_t(values.size());
    for (int32_t v = 0; v < values[0]; ++v) table[v] = 0;
    for (int32_t j = 0; j + 1 < n; ++j) {
        const int32_t range = values[size_t(j + 1)] - values[size_t(j)];
        // The higher k is, the later a sample moves up. Between the values 16 and 48, k = 8 puts
        // the threshold at 32, so 32 stays at level j and 33 takes j + 1; with k = 15 it is 46 and
        // only 47 moves up.
        const int32_t threshold = values[size_t(j)] + (k * range) / 16;
        for (int32_t v = values[size_t(j)]; v < values[size_t(j + 1)]; ++v) table[v] = uint8_t((v > threshold ? j + 1 : j) * weight);
    }
    for (int32_t v = values[size_t(n - 1)]; v < 256; ++v) table[v] = uint8_t((n - 1) * weight);
}

int32_t MPEG_InitOrderedDither(MpegStream* s)
{
    // Reads the level values, so MPEG_SetupColorLevels has to run first. Each entry already holds
    // its component's weight, and adding three of them gives the pixel table index.
    for (int c = 0; c < 3; ++c)
        for (int32_t k = 0; k < 16; ++k) MPEG_OrderedTable(s->levelValues[c], kWeights[c], k, gDither.ordered[c][k]);
    return 0;
}

int32_t MPEG_InitDither(MpegStream* s, int32_t type)
{
    s->ditherType = type;
    // Drops the errors and row sizes left by the previous dither, since the types use the same
    // rows with different widths and scales.
    for (auto& row : s->errorRows) row.clear();
    s->errorRowWidth = 0;
    switch (type) {
    case MPEG_DITHER_HYBRID:
    case MPEG_DITHER_HYBRID2:
    case MPEG_DITHER_ORDERED:
        // The order matters in the cases below: level values first, then the tables made from
        // them, and the 2 x 2 blocks only after the pixel table.
        MPEG_SetupColorLevels(s);
        MPEG_InitOrderedDither(s);
        return MPEG_SetupPixelTable(s);
    case MPEG_DITHER_FS4:
    case MPEG_DITHER_FS2:
    case MPEG_DITHER_FS2FAST:
        MPEG_SetupColorLevels(s);
        return MPEG_SetupPixelTable(s);
    case MPEG_DITHER_2X2:
        MPEG_SetupColorLevels(s);
        MPEG_SetupPixelTable(s);
        _MPEG_TwoByTwoSetup(s);
        return 0;
    case MPEG_DITHER_GRAY: return MPEG_SetupGreyPixels(s);
    case MPEG_DITHER_COLOR:
        for (int v = 0; v < 256; ++v) {
            // The conversion factors times 256: 1.402 is about 359, 0.34414 about 88, 0.71414
            // about 183 and 1.772 about 454. The offset 128 centres the chroma samples on zero.
            gDither.colorTables[0][v] = 359 * (v - 128);
            gDither.colorTables[1][v] = -88 * (v - 128);
            gDither.colorTables[2][v] = -183 * (v - 128);
            gDither.colorTables[3][v] = 454 * (v - 128);
        }
        return MPEG_ResetDisplayImage(s);
    case MPEG_DITHER_NONE: MPEG_SetupColorLevels(s); return 0;
    case MPEG_DITHER_MONO:
    case MPEG_DITHER_THRESHOLD: return MPEG_ResetDisplayImage(s);
    case MPEG_DITHER_ORDERED2:
    case MPEG_DITHER_MBORDERED: return _MPEG_InitFolded(s);
    default: return 0;
    }
}

void MPEG_OrderedDitherFrame(MpegStream* s, const uint8_t* Y, const uint8_t* cb, const uint8_t* cr, uint8_t* out,
                             int32_t rows, int32_t columns)
{
    const int32_t cw = columns / 2;
    // Four rows at a time (two chroma rows, each serving two rows), each chroma sample fetched
    // once for its four pixels.
    for (int32_t y = 0; y < rows; y += 2) {
        // Each turn writes the two rows that share a chroma row, and x also moves by two, so rows
        // and columns must be even.
        const uint8_t* y0 = Y + size_t(y) * columns;
        const uint8_t* y1 = y0 + columns;
        uint8_t* o0 = out + size_t(y) * columns;
        uint8_t* o1 = o0 + columns;
        const uint8_t* b = cb + size_t(y / 2) * cw;
        const uint8_t* r = cr + size_t(y / 2) * cw;
        const uint8_t* m0 = MPEG_DitherMatrix[y & 3];
        const uint8_t* m1 = MPEG_DitherMatrix[(y + 1) & 3];
        for (int32_t x = 0; x < columns; x += 2) {
            const uint8_t cbv = b[x / 2], crv = r[x / 2];
            for (int32_t d = 0; d < 2; ++d) {
                // Each of the four pixels has its own matrix cell, so one chroma sample can still
                // give different levels across its 2 x 2 block.
                const int32_t k0 = m0[(x + d) & 3], k1 = m1[(x + d) & 3];
                o0[x + d] = s->pixelTable[gDither.ordered[0][k0][y0[x + d]] + gDither.ordered[1][k0][cbv] + gDither.ordered[2][k0][crv]];
                o1[x + d] = s->pixelTable[gDither.ordered[0][k1][y1[x + d]] + gDither.ordered[1][k1][cbv] + gDither.ordered[2][k1][crv]];
            }
        }
    }
}

void MPEG_DitherFrame(MpegStream* s, const uint8_t* Y, const uint8_t* cb, const uint8_t* cr, uint8_t* out,
                      int32_t rows, int32_t columns)
{
    switch (s->ditherType) {
    case MPEG_DITHER_HYBRID: _MPEG_HybridFrame(s, Y, cb, cr, out, rows, columns, false); break;
    case MPEG_DITHER_HYBRID2: _MPEG_HybridFrame(s, Y, cb, cr, out, rows, columns, true); break;
    case MPEG_DITHER_FS4: _MPEG_DiffusionFrame(s, Y, cb, cr, out, rows, columns, true); break;
    case MPEG_DITHER_FS2: _MPEG_DiffusionFrame(s, Y, cb, cr, out, rows, columns, false); break;
    case MPEG_DITHER_FS2FAST: _MPEG_FastDiffusionFrame(s, Y, cb, cr, out, rows, columns); break;
    case MPEG_DITHER_2X2: _MPEG_TwoByTwoFrame(s, Y, cb, cr, out, rows, columns); break;
    case MPEG_DITHER_GRAY:
        for (size_t i = 0; i < size_t(rows) * columns; ++i) out[i] = s->pixelTable[Y[i]];
        break;
    case MPEG_DITHER_COLOR: _MPEG_ColorFrame(Y, cb, cr, out, rows, columns); break;
    case MPEG_DITHER_ORDERED: MPEG_OrderedDitherFrame(s, Y, cb, cr, out, rows, columns); break;
    case MPEG_DITHER_MONO: _MPEG_MonoFrame(s, Y, out, rows, columns, true); break;
    case MPEG_DITHER_THRESHOLD: _MPEG_MonoFrame(s, Y, out, rows, columns, false); break;
    case MPEG_DITHER_ORDERED2: _MPEG_FoldedFrame(s, Y, cb, cr, out, rows, columns, false); break;
    case MPEG_DITHER_MBORDERED: _MPEG_FoldedFrame(s, Y, cb, cr, out, rows, columns, true); break;
    // The type none ends here too and leaves the output untouched.
    default: break;
    }
}

// Takes a macroblock's pixels, already dithered, from the reference's display buffer instead of
// dithering them again. Clearing the flag makes _MPEG_FoldedFrame pass over that macroblock.
void MPEG_MbOrderedCopy(MpegStream* s, int32_t address, const MpegFrame* reference, int32_t right, int32_t down)
{
    const int32_t columns = 16 * int32_t(s->mbColumns), rows = 16 * int32_t(s->mbRows);
    if (size_t(address) < s->refreshFlags.size()) s->refreshFlags[size_t(address)] = 0;
    if (!reference || !s->current || reference->displayBytes < size_t(rows) * columns ||
        s->current->displayBytes < size_t(rows) * columns)
        return;
    const int32_t mbRow = address / int32_t(s->mbColumns), mbColumn = address % int32_t(s->mbColumns);
    // Vectors are in half samples, so the shift drops the half: 5 becomes 2 and -3 becomes -2. The
    // clamp keeps the whole 16 x 16 source inside the buffer; in macroblock column 0 a shift of -2
    // reads from column 0.
    const int32_t y0 = std::clamp(16 * mbRow + (down >> 1), 0, rows - 16);
    const int32_t x0 = std::clamp(16 * mbColumn + (right >> 1), 0, columns - 16);
    for (int32_t y = 0; y < 16; ++y)
        std::memcpy(s->current->display.get() + size_t(16 * mbRow + y) * columns + 16 * mbColumn,
                    reference->display.get() + size_t(y0 + y) * columns + x0, 16);
}

// The inverse transform against a double-precision reference over random blocks in the manner of
// IEEE 1180, and the single-coefficient path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "mpeg/MPEG_Idct.h"
#include "mpeg/MPEG_Tables.h"

namespace {

// Checks MPEG_Idct and MPEG_IdctSparse against direct double-precision sums and exact DC values.
// Random samples pass through a slow forward transform, are rounded to integer coefficients, then
// go back through both the reference sum and MPEG_Idct. The two slow transforms share one
// orthonormal basis, so neither needs a further scale factor. MPEG_Idct overwrites its block with
// samples, so the reference has to be computed first.
double _Basis(int x, int u) { return (u == 0 ? std::sqrt(0.125) : 0.5) * std::cos((2 * x + 1) * u * M_PI / 16); }

void _ForwardDct(const int* pixels, double* out)
{
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u) {
            double s = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) s += pixels[8 * y + x] * _Basis(x, u) * _Basis(y, v);
            out[8 * v + u] = s;
        }
}

// Same basis products as the forward transform, summed over frequencies instead of samples. The
// result stays unrounded and unclamped for the callers: a lone DC of 8 gives 8 * 0.125 = 1 at each
// sample.
void _ReferenceIdct(const int16_t* coefficients, double* out)
{
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            double s = 0;
            for (int v = 0; v < 8; ++v)
                for (int u = 0; u < 8; ++u) s += coefficients[8 * v + u] * _Basis(x, u) * _Basis(y, v);
            out[8 * y + x] = s;
        }
}

TEST(MpegIdct, RandomBlocksStayWithinOneOfTheReference)
{
    MPEG_InitVlcTables();
    struct Range { int low, high; } ranges[] = {{-256, 255}, {-5, 5}, {-300, 300}};
    // The fixed seed makes a failure repeatable; the generator runs on from one range to the next.
    std::mt19937 random(1180);
    for (const Range& range : ranges) {
        std::uniform_int_distribution<int> sample(range.low, range.high);
        int peak = 0;
        for (int n = 0; n < 2000; ++n) {
            int pixels[64];
            for (int& p : pixels) p = sample(random);
            double forward[64];
            _ForwardDct(pixels, forward);
            int16_t block[64];
            // Rounding and clamping come before both inverse transforms, so they add no difference
            // between them. A block filled with -300 has a DC of 64 * -300 * 0.125 = -2400, which
            // becomes -2048.
            for (int i = 0; i < 64; ++i) block[i] = int16_t(std::clamp<long>(std::lround(forward[i]), -2048, 2047));
            double reference[64];
            _ReferenceIdct(block, reference);
            MPEG_Idct(block);
            for (int i = 0; i < 64; ++i) {
                // Both sides are clamped, so differences beyond the range do not count: -260
                // against -270 gives 0.
                const long expected = std::clamp<long>(std::lround(reference[i]), -256, 255);
                peak = std::max<int>(peak, int(std::labs(std::clamp<long>(block[i], -256, 255) - expected)));
            }
        }
        EXPECT_LE(peak, 1) << range.low << ".." << range.high;
    }
}

TEST(MpegIdct, SingleCoefficientPathAgreesWithTheFullTransform)
{
    MPEG_InitVlcTables();
    // A DC value v gives (v + 4) >> 3 everywhere, negative values included: -8 gives -1.
    for (const int v : {-2048, -9, -8, -5, -4, -3, -1, 0, 1, 3, 4, 8, 9, 2047}) {
        int16_t sparse[64] = {}, full[64] = {};
        sparse[0] = full[0] = int16_t(v);
        MPEG_IdctSparse(sparse, 0);
        MPEG_Idct(full);
        for (int i = 0; i < 64; ++i) {
            // Exact, unlike the other positions. Halves round upwards: -4 gives 0 and 4 gives 1,
            // while -5 gives -1 >> 3 = -1.
            ASSERT_EQ(sparse[i], (v + 4) >> 3) << v;
            ASSERT_EQ(full[i], (v + 4) >> 3) << v;
        }
    }
    // Other positions: within one of the full transform.
    for (int position = 1; position < 64; ++position)
        for (const int v : {-300, -7, 1, 5, 255}) {
            int16_t sparse[64] = {}, full[64] = {};
            sparse[position] = full[position] = int16_t(v);
            MPEG_IdctSparse(sparse, position);
            MPEG_Idct(full);
            for (int i = 0; i < 64; ++i) ASSERT_LE(std::abs(sparse[i] - full[i]), 1) << position << " " << v;
        }
}

TEST(MpegIdct, HostileCoefficientsDoNotOverflow)
{
    // Every coefficient at the end of its range: the sanitizers check the arithmetic, and what a
    // decoder keeps of the result (clamped to -256..255) is within one of the exact transform.
    int16_t block[64];
    // 37 is odd, so the parity is that of i: even columns hold -2048, odd ones 2047.
    for (int i = 0; i < 64; ++i) block[i] = int16_t((i * 37) % 2 ? 2047 : -2048);
    double reference[64];
    _ReferenceIdct(block, reference);
    MPEG_Idct(block);
    for (int i = 0; i < 64; ++i) {
        const long expected = std::clamp<long>(std::lround(reference[i]), -256, 255);
        EXPECT_LE(std::labs(std::clamp<long>(block[i], -256, 255) - expected), 1) << i << ": " << reference[i];
    }
}

}  // namespace

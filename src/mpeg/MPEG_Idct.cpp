// Integer inverse transform with one bit of extra precision kept between the row and the column
// pass; constants are the rotations' factors times 8192, rounded.
#include "mpeg/MPEG_Idct.h"

#include <cstring>

namespace {

constexpr int32_t kConstBits = 13;
constexpr int32_t kPass1Bits = 1;

constexpr int32_t FIX_0_298631336 = 2446;
constexpr int32_t FIX_0_390180644 = 3196;
constexpr int32_t FIX_0_541196100 = 4433;
constexpr int32_t FIX_0_765366865 = 6270;
constexpr int32_t FIX_0_899976223 = 7373;
constexpr int32_t FIX_1_175875602 = 9633;
constexpr int32_t FIX_1_501321110 = 12299;
constexpr int32_t FIX_1_847759065 = 15137;
constexpr int32_t FIX_1_961570560 = 16069;
constexpr int32_t FIX_2_053119869 = 16819;
constexpr int32_t FIX_2_562915447 = 20995;
constexpr int32_t FIX_3_072711026 = 25172;

int16_t gSparse[64][64];

// One 8-point transform of in[0], in[stride], ... into out with the descale shift.
// The passes compute in unsigned 32-bit arithmetic, which wraps where signed arithmetic would
// overflow: the rows of a hostile block can grow past what 32-bit products of the constants
// hold, and then the result is garbage but defined; for every other block it is the signed one.
template <typename Acc, typename In, typename Out>
inline void _MPEG_Idct8(const In* in, int stride, Out* out, int outStride, int shift)
{
    using acc = Acc;
    const acc round = acc(1) << (shift - 1);
    acc z2 = in[2 * stride], z3 = in[6 * stride];
    acc z1 = (z2 + z3) * FIX_0_541196100;
    acc tmp2 = z1 - z3 * FIX_1_847759065;
    acc tmp3 = z1 + z2 * FIX_0_765366865;
    z2 = in[0];
    z3 = in[4 * stride];
    acc tmp0 = (z2 + z3) * (acc(1) << kConstBits);
    acc tmp1 = (z2 - z3) * (acc(1) << kConstBits);
    const acc tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3;
    const acc tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;

    tmp0 = in[7 * stride];
    tmp1 = in[5 * stride];
    tmp2 = in[3 * stride];
    tmp3 = in[1 * stride];
    z1 = tmp0 + tmp3;
    z2 = tmp1 + tmp2;
    z3 = tmp0 + tmp2;
    acc z4 = tmp1 + tmp3;
    const acc z5 = (z3 + z4) * FIX_1_175875602;
    tmp0 *= FIX_0_298631336;
    tmp1 *= FIX_2_053119869;
    tmp2 *= FIX_3_072711026;
    tmp3 *= FIX_1_501321110;
    z1 *= -FIX_0_899976223;
    z2 *= -FIX_2_562915447;
    z3 = z3 * -FIX_1_961570560 + z5;
    z4 = z4 * -FIX_0_390180644 + z5;
    tmp0 += z1 + z3;
    tmp1 += z2 + z4;
    tmp2 += z2 + z3;
    tmp3 += z1 + z4;

    out[0] = Out(int32_t(tmp10 + tmp3 + round) >> shift);
    out[7 * outStride] = Out(int32_t(tmp10 - tmp3 + round) >> shift);
    out[1 * outStride] = Out(int32_t(tmp11 + tmp2 + round) >> shift);
    out[6 * outStride] = Out(int32_t(tmp11 - tmp2 + round) >> shift);
    out[2 * outStride] = Out(int32_t(tmp12 + tmp1 + round) >> shift);
    out[5 * outStride] = Out(int32_t(tmp12 - tmp1 + round) >> shift);
    out[3 * outStride] = Out(int32_t(tmp13 + tmp0 + round) >> shift);
    out[4 * outStride] = Out(int32_t(tmp13 - tmp0 + round) >> shift);
}

}  // namespace

void MPEG_Idct(int16_t* block)
{
    int32_t work[64];
    for (int row = 0; row < 8; ++row) {
        const int16_t* in = block + 8 * row;
        int32_t* out = work + 8 * row;
        // Rows with only a DC value are common: no arithmetic beyond the scaling.
        if ((in[1] | in[2] | in[3] | in[4] | in[5] | in[6] | in[7]) == 0) {
            const int32_t dc = in[0] * (1 << kPass1Bits);
            for (int i = 0; i < 8; ++i) out[i] = dc;
            continue;
        }
        _MPEG_Idct8<uint32_t>(in, 1, out, 1, kConstBits - kPass1Bits);
    }
    for (int column = 0; column < 8; ++column)
        _MPEG_Idct8<uint32_t>(work + column, 8, block + column, 8, kConstBits + kPass1Bits + 3);
}

void MPEG_InitSparseIdct()
{
    for (int p = 0; p < 64; ++p) {
        int16_t one[64] = {};
        one[p] = 2048;
        MPEG_Idct(one);
        std::memcpy(gSparse[p], one, sizeof one);
    }
}

void MPEG_IdctSparse(int16_t* block, int32_t position)
{
    const int32_t v = block[position];
    if (position == 0) {
        // The same rounding as the full transform for every sign: (v + 4) >> 3.
        const int16_t dc = int16_t((v + 4) >> 3);
        for (int k = 0; k < 64; ++k) block[k] = dc;
        return;
    }
    const int16_t* row = gSparse[position];
    for (int k = 0; k < 64; ++k) block[k] = int16_t((row[k] * v) >> 11);
}

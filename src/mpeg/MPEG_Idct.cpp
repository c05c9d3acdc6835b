// Integer inverse transform with one bit of extra precision kept between the row and the column
// pass; constants are the rotations' factors times 8192, rounded.
#include "mpeg/MPEG_Idct.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define MPEG_IDCT_AVX2 1
#endif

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

#if MPEG_IDCT_AVX2
// The same transform on eight lanes of 32 bits at a time, for processors with AVX2: each pass
// works on all eight rows (or columns) at once, with a transposition before each. The lanes wrap
// as the scalar passes' unsigned arithmetic does and the outputs keep the low 16 bits as the
// scalar conversion does, so every block, hostile ones too, gives the scalar transform's values.
#define MPEG_AVX2 __attribute__((target("avx2"), always_inline)) inline

MPEG_AVX2 __m256i _MPEG_Mul(__m256i v, int32_t c) { return _mm256_mullo_epi32(v, _mm256_set1_epi32(c)); }

template <int Shift>
MPEG_AVX2 __m256i _MPEG_Descale(__m256i v, __m256i round) { return _mm256_srai_epi32(_mm256_add_epi32(v, round), Shift); }

// One 8-point transform of the lanes: in[k] holds input k of every lane, out[k] gets output k
// shifted by Shift with rounding.
template <int Shift>
MPEG_AVX2 void _MPEG_Idct8Lanes(const __m256i* in, __m256i* out)
{
    const __m256i round = _mm256_set1_epi32(1 << (Shift - 1));
    __m256i z2 = in[2], z3 = in[6];
    __m256i z1 = _MPEG_Mul(_mm256_add_epi32(z2, z3), FIX_0_541196100);
    __m256i tmp2 = _mm256_sub_epi32(z1, _MPEG_Mul(z3, FIX_1_847759065));
    __m256i tmp3 = _mm256_add_epi32(z1, _MPEG_Mul(z2, FIX_0_765366865));
    z2 = in[0];
    z3 = in[4];
    __m256i tmp0 = _mm256_slli_epi32(_mm256_add_epi32(z2, z3), kConstBits);
    __m256i tmp1 = _mm256_slli_epi32(_mm256_sub_epi32(z2, z3), kConstBits);
    const __m256i tmp10 = _mm256_add_epi32(tmp0, tmp3), tmp13 = _mm256_sub_epi32(tmp0, tmp3);
    const __m256i tmp11 = _mm256_add_epi32(tmp1, tmp2), tmp12 = _mm256_sub_epi32(tmp1, tmp2);

    tmp0 = in[7];
    tmp1 = in[5];
    tmp2 = in[3];
    tmp3 = in[1];
    z1 = _mm256_add_epi32(tmp0, tmp3);
    z2 = _mm256_add_epi32(tmp1, tmp2);
    z3 = _mm256_add_epi32(tmp0, tmp2);
    __m256i z4 = _mm256_add_epi32(tmp1, tmp3);
    const __m256i z5 = _MPEG_Mul(_mm256_add_epi32(z3, z4), FIX_1_175875602);
    tmp0 = _MPEG_Mul(tmp0, FIX_0_298631336);
    tmp1 = _MPEG_Mul(tmp1, FIX_2_053119869);
    tmp2 = _MPEG_Mul(tmp2, FIX_3_072711026);
    tmp3 = _MPEG_Mul(tmp3, FIX_1_501321110);
    z1 = _MPEG_Mul(z1, -FIX_0_899976223);
    z2 = _MPEG_Mul(z2, -FIX_2_562915447);
    z3 = _mm256_add_epi32(_MPEG_Mul(z3, -FIX_1_961570560), z5);
    z4 = _mm256_add_epi32(_MPEG_Mul(z4, -FIX_0_390180644), z5);
    tmp0 = _mm256_add_epi32(tmp0, _mm256_add_epi32(z1, z3));
    tmp1 = _mm256_add_epi32(tmp1, _mm256_add_epi32(z2, z4));
    tmp2 = _mm256_add_epi32(tmp2, _mm256_add_epi32(z2, z3));
    tmp3 = _mm256_add_epi32(tmp3, _mm256_add_epi32(z1, z4));

    out[0] = _MPEG_Descale<Shift>(_mm256_add_epi32(tmp10, tmp3), round);
    out[7] = _MPEG_Descale<Shift>(_mm256_sub_epi32(tmp10, tmp3), round);
    out[1] = _MPEG_Descale<Shift>(_mm256_add_epi32(tmp11, tmp2), round);
    out[6] = _MPEG_Descale<Shift>(_mm256_sub_epi32(tmp11, tmp2), round);
    out[2] = _MPEG_Descale<Shift>(_mm256_add_epi32(tmp12, tmp1), round);
    out[5] = _MPEG_Descale<Shift>(_mm256_sub_epi32(tmp12, tmp1), round);
    out[3] = _MPEG_Descale<Shift>(_mm256_add_epi32(tmp13, tmp0), round);
    out[4] = _MPEG_Descale<Shift>(_mm256_sub_epi32(tmp13, tmp0), round);
}

// Transposes eight rows of eight 32-bit values.
MPEG_AVX2 void _MPEG_Transpose8(__m256i* r)
{
    const __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]), t1 = _mm256_unpackhi_epi32(r[0], r[1]);
    const __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]), t3 = _mm256_unpackhi_epi32(r[2], r[3]);
    const __m256i t4 = _mm256_unpacklo_epi32(r[4], r[5]), t5 = _mm256_unpackhi_epi32(r[4], r[5]);
    const __m256i t6 = _mm256_unpacklo_epi32(r[6], r[7]), t7 = _mm256_unpackhi_epi32(r[6], r[7]);
    const __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
    const __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
    const __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
    const __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
    r[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
    r[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
    r[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
    r[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
    r[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
    r[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
    r[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
    r[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

__attribute__((target("avx2"))) void _MPEG_IdctAvx2(int16_t* block)
{
    __m256i v[8], w[8];
    // The rows as lanes: v[k] holds coefficient k of every row.
    for (int row = 0; row < 8; ++row)
        v[row] = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * row)));
    _MPEG_Transpose8(v);
    _MPEG_Idct8Lanes<kConstBits - kPass1Bits>(v, w);
    // w[i] holds output i of every row: transposed, w[k] is row k, its lanes the columns.
    _MPEG_Transpose8(w);
    _MPEG_Idct8Lanes<kConstBits + kPass1Bits + 3>(w, v);
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    for (int row = 0; row < 8; ++row) {
        const __m256i kept = _mm256_and_si256(v[row], low16);
        const __m128i packed = _mm_packus_epi32(_mm256_castsi256_si128(kept), _mm256_extracti128_si256(kept, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 8 * row), packed);
    }
}

const bool gHaveAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

}  // namespace

void MPEG_Idct(int16_t* block)
{
#if MPEG_IDCT_AVX2
    if (gHaveAvx2) {
        _MPEG_IdctAvx2(block);
        return;
    }
#endif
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

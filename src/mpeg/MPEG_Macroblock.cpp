// The macroblock layer: address increment and skipped macroblocks, macroblock type, quantiser,
// motion codes and coded block pattern, motion vector reconstruction and the prediction of each
// block from the reference pictures.
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "mpeg/MPEG_Bits.h"
#include "mpeg/MPEG_Decode.h"
#include "mpeg/MPEG_Dither.h"
#include "mpeg/MPEG_Tables.h"

namespace {

inline uint8_t _MPEG_Clamp(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }

// Where block b of the current macroblock lies: its plane, position and the plane's size.
struct BlockPlace {
    int32_t plane;  // 0 luminance, 1 Cb, 2 Cr
    int32_t row, column, width, height;
};

// Makes the address the current macroblock's, with its row and column.
void _MPEG_SetAddress(MpegStream* s, int32_t address)
{
    s->mbAddress = address;
    s->mbRow = address / int32_t(s->mbColumns);
    s->mbColumn = address % int32_t(s->mbColumns);
}

BlockPlace _MPEG_Place(const MpegStream* s, int32_t blockNumber)
{
    const int32_t mbRow = s->mbRow, mbColumn = s->mbColumn;
    const int32_t width = 16 * int32_t(s->mbColumns), height = 16 * int32_t(s->mbRows);
    if (blockNumber < 4)
        return {0, 16 * mbRow + ((blockNumber & 2) ? 8 : 0), 16 * mbColumn + ((blockNumber & 1) ? 8 : 0), width, height};
    return {blockNumber - 3, 8 * mbRow, 8 * mbColumn, width / 2, height / 2};
}

uint8_t* _MPEG_Plane(MpegFrame* frame, int32_t plane)
{
    return plane == 0 ? frame->luminance.get() : plane == 1 ? frame->cb.get() : frame->cr.get();
}

// Integer part and half bit of a vector component for a block of the plane.
inline void _MPEG_Split(int32_t v, bool chroma, int32_t* integer, int32_t* half)
{
    if (chroma) v /= 2;  // halved toward zero
    *integer = v >> 1;
    *half = v & 1;
}

void _MPEG_PredictFrom(const MpegFrame* reference, const BlockPlace& p, int32_t right, int32_t down, int32_t size,
                       uint8_t* out, int32_t outStride, bool average = false)
{
    int32_t ir, hr, id, hd;
    _MPEG_Split(right, p.plane != 0, &ir, &hr);
    _MPEG_Split(down, p.plane != 0, &id, &hd);
    const uint8_t* plane = reference->luminance.get();
    if (p.plane == 1) plane = reference->cb.get();
    if (p.plane == 2) plane = reference->cr.get();
    MPEG_PredictBlock(plane, out, outStride, p.row, p.column, p.width, p.height, ir, id, hr, hd, size, average);
}

uint8_t* _MPEG_Destination(MpegStream* s, const BlockPlace& p)
{
    return _MPEG_Plane(s->current, p.plane) + size_t(p.row) * p.width + p.column;
}

// Adds the block's residuals to the 8 by 8 prediction the current frame holds at the block and
// stores the sums, clamped to 0..255. The saturating 16-bit add and pack give the clamp of the
// exact sum: a sum beyond the 16-bit range is beyond 0..255 on the same side.
void _MPEG_AddResiduals(MpegStream* s, const BlockPlace& p)
{
    uint8_t* dst = _MPEG_Destination(s, p);
    const int16_t* c = s->block;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (int y = 0; y < 8; ++y, dst += p.width, c += 8) {
        const __m128i samples = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst)), zero);
        const __m128i sum = _mm_adds_epi16(samples, _mm_loadu_si128(reinterpret_cast<const __m128i*>(c)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(sum, sum));
    }
#else
    for (int y = 0; y < 8; ++y, dst += p.width, c += 8)
        for (int x = 0; x < 8; ++x) dst[x] = _MPEG_Clamp(dst[x] + c[x]);
#endif
}

// The reader's position held in a local while a macroblock's header is read, so that one read
// does not wait for the store of the position by the one before; held at the limit as the
// stream's reader holds it.
struct HeaderBits {
    const uint8_t* data;
    size_t position;
    size_t limit;
    explicit HeaderBits(const MpegReader& r)
        : data(r.buffer.data()), position(r.bitPosition), limit((r.buffer.size() - 8) * 8)
    {
    }
    uint32_t show(uint32_t n) const { return MPEG_PeekBits(data, position, n); }
    void skip(uint32_t n) { position = std::min(position + n, limit); }
    uint32_t get(uint32_t n)
    {
        const uint32_t v = show(n);
        skip(n);
        return v;
    }
};

// One motion code and its residual.
[[gnu::always_inline]] inline void _MPEG_ReadMotion(HeaderBits& r, int32_t f, int32_t rSize, int32_t* code,
                                                    int32_t* residual)
{
    const MpegVlc e = MPEG_Vlc.motion[r.show(11)];
    r.skip(e.length);
    *code = e.value;
    *residual = (f != 1 && e.value != 0) ? int32_t(r.get(uint32_t(rSize))) : 0;
}

// One component of the standard's motion vector reconstruction.
int32_t _MPEG_Vector(int32_t f, int32_t code, int32_t residual, int32_t* previous, bool fullPel)
{
    const int32_t complement = (f == 1 || code == 0) ? 0 : f - 1 - residual;
    int32_t little = code * f, big = 0;
    if (little > 0) {
        little -= complement;
        big = little - 32 * f;
    } else if (little < 0) {
        little += complement;
        big = little + 32 * f;
    }
    int32_t value = *previous + little;
    if (value > 16 * f - 1 || value < -16 * f) value = *previous + big;
    *previous = value;
    return fullPel ? value * 2 : value;
}

// Copies the macroblock's 16 x 16 display pixels from a reference's display buffer, moved by the
// integer part of the vector and kept inside the buffer (dither type 13).
void _MPEG_CopyDisplay(MpegStream* s, int32_t address, const MpegFrame* reference, int32_t right, int32_t down)
{
    MPEG_MbOrderedCopy(s, address, reference, right, down);
}

}  // namespace

namespace {

#if defined(__SSE2__)
// Loads and stores of one row of a Size-wide area.
template <int32_t Size>
inline __m128i _MPEG_LoadRow(const uint8_t* p)
{
    if constexpr (Size == 16) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    else return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
template <int32_t Size>
inline void _MPEG_StoreRow(uint8_t* p, __m128i v)
{
    if constexpr (Size == 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    else _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
}
// (a + b + c + d + 2) / 4 of the bytes, in 16-bit lanes.
inline __m128i _MPEG_Average4(__m128i a, __m128i b, __m128i c, __m128i d)
{
    const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
    const __m128i low = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)),
                                      _mm_add_epi16(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(d, zero)));
    const __m128i high = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)),
                                       _mm_add_epi16(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(d, zero)));
    return _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(low, two), 2), _mm_srli_epi16(_mm_add_epi16(high, two), 2));
}
#endif

// The prediction of a Size x Size area from src (already inside the plane), by its half bits,
// into rows of outputStride bytes, or with Average into the rounded mean of what the rows hold
// and the prediction (the two directions of a bidirectional prediction). The byte average
// (a + b + 1) / 2 is the half-sample rule of one direction; both directions take the rounded
// mean of four.
#if defined(__SSE2__)
template <int32_t Size, bool Average>
inline void _MPEG_PutRow(uint8_t* output, __m128i v)
{
    if (Average) v = _mm_avg_epu8(v, _MPEG_LoadRow<Size>(output));
    _MPEG_StoreRow<Size>(output, v);
}
#endif

template <int32_t Size, bool Average>
void _MPEG_PredictArea(const uint8_t* src, int32_t planeWidth, uint8_t* output, int32_t outputStride,
                       int32_t rightHalf, int32_t downHalf)
{
#if defined(__SSE2__)
    if (!rightHalf && !downHalf) {
        for (int32_t y = 0; y < Size; ++y, src += planeWidth, output += outputStride)
            _MPEG_PutRow<Size, Average>(output, _MPEG_LoadRow<Size>(src));
    } else if (rightHalf && !downHalf) {
        for (int32_t y = 0; y < Size; ++y, src += planeWidth, output += outputStride)
            _MPEG_PutRow<Size, Average>(output, _mm_avg_epu8(_MPEG_LoadRow<Size>(src), _MPEG_LoadRow<Size>(src + 1)));
    } else if (!rightHalf) {
        __m128i above = _MPEG_LoadRow<Size>(src);
        for (int32_t y = 0; y < Size; ++y, src += planeWidth, output += outputStride) {
            const __m128i below = _MPEG_LoadRow<Size>(src + planeWidth);
            _MPEG_PutRow<Size, Average>(output, _mm_avg_epu8(above, below));
            above = below;
        }
    } else {
        __m128i aboveLeft = _MPEG_LoadRow<Size>(src), aboveRight = _MPEG_LoadRow<Size>(src + 1);
        for (int32_t y = 0; y < Size; ++y, src += planeWidth, output += outputStride) {
            const __m128i belowLeft = _MPEG_LoadRow<Size>(src + planeWidth);
            const __m128i belowRight = _MPEG_LoadRow<Size>(src + planeWidth + 1);
            _MPEG_PutRow<Size, Average>(output, _MPEG_Average4(aboveLeft, aboveRight, belowLeft, belowRight));
            aboveLeft = belowLeft;
            aboveRight = belowRight;
        }
    }
#else
    for (int32_t y = 0; y < Size; ++y, src += planeWidth, output += outputStride)
        for (int32_t x = 0; x < Size; ++x) {
            const uint8_t* a = src + x;
            int32_t v = a[0];
            if (rightHalf && !downHalf) v = (a[0] + a[1] + 1) >> 1;
            else if (!rightHalf && downHalf) v = (a[0] + a[planeWidth] + 1) >> 1;
            else if (rightHalf) v = (a[0] + a[1] + a[planeWidth] + a[planeWidth + 1] + 2) >> 2;
            output[x] = Average ? uint8_t((output[x] + v + 1) >> 1) : uint8_t(v);
        }
#endif
}

template <int32_t Size>
void _MPEG_PredictAreaInto(const uint8_t* src, int32_t planeWidth, uint8_t* output, int32_t outputStride,
                           int32_t rightHalf, int32_t downHalf, bool average)
{
    if (average) _MPEG_PredictArea<Size, true>(src, planeWidth, output, outputStride, rightHalf, downHalf);
    else _MPEG_PredictArea<Size, false>(src, planeWidth, output, outputStride, rightHalf, downHalf);
}

}  // namespace

void MPEG_PredictBlock(const uint8_t* plane, uint8_t* output, int32_t outputStride, int32_t row, int32_t column,
                       int32_t planeWidth, int32_t planeHeight, int32_t right, int32_t down, int32_t rightHalf,
                       int32_t downHalf, int32_t size, bool average)
{
    // A vector that points outside the reference is only in damaged streams: the area is moved
    // back inside the plane, so no sample outside it is read.
    if (planeWidth < size + rightHalf) rightHalf = 0;
    if (planeHeight < size + downHalf) downHalf = 0;
    const int32_t y0 = std::clamp(row + down, 0, planeHeight - size - downHalf);
    const int32_t x0 = std::clamp(column + right, 0, planeWidth - size - rightHalf);
    const uint8_t* src = plane + size_t(y0) * planeWidth + x0;
    if (size == 16) _MPEG_PredictAreaInto<16>(src, planeWidth, output, outputStride, rightHalf, downHalf, average);
    else _MPEG_PredictAreaInto<8>(src, planeWidth, output, outputStride, rightHalf, downHalf, average);
}

namespace {

// Predicts the plane's part of the current macroblock from the reference straight into the
// current frame, or averaged into what it holds there. The four luminance blocks are one 16 x 16
// area where none of them needs moving back inside the plane, and otherwise are predicted (and
// moved) one by one.
void _MPEG_PredictMbLuminance(MpegStream* s, const MpegFrame* reference, int32_t right, int32_t down, bool average)
{
    const BlockPlace p = _MPEG_Place(s, 0);
    int32_t ir, hr, id, hd;
    _MPEG_Split(right, false, &ir, &hr);
    _MPEG_Split(down, false, &id, &hd);
    const int32_t x = p.column + ir, y = p.row + id;
    if (p.width >= 16 + hr && p.height >= 16 + hd && x >= 0 && y >= 0 && x <= p.width - 16 - hr &&
        y <= p.height - 16 - hd) {
        const uint8_t* src = reference->luminance.get() + size_t(y) * p.width + x;
        _MPEG_PredictAreaInto<16>(src, p.width, _MPEG_Destination(s, p), p.width, hr, hd, average);
        return;
    }
    for (int32_t b = 0; b < 4; ++b) {
        const BlockPlace q = _MPEG_Place(s, b);
        _MPEG_PredictFrom(reference, q, right, down, 8, _MPEG_Destination(s, q), q.width, average);
    }
}

// The same for the two chroma blocks, which share their place and vector: where the area needs
// no moving, both planes are predicted with one computation of it.
void _MPEG_PredictMbChroma(MpegStream* s, const MpegFrame* reference, int32_t right, int32_t down, bool average)
{
    const BlockPlace p = _MPEG_Place(s, 4);
    int32_t ir, hr, id, hd;
    _MPEG_Split(right, true, &ir, &hr);
    _MPEG_Split(down, true, &id, &hd);
    const int32_t x = p.column + ir, y = p.row + id;
    if (p.width >= 8 + hr && p.height >= 8 + hd && x >= 0 && y >= 0 && x <= p.width - 8 - hr && y <= p.height - 8 - hd) {
        const size_t from = size_t(y) * p.width + x, to = size_t(p.row) * p.width + p.column;
        _MPEG_PredictAreaInto<8>(reference->cb.get() + from, p.width, s->current->cb.get() + to, p.width, hr, hd, average);
        _MPEG_PredictAreaInto<8>(reference->cr.get() + from, p.width, s->current->cr.get() + to, p.width, hr, hd, average);
        return;
    }
    for (int32_t b = 4; b < 6; ++b) {
        const BlockPlace q = _MPEG_Place(s, b);
        _MPEG_PredictFrom(reference, q, right, down, 8, _MPEG_Destination(s, q), q.width, average);
    }
}

}  // namespace

void MPEG_ForwardVector(MpegStream* s, int32_t* right, int32_t* down)
{
    const bool full = s->fullPelForward != 0;
    *right = _MPEG_Vector(s->forwardF, s->motionHForward, s->motionHForwardR, &s->previousRightForward, full);
    *down = _MPEG_Vector(s->forwardF, s->motionVForward, s->motionVForwardR, &s->previousDownForward, full);
}

void MPEG_BackwardVector(MpegStream* s, int32_t* right, int32_t* down)
{
    const bool full = s->fullPelBackward != 0;
    *right = _MPEG_Vector(s->backwardF, s->motionHBackward, s->motionHBackwardR, &s->previousRightBackward, full);
    *down = _MPEG_Vector(s->backwardF, s->motionVBackward, s->motionVBackwardR, &s->previousDownBackward, full);
}

void MPEG_ReconIntra(MpegStream* s, int32_t blockNumber)
{
    const BlockPlace p = _MPEG_Place(s, blockNumber);
    uint8_t* dst = _MPEG_Destination(s, p);
    const int16_t* c = s->block;
#if defined(__SSE2__)
    // The unsigned saturating pack is the clamp to 0..255.
    for (int y = 0; y < 8; ++y, dst += p.width, c += 8) {
        const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(row, row));
    }
#else
    for (int y = 0; y < 8; ++y, dst += p.width, c += 8)
        for (int x = 0; x < 8; ++x) dst[x] = _MPEG_Clamp(c[x]);
#endif
}

void MPEG_PredictMacroblock(MpegStream* s, bool forward, bool backward, int32_t forwardRight, int32_t forwardDown,
                            int32_t backwardRight, int32_t backwardDown, bool chroma)
{
    if (forward && backward) {
        _MPEG_PredictMbLuminance(s, s->past, forwardRight, forwardDown, false);
        _MPEG_PredictMbLuminance(s, s->future, backwardRight, backwardDown, true);
        if (chroma) {
            _MPEG_PredictMbChroma(s, s->past, forwardRight, forwardDown, false);
            _MPEG_PredictMbChroma(s, s->future, backwardRight, backwardDown, true);
        }
        return;
    }
    const bool fromFuture = backward && s->pictureType == MPEG_PICTURE_B;
    const MpegFrame* reference = fromFuture || s->pictureType != MPEG_PICTURE_B ? s->future : s->past;
    const int32_t right = fromFuture ? backwardRight : forwardRight, down = fromFuture ? backwardDown : forwardDown;
    _MPEG_PredictMbLuminance(s, reference, right, down, false);
    if (chroma) _MPEG_PredictMbChroma(s, reference, right, down, false);
}

void MPEG_ReconPredicted(MpegStream* s, int32_t blockNumber) { _MPEG_AddResiduals(s, _MPEG_Place(s, blockNumber)); }

void MPEG_SkipPMacroblocks(MpegStream* s)
{
    const int32_t width = 16 * int32_t(s->mbColumns);
    const int32_t saved = s->mbAddress;
    for (int32_t a = s->previousMbAddress + 1; a < saved; ++a) {
        const int32_t mbRow = a / int32_t(s->mbColumns), mbColumn = a % int32_t(s->mbColumns);
        for (int32_t y = 0; y < 16; ++y) {
            const size_t at = size_t(16 * mbRow + y) * width + 16 * mbColumn;
            std::memcpy(s->current->luminance.get() + at, s->future->luminance.get() + at, 16);
        }
        for (int32_t y = 0; y < 8; ++y) {
            const size_t at = size_t(8 * mbRow + y) * (width / 2) + 8 * mbColumn;
            std::memcpy(s->current->cb.get() + at, s->future->cb.get() + at, 8);
            std::memcpy(s->current->cr.get() + at, s->future->cr.get() + at, 8);
        }
        if (s->ditherType == 13) _MPEG_CopyDisplay(s, a, s->future, 0, 0);
    }
    s->previousRightForward = s->previousDownForward = 0;
}

void MPEG_SkipBMacroblocks(MpegStream* s)
{
    const bool forward = s->previousForward || !s->previousBackward;
    const bool backward = s->previousBackward;
    const int32_t fr = s->fullPelForward ? 2 * s->previousRightForward : s->previousRightForward;
    const int32_t fd = s->fullPelForward ? 2 * s->previousDownForward : s->previousDownForward;
    const int32_t br = s->fullPelBackward ? 2 * s->previousRightBackward : s->previousRightBackward;
    const int32_t bd = s->fullPelBackward ? 2 * s->previousDownBackward : s->previousDownBackward;
    const int32_t saved = s->mbAddress;
    for (int32_t a = s->previousMbAddress + 1; a < saved; ++a) {
        _MPEG_SetAddress(s, a);
        if (s->ditherType == 13 && forward != backward) {
            _MPEG_CopyDisplay(s, a, forward ? s->past : s->future, forward ? fr : br, forward ? fd : bd);
            continue;
        }
        if (s->ditherType == 13) s->refreshFlags[size_t(a)] = 1;
        // The luminance as one 16 x 16 area (moved inside the plane as a whole), each chroma
        // plane as one 8 x 8 area, straight into the frame; the backward prediction of both
        // directions is averaged into the forward one.
        const BlockPlace p = _MPEG_Place(s, 0);
        uint8_t* dst = _MPEG_Destination(s, p);
        if (forward) {
            _MPEG_PredictFrom(s->past, p, fr, fd, 16, dst, p.width);
            _MPEG_PredictMbChroma(s, s->past, fr, fd, false);
        }
        if (backward) {
            _MPEG_PredictFrom(s->future, p, br, bd, 16, dst, p.width, forward);
            _MPEG_PredictMbChroma(s, s->future, br, bd, forward);
        }
    }
    _MPEG_SetAddress(s, saved);
}

int32_t MPEG_ParseMacroblock(MpegStream* s)
{
    MpegReader& r = s->reader;
    const int32_t total = int32_t(s->mbRows * s->mbColumns);
    int32_t increment = 0;
    for (;;) {
        MPEG_Need(s, 8);
        const MpegVlc e = MPEG_Vlc.addressIncrement[MPEG_ShowBits(r, 11)];
        if (e.length == 0) return MPEG_ERR_ADDRESS;
        MPEG_SkipBits(r, e.length);
        if (e.value == MPEG_INCREMENT_STUFFING) continue;
        if (e.value == MPEG_INCREMENT_ESCAPE) {
            increment += 33;
            if (increment > total) return MPEG_ERR_ADDRESS;
            continue;
        }
        increment += e.value;
        break;
    }
    s->mbAddress += increment;
    if (s->mbAddress < 0 || s->mbAddress > total - 1) return MPEG_ERR_ADDRESS;
    if (s->mbAddress - s->previousMbAddress > 1) {
        if (s->pictureType == MPEG_PICTURE_P) MPEG_SkipPMacroblocks(s);
        else if (s->pictureType == MPEG_PICTURE_B) MPEG_SkipBMacroblocks(s);
    }
    s->previousMbAddress = s->mbAddress;
    _MPEG_SetAddress(s, s->mbAddress);

    MPEG_Need(s, 64);
    HeaderBits h(r);
    int32_t type = MPEG_MB_INTRA;  // a pattern that is no code: decoded as intra, nothing read
    MpegVlc e{-1, 0};
    switch (s->pictureType) {
    case MPEG_PICTURE_I: e = MPEG_Vlc.mbTypeI[h.show(2)]; break;
    case MPEG_PICTURE_P: e = MPEG_Vlc.mbTypeP[h.show(6)]; break;
    case MPEG_PICTURE_B: e = MPEG_Vlc.mbTypeB[h.show(6)]; break;
    default: e = MpegVlc{MPEG_MB_INTRA, 1}; break;  // D pictures: the single bit 1
    }
    if (e.length != 0) {
        h.skip(e.length);
        type = e.value;
    }
    const bool forward = type & MPEG_MB_FORWARD, backward = type & MPEG_MB_BACKWARD;
    s->intra = (type & MPEG_MB_INTRA) != 0;
    if (type & MPEG_MB_QUANT) s->quantiserScale = h.get(5);
    if (forward) {
        _MPEG_ReadMotion(h, s->forwardF, s->forwardRSize, &s->motionHForward, &s->motionHForwardR);
        _MPEG_ReadMotion(h, s->forwardF, s->forwardRSize, &s->motionVForward, &s->motionVForwardR);
    }
    if (backward) {
        _MPEG_ReadMotion(h, s->backwardF, s->backwardRSize, &s->motionHBackward, &s->motionHBackwardR);
        _MPEG_ReadMotion(h, s->backwardF, s->backwardRSize, &s->motionVBackward, &s->motionVBackwardR);
    }
    s->codedBlockPattern = 0;
    if (type & MPEG_MB_PATTERN) {
        const MpegVlc c = MPEG_Vlc.codedBlockPattern[h.show(9)];
        h.skip(c.length);
        s->codedBlockPattern = c.length ? c.value : 63;
    }
    r.bitPosition = h.position;

    int32_t fr = 0, fd = 0, br = 0, bd = 0;
    if (s->pictureType == MPEG_PICTURE_P) {
        if (forward) MPEG_ForwardVector(s, &fr, &fd);
        else s->previousRightForward = s->previousDownForward = 0;
    } else if (s->pictureType == MPEG_PICTURE_B) {
        if (s->intra) {
            s->previousRightForward = s->previousDownForward = 0;
            s->previousRightBackward = s->previousDownBackward = 0;
        } else {
            if (forward) MPEG_ForwardVector(s, &fr, &fd);
            if (backward) MPEG_BackwardVector(s, &br, &bd);
            s->previousForward = forward;
            s->previousBackward = backward;
        }
    }

    const int32_t dither = s->ditherType;
    const bool copyOnly = dither == 13 && s->pictureType == MPEG_PICTURE_B && !s->intra && s->codedBlockPattern == 0 &&
                          forward != backward;
    if (copyOnly) {
        _MPEG_CopyDisplay(s, s->mbAddress, forward ? s->past : s->future, forward ? fr : br, forward ? fd : bd);
    } else {
        const bool chroma = dither != 6 && dither != 10 && dither != 11;
        // A non-intra macroblock's prediction goes into the frame whole before its blocks are
        // read; each block's residuals are added to it as the block is read.
        if (!s->intra) MPEG_PredictMacroblock(s, forward, backward, fr, fd, br, bd, chroma);
        for (int32_t i = 0; i < 6; ++i) {
            const bool coded = s->intra || (s->codedBlockPattern & (32 >> i));
            if (i >= 4 && !chroma) {
                if (coded) {
                    const int32_t rc = MPEG_SkipBlock(s, i);
                    if (rc != 0) return rc;
                }
                continue;
            }
            bool nonZero = false;
            if (coded) {
                const int32_t rc = MPEG_ParseBlock(s, i, &nonZero);
                if (rc != 0) return rc;
            }
            if (s->intra) MPEG_ReconIntra(s, i);
            else if (nonZero) MPEG_ReconPredicted(s, i);
        }
        if (dither == 13) {
            if (s->pictureType == MPEG_PICTURE_P && !s->intra && s->codedBlockPattern == 0)
                _MPEG_CopyDisplay(s, s->mbAddress, s->future, fr, fd);
            else
                s->refreshFlags[size_t(s->mbAddress)] = 1;
        }
    }
    if (s->pictureType == MPEG_PICTURE_D) MPEG_SkipBits(r, 1);  // end of macroblock
    if (s->intra) s->lastIntraAddress = s->mbAddress;
    return 0;
}

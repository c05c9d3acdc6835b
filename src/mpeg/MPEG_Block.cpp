// Block decoding: DC size and differential, run/level codes with escapes and the end of block,
// dequantisation with the stream's matrices and scale, and the inverse transform.
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "mpeg/MPEG_Bits.h"
#include "mpeg/MPEG_Decode.h"
#include "mpeg/MPEG_Idct.h"
#include "mpeg/MPEG_Tables.h"

namespace {

// The reader's position held in a local while a block is decoded: the byte reads of the
// quantiser matrices may alias any memory, so a position kept in the stream would be stored and
// reloaded around each of them. Guarded, the position is held at the limit, and each look-ahead
// reads the buffer at the position.
template <bool Guarded>
struct BlockBits {
    const uint8_t* data;
    size_t position;
    size_t limit;
    BlockBits(const uint8_t* d, size_t p, size_t l) : data(d), position(p), limit(l) {}
    void refill() {}
    uint32_t show32() const { return MPEG_PeekBits(data, position, 32); }
    uint32_t top(uint32_t n) const { return MPEG_PeekBits(data, position, n); }
    void skip(uint32_t n)
    {
        position += n;
        if (position > limit) [[unlikely]] position = limit;
    }
    size_t bitPosition() const { return position; }
};

// Unguarded (the caller has seen that the block's longest code sequence cannot reach the
// limit), the look-ahead is a 64-bit register of the next bits: a code's length shifts it, so
// the next code's look-up does not wait for a read of the buffer. The refill, done before each
// code and without a test, tops it up to 56 bits or more from the whole bytes that follow the
// bits it holds; its read depends only on the count, not on the bits.
template <>
struct BlockBits<false> {
    const uint8_t* next;  // the byte after the held bits
    uint64_t bits;        // the held bits, first at the top; the ones below them are the next bits too
    uint32_t count;       // bits held
    const uint8_t* data;
    BlockBits(const uint8_t* d, size_t position, size_t) : data(d)
    {
        next = d + (position >> 3);
        bits = _Read(next) << (position & 7);
        count = 56 - uint32_t(position & 7);
        next += 7;
    }
    static uint64_t _Read(const uint8_t* p)
    {
        uint64_t word;
        std::memcpy(&word, p, 8);
        return __builtin_bswap64(word);
    }
    void refill()
    {
        bits |= _Read(next) >> count;
        next += (63 - count) >> 3;
        count |= 56;
    }
    uint32_t show32() const { return uint32_t(bits >> 32); }
    // The first n bits, which any count held (28 or more) covers for n up to 28 without a refill.
    uint32_t top(uint32_t n) const { return uint32_t(bits >> (64 - n)); }
    void skip(uint32_t n)
    {
        bits <<= n;
        count -= n;
    }
    size_t bitPosition() const { return size_t(next - data) * 8 - count; }
};

// Zeroes the coefficient block (16-byte aligned) with eight stores: a string store of 128 bytes
// costs more to start than it takes.
inline void _MPEG_ClearBlock(int16_t* block)
{
#if defined(__SSE2__)
    // Written out: the compiler makes a loop of stores a string store again.
    const __m128i zero = _mm_setzero_si128();
    __m128i* rows = reinterpret_cast<__m128i*>(block);
    _mm_store_si128(rows + 0, zero);
    _mm_store_si128(rows + 1, zero);
    _mm_store_si128(rows + 2, zero);
    _mm_store_si128(rows + 3, zero);
    _mm_store_si128(rows + 4, zero);
    _mm_store_si128(rows + 5, zero);
    _mm_store_si128(rows + 6, zero);
    _mm_store_si128(rows + 7, zero);
#else
    std::memset(block, 0, 64 * sizeof *block);
#endif
}

// Bits of the longest block: the DC size and differential and 64 escapes with 16-bit levels,
// rounded up, plus the eight bytes a look-ahead reads.
constexpr size_t kLongestBlockBits = 2048;

// The magnitude of a dequantised coefficient from twice the level magnitude plus k (0 for intra
// blocks, 1 for the others; 0 for a level of 0) and qm, the scale times the matrix entry:
// (2 level + k) qm / 16 truncated, made odd toward zero when not 0 and saturated to 2047 (2048
// when negative); then signed. The truncation of the magnitude is a shift, making odd is
// (v - 1) | 1.
// Plain: the caller knows the truncated magnitude is 1 to 2047.
template <bool Plain = false>
inline int32_t _MPEG_Dequantise(uint32_t twiceLevelK, int32_t negative, uint32_t qm)
{
    uint32_t v = (twiceLevelK * qm) >> 4;
    if (Plain) {
        v = (v - 1) | 1;
    } else {
        v = v == 0 ? 0 : (v - 1) | 1;
        v = std::min<uint32_t>(v, 2047u + uint32_t(-negative));
    }
    return (int32_t(v) ^ negative) - negative;
}

// Makes the quantiser scale times each matrix entry, in scan order, for the scale.
void _MPEG_MakeScanQuant(MpegStream* s, int which)
{
    const uint8_t* matrix = which == 0 ? s->intraMatrix : s->nonIntraMatrix;
    uint32_t smallest = 0xFFFF, largest = 0;
    for (int i = 0; i < 64; ++i) {
        s->scanQuant[which][i] = uint16_t(s->quantiserScale * matrix[MPEG_ZigZag[i]]);
        smallest = std::min<uint32_t>(smallest, s->scanQuant[which][i]);
        largest = std::max<uint32_t>(largest, s->scanQuant[which][i]);
    }
    // Twice a level of 1 (plus 1 for non-intra blocks) times 8 or more is at least 16, so no
    // level of the look-up dequantises to 0 unless an entry is below 8; and no level of the
    // look-up passes 2047 unless twice the largest (plus 1) times an entry reaches 2048 x 16.
    s->scanQuantSmall[which] = smallest < 8;
    s->scanQuantLarge[which] = (MPEG_Vlc.fastLargestTwiceLevel + 1u) * largest >= 2048 * 16;
    s->scanQuantScale[which] = s->quantiserScale;
}

// The quantiser scale times each matrix entry, in scan order, for the block's matrix (intra 0,
// non-intra 1).
inline const uint16_t* _MPEG_ScanQuant(MpegStream* s, int which)
{
    if (s->scanQuantScale[which] != s->quantiserScale) [[unlikely]] _MPEG_MakeScanQuant(s, which);
    return s->scanQuant[which];
}

// An escape from the 32-bit look-ahead: its run, twice its level magnitude (0 for a level of 0),
// its sign and its bits.
struct SlowCode {
    int32_t run = 0;
    uint32_t twiceLevel = 0;
    int32_t negative = 0;
    uint32_t length = 0;
};

[[gnu::noinline]] SlowCode _MPEG_Escape(uint32_t bits)
{
    SlowCode code;
    code.run = int32_t((bits >> 20) & 63);
    int32_t v = int32_t((bits >> 12) & 255);
    code.length = 20;
    if (v == 0) {
        v = int32_t((bits >> 4) & 255);
        code.length = 28;
    } else if (v == 128) {
        v = int32_t((bits >> 4) & 255) - 256;
        code.length = 28;
    } else if (v > 128) {
        v -= 256;
    }
    code.negative = v >> 31;
    code.twiceLevel = 2 * uint32_t((v ^ code.negative) - code.negative);
    return code;
}

// The DC differential of an intra block; false for a size that is no code.
template <bool Guarded>
[[gnu::always_inline]] inline bool _MPEG_DcDifferential(BlockBits<Guarded>& r, bool chroma, int32_t* differential)
{
    const uint32_t bits = r.show32();
    const MpegVlc e = chroma ? MPEG_Vlc.dcChrominance[bits >> 24] : MPEG_Vlc.dcLuminance[bits >> 25];
    if (e.length == 0) return false;
    const int32_t size = e.value;
    if (size == 0) {
        r.skip(e.length);
        *differential = 0;
        return true;
    }
    const int32_t v = int32_t((bits << e.length) >> (32 - size));
    r.skip(uint32_t(e.length + size));
    *differential = (v >> (size - 1)) ? v : v + 1 - (1 << size);
    return true;
}

// What one coefficient code gave.
enum CoefficientResult { kCoefficientFailed = -1, kEndOfBlock = 0, kCoefficientRead = 1 };

// Reads one coefficient code with the look-up table, moves the scan index by its run and, with
// Store, dequantises the level into the block at the index's position; Plain where the scale and
// matrix take no level of the one-step look-up to 0 or past 2047 (escapes and longer codes are
// dequantised in full). A level that dequantises to 0 (a level of 0 from an escape) sets
// zeroSeen; a block whose scale and matrix can make small levels 0 is counted after the fact.
template <bool Store, bool Guarded, bool Plain>
[[gnu::always_inline]] inline CoefficientResult _MPEG_Coefficient(BlockBits<Guarded>& r, const MpegCoefFast* table,
                                                                 uint32_t k, const uint16_t* scanQuant,
                                                                 int16_t* block, int32_t& index, bool& zeroSeen)
{
    // The look-up takes the bits held before the refill, which leaves them as they are: the
    // next look-up then waits only for this one and the shift by its length.
    const MpegCoefFast& e = table[r.top(MPEG_COEF_FAST_BITS)];
    r.refill();
    const uint32_t bits = r.show32();
    if (index + e.step > 63) [[unlikely]] {
        SlowCode code;
        if (e.step == MPEG_STEP_END_OF_BLOCK) {
            r.skip(2);
            return kEndOfBlock;
        }
        if (e.step == MPEG_STEP_LONGER) {
            // The pattern begins with six zeros: its next ten bits find the code.
            const MpegCoefVlc& c = MPEG_Vlc.longer[(bits >> 16) & 1023];
            if (c.length == 0) return kCoefficientFailed;
            code.run = c.run;
            code.twiceLevel = 2u * c.level;
            code.negative = -int32_t((bits >> (31 - c.length)) & 1);
            code.length = c.length + 1u;
        } else if (e.step == MPEG_STEP_ESCAPE) {
            code = _MPEG_Escape(bits);
        } else {
            // A code whose run takes the index past 63.
            r.skip(e.length);
            return kCoefficientFailed;
        }
        r.skip(code.length);
        index += code.run + 1;
        if (index > 63) return kCoefficientFailed;
        if (code.twiceLevel == 0) zeroSeen = true;
        if (Store)
            block[MPEG_ZigZag[index]] = int16_t(
                _MPEG_Dequantise(code.twiceLevel == 0 ? 0 : code.twiceLevel + k, code.negative, scanQuant[index]));
        return kCoefficientRead;
    }
    index += e.step;
    r.skip(e.length);
    if (Store)
        block[MPEG_ZigZag[index]] = int16_t(_MPEG_Dequantise<Plain>(e.twiceLevel + k, e.negative, scanQuant[index]));
    return kCoefficientRead;
}

// The non-zero values of the block and, when there is one, its position.
void _MPEG_CountNonZero(const int16_t* block, int32_t* count, int32_t* position)
{
    *count = 0;
    for (int32_t i = 0; i < 64; ++i)
        if (block[i] != 0) {
            ++*count;
            *position = i;
        }
}

// Decodes the block's codes; with Store the coefficients are dequantised into the stream's
// block and counted (the count of non-zero values, and the position of the last one), else only
// read. The scan index is counted either way.
template <bool Store, bool Guarded, bool Plain>
int32_t _MPEG_DecodeBlock(MpegStream* s, int32_t blockNumber, const uint16_t* scanQuant, int32_t* nonZeroCount,
                          int32_t* lastPosition)
{
    BlockBits<Guarded> r(s->reader.buffer.data(), s->reader.bitPosition, (s->reader.buffer.size() - 8) * 8);
    int16_t* block = s->block;
    if (Store) _MPEG_ClearBlock(block);
    int32_t dcCount = 0;
    // The scan index of the last coefficient: the first code of a non-intra block gives its run
    // as the index.
    int32_t index = -1;
    const bool intra = s->intra;
    if (intra) {
        int32_t differential = 0;
        if (!_MPEG_DcDifferential(r, blockNumber >= 4, &differential)) return MPEG_ERR_CORRUPT;
        if (Store) {
            const int32_t component = blockNumber < 4 ? 0 : blockNumber - 3;
            if ((blockNumber == 0 || blockNumber >= 4) && s->mbAddress - s->lastIntraAddress > 1)
                s->dcPredictor[component] = 1024;
            s->dcPredictor[component] = int16_t(s->dcPredictor[component] + 8 * differential);
            block[0] = int16_t(std::clamp<int32_t>(s->dcPredictor[component], -2048, 2047));
            dcCount = block[0] != 0;
        }
        index = 0;
        if (s->pictureType == MPEG_PICTURE_D) {
            s->reader.bitPosition = r.bitPosition();
            *nonZeroCount = dcCount;
            *lastPosition = 0;
            return 0;
        }
    }
    bool zeroSeen = Store && s->scanQuantSmall[intra ? 0 : 1];
    const uint32_t k = intra ? 0 : 1;
    int32_t coefficients = 0;
    CoefficientResult result = kCoefficientRead;
    // Intra blocks code every coefficient after the DC value with dct_coeff_next; the others
    // their first with dct_coeff_first.
    if (!intra) {
        result = _MPEG_Coefficient<Store, Guarded, Plain>(r, MPEG_Vlc.fastFirst, k, scanQuant, block, index, zeroSeen);
        coefficients += result == kCoefficientRead;
    }
    while (result == kCoefficientRead) {
        result = _MPEG_Coefficient<Store, Guarded, Plain>(r, MPEG_Vlc.fastNext, k, scanQuant, block, index, zeroSeen);
        coefficients += result == kCoefficientRead;
    }
    s->reader.bitPosition = r.bitPosition();
    if (result == kCoefficientFailed) return MPEG_ERR_CORRUPT;
    if (zeroSeen) {
        int32_t position = 0;
        _MPEG_CountNonZero(block, nonZeroCount, &position);
        *lastPosition = *nonZeroCount == 1 ? position : 0;
    } else {
        *nonZeroCount = dcCount + coefficients;
        *lastPosition = coefficients > 0 ? MPEG_ZigZag[index] : 0;
    }
    return 0;
}

// Decodes with the guard on the position only where the block could reach the buffer's end, and
// with the plain dequantisation where the scale and matrix allow it.
template <bool Store>
int32_t _MPEG_DecodeBlockAt(MpegStream* s, int32_t blockNumber, int32_t* nonZeroCount, int32_t* lastPosition)
{
    MPEG_Need(s, MPEG_BLOCK_BYTES);
    const MpegReader& r = s->reader;
    const int which = s->intra ? 0 : 1;
    const uint16_t* scanQuant = Store ? _MPEG_ScanQuant(s, which) : nullptr;
    const bool plain = Store && !s->scanQuantSmall[which] && !s->scanQuantLarge[which];
    if (r.bitPosition + kLongestBlockBits <= (r.buffer.size() - 8) * 8) [[likely]] {
        if (plain) return _MPEG_DecodeBlock<Store, false, true>(s, blockNumber, scanQuant, nonZeroCount, lastPosition);
        return _MPEG_DecodeBlock<Store, false, false>(s, blockNumber, scanQuant, nonZeroCount, lastPosition);
    }
    return _MPEG_DecodeBlock<Store, true, false>(s, blockNumber, scanQuant, nonZeroCount, lastPosition);
}

}  // namespace

int32_t MPEG_ParseBlock(MpegStream* stream, int32_t blockNumber, bool* nonZero)
{
    int32_t count = 0, last = 0;
    const int32_t rc = _MPEG_DecodeBlockAt<true>(stream, blockNumber, &count, &last);
    if (rc != 0) return rc;
    if (count == 1) MPEG_IdctSparse(stream->block, last);
    else if (count > 1) MPEG_Idct(stream->block);
    if (nonZero) *nonZero = count > 0;
    return 0;
}

int32_t MPEG_SkipBlock(MpegStream* stream, int32_t blockNumber)
{
    int32_t count = 0, last = 0;
    return _MPEG_DecodeBlockAt<false>(stream, blockNumber, &count, &last);
}

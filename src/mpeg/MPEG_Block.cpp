// Block decoding: DC size and differential, run/level codes with escapes and the end of block,
// dequantisation with the stream's matrices and scale, and the inverse transform.
#include <algorithm>
#include <cstring>

#include "mpeg/MPEG_Bits.h"
#include "mpeg/MPEG_Decode.h"
#include "mpeg/MPEG_Idct.h"
#include "mpeg/MPEG_Tables.h"

namespace {

// The reader's position held in a local while a block is decoded: the byte reads of the
// quantiser matrices may alias any memory, so a position kept in the stream would be stored and
// reloaded around each of them.
struct BlockBits {
    const uint8_t* data;
    size_t position;
    size_t limit;
    uint32_t show32() const { return MPEG_PeekBits(data, position, 32); }
    void skip(uint32_t n)
    {
        position += n;
        if (position > limit) [[unlikely]] position = limit;
    }
};

// The dequantised coefficient of a level: (2 level + k sign(level)) q m / 16, truncated toward
// zero, made odd toward zero when not 0 and saturated to -2048..2047 (k is 0 for intra blocks, 1
// for the others; qm is the scale times the matrix entry). Computed on the magnitude, where the
// truncation is a shift and making odd is (v - 1) | 1, and signed again at the end.
inline int32_t _MPEG_Dequantise(int32_t level, uint32_t k, uint32_t qm)
{
    const int32_t negative = level >> 31;  // 0 or -1
    const uint32_t magnitude = uint32_t((level ^ negative) - negative);
    uint32_t v = ((2 * magnitude + (magnitude != 0 ? k : 0)) * qm) >> 4;
    v = v == 0 ? 0 : (v - 1) | 1;
    v = std::min<uint32_t>(v, 2047u + uint32_t(-negative));
    return (int32_t(v) ^ negative) - negative;
}

// One run/level code from the 32-bit look-ahead: consumes it, sets run and signed level;
// false for a pattern that is no code.
[[gnu::always_inline]] inline bool _MPEG_RunLevel(BlockBits& r, bool first, int32_t* run, int32_t* level, bool* endOfBlock)
{
    const uint32_t bits = r.show32();
    const MpegCoefVlc& e = MPEG_CoefLookup(bits >> 16, first);
    if (e.length == 0) return false;
    if (e.run == MPEG_RUN_END_OF_BLOCK) {
        r.skip(2);
        *endOfBlock = true;
        return true;
    }
    if (e.run == MPEG_RUN_ESCAPE) {
        *run = int32_t((bits >> 20) & 63);
        int32_t v = int32_t((bits >> 12) & 255);
        uint32_t used = 20;
        if (v == 0) {
            v = int32_t((bits >> 4) & 255);
            used = 28;
        } else if (v == 128) {
            v = int32_t((bits >> 4) & 255) - 256;
            used = 28;
        } else if (v > 128) {
            v -= 256;
        }
        *level = v;
        r.skip(used);
        return true;
    }
    *run = e.run;
    // The sign bit after the code, applied without a branch (it is as often 1 as 0).
    const int32_t negative = -int32_t((bits >> (31 - e.length)) & 1);
    *level = (int32_t(e.level) ^ negative) - negative;
    r.skip(e.length + 1u);
    return true;
}

// The DC differential of an intra block; false for a size that is no code.
[[gnu::always_inline]] inline bool _MPEG_DcDifferential(BlockBits& r, bool chroma, int32_t* differential)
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

// Decodes the block's codes; with Store the coefficients are dequantised into the stream's
// block and counted, else only read. The scan index is counted either way.
template <bool Store>
int32_t _MPEG_DecodeBlock(MpegStream* s, int32_t blockNumber, int32_t* nonZeroCount, int32_t* lastPosition)
{
    MPEG_Need(s, MPEG_BLOCK_BYTES);
    BlockBits r{s->reader.buffer.data(), s->reader.bitPosition, (s->reader.buffer.size() - 8) * 8};
    int16_t* block = s->block;
    if (Store) std::memset(block, 0, sizeof s->block);
    int32_t count = 0, last = 0, index;
    const int32_t q = int32_t(s->quantiserScale);
    if (s->intra) {
        int32_t differential = 0;
        if (!_MPEG_DcDifferential(r, blockNumber >= 4, &differential)) return MPEG_ERR_CORRUPT;
        s->reader.bitPosition = r.position;
        if (Store) {
            const int32_t component = blockNumber < 4 ? 0 : blockNumber - 3;
            if ((blockNumber == 0 || blockNumber >= 4) && s->mbAddress - s->lastIntraAddress > 1)
                s->dcPredictor[component] = 1024;
            s->dcPredictor[component] = int16_t(s->dcPredictor[component] + 8 * differential);
            block[0] = int16_t(std::clamp<int32_t>(s->dcPredictor[component], -2048, 2047));
            count = block[0] != 0;
        }
        index = 0;
        if (s->pictureType == MPEG_PICTURE_D) {
            s->reader.bitPosition = r.position;
            *nonZeroCount = count;
            *lastPosition = 0;
            return 0;
        }
    } else {
        int32_t run = 0, level = 0;
        bool end = false;
        if (!_MPEG_RunLevel(r, true, &run, &level, &end)) return MPEG_ERR_CORRUPT;
        s->reader.bitPosition = r.position;
        index = run;
        if (index > 63) return MPEG_ERR_CORRUPT;
        if (Store) {
            const int32_t position = MPEG_ZigZag[index];
            const int32_t v = _MPEG_Dequantise(level, 1, uint32_t(q * s->nonIntraMatrix[position]));
            block[position] = int16_t(v);
            if (v != 0) {
                ++count;
                last = position;
            }
        }
    }
    const bool intra = s->intra;
    const uint8_t* matrix = intra ? s->intraMatrix : s->nonIntraMatrix;
    bool failed = false;  // a pattern that is no code, or an index past 63
    for (;;) {
        int32_t run = 0, level = 0;
        bool end = false;
        if (!_MPEG_RunLevel(r, false, &run, &level, &end)) {
            failed = true;
            break;
        }
        if (end) break;
        index += run + 1;
        if (index > 63) {
            failed = true;
            break;
        }
        if (Store) {
            const int32_t position = MPEG_ZigZag[index];
            const int32_t v = _MPEG_Dequantise(level, intra ? 0 : 1, uint32_t(q * matrix[position]));
            block[position] = int16_t(v);
            if (v != 0) {
                ++count;
                last = position;
            }
        }
    }
    s->reader.bitPosition = r.position;
    if (failed) return MPEG_ERR_CORRUPT;
    *nonZeroCount = count;
    *lastPosition = last;
    return 0;
}

}  // namespace

int32_t MPEG_ParseBlock(MpegStream* stream, int32_t blockNumber, bool* nonZero)
{
    int32_t count = 0, last = 0;
    const int32_t rc = _MPEG_DecodeBlock<true>(stream, blockNumber, &count, &last);
    if (rc != 0) return rc;
    if (count == 1) MPEG_IdctSparse(stream->block, last);
    else if (count > 1) MPEG_Idct(stream->block);
    if (nonZero) *nonZero = count > 0;
    return 0;
}

int32_t MPEG_SkipBlock(MpegStream* stream, int32_t blockNumber)
{
    int32_t count = 0, last = 0;
    return _MPEG_DecodeBlock<false>(stream, blockNumber, &count, &last);
}

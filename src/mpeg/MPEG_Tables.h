// The code tables of the video syntax: the variable-length codes as lists of bit strings (the
// form they are written in and checked in), and the look-up tables built from them, each of
// which maps the next k bits of the stream to a result and its code length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// One code of a list: its bits as a text of '0' and '1', and what it stands for.
struct MpegCode {
    const char* bits;
    int16_t value;  // increment, pattern, motion code, DC size, run; or MpegMbTypeFlag bits
    int16_t level;  // level magnitude of the coefficient codes, else 0
};

// Values of the address increment list beyond 1..33.
constexpr int16_t MPEG_INCREMENT_STUFFING = 34;
constexpr int16_t MPEG_INCREMENT_ESCAPE = 35;
// Runs of the coefficient lists that mark the end of block and the escape.
constexpr int16_t MPEG_RUN_ESCAPE = 61;
constexpr int16_t MPEG_RUN_END_OF_BLOCK = 62;

// Macroblock type flag bits.
enum MpegMbTypeFlag : int16_t {
    MPEG_MB_QUANT = 1,
    MPEG_MB_FORWARD = 2,
    MPEG_MB_BACKWARD = 4,
    MPEG_MB_PATTERN = 8,
    MPEG_MB_INTRA = 16,
};

// The code lists. Motion codes carry their sign bit; coefficient codes do not (the sign follows).
std::span<const MpegCode> MPEG_AddressIncrementCodes();
std::span<const MpegCode> MPEG_MbTypeCodes(int32_t pictureType);  // 1 I, 2 P, 3 B, 4 D
std::span<const MpegCode> MPEG_CodedBlockPatternCodes();
std::span<const MpegCode> MPEG_MotionCodes();
std::span<const MpegCode> MPEG_DcSizeCodes(bool chroma);
std::span<const MpegCode> MPEG_CoefficientCodes(bool first);  // dct_coeff_first or dct_coeff_next

// The standard's zig-zag order (scan index to position 8 x row + column) and default intra matrix.
extern const uint8_t MPEG_ZigZag[64];
extern const uint8_t MPEG_DefaultIntraMatrix[64];

// A look-up entry: the value, or -1 for a pattern that is no code (length 0).
struct MpegVlc {
    int8_t value;
    uint8_t length;
};
// A coefficient look-up entry: run (or MPEG_RUN_*), level magnitude, code length without sign
// (0 for a pattern that is no code).
struct MpegCoefVlc {
    uint8_t run;
    uint8_t level;
    uint8_t length;
};

// A coefficient entry of the one-step look-up by the next MPEG_COEF_FAST_BITS bits, the sign bit
// included: what the scan index moves by (run + 1), the bits the code and its sign take, twice
// the level magnitude and the sign (-1 negative). The end of block, the escape and every pattern
// whose code is longer than the look-up move the index by MPEG_STEP_END_OF_BLOCK or more, past
// any scan position, so that a single test of the index sends them to the careful path.
struct MpegCoefFast {
    uint8_t step;
    uint8_t length;
    uint8_t twiceLevel;
    int8_t negative;
};
constexpr uint32_t MPEG_COEF_FAST_BITS = 11;
constexpr uint8_t MPEG_STEP_END_OF_BLOCK = 200;
constexpr uint8_t MPEG_STEP_ESCAPE = 201;
constexpr uint8_t MPEG_STEP_LONGER = 202;  // a longer code, or no code: the by-16-bits look-up

// Look-up tables, process-wide; built once by MPEG_InitVlcTables.
struct MpegVlcTables {
    MpegVlc addressIncrement[2048];  // next 11 bits
    MpegVlc mbTypeP[64];             // next 6 bits; value = MpegMbTypeFlag bits
    MpegVlc mbTypeB[64];
    MpegVlc mbTypeI[4];              // next 2 bits
    MpegVlc motion[2048];            // next 11 bits, sign included
    MpegVlc codedBlockPattern[512];  // next 9 bits
    MpegVlc dcLuminance[128];        // next 7 bits
    MpegVlc dcChrominance[256];      // next 8 bits
    // Coefficients, by the first 16 bits v: v >= 0x400 first8[v >> 8] (or next8 for later
    // coefficients), 0x200 <= v < 0x400 by10[(v >> 6) & 7], 0x100 <= v < 0x200
    // by12[(v >> 4) & 15], v < 0x100 by16[v].
    MpegCoefVlc first8[256];
    MpegCoefVlc next8[256];
    MpegCoefVlc by10[8];
    MpegCoefVlc by12[16];
    MpegCoefVlc by16[256];
    // The one-step coefficient look-ups of dct_coeff_first and dct_coeff_next.
    MpegCoefFast fastFirst[1u << MPEG_COEF_FAST_BITS];
    MpegCoefFast fastNext[1u << MPEG_COEF_FAST_BITS];
    uint8_t fastLargestTwiceLevel;  // of both
    // The coefficient codes that begin with six zeros, by the ten bits after them (the same for
    // both lists).
    MpegCoefVlc longer[1024];
};
extern MpegVlcTables MPEG_Vlc;

// Builds the look-up tables (and the sparse-transform table); the same tables every time.
void MPEG_InitVlcTables();

// The coefficient entry for the next 16 bits.
inline const MpegCoefVlc& MPEG_CoefLookup(uint32_t next16, bool first)
{
    if (next16 >= 0x400) return first ? MPEG_Vlc.first8[next16 >> 8] : MPEG_Vlc.next8[next16 >> 8];
    if (next16 >= 0x200) return MPEG_Vlc.by10[(next16 >> 6) & 7];
    if (next16 >= 0x100) return MPEG_Vlc.by12[(next16 >> 4) & 15];
    return MPEG_Vlc.by16[next16];
}

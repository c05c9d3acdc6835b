// The variable-length code lists of the video syntax and the look-up tables built from them.
#include "mpeg/MPEG_Tables.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "mpeg/MPEG_Idct.h"

// Expands code lists written as bit strings into tables indexed directly by the next bits of the
// stream, so that one read gives both the result and the number of bits to consume. The build
// helpers fill this one process-wide object, and MPEG_InitVlcTables runs them a single time, so it
// has to return before any look-up is made. The order inside the build matters, because the last
// coefficient table is read back through the stages filled before it. The accessor functions hand
// out the source lists themselves, which are constant data and need no build.
MpegVlcTables MPEG_Vlc;

namespace {

// The longest code has 11 bits, the index width this list is expanded with. A longer code would
// make the unsigned k - length in _MPEG_FillTable wrap around.
constexpr MpegCode kAddressIncrement[] = {
    {"1", 1, 0},           {"011", 2, 0},         {"010", 3, 0},         {"0011", 4, 0},
    {"0010", 5, 0},        {"00011", 6, 0},       {"00010", 7, 0},       {"0000111", 8, 0},
    {"0000110", 9, 0},     {"00001011", 10, 0},   {"00001010", 11, 0},   {"00001001", 12, 0},
    {"00001000", 13, 0},   {"00000111", 14, 0},   {"00000110", 15, 0},   {"0000010111", 16, 0},
    {"0000010110", 17, 0}, {"0000010101", 18, 0}, {"0000010100", 19, 0}, {"0000010011", 20, 0},
    {"0000010010", 21, 0}, {"00000100011", 22, 0}, {"00000100010", 23, 0}, {"00000100001", 24, 0},
    {"00000100000", 25, 0}, {"00000011111", 26, 0}, {"00000011110", 27, 0}, {"00000011101", 28, 0},
    {"00000011100", 29, 0}, {"00000011011", 30, 0}, {"00000011010", 31, 0}, {"00000011001", 32, 0},
    {"00000011000", 33, 0}, {"00000001111", MPEG_INCREMENT_STUFFING, 0},
    {"00000001000", MPEG_INCREMENT_ESCAPE, 0},
};

// Each name is a separate bit, so a list entry can OR them together. The largest combination used
// below is I | Q = 17, which fits the int8_t value of MpegVlc.
constexpr int16_t Q = MPEG_MB_QUANT, F = MPEG_MB_FORWARD, B = MPEG_MB_BACKWARD, C = MPEG_MB_PATTERN,
                  I = MPEG_MB_INTRA;

// In the 2-bit table "1" takes entries 2 and 3 and "01" takes entry 1. Entry 0 stays marked as no
// code.
constexpr MpegCode kMbTypeI[] = {{"1", I, 0}, {"01", I | Q, 0}};
constexpr MpegCode kMbTypeP[] = {
    {"1", F | C, 0},     {"01", C, 0},        {"001", F, 0},      {"00011", I, 0},
    {"00010", Q | F | C, 0}, {"00001", Q | C, 0}, {"000001", Q | I, 0},
};
constexpr MpegCode kMbTypeB[] = {
    {"10", F | B, 0},        {"11", F | B | C, 0},     {"010", B, 0},         {"011", B | C, 0},
    {"0010", F, 0},          {"0011", F | C, 0},       {"00011", I, 0},       {"00010", Q | F | B | C, 0},
    {"000011", Q | F | C, 0}, {"000010", Q | B | C, 0}, {"000001", Q | I, 0},
};
// Reached only through MPEG_MbTypeCodes; _MPEG_BuildTables makes no look-up table from this
// one-bit list.
constexpr MpegCode kMbTypeD[] = {{"1", I, 0}};

// Pattern 0 has no code in this list. With 9 index bits the smallest code, "000000010", lands on
// entry 2, so entries 0 and 1 stay invalid.
constexpr MpegCode kCodedBlockPattern[] = {
    {"111", 60, 0},       {"1101", 4, 0},       {"1100", 8, 0},       {"1011", 16, 0},
    {"1010", 32, 0},      {"10011", 12, 0},     {"10010", 48, 0},     {"10001", 20, 0},
    {"10000", 40, 0},     {"01111", 28, 0},     {"01110", 44, 0},     {"01101", 52, 0},
    {"01100", 56, 0},     {"01011", 1, 0},      {"01010", 61, 0},     {"01001", 2, 0},
    {"01000", 62, 0},     {"001111", 24, 0},    {"001110", 36, 0},    {"001101", 3, 0},
    {"001100", 63, 0},    {"0010111", 5, 0},    {"0010110", 9, 0},    {"0010101", 17, 0},
    {"0010100", 33, 0},   {"0010011", 6, 0},    {"0010010", 10, 0},   {"0010001", 18, 0},
    {"0010000", 34, 0},   {"00011111", 7, 0},   {"00011110", 11, 0},  {"00011101", 19, 0},
    {"00011100", 35, 0},  {"00011011", 13, 0},  {"00011010", 49, 0},  {"00011001", 21, 0},
    {"00011000", 41, 0},  {"00010111", 14, 0},  {"00010110", 50, 0},  {"00010101", 22, 0},
    {"00010100", 42, 0},  {"00010011", 15, 0},  {"00010010", 51, 0},  {"00010001", 23, 0},
    {"00010000", 43, 0},  {"00001111", 25, 0},  {"00001110", 37, 0},  {"00001101", 26, 0},
    {"00001100", 38, 0},  {"00001011", 29, 0},  {"00001010", 45, 0},  {"00001001", 53, 0},
    {"00001000", 57, 0},  {"00000111", 30, 0},  {"00000110", 46, 0},  {"00000101", 54, 0},
    {"00000100", 58, 0},  {"000000111", 31, 0}, {"000000110", 47, 0}, {"000000101", 55, 0},
    {"000000100", 59, 0}, {"000000011", 27, 0}, {"000000010", 39, 0},
};

// For every code but "1" (no motion) the last bit is the sign, 0 for positive and 1 for negative:
// "0010" is 2 and "0011" is -2. The sign is therefore consumed with the code and must not be read
// again.
constexpr MpegCode kMotion[] = {
    {"00000011001", -16, 0}, {"00000011011", -15, 0}, {"00000011101", -14, 0}, {"00000011111", -13, 0},
    {"00000100001", -12, 0}, {"00000100011", -11, 0}, {"0000010011", -10, 0},  {"0000010101", -9, 0},
    {"0000010111", -8, 0},   {"00000111", -7, 0},     {"00001001", -6, 0},     {"00001011", -5, 0},
    {"0000111", -4, 0},      {"00011", -3, 0},        {"0011", -2, 0},         {"011", -1, 0},
    {"1", 0, 0},             {"010", 1, 0},           {"0010", 2, 0},          {"00010", 3, 0},
    {"0000110", 4, 0},       {"00001010", 5, 0},      {"00001000", 6, 0},      {"00000110", 7, 0},
    {"0000010110", 8, 0},    {"0000010100", 9, 0},    {"0000010010", 10, 0},   {"00000100010", 11, 0},
    {"00000100000", 12, 0},  {"00000011110", 13, 0},  {"00000011100", 14, 0},  {"00000011010", 15, 0},
    {"00000011000", 16, 0},
};

// The values are sizes 0 to 8. The pattern of seven ones is no code here, just as eight ones is
// none in the chrominance list, so those last table entries stay -1.
constexpr MpegCode kDcLuminance[] = {
    {"100", 0, 0}, {"00", 1, 0},     {"01", 2, 0},      {"101", 3, 0},     {"110", 4, 0},
    {"1110", 5, 0}, {"11110", 6, 0}, {"111110", 7, 0}, {"1111110", 8, 0},
};
constexpr MpegCode kDcChrominance[] = {
    {"00", 0, 0},     {"01", 1, 0},      {"10", 2, 0},       {"110", 3, 0},       {"1110", 4, 0},
    {"11110", 5, 0}, {"111110", 6, 0}, {"1111110", 7, 0}, {"11111110", 8, 0},
};

// Coefficient codes without their sign bit. The first entry of each list is where the two lists
// differ: the first coefficient of a non-intra block codes run 0, level 1 as "1", every later
// one as "11" beside the end of block "10".
#define MPEG_COEFFICIENTS_COMMON                                                                      \
    {"011", 1, 1}, {"0100", 0, 2}, {"0101", 2, 1}, {"00101", 0, 3}, {"00111", 3, 1}, {"00110", 4, 1}, \
    {"000110", 1, 2}, {"000111", 5, 1}, {"000101", 6, 1}, {"000100", 7, 1}, {"0000110", 0, 4},        \
    {"0000100", 2, 2}, {"0000111", 8, 1}, {"0000101", 9, 1}, {"000001", MPEG_RUN_ESCAPE, 0},          \
    {"00100110", 0, 5}, {"00100001", 0, 6}, {"00100101", 1, 3}, {"00100100", 3, 2},                   \
    {"00100111", 10, 1}, {"00100011", 11, 1}, {"00100010", 12, 1}, {"00100000", 13, 1},               \
    {"0000001010", 0, 7}, {"0000001100", 1, 4}, {"0000001011", 2, 3}, {"0000001111", 4, 2},           \
    {"0000001001", 5, 2}, {"0000001110", 14, 1}, {"0000001101", 15, 1}, {"0000001000", 16, 1},        \
    {"000000011101", 0, 8}, {"000000011000", 0, 9}, {"000000010011", 0, 10},                          \
    {"000000010000", 0, 11}, {"000000011011", 1, 5}, {"000000010100", 2, 4},                          \
    {"000000011100", 3, 3}, {"000000010010", 4, 3}, {"000000011110", 6, 2},                           \
    {"000000010101", 7, 2}, {"000000010001", 8, 2}, {"000000011111", 17, 1},                          \
    {"000000011010", 18, 1}, {"000000011001", 19, 1}, {"000000010111", 20, 1},                        \
    {"000000010110", 21, 1}, {"0000000011010", 0, 12}, {"0000000011001", 0, 13},                      \
    {"0000000011000", 0, 14}, {"0000000010111", 0, 15}, {"0000000010110", 1, 6},                      \
    {"0000000010101", 1, 7}, {"0000000010100", 2, 5}, {"0000000010011", 3, 4},                        \
    {"0000000010010", 5, 3}, {"0000000010001", 9, 2}, {"0000000010000", 10, 2},                       \
    {"0000000011111", 22, 1}, {"0000000011110", 23, 1}, {"0000000011101", 24, 1},                     \
    {"0000000011100", 25, 1}, {"0000000011011", 26, 1}, {"00000000011111", 0, 16},                    \
    {"00000000011110", 0, 17}, {"00000000011101", 0, 18}, {"00000000011100", 0, 19},                  \
    {"00000000011011", 0, 20}, {"00000000011010", 0, 21}, {"00000000011001", 0, 22},                  \
    {"00000000011000", 0, 23}, {"00000000010111", 0, 24}, {"00000000010110", 0, 25},                  \
    {"00000000010101", 0, 26}, {"00000000010100", 0, 27}, {"00000000010011", 0, 28},                  \
    {"00000000010010", 0, 29}, {"00000000010001", 0, 30}, {"00000000010000", 0, 31},                  \
    {"000000000011000", 0, 32}, {"000000000010111", 0, 33}, {"000000000010110", 0, 34},               \
    {"000000000010101", 0, 35}, {"000000000010100", 0, 36}, {"000000000010011", 0, 37},               \
    {"000000000010010", 0, 38}, {"000000000010001", 0, 39}, {"000000000010000", 0, 40},               \
    {"000000000011111", 1, 8}, {"000000000011110", 1, 9}, {"000000000011101", 1, 10},                 \
    {"000000000011100", 1, 11}, {"000000000011011", 1, 12}, {"000000000011010", 1, 13},               \
    {"000000000011001", 1, 14}, {"0000000000010011", 1, 15}, {"0000000000010010", 1, 16},             \
    {"0000000000010001", 1, 17}, {"0000000000010000", 1, 18}, {"0000000000010100", 6, 3},             \
    {"0000000000011010", 11, 2}, {"0000000000011001", 12, 2}, {"0000000000011000", 13, 2},            \
    {"0000000000010111", 14, 2}, {"0000000000010110", 15, 2}, {"0000000000010101", 16, 2},            \
    {"0000000000011111", 27, 1}, {"0000000000011110", 28, 1}, {"0000000000011101", 29, 1},            \
    {"0000000000011100", 30, 1}, {"0000000000011011", 31, 1}

// "1" claims every pattern that starts with a 1, which works only because each code of the common
// part starts with 0. A common code starting with 1 would overwrite part of its range.
constexpr MpegCode kCoefficientsFirst[] = {{"1", 0, 1}, MPEG_COEFFICIENTS_COMMON};
constexpr MpegCode kCoefficientsNext[] = {{"11", 0, 1}, {"10", MPEG_RUN_END_OF_BLOCK, 0}, MPEG_COEFFICIENTS_COMMON};
#undef MPEG_COEFFICIENTS_COMMON

// Reads the text as a binary number, first character highest. The length has to travel with it
// because leading zeros vanish from the number: "010" and "0010" both give 2.
uint32_t _MPEG_CodeBits(const char* bits, uint32_t* length)
{
    uint32_t code = 0;
    *length = uint32_t(std::strlen(bits));
    for (uint32_t i = 0; i < *length; ++i) code = (code << 1) | uint32_t(bits[i] == '1');
    return code;
}

// Fills every entry of a k-bit table that begins with each code; other entries stay {-1, 0}.
void _MPEG_FillTable(MpegVlc* table, uint32_t k, std::span<const MpegCode> codes)
{
    for (uint32_t i = 0; i < (1u << k); ++i) table[i] = MpegVlc{-1, 0};
    for (const MpegCode& c : codes) {
        uint32_t length = 0;
        const uint32_t code = _MPEG_CodeBits(c.bits, &length);
        // The code is moved to the top of the k-bit index, and the free low bits run through all
        // their values. With k = 11, "011" gives code 3, first 3 << 8 = 768 and count 256, so
        // entries 768 to 1023 answer it whatever bits follow. No code is the beginning of another,
        // so the ranges do not overlap and list order is irrelevant.
        const uint32_t first = code << (k - length), count = 1u << (k - length);
        for (uint32_t i = 0; i < count; ++i) table[first + i] = MpegVlc{int8_t(c.value), uint8_t(length)};
    }
}

// Places a coefficient code into the look-up stage that its first bits select.
void _MPEG_FillCoefficient(MpegCoefVlc* eight, const MpegCode& c)
{
    uint32_t length = 0;
    const uint32_t code = _MPEG_CodeBits(c.bits, &length);
    // Comparing at a common 16-bit alignment lets codes of different lengths select a stage by
    // size: "011" becomes 0x6000.
    const uint32_t v = code << (16 - length);  // the code at the top of 16 bits
    MpegCoefVlc* table;
    uint32_t first, shift;
    // These limits and index formulas must stay the same as in MPEG_CoefLookup, which reads what
    // is placed here. The masks drop leading bits that the range already fixes. For example,
    // "0000001010" gives v = 0x280, so it goes to by10 at (0x280 >> 6) & 7 = 2.
    if (v >= 0x400) { table = eight; first = v >> 8; shift = 8; }
    else if (v >= 0x200) { table = MPEG_Vlc.by10; first = (v >> 6) & 7; shift = 6; }
    else if (v >= 0x100) { table = MPEG_Vlc.by12; first = (v >> 4) & 15; shift = 4; }
    else { table = MPEG_Vlc.by16; first = v; shift = 0; }
    // A stage indexes with 16 - shift bits, less the ones its mask drops, so a shorter code must
    // be repeated for the bits after it. The 13-bit "0000000011010" gives v = 208 in by16 and
    // fills 8 entries, 208 to 215. A code that ends exactly at the index width gets one entry.
    const uint32_t count = length >= 16 - shift ? 1u : 1u << (16 - shift - length);
    for (uint32_t i = 0; i < count; ++i) table[first + i] = MpegCoefVlc{uint8_t(c.value), uint8_t(c.level), uint8_t(length)};
}

// Fills the one-step look-up of a coefficient list: each code that fits with its sign, the end
// of block and the escape; every other pattern is left to the longer look-up.
void _MPEG_FillFastCoefficients(MpegCoefFast* table, std::span<const MpegCode> codes)
{
    constexpr uint32_t k = MPEG_COEF_FAST_BITS;
    // Everything starts as a longer code, so patterns that no code below claims, including those
    // that are no code at all, go to the longer look-up.
    for (uint32_t i = 0; i < (1u << k); ++i) table[i] = MpegCoefFast{MPEG_STEP_LONGER, 0, 0, 0};
    for (const MpegCode& c : codes) {
        uint32_t length = 0;
        const uint32_t code = _MPEG_CodeBits(c.bits, &length);
        // These two codes carry no sign bit, so they are placed by their own length alone. With 11
        // bits, "10" fills entries 1024 to 1535 and the escape "000001" fills 32 to 63. Their step
        // is a marker and not a run.
        if (c.value == MPEG_RUN_END_OF_BLOCK || c.value == MPEG_RUN_ESCAPE) {
            const uint8_t step = c.value == MPEG_RUN_END_OF_BLOCK ? MPEG_STEP_END_OF_BLOCK : MPEG_STEP_ESCAPE;
            const uint32_t first = code << (k - length), count = 1u << (k - length);
            for (uint32_t i = 0; i < count; ++i) table[first + i] = MpegCoefFast{step, uint8_t(length), 0, 0};
            continue;
        }
        // The sign bit must fit in the index too, so 10-bit codes are the longest ones placed. The
        // next longer codes have 12 bits and keep MPEG_STEP_LONGER.
        if (length + 1 > k) continue;
        for (uint32_t sign = 0; sign < 2; ++sign) {
            // The sign is appended as the lowest bit of the code, giving each code two
            // neighbouring ranges. "011" (run 1, level 1) with sign 1 becomes 7, shifted by 7 to
            // 896, and fills entries 896 to 1023 with step 2, length 4, twice the level 2 and
            // negative -1.
            const uint32_t first = ((code << 1) | sign) << (k - length - 1), count = 1u << (k - length - 1);
            const MpegCoefFast e{uint8_t(c.value + 1), uint8_t(length + 1), uint8_t(2 * c.level), int8_t(-int32_t(sign))};
            // Gathered over both lists, which is why the reset sits in _MPEG_BuildTables and not
            // here. The highest level that fits is 7, from a 10-bit code, so the final value is
            // 14.
            MPEG_Vlc.fastLargestTwiceLevel = std::max(MPEG_Vlc.fastLargestTwiceLevel, e.twiceLevel);
            for (uint32_t i = 0; i < count; ++i) table[first + i] = e;
        }
    }
}

void _MPEG_BuildTables()
{
    // Each width must be the base-2 logarithm of the table's size in MpegVlcTables, such as 11 for
    // 2048 entries. A larger one would write past the array, and a smaller one would leave its
    // upper part unset.
    _MPEG_FillTable(MPEG_Vlc.addressIncrement, 11, kAddressIncrement);
    _MPEG_FillTable(MPEG_Vlc.mbTypeP, 6, kMbTypeP);
    _MPEG_FillTable(MPEG_Vlc.mbTypeB, 6, kMbTypeB);
    _MPEG_FillTable(MPEG_Vlc.mbTypeI, 2, kMbTypeI);
    _MPEG_FillTable(MPEG_Vlc.motion, 11, kMotion);
    _MPEG_FillTable(MPEG_Vlc.codedBlockPattern, 9, kCodedBlockPattern);
    _MPEG_FillTable(MPEG_Vlc.dcLuminance, 7, kDcLuminance);
    _MPEG_FillTable(MPEG_Vlc.dcChrominance, 8, kDcChrominance);
    // _MPEG_FillCoefficient writes only the entries its codes cover, so the rest must already hold
    // length 0, the mark of no code.
    std::memset(MPEG_Vlc.first8, 0, sizeof MPEG_Vlc.first8);
    std::memset(MPEG_Vlc.next8, 0, sizeof MPEG_Vlc.next8);
    std::memset(MPEG_Vlc.by10, 0, sizeof MPEG_Vlc.by10);
    std::memset(MPEG_Vlc.by12, 0, sizeof MPEG_Vlc.by12);
    std::memset(MPEG_Vlc.by16, 0, sizeof MPEG_Vlc.by16);
    // Both passes also write by10, by12 and by16, with equal entries, because the lists differ
    // only in codes starting with 1 and those go to the 8-bit stage.
    for (const MpegCode& c : kCoefficientsFirst) _MPEG_FillCoefficient(MPEG_Vlc.first8, c);
    for (const MpegCode& c : kCoefficientsNext) _MPEG_FillCoefficient(MPEG_Vlc.next8, c);
    MPEG_Vlc.fastLargestTwiceLevel = 0;
    _MPEG_FillFastCoefficients(MPEG_Vlc.fastFirst, kCoefficientsFirst);
    _MPEG_FillFastCoefficients(MPEG_Vlc.fastNext, kCoefficientsNext);
    // Here v is the whole 16-bit pattern, since its six leading bits are zero. It stays below
    // 0x400, so the 8-bit stage is never consulted and the false has no effect. The stages above
    // must be filled before this copy is taken.
    for (uint32_t v = 0; v < 1024; ++v) MPEG_Vlc.longer[v] = MPEG_CoefLookup(v, false);
    MPEG_InitSparseIdct();
}

}  // namespace

// The spans view constants of static storage, so they stay valid for the whole run and can be used
// before the tables are built.
std::span<const MpegCode> MPEG_AddressIncrementCodes() { return kAddressIncrement; }
std::span<const MpegCode> MPEG_CodedBlockPatternCodes() { return kCodedBlockPattern; }
std::span<const MpegCode> MPEG_MotionCodes() { return kMotion; }
std::span<const MpegCode> MPEG_DcSizeCodes(bool chroma) { return chroma ? std::span<const MpegCode>(kDcChrominance) : kDcLuminance; }
// The two lists differ in length and so in array type. One side has to be made a span explicitly
// for the conditional to have a common type.
std::span<const MpegCode> MPEG_CoefficientCodes(bool first) { return first ? std::span<const MpegCode>(kCoefficientsFirst) : kCoefficientsNext; }

std::span<const MpegCode> MPEG_MbTypeCodes(int32_t pictureType)
{
    switch (pictureType) {
    case 1: return kMbTypeI;
    case 2: return kMbTypeP;
    case 3: return kMbTypeB;
    // Type 4 lands here, and so does any number other than 1 to 3; no error is reported.
    default: return kMbTypeD;
    }
}

// Example: scan index 4 maps to 9, which is row 1, column 1.
const uint8_t MPEG_ZigZag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// Listed row by row and not in scan order, so a scan index has to go through MPEG_ZigZag before it
// selects an entry.
const uint8_t MPEG_DefaultIntraMatrix[64] = {
    8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37, 19, 22, 26, 27, 29, 34,
    34, 38, 22, 22, 26, 27, 29, 34, 37, 40, 22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32,
    35, 40, 48, 58, 26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83,
};

void MPEG_InitVlcTables()
{
    // Built once: every stream would build the same tables, and a second build while another
    // stream decodes would race with its look-ups.
    static std::once_flag once;
    // A thread that arrives during the build waits until it is complete, so tables are never seen
    // half filled after this returns.
    std::call_once(once, _MPEG_BuildTables);
}

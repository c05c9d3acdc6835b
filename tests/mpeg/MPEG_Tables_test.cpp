// The code tables: each list is prefix-free, has the standard's number of codes and the Kraft
// sum that its unused patterns leave, so that a mistyped code shows without the standard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "mpeg/MPEG_Tables.h"

namespace {

struct TableCase {
    const char* name;
    std::span<const MpegCode> codes;
    size_t count;
    // Kraft sum in units of 2^-denominatorBits, and why it is short of 1.
    uint64_t kraft;
    int denominatorBits;
};

uint64_t _Kraft(std::span<const MpegCode> codes, int bits)
{
    uint64_t sum = 0;
    for (const MpegCode& c : codes) sum += uint64_t(1) << (bits - int(std::strlen(c.bits)));
    return sum;
}

TEST(MpegTables, EveryListIsPrefixFreeWithItsCountAndKraftSum)
{
    const TableCase cases[] = {
        // 0000 0000 xxx, 0000 0001 001 to 110 and 0000 0010 xxx are no codes.
        {"address increment", MPEG_AddressIncrementCodes(), 35, 2048 - 8 - 6 - 8, 11},
        {"I types", MPEG_MbTypeCodes(1), 2, 3, 2},             // 00 is no code
        {"P types", MPEG_MbTypeCodes(2), 7, 63, 6},            // 000000
        {"B types", MPEG_MbTypeCodes(3), 11, 63, 6},           // 000000
        {"D types", MPEG_MbTypeCodes(4), 1, 1, 1},             // 0
        {"coded block pattern", MPEG_CodedBlockPatternCodes(), 63, 510, 9},  // 00000000x
        // 0000 000x xxxx and 0000 0010 xxx are no codes.
        {"motion", MPEG_MotionCodes(), 33, 2048 - 16 - 8, 11},
        {"DC luminance", MPEG_DcSizeCodes(false), 9, 127, 7},   // 1111111
        {"DC chrominance", MPEG_DcSizeCodes(true), 9, 255, 8},  // 11111111
        // 111 run/level codes and the escape (and the end of block); only 0000 0000 0000 xxxx
        // is no code.
        {"dct_coeff_first", MPEG_CoefficientCodes(true), 112, 4095, 12},
        {"dct_coeff_next", MPEG_CoefficientCodes(false), 113, 4095, 12},
    };
    for (const TableCase& t : cases) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(t.codes.size(), t.count);
        for (const MpegCode& a : t.codes) {
            ASSERT_GT(std::strlen(a.bits), 0u);
            ASSERT_LE(int(std::strlen(a.bits)), 16);
            for (const MpegCode& b : t.codes) {
                if (&a == &b) continue;
                EXPECT_NE(std::strncmp(a.bits, b.bits, std::strlen(a.bits)), 0) << a.bits << " / " << b.bits;
            }
        }
        EXPECT_EQ(_Kraft(t.codes, 16), t.kraft << (16 - t.denominatorBits));
    }
}

TEST(MpegTables, ValuesCoverTheirRanges)
{
    std::set<int> increments, patterns, motions, runLevels;
    for (const MpegCode& c : MPEG_AddressIncrementCodes()) increments.insert(c.value);
    for (const MpegCode& c : MPEG_CodedBlockPatternCodes()) patterns.insert(c.value);
    for (const MpegCode& c : MPEG_MotionCodes()) motions.insert(c.value);
    for (const MpegCode& c : MPEG_CoefficientCodes(false)) runLevels.insert(c.value * 64 + c.level);
    EXPECT_EQ(increments.size(), 35u);
    EXPECT_EQ(*increments.begin(), 1);
    EXPECT_EQ(patterns.size(), 63u);
    EXPECT_EQ(*patterns.begin(), 1);
    EXPECT_EQ(*patterns.rbegin(), 63);
    EXPECT_EQ(motions.size(), 33u);
    EXPECT_EQ(*motions.begin(), -16);
    EXPECT_EQ(*motions.rbegin(), 16);
    EXPECT_EQ(runLevels.size(), 113u);  // no (run, level) pair twice
    // Each motion code but 0 is a magnitude code followed by its sign bit (1 negative).
    for (const MpegCode& c : MPEG_MotionCodes()) {
        if (c.value == 0) continue;
        const std::string bits = c.bits;
        const auto twin = std::find_if(MPEG_MotionCodes().begin(), MPEG_MotionCodes().end(),
                                       [&](const MpegCode& o) { return o.value == -c.value; });
        ASSERT_NE(twin, MPEG_MotionCodes().end());
        EXPECT_EQ(bits.substr(0, bits.size() - 1), std::string(twin->bits).substr(0, bits.size() - 1));
        EXPECT_EQ(bits.back(), c.value < 0 ? '1' : '0');
    }
}

TEST(MpegTables, ZigZagIsAPermutationAndLookupsMatchTheLists)
{
    std::set<int> positions(std::begin(MPEG_ZigZag), std::end(MPEG_ZigZag));
    EXPECT_EQ(positions.size(), 64u);
    EXPECT_EQ(MPEG_ZigZag[2], 8);
    EXPECT_EQ(MPEG_ZigZag[63], 63);
    EXPECT_EQ(MPEG_DefaultIntraMatrix[0], 8);
    EXPECT_EQ(MPEG_DefaultIntraMatrix[63], 83);

    MPEG_InitVlcTables();
    // Each coefficient code, looked up at the top of 16 bits, gives its run, level and length.
    for (const bool first : {true, false})
        for (const MpegCode& c : MPEG_CoefficientCodes(first)) {
            uint32_t v = 0;
            const size_t n = std::strlen(c.bits);
            for (size_t i = 0; i < n; ++i) v = (v << 1) | uint32_t(c.bits[i] == '1');
            const MpegCoefVlc& e = MPEG_CoefLookup(v << (16 - n), first);
            EXPECT_EQ(e.length, n) << c.bits;
            EXPECT_EQ(e.run, c.value) << c.bits;
            EXPECT_EQ(e.level, c.level) << c.bits;
        }
    EXPECT_EQ(MPEG_CoefLookup(0x0000, false).length, 0);
    EXPECT_EQ(MPEG_Vlc.addressIncrement[0].length, 0);
    EXPECT_EQ(MPEG_Vlc.mbTypeI[0].length, 0);
}

TEST(MpegTables, OneStepCoefficientLookupsMatchTheLists)
{
    MPEG_InitVlcTables();
    // Each code that fits with its sign gives its run + 1, length with the sign, twice its level
    // and the sign, whatever bits follow; the end of block and the escape are marked; longer
    // codes go on to the longer look-up.
    for (const bool first : {true, false}) {
        const MpegCoefFast* table = first ? MPEG_Vlc.fastFirst : MPEG_Vlc.fastNext;
        for (const MpegCode& c : MPEG_CoefficientCodes(first)) {
            uint32_t v = 0;
            const uint32_t n = uint32_t(std::strlen(c.bits));
            for (uint32_t i = 0; i < n; ++i) v = (v << 1) | uint32_t(c.bits[i] == '1');
            for (const uint32_t sign : {0u, 1u}) {
                if (n >= MPEG_COEF_FAST_BITS) {
                    EXPECT_EQ(table[v >> (n - MPEG_COEF_FAST_BITS)].step, MPEG_STEP_LONGER) << c.bits;
                    // The ten bits after its six leading zeros find it in the longer look-up.
                    const MpegCoefVlc& l = MPEG_Vlc.longer[(v << (16 - n)) & 1023];
                    EXPECT_EQ(l.length, n) << c.bits;
                    EXPECT_EQ(l.run, c.value) << c.bits;
                    EXPECT_EQ(l.level, c.level) << c.bits;
                    continue;
                }
                const uint32_t code = c.value == MPEG_RUN_END_OF_BLOCK || c.value == MPEG_RUN_ESCAPE ? v : (v << 1) | sign;
                const uint32_t bits = c.value == MPEG_RUN_END_OF_BLOCK || c.value == MPEG_RUN_ESCAPE ? n : n + 1;
                if (bits > MPEG_COEF_FAST_BITS) {
                    EXPECT_EQ(table[code >> (bits - MPEG_COEF_FAST_BITS)].step, MPEG_STEP_LONGER) << c.bits;
                    continue;
                }
                const uint32_t spare = MPEG_COEF_FAST_BITS - bits;
                for (const uint32_t tail : {0u, (1u << spare) - 1}) {
                    const MpegCoefFast& e = table[(code << spare) | tail];
                    if (c.value == MPEG_RUN_END_OF_BLOCK) {
                        EXPECT_EQ(e.step, MPEG_STEP_END_OF_BLOCK);
                    } else if (c.value == MPEG_RUN_ESCAPE) {
                        EXPECT_EQ(e.step, MPEG_STEP_ESCAPE);
                    } else {
                        EXPECT_EQ(e.step, c.value + 1) << c.bits;
                        EXPECT_EQ(e.length, bits) << c.bits;
                        EXPECT_EQ(e.twiceLevel, 2 * c.level) << c.bits;
                        EXPECT_EQ(e.negative, sign ? -1 : 0) << c.bits;
                    }
                }
            }
        }
        // All zeros is no code: the longer look-up finds none.
        EXPECT_EQ(table[0].step, MPEG_STEP_LONGER);
    }
}

}  // namespace

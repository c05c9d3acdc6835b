/*
 * Checks colour maps built in three ways, from levels per channel, from a grey ramp and from
 * explicit entry arrays, by comparing their entries and lookups with values worked out by hand or
 * by exhaustive search. Maps are made through a list of tag and value pairs in which arrays travel
 * as integers holding their addresses. Each created map passes into an owning pointer that
 * destroys it at the end of its scope. The lookup tests separate the cube's arithmetic answers
 * from the inverse table, whose cells must agree with a plain search over the entries.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "image/CMAP_ColorMap.h"

namespace {

// Lets a map be released even when a failed ASSERT leaves the test early.
struct MapDeleter {
    void operator()(ColorMap* m) const { CMAP_Destroy(m); }
};
using MapPtr = std::unique_ptr<ColorMap, MapDeleter>;

// The levels array is gone once this returns, so the map must not depend on it afterwards.
MapPtr MakeCube(uint32_t r, uint32_t g, uint32_t b, uint32_t greys) {
    const uint32_t levels[4] = {r, g, b, greys};
    const AttrPair pairs[] = {{CMAP_ATTR_LEVELS, reinterpret_cast<uintptr_t>(levels)}};
    ColorMap* map = nullptr;
    // EXPECT is used because ASSERT returns no value and so does not compile in a function that
    // must return one. After a failed create the test carries on with whatever pointer it has.
    EXPECT_EQ(CMAP_Create(&map, pairs, 1), 0);
    return MapPtr(map);
}

// The entry count is taken from r alone, so g and b must be at least as long.
MapPtr MakeFromEntries(const std::vector<uint8_t>& r, const std::vector<uint8_t>& g,
                       const std::vector<uint8_t>& b, uint32_t fast, uint32_t inverseBits = 5) {
    const uint8_t* arrays[3] = {r.data(), g.data(), b.data()};
    const AttrPair pairs[] = {{CMAP_ATTR_FAST, fast},
                              {CMAP_ATTR_ENTRY_COUNT, r.size()},
                              {CMAP_ATTR_INVERSE_BITS, inverseBits},
                              {CMAP_ATTR_ENTRIES, reinterpret_cast<uintptr_t>(arrays)}};
    ColorMap* map = nullptr;
    EXPECT_EQ(CMAP_Create(&map, pairs, 4), 0);
    return MapPtr(map);
}

// Nearest entry of the map to a colour by exhaustive search, lowest index on ties.
uint32_t BruteNearest(const ColorMap* map, int r, int g, int b) {
    uint32_t best = 0;
    // Starting at the largest value makes entry 0 win the first comparison; an empty map skips the
    // loop and answers 0.
    int64_t bestD = INT64_MAX;
    for (uint32_t i = 0; i < map->count; ++i) {
        const int dr = r - CMAP_EntryByte(map, 0, i), dg = g - CMAP_EntryByte(map, 1, i),
                  db = b - CMAP_EntryByte(map, 2, i);
        const int64_t d = int64_t{dr} * dr + int64_t{dg} * dg + int64_t{db} * db;
        // The strict comparison keeps the earlier entry when distances are equal, which is the tie
        // rule the inverse table is held to.
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

}  // namespace

TEST(ColorMap, DefaultCubeLayout) {
    MapPtr map = MakeCube(6, 6, 6, 30);
    ASSERT_EQ(CMAP_GetEntryCount(map.get()), 246u);
    // The greys follow the 6 * 6 * 6 = 216 colours, which makes 246 entries with the 30 greys.
    EXPECT_EQ(map->firstGrey, 216u);
    const uint8_t levels[6] = {0, 51, 102, 153, 204, 255};
    for (uint32_t r = 0; r < 6; ++r)
        for (uint32_t g = 0; g < 6; ++g)
            for (uint32_t b = 0; b < 6; ++b) {
                // Blue varies fastest and red slowest: r = 1, g = 2, b = 3 gives 36 + 12 + 3 = 51,
                // the colour (51, 102, 153).
                const uint32_t i = 36 * r + 6 * g + b;
                ASSERT_EQ(CMAP_EntryByte(map.get(), 0, i), levels[r]);
                ASSERT_EQ(CMAP_EntryByte(map.get(), 1, i), levels[g]);
                ASSERT_EQ(CMAP_EntryByte(map.get(), 2, i), levels[b]);
            }
    for (uint32_t k = 0; k < 30; ++k) {
        // The step 8 is 256 / 30 in whole numbers, so the ramp runs from 8 to 240 and holds
        // neither black nor white.
        for (uint32_t c = 0; c < 3; ++c) EXPECT_EQ(CMAP_EntryByte(map.get(), c, 216 + k), 8 * (k + 1));
    }
}

TEST(ColorMap, DefaultCubeLookups) {
    MapPtr map = MakeCube(6, 6, 6, 30);
    // Greys are placed by arithmetic, not by distance: (51, 51, 51) is exactly cube entry 43, yet
    // 216 + 51 * 30 / 256 = 221 is expected, whose grey is 48. Black and white stay at the cube's
    // corners, 0 and 215.
    struct Case {
        uint8_t r, g, b;
        uint32_t index;
    } cases[] = {{255, 255, 255, 215}, {0, 0, 0, 0},      {128, 128, 128, 231},
                 {255, 0, 0, 180},     {51, 51, 51, 221}, {51, 102, 153, 36 + 12 + 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(CMAP_NearestIndex(map.get(), c.r, c.g, c.b), c.index) << int(c.r);
        EXPECT_EQ(CMAP_FastIndex(map.get(), c.r, c.g, c.b), static_cast<int32_t>(c.index));
    }
    // The grey table: 216 + v * 30 / 256.
    for (uint32_t v = 1; v < 255; ++v) {
        // The ends 0 and 255 are left out because the formula would give 216 and 245, while the
        // cases above expect the cube's 0 and 215.
        EXPECT_EQ(CMAP_FastIndex(map.get(), v, v, v), static_cast<int32_t>(216 + v * 30 / 256));
    }
}

TEST(ColorMap, CubeEdgeShapes) {
    MapPtr one = MakeCube(1, 1, 1, 0);
    EXPECT_EQ(CMAP_GetEntryCount(one.get()), 1u);
    // With no greys firstGrey is expected to be 0, not the index just past the colours.
    EXPECT_EQ(one->firstGrey, 0u);
    EXPECT_EQ(CMAP_EntryByte(one.get(), 0, 0), 0);
    MapPtr single = MakeCube(6, 6, 6, 1);
    EXPECT_EQ(CMAP_GetEntryCount(single.get()), 217u);
    EXPECT_EQ(CMAP_EntryByte(single.get(), 0, 216), 0);  // 256 modulo 256
}

TEST(ColorMap, GreyRamp) {
    const uint32_t levels[4] = {256, 0, 0, 0};
    const AttrPair pairs[] = {{CMAP_ATTR_MODEL, CMAP_MODEL_GREY},
                              {CMAP_ATTR_CHANNELS, 1},
                              {CMAP_ATTR_LEVELS, reinterpret_cast<uintptr_t>(levels)}};
    ColorMap* raw = nullptr;
    ASSERT_EQ(CMAP_Create(&raw, pairs, 3), 0);
    MapPtr map(raw);
    EXPECT_EQ(CMAP_GetEntryCount(map.get()), 256u);
    EXPECT_EQ(CMAP_EntryByte(map.get(), 0, 200), 200);
    // The plain mean of the three channels would be 20; 18 shows that they are weighted unequally.
    EXPECT_EQ(CMAP_FastIndex(map.get(), 10, 20, 30), 18);  // luminance
    EXPECT_EQ(CMAP_NearestIndex(map.get(), 10, 20, 30), 0u);  // not an RGB map
}

TEST(ColorMap, Attributes) {
    MapPtr map = MakeCube(6, 6, 6, 30);
    // The 9s mark the slots, so that one the call leaves alone can be told from one it fills.
    uint32_t levels[4] = {9, 9, 9, 9};
    uint32_t cube = 0, fast = 0, model = 0, count = 0;
    AttrPair get[] = {{CMAP_ATTR_LEVELS, reinterpret_cast<uintptr_t>(levels)},
                      {CMAP_ATTR_CUBE, reinterpret_cast<uintptr_t>(&cube)},
                      {CMAP_ATTR_FAST, reinterpret_cast<uintptr_t>(&fast)},
                      {CMAP_ATTR_MODEL, reinterpret_cast<uintptr_t>(&model)},
                      {CMAP_ATTR_COUNT, reinterpret_cast<uintptr_t>(&count)},
                      {99, 0}};
    // The last pair carries 0 in place of an address, and the call must still succeed.
    EXPECT_EQ(CMAP_GetAttributes(map.get(), get, 6), 0);
    EXPECT_EQ(levels[0], 6u);
    EXPECT_EQ(levels[2], 6u);
    EXPECT_EQ(levels[3], 9u);  // the grey count is not written
    EXPECT_EQ(cube, 1u);
    EXPECT_EQ(fast, 1u);
    EXPECT_EQ(model, 3u);
    EXPECT_EQ(count, 246u);

    std::vector<uint8_t> remap(246), dev(246, 7);
    // A reversed order differs from the identity, so a remap that was never stored would show when
    // read back.
    for (size_t i = 0; i < remap.size(); ++i) remap[i] = static_cast<uint8_t>(245 - i);
    const uint8_t* devices[3] = {dev.data(), dev.data(), dev.data()};
    const AttrPair set[] = {{CMAP_ATTR_REMAP, reinterpret_cast<uintptr_t>(remap.data())},
                            {CMAP_ATTR_DEVICE, reinterpret_cast<uintptr_t>(devices)}};
    EXPECT_EQ(CMAP_SetAttributes(map.get(), set, 2), 0);
    EXPECT_TRUE(map->flags & CMAP_FLAG_REMAP);
    EXPECT_TRUE(map->flags & CMAP_FLAG_DEVICE);
    EXPECT_EQ(CMAP_DeviceByte(map.get(), 1, 100), 7);
    // No length goes with the address, so the caller must provide room for all 246 entries.
    std::vector<uint8_t> back(246);
    AttrPair getRemap[] = {{CMAP_ATTR_REMAP, reinterpret_cast<uintptr_t>(back.data())}};
    CMAP_GetAttributes(map.get(), getRemap, 1);
    EXPECT_EQ(back, remap);

    std::vector<uint8_t> r(246), g(246), b(246);
    uint8_t* out[3] = {r.data(), g.data(), b.data()};
    AttrPair getEntries[] = {{CMAP_ATTR_ENTRIES, reinterpret_cast<uintptr_t>(out)}};
    CMAP_GetAttributes(map.get(), getEntries, 1);
    // The entries must be unchanged by the remap and device colours set above: 180 = 5 * 36 is
    // still pure red, and 245, the last grey, is still 8 * 30 = 240.
    EXPECT_EQ(r[180], 255);
    EXPECT_EQ(g[180], 0);
    EXPECT_EQ(b[245], 240);
}

TEST(ColorMap, EntryArraysTurnCubeModeOff) {
    std::vector<uint8_t> r = {0, 255, 10}, g = {0, 255, 200}, b = {0, 255, 30};
    MapPtr map = MakeFromEntries(r, g, b, 0);
    EXPECT_FALSE(map->flags & CMAP_FLAG_CUBE);
    EXPECT_EQ(CMAP_GetEntryCount(map.get()), 3u);
    // The squared distance to entry 2 is 100 + 400 + 100 = 600, against 34400 to entry 0.
    EXPECT_EQ(CMAP_NearestIndex(map.get(), 20, 180, 40), 2u);
    EXPECT_EQ(CMAP_NearestIndex(map.get(), 250, 250, 250), 1u);
    // The fast lookup must answer even when the map was made with fast off.
    EXPECT_EQ(CMAP_FastIndex(map.get(), 1, 1, 1), 0);
    MapPtr fast = MakeFromEntries(r, g, b, 1);
    // Five bits per channel give 32 cells a side, 32768 in all.
    EXPECT_EQ(fast->inverse.size(), 32u * 32 * 32);
}

TEST(ColorMap, AnEmptyEntryListMakesAnEmptyMap) {
    // A file's colour table may hold no colours; its arrays are then given with a count of 0.
    const uint8_t none[1] = {0};
    const uint8_t* arrays[3] = {none, none, none};
    for (uint32_t fast : {0u, 1u}) {
        const AttrPair pairs[] = {{CMAP_ATTR_FAST, fast},
                                  {CMAP_ATTR_ENTRY_COUNT, 0},
                                  {CMAP_ATTR_ENTRIES, reinterpret_cast<uintptr_t>(arrays)}};
        ColorMap* made = nullptr;
        ASSERT_EQ(CMAP_Create(&made, pairs, 3), 0) << fast;
        MapPtr map(made);
        EXPECT_EQ(CMAP_GetEntryCount(map.get()), 0u);
        CMAP_NearestIndex(map.get(), 10, 20, 30);  // answers something, reads nothing
        CMAP_FastIndex(map.get(), 10, 20, 30);
    }
}

TEST(ColorMap, NearestTiesGoToTheFirstEntry) {
    std::vector<uint8_t> r = {100, 100, 0}, g = {0, 0, 0}, b = {0, 0, 0};
    MapPtr map = MakeFromEntries(r, g, b, 0);
    EXPECT_EQ(CMAP_NearestIndex(map.get(), 100, 0, 0), 0u);
    // All three entries lie 50 away in red, so the first must win.
    EXPECT_EQ(CMAP_NearestIndex(map.get(), 50, 0, 0), 0u);  // equally far from 0 and 2
}

// The inverse table answers, cell by cell, the entry nearest to the cell's centre.
TEST(ColorMap, InverseTableMatchesExhaustiveSearch) {
    struct Case {
        uint32_t bits;
        uint32_t seed;
        uint32_t count;
    } cases[] = {{5, 1, 16}, {4, 2, 200}, {5, 3, 256}, {3, 4, 7}, {5, 5, 2}};
    for (const Case& c : cases) {
        // Fixed seeds make a failing case repeatable, and the unsigned arithmetic wraps by
        // definition.
        uint32_t state = c.seed * 2654435761u;
        auto next = [&] {
            state = state * 1103515245u + 12345u;
            // The low bits of such a generator repeat after short periods, so higher ones are
            // taken.
            return static_cast<uint8_t>(state >> 16);
        };
        std::vector<uint8_t> r(c.count), g(c.count), b(c.count);
        for (uint32_t i = 0; i < c.count; ++i) {
            r[i] = next();
            g[i] = next();
            b[i] = next();
            if (i % 5 == 4) {  // duplicates test the lowest-index rule
                r[i] = r[i - 1];
                g[i] = g[i - 1];
                b[i] = b[i - 1];
            }
        }
        MapPtr map = MakeFromEntries(r, g, b, 1, c.bits);
        // With 5 bits the shift is 3 and half is 4: cell 2 covers 16 to 23 and its centre is taken
        // as 20.
        const uint32_t side = 1u << c.bits, shift = 8 - c.bits, half = (1u << shift) / 2;
        for (uint32_t cr = 0; cr < side; ++cr)
            for (uint32_t cg = 0; cg < side; ++cg)
                for (uint32_t cb = 0; cb < side; ++cb) {
                    const int red = (cr << shift) + half, green = (cg << shift) + half,
                              blue = (cb << shift) + half;
                    // The lookup is given the cell's lowest corner but must return the entry
                    // nearest to its centre, since a whole cell shares one answer.
                    ASSERT_EQ(CMAP_FastIndex(map.get(), cr << shift, cg << shift, cb << shift),
                              static_cast<int32_t>(BruteNearest(map.get(), red, green, blue)))
                        << "bits " << c.bits << " cell " << cr << "," << cg << "," << cb;
                }
    }
}

TEST(ColorMap, DefaultCubeInverseMatchesExhaustiveSearch) {
    // The default map's entries given as arrays, so that the inverse table is built for them.
    MapPtr cube = MakeCube(6, 6, 6, 30);
    std::vector<uint8_t> r(246), g(246), b(246);
    for (uint32_t i = 0; i < 246; ++i) {
        r[i] = CMAP_EntryByte(cube.get(), 0, i);
        g[i] = CMAP_EntryByte(cube.get(), 1, i);
        b[i] = CMAP_EntryByte(cube.get(), 2, i);
    }
    for (uint32_t bits : {4u, 5u}) {
        MapPtr map = MakeFromEntries(r, g, b, 1, bits);
        const uint32_t side = 1u << bits, shift = 8 - bits, half = (1u << shift) / 2;
        for (uint32_t cr = 0; cr < side; ++cr)
            for (uint32_t cg = 0; cg < side; ++cg)
                for (uint32_t cb = 0; cb < side; ++cb) {
                    // Reads the table directly, with red slowest: at side 32, cell (1, 2, 3) is at
                    // (32 + 2) * 32 + 3 = 1091.
                    ASSERT_EQ(map->inverse[(cr * side + cg) * side + cb],
                              BruteNearest(map.get(), (cr << shift) + half, (cg << shift) + half,
                                           (cb << shift) + half));
                }
    }
}

TEST(ColorMap, CopyAnswersLikeItsSource) {
    MapPtr map = MakeCube(6, 6, 6, 30);
    ColorMap* raw = nullptr;
    ASSERT_EQ(CMAP_Copy(map.get(), &raw), 0);
    // Source and copy are destroyed separately, so they must not share storage that either one
    // frees.
    MapPtr copy(raw);
    for (uint32_t v = 0; v < 256; v += 3) {
        // v and 255 - v are never equal, so these colours are never grey; the greys are covered by
        // the nearest lookup below.
        EXPECT_EQ(CMAP_FastIndex(copy.get(), v, 255 - v, v / 2),
                  CMAP_FastIndex(map.get(), v, 255 - v, v / 2));
        EXPECT_EQ(CMAP_NearestIndex(copy.get(), v, v, v), CMAP_NearestIndex(map.get(), v, v, v));
    }
    // A null map must be accepted here; MapPtr does not exercise this, as unique_ptr skips its
    // deleter for null.
    CMAP_Destroy(nullptr);
}

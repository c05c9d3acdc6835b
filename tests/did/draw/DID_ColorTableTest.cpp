// Colour and pattern tables: naming, lookup, merging, pattern equality and the colour models.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "did/draw/DID_ColorTable.h"
#include "did/draw/DID_Device.h"

namespace {

// Checks tables of named colours and named patterns, and the conversions between two colour
// models. A new colour goes to the front of its table, and a successful lookup swaps the found
// colour with the front one, so the order of calls decides what a later list or lookup sees.
// Tables own what is added to them: tests free only tables, lists and pattern images that were
// never added. A merge leaves its source usable and renames an entry whose name is taken by a
// different value.
class DidColorTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        table = DID_NewColorTable();
        ASSERT_NE(table, nullptr);
    }
    void TearDown() override { DID_FreeColorTable(table); }
    // A failed expectation does not end the test and null can come back, so check the result
    // before reading it. A null name lets the table make one.
    ColorEntry* Add(int r, int g, int b, const char* name)
    {
        ColorEntry* entry = nullptr;
        EXPECT_EQ(DID_AddColor(table, r, g, b, name, &entry), 1) << (name ? name : "(made)");
        return entry;
    }
    std::vector<std::string> Names(NameTable* t)
    {
        int count = 0;
        ColorEntry** list = DID_ListColorNames(t, &count);
        std::vector<std::string> names;
        for (int i = 0; list && list[i]; ++i) names.push_back(list[i]->name);
        // A null table is reported as -1 entries and an empty one as 0, both with a null list;
        // either way no names are expected.
        EXPECT_EQ(static_cast<int>(names.size()), count < 0 ? 0 : count);
        DID_Free(list, __FILE__, __LINE__);
        return names;
    }
    NameTable* table = nullptr;
};

TEST_F(DidColorTable, UnnamedColoursAreNamedByTheirComponents)
{
    ColorEntry* red = Add(255, 0, 0, nullptr);
    ASSERT_NE(red, nullptr);
    EXPECT_STREQ(red->name, "R255G0B0");
    ColorEntry* again = nullptr;
    // The made name R255G0B0 is already taken, so the second add is refused.
    EXPECT_EQ(DID_AddColor(table, 255, 0, 0, nullptr, &again), 0);
    EXPECT_EQ(DID_AddColor(table, 1, 2, 3, "x", nullptr), 0);
    EXPECT_EQ(DID_AddColor(nullptr, 1, 2, 3, "x", &again), 0);
}

TEST_F(DidColorTable, LookupByNameIsExactAndByValueFindsTheFrontOne)
{
    Add(10, 20, 30, "Blue");
    Add(1, 2, 3, "first");
    Add(1, 2, 3, "second");  // now the front entry
    ColorEntry* found = nullptr;
    EXPECT_EQ(DID_FindColorByName(table, "blue", &found), 0);
    ASSERT_EQ(DID_FindColorByName(table, "Blue", &found), 1);
    EXPECT_EQ(found->blue, 30);
    // "Blue" swapped with the front entry: Blue, first, second. Of the two equal colours
    // "first" is now nearer the front; it is found and swaps places with "Blue".
    ASSERT_EQ(DID_FindColorByRGB(table, 1, 2, 3, &found), 1);
    EXPECT_STREQ(found->name, "first");
    EXPECT_EQ(Names(table), (std::vector<std::string>{"first", "Blue", "second"}));
    EXPECT_EQ(DID_FindColorByRGB(table, 9, 9, 9, &found), 0);
}

TEST_F(DidColorTable, SetColorRGBChangesTheNamedEntry)
{
    ColorEntry* entry = Add(1, 1, 1, "ink");
    ASSERT_EQ(DID_SetColorRGB(table, entry, 7, 8, 9), 1);
    EXPECT_EQ(entry->green, 8);
    ColorEntry stranger{"nobody", 0, 0, 0};
    EXPECT_EQ(DID_SetColorRGB(table, &stranger, 1, 1, 1), 0);
}

TEST_F(DidColorTable, MergeRenamesClashesAndSkipsEqualColours)
{
    NameTable* source = DID_NewColorTable();
    ColorEntry* e = nullptr;
    ASSERT_EQ(DID_AddColor(source, 255, 0, 0, "red", &e), 1);
    ASSERT_EQ(DID_AddColor(source, 0, 0, 255, "blue", &e), 1);
    // Same name as in the source but 200 against 255, so the source's red comes in as red.0; blue
    // is equal and is skipped. The second merge again compares with the entry called red, not with
    // the equal red.0, and adds red.1. The table ends with red, blue, red.0 and red.1.
    Add(200, 0, 0, "red");
    Add(0, 0, 255, "blue");
    ASSERT_EQ(DID_MergeColorTables(table, source), 1);
    ColorEntry* found = nullptr;
    ASSERT_EQ(DID_FindColorByName(table, "red.0", &found), 1);
    EXPECT_EQ(found->red, 255);
    EXPECT_EQ(DID_FindColorByName(table, "blue.0", &found), 0);
    ASSERT_EQ(DID_MergeColorTables(table, source), 1);
    ASSERT_EQ(DID_FindColorByName(table, "red.1", &found), 1);
    EXPECT_EQ(found->red, 255);
    EXPECT_EQ(NTAB_Count(table), 4);
    EXPECT_EQ(DID_MergeColorTables(table, nullptr), 0);
    DID_FreeColorTable(source);
}

TEST_F(DidColorTable, ListIsInTableOrderWithANullSlot)
{
    Add(1, 0, 0, "a");
    Add(2, 0, 0, "b");
    Add(3, 0, 0, "c");
    int count = 0;
    ColorEntry** list = DID_ListColorNames(table, &count);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_STREQ(list[0]->name, "c");
    EXPECT_STREQ(list[2]->name, "a");
    EXPECT_EQ(list[3], nullptr);
    DID_Free(list, __FILE__, __LINE__);
    NameTable* empty = DID_NewColorTable();
    EXPECT_EQ(DID_ListColorNames(empty, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(DID_ListColorNames(nullptr, &count), nullptr);
    EXPECT_EQ(count, -1);
    DID_FreeColorTable(empty);
}

TEST(DidColorModels, HsvToRgb)
{
    // A failed call must still set the three results, to -1. Grey has no hue and takes -1 for it,
    // so saturation 0 with hue 0 is refused. 360 is accepted as 0, 400 is not. Half saturated
    // yellow, (60, 0.5, 1), has its lowest component at 1 * (1 - 0.5) = 0.5.
    const struct {
        float h, s, v;
        int answer;
        float r, g, b;
    } cases[] = {{0, 1, 1, 1, 1, 0, 0},   {120, 1, 1, 1, 0, 1, 0},        {360, 1, 1, 1, 1, 0, 0},
                 {240, 1, 1, 1, 0, 0, 1}, {0, 0, 0.5f, 0, -1, -1, -1},    {-1, 0, 0.5f, 1, 0.5f, 0.5f, 0.5f},
                 {60, 0.5f, 1, 1, 1, 1, 0.5f}, {400, 1, 1, 0, -1, -1, -1}};
    for (const auto& c : cases) {
        float r, g, b;
        EXPECT_EQ(DID_HsvToRgb(&r, &g, &b, c.h, c.s, c.v), c.answer) << c.h;
        EXPECT_NEAR(r, c.r, 1e-6f) << c.h;
        EXPECT_NEAR(g, c.g, 1e-6f) << c.h;
        EXPECT_NEAR(b, c.b, 1e-6f) << c.h;
    }
}

TEST(DidColorModels, RgbToHsv)
{
    // For (1, 0, 0.5) red is the largest and the spread is 1, so the hue is 60 * (0 - 0.5) = -30,
    // brought into range as 330. Equal components have no hue, given as -1; for black the
    // saturation is 0 and not a division by zero.
    const struct {
        float r, g, b, h, s, v;
    } cases[] = {{0, 0, 1, 240, 1, 1}, {0.5f, 0.5f, 0.5f, -1, 0, 0.5f}, {1, 0, 0, 0, 1, 1},
                 {1, 0, 0.5f, 330, 1, 1}, {0, 0, 0, -1, 0, 0}};
    for (const auto& c : cases) {
        float h, s, v;
        EXPECT_EQ(DID_RgbToHsv(&h, &s, &v, c.r, c.g, c.b), 1);
        EXPECT_NEAR(h, c.h, 1e-4f);
        EXPECT_NEAR(s, c.s, 1e-6f);
        EXPECT_NEAR(v, c.v, 1e-6f);
    }
}

// ---- pattern tables ----

// An 8-bit grey pattern image whose cells are value(x, y).
RasterImage* NewPatternImage(uint32_t w, uint32_t h, int (*value)(uint32_t, uint32_t))
{
    RasterImage* image = nullptr;
    const AttrPair pairs[1] = {{IMG_ATTR_ALLOCATE, 1}};
    EXPECT_EQ(IMG_Create(&image, &IMG_FormatGrey, w, h, pairs, 1), 0);
    // Rows are a stride apart, which can be more than w.
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) IMG_GetData(image)[IMG_GetStride(image) * y + x] = value(x, y);
    return image;
}

int Checker(uint32_t x, uint32_t y) { return (x + y) % 2; }
int Stripes(uint32_t x, uint32_t) { return x % 3; }

TEST(DidPatternTable, AddFindByNameAndByImage)
{
    NameTable* table = DID_NewPatternTable();
    PatternImage big{32, 32, NewPatternImage(32, 32, Checker)};
    PatternEntry* entry = nullptr;
    // The null name makes the table invent one with a fixed start, which the next check tests as a
    // prefix.
    ASSERT_EQ(DID_AddPattern(table, &big, nullptr, &entry), 1);
    EXPECT_EQ(std::string(entry->name).rfind("Pattern--0x", 0), 0u);
    EXPECT_EQ(entry->image, big.image);  // taken over, not copied

    // The checker repeats every 2 cells, so this 16 x 16 image equals the top left quarter of the
    // 32 x 32 one and finds it. The match works in that direction only, as the probe further down
    // shows.
    PatternImage quarter{16, 16, NewPatternImage(16, 16, Checker)};
    PatternEntry* found = nullptr;
    ASSERT_EQ(DID_FindPatternByImage(table, &quarter, &found), 1);
    EXPECT_EQ(found, entry);
    PatternImage stripes{16, 16, NewPatternImage(16, 16, Stripes)};
    EXPECT_EQ(DID_FindPatternByImage(table, &stripes, &found), 0);
    EXPECT_EQ(DID_FindPatternByName(table, entry->name, &found), 1);

    // A 32 x 32 probe does not find a 16 x 16 table pattern.
    NameTable* small = DID_NewPatternTable();
    ASSERT_EQ(DID_AddPattern(small, &quarter, "q", &found), 1);
    PatternImage probe{32, 32, NewPatternImage(32, 32, Checker)};
    EXPECT_EQ(DID_FindPatternByImage(small, &probe, &found), 0);

    // probe and stripes were never added, so they are freed here; big and quarter belong to the
    // tables.
    DID_FreePatternImage(&probe, 0);
    DID_FreePatternImage(&stripes, 0);
    EXPECT_EQ(DID_FreePatternTable(small), 1);
    EXPECT_EQ(DID_FreePatternTable(table), 1);
}

TEST(DidPatternTable, MergeCopiesAndRenames)
{
    NameTable* destination = DID_NewPatternTable();
    NameTable* source = DID_NewPatternTable();
    PatternEntry* e = nullptr;
    PatternImage a{8, 8, NewPatternImage(8, 8, Checker)};
    PatternImage b{8, 8, NewPatternImage(8, 8, Stripes)};
    PatternImage c{8, 8, NewPatternImage(8, 8, Checker)};
    ASSERT_EQ(DID_AddPattern(destination, &a, "hatch", &e), 1);
    ASSERT_EQ(DID_AddPattern(source, &b, "hatch", &e), 1);
    ASSERT_EQ(DID_AddPattern(source, &c, "dots", &e), 1);
    ASSERT_EQ(DID_MergePatternTables(destination, source), 1);
    PatternEntry* found = nullptr;
    ASSERT_EQ(DID_FindPatternByName(destination, "hatch.0", &found), 1);
    EXPECT_NE(found->image, b.image);  // a copy
    ASSERT_EQ(DID_FindPatternByName(destination, "dots", &found), 1);
    EXPECT_EQ(NTAB_Count(destination), 3);
    // Merging again skips the equal "dots"; "hatch" still differs and becomes hatch.1.
    ASSERT_EQ(DID_MergePatternTables(destination, source), 1);
    EXPECT_EQ(NTAB_Count(destination), 4);
    // The copies in the destination must outlive the source, which goes first.
    DID_FreePatternTable(source);
    DID_FreePatternTable(destination);
}

TEST(DidPatternTable, EntryWithForeignPixelsFreesThemOnce)
{
    NameTable* table = DID_NewPatternTable();
    uint8_t* pixels = static_cast<uint8_t*>(DID_Alloc(64, __FILE__, __LINE__));
    RasterImage* image = nullptr;
    // Eight bytes a row already meet the alignment of 8, so 8 rows fit the 64 bytes exactly. The
    // test frees neither pixels nor image: both go with the table.
    const AttrPair pairs[2] = {{IMG_ATTR_DATA, reinterpret_cast<uintptr_t>(pixels)}, {IMG_ATTR_ALIGNMENT, 8}};
    ASSERT_EQ(IMG_Create(&image, &IMG_FormatGrey, 8, 8, pairs, 2), 0);
    PatternImage pattern{8, 8, image};
    PatternEntry* e = nullptr;
    ASSERT_EQ(DID_AddPattern(table, &pattern, "mine", &e), 1);
    EXPECT_EQ(DID_FreePatternTable(table), 1);  // the sanitizer build checks the single release
}

}  // namespace

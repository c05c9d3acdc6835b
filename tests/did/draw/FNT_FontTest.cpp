// Stroke fonts: the ".pdt" reader on small files written here, the built-in font and the table of
// known fonts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "did/draw/FNT_Font.h"
#include "platform/kernel/KRN_System.h"
#include "FNT_TestFile.h"

namespace {

using namespace fnt_test;

using FontLoad = FontFolder;

// Copies a cell's strokes into nested vectors of x, y pairs, so that EXPECT_EQ can compare a glyph
// with a literal. The comparison is exact, which works because the coordinates used (whole numbers
// and halves) have exact float values.
std::vector<std::vector<std::pair<float, float>>> Strokes(const FontCell& cell) {
    std::vector<std::vector<std::pair<float, float>>> out;
    for (const auto& line : cell.polylines) {
        out.emplace_back();
        for (const auto& p : line) out.back().emplace_back(p.x, p.y);
    }
    return out;
}

TEST_F(FontLoad, ReadsHeaderCellsAndStrokes) {
    PdtFile pdt;
    pdt.pod = "  TEST\t";
    pdt.cells[65][0] = 0.8f; pdt.cells[65][4] = 0.9f;
    // A square in one stroke, a pen lift (negative x) and a second stroke whose coordinates are
    // stored negative (-v - 1), with a repeated point that must be dropped.
    pdt.glyph(65, {{0, 0}, {1, 0}, {1, 1}, {1, 1}, {-1, -3}, {2, -3}, {2, -3}, {4, 0}});
    pdt.glyph(66, {{0.5f, 0.5f}});
    pdt.write(dir / "a.pdt");

    // Allocated with new because FNT_FreeFont(font, 1) at the end releases the record as well;
    // tests with a record on the stack pass 0.
    FontRecord* font = new FontRecord{};
    ASSERT_EQ(FNT_Load("a.pdt", nullptr, font, 1), FNT_OK);
    EXPECT_STREQ(font->pod, "TEST");
    EXPECT_STREQ(font->pfont, "test");
    EXPECT_STREQ(font->sfont, "FONT17");
    EXPECT_EQ(font->design, 2);
    // The stored spacing is scaled on reading: 3 / 2 - 0.05 = 1.45, with the design value 2 as the
    // divisor.
    EXPECT_FLOAT_EQ(font->lineSpacing, 3.0f / 2 - 0.05f);
    EXPECT_FLOAT_EQ(font->slant[1], 0.5f);
    EXPECT_EQ(font->fontNumber, 17);
    EXPECT_EQ(font->outline, 1);
    EXPECT_FLOAT_EQ(font->sizeFactor, 0.282f);
    EXPECT_FLOAT_EQ(font->cells[65].width, 0.8f);
    EXPECT_FLOAT_EQ(font->cells[65].advance, 0.9f);
    using S = std::vector<std::vector<std::pair<float, float>>>;
    // The second (1, 1) repeats and is dropped. (-1, -3) has a negative x, so it starts a new
    // stroke, at (1 - 1, 3 - 1) = (0, 2). (2, -3) gives (2, 2), its repeat is dropped, and (4, 0)
    // ends the stroke. A negative y alone does not lift the pen.
    EXPECT_EQ(Strokes(font->cells[65]), (S{{{0, 0}, {1, 0}, {1, 1}}, {{0, 2}, {2, 2}, {4, 0}}}));
    EXPECT_EQ(font->cells[65].pointCounts, (std::vector<int>{3, 3}));
    EXPECT_EQ(Strokes(font->cells[66]), (S{{{0.5f, 0.5f}}}));
    EXPECT_TRUE(font->cells[67].polylines.empty());
    EXPECT_EQ(FNT_FreeFont(font, 1), FNT_OK);
}

TEST_F(FontLoad, VersionOtherThanZeroUsesTheLongIndexTable) {
    PdtFile pdt;
    // With version 0 the index table has 258 / 2 = 129 entries, enough for characters 0 to 127.
    // Glyphs at 200 and 201 can be found just through the longer table that another version
    // selects.
    pdt.version = 3;
    pdt.glyph(200, {{0, 0}, {0, 1}});
    pdt.glyph(201, {{1, 1}});
    pdt.write(dir / "v3.pdt");
    FontRecord font{};
    ASSERT_EQ(FNT_Load("v3.pdt", nullptr, &font, 1), FNT_OK);
    EXPECT_EQ(font.cells[200].pointCounts, (std::vector<int>{2}));
    EXPECT_EQ(font.cells[201].pointCounts, (std::vector<int>{1}));
    FNT_FreeFont(&font, 0);
}

TEST_F(FontLoad, VersionZeroWithFontCountSkipsItsExtraTable) {
    PdtFile pdt;
    // A count of 2 puts 128 extra bytes ahead of the vectors, which then start at 6658 instead of
    // 6272 + 258 = 6530. Without the skip, character 70 would be built from the wrong bytes.
    pdt.nofnt = 2;
    pdt.glyph(70, {{0, 0}, {2, 2}});
    pdt.glyph(71, {{0, 0}});
    pdt.write(dir / "n2.pdt");
    FontRecord font{};
    ASSERT_EQ(FNT_Load("n2.pdt", nullptr, &font, 0), FNT_OK);
    EXPECT_EQ(font.cells[70].pointCounts, (std::vector<int>{2}));
    FNT_FreeFont(&font, 0);
}

// Later digits do not count: "F9X12" gives 9, not 12 or 912. A name without digits, "ABC", gives
// 2. The number in turn decides the outline flag and the size factor of a loaded file.
TEST(FontNumber, FollowsTheFirstRunOfDigits) {
    struct Case { const char* sfont; int number; int outline; float factor; } cases[] = {
        {"FONT25", 25, 1, 0.280f}, {"ABC", 2, 0, 0.333f}, {"FONT41", 41, 1, 0.0f},
        {"F9X12", 9, 0, 0.190f}, {"FONT16", 16, 0, 0.281f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sfont);
        EXPECT_EQ(FNT_FontNumber(c.sfont), c.number);
    }
    // The outline flag and the size factor come with the number when a file is read.
    fs::path dir = fs::temp_directory_path() / ("fnt-number-" + std::to_string(KRN_GetPid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sfont);
        PdtFile pdt;
        pdt.sfont = c.sfont;
        pdt.write(dir / "n.pdt");
        FontRecord font{};
        ASSERT_EQ(FNT_Load((dir / "n.pdt").c_str(), nullptr, &font, 0), FNT_OK);
        EXPECT_EQ(font.fontNumber, c.number);
        EXPECT_EQ(font.outline, c.outline);
        EXPECT_FLOAT_EQ(font.sizeFactor, c.factor);
    }
    fs::remove_all(dir);
}

// Every truncation point gives its own message, and the record is left without glyphs.
TEST_F(FontLoad, TruncatedFilesAreRefusedWithTheirMessage) {
    PdtFile pdt;
    pdt.glyph(65, {{0, 0}, {1, 1}, {2, 0}});
    pdt.glyph(66, {});
    // The cuts follow the layout: a header up to byte 122, 256 cells of 20 bytes from 1152, the
    // index table at 6272 and vectors of 8 bytes from 6530. So 6000 leaves 4848 bytes of cells,
    // which is 242 cells and two numbers, and the third number, "left", fails. A cut at 6530 + 8 +
    // 2 ends within the x of vector 1, reported as 1,0; four bytes further it ends within the y,
    // reported as 1,1.
    struct Case { size_t cut; const char* message; } cases[] = {
        {10, "[FNT_Load] Can't read font header \"pod\"\n"},
        {40, "[FNT_Load] can't read font header \"pfont\"\n"},
        {70, "[FNT_Load] Can't read font header \"sfont\"\n"},
        {97, "[FNT_Load] Can't read font header \"design\"\n"},
        {100, "[FNT_Load] Can't read font header \"linesp\"\n"},
        {104, "[FNT_Load] Can't read font header \"stretch 0\"\n"},
        {108, "[FNT_Load] Can't read font header \"stretch 1\"\n"},
        {112, "[FNT_Load] Can't read font header \"slant 0\"\n"},
        {116, "[FNT_Load] Can't read font header \"slant 1\"\n"},
        {119, "[FNT_Load] Can't read font header \"font version\"\n"},
        {121, "[FNT_Load] Can't read font header \"nofnt\"\n"},
        {122, "[FNT_Load] Can't seek to character cell offset 1152\n"},
        {1152 + 20 * 3 + 13, "[FNT_Load] Can't read character data 3 \"top\"\n"},
        {6000, "[FNT_Load] Can't read character data 242 \"left\"\n"},
        {6272 + 100, "[FNT_Load] Can't read vector indexes!\n"},
        {6272 + 258 + 8 + 2, "[FNT_Load] Can't read vector data 1,0\n"},
        {6272 + 258 + 8 + 6, "[FNT_Load] Can't read vector data 1,1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        pdt.write(dir / "cut.pdt", c.cut);
        FontRecord font{};
        testing::internal::CaptureStderr();
        EXPECT_EQ(FNT_Load("cut.pdt", nullptr, &font, 1), FNT_FAILED);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        for (const FontCell& cell : font.cells) EXPECT_TRUE(cell.polylines.empty());
        // Quiet when not verbose.
        testing::internal::CaptureStderr();
        EXPECT_EQ(FNT_Load("cut.pdt", nullptr, &font, 0), FNT_FAILED);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST_F(FontLoad, NumbersThatAreNotFiniteAreRefusedWithTheirMessage) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        void (*damage)(PdtFile&, float);
        float value;
        const char* message;
    } cases[] = {
        {[](PdtFile& p, float v) { p.lineSpacing = v; }, inf, "[FNT_Load] Can't read font header \"linesp\"\n"},
        {[](PdtFile& p, float v) { p.slant[1] = v; }, nan, "[FNT_Load] Can't read font header \"slant 1\"\n"},
        {[](PdtFile& p, float v) { p.cells[66][4] = v; }, -inf, "[FNT_Load] Can't read character data 66 \"advance width\"\n"},
        {[](PdtFile& p, float v) { p.vectors[1].second = v; }, nan, "[FNT_Load] Can't read vector data 1,1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        PdtFile pdt;
        pdt.glyph(65, {{0, 0}, {1, 1}, {2, 0}});
        // Has to come after glyph(), which supplies the vectors[1] that the last case overwrites.
        c.damage(pdt, c.value);
        pdt.write(dir / "odd.pdt");
        FontRecord font{};
        testing::internal::CaptureStderr();
        EXPECT_EQ(FNT_Load("odd.pdt", nullptr, &font, 1), FNT_FAILED);
        // A number that is not finite gets the same message as one that is cut off:
        // vectors[1].second is the y of vector 1, hence 1,1.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        for (const FontCell& cell : font.cells) EXPECT_TRUE(cell.polylines.empty());
    }
}

// A table that names more vectors than the file holds, or runs backwards, does not describe the
// file: refused before anything is built from it.
TEST_F(FontLoad, IndexTableThatDoesNotFitIsRefused) {
    PdtFile big;
    big.glyph(65, {{0, 0}, {1, 1}});
    // The last entry is the total number of vectors. The file holds two, 0 and 1, so the first one
    // missing is vector 2 and the message says 2,0.
    big.index[128] = 60000;
    big.write(dir / "big.pdt");
    FontRecord font{};
    testing::internal::CaptureStderr();
    EXPECT_EQ(FNT_Load("big.pdt", nullptr, &font, 1), FNT_FAILED);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[FNT_Load] Can't read vector data 2,0\n");

    // The extra table of a version 0 file with a font count must be there too.
    PdtFile extra;
    extra.nofnt = 2;
    // Cut at 6272 + 64 + 258 = 6594, short of offset 6658 where the vectors would start, so the
    // seek is refused.
    extra.write(dir / "extra.pdt", 6272 + 2 * 32 + 258);
    testing::internal::CaptureStderr();
    EXPECT_EQ(FNT_Load("extra.pdt", nullptr, &font, 1), FNT_FAILED);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[FNT_Load] Can't seek to character vector offset 6658\n");

    PdtFile back;
    back.glyph(65, {{0, 0}, {1, 1}, {2, 2}});
    back.index[65] = 2;   // character 65 would run from vector 2 back to vector 1
    back.index[66] = 1;
    back.write(dir / "back.pdt");
    testing::internal::CaptureStderr();
    EXPECT_EQ(FNT_Load("back.pdt", nullptr, &font, 1), FNT_FAILED);
    // The table is complete, but its entries must not decrease; a falling pair is reported like a
    // table that cannot be read.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[FNT_Load] Can't read vector indexes!\n");

    PdtFile zero;
    // The line spacing is divided by the design value, so zero cannot be accepted.
    zero.design = 0;
    zero.write(dir / "zero.pdt");
    EXPECT_EQ(FNT_Load("zero.pdt", nullptr, &font, 0), FNT_FAILED);
}

TEST_F(FontLoad, TheLastCharacterEndsAtTheVectorsRead) {
    PdtFile pdt;
    // A character's vectors run from its own table entry up to the next one. Entry 128 is 2 here,
    // which is both the end of character 127 and the total to read, so (5, 5) and (6, 6) are left
    // out and cell 128 stays empty.
    pdt.glyph(127, {{0, 0}, {1, 0}});
    pdt.glyph(128, {{5, 5}, {6, 6}});   // past the count the table's last entry gives
    pdt.write(dir / "last.pdt");
    FontRecord font{};
    ASSERT_EQ(FNT_Load("last.pdt", nullptr, &font, 0), FNT_OK);
    EXPECT_EQ(font.cells[127].pointCounts, (std::vector<int>{2}));
    EXPECT_TRUE(font.cells[128].polylines.empty());
    FNT_FreeFont(&font, 0);
}

TEST_F(FontLoad, MissingFileMessageNamesTheFont) {
    FontRecord font{};
    testing::internal::CaptureStderr();
    // The second argument serves the message: with null, the bracketed name is left out.
    EXPECT_EQ(FNT_Load("none.pdt", "Century", &font, 1), FNT_FAILED);
    EXPECT_EQ(FNT_Load("none.pdt", nullptr, &font, 1), FNT_FAILED);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[FNT_Load] Can't open font file \"none.pdt\" (\"Century\")\n"
              "[FNT_Load] Can't open font file \"none.pdt\"\n");
    EXPECT_EQ(FNT_Load(nullptr, nullptr, &font, 1), FNT_FAILED);
    EXPECT_EQ(FNT_Load("none.pdt", nullptr, nullptr, 1), FNT_FAILED);
}

// Damaged files: flipped bytes in the header, the cells, the index table and the vectors, and
// every truncation length around the table, either load or are refused; never a read past the
// file or the loader's buffers (the sanitizer build checks).
TEST_F(FontLoad, DamagedFilesLoadOrAreRefusedCleanly) {
    PdtFile pdt;
    pdt.glyph(65, {{0, 0}, {1, 1}, {-1, -3}, {2, 0}});
    pdt.glyph(66, {{0.5f, 0.5f}, {0.25f, 0.75f}});
    pdt.glyph(120, {{0, 0}, {3, 3}});
    const std::vector<unsigned char> good = pdt.bytes();
    // A fixed seed makes the 300 rounds repeat exactly, so a failing one can be reproduced. The
    // low 8 bits are dropped because they repeat after few steps in this kind of generator.
    uint32_t seed = 12345;
    auto next = [&seed] { seed = seed * 1103515245u + 12345u; return seed >> 8; };
    for (int round = 0; round < 300; ++round) {
        std::vector<unsigned char> bad = good;
        const int flips = 1 + int(next() % 4);
        for (int k = 0; k < flips; ++k) {
            // Aim at the parts that size the reading: header counts, index table, vectors.
            static const size_t areas[][2] = {{96, 122}, {6272, 6272 + 258}, {6530, 0}};
            const auto& area = areas[next() % 3];
            // A 0 as end stands for the end of the data. The vectors start at 6530 and bad still
            // has its full length here, so end - area[0] is not zero; shortening the data before
            // the flips could break that.
            const size_t end = area[1] ? area[1] : bad.size();
            bad[area[0] + next() % (end - area[0])] = static_cast<unsigned char>(next());
        }
        // Every third round also shortens the file, to no less than 6200 bytes. That is 72 before
        // the index table, so a cut may fall in the last cells, the table or the vectors.
        if (round % 3 == 0) bad.resize(6200 + next() % (bad.size() - 6200));
        FILE* f = std::fopen((dir / "bad.pdt").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bad.data(), 1, bad.size(), f);
        std::fclose(f);
        FontRecord* font = new FontRecord{};
        const int answer = FNT_Load("bad.pdt", nullptr, font, 0);
        // Either answer is right, since a changed byte may still give a valid file; what matters
        // is that a refusal leaves no glyphs.
        EXPECT_TRUE(answer == FNT_OK || answer == FNT_FAILED);
        if (answer == FNT_FAILED) {
            for (const FontCell& cell : font->cells) ASSERT_TRUE(cell.polylines.empty());
        }
        FNT_FreeFont(font, 1);
    }
}

TEST(BuiltinFont, HasTheScreenFontsMetrics) {
    const FontRecord* font = FNT_BuiltinFont();
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->pod, "SCREEN");
    EXPECT_STREQ(font->pfont, "swiss");
    EXPECT_STREQ(font->sfont, "FONT25");
    EXPECT_EQ(font->design, 1);
    EXPECT_FLOAT_EQ(font->sizeFactor, 0.28f);
    EXPECT_FLOAT_EQ(font->lineSpacing, 1.55f);
    EXPECT_EQ(font->fontNumber, 25);
    // A file whose number is 25 gets the outline flag 1, as the FontNumber test checks; the
    // built-in font differs although it has the same number.
    EXPECT_EQ(font->outline, 0);   // single strokes, drawn as lines

    // The codes with glyphs, exactly.
    std::vector<int> expected = {0, 1};
    for (int c = 33; c <= 122; ++c) expected.push_back(c);
    for (int c : {126, 127, 128, 129, 161, 163, 164, 167, 168, 176, 177}) expected.push_back(c);
    for (int c = 191; c <= 203; ++c) expected.push_back(c);
    for (int c : {205, 206, 207, 209, 211, 212, 213, 214, 216, 217, 218, 219, 220}) expected.push_back(c);
    for (int c = 223; c <= 235; ++c) expected.push_back(c);
    for (int c : {237, 238, 239, 241, 243, 244, 245, 246, 248, 249, 250, 251, 252}) expected.push_back(c);
    std::vector<int> drawn;
    for (int c = 0; c < 256; ++c) {
        const FontCell& cell = font->cells[c];
        ASSERT_EQ(cell.polylines.size(), cell.pointCounts.size());
        if (!cell.polylines.empty()) drawn.push_back(c);
        for (size_t k = 0; k < cell.polylines.size(); ++k) {
            EXPECT_EQ(int(cell.polylines[k].size()), cell.pointCounts[k]);
            for (const FontPoint& p : cell.polylines[k]) {
                // Points lie in the ink box the cell describes.
                EXPECT_GE(p.x, -1e-4f); EXPECT_LE(p.x, cell.width + 1e-4f);
                EXPECT_GE(p.y, -1e-4f); EXPECT_LE(p.y, cell.height + 1e-4f);
            }
        }
    }
    // Checks the list above before it is used: 2 + 90 + 11 + 4 * 13 = 155.
    EXPECT_EQ(expected.size(), 155u);
    EXPECT_EQ(drawn, expected);

    // A cell without a glyph, and the cap height of "T" that text layout measures with.
    const FontCell& space = font->cells[32];
    EXPECT_FLOAT_EQ(space.width, 0.5f); EXPECT_FLOAT_EQ(space.height, 1.0f);
    EXPECT_FLOAT_EQ(space.left, 0.0f); EXPECT_FLOAT_EQ(space.top, 0.0f);
    EXPECT_FLOAT_EQ(space.advance, 0.5f);
    EXPECT_FLOAT_EQ(font->cells[uint8_t('T')].height, 1.0f);
    EXPECT_FLOAT_EQ(font->cells[uint8_t('T')].top, 1.0f);
    const FontCell& a = font->cells[uint8_t('A')];
    EXPECT_NEAR(a.width, 0.8956f, 0.15f);
    EXPECT_NEAR(a.advance, 0.88595f, 0.05f);
    EXPECT_FLOAT_EQ(a.top, 1.0f);
    // Descenders reach below the baseline; accents above the capitals.
    EXPECT_LT(font->cells[uint8_t('g')].top, font->cells[uint8_t('g')].height);
    EXPECT_GT(font->cells[0xC9].top, 1.1f);
    // Freeing the built-in font changes nothing.
    EXPECT_EQ(FNT_FreeFont(FNT_BuiltinFont(), 1), FNT_OK);
    EXPECT_FALSE(FNT_BuiltinFont()->cells[uint8_t('A')].polylines.empty());
}

TEST(FontTable, FindsRowsIgnoringCase) {
    int rows = 0;
    // A row with a null identifier ends the table, and a caller's own table needs such a row too.
    for (const FontTableRow* row = FNT_FontTable; row->identifier; ++row) ++rows;
    EXPECT_EQ(rows, 22);
    const FontTableRow* swiss = FNT_FindByIdentifier(nullptr, "swiss");
    ASSERT_NE(swiss, nullptr);
    EXPECT_STREQ(swiss->fileBase, "font25");
    EXPECT_EQ(swiss->fontNumber, 25);
    const FontTableRow* futura = FNT_FindByDisplayName(nullptr, "FUTURA BOLD");
    ASSERT_NE(futura, nullptr);
    EXPECT_STREQ(futura->identifier, "GEOMETRIC_FUTURA_MEDIUM");
    EXPECT_EQ(futura->fontNumber, 41);
    // The two searches look in different columns: "SWISS_BOLD" is written like an identifier and
    // "Swiss Bold" like a display name, so each fails in the other search.
    EXPECT_EQ(FNT_FindByDisplayName(nullptr, "SWISS_BOLD"), nullptr);
    EXPECT_EQ(FNT_FindByIdentifier(nullptr, "Swiss Bold"), nullptr);
    EXPECT_EQ(FNT_FindByIdentifier(nullptr, nullptr), nullptr);
    const FontTableRow own[] = {{"f1", "ONE", "One", 1}, {nullptr, nullptr, nullptr, 0}};
    EXPECT_EQ(FNT_FindByIdentifier(own, "one"), &own[0]);
    // A table passed in replaces the known fonts rather than adding to them, so "SWISS" is not
    // found here.
    EXPECT_EQ(FNT_FindByIdentifier(own, "SWISS"), nullptr);
}

}  // namespace

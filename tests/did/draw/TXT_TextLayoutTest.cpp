// Text layout and drawing: the text matrix, start points by alignment, widths and boxes, line
// stacking, extents and the drawing through the driver's slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "DID_FakeDriver.h"
#include "did/draw/DID_Device.h"
#include "did/draw/DID_Draw.h"
#include "did/draw/DID_TextLayout.h"
#include "did/draw/DID_Transform.h"
#include "foundation/ERR_Error.h"

namespace {

// A font of known metrics: "T" has cap height 0.7, "A" and "B" have distinct advances, widths and
// left offsets, and "A" has one stroke so that extents can be checked.
struct TestFont {
    FontRecord font{};
    FontEntry entry{};
    TestFont() {
        // By default a cell's advance equals its width, it has no left offset and no strokes. Such
        // a character moves the pen by 0.5 but adds no point to an extent.
        for (FontCell& cell : font.cells) {
            cell.width = 0.5f; cell.height = 1.0f; cell.left = 0.0f; cell.top = 0.0f; cell.advance = 0.5f;
        }
        font.lineSpacing = 1.0f;
        font.sizeFactor = 0.25f;
        // The alignment cases take their cap height from this cell: half of it is the 0.35 and all
        // of it the 0.7 in their vertical shifts.
        font.cells[uint8_t('T')].height = 0.7f;
        FontCell& a = font.cells[uint8_t('A')];
        // Top equals height, so the strokes are not lowered, and the one polyline spans exactly
        // the cell's width and height. The expected boxes can therefore be read off these numbers.
        a.width = 0.8f; a.advance = 1.0f; a.left = 0.1f; a.height = 1.0f; a.top = 1.0f;
        a.polylines = {{{0, 0}, {0.8f, 1.0f}}};
        a.pointCounts = {2};
        FontCell& b = font.cells[uint8_t('B')];
        b.width = 0.6f; b.advance = 0.9f; b.left = 0.05f;
        font.cells[uint8_t('_')].advance = 0.5f; font.cells[uint8_t('_')].width = 0.5f;
        // The entry points into this same object, so a copied TestFont would still lead to the
        // font of the one it was copied from. The tests use each one in place.
        entry.font = &font;
        entry.keyName = "test";
    }
};

// Builds an upright text at (10, 20) whose alignment (left, base, code 2) shifts nothing, so a
// test changes only what it is about. The string is borrowed from the caller, not copied: it must
// outlive the record, and such a record must not be handed to DID_FreeText. A null entry selects
// the built-in font.
TextData MakeText(const char* text, FontEntry* entry, float h = 1.0f) {
    TextData t{};
    t.string = const_cast<char*>(text);
    t.position.x = 10.0f;
    t.position.y = 20.0f;
    TextAttributes& a = t.attributes;
    a.characterHeight = h;
    a.upX = 0.0f; a.upY = 1.0f;
    a.baseX = 1.0f; a.baseY = 0.0f;
    a.expansionFactor = 1.0f;
    a.xAdvance = 1.0f;
    a.yAdvance = 0.0f;
    a.horizontalAlignment = 1;
    a.verticalAlignment = 4;
    a.alignmentCode = 2;
    a.fontEntry = entry;
    return t;
}

// Base and up are turned by a quarter so that a swapped component shows. The base column is 2 x
// 1.5 x (0, 1) = (0, 3); the up column is 2 x (-1, 0) = (-2, 0), without the expansion factor.
TEST(TextMatrix, IsHeightTimesExpansionAlongBaseAndHeightAlongUp) {
    TestFont f;
    TextData t = MakeText("A", &f.entry, 2.0f);
    t.attributes.expansionFactor = 1.5f;
    t.attributes.baseX = 0.0f; t.attributes.baseY = 1.0f;
    t.attributes.upX = -1.0f; t.attributes.upY = 0.0f;
    DidMatrix m;
    ASSERT_EQ(DID_TextMatrix(&t.attributes, &m), DID_OK);
    EXPECT_FLOAT_EQ(m.a, 0.0f); EXPECT_FLOAT_EQ(m.b, 3.0f);
    EXPECT_FLOAT_EQ(m.c, -2.0f); EXPECT_FLOAT_EQ(m.d, 0.0f);
    EXPECT_FLOAT_EQ(m.e, 0.0f); EXPECT_FLOAT_EQ(m.f, 0.0f);
    // A value no result would have: reading 1 afterwards proves that the failing call still wrote
    // to the matrix.
    m.a = 7.0f;
    EXPECT_EQ(DID_TextMatrix(nullptr, &m), DID_FAIL);
    EXPECT_FLOAT_EQ(m.a, 1.0f);
}

// The width adds the advances of all characters but the last, then the last one's left offset and
// width. For "AB" that is 1.0 + 0.05 + 0.6 = 1.65, times height 2 and expansion 1.5, which makes
// 4.95; B's advance of 0.9 is not used.
TEST(TextWidth, SumsAdvancesAndEndsAtTheLastInk) {
    TestFont f;
    TextData t = MakeText("AB", &f.entry, 2.0f);
    t.attributes.expansionFactor = 1.5f;
    t.attributes.xAdvance = -1.0f;   // only its size counts
    float w = 0.0f;
    ASSERT_EQ(DID_TextWidth(&t, &t.attributes, &w), DID_OK);
    EXPECT_FLOAT_EQ(w, (1.0f + 0.6f + 0.05f) * 2.0f * 1.5f * 1.0f);
    TextData empty = MakeText("", &f.entry);
    // An empty text has no last character to end at and answers a width of 1.
    ASSERT_EQ(DID_TextWidth(&empty, &empty.attributes, &w), DID_OK);
    EXPECT_FLOAT_EQ(w, 1.0f);
    EXPECT_EQ(DID_TextWidth(nullptr, &t.attributes, &w), DID_FAIL);
    EXPECT_EQ(DID_TextWidth(&t, nullptr, &w), DID_FAIL);
}

// The height is (1 + size factor) x character height, here 1.25 x 2 = 2.5, and the width is that
// of the text, 1.65 x 2 = 3.3.
TEST(TextBoxSize, HeightFromTheSizeFactorWidthFromTheText) {
    TestFont f;
    TextData t = MakeText("AB", &f.entry, 2.0f);
    float h = 0, w = 0;
    ASSERT_EQ(DID_TextBoxSize(&t, &h, &w), DID_OK);
    EXPECT_FLOAT_EQ(h, 1.25f * 2.0f);
    EXPECT_FLOAT_EQ(w, 1.65f * 2.0f);
    TextData empty = MakeText("", &f.entry, 2.0f);
    // For an empty text the size factor drops out and the height is the bare 2. The width is 1
    // although the character height is 2, so it does not scale.
    ASSERT_EQ(DID_TextBoxSize(&empty, &h, &w), DID_OK);
    EXPECT_FLOAT_EQ(h, 2.0f);
    EXPECT_FLOAT_EQ(w, 1.0f);
    TextData none = MakeText(nullptr, &f.entry, 2.0f);
    // h and w still hold 2 and 1 from the call before, so the zeros below show that a failing call
    // clears both results.
    EXPECT_EQ(DID_TextBoxSize(&none, &h, &w), DID_FAIL);
    EXPECT_FLOAT_EQ(h, 0.0f);
    EXPECT_FLOAT_EQ(w, 0.0f);
}

// Start points by alignment, in text units along the base (x) and up (y) vectors.
TEST(LayoutTextLine, ShiftsByAlignment) {
    TestFont f;
    // "TTTTTTTT" has width 8 x 0.5 = 4 (the last cell's width equals its advance).
    struct Case { const char* text; int code, h, v, path; float dx, dy; } cases[] = {
        {"TTTTTTTT", 2, 1, 4, 0, 0.0f, 0.0f},        // left, base, rightward: the position itself
        {"TTTTTTTT", 4, 2, 3, 0, -2.0f, -0.35f},     // centre, half
        {"TTTTTTTT", 6, 3, 1, 0, -4.0f, -0.7f},      // right, top
        {"TTTTTTTT", 7, 3, 2, 1, 4.0f, -0.7f},       // right, cap, leftward: not negated
        {"TTTTTTTT", 8, 3, 5, 1, 0.0f, 0.0f},        // code 8 leftward: no shift
        {"TTTTTTTT_", 6, 3, 4, 0, -4.0f, 0.0f},      // the trailing underscore is not measured
        {"TTTTTTTT_", 3, 2, 4, 0, -2.0f, 0.0f},
        {"TT", 2, 1, 5, 3, 0.0f, 0.0f},              // code 2 upward: no shift
        {"TT", 5, 3, 5, 3, -1.05f, 0.0f},            // vertical paths: 1.5 cap heights for right
        {"TT", 4, 2, 3, 2, -0.525f, 0.0f},           // and 0.75 for centre
        {"TT", 1, 1, 3, 2, 0.0f, 0.0f},
        {"", 4, 2, 3, 0, 0.0f, 0.0f},                // empty: the position
    };
    // Shifts are in text units, and the matrix turns them into world units. Row two, for example,
    // moves left by half the width, 4 / 2 = 2, and down by 0.35; at height 2 the origin is (10 -
    // 4, 20 - 0.7) = (6, 19.3). For "TT" with code 5 the shift is 1.5 x 0.7 = 1.05, giving x =
    // 7.9.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " code " + std::to_string(c.code));
        TextData t = MakeText(c.text, &f.entry, 2.0f);
        // The code and the separate horizontal and vertical values are set together from the row;
        // changing one of them alone would describe a different alignment.
        t.attributes.alignmentCode = c.code;
        t.attributes.horizontalAlignment = c.h;
        t.attributes.verticalAlignment = c.v;
        t.attributes.textPath = c.path;
        DidMatrix m;
        DID_TextMatrix(&t.attributes, &m);
        DidPair origin;
        ASSERT_EQ(DID_LayoutTextLine(&t, &t.attributes, &m, &f.font, &origin), DID_OK);
        EXPECT_NEAR(origin.x, 10.0f + 2.0f * c.dx, 1e-5f);   // h = 2
        EXPECT_NEAR(origin.y, 20.0f + 2.0f * c.dy, 1e-5f);
    }
}

// B has no strokes and only moves the pen by its advance, so the box covers A alone: x from 12 to
// 13.6 and y from 20 to 22.
TEST(GlyphStrokesExtent, BoxOfThePlacedPoints) {
    TestFont f;
    TextData t = MakeText("BA", &f.entry, 2.0f);
    DidMatrix m;
    DID_TextMatrix(&t.attributes, &m);
    // These corners lie outside the expected box. If the call joined its points to the old
    // contents instead of starting afresh, x1 and y1 would stay at -1.
    DidRect box{-1, -1, -1, -1};
    ASSERT_EQ(DID_GlyphStrokesExtent(&t, &f.font, &m, DidPair{10.0f, 20.0f}, &box), DID_OK);
    // "A" starts after B's advance 0.9, shifted by its left 0.1; top equals height, so no drop.
    EXPECT_FLOAT_EQ(box.x1, 10.0f + 2.0f * (0.9f + 0.1f));
    EXPECT_FLOAT_EQ(box.x2, 10.0f + 2.0f * (0.9f + 0.1f + 0.8f));
    EXPECT_FLOAT_EQ(box.y1, 20.0f);
    EXPECT_FLOAT_EQ(box.y2, 22.0f);
    // No glyph points: the box stays as it was.
    TextData spaces = MakeText("  ", &f.entry, 2.0f);
    DidRect kept{1, 2, 3, 4};
    DID_GlyphStrokesExtent(&spaces, &f.font, &m, DidPair{0, 0}, &kept);
    EXPECT_FLOAT_EQ(kept.x1, 1.0f); EXPECT_FLOAT_EQ(kept.y2, 4.0f);
}

// The extent equals the box of every placed stroke point, walked one by one, for upright,
// mirrored, turned and slanted texts of the built-in font.
TEST(GlyphStrokesExtent, EqualsTheWalkOverEveryPlacedPoint) {
    const FontRecord* font = FNT_BuiltinFont();
    ASSERT_NE(font, nullptr);
    const DidMatrix matrices[] = {
        {3.5f, 0, 0, 3.5f, 0, 0},      // upright
        {-2, 0, 0, 5, 0, 0},           // mirrored across
        {1.5f, 0, 0, -1.5f, 0, 0},     // upside down
        {0, 0, 0, 0, 0, 0},            // of no size
        {2, 1, -1, 2, 0, 0},           // turned
        {2, 0, 0.5f, 2, 0, 0},         // slanted
    };
    // The last string holds only blanks, for which a font without blank strokes has no point to
    // place; the walk and the call must then both leave the box alone.
    const char* strings[] = {"label text", "W_1 {x}", "  "};
    for (const DidMatrix& m : matrices) {
        for (const char* string : strings) {
            TextData t{};
            t.string = const_cast<char*>(string);
            t.attributes.xAdvance = 1.0f;
            const DidPair origin{-7.25f, 130.5f};
            // Starts with the same values as box below, so that a text without points compares
            // equal only if the call writes nothing.
            DidRect walked{1, 2, 3, 4};
            bool first = true;
            DidPair pen = origin;
            for (const char* c = string; *c; ++c) {
                // The cast keeps the index within 0 to 255 where char is signed.
                const FontCell& cell = font->cells[static_cast<unsigned char>(*c)];
                // A top of 0 means no drop; otherwise the glyph is lowered by what its height
                // exceeds its top.
                const float dx = cell.left, dy = cell.top != 0.0f ? cell.height - cell.top : 0.0f;
                for (const auto& line : cell.polylines) {
                    for (const FontPoint& p : line) {
                        const float gx = p.x + dx, gy = p.y - dy;
                        const float x = pen.x + (m.a * gx + m.c * gy), y = pen.y + (m.b * gx + m.d * gy);
                        // The first point replaces the starting values; without this they would be
                        // taken into the minimum and maximum.
                        if (first) walked = DidRect{x, y, x, y};
                        walked = DidRect{std::min(walked.x1, x), std::min(walked.y1, y), std::max(walked.x2, x),
                                         std::max(walked.y2, y)};
                        first = false;
                    }
                }
                // The pen moves by the advance along the base column and by the rise along the up
                // column. yAdvance is 0 in this test, so the rise is 0 too.
                const float rise = font->lineSpacing * t.attributes.yAdvance;
                pen.x += m.a * cell.advance + m.c * rise;
                pen.y += m.b * cell.advance + m.d * rise;
            }
            DidRect box{1, 2, 3, 4};
            ASSERT_EQ(DID_GlyphStrokesExtent(&t, font, &m, origin, &box), DID_OK);
            // The floats are compared without tolerance. The walk above must keep its order of
            // operations, since a regrouped sum may round differently in the last bit.
            EXPECT_EQ(box.x1, walked.x1) << string << " " << m.a << " " << m.c;
            EXPECT_EQ(box.y1, walked.y1) << string << " " << m.a << " " << m.c;
            EXPECT_EQ(box.x2, walked.x2) << string << " " << m.a << " " << m.c;
            EXPECT_EQ(box.y2, walked.y2) << string << " " << m.a << " " << m.c;
        }
    }
}

// A's strokes reach from 10.2 to 11.8 in x and from 20 to 22 in y, and the record's extent adds
// 0.02 on each side.
TEST(TextRecordExtent, WidensTheGlyphBoxAndKeepsATinyBoxForBlanks) {
    TestFont f;
    TextData t = MakeText("A", &f.entry, 2.0f);
    DidRect e;
    ASSERT_EQ(DID_TextRecordExtent(&t, &e), DID_OK);
    EXPECT_FLOAT_EQ(e.x1, 10.0f + 0.2f - 0.02f);
    EXPECT_FLOAT_EQ(e.x2, 10.0f + 0.2f + 1.6f + 0.02f);
    EXPECT_FLOAT_EQ(e.y1, 20.0f - 0.02f);
    EXPECT_FLOAT_EQ(e.y2, 22.0f + 0.02f);
    // Blanks give no stroke points, so a box of 0.002 around the position stands in for them and
    // is widened like any other: 9.978 to 10.022.
    TextData spaces = MakeText("   ", &f.entry, 2.0f);
    ASSERT_EQ(DID_TextRecordExtent(&spaces, &e), DID_OK);
    EXPECT_NEAR(e.x1, 10.0f - 0.002f - 0.02f, 1e-5f);
    EXPECT_NEAR(e.x2, 10.0f + 0.002f + 0.02f, 1e-5f);
    // An empty text gets the same tiny box but not the widening, hence 9.998 and not 9.978.
    TextData empty = MakeText("", &f.entry, 2.0f);
    ASSERT_EQ(DID_TextRecordExtent(&empty, &e), DID_OK);
    EXPECT_NEAR(e.x1, 10.0f - 0.002f, 1e-6f);
    EXPECT_NEAR(e.y2, 20.0f + 0.002f, 1e-6f);
}

// Two lines, pitch p = line spacing x factor: where the first line goes by the alignment code.
TEST(LayoutText, StacksLinesByTheFirstLinesCode) {
    TestFont f;
    struct Case { int code; float factor, spacing; float line0, line1; } cases[] = {
        {0, 1.0f, 1.0f, 0.0f, -1.0f},   // top: line 0 at the position
        {2, 1.0f, 1.0f, 1.0f, 0.0f},    // bottom: the last line at the position
        {1, 1.0f, 1.0f, 1.0f, 0.0f},    // half: d = p - (p - 1) / 2 = 1 for a pitch of 1
        {1, 1.0f, 3.0f, 2.0f, -1.0f},   // pitch 3: d = 3 - 1
        {0, 2.0f, 1.0f, 0.0f, -2.0f},   // a line-spacing factor of 2 doubles the pitch
        {5, 1.0f, -1.5f, 1.5f, 0.0f},   // the spacing's size counts
    };
    // The line-spacing factor is shared by the whole program. It is put back at the end, because
    // later tests that stack lines count on the value found here.
    const float saved = DID_GetLineSpacing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        DID_SetLineSpacing(c.factor);
        f.font.lineSpacing = c.spacing;
        TextData t = MakeText("A\nB", &f.entry, 2.0f);
        t.attributes.alignmentCode = c.code;
        // An arbitrary value, found again in the second line to show that line records take over
        // the text's own fields.
        t.group = 77;
        TextData* lines = nullptr;
        int count = 0;
        ASSERT_EQ(DID_LayoutText(&t, &lines, &count), DID_OK);
        ASSERT_EQ(count, 2);
        ASSERT_NE(lines, nullptr);
        EXPECT_STREQ(lines[0].string, "A");
        EXPECT_STREQ(lines[1].string, "B");
        EXPECT_EQ(lines[1].group, 77);
        EXPECT_FLOAT_EQ(lines[0].position.x, 10.0f);
        EXPECT_FLOAT_EQ(lines[0].position.y, 20.0f + 2.0f * c.line0);
        EXPECT_FLOAT_EQ(lines[1].position.y, 20.0f + 2.0f * c.line1);
        // The contents of every line go first, then the array that holds the records; the other
        // way round, the loop would read freed memory.
        for (int i = 0; i < count; ++i) DID_FreeText(&lines[i], 0);
        DID_Free(lines, __FILE__, __LINE__);
    }
    DID_SetLineSpacing(saved);
}

TEST(LayoutText, OneLineMakesNoLineRecordsAndATrailingFeedAnEmptyLine) {
    TestFont f;
    TextData one = MakeText("AB", &f.entry);
    // Deliberately not null, so that the null below must have been written by the call. A count of
    // 1 without records tells the caller to use the text itself.
    TextData* lines = reinterpret_cast<TextData*>(&one);
    int count = 0;
    ASSERT_EQ(DID_LayoutText(&one, &lines, &count), DID_OK);
    EXPECT_EQ(lines, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(DID_LayoutText(nullptr, &lines, &count), DID_FAIL);

    TextData three = MakeText("A\n\nB\n", &f.entry);
    three.attributes.fontName = const_cast<char*>("Swiss");
    ASSERT_EQ(DID_LayoutText(&three, &lines, &count), DID_OK);
    // Three feeds make four lines: "A", an empty one, "B" and an empty one after the last feed.
    ASSERT_EQ(count, 4);
    EXPECT_STREQ(lines[1].string, "");
    EXPECT_STREQ(lines[3].string, "");
    EXPECT_STREQ(lines[2].attributes.fontName, "Swiss");
    EXPECT_NE(lines[2].attributes.fontName, three.attributes.fontName);   // an own copy
    for (int i = 0; i < count; ++i) DID_FreeText(&lines[i], 0);
    DID_Free(lines, __FILE__, __LINE__);
}

TEST(TextExtent, UnionOfTheLines) {
    TestFont f;
    TextData t = MakeText("A\nA", &f.entry, 2.0f);
    // Code 0 puts the first line at the position, so the second extends the box downwards. The
    // pitch of 2 units also needs a line-spacing factor of 1.
    t.attributes.alignmentCode = 0;
    ASSERT_EQ(DID_TextExtent(&t), DID_OK);
    // Line 0 at y 20 (glyph 20..22), line 1 one pitch (2 units) below (18..20).
    EXPECT_FLOAT_EQ(t.extent.y1, 18.0f - 0.02f);
    EXPECT_FLOAT_EQ(t.extent.y2, 22.0f + 0.02f);
    TextData single = MakeText("A", &f.entry, 2.0f);
    ASSERT_EQ(DID_TextExtent(&single), DID_OK);
    EXPECT_FLOAT_EQ(single.extent.y1, 20.0f - 0.02f);
}

TEST(TextLayout, TheBuiltinFontServesATextWithoutFontEntry) {
    TextData t = MakeText("Karvelin", nullptr, 1.0f);
    float w = 0.0f;
    ASSERT_EQ(DID_TextWidth(&t, &t.attributes, &w), DID_OK);
    // Wide bounds, because the built-in font's metrics are not fixed here: eight letters must
    // average between 0.375 and 1 unit.
    EXPECT_GT(w, 3.0f);
    EXPECT_LT(w, 8.0f);
    ASSERT_EQ(DID_TextExtent(&t), DID_OK);
    EXPECT_NEAR(t.extent.y2, 21.0f, 0.1f);        // the cap height is one unit
    // The width is counted from the pen position while the extent covers the widened ink, so the
    // two agree only roughly.
    EXPECT_NEAR(t.extent.x2 - t.extent.x1, w, 0.2f);
}

// Drawing through the recording driver, on world (0, 0)-(100, 50) shown on 200 x 100 pixels.
class TextDraw : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(DID_CreateDevice(&device), 1);
        driver = new DidFakeDriver(device);
        ASSERT_EQ(DID_SetWorldWindow(device, 100.0f, DidPair{50, 25}, 200.0f, 100.0f, nullptr, 1), 1);
        // Forgets what was recorded while the device was set up, so that the tests can compare
        // complete call lists.
        driver->clear();
        text = MakeText("AB", &f.entry, 2.0f);
        // The extent is made once the text is final; a test that moves a text has to compute it
        // again before drawing.
        ASSERT_EQ(DID_TextExtent(&text), DID_OK);
    }
    void TearDown() override {
        // The device goes first, so that a slot called while it is being destroyed would still
        // find its driver.
        DID_DestroyDevice(device);
        delete driver;
    }
    using Calls = std::vector<std::string>;
    DidDevice* device = nullptr;
    DidFakeDriver* driver = nullptr;
    // text refers to this font's entry, so both belong to the fixture and live equally long.
    TestFont f;
    TextData text{};
};

TEST_F(TextDraw, StrokeGlyphsAreDrawnAsEdgesThroughTheStrokeTextSlot) {
    f.font.outline = 0;
    // The 3 comes back as the mode of the fill attributes and the 5 as the flag of the text slot.
    // An outline of 0 selects style 0, another value style 2, as the next test shows.
    EXPECT_EQ(DID_DrawText(device, &text, -1, 3, 0, 5), DID_OK);
    EXPECT_EQ(driver->calls(), (Calls{"SetFillAttributes line=1 style=0 mode=3 pixmap=0", "DrawStrokeText flag=5"}));
}

TEST_F(TextDraw, OutlineGlyphsAreFilled) {
    f.font.outline = 1;
    EXPECT_EQ(DID_DrawText(device, &text, -1, 3, 0, 5), DID_OK);
    EXPECT_EQ(driver->calls(), (Calls{"SetFillAttributes line=1 style=2 mode=3 pixmap=0", "DrawStrokeText flag=5"}));
}

TEST_F(TextDraw, BackgroundBoxComesFirstAndOffscreenDrawingClearsTheFlag) {
    text.attributes.backgroundBox = 1;
    // For this target the caller's flag of 5 reaches the text slot as 0. The box needs style 7, so
    // the attributes are selected a second time for the glyphs.
    device->targetKind = DID_TARGET_OFFSCREEN;
    EXPECT_EQ(DID_DrawText(device, &text, -1, 3, 0, 5), DID_OK);
    EXPECT_EQ(driver->calls(), (Calls{"SetFillAttributes line=1 style=7 mode=3 pixmap=0",
                                      "FillPolygon count=5 kind=2 style=7 edge=0 flag=0",
                                      "SetFillAttributes line=1 style=0 mode=3 pixmap=0", "DrawStrokeText flag=0"}));
    // A refused selection of the box's bundles is answered at once.
    driver->clear();
    driver->answer("SetFillAttributes", 0);
    EXPECT_EQ(DID_DrawText(device, &text, -1, 3, 0, 5), DID_FAIL);
    EXPECT_EQ(driver->calls().size(), 1u);
    // Selection works again and now the polygon is refused. Nothing was cleared in between, so the
    // last check covers both failures: no glyphs are drawn once their box has failed.
    driver->answer("SetFillAttributes", 1);
    driver->answer("FillPolygon", 0);
    EXPECT_EQ(DID_DrawText(device, &text, -1, 3, 0, 5), DID_FAIL);
    EXPECT_TRUE(driver->callsOf("DrawStrokeText").empty());
}

TEST_F(TextDraw, ShownExtentFollowsADrawnText) {
    DID_SetShowExtents(device, 1);
    // Drops whatever switching the extents on may have recorded, leaving only the calls of the
    // drawing.
    driver->clear();
    EXPECT_EQ(DID_DrawText(device, &text, -1, 3, 0, 5), DID_OK);
    ASSERT_EQ(driver->callsOf("DrawExtentBox").size(), 1u);
    driver->clear();
    // The box is drawn only after the text slot has succeeded; a refused text gets none.
    driver->answer("DrawStrokeText", 0);
    EXPECT_EQ(DID_DrawText(device, &text, -1, 3, 0, 5), DID_FAIL);
    EXPECT_TRUE(driver->callsOf("DrawExtentBox").empty());
}

TEST_F(TextDraw, NothingToDrawAnswersWithoutSlotCalls) {
    TextData spaces = MakeText("   ", &f.entry, 2.0f);
    DID_TextExtent(&spaces);
    EXPECT_EQ(DID_DrawText(device, &spaces, -1, 3, 0, 5), DID_OK);
    TextData empty = MakeText("", &f.entry, 2.0f);
    EXPECT_EQ(DID_DrawText(device, &empty, -1, 3, 0, 5), DID_OK);
    TextData outside = MakeText("AB", &f.entry, 2.0f);
    // The world ends at x = 100, so the whole text lies off the device once its extent is computed
    // anew.
    outside.position.x = 500.0f;
    DID_TextExtent(&outside);
    EXPECT_EQ(DID_DrawText(device, &outside, -1, 3, 0, 5), DID_OK);
    EXPECT_EQ(DID_DrawText(device, nullptr, -1, 3, 0, 5), DID_FAIL);
    // One check for all the calls above: blank, empty, outside and null texts reach no slot, and
    // only the null one is a failure.
    EXPECT_TRUE(driver->calls().empty());

    // Cleared first, so that a code left by an earlier call cannot satisfy the check.
    LastErrorCode = 0;
    EXPECT_EQ(DID_DrawText(nullptr, &text, -1, 3, 0, 5), DID_FAIL);
    EXPECT_EQ(LastErrorCode, DID_ERR_NO_DEVICE);
    device->slots.SetFillAttributes = nullptr;
    EXPECT_EQ(DID_DrawText(device, &text, -1, 3, 0, 5), DID_OK);   // no bundles, no drawing
    // The slot is looked at before the text: the null text that failed above now answers DID_OK.
    device->slots.DrawStrokeText = nullptr;
    EXPECT_EQ(DID_DrawText(device, nullptr, -1, 3, 0, 5), DID_OK);  // no text slot: nothing to do
    EXPECT_TRUE(driver->calls().empty());
}

}  // namespace

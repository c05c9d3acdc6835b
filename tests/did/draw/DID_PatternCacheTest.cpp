// The pattern cache, pattern rendering and fill selection through the recording driver.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DID_FakeDriver.h"
#include "did/draw/DID_PatternCache.h"
#include "did/draw/DID_Transform.h"
#include "foundation/ERR_Error.h"

namespace {

// An 8-bit pattern with cells value(x, y), or a 1-bit one with set cells where value is non-zero.
PatternEntry* NewPattern(int w, int h, int (*value)(int, int), bool oneBit = false)
{
    // The caller owns the entry and its image and releases both through FreePattern, usually by
    // way of the fixture's Keep.
    auto* pattern = new PatternEntry{"p", w, h, nullptr};
    // A pattern of no size comes back without an image; a test that needs one has to attach it.
    if (w <= 0 || h <= 0) return pattern;
    const AttrPair pairs[1] = {{IMG_ATTR_ALLOCATE, 1}};
    // IMG_Create reports success with 0, while the DID functions report it with 1.
    EXPECT_EQ(IMG_Create(&pattern->image, oneBit ? &IMG_FormatBitonal : &IMG_FormatGrey, w, h, pairs, 1), 0);
    for (int y = 0; y < h; ++y) {
        // Rows are found through the stride, which may be larger than the width.
        uint8_t* row = IMG_GetData(pattern->image) + IMG_GetStride(pattern->image) * y;
        for (int x = 0; x < w; ++x) {
            // A one-bit cell holds just zero or non-zero, so the 1 and 2 of ThreeValues become the
            // same value.
            if (oneBit)
                IMG_SetRowBit(row, x, IMG_GetBitOrder(pattern->image), value(x, y) ? 1 : 0);
            else
                row[x] = static_cast<uint8_t>(value(x, y));
        }
    }
    return pattern;
}

void FreePattern(PatternEntry* pattern)
{
    // The image is released first, as its pointer is lost with the entry.
    IMG_Destroy(pattern->image);
    delete pattern;
}

// A checkerboard of 0 and 1; ThreeValues below gives columns of 0, 1 and 2, the smallest case that
// is not two-valued.
int TwoValues(int x, int y) { return (x + y) % 2; }
int ThreeValues(int x, int) { return x % 3; }

// Holds a device with its pattern cache, the recording driver and the patterns a test has made.
// Rendered pixmaps belong to the device's cache, so tests compare the handles but do not free
// them.
class DidPatterns : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(DID_CreateDevice(&device), 1);
        driver = new DidFakeDriver(device);
        // Two device pixels per world unit: world (0, 0)-(100, 50) on 200 x 100.
        ASSERT_EQ(DID_SetWorldWindow(device, 100.0f, DidPair{50, 25}, 200.0f, 100.0f, nullptr, 1), 1);
        driver->clear();
    }
    void TearDown() override
    {
        // The cache gives its pixmaps back through the driver while the device is destroyed, so
        // the driver must still be alive. The patterns that cache entries point to are freed last.
        DID_DestroyDevice(device);
        // Runs after each test of this fixture and catches a pixmap that neither the cache nor a
        // failed render gave back.
        EXPECT_EQ(driver->livePixmaps(), 0);
        delete driver;
        for (PatternEntry* p : patterns) FreePattern(p);
    }
    PatternEntry* Keep(PatternEntry* p)
    {
        patterns.push_back(p);
        return p;
    }
    DidPixmap* Render(PatternEntry* p, float w, float h, const ColorEntry* colour, int twoValued)
    {
        DidPixmap* pixmap = nullptr;
        // The cell vectors are (w, 0) and (0, h) in world units. A failed render is reported here
        // and leaves the returned handle null.
        EXPECT_EQ(DID_RenderPattern(device, p, w, 0, 0, h, colour, 1, twoValued, &pixmap), 1);
        return pixmap;
    }
    int UsedEntries() const
    {
        int used = 0;
        for (int i = 0; i < device->patternCache->capacity; ++i)
            used += device->patternCache->entries[i].state == DID_CACHE_USED;
        return used;
    }
    DidDevice* device = nullptr;
    DidFakeDriver* driver = nullptr;
    std::vector<PatternEntry*> patterns;
    ColorEntry red{"red", 255, 0, 0};
    ColorEntry blue{"blue", 0, 0, 255};
};

TEST(DidPatternCacheBasics, CapacityZeroFailsWith4021)
{
    // A pointer that is neither null nor valid, so the check below can see that a failed creation
    // really sets it to null.
    DidPatternCache* cache = reinterpret_cast<DidPatternCache*>(1);
    LastErrorCode = 0;
    EXPECT_EQ(DID_NewPatternCache(&cache, 0), 0);
    EXPECT_EQ(LastErrorCode, 4021);
    EXPECT_EQ(cache, nullptr);
    int found = 0;
    const float key[4] = {};
    EXPECT_EQ(DID_FindCachedPattern(nullptr, nullptr, key, 0, 0, 0, 0, &found, nullptr), 0);
    EXPECT_EQ(LastErrorCode, 4022);
}

TEST(DidPatternCacheBasics, TwoValuedCheck)
{
    PatternEntry* two = NewPattern(4, 4, TwoValues);
    PatternEntry* three = NewPattern(4, 4, ThreeValues);
    // Built from three values, but the one-bit format leaves two, so the answer has to be 1.
    PatternEntry* bits = NewPattern(4, 4, ThreeValues, true);
    int flag = -1;
    EXPECT_EQ(DID_PatternIsTwoValued(two, &flag), 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(DID_PatternIsTwoValued(three, &flag), 1);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(DID_PatternIsTwoValued(bits, &flag), 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(DID_PatternIsTwoValued(nullptr, &flag), 0);
    FreePattern(two);
    FreePattern(three);
    FreePattern(bits);
}

TEST_F(DidPatterns, FullCacheIsReplacedOldestFirst)
{
    // The cache holds 50 entries. Patterns 50 and 51 therefore take over slots 0 and 1, while slot
    // 2 keeps pattern 2.
    for (int i = 0; i < 52; ++i) Render(Keep(NewPattern(4, 4, TwoValues)), 2, 2, &red, 1);
    const DidPatternCache* cache = device->patternCache;
    EXPECT_EQ(cache->entries[0].pattern, patterns[50]);
    EXPECT_EQ(cache->entries[1].pattern, patterns[51]);
    EXPECT_EQ(cache->entries[2].pattern, patterns[2]);
    EXPECT_EQ(cache->lastIndex, 1);
    const auto freed = driver->callsOf("FreePixmap");
    ASSERT_EQ(freed.size(), 2u);
    // The pixmap of a replaced entry is freed at once, in the order the entries were made, not
    // when the device is destroyed.
    EXPECT_EQ(freed[0], "FreePixmap id=1");
    EXPECT_EQ(freed[1], "FreePixmap id=2");
}

TEST_F(DidPatterns, KeysAreGeometryAndColour)
{
    PatternEntry* multi = Keep(NewPattern(8, 8, ThreeValues));
    Render(multi, 8, 8, &red, 0);
    Render(multi, 8, 8, &blue, 0);  // uncoloured: the fill colour does not matter
    EXPECT_EQ(UsedEntries(), 1);
    // Twice the size means other cell vectors, so the earlier pixmap does not fit and a second
    // entry is made.
    Render(multi, 16, 16, &red, 0);  // another zoom: other cell vectors
    EXPECT_EQ(UsedEntries(), 2);
    PatternEntry* two = Keep(NewPattern(8, 8, TwoValues));
    DidPixmap* first = Render(two, 8, 8, &red, 1);
    DidPixmap* again = Render(two, 8, 8, &red, 1);
    // A hit returns the very same handle and adds no entry. For a two-valued pattern the colour
    // belongs to the key, so blue brings the total to 4: two for each pattern.
    EXPECT_EQ(first, again);
    Render(two, 8, 8, &blue, 1);
    EXPECT_EQ(UsedEntries(), 4);
}

TEST_F(DidPatterns, AnEntryAtAReusedAddressIsNotTakenForTheOldOne)
{
    PatternEntry* pattern = Keep(NewPattern(8, 8, TwoValues));
    DidPixmap* first = Render(pattern, 8, 8, &red, 1);
    // A table that frees an entry may make the next one at the same address: the serial differs.
    pattern->serial += 1;
    DidPixmap* second = Render(pattern, 8, 8, &red, 1);
    EXPECT_NE(first, second);
    // The older entry is not dropped on the mismatch; it stays in the cache until it is replaced.
    EXPECT_EQ(UsedEntries(), 2);
}

TEST(DidPatternTables, EveryEntryGetsItsOwnSerial)
{
    NameTable* table = DID_NewPatternTable();
    PatternImage image{4, 4, nullptr};
    PatternEntry* a = nullptr;
    PatternEntry* b = nullptr;
    ASSERT_EQ(DID_AddPattern(table, &image, "a", &a), 1);
    ASSERT_EQ(DID_AddPattern(table, &image, "b", &b), 1);
    EXPECT_NE(a->serial, 0u);
    EXPECT_NE(a->serial, b->serial);
    DID_FreePatternTable(table);
}

TEST_F(DidPatterns, TwoValuedPatternIsOneDevicePixelPerCell)
{
    PatternEntry* two = Keep(NewPattern(16, 16, TwoValues));
    // Vectors of 0.5 units cover one pixel, yet the pixmap is 16 x 16: for a two-valued pattern
    // the cell count sets the size, not the vectors.
    Render(two, 0.5f, 0.5f, &red, 1);
    ASSERT_EQ(driver->callsOf("CreatePixmap").size(), 1u);
    EXPECT_EQ(driver->callsOf("CreatePixmap")[0], "CreatePixmap 0 0 16 16");
    driver->clear();
    device->windowMatrix.a = 50;  // any zoom
    // Blue makes sure that the cache cannot answer with the red pixmap, so a new CreatePixmap line
    // appears to compare.
    Render(two, 0.5f, 0.5f, &blue, 1);
    EXPECT_EQ(driver->callsOf("CreatePixmap")[0], "CreatePixmap 0 0 16 16");
}

TEST_F(DidPatterns, SmallAndHugeMultiValuedPatternsAreRescaled)
{
    PatternEntry* multi = Keep(NewPattern(8, 8, ThreeValues));
    Render(multi, 2, 2, &red, 0);  // 4 x 4 device pixels: enlarged to 8 x 8
    ASSERT_EQ(driver->callsOf("CreatePixmap").size(), 1u);
    EXPECT_EQ(driver->callsOf("CreatePixmap")[0], "CreatePixmap 0 -8 8 0");
    // The pixmap's box lies above the origin, from y -8 to 0, so the cells start at y 8 to land
    // inside it.
    EXPECT_EQ(driver->callsOf("FillCells")[0], "FillCells image origin=0,8 rgb=0,0,0 given=0");
    driver->clear();
    Render(multi, 500, 500, &red, 0);  // 1000 x 1000: reduced to 512 x 512
    EXPECT_EQ(driver->callsOf("CreatePixmap")[0], "CreatePixmap 0 -512 512 0");
}

TEST_F(DidPatterns, RenderingErrors)
{
    DidPixmap* pixmap = nullptr;
    const struct {
        // The size checks have separate codes: 4019 for too many cells and 4023 for none.
        int w, h, code;
    } cases[] = {{2049, 1, 4019}, {0, 16, 4023}};
    for (const auto& c : cases) {
        PatternEntry* p = Keep(NewPattern(c.w, c.h, TwoValues));
        if (!p->image) {
            // A zero-size pattern still needs an image to reach the size check.
            const AttrPair pairs[1] = {{IMG_ATTR_ALLOCATE, 1}};
            IMG_Create(&p->image, &IMG_FormatGrey, 1, 1, pairs, 1);
        }
        LastErrorCode = 0;
        EXPECT_EQ(DID_RenderPattern(device, p, 1, 0, 0, 1, &red, 1, 0, &pixmap), 0);
        EXPECT_EQ(LastErrorCode, c.code);
    }
    LastErrorCode = 0;
    EXPECT_EQ(DID_RenderPattern(device, nullptr, 1, 0, 0, 1, &red, 1, 0, &pixmap), 0);
    EXPECT_EQ(LastErrorCode, 4024);
    PatternEntry* flat = Keep(NewPattern(4, 4, ThreeValues));
    LastErrorCode = 0;
    // 0.1 units are 0.2 pixels, which round to 0. This size comes from the vectors, so it has a
    // code of its own, 4020.
    EXPECT_EQ(DID_RenderPattern(device, flat, 0.1f, 0, 0, 0.1f, &red, 1, 0, &pixmap), 0);  // rounds to no area
    EXPECT_EQ(LastErrorCode, 4020);
    // None of these errors may create a pixmap first, as it would then have to be released again.
    EXPECT_TRUE(driver->callsOf("CreatePixmap").empty());
}

TEST_F(DidPatterns, FailedCellFillFreesThePixmap)
{
    // By the time the cells are filled, the pixmap exists and is the selected target. The failure
    // has to undo both, hand out no handle and leave no cache entry that a later lookup could
    // find.
    driver->answer("FillCells", 0);
    PatternEntry* multi = Keep(NewPattern(8, 8, ThreeValues));
    DidPixmap* pixmap = nullptr;
    EXPECT_EQ(DID_RenderPattern(device, multi, 8, 0, 0, 8, &red, 1, 0, &pixmap), 0);
    EXPECT_EQ(pixmap, nullptr);
    EXPECT_EQ(driver->livePixmaps(), 0);
    EXPECT_EQ(UsedEntries(), 0);
    // The previous target is selected again.
    const auto targets = driver->callsOf("SelectTarget");
    ASSERT_EQ(targets.size(), 2u);
    // The first selection goes to the new pixmap and the second goes back; id=0 kind=0 is the
    // target that was active before.
    EXPECT_EQ(targets[1], "SelectTarget id=0 kind=0");
}

TEST_F(DidPatterns, OneBitPatternIsDrawnInTheFillColour)
{
    PatternEntry* bits = Keep(NewPattern(8, 8, TwoValues, true));
    Render(bits, 8, 8, &red, 1);
    const auto fills = driver->callsOf("FillCells");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0], "FillCells image origin=0,0 rgb=255,0,0 given=1");
}

TEST_F(DidPatterns, OverrideColourRendersTwoValuedPatterns)
{
    const int32_t override[3] = {0, 128, 255};
    DID_SetColorOverride(device, 1, override);
    PatternEntry* two = Keep(NewPattern(8, 8, TwoValues));
    Render(two, 8, 8, &red, 1);
    EXPECT_EQ(driver->callsOf("FillCells")[0], "FillCells image origin=0,0 rgb=0,128,255 given=1");
    // The entry stores the override colour, not the red that was asked for. A later render under
    // another override therefore does not match it.
    EXPECT_EQ(device->patternCache->entries[0].coloured, 1);
    EXPECT_EQ(device->patternCache->entries[0].green, 128);
    // A multi-valued pattern rendered directly is drawn in the override colour too.
    PatternEntry* multi = Keep(NewPattern(8, 8, ThreeValues));
    driver->clear();
    Render(multi, 8, 8, &red, 0);
    EXPECT_EQ(driver->callsOf("FillCells")[0], "FillCells image origin=0,16 rgb=0,128,255 given=1");
}

TEST_F(DidPatterns, RenderingRestoresTheClipOfASheetWithOffset)
{
    // Scales by 2 and shifts x by 10. The inverse undoes this: x 3 becomes 16, and 16 * 0.5 - 5 is
    // 3 again.
    const DidMatrix segment{2, 0, 0, 2, 10, 0};
    const DidMatrix inverse{0.5f, 0, 0, 0.5f, -5, 0};
    ASSERT_EQ(DID_SetSegmentTransform(device, &segment, &inverse), 1);
    // Copied out of the log, because the next line clears it.
    const std::string before = driver->callsOf("ClipRects").back();
    driver->clear();
    Render(Keep(NewPattern(8, 8, ThreeValues)), 8, 8, &red, 0);
    const auto calls = driver->calls();
    ASSERT_FALSE(calls.empty());
    // 8 units times 2 for the segment and 2 for the window make 32 pixels. While rendering, the
    // clip is the pixmap's own area; afterwards the earlier clip list has to come back unchanged,
    // offset included.
    EXPECT_EQ(driver->callsOf("ClipRect").front(), "ClipRect 0 0 32 32");
    EXPECT_EQ(driver->callsOf("ClipRects").back(), before);
    EXPECT_EQ(device->activeClips, DID_CLIPS_WINDOW_SEGMENT);
}

// ---- fill selection ----

TEST_F(DidPatterns, PatternFillHandsThePixmapToTheDriver)
{
    PatternEntry* two = Keep(NewPattern(8, 8, TwoValues));
    LineAttributes line{};
    FillAttributes fill{};
    // Style 3 is the one that makes the selection render a pattern and pass its pixmap on.
    fill.interiorStyle = 3;
    fill.pattern = two;
    fill.fillColor = &red;
    fill.widthVectorX = 4;
    fill.heightVectorY = 4;
    EXPECT_EQ(DID_SetFillAttributes(device, &line, &fill, 3, 0), 1);
    EXPECT_EQ(driver->calls().back(), "SetFillAttributes line=0 style=3 mode=3 pixmap=1");
    // The second time the pattern comes from the cache.
    driver->clear();
    EXPECT_EQ(DID_SetFillAttributes(device, &line, &fill, 3, 0), 1);
    EXPECT_TRUE(driver->callsOf("CreatePixmap").empty());
    // pixmap=1 again: the cached pixmap is handed over, while the attributes are still sent to the
    // driver a second time.
    EXPECT_EQ(driver->calls().back(), "SetFillAttributes line=0 style=3 mode=3 pixmap=1");
}

TEST_F(DidPatterns, MultiValuedPatternWithOverrideIsSolid)
{
    PatternEntry* multi = Keep(NewPattern(8, 8, ThreeValues));
    const int32_t override[3] = {0, 255, 0};
    // In fill selection an override turns a pattern of more than two values into solid style 2,
    // and nothing is rendered or cached. Rendering the pattern directly, as tested above, still
    // draws it in the override colour.
    DID_SetColorOverride(device, 1, override);
    FillAttributes fill{};
    fill.interiorStyle = 3;
    fill.pattern = multi;
    LineAttributes line{};
    EXPECT_EQ(DID_SetFillAttributes(device, &line, &fill, 3, 0), 1);
    ASSERT_EQ(driver->calls().size(), 1u);
    EXPECT_EQ(driver->calls()[0], "SetFillAttributes line=0 style=2 mode=3 pixmap=0");
    EXPECT_EQ(UsedEntries(), 0);
    EXPECT_EQ(fill.interiorStyle, 3);  // the caller's bundle is untouched
}

TEST_F(DidPatterns, MissingPatternSelectsTheBundleWithoutPixmap)
{
    FillAttributes fill{};
    // The pattern pointer stays null. That is no error: the bundle goes to the driver with style 3
    // and no pixmap.
    fill.interiorStyle = 3;
    LineAttributes line{};
    EXPECT_EQ(DID_SetFillAttributes(device, &line, &fill, 3, 0), 1);
    ASSERT_EQ(driver->calls().size(), 1u);
    EXPECT_EQ(driver->calls()[0], "SetFillAttributes line=0 style=3 mode=3 pixmap=0");
}

TEST_F(DidPatterns, DisplayModeTwoSelectsZeroBundles)
{
    FillAttributes fill{};
    fill.interiorStyle = 5;
    LineAttributes line{};
    line.lineType = 1;
    EXPECT_EQ(DID_SetFillAttributes(device, &line, &fill, 3, 2), 1);
    // Style 5, line type 1 and mode 3 all arrive as 0. Display mode 2 also goes ahead of the rule
    // that an empty interior without an edge selects nothing, which applies again below.
    EXPECT_EQ(driver->calls().back(), "SetFillAttributes line=0 style=0 mode=0 pixmap=0");
    driver->clear();
    EXPECT_EQ(DID_SetFillAttributes(device, &line, &fill, 3, 0), 1);  // empty, no edge: nothing
    EXPECT_TRUE(driver->calls().empty());
    driver->answer("SetFillAttributes", 0);
    // Style 5 would return before the slot is called, so the set answer 0 could not show. Style 2
    // reaches the slot and its failure comes back.
    fill.interiorStyle = 2;
    EXPECT_EQ(DID_SetFillAttributes(device, &line, &fill, 3, 0), 0);
}

TEST_F(DidPatterns, PatternStepVectorKeepsTheAspect)
{
    // The vectors span a box of 4 x 2, area 8. Reaching 32 takes four times the area, so both
    // sides double to 8 x 4 and the ratio of 2 to 1 stays.
    DidPair c1{4, 0}, c2{4, -2};
    DidRect box;
    ASSERT_EQ(DID_PatternStepVector(32, DidPair{0, 0}, &c1, &c2, &box), 1);
    EXPECT_FLOAT_EQ(c1.x, 8);
    EXPECT_FLOAT_EQ(c2.y, -4);
    EXPECT_FLOAT_EQ(box.y1, -4);
    // A first vector without x component: no division by zero, the box still gets the area.
    DidPair d1{0, 3}, d2{2, 3};
    ASSERT_EQ(DID_PatternStepVector(24, DidPair{0, 0}, &d1, &d2, &box), 1);
    EXPECT_NEAR((box.x2 - box.x1) * (box.y2 - box.y1), 24, 1e-4);
}

}  // namespace

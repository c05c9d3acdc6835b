// The font cache: names to entries, loading on first use under "DROVANE" and then in the working
// folder, the built-in font for "swiss" and for every failure, and the limit on loaded fonts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FNT_TestFile.h"
#include "did/draw/FNT_Font.h"
#include "platform/kernel/KRN_System.h"

namespace {

using namespace fnt_test;

using FontCacheTest = FontFolder;

// Both the entry's own name ("sWiSs") and the name given as third argument ("SWISS") select the
// built-in font, whatever the case. A font25.pdt lies where the loader would look, so a different
// record would come back if the file were consulted.
TEST_F(FontCacheTest, SwissInAnyCaseIsTheBuiltinFontWithoutFiles) {
    FontCache* cache = FNT_NewCache();
    ASSERT_NE(cache, nullptr);
    // Under this default two loaded fonts stay side by side, as the test with "DROVANE" below
    // checks.
    EXPECT_EQ(cache->limit, -1);
    FontEntry *a = nullptr, *b = nullptr;
    ASSERT_EQ(FNT_AddEntry(cache, "sWiSs", nullptr, nullptr, 25, "font25", &a), FNT_OK);
    ASSERT_EQ(FNT_AddEntry(cache, "Helvetica", "SWISS", nullptr, 25, "font25", &b), FNT_OK);
    PdtFile().write(dir / "fonts" / "font25.pdt");   // present, and still not read
    testing::internal::CaptureStderr();
    EXPECT_EQ(FNT_GetFont(a), FNT_BuiltinFont());
    EXPECT_EQ(FNT_GetFont(b), FNT_BuiltinFont());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(a->flags, FNT_ENTRY_BUILTIN);
    // Handing out the built-in font moves lastEntry but does not count as a load, so loadedCount
    // stays 0.
    EXPECT_EQ(cache->lastEntry, b);
    EXPECT_EQ(cache->loadedCount, 0);
    EXPECT_EQ(FNT_GetFont(nullptr), FNT_BuiltinFont());
    EXPECT_EQ(FNT_FreeCache(cache), 1);
}

TEST_F(FontCacheTest, MissingFileFallsBackOnceAndQuietly) {
    FontCache* cache = FNT_NewCache();
    FontEntry* e = nullptr;
    ASSERT_EQ(FNT_AddEntry(cache, "Century", nullptr, nullptr, 17, "font17", &e), FNT_OK);
    testing::internal::CaptureStderr();
    EXPECT_EQ(FNT_GetFont(e), FNT_BuiltinFont());
    // One message for each place tried: the fonts folder under "DROVANE", with "." standing in
    // when that is unset, then the working folder.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[FNT_Load] Can't open font file \"./fonts/font17.pdt\" (\"Century\")\n"
              "[FNT_Load] Can't open font file \"./font17.pdt\" (\"Century\")\n");
    EXPECT_EQ(e->flags, FNT_ENTRY_LOAD_TRIED | FNT_ENTRY_BUILTIN);
    // This capture covers two calls: one while the entry still holds the built-in font, one after
    // its font has been cleared.
    testing::internal::CaptureStderr();
    EXPECT_EQ(FNT_GetFont(e), FNT_BuiltinFont());
    // Forgotten (as an eviction does), it is tried again, now without a word.
    e->font = nullptr;
    EXPECT_EQ(FNT_GetFont(e), FNT_BuiltinFont());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(FNT_FreeCache(cache), 1);
}

TEST_F(FontCacheTest, LooksUnderDrovaneThenTheWorkingFolder) {
    PdtFile century;
    century.pod = "UNDER-DROVANE";
    // font17 exists in the first place searched and font18 just in the second; the pod texts tell
    // which file a record came from.
    century.write(dir / "inst" / "fonts" / "font17.pdt");
    PdtFile bold;
    bold.pod = "WORKING";
    bold.sfont = "FONT18";
    bold.write(dir / "font18.pdt");
    KRN_SetEnv("DROVANE", (dir / "inst").c_str());

    char path[256];
    FNT_MakePath(path, sizeof path, "font17");
    EXPECT_EQ(std::string(path), (dir / "inst").string() + "/fonts/font17.pdt");

    FontCache* cache = FNT_NewCache();
    FontEntry *c = nullptr, *b = nullptr, *shared = nullptr;
    ASSERT_EQ(FNT_AddEntry(cache, "Century", nullptr, nullptr, 17, "font17", &c), FNT_OK);
    ASSERT_EQ(FNT_AddEntry(cache, "Century Bold", nullptr, nullptr, 18, "font18", &b), FNT_OK);
    FontRecord* century17 = FNT_GetFont(c);
    ASSERT_NE(century17, FNT_BuiltinFont());
    EXPECT_STREQ(century17->pod, "UNDER-DROVANE");
    // font18 is missing under "DROVANE", so the first attempt prints a message; it is captured
    // here without being compared.
    testing::internal::CaptureStderr();
    FontRecord* bold18 = FNT_GetFont(b);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(bold18, FNT_BuiltinFont());
    EXPECT_STREQ(bold18->pod, "WORKING");
    EXPECT_EQ(cache->loadedCount, 2);
    EXPECT_EQ(cache->lastEntry, b);
    EXPECT_EQ(FNT_GetFont(c), century17);   // kept, not read again
    // A second name holding the same font: the cache frees that font once (the sanitizer build
    // would catch a second free).
    ASSERT_EQ(FNT_AddEntry(cache, "Alias", nullptr, century17, 17, "font17", &shared), FNT_OK);
    EXPECT_EQ(FNT_FreeCache(cache), 1);

    // The environment outlives the test, so the variable is removed again; the path must then
    // start at ".".
    KRN_SetEnv("DROVANE", nullptr);
    FNT_MakePath(path, sizeof path, "font17");
    EXPECT_STREQ(path, "./fonts/font17.pdt");
}

TEST_F(FontCacheTest, LimitEvictsTheFontHandedOutLast) {
    PdtFile().write(dir / "fonts" / "font17.pdt");
    PdtFile().write(dir / "fonts" / "font18.pdt");
    FontCache* cache = FNT_NewCache();
    // One loaded font at a time: loading for b must give up the font of c, which leaves
    // loadedCount at 1 - 1 + 1 = 1.
    cache->limit = 1;
    FontEntry *c = nullptr, *b = nullptr, *alias = nullptr;
    FNT_AddEntry(cache, "Century", nullptr, nullptr, 17, "font17", &c);
    FNT_AddEntry(cache, "Century Bold", nullptr, nullptr, 18, "font18", &b);
    FontRecord* first = FNT_GetFont(c);
    FNT_AddEntry(cache, "Alias", nullptr, first, 17, "font17", &alias);
    FontRecord* second = FNT_GetFont(b);
    ASSERT_NE(second, FNT_BuiltinFont());
    // Both entries that held the evicted record must forget it, or alias would still point to a
    // font the cache has given up. For the same reason the test must not read through first after
    // this.
    EXPECT_EQ(c->font, nullptr);
    EXPECT_EQ(alias->font, nullptr);
    EXPECT_EQ(cache->loadedCount, 1);
    EXPECT_EQ(cache->lastEntry, b);
    EXPECT_EQ(FNT_FreeCache(cache), 1);
}

TEST(FontCacheEntries, NamesLookupsAndWalks) {
    FontCache* cache = FNT_NewCache();
    FontEntry *e = nullptr, *found = nullptr;
    EXPECT_EQ(FNT_AddEntry(cache, "Swiss", nullptr, nullptr, 25, "font25", &e), FNT_OK);
    EXPECT_STREQ(e->keyName, "Swiss");
    EXPECT_EQ(e->callerValue, 25);
    EXPECT_EQ(e->cache, cache);
    // A name already in the cache is refused, and no entry is handed back.
    EXPECT_EQ(FNT_AddEntry(cache, "Swiss", nullptr, nullptr, 25, "font25", &found), FNT_FAILED);
    EXPECT_EQ(found, nullptr);
    // A missing file name or a missing cache is refused as well. The three failed calls leave no
    // entry behind, hence just three names in the walk below.
    EXPECT_EQ(FNT_AddEntry(cache, "x", nullptr, nullptr, 0, nullptr, &found), FNT_FAILED);
    EXPECT_EQ(FNT_AddEntry(nullptr, "x", nullptr, nullptr, 0, "f", &found), FNT_FAILED);
    EXPECT_EQ(FNT_FindEntry(cache, "Swiss", &found), FNT_OK);
    EXPECT_EQ(found, e);
    EXPECT_EQ(FNT_FindEntry(cache, "swiss", &found), FNT_FAILED);   // names are exact

    // Unnamed entries: "FontName<counter>--0x<font address>", the counter counting up.
    FontEntry *u1 = nullptr, *u2 = nullptr;
    FontRecord* builtin = FNT_BuiltinFont();
    ASSERT_EQ(FNT_AddEntry(cache, nullptr, nullptr, builtin, 0, "font25", &u1), FNT_OK);
    ASSERT_EQ(FNT_AddEntry(cache, nullptr, nullptr, nullptr, 0, "font25", &u2), FNT_OK);
    // The starting values differ from the expected results, so a number that was not read cannot
    // pass: a2 starts at 1 and must come back as 0 for the entry without a font.
    int n1 = -1, n2 = -1;
    unsigned long a1 = 0, a2 = 1;
    ASSERT_EQ(std::sscanf(u1->keyName, "FontName%d--0x%lx", &n1, &a1), 2);
    ASSERT_EQ(std::sscanf(u2->keyName, "FontName%d--0x%lx", &n2, &a2), 2);
    // The first number is not assumed, just that the next unnamed entry gets one more.
    EXPECT_EQ(n2, n1 + 1);
    EXPECT_EQ(a1, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(builtin)));
    EXPECT_EQ(a2, 0ul);
    EXPECT_EQ(u1->font, builtin);

    std::vector<std::string> names;
    // The walk goes on while the callback returns 1: "Swiss" and the two unnamed entries make
    // three.
    FNT_WalkEntries(cache, [](FontEntry* entry, void* data) {
        static_cast<std::vector<std::string>*>(data)->push_back(entry->keyName);
        return 1;
    }, &names);
    EXPECT_EQ(names.size(), 3u);
    int calls = 0;
    // Returning 0 ends the walk after the first entry, leaving the other two unvisited.
    FNT_WalkEntries(cache, [](FontEntry*, void* data) { ++*static_cast<int*>(data); return 0; }, &calls);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(FNT_FreeCache(cache), 1);
    EXPECT_EQ(FNT_FreeCache(nullptr), 1);
}

}  // namespace

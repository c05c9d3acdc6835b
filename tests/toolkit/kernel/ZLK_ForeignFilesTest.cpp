// Drawings written by other producers, laid out byte by byte from the standard (see
// tests/data/sdr): application structures whose attributes hold framed records, and damaged
// files whose load must say what failed and where.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZLK_TestSupport.h"
#include "foundation/ERR_Error.h"

using namespace zlk_test;

namespace {

std::string Fixture(const char* name)
{
    return std::string(KARVELIN_TEST_DATA) + "/sdr/" + name;
}

// The messages on the error stack, oldest first.
std::vector<std::string> Messages()
{
    ErrorEntry* entries = nullptr;
    int count = 0;
    ERR_GetAll(&entries, &count);
    // The texts are copied into strings, so the list returned stays valid after a later ERR_Clear.
    // A null message becomes an empty string, since a std::string cannot be built from null, and
    // still counts as an entry.
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) texts.emplace_back(entries[i].message ? entries[i].message : "");
    return texts;
}

using ForeignFiles = Kernel;

TEST_F(ForeignFiles, FramedRecordsLoadTheirStructures)
{
    for (const char* name : {"hotspot_short.cgm", "hotspot_long.cgm", "hotspot_clear.cgm"}) {
        SCOPED_TRACE(name);
        ZI_Sheet* sheet = NewSheet();
        // Cleared just before the load, so the check for zero messages below sees only what this
        // file raised.
        ERR_Clear();
        // On failure the newest message is shown. The empty check is needed because back() on an
        // empty vector is undefined.
        ASSERT_EQ(Load(Fixture(name), sheet), 0) << (Messages().empty() ? "" : Messages().back());
        // The unknown "layer" structure is passed over: its line stays in the drawing.
        std::vector<int32_t> types;
        // This walks the top level only: a hotspot's line sits in its own members list, so it adds
        // no third polyline here.
        for (ZI_Object* o = sheet->objects.first; o; o = o->next) types.push_back(o->type);
        EXPECT_EQ(types, (std::vector<int32_t>{ZI_TYPE_POLYLINE, ZI_TYPE_HOTSPOT, ZI_TYPE_POLYLINE}));
        ASSERT_EQ(sheet->hotspots.count, 1);
        const ZI_Object* hotspot = sheet->objects.first->next;
        EXPECT_STREQ(hotspot->data.hotspot.info.description, "h1xyz");
        EXPECT_STREQ(hotspot->data.hotspot.info.name, "h1");
        EXPECT_EQ(hotspot->data.hotspot.members.count, 1);
        EXPECT_EQ(Messages().size(), 0u);
    }
}

TEST_F(ForeignFiles, AMalformedAttributeIsPassedOverWithOneMessage)
{
    // A message gives a byte offset for a binary file and a line number for a clear-text one.
    const struct {
        const char* file;
        const char* message;
        const char* description;  // of the hotspot
    } cases[] = {
        {"hotspot_damaged.cgm",
         "APSATTR at byte 42: structured data record type outside 1 to 22 (2019); the attribute \"Description\" is "
         "passed over",
         nullptr},
        {"hotspot_clear_damaged.cgm",
         "APSATTR at line 7: structured data record type outside 1 to 22 (2019); the attribute \"name\" is passed "
         "over",
         "h1xyz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ERR_Clear();
        ZI_Sheet* sheet = NewSheet();
        ASSERT_EQ(Load(Fixture(c.file), sheet), 0);
        // Comparing the whole list also fails on a second message, not just on a wrong one.
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
        ASSERT_EQ(sheet->hotspots.count, 1);
        const ZI_Object* hotspot = sheet->hotspots.first;
        EXPECT_EQ(hotspot->data.hotspot.members.count, 1);
        // In the first file the description itself is the damaged attribute, so it stays null. In
        // the second the name is damaged and the description "h1xyz" survives.
        if (c.description) EXPECT_STREQ(hotspot->data.hotspot.info.description, c.description);
        else EXPECT_EQ(hotspot->data.hotspot.info.description, nullptr);
    }
    // The errors provoked here are expected, so they are not left on the stack for whatever runs
    // next.
    ERR_Clear();
}

TEST_F(ForeignFiles, AFailedLoadSaysWhatAndWhere)
{
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"line_truncated.cgm", "LINE at byte 36: not enough data left in a binary file (2022)"},
        {"line_clear_bad.cgm", "LINE at line 6: clear-text syntax error in an element's parameters (2021)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ERR_Clear();
        // EXPECT rather than ASSERT, so the messages are still compared when the answer is wrong.
        EXPECT_EQ(Load(Fixture(c.file), NewSheet()), 1);
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    }
    ERR_Clear();
}

} // namespace

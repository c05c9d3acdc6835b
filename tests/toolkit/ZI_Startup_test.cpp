// The start-up file of the default properties sheet and the callout helpers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "did/draw/DID_Device.h"
#include "toolkit/ZI_Toolkit.h"

namespace {

int _StartupCalls = 0;
std::string _StartupPath;

// Stands in for the CGM loading: names the sheet and reports two pictures.
int _FakeLoader(const char* path, ZI_Sheet* sheet, int* pictureCount)
{
    ++_StartupCalls;
    _StartupPath = path;
    ZI_SheetProperties p{};
    p.fileName = const_cast<char*>(path);
    ZI_PutSheetProperties(sheet, &p, ZI_SHEET_PROP_FILE_NAME);
    sheet->flags |= ZI_FLAG_MODIFIED;
    *pictureCount = 2;
    return 0;
}

// A scratch folder made the working folder and the fake loader installed, for one test: the
// earlier folder and no loader again when the test ends, however it ends.
struct StartupScope {
    const std::filesystem::path previous = std::filesystem::current_path();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tk_startup_" + std::to_string(::getpid()));
    StartupScope()
    {
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        _StartupCalls = 0;
        _StartupPath.clear();
        ZI_SetStartupLoader(_FakeLoader);
    }
    ~StartupScope()
    {
        ZI_SetStartupLoader(nullptr);
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }
};

TEST(ToolkitStartup, TwoPicturesAreReportedAndTheSheetRenamed)
{
    const StartupScope scope;
    { std::FILE* f = std::fopen("startup.cgm", "wb"); ASSERT_NE(f, nullptr); std::fclose(f); }

    // Without the flag nothing is searched.
    ASSERT_EQ(ZI_ToolkitOpen("runtime", 0), ZI_OK);
    EXPECT_EQ(_StartupCalls, 0);
    ZI_ToolkitClose();

    testing::internal::CaptureStdout();
    ASSERT_EQ(ZI_ToolkitOpen("runtime", 1), ZI_OK);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[ZI_ToolkitOpen] Unable to load multiple CGMS\n");
    EXPECT_EQ(_StartupCalls, 1);
    ZI_Sheet* defaults = ZI_GetDefaultSheet();
    EXPECT_STREQ(defaults->properties.name, "default_properties_sheet");
    EXPECT_EQ(defaults->properties.fileName, nullptr);
    EXPECT_EQ(defaults->flags & ZI_FLAG_MODIFIED, 0);
    ZI_ToolkitClose();
}

TEST(ToolkitCallout, LeaderFollowsTheTextAndCentring)
{
    ASSERT_EQ(ZI_ToolkitOpen("runtime", 0), ZI_OK);
    DidPoint leader[2] = {{0, 0, 0}, {1, 0, 0}};
    char text[] = "AB";
    CalloutData c{};
    c.count = 2;
    c.points = leader;
    c.string = text;
    c.textPosition = DidPoint{5, 0, 0};
    c.text.characterHeight = 1.0f;
    c.text.expansionFactor = 1.0f;
    c.text.upY = 1.0f;
    c.text.baseX = 1.0f;
    c.text.textPrecision = 3;
    c.text.alignmentCode = 1;
    // Detached: the leader ends at the text position and the text moves on beyond it.
    ASSERT_EQ(ZI_FitCalloutLeader(&c, 0), ZI_OK);
    EXPECT_FLOAT_EQ(leader[1].x, 5.0f);
    EXPECT_FLOAT_EQ(c.textPosition.x, 5.3f);
    EXPECT_EQ(c.text.alignmentCode, 2);
    // Centred: the leader's end is pulled onto the margin of the text's box.
    ASSERT_EQ(ZI_SetCalloutCentred(&c, 1), ZI_OK);
    EXPECT_EQ(c.text.alignmentCode, 4);
    EXPECT_LT(leader[1].x, c.textPosition.x);
    ASSERT_EQ(ZI_SetCalloutCentred(&c, 0), ZI_OK);
    EXPECT_EQ(c.text.alignmentCode, 1);
    DidPoint one[1] = {{0, 0, 0}};
    CalloutData shortLeader{};
    shortLeader.count = 1;
    shortLeader.points = one;
    EXPECT_EQ(ZI_FitCalloutLeader(&shortLeader, 1), ZI_FAIL);
    ZI_ToolkitClose();
}

}  // namespace

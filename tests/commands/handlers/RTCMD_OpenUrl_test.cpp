// "openurl": the URL after the site address names a file on the current drive, opened as the
// window's only hotspot sheet.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "CommandFixture.h"

namespace {

namespace fs = std::filesystem;

// Runs "openurl" with a temporary folder standing in for the current drive, then compares the
// sheet names of the current window with what the URL should have opened. SetUp puts one drawing
// in a subfolder and one at the root, so that URLs with and without a folder part can be tried.
// TearDown removes the folder again.
class OpenUrlTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        drive = fs::temp_directory_path() / ("openurl_" + std::to_string(::getpid()));
        fs::create_directories(drive / "drawings" / "plant");
        fs::copy_file(Fixture("gp_plot_binary.cgm"), drive / "drawings" / "plant" / "a.cgm");
        fs::copy_file(Fixture("pu_fill_binary.cgm"), drive / "b.cgm");
        ::setenv("KARVELIN_DRIVE", drive.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("KARVELIN_DRIVE");
        fs::remove_all(drive);
        CommandTest::TearDown();
    }
    // Paths are joined straight after the "x", with no slash between: the "x" counts as part of
    // the site, and "xb.cgm" leaves "b.cgm".
    static constexpr const char* kSite = "http://www.example.com/x";  // 24 characters
    fs::path drive;
};

TEST_F(OpenUrlTest, TheRestOfTheUrlIsAPathOnTheCurrentDrive) {
    ZI_Window* window = CurrentWindow(ZC_KIND_REDLINE_RUNTIME);
    const std::string url = std::string(kSite) + "drawings/plant/a.cgm";
    EXPECT_EQ(Run({"openurl", url}), 1);
    EXPECT_EQ(SheetNames(window), std::vector<std::string>{"a.cgm"});
    // Each link replaces the sheets: the window never piles them up.
    EXPECT_EQ(Run({"openurl", url}), 1);
    EXPECT_EQ(SheetNames(window), std::vector<std::string>{"a.cgm"});
}

TEST_F(OpenUrlTest, WithoutAFolderTheSheetIsNamedAfterTheFile) {
    ZI_Window* window = CurrentWindow(ZC_KIND_REDLINE_RUNTIME);
    EXPECT_EQ(Run({"openurl", std::string(kSite) + "b.cgm"}), 1);
    // The size must hold before the next line indexes the vector; on an empty one that would be
    // undefined.
    ASSERT_EQ(SheetNames(window).size(), 1u);
    EXPECT_EQ(SheetNames(window)[0], "b.cgm");
}

TEST_F(OpenUrlTest, AMissingOrBareUrlOpensNothingAndSaysWhy) {
    ZI_Window* window = CurrentWindow(ZC_KIND_REDLINE_RUNTIME);
    const auto [answer, printed] = RunPrinted({"openurl"});
    // Having no URL is reported in the printed text only; the answer is 1, as for a sheet that
    // opened.
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(printed, "[RTCMD_OpenUrl] ***No URL given***\n");
    EXPECT_EQ(Run({"openurl", kSite}), 1);  // the drive's root is no drawing
    EXPECT_EQ(RunPrinted({"openurl", std::string(kSite) + std::string(300, 'a')}).second,
              "[OpenUrlAsHotspotSheet] ***URL path too long***\n");
    // Checked once for the three runs above, since a sheet from an earlier one would still be
    // listed.
    EXPECT_TRUE(SheetNames(window).empty());
}

}  // namespace

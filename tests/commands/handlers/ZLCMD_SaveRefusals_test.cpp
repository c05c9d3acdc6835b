// The save commands' refusals in the system's boxes, with the reason under what failed: the
// writer's (coded tiles have no clear-text form), a sheet whose load failed (never written, so its
// file keeps the whole drawing), and a window that shows no sheet to save.
#include <filesystem>
#include <fstream>

#include "../../support/CCITT_Fixtures.h"
#include "../../support/CGMW_TileFiles.h"
#include "CommandFixture.h"
#include "toolkit/ZI_File.h"

namespace {

class SaveRefusalTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        folder_ = std::filesystem::temp_directory_path() /
                  ("karvelin-save-refusals-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        CommandTest::TearDown();
    }
    std::string File(const char* name) const { return (folder_ / name).string(); }
    static std::vector<std::string> Shown() {
        std::vector<std::string> shown;
        for (const ShownMessage& m : Messages()) shown.push_back(m.caption + ": " + m.text);
        return shown;
    }
    static std::vector<char> Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path folder_;
};

TEST_F(SaveRefusalTest, CodedTilesAreRefusedInClearTextWithTheWritersReason) {
    const ccitt::FixtureImage g4 = ccitt::FindFixture("t6.bin", 100, 50);
    ASSERT_EQ(g4.width, 100u);
    const std::string tiles = File("tiles.cgm");
    ASSERT_TRUE(CGMW_WriteGroup4TileFile(tiles, g4.width, g4.height, g4.coded));
    CurrentWindow(ZC_KIND_RUNTIME);
    ASSERT_EQ(Run({"opencgm", "-file", tiles, "-sheet", "tiles"}), 1);

    ZC_SetClearText(1);
    const std::string text = File("single.txt");
    EXPECT_EQ(Run({"savesinglecgm", "-as", text}), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Save Graphics As Single CGM: Error saving graphics into " + text +
                                                ".\n" + CGMW_ErrorText(CGMW_ERR_CELLS)});
    EXPECT_FALSE(std::filesystem::exists(text));

    Messages().clear();
    ZC_SetClearText(0);
    const std::string binary = File("single.cgm");
    EXPECT_EQ(Run({"savesinglecgm", "-as", binary}), 1);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(std::filesystem::exists(binary));
}

TEST_F(SaveRefusalTest, ASheetWhoseLoadFailedIsNeverSaved) {
    // The first half of a drawing: the load fails part-way, leaving part of it in the sheet.
    const std::string broken = File("broken.cgm");
    {
        const std::vector<char> whole = Bytes(Fixture("pu_lines_binary.cgm"));
        std::ofstream(broken, std::ios::binary).write(whole.data(), long(whole.size() / 2));
    }
    const std::vector<char> before = Bytes(broken);
    ZI_Window* window = CurrentWindow(ZC_KIND_REDLINE);
    ZI_Sheet* sheet = AddSheet(window, "broken", ZI_SHEET_REDLINE);
    int32_t layer = 0;
    uint8_t flag = 0;
    ASSERT_EQ(ZI_LoadCgm(broken.c_str(), sheet, nullptr, nullptr, &layer, &flag), ZI_FAIL);
    ASSERT_GT(sheet->objects.count, 0);
    ASSERT_EQ(ZI_SetActiveSheet(sheet), ZI_OK);
    // A window that redlines, with the part-loaded sheet marked as changed: only the failed load
    // stops its save.
    ZC_GetWindowState(window)->redliningActive = 1;
    ZI_SetSheetModified(sheet, 1);
    const std::string reason = "A sheet that did not load completely is not saved: it holds only part of its drawing.";

    const std::string elsewhere = File("elsewhere.cgm");
    const struct {
        std::vector<std::string> words;
        int answer;
        std::string shown;
    } cases[] = {
        {{"saveredlining"}, 0, "Save Sheet: Unable to save broken to\n" + broken + "\n" + reason},
        {{"saveredlining", "-as", elsewhere}, 0, "Save Sheet As: Unable to save sheet to  " + elsewhere + "\n" + reason},
        {{"savesinglecgm", "-as", elsewhere}, 1,
         "Save Graphics As Single CGM: Error saving graphics into " + elsewhere + ".\n" + reason},
    };
    for (const auto& c : cases) {
        Messages().clear();
        EXPECT_EQ(Run(c.words), c.answer) << c.shown;
        EXPECT_EQ(Shown(), std::vector<std::string>{c.shown});
        EXPECT_EQ(Bytes(broken), before);
        EXPECT_FALSE(std::filesystem::exists(elsewhere));
    }
}

// Sheets shown as boundary stay out of the one-file save; with nothing else shown, the box says so.
TEST_F(SaveRefusalTest, AWindowShowingOnlyBoundariesHasNothingToSave) {
    CurrentWindow(ZC_KIND_RUNTIME);
    ASSERT_EQ(Run({"opencgm", "-file", Fixture("pu_lines_binary.cgm"), "-sheet", "lines"}), 1);
    ASSERT_EQ(Run({"showsheet", "-asboundary", "-sheet", "lines"}), 1);
    const std::string path = File("nothing.cgm");
    EXPECT_EQ(Run({"savesinglecgm", "-as", path}), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Save Graphics As Single CGM: Error saving graphics into " + path +
                                                ".\nNo sheet is shown to save (sheets shown as boundary are not saved)."});
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Beside a sheet shown whole, a sheet shown as its boundary is saved as a hidden one would be:
// not at all.
TEST_F(SaveRefusalTest, ABoundarySheetIsLeftOutLikeAHiddenOne) {
    CurrentWindow(ZC_KIND_RUNTIME);
    ASSERT_EQ(Run({"opencgm", "-file", Fixture("pu_lines_binary.cgm"), "-sheet", "lines"}), 1);
    ASSERT_EQ(Run({"opencgm", "-file", Fixture("pu_fill_binary.cgm"), "-sheet", "fill"}), 1);
    const std::string both = File("both.cgm"), boundary = File("boundary.cgm"), hidden = File("hidden.cgm");
    EXPECT_EQ(Run({"savesinglecgm", "-as", both}), 1);
    ASSERT_EQ(Run({"showsheet", "-asboundary", "-sheet", "fill"}), 1);
    EXPECT_EQ(Run({"savesinglecgm", "-as", boundary}), 1);
    ASSERT_EQ(Run({"hidesheet", "-sheet", "fill"}), 1);
    ASSERT_EQ(Run({"showsheet", "-asgeometry", "-sheet", "lines"}), 1);  // lines as before, fill hidden
    EXPECT_EQ(Run({"savesinglecgm", "-as", hidden}), 1);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Bytes(boundary), Bytes(hidden));
    EXPECT_GT(Bytes(both).size(), Bytes(boundary).size());
}

}  // namespace

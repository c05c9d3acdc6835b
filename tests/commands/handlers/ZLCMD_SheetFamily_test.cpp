// Sheet commands over two loaded drawings: visibility, boundary mode, colour, placement, the
// redline save's window check and the one-file save of the visible sheets.
#include <filesystem>

#include "CommandFixture.h"
#include "foundation/UTIL_File.h"

namespace {

// Runs the sheet commands through Run and checks what they leave behind: the sheets' own
// properties, the printed refusals, the message boxes or the files on disk. Each test begins with
// Loaded, which opens two drawings as the sheets "lines" and "fill", so commands and expectations
// can name them. Within a test the commands build on one another: an expected state includes what
// earlier commands set, so reordering them changes the results.
class SheetFamilyTest : public CommandTest {
protected:
    // The default kind is a runtime window, and the redline save test depends on that: its refusal
    // comes from the window's kind.
    ZI_Window* Loaded(int32_t kind = ZC_KIND_RUNTIME) {
        ZI_Window* window = CurrentWindow(kind);
        EXPECT_EQ(Run({"opencgm", "-file", Fixture("pu_lines_binary.cgm"), "-sheet", "lines"}), 1);
        EXPECT_EQ(Run({"opencgm", "-file", Fixture("pu_fill_binary.cgm"), "-sheet", "fill"}), 1);
        EXPECT_EQ(SheetNames(window), (std::vector<std::string>{"lines", "fill"}));
        return window;
    }
};

TEST_F(SheetFamilyTest, VisibilityAndBoundary) {
    ZI_Window* window = Loaded();
    ZI_Sheet* lines = Sheet(window, "lines");
    ZI_Sheet* fill = Sheet(window, "fill");
    struct Case {
        std::vector<std::string> words;
        int answer;
        int linesVisible, fillVisible, linesBoundary;
    } cases[] = {
        {{"hidesheet", "-sheet", "lines"}, 1, 0, 1, 0},
        {{"showsheet", "-asboundary", "-sheet", "lines"}, 1, 1, 1, 1},
        // Both modes: as geometry.
        {{"showsheet", "-asb", "-asg", "-sheet", "lines"}, 1, 1, 1, 0},
        {{"hidesheet", "-all"}, 1, 0, 0, 0},
        {{"showsheet", "-list", "both", "-asboundary"}, 1, 1, 1, 1},
        {{"showsheet", "-al", "-asgeometry"}, 1, 1, 1, 0},
        {{"hidesheet", "-list", "absent"}, 0, 1, 1, 0},
        {{"hidesheet"}, 0, 1, 1, 0},
    };
    // The list must exist before the loop, as one row shows both sheets through it. "absent" is
    // not defined, so the row naming it is answered 0.
    ASSERT_EQ(Run({"definelist", "-list", "both", "-e", "lines", "-e", "fill"}), 1);
    // Rows run in order on the same two sheets, and a refused command must leave the state of the
    // row before. After "-al -asgeometry" gives 1, 1, 0, the two refused hides answer 0 and still
    // expect 1, 1, 0.
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.words), c.answer) << c.words[1];
        EXPECT_EQ(lines->properties.visible, c.linesVisible) << c.words[1];
        EXPECT_EQ(fill->properties.visible, c.fillVisible) << c.words[1];
        EXPECT_EQ(lines->properties.shownAsBoundary, c.linesBoundary) << c.words[1];
    }
}

TEST_F(SheetFamilyTest, ColourAndPlacement) {
    ZI_Window* window = Loaded();
    ZI_Sheet* lines = Sheet(window, "lines");
    EXPECT_EQ(Run({"colorsheet", "-color", "red", "-sheet", "lines"}), 1);
    ASSERT_NE(lines->properties.displayColorName, nullptr);
    EXPECT_STREQ(lines->properties.displayColorName, "red");
    EXPECT_EQ(Run({"colorsheet", "-color", "blue", "-all"}), 1);
    EXPECT_STREQ(Sheet(window, "fill")->properties.displayColorName, "blue");
    EXPECT_EQ(Run({"colorsheet", "-sheet", "lines"}), 0);
    EXPECT_EQ(Run({"transformsheet", "-sheet", "lines", "-scale", "2", "-yoffset", "7"}), 1);
    // Only the values of a call are passed on.
    EXPECT_EQ(Run({"transformsheet", "-sheet", "lines", "-xoffset", "5"}), 1);
    // Scale 2 and y offset 7 come from the first call, x offset 5 from the second. Zeros passed
    // for the omitted options would have wiped the first two.
    EXPECT_FLOAT_EQ(lines->properties.scale, 2.0f);
    EXPECT_FLOAT_EQ(lines->properties.xOffset, 5.0f);
    EXPECT_FLOAT_EQ(lines->properties.yOffset, 7.0f);
    EXPECT_EQ(Run({"transformsheet", "-xoffset", "5"}), 0);
    EXPECT_EQ(Run({"transformsheet", "-menu"}), 1);  // only the author opens a dialog
    EXPECT_EQ(Run({"changesheet", "-menu"}), 1);
}

TEST_F(SheetFamilyTest, RedlineSavesNeedARedliningWindow) {
    Loaded();
    EXPECT_EQ(RunPrinted({"saveredlining"}),
              std::make_pair(0, std::string("[ZLCMD_SaveRedlining] ***Target window must be a redline edit window***\n")));
    EXPECT_EQ(Run({"opencomposite"}), 0);  // the host declines the open dialog
    // With no current window the command reports that and stops, so "any.cmp" need not exist.
    ZC_SetCurrentWindow(nullptr);
    EXPECT_EQ(RunPrinted({"opencomposite", "-filename", "any.cmp"}),
              std::make_pair(0, std::string("[ZLCMD_OpenComposite] ***Can't get current target window***\n")));
}

TEST_F(SheetFamilyTest, TheVisibleSheetsSaveAsOneFile) {
    Loaded();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("karvelin-single-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "both.cgm").string();
    EXPECT_EQ(Run({"savesinglecgm", "-as", path}), 1);
    EXPECT_GT(std::filesystem::file_size(path), 0u);
    EXPECT_TRUE(Messages().empty());
    // Without a path the host is asked and, declining, nothing is written.
    EXPECT_EQ(Run({"savesinglecgm", "-menu"}), 1);
    // The one entry is "both.cgm" from the save above.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    // A file that cannot be written is reported in the system's box.
    EXPECT_EQ(Run({"savesinglecgm", "-as", (folder / "no" / "such.cgm").string()}), 1);
    // The command answers 1 even when writing fails, so the box is what tells the failure. The
    // folder "no" is not created here, which makes the path unwritable.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].caption, "Save Graphics As Single CGM");
    std::filesystem::remove_all(folder);
}

}  // namespace

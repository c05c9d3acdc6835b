// The runtime's sheet commands: targeting, "opencgm" options, "closesheet" scopes, "delete".
#include "CommandFixture.h"
#include "commands/handlers/ZC_HandlerSupport.h"

namespace {

class SheetCommandTest : public CommandTest {};

// Without a drawing window as the current window of the source the three commands refuse with
// their own diagnostic; the main window (kind 1) is no target.
TEST_F(SheetCommandTest, NoTargetWindowPrintsTheDiagnostic) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"opencgm", "-file", Fixture("pu_lines_binary.cgm")}, "[RTCMD_OpenCgm] ***Can't get current target window***\n"},
        {{"closesheet", "-all"}, "[RTCMD_CloseSheet] ***Can't get current target window***\n"},
        {{"delete"}, "[RTCMD_Delete] ***Can't get current target window***\n"},
    };
    for (int kind : {-1, ZC_KIND_MAIN}) {
        if (kind == ZC_KIND_MAIN) {
            ZI_Window* main = nullptr;
            ASSERT_EQ(ZI_NewWindow(&main), ZI_OK);
            ZC_SetAllCurrentWindows(main);
        }
        for (const auto& [words, diagnostic] : cases) {
            const auto [answer, printed] = RunPrinted(words);
            EXPECT_EQ(answer, 0) << words[0] << " kind " << kind;
            EXPECT_EQ(printed, diagnostic) << kind;
        }
    }
}

TEST_F(SheetCommandTest, OpenCgmDefaultsToTheBaseNameAsAnOverlay) {
    ZI_Window* window = CurrentWindow(ZC_KIND_REDLINE_RUNTIME);
    const auto [answer, printed] = RunPrinted({"opencgm", "-file", Fixture("pu_lines_binary.cgm")});
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(printed, "");
    ZI_Sheet* sheet = Sheet(window, "pu_lines_binary.cgm");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->properties.sheetType, 1);
    EXPECT_EQ(sheet->properties.visible, 1);
    EXPECT_FLOAT_EQ(sheet->properties.scale, 1.0f);
    EXPECT_FLOAT_EQ(sheet->properties.xOffset, 0.0f);
    EXPECT_FLOAT_EQ(sheet->properties.yOffset, 0.0f);
    int32_t objects = 0;
    ASSERT_EQ(ZI_GetCount(sheet, &objects), ZI_OK);
    EXPECT_GT(objects, 0);
    int32_t drawings = 0;
    ZC_GetDrawingCount(window, &drawings);
    EXPECT_EQ(drawings, 1);
}

// A backslash path gives the text after the last backslash as the sheet name.
TEST_F(SheetCommandTest, OpenCgmOptions) {
    ZI_Window* window = CurrentWindow(ZC_KIND_RUNTIME);
    const std::string file = Fixture("pu_fill_binary.cgm");
    struct Case {
        std::vector<std::string> extra;
        const char* sheet;
        int32_t type;
        float x, y, scale;
    } cases[] = {
        {{"-sheet", "a", "-type", "Hotspot"}, "a", 1, 0, 0, 1},
        {{"-sheet", "b", "-type", "hotspot"}, "b", 3, 0, 0, 1},
        {{"-sheet", "c", "-type", "base", "-x", "10", "-y", "-5.5", "-sc", "2"}, "c", 0, 10, -5.5f, 2},
        {{"-sheet", "d", "-type", "redline", "-xoffset", "500001", "-scale", "abc"}, "d", 2, 0, 0, 1},
        {{"-s", "e", "-t", "overlay", "-noshow"}, "e", 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"opencgm", "-file", file};
        words.insert(words.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(Run(words), 1) << c.sheet;
        ZI_Sheet* sheet = Sheet(window, c.sheet);
        ASSERT_NE(sheet, nullptr) << c.sheet;
        EXPECT_EQ(sheet->properties.sheetType, c.type) << c.sheet;
        EXPECT_FLOAT_EQ(sheet->properties.xOffset, c.x) << c.sheet;
        EXPECT_FLOAT_EQ(sheet->properties.yOffset, c.y) << c.sheet;
        EXPECT_FLOAT_EQ(sheet->properties.scale, c.scale) << c.sheet;
    }
    // The offset out of range showed its box; the word that is no number showed none.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, "Value out of range");
    EXPECT_EQ(Messages()[0].caption, "Scalar Error");
}

TEST_F(SheetCommandTest, OpenCgmScaleZeroIsRefusedAndOneUsed) {
    ZI_Window* window = CurrentWindow(ZC_KIND_RUNTIME);
    EXPECT_EQ(Run({"opencgm", "-file", "C:\\dir\\" + std::string("x.cgm"), "-scale", "0"}), 1);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].caption, "Scalar Error");
    // The file does not exist: the runtime opened nothing and the command still did its part.
    EXPECT_TRUE(SheetNames(window).empty());
    EXPECT_EQ(Run({"opencgm", "-file", Fixture("pu_fill_binary.cgm"), "-scale", "0"}), 1);
    ZI_Sheet* sheet = Sheet(window, "pu_fill_binary.cgm");
    ASSERT_NE(sheet, nullptr);
    EXPECT_FLOAT_EQ(sheet->properties.scale, 1.0f);
}

TEST_F(SheetCommandTest, OpenCgmWithoutFileOpensNothing) {
    ZI_Window* window = CurrentWindow(ZC_KIND_RUNTIME);
    EXPECT_EQ(Run({"opencgm", "-sheet", "s"}), 0);
    EXPECT_EQ(Run({"opencgm", "-sheet", "s", "-file"}), 0);  // a value option as the last word is absent
    EXPECT_EQ(Run({"opencgm", "-file", std::string(300, 'f')}), 0);  // too long for its room
    EXPECT_TRUE(SheetNames(window).empty());
    EXPECT_EQ(Run({"opencgm", "-menu", "-file", Fixture("pu_fill_binary.cgm")}), 1);
    EXPECT_TRUE(SheetNames(window).empty());
}

// Two sheets of one name stay apart: the second gets a number.
TEST_F(SheetCommandTest, CloseSheetScopes) {
    ZI_Window* window = CurrentWindow(ZC_KIND_RUNTIME);
    const std::string file = Fixture("pu_lines_binary.cgm");
    auto open = [&](const char* name) { ASSERT_EQ(Run({"opencgm", "-file", file, "-sheet", name}), 1); };
    open("a");
    open("b");
    open("c");
    open("c");
    EXPECT_EQ(SheetNames(window), (std::vector<std::string>{"a", "b", "c", "c1"}));
    EXPECT_EQ(Run({"closesheet"}), 0);
    EXPECT_EQ(Run({"closesheet", "-sheet", "b"}), 1);
    EXPECT_EQ(SheetNames(window), (std::vector<std::string>{"a", "c", "c1"}));
    EXPECT_EQ(Run({"closesheet", "-list", "missing"}), 0);
    ASSERT_EQ(Run({"definelist", "-list", "L", "-element", "c1", "-element", "a", "-element", "none"}), 1);
    EXPECT_EQ(Run({"closesheet", "-f", "-list", "L", "-sheet", "c"}), 1);
    EXPECT_EQ(SheetNames(window), (std::vector<std::string>{"c"}));
    ASSERT_EQ(Run({"definelist", "-list", "L"}), 1);
    EXPECT_EQ(Run({"closesheet", "-list", "L"}), 0);  // an empty list closes nothing
    open("d");
    EXPECT_EQ(Run({"closesheet", "-all", "-sheet", "x"}), 1);
    EXPECT_TRUE(SheetNames(window).empty());
    int32_t drawings = -1;
    ZC_GetDrawingCount(window, &drawings);
    EXPECT_EQ(drawings, 0);
}

// Until objects can be indicated interactively, nothing is ever picked: nothing is deleted.
TEST_F(SheetCommandTest, DeleteWithNothingIndicated) {
    CurrentWindow(ZC_KIND_RUNTIME);
    const auto [answer, printed] = RunPrinted({"delete"});
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(printed, "");
}

}  // namespace

namespace {

class TargetTest : public CommandTest {};

// The target-or-main variant falls back to the main window and says so only when there is none.
TEST_F(TargetTest, TargetOrMainWindow) {
    ZI_Window* window = reinterpret_cast<ZI_Window*>(1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ZC_TargetOrMainWindow("ZLCMD_Zoom", &window, nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[ZLCMD_Zoom] ***Can't get main window***\n");
    EXPECT_EQ(window, nullptr);
    ZI_Window* made = CurrentWindow(ZC_KIND_AUTHOR);
    WindowState* state = nullptr;
    EXPECT_EQ(ZC_TargetOrMainWindow("ZLCMD_Zoom", &window, &state), ZC_KIND_AUTHOR);
    EXPECT_EQ(window, made);
    EXPECT_EQ(state, ZC_GetWindowState(made));
}

}  // namespace

namespace {

class SourceTest : public CommandTest {};

// Each command source has its own current window: a window current for scripts is no target
// for a command from a socket link or a menu.
TEST_F(SourceTest, TheTargetIsTheCurrentWindowOfTheSource) {
    ZI_Window* window = CurrentWindow(ZC_KIND_RUNTIME);  // current for the script source
    const std::string file = Fixture("pu_lines_binary.cgm");
    for (int source : {ZC_SOURCE_LINK, ZC_SOURCE_HOTSPOT, ZC_SOURCE_MENU}) {
        ZC_SetCommandSource(source);
        EXPECT_EQ(RunPrinted({"opencgm", "-file", file}).first, 0) << source;
    }
    EXPECT_TRUE(SheetNames(window).empty());
    ZC_SetCommandSource(ZC_SOURCE_SCRIPT);
    EXPECT_EQ(Run({"opencgm", "-file", file}), 1);
    EXPECT_EQ(SheetNames(window), std::vector<std::string>{"pu_lines_binary.cgm"});
}

}  // namespace

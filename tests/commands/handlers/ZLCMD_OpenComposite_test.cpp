// "opencomposite" in windows of each kind, over a composite file with a redline file beside it:
// whether the drawing's redlines are asked about, loaded or left alone follows the window's kind
// and, in redlining windows only, the options.
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "CanvasCommandFixture.h"
#include "zc/common/ZC_Dialogs.h"

namespace {

class OpenCompositeTest : public CanvasCommandTest {
protected:
    OpenCompositeTest() : CanvasCommandTest(200, 200) {}
    void SetUp() override {
        CanvasCommandTest::SetUp();
        Questions().clear();
        ZC_GetAppHooks()->QuestionBox = [](ZI_Window*, const char* text, const char*, int) {
            Questions().push_back(text ? text : "");
            return ZC_ANSWER_NO;
        };
        root_ = std::filesystem::temp_directory_path() / ("karvelin-opencomposite-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
    }
    void TearDown() override {
        CanvasCommandTest::TearDown();
        std::filesystem::remove_all(root_);
    }
    static std::vector<std::string>& Questions() {
        static std::vector<std::string> questions;
        return questions;
    }
    // A folder of its own holding "set.cmp", which lists one drawing, and the redline file "set.001".
    std::string Composite(int index) const {
        const std::filesystem::path folder = root_ / std::to_string(index);
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "set.cmp") << "-file " << Fixture("pu_lines_binary.cgm") << " -name lines\n";
        std::filesystem::copy_file(Fixture("pu_fill_binary.cgm"), folder / "set.001");
        return (folder / "set.cmp").string();
    }

    std::filesystem::path root_;
};

TEST_F(OpenCompositeTest, TheRedlinesOfTheDrawingFollowTheKindAndTheOptions) {
    const struct {
        int32_t kind;
        std::vector<std::string> options;
        bool asked;   // "Do you want to open associated redline sheets?"
        bool loaded;  // the redline file became a sheet
    } cases[] = {
        {ZC_KIND_REDLINE_RUNTIME, {}, true, false},  // answered no
        {ZC_KIND_REDLINE_RUNTIME, {"-loadredlines"}, false, true},
        {ZC_KIND_REDLINE_RUNTIME, {"-noloadredlines"}, false, false},
        {ZC_KIND_REDLINE, {}, false, true},
        {ZC_KIND_REDLINE, {"-noload"}, false, false},
        {ZC_KIND_RUNTIME, {"-loadredlines"}, false, false},  // a window that cannot redline ignores it
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.options.empty() ? "" : " " + c.options[0]));
        ZI_Window* window = CanvasWindow(c.kind);
        Questions().clear();
        std::vector<std::string> words{"opencomposite", "-filename", Composite(index++)};
        words.insert(words.end(), c.options.begin(), c.options.end());
        EXPECT_EQ(Run(words), 1);
        EXPECT_EQ(!Questions().empty() && Questions()[0] == "Do you want to open associated redline sheets?", c.asked);
        EXPECT_EQ(Sheet(window, "set.001") != nullptr, c.loaded);
        EXPECT_NE(Sheet(window, "lines"), nullptr);
    }
}

}  // namespace

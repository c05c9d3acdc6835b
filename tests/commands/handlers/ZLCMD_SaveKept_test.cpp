// A save that cannot write back everything its drawing's load kept says so, per kind and count,
// before it writes; over the drawing's own file it asks first, and an answer other than yes keeps
// the file as it was.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "CommandFixture.h"

namespace {

class SaveKeptTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        folder_ = std::filesystem::temp_directory_path() /
                  ("karvelin-save-kept-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        Questions().clear();
        ZC_GetAppHooks()->QuestionBox = &Ask;
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        CommandTest::TearDown();
    }
    static std::vector<std::string>& Questions() {
        static std::vector<std::string> questions;
        return questions;
    }
    static int& Answer() {
        static int answer = 0;
        return answer;
    }
    static int Ask(ZI_Window*, const char* text, const char*, int) {
        Questions().emplace_back(text ? text : "");
        return Answer();
    }
    std::string File(const char* name) const { return (folder_ / name).string(); }
    static std::vector<char> Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path folder_;
};

TEST_F(SaveKeptTest, OverItsOwnFileTheSaveAsksAndElsewhereItSays) {
    const std::string own = File("plan.cgm");
    std::filesystem::copy_file(std::string(KARVELIN_TEST_DATA) + "/save/kept_elements_clear.cgm", own);
    const std::vector<char> before = Bytes(own);
    CurrentWindow(ZC_KIND_RUNTIME);
    ASSERT_EQ(Run({"opencgm", "-file", own, "-sheet", "plan"}), 1);
    ZC_SetClearText(0);  // binary: the bytes of the clear-text figure brackets cannot go
    const std::string told = "1 BEGFIGURE element, 1 ENDFIGURE element, 1 LINEEDGETYPEDEF element";

    for (int answer : {0, ZC_ANSWER_NO}) {
        Answer() = answer;
        Questions().clear();
        EXPECT_EQ(Run({"savesinglecgm", "-as", own}), 1);
        ASSERT_EQ(Questions().size(), 1u) << answer;
        EXPECT_NE(Questions()[0].find(told), std::string::npos) << Questions()[0];
        EXPECT_EQ(Bytes(own), before);
    }
    EXPECT_TRUE(Messages().empty());

    const std::string elsewhere = File("copy.cgm");
    EXPECT_EQ(Run({"savesinglecgm", "-as", elsewhere}), 1);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].text.find(told), std::string::npos) << Messages()[0].text;
    EXPECT_TRUE(std::filesystem::exists(elsewhere));

    Answer() = ZC_ANSWER_YES;
    Questions().clear();
    EXPECT_EQ(Run({"savesinglecgm", "-as", own}), 1);
    EXPECT_EQ(Questions().size(), 1u);
    EXPECT_NE(Bytes(own), before);

    // In its own encoding nothing is left out: no question, no box.
    Messages().clear();
    Questions().clear();
    ZC_SetClearText(1);
    const std::string text = File("copy.txt");
    EXPECT_EQ(Run({"savesinglecgm", "-as", text}), 1);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(Questions().empty());
}

}  // namespace

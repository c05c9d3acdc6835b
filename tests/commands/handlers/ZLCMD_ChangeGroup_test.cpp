// "changegroup" on the selected lines of a loaded drawing's active sheet: author windows group by
// name, by a generated name or out of any group; redline windows always make a new group or put
// each object alone; nothing changes without a selection or in other windows.
#include "../../support/ZI_TestLines.h"
#include "CommandFixture.h"
#include "toolkit/ZI_Select.h"

namespace {

class ChangeGroupTest : public CommandTest {
protected:
    // A window of the kind with a loaded drawing as its active sheet, two new lines selected.
    void Window(int32_t kind) {
        window_ = CurrentWindow(kind);
        ASSERT_EQ(Run({"opencgm", "-file", Fixture("pu_lines_binary.cgm"), "-sheet", "lines"}), 1);
        ZI_Sheet* sheet = Sheet(window_, "lines");
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(ZI_SetActiveSheet(sheet), ZI_OK);
        for (ZI_Object*& line : lines_) {
            line = ZI_TestAddLine(sheet, 0, 0, 1, 1);
            ASSERT_EQ(ZI_SelectObject(line), ZI_OK);
        }
    }
    // The two lines' group names, "-" for none.
    std::pair<std::string, std::string> Groups() const {
        auto name = [](ZI_Object* object) {
            ZI_Group* group = nullptr;
            ZI_GetObjectGroup(object, &group);
            return std::string(group && group->info.name ? group->info.name : "-");
        };
        return {name(lines_[0]), name(lines_[1])};
    }

    ZI_Window* window_ = nullptr;
    ZI_Object* lines_[2] = {};
};

TEST_F(ChangeGroupTest, AuthorWindowsGroupAsTheOptionsSay) {
    Window(ZC_KIND_AUTHOR);
    const struct {
        std::vector<std::string> words;
        int answer;
        std::pair<std::string, std::string> groups;
    } cases[] = {
        {{"changegroup"}, 0, {"-", "-"}},
        {{"changegroup", "-group"}, 0, {"-", "-"}},  // the host declines the name prompt
        {{"changegroup", "-group", "valves"}, 1, {"valves", "valves"}},
        {{"changegroup", "-generategroup"}, 1, {"new_group", "new_group"}},
        {{"changegroup", "-gen"}, 1, {"new_group1", "new_group1"}},
        {{"changegroup", "-none"}, 1, {"-", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.size() > 1 ? c.words[1] : "no option");
        EXPECT_EQ(Run(c.words), c.answer);
        EXPECT_EQ(Groups(), c.groups);
    }
}

TEST_F(ChangeGroupTest, RedlineWindowsMakeNewGroupsOnly) {
    Window(ZC_KIND_REDLINE_RUNTIME);
    EXPECT_EQ(Run({"changegroup", "-group", "valves"}), 1);  // the name is not used
    EXPECT_EQ(Groups(), std::make_pair(std::string("new_group"), std::string("new_group")));
    EXPECT_EQ(Run({"changegroup", "-none"}), 1);
    const auto alone = Groups();
    EXPECT_NE(alone.first, "-");
    EXPECT_NE(alone.second, "-");
    EXPECT_NE(alone.first, alone.second);
    EXPECT_NE(alone.first, "new_group");
}

TEST_F(ChangeGroupTest, NothingChangesWithoutASelectionOrInOtherWindows) {
    Window(ZC_KIND_RUNTIME);
    EXPECT_EQ(Run({"changegroup", "-none"}), 0);
    EXPECT_EQ(Run({"changegroup", "-group", "valves"}), 0);
    EXPECT_EQ(Groups(), std::make_pair(std::string("-"), std::string("-")));
    Window(ZC_KIND_AUTHOR);
    for (ZI_Object* line : lines_) ZI_DeselectObject(line);
    EXPECT_EQ(Run({"changegroup", "-group", "valves"}), 0);
    EXPECT_EQ(Groups(), std::make_pair(std::string("-"), std::string("-")));
    ZC_SetCurrentWindow(nullptr);
    EXPECT_EQ(RunPrinted({"changegroup", "-none"}),
              std::make_pair(0, std::string("[ZLCMD_ChangeGroup] ***Can't get current target window***\n")));
}

}  // namespace

// Picking objects interactively: a click takes the topmost object under it, a drag takes what
// lies wholly inside its box, an abandoned prompt answers cancelled; driven by the platform's
// input script on a canvas window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/USR_ScriptedInput.h"
#include "../../support/ZI_TestLines.h"
#include "../ZC_CanvasFixture.h"
#include "commands/table/ZC_CommandTable.h"
#include "did/didw/DIDW_Event.h"
#include "menulang/ZC_MenuParser.h"
#include "platform/user/USR_Input.h"
#include "platform/user/USR_Script.h"
#include "toolkit/ZI_Select.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/menus/ZC_Menus.h"
#include "zc/select/ZC_Select.h"

namespace {

class IndicateTest : public ScriptedCanvasTest {
protected:
    void SetUp() override {
        ScriptedCanvasTest::SetUp();
        ZC_GetAppHooks()->StatusText = [](ZI_Window*, const char* text) {
            statusTexts().push_back(text ? text : "");
            return 1;
        };
        statusTexts().clear();
        ShowWorldAsPixels();
        sheet = NewActiveSheet();
        upper = ZI_TestAddLine(sheet, 10, 50, 50, 50);   // canvas row 30
        lower = ZI_TestAddLine(sheet, 10, 40, 50, 40);   // canvas row 40
        far = ZI_TestAddLine(sheet, 90, 10, 110, 10);    // canvas row 70
    }
    static std::vector<std::string>& statusTexts() {
        static std::vector<std::string> texts;
        return texts;
    }
    // The objects picked for the operation, deselected again for the next pick.
    std::vector<ZI_Object*> Indicate(int operation, int* answer) {
        ZI_Object** objects = nullptr;
        *answer = ZC_IndicateObjects(window, &objects, operation);
        std::vector<ZI_Object*> picked;
        for (int i = 0; i < *answer; ++i) picked.push_back(objects[i]);
        ZC_FreeList(objects);
        for (ZI_Object* object : {upper, lower, far}) ZI_DeselectObject(object);
        return picked;
    }

    ZI_Sheet* sheet = nullptr;
    ZI_Object* upper = nullptr;
    ZI_Object* lower = nullptr;
    ZI_Object* far = nullptr;
};

TEST_F(IndicateTest, AClickTakesTheObjectUnderIt) {
    Script("click left " + At(30, 31) + "\n");
    int answer = 0;
    EXPECT_EQ(Indicate(ZC_INDICATE_CUT, &answer), std::vector<ZI_Object*>{upper});
    EXPECT_EQ(answer, 1);
    ASSERT_FALSE(statusTexts().empty());
    EXPECT_EQ(statusTexts().front(), "Indicate objects to cut");

    Script("click left " + At(80, 20) + "\n");  // nothing there
    EXPECT_TRUE(Indicate(ZC_INDICATE_ANY, &answer).empty());
    EXPECT_EQ(answer, 0);
}

TEST_F(IndicateTest, ADragTakesWhatLiesInsideItsBox) {
    Script("press left " + At(60, 45) + "\nwait 300\nmove " + At(30, 35) + "\nmove " + At(5, 25) +
           "\nwait 300\nrelease left " + At(5, 25) + "\n");
    int answer = 0;
    EXPECT_EQ(Indicate(ZC_INDICATE_ANY, &answer), (std::vector<ZI_Object*>{upper, lower}));
    EXPECT_EQ(answer, 2);
}

TEST_F(IndicateTest, AnAbandonedPromptOrNoActiveSheetIsCancelled) {
    Script("key escape\n");
    int answer = 0;
    EXPECT_TRUE(Indicate(ZC_INDICATE_ANY, &answer).empty());
    EXPECT_EQ(answer, -1);
    ZI_ClearActiveSheet(window);
    EXPECT_TRUE(Indicate(ZC_INDICATE_ANY, &answer).empty());
    EXPECT_EQ(answer, -1);
}

// The points a finished prompt took stay with the window; the right button is free again.
TEST_F(IndicateTest, AfterAPickTheRightButtonOpensThePopupAgain) {
    const std::string definition = "MENU_BAR \"M\" END\nPOPUP_MENU \"A\" END\n"
                                   "MENU_ITEM \"M\" LABEL \"m\" SUB_ITEMS \"A\" END END\n"
                                   "MENU_ITEM \"A\" LABEL \"a\" EXECUTE \"zoom\" END\n";
    state->menuDefinition = ZC_ParseMenuBarFromString(definition.c_str(), definition.size(), nullptr);
    ASSERT_NE(state->menuDefinition, nullptr);
    Script("click left " + At(30, 31) + "\n");
    int answer = 0;
    Indicate(ZC_INDICATE_ANY, &answer);
    ASSERT_EQ(answer, 1);
    ASSERT_EQ(USR_LoadReplyScript("menu cancel\n", nullptr), 0);
    EXPECT_EQ(ShowPopupMenu(canvas, 10, 10), 1);
    EXPECT_EQ(USR_RepliesLeft(), 0);
}

// The delete command picks pass after pass until nothing is indicated; undo puts the objects back.
TEST_F(IndicateTest, DeleteCommandThenUndo) {
    state->kind = ZC_KIND_AUTHOR;
    ZC_SetCommandSource(ZC_SOURCE_MENU);
    ZC_SetCurrentWindow(window);
    Script("click left " + At(30, 31) + "\nwait 300\nclick left " + At(100, 70) + "\nwait 300\nkey escape\n");
    char word[] = "delete";
    char* words[] = {word, nullptr};
    EXPECT_EQ(RTCMD_Delete(nullptr, 1, words), 1);
    std::vector<ZI_Object*> left;
    for (ZI_Object* object = sheet->objects.first; object; object = object->next) left.push_back(object);
    EXPECT_EQ(left, std::vector<ZI_Object*>{lower});
    EXPECT_EQ(window->undoList.count, 2);  // one step a pass

    ZC_Undo(window);
    ZC_Undo(window);
    int32_t count = 0;
    ZI_GetCount(sheet, &count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(sheet->objects.first, upper);
}

}  // namespace

// Commands run in a started runtime: a script that opens, lists and closes sheets of a runtime
// window, and "exitdrovane" with the exit question answered through the reply script.
#include <string>

#include "../../zc/ZC_TestSupport.h"
#include "commands/nlist/NLIST_Registry.h"
#include "commands/table/ZC_CommandTable.h"
#include "script/gate/ZC_ScriptGate.h"

namespace {

class StartedRuntimeTest : public ScratchRuntimeTest {
protected:
    void SetUp() override {
        ScratchRuntimeTest::SetUp();
        testing::internal::CaptureStderr();
        const int started = RuntimeStartup(nullptr, 0, 1, GetDesktopWindow(), "");
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(started, 1);
        ASSERT_TRUE(ZC_IsRuntimeStarted());
    }
    void TearDown() override {
        NLIST_DestroyRegistry();
        ScratchRuntimeTest::TearDown();
    }
};

TEST_F(StartedRuntimeTest, NoKeepsTheRuntimeAndYesEndsIt) {
    ASSERT_EQ(USR_LoadReplyScript("messagebox \"Runtime Exit\" \"Do you really want to exit Runtime?\" no\n"
                                  "messagebox \"Runtime Exit\" \"Do you really want to exit Runtime?\" yes\n",
                                  nullptr),
              0);
    USR_ClearRequestLog();
    EXPECT_EQ(ZC_RunCommandWords(ZC_GetInterpreter(), {"exitdrovane"}), 1);
    EXPECT_EQ(USR_LogCount("MessageBoxA"), 1);
    EXPECT_TRUE(ZC_IsRuntimeStarted());
    EXPECT_EQ(ZC_RunCommandWords(ZC_GetInterpreter(), {"exitdrovane"}), 1);
    EXPECT_FALSE(ZC_IsRuntimeStarted());
    EXPECT_EQ(USR_RepliesLeft(), 0);
    EXPECT_EQ(USR_LogCount("unanswered"), 0);
}

TEST_F(StartedRuntimeTest, ForceEndsWithoutAsking) {
    USR_ClearRequestLog();
    EXPECT_EQ(ZC_RunCommandWords(ZC_GetInterpreter(), {"exitdrovane", "-f"}), 1);
    EXPECT_FALSE(ZC_IsRuntimeStarted());
    EXPECT_EQ(USR_LogCount("unanswered"), 0);
    EXPECT_EQ(USR_LogCount("MessageBoxA"), 0);
}

// The road of a drawing from a script: two sheets opened, named in a list, the list replied and
// its sheets closed, all through the script interpreter of the runtime.
TEST_F(StartedRuntimeTest, ScriptOpensListsAndClosesSheets) {
    ZI_Window* window = NewRuntimeWindow(GetDesktopWindow());
    ASSERT_NE(window, nullptr);
    ZC_SetCommandSource(ZC_SOURCE_SCRIPT);
    ZC_SetCurrentWindow(window);
    ZC_SetStdinCompanionOn(1);
    const std::string data = std::string(KARVELIN_TEST_DATA) + "/cgm/";
    const std::string script = "opencgm -file " + data + "pu_lines_binary.cgm -sheet lines\n"
                               "opencgm -file " + data + "pu_fill_clear_text.cgm -type base\n"
                               "definelist -list shown -element lines -element pu_fill_clear_text.cgm\n"
                               "querylist -list shown\n"
                               "closesheet -list shown\n"
                               "querylist -all\n";
    testing::internal::CaptureStdout();
    ZC_RunScript(ZC_GetInterpreter(), script.c_str());
    const std::string replies = testing::internal::GetCapturedStdout();
    ZC_SetStdinCompanionOn(0);
    EXPECT_EQ(replies, "lines\npu_fill_clear_text.cgm\nshown\n");
    int32_t sheets = -1;
    ASSERT_EQ(ZI_GetSheetCount(window, &sheets), ZI_OK);
    EXPECT_EQ(sheets, 0);
    std::string name;
    ZC_GetWindowName(window, &name);
    EXPECT_EQ(name, data + "pu_fill_clear_text.cgm");
}

}  // namespace

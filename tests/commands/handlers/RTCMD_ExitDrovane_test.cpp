// "exitdrovane": the exit question answered through the reply script, and the forced exit.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../../zc/ZC_TestSupport.h"
#include "commands/table/ZC_CommandTable.h"
#include "platform/kernel/KRN_System.h"
#include "platform/registry/REG_Registry.h"

namespace {

// Starts a whole runtime for each test on a scratch registry, runs the exit command against it and
// checks whether the runtime is still started. SetUp points the registry at a temporary folder
// before the start-up. Answers to the exit question come from the reply script, and the request
// log shows whether a box was asked for.
class ExitTest : public RuntimeTest {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/karvelin-exit-XXXXXX";
        folder = mkdtemp(pattern);
        setenv("KARVELIN_REGISTRY", (folder + "/registry.txt").c_str(), 1);
        REG_Reload();
        KRN_SetEnv("DROVANE", nullptr);
        RuntimeTest::SetUp();
        ZI_ToolkitClose();  // the start-up opens it
        testing::internal::CaptureStderr();
        const int started = RuntimeStartup(nullptr, 0, 1, GetDesktopWindow(), "");
        testing::internal::GetCapturedStderr();
        // Checked only after the capture has ended: a failing ASSERT leaves SetUp at once and
        // would keep stderr captured.
        ASSERT_EQ(started, 1);
        ASSERT_TRUE(ZC_IsRuntimeStarted());
    }
    void TearDown() override {
        RuntimeTest::TearDown();
        unsetenv("KARVELIN_REGISTRY");
        REG_Reload();
        std::filesystem::remove_all(folder);
    }
    std::string folder;
};

TEST_F(ExitTest, NoKeepsTheRuntimeAndYesEndsIt) {
    ASSERT_EQ(USR_LoadReplyScript("messagebox \"Runtime Exit\" \"Do you really want to exit Runtime?\" no\n"
                                  "messagebox \"Runtime Exit\" \"Do you really want to exit Runtime?\" yes\n",
                                  nullptr),
              0);
    USR_ClearRequestLog();
    EXPECT_EQ(ZC_RunCommandWords(ZC_GetInterpreter(), {"exitdrovane"}), 1);
    EXPECT_EQ(USR_LogCount("MessageBoxA"), 1);
    EXPECT_TRUE(ZC_IsRuntimeStarted());
    // The declined run answered 1 as well, so only the started state tells the two runs apart.
    EXPECT_EQ(ZC_RunCommandWords(ZC_GetInterpreter(), {"exitdrovane"}), 1);
    EXPECT_FALSE(ZC_IsRuntimeStarted());
    EXPECT_EQ(USR_RepliesLeft(), 0);
    EXPECT_EQ(USR_LogCount("unanswered"), 0);
}

TEST_F(ExitTest, ForceEndsWithoutAsking) {
    USR_ClearRequestLog();
    EXPECT_EQ(ZC_RunCommandWords(ZC_GetInterpreter(), {"exitdrovane", "-f"}), 1);
    EXPECT_FALSE(ZC_IsRuntimeStarted());
    EXPECT_EQ(USR_LogCount("unanswered"), 0);
    EXPECT_EQ(USR_LogCount("MessageBoxA"), 0);
}

}  // namespace

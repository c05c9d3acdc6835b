// Message boxes and questions through the reply script, the error stack and the file dialog.
#include "foundation/ERR_Error.h"
#include "zc/common/ZC_Dialogs.h"
#include "ZC_TestSupport.h"

namespace {

using DialogsTest = RuntimeTest;

// Each case loads a script with a single reply, so the box that follows can only take the answer
// meant for it.
TEST_F(DialogsTest, QuestionAnswersMapToThreeTwoSix) {
    FillAppHooks();
    struct Case {
        const char* reply;
        int withCancel;
        int expected;
    } cases[] = {{"yes", 0, ZC_ANSWER_YES}, {"no", 0, ZC_ANSWER_NO}, {"cancel", 1, ZC_ANSWER_CANCEL},
                 {"yes", 1, ZC_ANSWER_YES}};
    for (const Case& c : cases) {
        // The first pattern has to match the caption "Q" given to the box below, and the star
        // accepts its text.
        const std::string script = std::string("messagebox \"Q\" \"*\" ") + c.reply + "\n";
        ASSERT_EQ(USR_LoadReplyScript(script.c_str(), nullptr), 0);
        EXPECT_EQ(ZC_QuestionBox(nullptr, "Save?", "Q", c.withCancel), c.expected) << c.reply;
    }
    USR_ClearReplyScript();
    EXPECT_EQ(ZC_QuestionBox(nullptr, "Save?", "Q", 1), ZC_ANSWER_CANCEL);  // unanswered: the safe default
}

// The box is called without a window, so it reaches the window's data through the current window.
// The source is set before that window, because a window set under an unset source is refused.
TEST_F(DialogsTest, DeclinedExitLetsToolsRunAgain) {
    FillAppHooks();
    ZI_Window* window = NewToolkitWindow();
    auto* data = new RuntimeWindowData();
    ASSERT_EQ(ZC_NewWindowState(window, data), 1);
    ZC_SetCommandSource(ZC_SOURCE_MENU);
    ZC_SetCurrentWindow(window);
    ASSERT_EQ(USR_LoadReplyScript("messagebox \"*\" \"*\" no\n", nullptr), 0);
    EXPECT_EQ(ZC_QuestionBox(nullptr, "Do you really want to exit Runtime?", "Runtime Exit", 0), ZC_ANSWER_NO);
    // The exit command of the menu test in the hotspot tests leaves this flag at 0; the "no" has
    // to leave it at 1.
    EXPECT_EQ(data->toolsOnMove, 1);
}

TEST_F(DialogsTest, ErrorsAreShownTogether) {
    FillAppHooks();
    ERR_Clear();
    // An empty text is not counted as an error.
    ZC_ErrorBox("");
    EXPECT_EQ(ZC_ErrorCount(), 0);
    USR_ClearRequestLog();
    // With nothing collected, showing the errors opens no box at all, so the request log stays
    // empty.
    ZC_ShowErrors("Open");
    EXPECT_EQ(USR_RequestLog().size(), 0u);
    ZC_ErrorBox("first");
    ZC_ErrorBox("second");
    EXPECT_EQ(ZC_ErrorCount(), 2);
    ZC_ShowErrors("Open");
    ASSERT_EQ(USR_RequestLog().size(), 1u);
    EXPECT_NE(USR_RequestLog()[0].find("caption=\"Open\" text=\"first\nsecond\""), std::string::npos);
    // Showing does not empty the collection: the count stays at 2 until the errors are cleared.
    EXPECT_EQ(ZC_ErrorCount(), 2);
    ZC_ClearErrors();
}

TEST_F(DialogsTest, LinesAreJoinedWithoutATrailingLineFeed) {
    static std::string shown;
    // A lambda without captures can still reach a static variable, which is why the shown text is
    // kept in one.
    ZC_GetAppHooks()->MessageBox = [](ZI_Window*, const char* text, const char*, int) { return shown = text, 1; };
    ZC_MessageBoxLines(nullptr, {"a", "b"}, "c", 0);
    EXPECT_EQ(shown, "a\nb");
    // An empty list still reaches the hook, which replaces the "a\nb" of the first call with an
    // empty text.
    ZC_MessageBoxLines(nullptr, {}, "c", 0);
    EXPECT_EQ(shown, "");
}

// A refused base name asks again; a cancel ends the loop, as does a missing base-name check.
TEST_F(DialogsTest, OpenDialogAsksAgainUntilCancelled) {
    FillAppHooks();
    static int asked;
    asked = 0;
    ZC_GetAppHooks()->FileBaseName = [](ZI_Window*, const char*, std::string*, std::string*) { return ++asked, 0; };
    ASSERT_EQ(USR_LoadReplyScript("openfile \"/tmp/a.cgm\"\nopenfile \"/tmp/b.cgm\"\nopenfile cancel\n", nullptr), 0);
    std::string path, name, type;
    EXPECT_EQ(ZC_FileOpenDialogHook("Open", nullptr, &path, &name, &type, 1, 0), 0);
    // Two paths were offered and refused; the cancel ends the loop without asking the hook a third
    // time.
    EXPECT_EQ(asked, 2);
    ZC_GetAppHooks()->FileBaseName = nullptr;
    ASSERT_EQ(USR_LoadReplyScript("openfile \"/tmp/c.cgm\"\n", nullptr), 0);
    EXPECT_EQ(ZC_FileOpenDialogHook("Open", nullptr, &path, &name, &type, 1, 0), 1);
    EXPECT_EQ(path, "/tmp/c.cgm");
}

TEST_F(DialogsTest, PromptsWithoutAHostDecline) {
    FillAppHooks();
    int value = 7;
    float real = 1.5f;
    std::string text = "x";
    EXPECT_EQ(AppHook_PromptInteger(nullptr, &value, 0, 10, "n", "c"), 0);
    EXPECT_EQ(AppHook_PromptFloat(nullptr, &real, 0, 10, "n", "c"), 0);
    EXPECT_EQ(AppHook_PromptText(nullptr, &text, 10, "n", "c"), 0);
    // A declined prompt leaves the caller's value as it was.
    EXPECT_EQ(value, 7);
    EXPECT_EQ(AppHook_AboutBox(nullptr), 0);
}

}  // namespace

// Window state commands: what each asks of the host, for one window, a named list or every window,
// the sheets' visibility, and closing with the redline question.
#include "CommandFixture.h"
#include "commands/handlers/ZC_WindowState.h"
#include "zc/common/ZC_Dialogs.h"
#include "zc/sheets/ZC_Sheets.h"

namespace {

// Runs the window state commands against host hooks that do nothing but write a line to Calls()
// and report success, so a test compares the exact calls and their order. The question box hook
// also logs its text and returns Answer(), which a test sets before the command to play the user.
// Windows come from Window(), which names them, gives them a state and makes them current. Calls()
// and Answer() are statics shared by all tests, so SetUp resets them, while made_ lets TearDown
// destroy the windows a test left open.
class WindowStateTest : public CommandTest {
protected:
    static std::vector<std::string>& Calls() {
        static std::vector<std::string> calls;
        return calls;
    }
    // A null or unnamed window gives "?", so a hook can log any window it is handed.
    static std::string NameOf(ZI_Window* window) {
        if (window && window->properties.name) return window->properties.name;
        return "?";
    }
    static int& Answer() {
        static int answer = ZC_ANSWER_YES;
        return answer;
    }
    void SetUp() override {
        CommandTest::SetUp();
        Calls().clear();
        Answer() = ZC_ANSWER_YES;
        AppHooks* hooks = ZC_GetAppHooks();
        // In these hooks the comma operator logs the call first and then returns 1, the result the
        // command sees.
        hooks->IconifyWindow = [](ZI_Window* w) { return Calls().push_back("iconify " + NameOf(w)), 1; };
        hooks->UniconifyWindow = [](ZI_Window* w) { return Calls().push_back("uniconify " + NameOf(w)), 1; };
        hooks->ShowWindow = [](ZI_Window* w) { return Calls().push_back("show " + NameOf(w)), 1; };
        hooks->HideWindow = [](ZI_Window* w) { return Calls().push_back("hide " + NameOf(w)), 1; };
        hooks->MoveWindow = [](ZI_Window* w, int x, int y) {
            return Calls().push_back("move " + NameOf(w) + " " + std::to_string(x) + " " + std::to_string(y)), 1;
        };
        hooks->ResizeWindow = [](ZI_Window* w, int width, int height, int canvas) {
            return Calls().push_back("resize " + NameOf(w) + " " + std::to_string(width) + " " +
                                     std::to_string(height) + " " + std::to_string(canvas)),
                   1;
        };
        hooks->SetWindowTitle = [](ZI_Window* w, const char* t) { return Calls().push_back("title " + NameOf(w) + " " + t), 1; };
        hooks->InvalidateWorldRect = [](ZI_Window* w, int erase, const DidPair*, const DidPair*) {
            return Calls().push_back("invalidate " + NameOf(w) + " " + std::to_string(erase)), 1;
        };
        hooks->IsTopLevelWindow = [](ZI_Window*) { return 1; };
        // Only logs the request. Whether the window is really gone is checked separately with
        // ZC_IsLiveWindow.
        hooks->DestroyWindow = [](ZI_Window* w) { return Calls().push_back("destroy " + NameOf(w)), 1; };
        hooks->QuestionBox = [](ZI_Window*, const char* text, const char*, int) {
            return Calls().push_back(std::string("ask ") + text), Answer();
        };
        ASSERT_EQ(ZI_NewWindow(&main_), ZI_OK);
        // Named so that calls for the main window can be told apart in the log, as "hide main" is
        // below.
        Name(main_, "main");
        testing::internal::CaptureStderr();
        ZC_RuntimeStart(main_, CommandTable, "startup");
        testing::internal::GetCapturedStderr();
        ZC_SetCommandSource(ZC_SOURCE_SCRIPT);
    }
    void TearDown() override {
        // A test may have closed some of these windows already, and destroying one twice has to be
        // avoided, hence the check.
        for (ZI_Window* window : made_)
            if (ZC_IsLiveWindow(window)) ZC_DestroyWindowState(window);
        ZC_RuntimeShutdown();
        CommandTest::TearDown();
    }
    static void Name(ZI_Window* window, const char* name) {
        // Only the name is put, as the mask says; the zeroed fields beside it are not applied to
        // the window.
        ZI_WindowProperties named{};
        named.name = const_cast<char*>(name);
        ZI_PutWindowProperties(window, &named, ZI_WIN_PROP_NAME);
    }
    // A named drawing window of its own (closing frees its state), current for the script source.
    ZI_Window* Window(const char* name, int32_t kind = ZC_KIND_RUNTIME) {
        ZI_Window* window = nullptr;
        EXPECT_EQ(ZI_NewWindow(&window), ZI_OK);
        Name(window, name);
        auto* state = new WindowState();
        state->kind = kind;
        ZI_SetWindowClientData(window, state);
        // Kept even if the command under test closes the window, so entries here may point to
        // windows that no longer live.
        made_.push_back(window);
        ZC_SetCurrentWindow(window);
        return window;
    }
    ZI_Window* main_ = nullptr;
    std::vector<ZI_Window*> made_;
};

// Each command must make exactly one call, for the current window. Option order does not matter,
// and the last number of a resize tells canvas size (1) from window size (0): with both canvas
// options given, "-h 999" is ignored.
TEST_F(WindowStateTest, EachCommandAsksItsHook) {
    Window("plan");
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"iconifywindow"}, "iconify plan"},
        // The host's show and restore slots are crossed.
        {{"uniconifywindow"}, "show plan"},
        {{"showwindow"}, "uniconify plan"},
        {{"hidewindow"}, "hide plan"},
        {{"movewindow", "-x", "10", "-y", "1280"}, "move plan 10 1280"},
        {{"resizewindow", "-height", "300", "-width", "400"}, "resize plan 400 300 0"},
        {{"resizewindow", "-canvasheight", "300", "-canvaswidth", "400", "-h", "999"}, "resize plan 400 300 1"},
        {{"setwindowtitle", "-title", "Pump house"}, "title plan Pump house"},
        {{"displaywindow"}, "invalidate plan 1"},
    };
    // The log is emptied for each row, so a call left from the row before cannot pass for this
    // one.
    for (const auto& [words, call] : cases) {
        Calls().clear();
        EXPECT_EQ(Run(words), 1) << words[0];
        EXPECT_EQ(Calls(), std::vector<std::string>{call}) << words[0];
    }
}

// No row may reach a hook. A canvas height without its width is refused even though a full window
// size stands beside it, and 1281 lies just past the 1280 that movewindow accepts above.
TEST_F(WindowStateTest, MissingOrOutOfRangeValuesAreNotDone) {
    Window("plan");
    const std::vector<std::string> cases[] = {
        {"movewindow", "-x", "10"},
        {"movewindow", "-x", "10", "-y", "1281"},
        {"resizewindow", "-canvasheight", "300", "-height", "300", "-width", "400"},  // no canvas width
        {"resizewindow", "-height", "300"},
        {"resizewindow", "-height", "149", "-width", "400"},
        {"setwindowtitle"},
    };
    for (const auto& words : cases) EXPECT_EQ(Run(words), 0) << words.back();
    EXPECT_TRUE(Calls().empty());
    // One box for y 1281 and one for height 149. The rows that merely lack a value fail without a
    // box.
    EXPECT_EQ(Messages().size(), 2u);  // the two values out of range
}

TEST_F(WindowStateTest, AllAndListForms) {
    Window("left");
    Window("right");
    EXPECT_EQ(Run({"iconifywindow", "-all"}), 1);
    // "-all" leaves the main window out when iconifying, unlike hiding below. Windows are taken in
    // the order they were made.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"iconify left", "iconify right"}));
    Calls().clear();
    EXPECT_EQ(Run({"hidewindow", "-all"}), 1);  // the main window too
    EXPECT_EQ(Calls(), (std::vector<std::string>{"hide main", "hide left", "hide right"}));
    Calls().clear();
    // The order of the entries matters: "right" comes before the unknown "nowhere" and is still
    // shown, while "left" comes after it and must not be reached.
    ASSERT_EQ(Run({"definelist", "-list", "pair", "-e", "right", "-e", "main", "-e", "nowhere", "-e", "left"}), 1);
    // The main window is left out, and the unknown name stops the list.
    EXPECT_EQ(Run({"showwindow", "-list", "pair"}), 0);
    EXPECT_EQ(Calls(), std::vector<std::string>{"uniconify right"});
    EXPECT_EQ(Run({"showwindow", "-list", "absent"}), 0);
    // With the main window current, a plain showwindow has no window to act on, so it prints its
    // message and returns 0.
    ZC_SetCurrentWindow(main_);
    EXPECT_EQ(RunPrinted({"showwindow"}),
              std::make_pair(0, std::string("[ZLCMD_ShowWindow] ***Can't get current target window***\n")));
}

// Each sheet flips its own flag, so the pair goes from 1 and 0 to 0 and 1, and back again on the
// second run. The first run uses the current window and the second uses "-all", which must reach
// the same sheets.
TEST_F(WindowStateTest, ToggleTwiceRestoresEverySheet) {
    ZI_Window* window = Window("plan");
    ZI_Sheet* shown = AddSheet(window, "shown", 1, 1);
    ZI_Sheet* hidden = AddSheet(window, "hidden", 1, 0);
    EXPECT_EQ(Run({"togglewindow"}), 1);
    EXPECT_EQ(shown->properties.visible, 0);
    EXPECT_EQ(hidden->properties.visible, 1);
    EXPECT_EQ(Run({"togglewindow", "-all"}), 1);
    EXPECT_EQ(shown->properties.visible, 1);
    EXPECT_EQ(hidden->properties.visible, 0);
}

// Each command source has its own current window, so "left" is set for both the script and the
// link source. Closing it from the script must clear the link's entry too, or that source would
// keep a pointer to a dead window.
TEST_F(WindowStateTest, CloseWindowEndsTheWindowAndItsPlaceAsCurrent) {
    ZI_Window* left = Window("left");
    Window("right");
    ZC_SetCurrentWindow(left);
    ZC_SetCommandSource(ZC_SOURCE_LINK);
    ZC_SetCurrentWindow(left);
    ZC_SetCommandSource(ZC_SOURCE_SCRIPT);
    EXPECT_EQ(Run({"closewindow"}), 1);
    EXPECT_EQ(Calls(), std::vector<std::string>{"destroy left"});
    EXPECT_FALSE(ZC_IsLiveWindow(left));
    for (int source : {ZC_SOURCE_LINK, ZC_SOURCE_SCRIPT}) {
        ZC_SetCommandSource(source);
        ZI_Window* current = nullptr;
        ZC_GetCurrentWindow(&current, nullptr);
        EXPECT_EQ(current, nullptr) << source;
    }
    EXPECT_EQ(Run({"closewindow"}), 0);  // no target any more
}

TEST_F(WindowStateTest, TheRedlineQuestionDecidesTheClose) {
    ZI_Window* redline = Window("marks", ZC_KIND_REDLINE_RUNTIME);
    // An active redlining state and a modified sheet give the window something to lose, which
    // leads to the question.
    ZC_GetWindowState(redline)->redliningActive = 1;
    ZC_MarkSheetModified(AddSheet(redline, "markup", 2));  // redlines not saved yet
    ZI_Window* other = Window("other");
    // Cancel keeps every window, even with "all", and the sources keep their current windows.
    Answer() = ZC_ANSWER_CANCEL;
    // The "other" window has no modified sheet, yet it must stay as well: one Cancel stops the
    // whole "all" run, and the command returns 0.
    EXPECT_EQ(Run({"closewindow", "-all"}), 0);
    EXPECT_TRUE(ZC_IsLiveWindow(redline));
    EXPECT_TRUE(ZC_IsLiveWindow(other));
    ZI_Window* kept = nullptr;
    ZC_GetCurrentWindow(&kept, nullptr);
    EXPECT_EQ(kept, other);
    // "No" closes without saving: redlining ends, the window goes.
    Answer() = ZC_ANSWER_NO;
    // Drops the question logged by the cancelled run, so the list below holds only this close:
    // first the question, then the destroy.
    Calls().clear();
    // The "other" window was made last and is still current, so the redline window has to be
    // chosen before a plain closewindow.
    ZC_SetCurrentWindow(redline);
    EXPECT_EQ(Run({"closewindow"}), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ask Do you want to save redlines?", "destroy marks"}));
    EXPECT_FALSE(ZC_IsLiveWindow(redline));
    // "all" closes every window, the main window too, and no source keeps a current window.
    EXPECT_EQ(Run({"closewindow", "-a"}), 1);
    EXPECT_FALSE(ZC_IsLiveWindow(other));
    // Starts as a non-null pointer, so the null expected below can only have been stored by the
    // lookup.
    ZI_Window* current = main_;
    ZC_GetCurrentWindow(&current, nullptr);
    EXPECT_EQ(current, nullptr);
}

// An author window, which never redlines, asks about each changed sheet before it goes.
TEST_F(WindowStateTest, AChangedSheetIsAskedAboutBeforeItsWindowCloses) {
    ZI_Window* plan = Window("plan", ZC_KIND_AUTHOR);
    ZI_Sheet* sheet = AddSheet(plan, "lines", 1);
    sheet->properties.word = 1;  // a sheet that may be saved
    ZC_MarkSheetModified(sheet);
    const std::string question = "ask Sheet:   lines   modified. \n\nSave it before closing it?";
    // After Cancel the question is the only call: no destroy follows, and the window stays both
    // alive and current.
    Answer() = ZC_ANSWER_CANCEL;
    EXPECT_EQ(Run({"closewindow"}), 0);
    EXPECT_EQ(Calls(), std::vector<std::string>{question});
    EXPECT_TRUE(ZC_IsLiveWindow(plan));
    ZI_Window* current = nullptr;
    ZC_GetCurrentWindow(&current, nullptr);
    EXPECT_EQ(current, plan);
    // The sheet is still modified after the Cancel, so the second close asks the same question
    // again, and "No" then lets the destroy follow.
    Calls().clear();
    Answer() = ZC_ANSWER_NO;
    EXPECT_EQ(Run({"closewindow"}), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{question, "destroy plan"}));
    EXPECT_FALSE(ZC_IsLiveWindow(plan));
}

}  // namespace

// Opening windows through the host with their options, and choosing the current window by name.
#include "CommandFixture.h"
#include "commands/handlers/ZC_WindowOpening.h"
#include "platform/user/USR_Window.h"
#include "zc/startup/ZC_Startup.h"
#include "zc/windowhooks/ZC_WindowHooks.h"

namespace {

// Runs openwindow, openremotewindow and targetwindow with the fixture's own host hook behind them,
// then checks what the host was asked for and which window is current afterwards. A command turns
// its words into a WindowOptions and calls OpenTopWindow, which records the request, makes a frame
// and has WSHook_CreateTopWindow build the runtime window on it. The records are function-local
// statics, because a static hook has no fixture object to reach; they outlive a test, so SetUp
// empties them. Tests start as the script source, and the current window is looked up for the
// source in force.
class WindowOpeningTest : public CommandTest {
protected:
    struct Request {
        std::string name;
        std::string remote;
        WindowOptions options;
    };
    static std::vector<Request>& Requests() {
        static std::vector<Request> requests;
        return requests;
    }
    static std::vector<ZI_Window*>& Opened() {
        static std::vector<ZI_Window*> opened;
        return opened;
    }
    // When set, the hook takes its declining path. SetUp puts it back to false, so one test's
    // refusal does not reach the next.
    static bool& Declines() {
        static bool declines = false;
        return declines;
    }
    static std::vector<HWND>& Frames() {
        static std::vector<HWND> frames;
        return frames;
    }
    // The host makes a frame of its own and builds the runtime window on it with the window
    // maker the runtime's hosts use, from the request's name and options; or, when it declines,
    // gives back the current window.
    static int OpenTopWindow(const char* name, const char* remote, ZI_Window** window, const WindowOptions* options) {
        // The options are copied and null names become empty strings, so a test can compare them
        // after the command has returned. The options pointer must not be null, as it is
        // dereferenced here.
        Requests().push_back({name ? name : "", remote ? remote : "", *options});
        // Declining still reports 1: the comma runs the lookup for its effect on *window and then
        // yields 1. No frame or window is recorded, so TearDown has nothing extra to destroy.
        if (Declines()) return ZC_GetCurrentWindow(window, nullptr), 1;
        HWND frame = CreateWindowExA(0, "WindowOpeningFrame", "Drovane Runtime", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                                     nullptr, nullptr, nullptr, nullptr);
        if (!frame) return 0;
        // Recorded before the window maker runs, so TearDown destroys the frame even when no
        // window comes back.
        Frames().push_back(frame);
        CreateTopWindowRequest request;
        request.host = frame;
        request.name = name;
        request.options = options;
        *window = WSHook_CreateTopWindow(&request);
        if (!*window) return 0;
        Opened().push_back(*window);
        return 1;
    }
    void SetUp() override {
        CommandTest::SetUp();
        Requests().clear();
        Opened().clear();
        Frames().clear();
        Declines() = false;
        // The class has to be registered before OpenTopWindow names it in CreateWindowExA.
        WNDCLASSA frameClass{};
        frameClass.lpfnWndProc = DefWindowProcA;
        frameClass.lpszClassName = "WindowOpeningFrame";
        RegisterClassA(&frameClass);
        FillAppHooks();  // as the runtime's start-up does: windows get their devices
        // Assigned after FillAppHooks, so that these two entries stand over whatever it filled in.
        ZC_GetAppHooks()->MessageBox = RecordMessage;
        ZC_GetAppHooks()->OpenTopWindow = OpenTopWindow;
        ZC_SetApplicationKind(ZC_APP_RUNTIME);
        ASSERT_EQ(ZI_NewWindow(&main_), ZI_OK);
        testing::internal::CaptureStderr();  // the start-up script gate's refusal
        ZC_RuntimeStart(main_, CommandTable, "startup");
        testing::internal::GetCapturedStderr();
        ZC_SetCommandSource(ZC_SOURCE_SCRIPT);
    }
    // The runtime windows go first, while the frames they were built on still exist, and the
    // runtime shuts down after both.
    void TearDown() override {
        for (ZI_Window* window : Opened()) ZC_DestroyWindowState(window);
        for (HWND frame : Frames()) DestroyWindow(frame);
        ZC_RuntimeShutdown();
        CommandTest::TearDown();
    }
    static ZI_Window* Current() {
        ZI_Window* window = nullptr;
        ZC_GetCurrentWindow(&window, nullptr);
        return window;
    }
    ZI_Window* main_ = nullptr;
};

// Each row lists only the fields it is about, as an index into options.values and the value
// expected there; other fields go unchecked. For example, "-y 20" must put 20 in field 8.
TEST_F(WindowOpeningTest, OptionsFromTheWords) {
    struct Case {
        std::vector<std::string> words;
        std::vector<std::pair<int, int32_t>> fields;  // field, value
    } cases[] = {
        {{}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, -1}, {9, 1}, {10, 2}, {14, -1}, {16, 1}}},
        {{"-iconify", "-noresize", "-nopopup"}, {{0, 1}, {9, 0}, {16, 0}}},
        // The lookups run in a fixed order: "exit" after "nodecorations", "nodecorations" after
        // "ondemandscrollbar".
        {{"-exit", "-nodecorations", "-ondemandscrollbar"}, {{1, 1}, {2, 0}, {3, 2}, {4, 0}}},
        {{"-ondemand"}, {{1, 2}}},
        {{"-nomenubar", "-nofilemenu"}, {{2, 0}, {3, 0}}},
        // The canvas size wins over the window size.
        {{"-width", "300", "-canvaswidth", "500"}, {{5, -1}, {14, 500}}},
        {{"-width", "300", "-h", "200", "-x", "10", "-y", "20"}, {{5, 300}, {6, 200}, {7, 10}, {8, 20}, {14, -1}}},
        {{"-canvasx", "5", "-canvasy", "6", "-canvasheight", "700"}, {{12, 5}, {13, 6}, {15, 700}, {7, -1}}},
        // Out of range: the box, and the field as it was.
        {{"-width", "100", "-y", "1281"}, {{5, -1}, {8, -1}}},
        {{"-redline"}, {{10, 3}}},
    };
    for (const Case& c : cases) {
        // Emptied for each row, so that Requests()[0] belongs to this row's command.
        Requests().clear();
        ZC_SetCurrentWindow(main_);  // a new window would hand its options on to the next
        std::vector<std::string> words = {"openwindow"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        EXPECT_EQ(Run(words), 1);
        ASSERT_EQ(Requests().size(), 1u);
        for (auto [field, value] : c.fields)
            EXPECT_EQ(Requests()[0].options.values[field], value) << words.back() << " field " << field;
    }
    // Both boxes come from the row with width 100 and y 1281, one for each refused value. The
    // command itself still returned 1 and asked for its window.
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[0].caption, "Integer Error");
}

TEST_F(WindowOpeningTest, ANewWindowIsNamedTitledAndCurrent) {
    // From the main window (no stored options): "default" and the edition title of its kind.
    EXPECT_EQ(Run({"openwindow"}), 1);
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].name, "default");
    EXPECT_EQ(Requests()[0].remote, "");
    ZI_Window* first = Current();
    ASSERT_EQ(first, Opened().at(0));
    WindowState* state = ZC_GetWindowState(first);
    EXPECT_EQ(state->windowOptions.title, "Drovane Runtime");
    EXPECT_EQ(state->windowOptions.values[10], ZC_KIND_RUNTIME);

    // From that window: an edition title follows the new kind, a title of the user's stays.
    EXPECT_EQ(Run({"openwindow", "-window", "second", "-redline"}), 1);
    // The command ran from the first window, whose stored title is an edition title, so the
    // redline kind replaces it with its own.
    EXPECT_EQ(Requests()[1].name, "second");
    EXPECT_EQ(Requests()[1].options.title, "Drovane Runtime with Redline");
    // "-ti" is accepted as a short form of the title option. The title is stored with this third
    // window, and the fourth inherits it from there.
    EXPECT_EQ(Run({"openwindow", "-ti", "Pump house"}), 1);
    EXPECT_EQ(Requests()[2].options.title, "Pump house");
    EXPECT_EQ(Run({"openwindow", "-redline"}), 1);
    EXPECT_EQ(Requests()[3].options.title, "Pump house");
    EXPECT_EQ(ZC_GetWindowState(Current())->kind, ZC_KIND_REDLINE_RUNTIME);
    // The window maker gave each window its name, and the redline ones their redline state.
    std::string name;
    ASSERT_EQ(Opened().size(), 4u);
    EXPECT_EQ(ZC_GetWindowName(Opened()[1], &name), 1);
    EXPECT_EQ(name, "second");
    // Window 0 was opened plain and window 1 with "-redline", so only the second has redline
    // state.
    EXPECT_EQ(ZC_GetWindowState(Opened()[0])->redlineState, nullptr);
    EXPECT_NE(ZC_GetWindowState(Opened()[1])->redlineState, nullptr);
    EXPECT_EQ(ZC_GetWindowState(Opened()[1])->viewerMode, 0);
}

// The application kind decides what a plain openwindow gives, here an author window in place of a
// runtime one. SetUp sets the runtime kind again for the next test in this fixture.
TEST_F(WindowOpeningTest, AuthorKindsAndTheRedlineTool) {
    ZC_SetApplicationKind(ZC_APP_AUTHOR);
    EXPECT_EQ(Run({"openwindow"}), 1);
    EXPECT_EQ(Requests()[0].options.values[10], ZC_KIND_AUTHOR);
    EXPECT_EQ(Requests()[0].options.title, "Drovane Author");
    EXPECT_EQ(ZC_GetWindowState(Current())->kind, ZC_KIND_AUTHOR);
    EXPECT_EQ(Run({"openwindow", "-r"}), 1);
    EXPECT_EQ(Requests()[1].options.title, "Drovane Redline");
    EXPECT_EQ(ZC_GetWindowState(Current())->kind, ZC_KIND_REDLINE);
    EXPECT_EQ(ZC_GetWindowState(Current())->toolName, "selectredline");
}

// The window is opened all the same, but main_ stays current and the drawing named by "-file" is
// not loaded, so the new window has no sheets.
TEST_F(WindowOpeningTest, NoTargetLeavesTheCurrentWindowAndLoadsNothing) {
    EXPECT_EQ(Run({"openwindow", "-notarget", "-cgm", "-file", Fixture("pu_lines_binary.cgm")}), 1);
    ASSERT_EQ(Opened().size(), 1u);
    EXPECT_EQ(Current(), main_);
    EXPECT_TRUE(SheetNames(Opened()[0]).empty());
}

// The words are put back together as an opencgm command line. A leading "openwindow" is dropped,
// whereas "openremotewindow" stays in the text; a space follows each word, the last one too.
TEST_F(WindowOpeningTest, TheOpenCgmTextHoldsTheWordsLeft) {
    std::vector<std::string> texts = {"openwindow", "-file", "a.cgm", "-noshow"};
    std::vector<char*> words;
    // The pointers lead into the strings of texts, so texts must not grow while words is in use.
    // The null added after them is not counted in the 4.
    for (std::string& text : texts) words.push_back(text.data());
    words.push_back(nullptr);
    EXPECT_EQ(ZC_OpenCgmCommandText(4, words.data()), "opencgm -file a.cgm -noshow ");
    texts[0] = "openremotewindow";
    // Assigning the longer word may move the string's buffer, so its pointer has to be fetched
    // again.
    words[0] = texts[0].data();
    EXPECT_EQ(ZC_OpenCgmCommandText(4, words.data()), "opencgm openremotewindow -file a.cgm -noshow ");
}

// A missing identifier and a negative one are refused with 0 before the host is asked, as the
// empty Requests() shows. An accepted one reaches the host as text.
TEST_F(WindowOpeningTest, ARemoteWindowNeedsItsIdentifier) {
    EXPECT_EQ(Run({"openremotewindow", "-window", "far"}), 0);
    EXPECT_EQ(Run({"openremotewindow", "-id", "-3"}), 0);
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(Run({"openremotewindow", "-window", "far", "-id", "4711"}), 1);
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].remote, "4711");
    EXPECT_EQ(Current(), Opened().at(0));
}

TEST_F(WindowOpeningTest, AHostThatDeclinesGivesTheCurrentWindowTheOptions) {
    ZI_Window* window = CurrentWindow(ZC_KIND_REDLINE_RUNTIME);
    // Set only for the command under test. The hook then hands back the window that is already
    // current, and the command applies the title and the popup flag to that one.
    Declines() = true;
    EXPECT_EQ(Run({"openwindow", "-title", "Kept", "-nopopup"}), 1);
    EXPECT_EQ(Current(), window);
    EXPECT_EQ(ZC_GetWindowState(window)->windowOptions.title, "Kept");
    EXPECT_EQ(ZC_GetWindowState(window)->linkPopupFlag, 0);
}

// Names are compared with case, so "Right" does not find "right". An unknown name prints a message
// and leaves the current window alone, yet still returns 1; only leaving out "-window" gives 0.
TEST_F(WindowOpeningTest, TargetWindowFindsTheExactName) {
    Run({"openwindow", "-window", "left"});
    Run({"openwindow", "-window", "right"});
    ASSERT_EQ(Current(), Opened().at(1));
    EXPECT_EQ(RunPrinted({"targetwindow", "-window", "left"}), std::make_pair(1, std::string()));
    EXPECT_EQ(Current(), Opened().at(0));
    EXPECT_EQ(RunPrinted({"targetwindow", "-window", "Right"}),
              std::make_pair(1, std::string("[ZLCMD_TargetWindow] *** no window with name \"Right\" ***\n")));
    EXPECT_EQ(Current(), Opened().at(0));
    EXPECT_EQ(Run({"targetwindow"}), 0);
}

// The window is opened while the script source is active, yet each of the three sources must then
// report it as current.
TEST_F(WindowOpeningTest, TheStartupWindowBecomesCurrentForEverySource) {
    std::string word = "openwindow";
    char* words[] = {word.data(), nullptr};
    EXPECT_EQ(ZC_OpenStartupWindow(1, words), 1);
    for (int source : {ZC_SOURCE_LINK, ZC_SOURCE_SCRIPT, ZC_SOURCE_STARTUP}) {
        ZC_SetCommandSource(source);
        EXPECT_EQ(Current(), Opened().at(0)) << source;
    }
    EXPECT_EQ(ZC_GetCommandSource(), ZC_SOURCE_STARTUP);
}

TEST(EditionTitleTest, TitlesByKind) {
    // Eight bytes are just enough for the seven letters expected below and their terminating zero.
    char buffer[8];
    ZC_EditionName(ZC_KIND_AUTHOR, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Drovane");
    // A kind without an edition name must overwrite the buffer with an empty string, not leave the
    // earlier name in it.
    ZC_EditionName(5, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(ZC_IsEditionTitle("Sparvel"), 1);
    EXPECT_EQ(ZC_IsEditionTitle("Drovane Redline"), 1);
    EXPECT_EQ(ZC_IsEditionTitle("Drovane"), 0);
    EXPECT_EQ(ZC_IsEditionTitle(nullptr), 0);
}

}  // namespace

// The runtime state block: reset values, command sources and their current windows, bounded texts.
#include <string>

#include "ZC_TestSupport.h"

namespace {

using GlobalsTest = RuntimeTest;

// Nothing is set here before the values are read, so they are the ones the fixture's set-up
// leaves.
TEST_F(GlobalsTest, ResetGivesTheDocumentedValues) {
    EXPECT_EQ(ZC_GetApplicationKind(), ZC_APP_RUNTIME);
    EXPECT_FLOAT_EQ(ZC_GetMagnifierFactor(), 6.0f);
    EXPECT_EQ(ZC_GetMagnifierMaxMegabytes(), 16);
    EXPECT_EQ(ZC_GetMagnifierWidth(), 360);
    EXPECT_EQ(ZC_GetMagnifierHeight(), 300);
    EXPECT_STREQ(ZC_GetReplySeparator(), "\n");
    EXPECT_EQ(ZC_GetSnapAperture(), 20);
    EXPECT_EQ(ZC_GetSnapEnabled(), 1);
    // The snap modes run from 1 to 9, and a reset leaves each of them on.
    for (int mode = 1; mode <= 9; ++mode) EXPECT_EQ(ZC_IsSnapModeEnabled(mode), 1) << mode;
    EXPECT_EQ(ZC_GetPointerWithCrosshair(), 1);
    EXPECT_EQ(ZC_GetArrows(), 1);
    EXPECT_EQ(ZC_GetSaveOption(), 1);
    EXPECT_EQ(ZC_GetCommandSource(), ZC_SOURCE_UNSET);
}

// Numbers outside the kinds are dropped and the last kind stays. A kind other than the reset one
// is stored first, so that a fall back to the reset value would show.
TEST_F(GlobalsTest, ApplicationKindStoresOnlyTheThreeKinds) {
    ZC_SetApplicationKind(ZC_APP_SPARVEL);
    EXPECT_EQ(ZC_GetApplicationKind(), ZC_APP_SPARVEL);
    ZC_SetApplicationKind(3);
    ZC_SetApplicationKind(-1);
    EXPECT_EQ(ZC_GetApplicationKind(), ZC_APP_SPARVEL);
}

TEST_F(GlobalsTest, UnsetSourceHasNoCurrentWindow) {
    ZI_Window* window = NewToolkitWindow();
    // Neither 0 nor 6 selects a source, so the block stays without one and has no place to keep a
    // window.
    ZC_SetCommandSource(0);
    ZC_SetCommandSource(6);
    EXPECT_EQ(ZC_GetCommandSource(), ZC_SOURCE_UNSET);
    EXPECT_EQ(ZC_SetCurrentWindow(window), 0);
    // The variable starts with a real window, so the null found afterwards proves that the call
    // wrote it even though it answered 0.
    ZI_Window* found = window;
    EXPECT_EQ(ZC_GetCurrentWindow(&found, nullptr), 0);
    EXPECT_EQ(found, nullptr);
    // Both output pointers may be null; the answer is then all the caller gets.
    EXPECT_EQ(ZC_GetCurrentWindow(nullptr, nullptr), 0);
}

// Each source keeps its own window, except that the menu and the start-up share one.
TEST_F(GlobalsTest, CurrentWindowPerSource) {
    ZI_Window* windows[4] = {NewToolkitWindow(), NewToolkitWindow(), NewToolkitWindow(), NewToolkitWindow()};
    // The sources count from 1 and the array from 0: the link gets windows[0] and the menu
    // windows[3]. The start-up is left out here, so the table below can show that it finds the
    // menu's window.
    for (int source = ZC_SOURCE_LINK; source <= ZC_SOURCE_MENU; ++source) {
        ZC_SetCommandSource(source);
        EXPECT_EQ(ZC_SetCurrentWindow(windows[source - 1]), 1);
    }
    struct Case {
        int source;
        ZI_Window* expected;
    } cases[] = {{ZC_SOURCE_LINK, windows[0]},
                 {ZC_SOURCE_SCRIPT, windows[1]},
                 {ZC_SOURCE_HOTSPOT, windows[2]},
                 {ZC_SOURCE_MENU, windows[3]},
                 {ZC_SOURCE_STARTUP, windows[3]}};
    for (const Case& c : cases) {
        ZC_SetCommandSource(c.source);
        ZI_Window* found = nullptr;
        ZC_GetCurrentWindow(&found, nullptr);
        EXPECT_EQ(found, c.expected) << c.source;
    }
    // The sharing works in the other direction too: what is set for the start-up is found by the
    // menu.
    ZC_SetCommandSource(ZC_SOURCE_STARTUP);
    ZC_SetCurrentWindow(windows[0]);
    ZC_SetCommandSource(ZC_SOURCE_MENU);
    ZI_Window* found = nullptr;
    ZC_GetCurrentWindow(&found, nullptr);
    EXPECT_EQ(found, windows[0]);

    // The source is still the menu at this point, yet the link's entry changes as well. A
    // replacement therefore goes through the entries of other sources and not just the one in use.
    ZC_ReplaceCurrentWindow(windows[0], windows[2]);
    ZC_SetCommandSource(ZC_SOURCE_LINK);
    ZC_GetCurrentWindow(&found, nullptr);
    EXPECT_EQ(found, windows[2]);
}

// A window without records answers 0 with its id; a window with records answers its kind.
TEST_F(GlobalsTest, CurrentWindowAnswersTheKind) {
    ZI_Window* bare = NewToolkitWindow();
    ZC_SetCommandSource(ZC_SOURCE_SCRIPT);
    ZC_SetCurrentWindow(bare);
    ZI_Window* found = nullptr;
    // The made-up address is never followed. It is there so that the null checked below must have
    // been written by the call, and not left over from the start.
    WindowState* state = reinterpret_cast<WindowState*>(1);
    EXPECT_EQ(ZC_GetCurrentWindow(&found, &state), 0);
    EXPECT_EQ(found, bare);
    EXPECT_EQ(state, nullptr);

    FillAppHooks();
    ZI_Window* withState = NewToolkitWindow();
    ASSERT_EQ(ZC_NewWindowState(withState, new RuntimeWindowData()), 1);
    // The kind is set by hand to a known value, so that the answer can be told from the 0 of a
    // window without records.
    ZC_GetWindowState(withState)->kind = ZC_KIND_REDLINE_RUNTIME;
    ZC_SetCurrentWindow(withState);
    EXPECT_EQ(ZC_GetCurrentWindow(&found, &state), ZC_KIND_REDLINE_RUNTIME);
    EXPECT_EQ(state, ZC_GetWindowState(withState));
}

// A text that is too long is cut, not refused. The limits differ by one: of 300 characters the
// separator keeps 256 and the selection tool 255.
TEST_F(GlobalsTest, TextsAreBounded) {
    const std::string longText(300, 'x');
    ZC_SetReplySeparator(longText.c_str());
    EXPECT_EQ(std::string(ZC_GetReplySeparator()).size(), 256u);
    ZC_SetSelectionTool(longText.c_str());
    EXPECT_EQ(std::string(ZC_GetSelectionTool()).size(), 255u);
    // The word "default" is turned into the tool it stands for when it is stored, so a reader gets
    // "selectobject" back; "zoom" is kept as given.
    ZC_SetSelectionTool("default");
    EXPECT_STREQ(ZC_GetSelectionTool(), "selectobject");
    ZC_SetSelectionTool("zoom");
    EXPECT_STREQ(ZC_GetSelectionTool(), "zoom");
}

// Switching mode 3 off also switches mode 4 off, while mode 5 keeps its own state.
TEST_F(GlobalsTest, SnapModesThreeAndFourShareASwitch) {
    ZC_SetSnapModeEnabled(3, 0);
    EXPECT_EQ(ZC_IsSnapModeEnabled(4), 0);
    EXPECT_EQ(ZC_IsSnapModeEnabled(5), 1);
    // Modes outside 1 to 9 read as off, although a reset turns the real modes on.
    EXPECT_EQ(ZC_IsSnapModeEnabled(0), 0);
    EXPECT_EQ(ZC_IsSnapModeEnabled(10), 0);
}

// The setters write into the properties of windows that exist already, so both windows are made
// before the preferences change.
TEST_F(GlobalsTest, PreferencesReachEveryWindow) {
    ZI_Window* a = NewToolkitWindow();
    ZI_Window* b = NewToolkitWindow();
    ZC_SetHalos(1);
    // The 7 is stored as 1, both in the windows and in the state block, so readers can compare
    // with 1.
    ZC_SetCenterText(7);
    // Arrows are on after a reset, so 0 is the value that shows the change arriving.
    ZC_SetArrows(0);
    for (ZI_Window* window : {a, b}) {
        EXPECT_EQ(window->properties.textHalos, 1);
        EXPECT_EQ(window->properties.centreText, 1);
        EXPECT_EQ(window->properties.calloutArrows, 0);
    }
    EXPECT_EQ(ZC_GetCenterText(), 1);
}

// The option "client" without a number, or with a decimal point, takes the default port.
TEST_F(GlobalsTest, LinkOptionsPassHostAndPort) {
    static std::string seenHost;
    static int seenPort;
    // The hook notes what it was given and returns no link. That is why the call below answers 0
    // in each case, even where host and port were read well.
    ZC_GetAppHooks()->OpenClientLink = [](const char* host, int port, ZI_Window*) -> ApiLink* {
        seenHost = host ? host : "(none)";
        seenPort = port;
        return nullptr;
    };
    struct Case {
        std::vector<std::string> words;
        std::string host;
        int port;
    } cases[] = {{{"prog", "-client", "4000", "-host", "example"}, "example", 4000},
                 {{"prog", "-c"}, "(none)", ZC_DEFAULT_API_PORT},
                 {{"prog", "-client", "40.5"}, "(none)", ZC_DEFAULT_API_PORT},
                 {{"prog", "-client", "abc", "-h", "peer"}, "peer", ZC_DEFAULT_API_PORT}};
    for (Case& c : cases) {
        std::vector<char*> words;
        // The word list holds pointers into the case's own strings, which must neither move nor
        // change their length while it is in use. The cases are taken by plain reference because
        // the pointers have to be writable.
        for (std::string& w : c.words) words.push_back(w.data());
        words.push_back(nullptr);
        // The count leaves out the closing null, as in the arguments of main. It is passed by
        // address because words that have been used are taken out of the list.
        int count = static_cast<int>(c.words.size());
        EXPECT_EQ(ZC_OpenClientLinkFromArgs(&count, words.data(), nullptr), 0);
        EXPECT_EQ(seenHost, c.host);
        EXPECT_EQ(seenPort, c.port);
    }
}

// The client link takes "host" first, so the server link that follows gets none.
TEST_F(GlobalsTest, ClientConsumesTheHostBeforeTheServer) {
    static std::string clientHost, serverHost;
    ZC_GetAppHooks()->OpenClientLink = [](const char* host, int, ZI_Window*) -> ApiLink* {
        return clientHost = host ? host : "(none)", nullptr;
    };
    ZC_GetAppHooks()->OpenServerLink = [](const char* host, int, ZI_Window*) -> ApiLink* {
        return serverHost = host ? host : "(none)", nullptr;
    };
    std::vector<std::string> texts = {"prog", "-client", "-server", "-host", "peer"};
    std::vector<char*> words;
    for (std::string& w : texts) words.push_back(w.data());
    words.push_back(nullptr);
    int count = static_cast<int>(texts.size());
    // Both calls share one count and one array. The first takes "-host" and "peer" out, so the
    // second still finds "-server" but has no host to pass on. Swapping the two calls would swap
    // which link gets the host.
    ZC_OpenClientLinkFromArgs(&count, words.data(), nullptr);
    ZC_OpenServerLinkFromArgs(&count, words.data(), nullptr);
    EXPECT_EQ(clientHost, "peer");
    EXPECT_EQ(serverHost, "(none)");
}

// The test only compares this handler's address; storing a command does not run it.
int ScaleHandler(BshInterpreter*, int, char**) { return 1; }

TEST_F(GlobalsTest, LastCommandKeepsADeepCopy) {
    std::string word = "scale", factor = "2";
    // The list ends with a null, and the kept copy must end the same way for a handler that walks
    // it.
    char* arguments[] = {word.data(), factor.data(), nullptr};
    ZC_SetLastCommand(ScaleHandler, 1, arguments, "Scale");
    word = "xxxxx";  // the caller's words change and go; the kept copy does not follow
    factor = "9";
    const LastEditCommand& kept = ZC_GetLastCommand();
    EXPECT_EQ(kept.handler, ScaleHandler);
    EXPECT_EQ(kept.hasArguments, 1);
    EXPECT_EQ(kept.label, "Scale");
    ASSERT_NE(kept.arguments, nullptr);
    ASSERT_NE(kept.arguments, arguments);
    // The words need their own memory as well as the array: a copied array alone would still point
    // at "xxxxx" and "9".
    EXPECT_NE(kept.arguments[0], word.data());
    EXPECT_STREQ(kept.arguments[0], "scale");
    EXPECT_STREQ(kept.arguments[1], "2");
    EXPECT_EQ(kept.arguments[2], nullptr);
    // Without arguments only the handler is kept; (0, 0, 0, 0) clears the record (the leak
    // checker sees the copies freed).
    ZC_SetLastCommand(ScaleHandler, 0, arguments, "Scale");
    EXPECT_EQ(ZC_GetLastCommand().handler, ScaleHandler);
    EXPECT_EQ(ZC_GetLastCommand().arguments, nullptr);
    // The label is dropped together with the arguments, although "Scale" was passed.
    EXPECT_EQ(ZC_GetLastCommand().label, "");
    ZC_SetLastCommand(nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(ZC_GetLastCommand().handler, nullptr);
    EXPECT_EQ(ZC_GetLastCommand().arguments, nullptr);
}

}  // namespace

// The pointer's hotspot, its link popup and the activation of links: replies to the linked
// process, command scripts through the gate and the hotspot text of links without an action.
#include <cstdlib>
#include <string>
#include <vector>

#include "ZC_SheetFixture.h"
#include "platform/user/USR_Dialog.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Script.h"
#include "script/bsh/BSH_Interpreter.h"
#include "toolkit/ZI_Pick.h"
#include "toolkit/ZI_Transform.h"
#include "zc/hotspots/ZC_Hotspots.h"
#include "zc/menus/ZC_MenuCommands.h"
#include "zc/sheets/ZC_Sheets.h"

namespace {

// The list is static because the hook that fills it is a plain function without access to the
// fixture. It outlives a test, so the set-up clears it.
std::vector<std::string>& Replies() {
    static std::vector<std::string> list;
    return list;
}

// The command handlers have no fixture either, so the lines they run are gathered here.
std::vector<std::string>& ProbeRuns() {
    static std::vector<std::string> list;
    return list;
}

// The line includes the command's own name, with one blank between words: the words "probe" and
// "one" are noted as "probe one".
int ProbeCommand(BshInterpreter*, int count, char** words) {
    std::string line;
    for (int i = 0; i < count; ++i) line += std::string(i ? " " : "") + words[i];
    ProbeRuns().push_back(line);
    return 0;
}

// "closeall" stands for an action that closes every sheet of its window.
ZI_Window* g_window = nullptr;
// The window comes from the global because a handler is given only the interpreter and its words.
// The list of sheets belongs to the caller, so it can still be walked while the sheets are
// destroyed, and it is freed afterwards.
int CloseAllCommand(BshInterpreter*, int, char**) {
    ZI_Sheet** sheets = nullptr;
    int32_t count = 0;
    if (ZI_ListSheets(g_window, &sheets, &count) == ZI_OK)
        for (int32_t i = 0; i < count; ++i) ZI_DestroyObject(sheets[i]);
    std::free(sheets);
    return 0;
}

// The record with the null name ends the table.
const CommandRecord kCommands[] = {
    {"probe", ProbeCommand, 0},
    {"closeall", CloseAllCommand, 0},
    {"valve-link-followed", ProbeCommand, 0},  // the action of the link in the control's drawing
    {nullptr, nullptr, 0},
};

// The tests put hotspots on one sheet, send pointer events to the canvas handlers or activate
// links directly, and then look at the two lists, the hotspot text and the track record to see
// what happened.
class HotspotTest : public SheetWindowTest {
protected:
    // The base class goes first because it provides the window, canvas and state used below.
    void SetUp() override {
        SheetWindowTest::SetUp();
        Replies().clear();
        ProbeRuns().clear();
        g_window = window;
        // The canvas handlers are given just a window handle, so the canvas must carry the id of
        // its toolkit window.
        ASSERT_EQ(SetWindowIdProperty(canvas, window), 1);
        ZC_GetAppHooks()->CompanionWrite = [](const char* text) {
            Replies().push_back(text);
            return 1;
        };
        ZC_SetStdinCompanionOn(1);
        ASSERT_EQ(ZC_CreateInterpreter(kCommands, 0), 1);
        // This view shows a world unit per pixel with y upwards: pixel (50, 50) is world (50, 50),
        // and pixel (90, 10) is world (90, 90).
        PutView(100.0f, 50.0f, 50.0f, 100);
        sheet = AddSheet(ZI_SHEET_HOTSPOT, "hotspots");
        state->viewerMode = 1;  // a viewer window, as NewRuntimeWindow makes one (WindowTest.RuntimeWindowForTheControl)
    }

    // An active hotspot covering the middle of the window, with its links in order.
    ZI_Object* AddHotspot(const char* name, std::vector<std::pair<const char*, const char*>> links,
                          const char* title = nullptr) {
        ZI_Object* hotspot = AddSquareHotspot(sheet, name, title, DidPoint{50, 50, 0}, 20.0f);
        for (const auto& [linkName, action] : links) {
            LinkInfo link{const_cast<char*>(linkName), const_cast<char*>(action)};
            EXPECT_EQ(ZI_AddLink(hotspot, ZI_NewLink(&link)), ZI_OK);
        }
        return hotspot;
    }
    ZI_Link* LinkNamed(ZI_Object* hotspot, const char* name) {
        ZI_Link* link = nullptr;
        EXPECT_EQ(ZI_FindLink(hotspot, name, &link), ZI_OK);
        return link;
    }
    // The move comes first because it makes the hotspot under the pointer the tracked one, and the
    // press acts on the tracked hotspot.
    void Click() {
        OnCanvasMouseMove(canvas, 50, 50, 0);
        OnCanvasButtonDown(canvas, 0, 50, 50, 0);
    }

    ZI_Sheet* sheet = nullptr;
};

// An action that starts with "@" sends the rest as a reply, followed by the terminator in a write
// of its own. The terminator must start a new line, so it brings a line feed unless the reply ends
// with one. Blanks before the "@" and the tab after the text are dropped.
TEST_F(HotspotTest, ReplyActionsEndWithTheTerminator) {
    struct Case {
        const char* action;
        std::vector<std::string> replies;
    } cases[] = {
        {"@page12", {"page12", "\n!0!"}},
        {"@page12\n", {"page12\n", "!0!"}},
        {"  @page12\t", {"page12", "\n!0!"}},
    };
    for (const Case& c : cases) {
        Replies().clear();
        ZI_Object* hotspot = AddHotspot("h", {{"go", c.action}});
        EXPECT_EQ(ZC_ActivateLink(LinkNamed(hotspot, "go")), 1) << c.action;
        EXPECT_EQ(Replies(), c.replies) << c.action;
        EXPECT_EQ(ZC_GetCommandSource(), ZC_SOURCE_HOTSPOT);
        // The hotspot goes before the next case adds another one with the same name.
        ZI_DestroyObject(hotspot);
    }
}

// An empty action and a lone "@" carry nothing to send or run. Each adds its hotspot and link
// name, closed by a percent sign, to what the text holds already.
TEST_F(HotspotTest, ShortActionsAreCollectedInTheHotspotText) {
    ZI_Object* hotspot = AddHotspot("valve", {{"none", ""}, {"at", "@"}});
    EXPECT_EQ(ZC_ActivateLink(LinkNamed(hotspot, "none")), 0);
    EXPECT_EQ(ZC_ActivateLink(LinkNamed(hotspot, "at")), 0);
    EXPECT_TRUE(Replies().empty());
    EXPECT_EQ(state->hotspotText, "valve:none%valve:at%");
    EXPECT_EQ(ZC_ActivateLink(nullptr), 0);
}

// An action of several lines is run line by line, in order.
TEST_F(HotspotTest, OtherActionsRunThroughTheGateForTheHotspotSource) {
    ZI_Object* hotspot = AddHotspot("h", {{"run", "probe one\nprobe two"}, {"basic", "end sub\n"}});
    EXPECT_EQ(ZC_ActivateLink(LinkNamed(hotspot, "run")), 1);
    EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"probe one", "probe two"}));
    ZI_Window* current = nullptr;
    // The link alone was passed in, so the activation itself has to make the hotspot's window the
    // current one for its source.
    ZC_GetCurrentWindow(&current, nullptr);
    EXPECT_EQ(current, window);
    // The gate refuses a BASIC program: nothing runs.
    ProbeRuns().clear();
    testing::internal::CaptureStderr();
    // The answer is 1 even for a refused program: it tells that the link had an action, not that
    // the action ran.
    EXPECT_EQ(ZC_ActivateLink(LinkNamed(hotspot, "basic")), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not supported"), std::string::npos);
    EXPECT_TRUE(ProbeRuns().empty());
}

TEST_F(HotspotTest, VerboseShowsTheActionBeforeItRuns) {
    ZC_SetVerbose(1);
    ZI_Object* hotspot = AddHotspot("h", {{"run", "probe x"}});
    testing::internal::CaptureStdout();
    ZC_ActivateLink(LinkNamed(hotspot, "run"));
    // A line of four stars comes before the action, and the action ends with a line feed.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "****\nprobe x\n");
}

TEST_F(HotspotTest, AClickOnAHotspotWithOneLinkRunsIt) {
    AddHotspot("h", {{"run", "probe clicked"}});
    Click();
    EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"probe clicked"}));
    HotspotTrackRecord* record = nullptr;
    ASSERT_EQ(ZC_GetHotspotTrackRecord(window, &record), 1);
    ASSERT_NE(record, nullptr);
    // The window keeps its track record after the click, but the record no longer names a hotspot.
    EXPECT_EQ(record->hotspot, nullptr);
}

// The two halves test one condition each: first the right place on a canvas that is not painted,
// then a painted canvas with the pointer away from the hotspot.
TEST_F(HotspotTest, NothingHappensBeforeThePaintOrOutsideAHotspot) {
    AddHotspot("h", {{"run", "probe clicked"}});
    state->windowData->painted = 0;
    Click();
    state->windowData->painted = 1;
    OnCanvasMouseMove(canvas, 2, 2, 0);
    OnCanvasButtonDown(canvas, 0, 2, 2, 0);
    EXPECT_TRUE(ProbeRuns().empty());
}

// The action destroys the hotspot while the click on it is still being handled. Code that runs
// after an action must therefore not use the hotspot or its sheet again.
TEST_F(HotspotTest, AnActionThatClosesTheSheetLeavesNoHotspotBehind) {
    AddHotspot("h", {{"close", "closeall"}});
    Click();
    ZI_Sheet** sheets = nullptr;
    int32_t count = 0;
    ASSERT_EQ(ZI_ListSheets(window, &sheets, &count), ZI_OK);
    std::free(sheets);
    EXPECT_EQ(count, 0);
    HotspotTrackRecord* record = nullptr;
    // The record belongs to the window and not to the sheet, so it is still there after the sheets
    // have gone.
    ASSERT_EQ(ZC_GetHotspotTrackRecord(window, &record), 1);
    EXPECT_EQ(record->hotspot, nullptr);
    // A click after the close finds nothing to activate.
    OnCanvasButtonDown(canvas, 0, 50, 50, 0);
}

TEST_F(HotspotTest, TheTrackRecordForgetsADestroyedHotspot) {
    ZI_Object* hotspot = AddHotspot("h", {{"run", "probe late"}});
    OnCanvasMouseMove(canvas, 50, 50, 0);
    HotspotTrackRecord* record = nullptr;
    ASSERT_EQ(ZC_GetHotspotTrackRecord(window, &record), 1);
    EXPECT_EQ(record->hotspot, hotspot);
    ZI_DestroyObject(hotspot);
    // The record is not fetched again: destroying the hotspot has itself cleared the pointer in
    // it. The press that follows comes without a move, so a stale pointer would be used.
    EXPECT_EQ(record->hotspot, nullptr);
    OnCanvasButtonDown(canvas, 0, 50, 50, 0);
    EXPECT_TRUE(ProbeRuns().empty());
}

TEST_F(HotspotTest, SeveralLinksOpenAPopupNumberedFrom31001) {
    AddHotspot("h", {{"first", "probe 1"}, {"second", "probe 2"}}, "Pick one");
    EXPECT_EQ(OnLinkMenuCommand(canvas, 31001), 0);  // no move yet: no track record
    // With two links the press only opens the popup; a link runs when its menu command arrives.
    Click();
    EXPECT_TRUE(ProbeRuns().empty());
    HotspotTrackRecord* record = nullptr;
    ASSERT_EQ(ZC_GetHotspotTrackRecord(window, &record), 1);
    ASSERT_NE(record->popupMenu, nullptr);
    // The title takes the first place and the two links follow it.
    ASSERT_EQ(GetMenuItemCount(record->popupMenu), 3);
    EXPECT_EQ(GetMenuItemID(record->popupMenu, 0), 31000u);
    // The title is grayed, so it can be read but not chosen.
    EXPECT_NE(GetMenuState(record->popupMenu, 31000, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(GetMenuItemID(record->popupMenu, 1), 31001u);
    EXPECT_EQ(GetMenuItemID(record->popupMenu, 2), 31002u);
    char label[32] = {};
    GetMenuStringA(record->popupMenu, 31002, label, sizeof label, MF_BYCOMMAND);
    EXPECT_STREQ(label, "second");

    // The number less 31001 is the link's place in the list: 31002 gives 1, the second link.
    EXPECT_EQ(OnLinkMenuCommand(canvas, 31002), 1);
    EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"probe 2"}));
    // The title, an identifier past the links and one outside the range run nothing.
    for (UINT id : {31000u, 31003u, 31899u, 31900u, 0u}) EXPECT_EQ(OnLinkMenuCommand(canvas, id), 0) << id;
    EXPECT_EQ(ProbeRuns().size(), 1u);
}

// The names are passed from the inside out: link, hotspot, sheet. If one of the three is not
// found, the answer is 0 and nothing runs.
TEST_F(HotspotTest, ActivationByNameFindsSheetHotspotAndLink) {
    AddHotspot("pump", {{"start", "probe start"}});
    EXPECT_EQ(ZC_ActivateHotspotByName(window, "start", "pump", "hotspots"), 1);
    EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"probe start"}));
    EXPECT_EQ(ZC_ActivateHotspotByName(window, "stop", "pump", "hotspots"), 0);
    EXPECT_EQ(ZC_ActivateHotspotByName(window, "start", "valve", "hotspots"), 0);
    EXPECT_EQ(ZC_ActivateHotspotByName(window, "start", "pump", "other"), 0);
}

}  // namespace

namespace {

TEST_F(HotspotTest, MenuCommandsRunForTheMenuSourceUnlessTheMagnifierIsOpen) {
    EXPECT_EQ(ExecuteMenuCommand(canvas, "probe menu"), 1);
    EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"probe menu"}));
    EXPECT_EQ(ZC_GetCommandSource(), ZC_SOURCE_MENU);

    ZC_SetMagnifierOpen(1);
    messages().clear();
    ZC_GetAppHooks()->MessageBox = [](ZI_Window*, const char* text, const char* caption, int) {
        messages().push_back(std::string(caption) + ": " + text);
        return 1;
    };
    // With the magnifier open the command is refused with a message and does not reach the
    // interpreter, so the list of runs keeps its length.
    EXPECT_EQ(ExecuteMenuCommand(canvas, "probe refused"), 0);
    EXPECT_EQ(messages(), (std::vector<std::string>{"Magnifier is open: Close magnifier window first"}));
    EXPECT_EQ(ProbeRuns().size(), 1u);
    ZC_SetMagnifierOpen(0);

    // The flag is set by hand, so that the 0 below is the work of the exit command. The command
    // still runs.
    state->windowData->toolsOnMove = 1;
    EXPECT_EQ(ExecuteMenuCommand(canvas, "probe exitdrovane"), 1);
    EXPECT_EQ(state->windowData->toolsOnMove, 0);
    EXPECT_EQ(ExecuteMenuCommand(canvas, ""), 0);
    EXPECT_EQ(ExecuteMenuCommand(nullptr, "probe nowhere"), 0);
    // The two runs are "probe menu" and the exit command; the refused one, the empty one and the
    // one without a canvas add nothing.
    EXPECT_EQ(ProbeRuns().size(), 2u);
}

}  // namespace

namespace {

// The canvas as the control drives it: its pointer moves and left presses go to the runtime.
LRESULT CanvasProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The halves of the parameter are signed: a pointer left of or above the client area gives
    // negative values, and without the cast to 16 bits a -1 would be read as 65535.
    const int x = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam)));
    const int y = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lParam)));
    // The comma drops the handler's answer and returns 0, which tells the system that the message
    // was dealt with.
    if (message == WM_MOUSEMOVE) return OnCanvasMouseMove(hwnd, x, y, static_cast<UINT>(wParam)), 0;
    if (message == WM_LBUTTONDOWN) return OnCanvasButtonDown(hwnd, 0, x, y, static_cast<UINT>(wParam)), 0;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The presses each recording window was handed: "x y" in its client coordinates.
std::vector<std::string>& Presses() {
    static std::vector<std::string> list;
    return list;
}

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN) {
        char text[32];
        // The window's title goes in front of the position, so one list can tell which of several
        // windows got the press.
        GetWindowTextA(hwnd, text, sizeof text);
        Presses().push_back(std::string(text) + " " +
                            std::to_string(static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam)))) + " " +
                            std::to_string(static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lParam)))));
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Here the presses come from an input script through the message loop and the window procedure,
// where the tests above call the canvas handlers directly.
class HotspotInputTest : public HotspotTest {
protected:
    void TearDown() override {
        // The script is cleared before the base class takes down what it was aimed at.
        USR_ClearInputScript();
        HotspotTest::TearDown();
    }
    // Runs the input script through the message loop until it has run out.
    void RunScript(const std::string& text) {
        ASSERT_EQ(USR_LoadInputScript(text.c_str(), nullptr), 0) << text;
        MSG msg{};
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    }
    // The input script takes screen positions while the toolkit gives pixels of the canvas, so the
    // point is moved by the canvas's place on the screen. Fractions are cut off.
    std::string OnScreen(DidPair device) const {
        POINT point{static_cast<LONG>(device.x), static_cast<LONG>(device.y)};
        ClientToScreen(canvas, &point);
        return std::to_string(point.x) + " " + std::to_string(point.y);
    }
    // A second call finds the class registered already; that registration fails without harm and
    // the window is made from the existing class.
    HWND RecordingWindow(const char* title, HWND owner, int x, int y) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = "ZcRecordingWindow";
        RegisterClassA(&wc);
        return CreateWindowExA(0, "ZcRecordingWindow", title, WS_POPUP | WS_VISIBLE, x, y, 40, 40, owner, nullptr,
                               nullptr, nullptr);
    }
};

TEST_F(HotspotInputTest, AScriptedClickOnAHotspotOfALoadedDrawingRunsItsLink) {
    // From here on the messages that the loop dispatches to the canvas reach the runtime's
    // handlers; with the default procedure the scripted clicks would do nothing.
    SetWindowLongPtrA(canvas, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CanvasProc));
    ZI_DestroyObject(sheet);  // a window holds one hotspot sheet: the drawing's
    int32_t type = ZC_SHEET_HOTSPOT;
    ZI_Sheet* loaded = nullptr;
    const std::string file = Data("control/hotspot_link.cgm");
    ASSERT_EQ(ZC_OpenCgm(window, file.c_str(), file.c_str(), &type, 0, 0, 1, ZC_REDLINE_SKIP, 0, 0, 0, 1, &loaded), 1);
    ZI_Object* valve = nullptr;
    ASSERT_EQ(ZI_FindHotspot(loaded, "valve", &valve), ZI_OK);
    ASSERT_NE(valve, nullptr);
    DidPair low{}, high{}, middle{}, beside{};
    ASSERT_EQ(ZI_GetObjectExtent(valve, &low, &high), ZI_OK);
    ZI_WorldToDevicePoint(window, &middle, DidPair{(low.x + high.x) / 2, (low.y + high.y) / 2});
    // This point lies one hotspot width to the left: for a hotspot from x 40 to 60 it would be at
    // 20, clear of the edge.
    ZI_WorldToDevicePoint(window, &beside, DidPair{low.x - (high.x - low.x), low.y});

    // The load asked for a repaint: until it is done a click does nothing.
    ASSERT_EQ(state->windowData->painted, 0);
    RunScript("move " + OnScreen(middle) + "\nclick left " + OnScreen(middle) + "\n");
    EXPECT_TRUE(ProbeRuns().empty());

    state->windowData->painted = 1;  // as the control's paint leaves it
    // The miss is tried before the hit, while the list is still empty, so a link that ran for a
    // click beside the hotspot would show.
    RunScript("move " + OnScreen(beside) + "\nclick left " + OnScreen(beside) + "\n");
    EXPECT_TRUE(ProbeRuns().empty());
    RunScript("move " + OnScreen(middle) + "\nclick left " + OnScreen(middle) + "\n");
    EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"valve-link-followed"}));
    EXPECT_EQ(ZC_GetCommandSource(), ZC_SOURCE_HOTSPOT);
}

// While the magnifier is open the canvas holds the pointer: a press over the magnifier (a window
// of the runtime's) is handed on to it, one over a foreign window goes nowhere.
TEST_F(HotspotInputTest, WithTheMagnifierOpenAPressGoesOnlyToTheRuntimesOwnWindows) {
    AddHotspot("h", {{"run", "probe clicked"}});
    Presses().clear();
    // The canvas owns this window, and that tells it from the foreign one, which has no owner.
    HWND magnifier = RecordingWindow("magnifier", canvas, 150, 150);
    HWND foreign = RecordingWindow("foreign", nullptr, 150, 10);
    ASSERT_NE(magnifier, nullptr);
    ASSERT_NE(foreign, nullptr);
    ZC_SetMagnifierOpen(1);
    // The hotspot is tracked before the presses, so the empty list of runs below shows that they
    // were kept from it, not that there was nothing to run.
    OnCanvasMouseMove(canvas, 50, 50, 0);

    // The position is handed on in the magnifier's own coordinates: (160, 170) less its corner
    // (150, 150) gives (10, 20). This counts on the canvas having its client corner at the
    // screen's origin.
    EXPECT_EQ(OnCanvasButtonDown(canvas, 0, 160, 170, MK_LBUTTON), 1);
    EXPECT_EQ(OnCanvasButtonDown(canvas, 0, 160, 20, MK_LBUTTON), 0);
    EXPECT_EQ(Presses(), (std::vector<std::string>{"magnifier 10 20"}));
    EXPECT_TRUE(ProbeRuns().empty());

    // Over the canvas itself the press is a click.
    EXPECT_EQ(OnCanvasButtonDown(canvas, 0, 50, 50, MK_LBUTTON), 1);
    EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"probe clicked"}));
    EXPECT_EQ(Presses().size(), 1u);
    ZC_SetMagnifierOpen(0);
    DestroyWindow(magnifier);
    DestroyWindow(foreign);
}

// Whether a click on a hotspot opens a popup of its links or activates the one link at once.
TEST_F(HotspotTest, APopupWhenTitledOrForSeveralLinks) {
    // In the runtime kind a popup needs at least one link and either a title or a second link, and
    // the flag changes nothing. In the author kind the flag decides for a single untitled link.
    struct Case {
        int links;
        const char* title;
        int kind, linkPopupFlag;
        int built;
    } cases[] = {
        {1, nullptr, ZC_APP_RUNTIME, 1, 0},
        {1, "Valve", ZC_APP_RUNTIME, 0, 1},
        {2, nullptr, ZC_APP_RUNTIME, 0, 1},
        {0, "Valve", ZC_APP_RUNTIME, 0, 0},
        {1, "", ZC_APP_RUNTIME, 0, 0},  // an empty title counts as none
        {1, nullptr, ZC_APP_AUTHOR, 1, 1},
        {1, nullptr, ZC_APP_AUTHOR, 0, 0},
    };
    for (const Case& c : cases) {
        ZC_SetApplicationKind(c.kind);
        state->linkPopupFlag = c.linkPopupFlag;
        std::vector<std::pair<const char*, const char*>> links;
        for (int i = 0; i < c.links; ++i) links.push_back({i ? "second" : "first", "probe x"});
        // The record is the test's own and not the window's, so only its hotspot has to be filled
        // in before the popup is prepared.
        HotspotTrackRecord record;
        record.hotspot = AddHotspot("h", links, c.title);
        EXPECT_EQ(ZC_PrepareLinkPopup(&record), c.built) << c.links << " " << (c.title ? c.title : "-") << c.kind;
        if (c.built) {
            const bool titled = c.title && *c.title;
            ASSERT_EQ(GetMenuItemCount(record.popupMenu), c.links + (titled ? 1 : 0));
            // Without a title the number 31000 stays unused and the links still begin at 31001, so
            // a number leads to the same link either way.
            EXPECT_EQ(GetMenuItemID(record.popupMenu, 0), titled ? 31000u : 31001u);
        }
        // The popup was made for this record, so it is destroyed here before the record goes out
        // of scope.
        if (record.popupMenu) DestroyMenu(record.popupMenu);
        ZI_DestroyObject(record.hotspot);
    }
}

// Numbers 31001 to 31899 leave room for 899 links. Of the 900 given here the last one is left out,
// since 31900 is a number that the menu command does not accept.
TEST_F(HotspotTest, ALinkPopupNeverHandsOutAnIdentifierPastItsRange) {
    std::vector<std::string> names;
    for (int i = 0; i < 900; ++i) names.push_back("l" + std::to_string(i));
    std::vector<std::pair<const char*, const char*>> links;
    // The names are complete before their pointers are taken, because a growing vector moves its
    // strings and would leave earlier pointers dangling.
    for (const std::string& name : names) links.push_back({name.c_str(), "probe x"});
    ZI_Object* hotspot = AddHotspot("h", links);
    ZI_Link** list = nullptr;
    int32_t count = 0;
    ASSERT_EQ(ZI_ListLinks(hotspot, &list, &count), ZI_OK);
    HMENU popup = nullptr;
    ASSERT_EQ(ZC_BuildLinkPopup(list, count, "Title", &popup), 1);
    std::free(list);
    ASSERT_EQ(GetMenuItemCount(popup), 900);  // the title and 899 links
    EXPECT_EQ(GetMenuItemID(popup, 899), 31899u);
    DestroyMenu(popup);
}

// The popup opens only when the click lands on the hotspot it was made for; a hotspot without
// links leaves its name in the hotspot text; outside viewer mode the window system gets the click.
TEST_F(HotspotTest, WhatAClickOnAHotspotDoesBesidesActivating) {
    AddHotspot("titled", {{"first", "probe 1"}}, "Title");
    AddSquareHotspot(sheet, "other", nullptr, DidPoint{90, 90, 0}, 5.0f);
    // The reply is taken when a popup opens, so the number of replies left tells whether one did.
    ASSERT_EQ(USR_LoadReplyScript("menu id 31001\n", nullptr), 0);
    OnCanvasMouseMove(canvas, 50, 50, 0);
    // The tracked hotspot is still "titled", but the press lands on the other one, so no popup
    // opens and the reply stays.
    OnCanvasButtonDown(canvas, 0, 90, 10, 0);  // on "other", without a move there
    EXPECT_EQ(USR_RepliesLeft(), 1);
    OnCanvasButtonDown(canvas, 0, 50, 50, 0);
    EXPECT_EQ(USR_RepliesLeft(), 0);
    MSG msg{};
    // The choice does not run the link at once: it arrives as a command message for the canvas,
    // with the item's number in the low word, and has to be handed on by whoever reads the
    // messages.
    ASSERT_TRUE(PeekMessageA(&msg, canvas, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(OnLinkMenuCommand(canvas, static_cast<UINT>(msg.wParam & 0xFFFF)), 1);
    EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"probe 1"}));

    // This hotspot has no link to name, so the text gets just its own name and the percent sign.
    OnCanvasMouseMove(canvas, 90, 10, 0);
    OnCanvasButtonDown(canvas, 0, 90, 10, 0);
    EXPECT_EQ(state->hotspotText, "other%");

    // The hook is a lambda without captures, so it leaves the hotspot in a static variable.
    static void* clicked = nullptr;
    ZC_GetWindowSystemHooks()->HotspotClick = [](ZI_Window*, void* hotspot) {
        clicked = hotspot;
        return 1;
    };
    state->viewerMode = 0;  // an editing window, as a top window of the redline kind is made
    ZI_SetActiveSheet(sheet);
    OnCanvasMouseMove(canvas, 90, 10, 0);
    OnCanvasButtonDown(canvas, 0, 90, 10, 0);
    ZI_Object* other = nullptr;
    ZI_FindHotspot(sheet, "other", &other);
    EXPECT_EQ(clicked, other);
    // The text is unchanged: had this click been treated as in viewer mode, it would read
    // "other%other%".
    EXPECT_EQ(state->hotspotText, "other%");
}

}  // namespace

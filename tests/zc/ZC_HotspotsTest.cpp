// The pointer's hotspot, its link popup and the activation of links: replies to the linked
// process, command scripts through the gate and the hotspot text of links without an action.
#include <cstdlib>
#include <string>
#include <vector>

#include "ZC_SheetFixture.h"
#include "commands/bsh/BSH_Interpreter.h"
#include "platform/user/USR_Dialog.h"
#include "toolkit/ZI_Pick.h"
#include "zc/hotspots/ZC_Hotspots.h"
#include "zc/menus/ZC_MenuCommands.h"

namespace {

std::vector<std::string>& Replies() {
    static std::vector<std::string> list;
    return list;
}

std::vector<std::string>& ProbeRuns() {
    static std::vector<std::string> list;
    return list;
}

int ProbeCommand(BshInterpreter*, int count, char** words) {
    std::string line;
    for (int i = 0; i < count; ++i) line += std::string(i ? " " : "") + words[i];
    ProbeRuns().push_back(line);
    return 0;
}

// "closeall" stands for an action that closes every sheet of its window.
ZI_Window* g_window = nullptr;
int CloseAllCommand(BshInterpreter*, int, char**) {
    ZI_Sheet** sheets = nullptr;
    int32_t count = 0;
    if (ZI_ListSheets(g_window, &sheets, &count) == ZI_OK)
        for (int32_t i = 0; i < count; ++i) ZI_DestroyObject(sheets[i]);
    std::free(sheets);
    return 0;
}

const CommandRecord kCommands[] = {
    {"probe", ProbeCommand, 0},
    {"closeall", CloseAllCommand, 0},
    {nullptr, nullptr, 0},
};

class HotspotTest : public SheetWindowTest {
protected:
    void SetUp() override {
        SheetWindowTest::SetUp();
        Replies().clear();
        ProbeRuns().clear();
        g_window = window;
        ASSERT_EQ(SetWindowIdProperty(canvas, window), 1);
        ZC_GetAppHooks()->CompanionWrite = [](const char* text) {
            Replies().push_back(text);
            return 1;
        };
        ZC_SetStdinCompanionOn(1);
        ASSERT_EQ(ZC_CreateInterpreter(kCommands, 0), 1);
        PutView(100.0f, 50.0f, 50.0f, 100);
        sheet = AddSheet(ZI_SHEET_HOTSPOT, "hotspots");
        state->viewerMode = 1;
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
    void Click() {
        OnCanvasMouseMove(canvas, 50, 50, 0);
        OnCanvasButtonDown(canvas, 0, 50, 50, 0);
    }

    ZI_Sheet* sheet = nullptr;
};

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
        ZI_DestroyObject(hotspot);
    }
}

TEST_F(HotspotTest, ShortActionsAreCollectedInTheHotspotText) {
    ZI_Object* hotspot = AddHotspot("valve", {{"none", ""}, {"at", "@"}});
    EXPECT_EQ(ZC_ActivateLink(LinkNamed(hotspot, "none")), 0);
    EXPECT_EQ(ZC_ActivateLink(LinkNamed(hotspot, "at")), 0);
    EXPECT_TRUE(Replies().empty());
    EXPECT_EQ(state->hotspotText, "valve:none%valve:at%");
    EXPECT_EQ(ZC_ActivateLink(nullptr), 0);
}

TEST_F(HotspotTest, OtherActionsRunThroughTheGateForTheHotspotSource) {
    ZI_Object* hotspot = AddHotspot("h", {{"run", "probe one\nprobe two"}, {"basic", "end sub\n"}});
    EXPECT_EQ(ZC_ActivateLink(LinkNamed(hotspot, "run")), 1);
    EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"probe one", "probe two"}));
    ZI_Window* current = nullptr;
    ZC_GetCurrentWindow(&current, nullptr);
    EXPECT_EQ(current, window);
    // The gate refuses a BASIC program: nothing runs.
    ProbeRuns().clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(ZC_ActivateLink(LinkNamed(hotspot, "basic")), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not supported"), std::string::npos);
    EXPECT_TRUE(ProbeRuns().empty());
}

TEST_F(HotspotTest, VerboseShowsTheActionBeforeItRuns) {
    ZC_SetVerbose(1);
    ZI_Object* hotspot = AddHotspot("h", {{"run", "probe x"}});
    testing::internal::CaptureStdout();
    ZC_ActivateLink(LinkNamed(hotspot, "run"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "****\nprobe x\n");
}

TEST_F(HotspotTest, AClickOnAHotspotWithOneLinkRunsIt) {
    AddHotspot("h", {{"run", "probe clicked"}});
    Click();
    EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"probe clicked"}));
    HotspotTrackRecord* record = nullptr;
    ASSERT_EQ(ZC_GetHotspotTrackRecord(window, &record), 1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->hotspot, nullptr);
}

TEST_F(HotspotTest, NothingHappensBeforeThePaintOrOutsideAHotspot) {
    AddHotspot("h", {{"run", "probe clicked"}});
    state->windowData->painted = 0;
    Click();
    state->windowData->painted = 1;
    OnCanvasMouseMove(canvas, 2, 2, 0);
    OnCanvasButtonDown(canvas, 0, 2, 2, 0);
    EXPECT_TRUE(ProbeRuns().empty());
}

TEST_F(HotspotTest, AnActionThatClosesTheSheetLeavesNoHotspotBehind) {
    AddHotspot("h", {{"close", "closeall"}});
    Click();
    ZI_Sheet** sheets = nullptr;
    int32_t count = 0;
    ASSERT_EQ(ZI_ListSheets(window, &sheets, &count), ZI_OK);
    std::free(sheets);
    EXPECT_EQ(count, 0);
    HotspotTrackRecord* record = nullptr;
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
    EXPECT_EQ(record->hotspot, nullptr);
    OnCanvasButtonDown(canvas, 0, 50, 50, 0);
    EXPECT_TRUE(ProbeRuns().empty());
}

TEST_F(HotspotTest, SeveralLinksOpenAPopupNumberedFrom31001) {
    AddHotspot("h", {{"first", "probe 1"}, {"second", "probe 2"}}, "Pick one");
    Click();
    EXPECT_TRUE(ProbeRuns().empty());
    HotspotTrackRecord* record = nullptr;
    ASSERT_EQ(ZC_GetHotspotTrackRecord(window, &record), 1);
    ASSERT_NE(record->popupMenu, nullptr);
    ASSERT_EQ(GetMenuItemCount(record->popupMenu), 3);
    EXPECT_EQ(GetMenuItemID(record->popupMenu, 0), 31000u);
    EXPECT_NE(GetMenuState(record->popupMenu, 31000, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(GetMenuItemID(record->popupMenu, 1), 31001u);
    EXPECT_EQ(GetMenuItemID(record->popupMenu, 2), 31002u);
    char label[32] = {};
    GetMenuStringA(record->popupMenu, 31002, label, sizeof label, MF_BYCOMMAND);
    EXPECT_STREQ(label, "second");

    EXPECT_EQ(OnLinkMenuCommand(canvas, 31002), 1);
    EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"probe 2"}));
    // The title, an identifier past the links and one outside the range run nothing.
    for (UINT id : {31000u, 31003u, 31899u, 31900u, 0u}) EXPECT_EQ(OnLinkMenuCommand(canvas, id), 0) << id;
    EXPECT_EQ(ProbeRuns().size(), 1u);
}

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
    EXPECT_EQ(ExecuteMenuCommand(canvas, "probe refused"), 0);
    EXPECT_EQ(messages(), (std::vector<std::string>{"Close magnifier window first"}));
    EXPECT_EQ(ProbeRuns().size(), 1u);
    ZC_SetMagnifierOpen(0);

    state->windowData->toolsOnMove = 1;
    EXPECT_EQ(ExecuteMenuCommand(canvas, "probe exitdrovane"), 1);
    EXPECT_EQ(state->windowData->toolsOnMove, 0);
    EXPECT_EQ(ExecuteMenuCommand(canvas, ""), 0);
    EXPECT_EQ(ExecuteMenuCommand(nullptr, "probe nowhere"), 0);
    EXPECT_EQ(ProbeRuns().size(), 2u);
}

}  // namespace

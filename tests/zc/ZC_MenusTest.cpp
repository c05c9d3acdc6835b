// Win32 menus from a menu-bar definition: the menu bar with its greyed entries, the right-button
// popup and a choice in it reaching the menu command, the identifier ranges, and the redrawing of
// a window on its canvas.
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "ZC_SheetFixture.h"
#include "menulang/ZC_MenuParser.h"
#include "menulang/ZC_MenuRecords.h"
#include "platform/gdi/GDI_Surface.h"
#include "platform/user/USR_Dialog.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Script.h"
#include "platform/user/USR_Window.h"
#include "script/bsh/BSH_Interpreter.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/menus/ZC_MenuCommands.h"
#include "zc/menus/ZC_MenuSensitivity.h"
#include "zc/menus/ZC_Menus.h"
#include "zc/menus/ZC_Redraw.h"
#include "zc/rubber/ZC_Rubber.h"
#include "zc/sheets/ZC_Sheets.h"

namespace {

// Checks the menu code against real Win32 menus: a definition text is parsed, menus are built from
// it, and the tests read them back through the system's own menu calls. The fixture registers a
// command table whose handler writes its words into one static list, so a choice shows up as the
// command line that ran. A popup takes its choice from a reply script loaded beforehand and leaves
// a posted WM_COMMAND, which runs nothing until the test pumps it. The list outlives a single
// test, so the set-up clears it.
std::vector<std::string>& Runs() {
    static std::vector<std::string> list;
    return list;
}

// Joins the words with single blanks and puts none before the first, so the command name stays in
// front: "zoom" and "-fit" are recorded as "zoom -fit".
int ZoomProbe(BshInterpreter*, int count, char** words) {
    std::string line;
    for (int i = 0; i < count; ++i) line += std::string(i ? " " : "") + words[i];
    Runs().push_back(line);
    return 0;
}

// Both names share one handler; the recorded line tells them apart, because its first word is the
// command name.
const CommandRecord kCommands[] = {
    {"zoom", ZoomProbe, 0},
    {"closesheet", ZoomProbe, 0},
    {nullptr, nullptr, 0},
};

// Two pull-downs, the second with a sub-menu; the popup holds an item, a separator and the same
// sub-menu; "Close" and the whole "Look" menu need a sheet.
constexpr const char* kDefinition = R"(
MENU_BAR "File-menu" "Look-menu" END
POPUP_MENU "Fit-item" SEPARATOR "Zoom-menu" END
MENU_ITEM "File-menu" LABEL "&File" SUB_ITEMS "Open-item" SEPARATOR "Close-item" END END
MENU_ITEM "Open-item" LABEL "&Open" EXECUTE "opencgm -menu" END
MENU_ITEM "Close-item" LABEL "&Close" CONDITION SHEET_IS_LOADED EXECUTE "closesheet -all" END
MENU_ITEM "Look-menu" LABEL "&Look" CONDITION SHEET_IS_LOADED SUB_ITEMS "Fit-item" "Zoom-menu" END END
MENU_ITEM "Fit-item" LABEL "&Fit" EXECUTE "zoom -fit" END
MENU_ITEM "Zoom-menu" LABEL "&Zoom" SUB_ITEMS "In-item" "Out-item" END END
MENU_ITEM "In-item" LABEL "Zoom &In" EXECUTE "zoom -in" END
MENU_ITEM "Out-item" LABEL "Zoom &Out" EXECUTE "zoom -out" END
)";

// The caller owns the result. A test that parses a definition of its own gives it back with
// ZC_FreeMenuDefinition, and one that replaces the window's definition frees the old one first.
MenuDefinition* Parse(const std::string& text) {
    return ZC_ParseMenuBarFromString(text.c_str(), text.size(), nullptr);
}

// Reads by position because a pull-down has no command identifier to ask for. The buffer starts
// zeroed, so a missing entry gives an empty string; text beyond 63 characters would be cut. The
// ampersand stays in the label.
std::string Label(HMENU menu, int position) {
    char text[64] = {};
    GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    return text;
}

// The last argument says whether the item number is an identifier or a position; pull-downs need
// the position. GetMenuState answers all bits set for an entry that does not exist, so a wrong
// number reads as greyed.
bool Greyed(HMENU menu, UINT item, UINT by) { return (GetMenuState(menu, item, by) & MF_GRAYED) != 0; }

class MenuTest : public SheetWindowTest {
protected:
    // The base set-up has to run first, since it provides the canvas, the window and the state
    // used here. The property ties the canvas to its toolkit window, as the popup calls are handed
    // nothing but the canvas.
    void SetUp() override {
        SheetWindowTest::SetUp();
        Runs().clear();
        ASSERT_EQ(SetWindowIdProperty(canvas, window), 1);
        ASSERT_EQ(ZC_CreateInterpreter(kCommands, 0), 1);
        // ShowPopupMenu takes no definition argument, so the definition is placed in the window
        // state; BuildMenuBar is handed it directly.
        state->menuDefinition = Parse(kDefinition);
        ASSERT_NE(state->menuDefinition, nullptr);
    }
    MenuDefinition* definition() const { return state->menuDefinition; }
    // The menu commands posted to the canvas go the way the control sends them.
    void DeliverCommands() {
        MSG msg{};
        // The filter takes only WM_COMMAND for the canvas and leaves other messages queued.
        // PM_REMOVE is what ends the loop: without it the same message would be found again and
        // again.
        while (PeekMessageA(&msg, canvas, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
            // The low word of wParam carries the menu identifier. The text comes back as a heap
            // string or null; null runs nothing, and std::free accepts it.
            char* text = GetMenuCommandText(canvas, static_cast<UINT>(msg.wParam & 0xFFFF));
            if (text) ExecuteMenuCommand(canvas, text);
            std::free(text);
        }
    }
};

TEST_F(MenuTest, TheMenuBarFollowsTheDefinition) {
    HMENU bar = BuildMenuBar(definition(), nullptr, canvas);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(definition()->menuBarHandle, bar);
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(Label(bar, 0), "&File");
    EXPECT_EQ(Label(bar, 1), "&Look");

    HMENU file = GetSubMenu(bar, 0);
    ASSERT_EQ(GetMenuItemCount(file), 3);
    EXPECT_NE(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR, 0u);
    const UINT open = GetMenuItemID(file, 0), close = GetMenuItemID(file, 2);
    EXPECT_GE(open, 1u);
    // The separator between the two takes no number, so "Close" is numbered directly after "Open"
    // although it sits at position 2.
    EXPECT_EQ(close, open + 1);
    HMENU look = GetSubMenu(bar, 1);
    ASSERT_EQ(GetMenuItemCount(look), 2);
    EXPECT_EQ(Label(look, 1), "&Zoom");
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(look, 1)), 2);

    // Each pull-down knows where it sits in its parent; each item its identifier.
    MenuEntryLink* lookEntry = ZC_MenuRecordWidget(definition()->menuBar.tail);
    // The tail of the bar's list is "Look-menu", the second of two entries, hence position 1
    // below.
    ASSERT_NE(lookEntry, nullptr);
    EXPECT_EQ(lookEntry->kind, MENU_ENTRY_PULLDOWN);
    EXPECT_EQ(lookEntry->parentMenu, bar);
    EXPECT_EQ(lookEntry->position, 1);
    EXPECT_EQ(lookEntry->menu, look);
    // The identifier is reachable from both sides: from the item's record to the number, and from
    // the number back to the same record.
    EXPECT_EQ(GetItemIdentifier(ZC_FindMenuItem(definition(), "Close-item")), static_cast<int32_t>(close));
    EXPECT_EQ(FindMenuItemById(definition()->menuBar.head, static_cast<int32_t>(close)),
              ZC_FindMenuItem(definition(), "Close-item"));

    // The counter is never reset: a second bar numbers on, and its entries replace the old ones.
    HMENU again = BuildMenuBar(definition(), nullptr, canvas);
    // Building again destroys the first bar, so the handles taken from it are dead from here on.
    // The number in close is a plain value and still serves for the comparison.
    EXPECT_FALSE(IsMenu(bar));
    EXPECT_GT(GetMenuItemID(GetSubMenu(again, 0), 0), close);
    // One entry, not two: the link to the destroyed bar was removed when the new one was added.
    EXPECT_EQ(ZC_FindMenuItem(definition(), "Close-item")->entries.size(), 1u);
}

TEST_F(MenuTest, ConditionsGreyEntriesUntilTheyHold) {
    HMENU bar = BuildMenuBar(definition(), nullptr, canvas);
    HMENU file = GetSubMenu(bar, 0);
    const UINT close = GetMenuItemID(file, 2);
    // The items are asked for by identifier, "Look" by position, since it is a pull-down. "Open"
    // has no condition and stays enabled without a sheet.
    ASSERT_EQ(ZC_UpdateMenuSensitivity(window), 1);
    EXPECT_FALSE(Greyed(file, GetMenuItemID(file, 0), MF_BYCOMMAND));
    EXPECT_TRUE(Greyed(file, close, MF_BYCOMMAND));
    EXPECT_TRUE(Greyed(bar, 1, MF_BYPOSITION));

    AddSheet(ZI_SHEET_BASE, "base");
    // The update works on the existing menus: the same handles and identifiers are read again, and
    // no bar is rebuilt.
    ASSERT_EQ(ZC_UpdateMenuSensitivity(window), 1);
    EXPECT_FALSE(Greyed(file, close, MF_BYCOMMAND));
    EXPECT_FALSE(Greyed(bar, 1, MF_BYPOSITION));
}

TEST_F(MenuTest, APopupChoiceRunsItsItemForTheMenuSource) {
    int line = 0;
    // Two replies for two popups, used in order: the first picks by label, the second by
    // identifier. The labelled entry lies in the sub-menu, so the choice reaches nested entries as
    // well.
    ASSERT_EQ(USR_LoadReplyScript("menu label \"Zoom &Out\"\nmenu id 31901\n", &line), 0);
    ASSERT_EQ(ShowPopupMenu(canvas, 40, 40), 1);
    HMENU popup = state->windowData->popupMenu;
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(GetMenuItemCount(popup), 3);
    // Numbers follow the entries depth first: "Fit" gets 31901, the separator none, "In" 31902 and
    // "Out" 31903.
    EXPECT_EQ(GetMenuItemID(popup, 0), 31901u);
    EXPECT_NE(GetMenuState(popup, 1, MF_BYPOSITION) & MF_SEPARATOR, 0u);
    HMENU zoom = GetSubMenu(popup, 2);
    EXPECT_EQ(GetMenuItemID(zoom, 0), 31902u);
    EXPECT_EQ(GetMenuItemID(zoom, 1), 31903u);
    DeliverCommands();
    EXPECT_EQ(Runs(), (std::vector<std::string>{"zoom -out"}));
    EXPECT_EQ(ZC_GetCommandSource(), ZC_SOURCE_MENU);

    // The next popup numbers from 31901 again and replaces the first.
    ASSERT_EQ(ShowPopupMenu(canvas, 40, 40), 1);
    // Showing a popup destroys the one before it, so the window holds at most one and the old
    // handle must not be used again.
    EXPECT_FALSE(IsMenu(popup));
    EXPECT_EQ(GetMenuItemID(state->windowData->popupMenu, 0), 31901u);
    DeliverCommands();
    EXPECT_EQ(Runs(), (std::vector<std::string>{"zoom -out", "zoom -fit"}));
    // The head of the popup list is "Fit-item". Two popups have been shown, yet it has one entry,
    // because the first popup's was dropped with its menu.
    EXPECT_EQ(definition()->popupMenu->head->item->entries.size(), 1u);
}

TEST_F(MenuTest, MenuCommandTextsComeOnlyFromThePopup) {
    HMENU bar = BuildMenuBar(definition(), nullptr, canvas);
    ASSERT_EQ(USR_LoadReplyScript("menu cancel\n", nullptr), 0);
    // A cancelled popup still answers 1 and stays stored in the window, which lets the lookups
    // below work after it has closed.
    ASSERT_EQ(ShowPopupMenu(canvas, 0, 0), 1);
    // The popup hands out 31901 to 31903, so 31904 lies just past its last identifier and 31900
    // just before its first.
    struct Case {
        UINT id;
        const char* text;  // null: no item
    } cases[] = {
        {31901, "zoom -fit"},
        {31903, "zoom -out"},
        {31904, nullptr},
        {31900, nullptr},
        {0, nullptr},                                     // separators carry 0
        {GetMenuItemID(GetSubMenu(bar, 0), 0), nullptr},  // a menu-bar item
    };
    for (const Case& c : cases) {
        char* text = GetMenuCommandText(canvas, c.id);
        if (c.text)
            EXPECT_STREQ(text, c.text) << c.id;
        else
            EXPECT_EQ(text, nullptr) << c.id;
        std::free(text);
    }
}

// The control's window never shows its menu bar: its popup offers the bar's pull-downs after its
// own entries, greyed as the bar's are, and their items' commands run; the bar outlives every popup.
TEST_F(MenuTest, TheControlsPopupOffersTheMenuBarItNeverShows) {
    state->kind = ZC_KIND_REDLINE_RUNTIME;
    HMENU bar = BuildMenuBar(definition(), nullptr, canvas);
    // The second round matters: it replaces the popup of the first, and the bar has to come
    // through that whole.
    for (int shown = 0; shown < 2; ++shown) {
        ASSERT_EQ(USR_LoadReplyScript("menu label \"Close\"\n", nullptr), 0);
        ASSERT_EQ(ShowPopupMenu(canvas, 0, 0), 1);
        HMENU popup = state->windowData->popupMenu;
        ASSERT_EQ(GetMenuItemCount(popup), 6);  // Fit, -, Zoom, -, File, Look
        EXPECT_EQ(Label(popup, 4), "&File");
        // The same handle, not a copy. DestroyMenu takes sub-menus down with their parent, so a
        // popup has to let go of the bar's pull-downs before it is destroyed.
        EXPECT_EQ(GetSubMenu(popup, 4), GetSubMenu(bar, 0));
        EXPECT_TRUE(Greyed(popup, 5, MF_BYPOSITION)) << "Look needs a sheet";
        // "Close" needs a sheet as well: greyed, it cannot be chosen.
        DeliverCommands();
        EXPECT_TRUE(Runs().empty());
        EXPECT_TRUE(IsMenu(bar));
    }
    ZI_Sheet* sheet = nullptr;
    ZI_SheetProperties properties = ZC_SheetParameters(ZC_SHEET_BASE, "s", nullptr, "native", 1, 0, 0, 1, nullptr, nullptr);
    ASSERT_EQ(ZI_CreateSheet(window, nullptr, &properties, &sheet), ZI_OK);
    // Only the sheet is new: the bar is not rebuilt and no sensitivity update is called here, so
    // showing the popup has to evaluate the conditions itself for "Close" to be choosable.
    ASSERT_EQ(USR_LoadReplyScript("menu label \"Close\"\n", nullptr), 0);
    ASSERT_EQ(ShowPopupMenu(canvas, 0, 0), 1);
    DeliverCommands();
    EXPECT_EQ(Runs(), std::vector<std::string>{"closesheet -all"});
}

TEST_F(MenuTest, NoPopupWhileAPromptRunsOrTheMagnifierIsOpen) {
    state->prompt.devicePoints.resize(2);  // what marks a running prompt, before its first point
    EXPECT_EQ(ShowPopupMenu(canvas, 0, 0), 0);
    state->prompt.devicePoints.clear();
    // The flag is set without naming a window, so it is put back below before the test goes on.
    ZC_SetMagnifierOpen(1);
    // The replacement records the caption in front of the text, so both are checked. It captures
    // nothing, as a plain function pointer requires, and reaches the list through messages().
    ZC_GetAppHooks()->MessageBox = [](ZI_Window*, const char* text, const char* caption, int) {
        messages().push_back(std::string(caption) + ": " + text);
        return 1;
    };
    EXPECT_EQ(ShowPopupMenu(canvas, 0, 0), 0);
    EXPECT_EQ(messages(), (std::vector<std::string>{"Magnifier is open: Close magnifier window first"}));
    EXPECT_EQ(state->windowData->popupMenu, nullptr);
    ZC_SetMagnifierOpen(0);
    // A definition without a popup list shows nothing.
    ZC_FreeMenuDefinition(state->menuDefinition, nullptr, nullptr);
    // Assigned straight after the old definition is freed, so the state does not keep a dead
    // pointer. The text has no POPUP_MENU part.
    state->menuDefinition = Parse(
        "MENU_BAR \"M\" END\nMENU_ITEM \"M\" LABEL \"m\" SUB_ITEMS \"A\" END END\n"
        "MENU_ITEM \"A\" LABEL \"a\" EXECUTE \"zoom\" END\n");
    ASSERT_NE(state->menuDefinition, nullptr);
    EXPECT_EQ(ShowPopupMenu(canvas, 0, 0), 0);
}

TEST_F(MenuTest, IdentifiersNeverLeaveTheirRange) {
    // The counter holds the last number given out. From 29998 the next is 29999; at 29999 the
    // answer is 0, meaning none left, and the counter stays put, so later calls also get 0.
    struct Case {
        int32_t counter, last, answer, after;
    } cases[] = {
        {0, ZC_MENU_BAR_LAST_ID, 1, 1},
        {29998, ZC_MENU_BAR_LAST_ID, 29999, 29999},
        {29999, ZC_MENU_BAR_LAST_ID, 0, 29999},
        {ZC_POPUP_BASE_ID, ZC_POPUP_LAST_ID, 31901, 31901},
        {31999, ZC_POPUP_LAST_ID, 0, 31999},
    };
    for (const Case& c : cases) {
        int32_t counter = c.counter;
        EXPECT_EQ(ZC_NextMenuIdentifier(&counter, c.last), c.answer) << c.counter;
        EXPECT_EQ(counter, c.after) << c.counter;
    }

    // A popup of 100 items keeps the 99 that have identifiers; the last is left out.
    std::string text = "MENU_BAR \"M\" END\nMENU_ITEM \"M\" LABEL \"m\" SUB_ITEMS \"i0\" END END\nPOPUP_MENU";
    for (int i = 0; i < 100; ++i) text += " \"i" + std::to_string(i) + "\"";
    text += " END\n";
    for (int i = 0; i < 100; ++i)
        text += "MENU_ITEM \"i" + std::to_string(i) + "\" LABEL \"" + std::to_string(i) + "\" EXECUTE \"zoom\" END\n";
    MenuDefinition* big = Parse(text);
    ASSERT_NE(big, nullptr);
    HMENU popup = CreatePopupMenu();
    testing::internal::CaptureStderr();
    // Running out of identifiers is not a failure: the call still answers 1, reports the shortage
    // on stderr and leaves the item out. The capture has to begin before it.
    ASSERT_EQ(FillPopupMenu(big->popupMenu, canvas, popup), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("No menu identifier left"), std::string::npos);
    ASSERT_EQ(GetMenuItemCount(popup), 99);
    EXPECT_EQ(GetMenuItemID(popup, 98), 31999u);
    // The item left out keeps identifier 0, the value that stands for none.
    EXPECT_EQ(GetItemIdentifier(big->popupMenu->tail->item), 0);
    DestroyMenu(popup);
    // Filling the popup attached entries to the items, so the definition is freed with a callback
    // that releases them. A definition that was only parsed needs none.
    ZC_FreeMenuDefinition(big, [](int isMenu, MenuEntryLink** entry, void* data) { FreeMenuEntry(isMenu, entry, data); },
                          nullptr);
}

}  // namespace

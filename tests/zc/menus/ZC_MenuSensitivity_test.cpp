#include "zc/menus/ZC_MenuSensitivity.h"

#include <map>

#include "../../support/ZC_MenuWindowFixture.h"
#include "menulang/ZC_MenuParser.h"
#include "menulang/ZC_MenuRecords.h"

namespace {

// A menu bar whose first menu is greyed without a sheet, with an item inside greyed without a
// redo step; the tool bar holds that item, a sub-menu item and an item without condition.
const char kDefinition[] =
    "MENU_ITEM \"redo\" LABEL \"Redo\" CONDITION REDO_IS_AVAILABLE EXECUTE \"redo\" END\n"
    "MENU_ITEM \"fit\" LABEL \"Fit\" EXECUTE \"zoom -fit\" END\n"
    "MENU_ITEM \"close\" LABEL \"Close\" CONDITION NOT SHEET_IS_LOADED EXECUTE \"closesheet\" END\n"
    "MENU_ITEM \"sub\" LABEL \"Sub\" CONDITION SHEET_IS_LOADED SUB_ITEMS \"close\" END END\n"
    "MENU_ITEM \"edit\" LABEL \"Edit\" CONDITION SHEET_IS_LOADED SUB_ITEMS \"redo\" \"sub\" END END\n"
    "MENU_ITEM \"view\" LABEL \"View\" SUB_ITEMS \"fit\" END END\n"
    "MENU_BAR \"edit\" \"view\" END\n"
    "TOOL_BAR \"redo\" \"fit\" END\n"
    "POPUP_MENU \"close\" \"fit\" END\n";

class MenuSensitivity : public MenuWindowTest {
protected:
    void SetUp() override
    {
        MenuWindowTest::SetUp();
        definition_ = ZC_ParseMenuBarFromString(kDefinition, sizeof kDefinition - 1, nullptr);
        ASSERT_TRUE(definition_);
        edit_ = definition_->menuBar.head;
        view_ = edit_->next;
        redo_ = edit_->links.head->item;
        sub_ = edit_->links.tail->menu;
        close_ = sub_->links.head->item;
        toolRedo_ = definition_->toolBar->head->item;
        toolFit_ = definition_->toolBar->tail->item;
        popupClose_ = definition_->popupMenu->head->item;
        for (auto* entries : {&edit_->entries, &view_->entries, &redo_->entries, &sub_->entries, &close_->entries,
                              &toolRedo_->entries, &toolFit_->entries, &popupClose_->entries})
            entries->push_back(ZC_NewMenuEntryLink());
        // The View menu's item has no widget: the refresh leaves it alone.
    }
    void TearDown() override
    {
        ZC_FreeMenuDefinition(definition_, nullptr, nullptr);
        MenuWindowTest::TearDown();
    }
    // The state each entry was last given.
    static std::map<void*, int> States()
    {
        std::map<void*, int> states;
        for (auto& [entry, enabled] : Enabled())
            states[entry] = enabled;
        return states;
    }
    static void* Widget(const MenuRecord* record) { return ZC_MenuRecordWidget(record); }
    static void* Widget(const MenuItemRecord* item) { return ZC_MenuItemWidget(item); }

    MenuDefinition* definition_ = nullptr;
    MenuRecord *edit_ = nullptr, *view_ = nullptr, *sub_ = nullptr;
    MenuItemRecord *redo_ = nullptr, *close_ = nullptr, *toolRedo_ = nullptr, *toolFit_ = nullptr,
                   *popupClose_ = nullptr;
};

TEST_F(MenuSensitivity, GreyedMenuKeepsItsItemsUnlessForced)
{
    ZI_Window* window = NewWindow();
    ZC_GetWindowState(window)->menuDefinition = definition_;
    ASSERT_EQ(ZC_UpdateMenuSensitivity(window), 1);
    std::map<void*, int> states = States();
    EXPECT_EQ(states.size(), 4u);  // edit greyed, its entries untouched; view; the two tool-bar items
    EXPECT_EQ(states[Widget(edit_)], 0);
    EXPECT_FALSE(states.count(Widget(redo_)));
    EXPECT_FALSE(states.count(Widget(sub_)));
    EXPECT_EQ(states[Widget(view_)], 1);
    EXPECT_EQ(states[Widget(toolRedo_)], 0);  // forced: evaluated although nothing holds it back
    EXPECT_EQ(states[Widget(toolFit_)], 1);
    EXPECT_FALSE(states.count(Widget(popupClose_)));  // the popup is refreshed only when shown
    EXPECT_EQ(ZC_MenuRecordWidget(edit_)->state, 0);

    // With a sheet the Edit menu opens up: its entries and the sub-menu are evaluated.
    NewSheet(window, ZI_SHEET_BASE);
    Enabled().clear();
    ZC_UpdateMenuSensitivity(window);
    states = States();
    EXPECT_EQ(states[Widget(edit_)], 1);
    EXPECT_EQ(states[Widget(redo_)], 0);
    EXPECT_EQ(states[Widget(sub_)], 1);
    EXPECT_EQ(states[Widget(close_)], 0);
    ZC_GetWindowState(window)->menuDefinition = nullptr;
}

TEST_F(MenuSensitivity, EveryWindowAndTheMissingCases)
{
    ZI_Window* bare = NewWindow(false);
    EXPECT_EQ(ZC_UpdateMenuSensitivity(bare), 0);
    ZI_Window* without = NewWindow();
    EXPECT_EQ(ZC_UpdateMenuSensitivity(without), 1);
    EXPECT_TRUE(Enabled().empty());
    ZI_Window* with = NewWindow();
    ZC_GetWindowState(with)->menuDefinition = definition_;
    EXPECT_EQ(ZC_UpdateMenuSensitivity(nullptr), 1);
    EXPECT_EQ(States().size(), 4u);
    ZC_GetWindowState(with)->menuDefinition = nullptr;

    // No hook: nothing is set, nothing fails.
    ZC_GetAppHooks()->EnableMenuItem = nullptr;
    Enabled().clear();
    ZC_GetWindowState(with)->menuDefinition = definition_;
    EXPECT_EQ(ZC_UpdateMenuSensitivity(with), 1);
    EXPECT_TRUE(Enabled().empty());
    ZC_GetWindowState(with)->menuDefinition = nullptr;
}

TEST_F(MenuSensitivity, PopupUsesTheCurrentWindow)
{
    ZI_Window* window = NewWindow();
    ZC_SetCommandSource(4);
    ZC_SetCurrentWindow(window);
    EXPECT_EQ(ZC_UpdatePopupSensitivity(definition_->popupMenu), 1);
    EXPECT_EQ(States()[Widget(popupClose_)], 1);  // no sheet yet
    NewSheet(window, ZI_SHEET_BASE);
    ZC_UpdatePopupSensitivity(definition_->popupMenu);
    EXPECT_EQ(States()[Widget(popupClose_)], 0);
    EXPECT_EQ(ZC_UpdatePopupSensitivity(nullptr), 1);
}

}  // namespace

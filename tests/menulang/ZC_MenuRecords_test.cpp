/*
 * Exercises the tree of menu records built from one small definition text: the order in which
 * entries are released, the search by name and the generated help pull-down. Each test parses its
 * own copy and frees it at the end. The Attach helpers walk the tree and hang numbered entries on
 * it, and RecordRelease notes those numbers as the definition is freed, so the sequence of ids
 * shows the order of release.
 */
#include "menulang/ZC_MenuRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menulang/ZC_MenuParser.h"

namespace {

// Item b is reachable only through s, and s only through m2, which gives a pull-down nested in
// another. Item a is used by all four menus, so a search for it has several places to choose from.
const char kDefinition[] =
    "MENU_ITEM \"a\" LABEL \"A\" HELP \"help a\" EXECUTE \"x\" END\n"
    "MENU_ITEM \"b\" LABEL \"B\" EXECUTE \"y\" END\n"
    "MENU_ITEM \"s\" LABEL \"S\" SUB_ITEMS \"b\" END END\n"
    "MENU_ITEM \"m1\" LABEL \"One\" MNEMONIC \"O\" SUB_ITEMS \"a\" END END\n"
    "MENU_ITEM \"m2\" LABEL \"Two\" SUB_ITEMS \"a\" SEPARATOR \"s\" END END\n"
    "MENU_ITEM \"m3\" LABEL \"Three\" SUB_ITEMS \"a\" END END\n"
    "MENU_ITEM \"m4\" LABEL \"Four\" SUB_ITEMS \"a\" END END\n"
    "MENU_BAR \"m1\" \"m2\" \"m3\" \"m4\" END\n";

MenuDefinition* ParseDefinition()
{
    // The length leaves out the terminating null of the array.
    return ZC_ParseMenuBarFromString(kDefinition, sizeof kDefinition - 1, nullptr);
}

// Gives every record of the definition one Win32 entry whose item id names the record.
int _nextId = 1;
// Declared ahead because AttachLinks and AttachEntries call each other for nested menus.
void AttachEntries(MenuRecord* record);
// The vector holds a plain pointer, so the entry lives until the definition is freed or a release
// callback frees it.
void AttachEntry(std::vector<MenuEntryLink*>& entries)
{
    MenuEntryLink* entry = ZC_NewMenuEntryLink();
    entry->itemId = _nextId++;
    entries.push_back(entry);
}
void AttachLinks(MenuLinkList& links)
{
    for (MenuLink* link = links.head; link; link = link->next) {
        // A separator is an item link too, so it gets an entry and uses up an id.
        if (link->kind == MENU_LINK_ITEM)
            AttachEntry(link->item->entries);
        else
            AttachEntries(link->menu);
    }
}
// Numbers the children before the record itself, the same order that release is expected to
// follow, so the ids come out rising.
void AttachEntries(MenuRecord* record)
{
    AttachLinks(record->links);
    AttachEntry(record->entries);
}

struct Released {
    int isMenu;
    int itemId;
};

// The callback takes over the entry: it reads the id before freeing and then clears the caller's
// pointer, so that the entry is not used again.
void RecordRelease(int isMenu, MenuEntryLink** entry, void* data)
{
    static_cast<std::vector<Released>*>(data)->push_back({isMenu, (*entry)->itemId});
    ZC_FreeMenuEntryLink(*entry);
    *entry = nullptr;
}

TEST(MenuRecords, FreeingReleasesEveryEntryChildrenFirst)
{
    MenuDefinition* definition = ParseDefinition();
    ASSERT_TRUE(definition);
    // The counter is shared by the tests, so it is reset to make the ids independent of which test
    // ran before.
    _nextId = 1;
    MenuRecord* second = definition->menuBar.head->next;
    AttachEntries(second);  // a 1, SEPARATOR 2, b 3, s 4, m2 5
    EXPECT_EQ(ZC_MenuRecordWidget(second)->itemId, 5);
    EXPECT_EQ(ZC_MenuItemWidget(second->links.head->item)->itemId, 1);
    EXPECT_EQ(ZC_MenuRecordWidget(definition->menuBar.head), nullptr);
    std::vector<Released> released;
    ZC_FreeMenuDefinition(definition, RecordRelease, &released);
    ASSERT_EQ(released.size(), 5u);
    // The nested menu s has id 4 and follows its child b with id 3; m2 comes last with id 5.
    // Records without entries cause no call, hence five releases in all.
    const Released expected[] = {{0, 1}, {0, 2}, {0, 3}, {1, 4}, {1, 5}};
    for (size_t i = 0; i < released.size(); ++i) {
        EXPECT_EQ(released[i].isMenu, expected[i].isMenu) << i;
        EXPECT_EQ(released[i].itemId, expected[i].itemId) << i;
    }
}

TEST(MenuRecords, FreeingWithoutCallbackFreesTheEntries)
{
    MenuDefinition* definition = ParseDefinition();
    ASSERT_TRUE(definition);
    AttachEntries(definition->menuBar.head);
    // The help menu hangs off the definition separately from the menu bar, so its entries need
    // freeing as well.
    AttachEntries(definition->helpMenu);
    // There are entries to free, of records and of items: the sanitizer build sees none of them left.
    ASSERT_NE(ZC_MenuRecordWidget(definition->menuBar.head), nullptr);
    ASSERT_NE(ZC_MenuItemWidget(definition->menuBar.head->links.head->item), nullptr);
    ZC_FreeMenuDefinition(definition, nullptr, nullptr);
    ZC_FreeMenuDefinition(nullptr, nullptr, nullptr);
}

TEST(MenuRecords, FindMenuItemSearchesDepthFirstButNotHelp)
{
    MenuDefinition* definition = ParseDefinition();
    ASSERT_TRUE(definition);
    MenuItemRecord* b = ZC_FindMenuItem(definition, "b");
    ASSERT_TRUE(b);
    // The second menu is m2, its last link is s, and the first item of s is b.
    EXPECT_EQ(b, definition->menuBar.head->next->links.tail->menu->links.head->item);
    EXPECT_EQ(ZC_FindMenuItem(definition, "a"), definition->menuBar.head->links.head->item);
    EXPECT_FALSE(ZC_FindMenuItem(definition, MENU_GENERATED_ON_HELP_NAME));
    // Names are matched with their case, and labels are not searched: "B" is only the label of b.
    EXPECT_FALSE(ZC_FindMenuItem(definition, "B"));
    EXPECT_FALSE(ZC_FindMenuItem(definition, nullptr));
    EXPECT_FALSE(ZC_FindMenuItem(nullptr, "a"));
    MenuDefinition empty;
    EXPECT_FALSE(ZC_FindMenuItem(&empty, "a"));
    ZC_FreeMenuDefinition(definition, nullptr, nullptr);
}

TEST(MenuRecords, GeneratedHelpPullDown)
{
    MenuDefinition* definition = ParseDefinition();
    ASSERT_TRUE(definition);
    const MenuRecord* help = definition->helpMenu;
    ASSERT_TRUE(help);
    EXPECT_EQ(help->name, MENU_GENERATED_HELP_NAME);
    EXPECT_EQ(help->label, "Help");
    EXPECT_EQ(help->mnemonic, "H");
    // One On Help item plus one pull-down for each of the four menus on the bar.
    ASSERT_EQ(help->links.count, 5);
    const MenuItemRecord* onHelp = help->links.head->item;
    EXPECT_EQ(onHelp->name, MENU_GENERATED_ON_HELP_NAME);
    EXPECT_EQ(onHelp->label, "On Help...");
    EXPECT_EQ(onHelp->help, "ON_HELP");
    EXPECT_TRUE(onHelp->execute.empty());
    const MenuRecord* one = help->links.head->next->menu;
    EXPECT_EQ(one->name, "m1_GeneratedHelpMenu");
    EXPECT_EQ(one->label, "One");
    EXPECT_EQ(one->mnemonic, "O");
    EXPECT_EQ(one->condition, nullptr);
    ASSERT_EQ(one->links.count, 1);
    EXPECT_EQ(one->links.head->item->name, "a_GeneratedHelpItem");
    EXPECT_EQ(one->links.head->item->help, "help a");
    // The copied item keeps its label and help text but loses the "x" command of a.
    EXPECT_TRUE(one->links.head->item->execute.empty());
    const MenuRecord* two = help->links.head->next->next->menu;
    ASSERT_EQ(two->links.count, 3);
    EXPECT_EQ(two->links.head->next->item->name, "SEPARATOR_GeneratedHelpItem");
    // In the help copy s is a plain item rather than a pull-down, so the copy does not descend to
    // b.
    EXPECT_EQ(two->links.tail->item->name, "s_GeneratedHelpItem");
    EXPECT_EQ(two->links.tail->item->label, "S");
    EXPECT_EQ(ZC_AddGeneratedHelpMenu(definition), 0);  // one per definition
    ZC_FreeMenuDefinition(definition, nullptr, nullptr);
}

}  // namespace

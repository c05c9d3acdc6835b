/*
 * Builds, searches and frees a tree in which a definition owns menu records, a record owns links,
 * and a link owns the sub-menu or item it points to. Freeing follows that ownership down by
 * recursion: record to link list, list to link, link to payload. A record must therefore hang from
 * one place only, or it would be freed twice. The generated Help menu is a second tree made from
 * copied texts, so it shares no nodes with the menu bar.
 */
#include "menulang/ZC_MenuRecords.h"

#include <new>

#include "menulang/ZC_Condition.h"

MenuDefinition* ZC_NewMenuDefinition()
{
    return new (std::nothrow) MenuDefinition();
}

MenuRecord* ZC_NewMenuRecord()
{
    return new (std::nothrow) MenuRecord();
}

MenuItemRecord* ZC_NewMenuItemRecord()
{
    return new (std::nothrow) MenuItemRecord();
}

MenuLink* ZC_NewMenuLink(int32_t kind)
{
    MenuLink* link = new (std::nothrow) MenuLink();
    // The allocation answers null instead of throwing, so the kind can be set only after this
    // test.
    if (link)
        link->kind = kind;
    return link;
}

MenuEntryLink* ZC_NewMenuEntryLink()
{
    return new (std::nothrow) MenuEntryLink();
}

void ZC_FreeMenuEntryLink(MenuEntryLink* entry)
{
    delete entry;
}

MenuEntryLink* ZC_MenuRecordWidget(const MenuRecord* record)
{
    // Calling front() on an empty vector is undefined, so the record and its entry list are tested
    // first.
    return record && !record->entries.empty() ? record->entries.front() : nullptr;
}

MenuEntryLink* ZC_MenuItemWidget(const MenuItemRecord* item)
{
    return item && !item->entries.empty() ? item->entries.front() : nullptr;
}

// Appends a node with next and previous links to a {head, tail, count} list.
template <typename List, typename Node>
static void _ZC_AppendNode(List* list, Node* node)
{
    // Both of the node's pointers are overwritten, so it must not be in another list at the time.
    // List and node must not be null.
    node->next = nullptr;
    node->previous = list->tail;
    if (list->tail)
        list->tail->next = node;
    else
        list->head = node;
    list->tail = node;
    list->count++;
}

void ZC_AppendMenuLink(MenuLinkList* list, MenuLink* link)
{
    _ZC_AppendNode(list, link);
}

void ZC_AppendMenuRecord(MenuRecordList* list, MenuRecord* record)
{
    _ZC_AppendNode(list, record);
}

// Hands every Win32 entry to the callback, or frees it when there is none, so that no entry
// outlives its record.
static void _ZC_ReleaseEntries(std::vector<MenuEntryLink*>& entries, int isMenu, ZC_MenuEntryRelease callback,
                               void* data)
{
    for (MenuEntryLink*& entry : entries) {
        // The callback gets the address of the vector's own slot, so it may set the pointer to
        // null. The slots are not read again before the list is cleared.
        if (callback)
            callback(isMenu, &entry, data);
        else
            ZC_FreeMenuEntryLink(entry);
    }
    entries.clear();
}

static void _ZC_FreeMenuItemRecord(MenuItemRecord* item, ZC_MenuEntryRelease callback, void* data)
{
    if (!item)
        return;
    ZC_FreeCondition(item->condition);
    item->condition = nullptr;
    _ZC_ReleaseEntries(item->entries, 0, callback, data);
    delete item;
}

void ZC_FreeMenuLinkList(MenuLinkList* list, ZC_MenuEntryRelease callback, void* data)
{
    if (!list)
        return;
    MenuLink* link = list->head;
    while (link) {
        // The next pointer is read first because the link is gone after the call.
        MenuLink* next = link->next;
        ZC_FreeMenuLink(link, callback, data);
        link = next;
    }
    *list = MenuLinkList();
}

// The record is not taken out of the list it stands in: its neighbours keep pointing at it, so a
// caller walking the list must fetch the next record beforehand.
void ZC_FreeMenuRecord(MenuRecord* record, ZC_MenuEntryRelease callback, void* data)
{
    if (!record)
        return;
    // The links go first, so the callback sees the entries of nested menus and items before those
    // of the menu that holds them.
    ZC_FreeMenuLinkList(&record->links, callback, data);
    ZC_FreeCondition(record->condition);
    record->condition = nullptr;
    _ZC_ReleaseEntries(record->entries, 1, callback, data);
    delete record;
}

void ZC_FreeMenuLink(MenuLink* link, ZC_MenuEntryRelease callback, void* data)
{
    if (!link)
        return;
    // Both payloads are freed whatever the kind says; the unused one is null and does nothing.
    ZC_FreeMenuRecord(link->menu, callback, data);
    _ZC_FreeMenuItemRecord(link->item, callback, data);
    delete link;
}

void ZC_FreeMenuDefinition(MenuDefinition* definition, ZC_MenuEntryRelease callback, void* data)
{
    if (!definition)
        return;
    MenuRecord* record = definition->menuBar.head;
    while (record) {
        MenuRecord* next = record->next;
        ZC_FreeMenuRecord(record, callback, data);
        record = next;
    }
    ZC_FreeMenuRecord(definition->helpMenu, callback, data);
    // This call frees the links but not the list header, which is deleted separately. Both steps
    // accept null, so an absent list needs no test.
    ZC_FreeMenuLinkList(definition->toolBar, callback, data);
    delete definition->toolBar;
    ZC_FreeMenuLinkList(definition->popupMenu, callback, data);
    delete definition->popupMenu;
    delete definition;
}

static MenuItemRecord* _ZC_FindItemInRecord(const MenuRecord* record, const char* name)
{
    // A sub-menu is searched at its place among the links, so a match inside it wins over an item
    // of the same name further down the same menu.
    for (const MenuLink* link = record->links.head; link; link = link->next) {
        if (link->kind == MENU_LINK_ITEM && link->item && link->item->name == name)
            return link->item;
        if (link->kind == MENU_LINK_SUBMENU && link->menu) {
            if (MenuItemRecord* found = _ZC_FindItemInRecord(link->menu, name))
                return found;
        }
    }
    return nullptr;
}

// The item found still belongs to the definition and is valid only until that is freed.
MenuItemRecord* ZC_FindMenuItem(const MenuDefinition* definition, const char* name)
{
    if (!definition || !name)
        return nullptr;
    for (const MenuRecord* record = definition->menuBar.head; record; record = record->next) {
        if (MenuItemRecord* found = _ZC_FindItemInRecord(record, name))
            return found;
    }
    return nullptr;
}

// The Help entry describing one entry of a menu-bar menu: its name with "_GeneratedHelpItem"
// appended, its label and help, nothing to execute.
static MenuLink* _ZC_NewHelpItemLink(const MenuLink* entry)
{
    MenuLink* link = ZC_NewMenuLink(MENU_LINK_ITEM);
    MenuItemRecord* item = link ? ZC_NewMenuItemRecord() : nullptr;
    if (!item) {
        // The link has no payload yet, so a plain delete is enough, and deleting null is harmless.
        delete link;
        return nullptr;
    }
    link->item = item;
    // A nested sub-menu becomes a single item here and its own entries are not visited, so Help
    // does not grow deeper with the menu bar. For example, a sub-menu "Print" gives one item
    // "Print_GeneratedHelpItem".
    if (entry->kind == MENU_LINK_SUBMENU && entry->menu) {
        item->name = entry->menu->name + "_GeneratedHelpItem";
        item->label = entry->menu->label;
        item->help = entry->menu->help;
    } else if (entry->item) {
        item->name = entry->item->name + "_GeneratedHelpItem";
        item->label = entry->item->label;
        item->help = entry->item->help;
    }
    return link;
}

// The Help sub-menu of one menu-bar menu.
static MenuRecord* _ZC_NewHelpSubMenu(const MenuRecord* menu)
{
    MenuRecord* record = ZC_NewMenuRecord();
    if (!record)
        return nullptr;
    record->name = menu->name + "_GeneratedHelpMenu";
    record->label = menu->label;
    record->mnemonic = menu->mnemonic;
    record->help = menu->help;
    for (const MenuLink* entry = menu->links.head; entry; entry = entry->next) {
        MenuLink* link = _ZC_NewHelpItemLink(entry);
        if (!link) {
            // Frees the links appended so far as well; no callback is needed because these new
            // records have no Win32 entries.
            ZC_FreeMenuRecord(record, nullptr, nullptr);
            return nullptr;
        }
        ZC_AppendMenuLink(&record->links, link);
    }
    return record;
}

int ZC_AddGeneratedHelpMenu(MenuDefinition* definition)
{
    if (!definition || definition->helpMenu)
        return 0;
    MenuRecord* help = ZC_NewMenuRecord();
    if (!help)
        return 0;
    help->name = MENU_GENERATED_HELP_NAME;
    help->label = "Help";
    help->mnemonic = "H";
    MenuLink* onHelp = ZC_NewMenuLink(MENU_LINK_ITEM);
    MenuItemRecord* onHelpItem = onHelp ? ZC_NewMenuItemRecord() : nullptr;
    if (!onHelpItem) {
        delete onHelp;
        // The first link is not yet in the Help record's list, so freeing the record would miss it
        // and it is deleted on its own above.
        ZC_FreeMenuRecord(help, nullptr, nullptr);
        return 0;
    }
    onHelpItem->name = MENU_GENERATED_ON_HELP_NAME;
    onHelpItem->label = "On Help...";
    onHelpItem->help = "ON_HELP";
    onHelp->item = onHelpItem;
    ZC_AppendMenuLink(&help->links, onHelp);
    for (const MenuRecord* menu = definition->menuBar.head; menu; menu = menu->next) {
        MenuRecord* sub = _ZC_NewHelpSubMenu(menu);
        MenuLink* link = sub ? ZC_NewMenuLink(MENU_LINK_SUBMENU) : nullptr;
        if (!link) {
            // The sub-menu hangs from nothing yet and is freed apart from Help; it is null when
            // its own creation failed.
            ZC_FreeMenuRecord(sub, nullptr, nullptr);
            ZC_FreeMenuRecord(help, nullptr, nullptr);
            return 0;
        }
        link->menu = sub;
        ZC_AppendMenuLink(&help->links, link);
    }
    // Stored only once complete, so a failure leaves the definition unchanged. With three menus in
    // the bar, Help then holds four links: the "On Help..." item and three sub-menus.
    definition->helpMenu = help;
    return 1;
}

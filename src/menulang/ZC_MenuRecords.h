// Menu-definition records: a parsed menu-bar definition is a list of top-level menu records, a
// generated Help pull-down, and the TOOL_BAR and POPUP_MENU link lists. Menus and items are
// joined by links (kind 1 a sub-menu, kind 2 an item); every text is an owned copy and every
// condition an owned tree, so a name used in several places has an independent record in each.
//
// The runtime's menu building keeps one MenuEntryLink per Win32 entry it made for a record in
// that record's entry list; the first entry is the record's widget, the one the sensitivity
// refresh enables or greys. Freeing a definition hands every entry to the caller's callback,
// which releases it (ZC_FreeMenuEntryLink frees the record itself).
//
// Calling order: the parser builds a definition (ZC_NewMenuDefinition, ZC_NewMenuRecord,
// ZC_NewMenuLink, ZC_AddGeneratedHelpMenu); the caller owns it until ZC_FreeMenuDefinition.
// Constructors answer null when memory runs out; ZC_AddGeneratedHelpMenu answers 1 or 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/user/USR_Types.h"

struct ConditionNode;
struct MenuRecord;
struct MenuItemRecord;

constexpr int32_t MENU_LINK_SUBMENU = 1;  // MenuLink kind: the payload is a MenuRecord
constexpr int32_t MENU_LINK_ITEM = 2;     // MenuLink kind: the payload is a MenuItemRecord

constexpr int32_t MENU_ENTRY_PULLDOWN = 1;  // MenuEntryLink kind: a pull-down menu
constexpr int32_t MENU_ENTRY_ITEM = 0;      // MenuEntryLink kind: an item

// Name of the separator item record (no other field is set).
inline constexpr const char* MENU_SEPARATOR_NAME = "SEPARATOR";
// Names of the generated Help pull-down and its first item.
inline constexpr const char* MENU_GENERATED_HELP_NAME = "_ZC_GeneratedHelpPulldownMenu_";
inline constexpr const char* MENU_GENERATED_ON_HELP_NAME = "_ZC_GeneratedOnHelpMenuItem_";

// One Win32 entry the runtime made for a menu or item record.
struct MenuEntryLink {
    HMENU menu = nullptr;        // the entry's menu (the pull-down's own menu, or the menu holding the item)
    int32_t kind = 0;            // MENU_ENTRY_PULLDOWN or MENU_ENTRY_ITEM
    int32_t itemId = 0;          // command identifier of an item, 0 for a separator
    HWND owner = nullptr;        // window that receives the entry's commands
    HMENU parentMenu = nullptr;  // pull-downs: the menu that holds it
    int32_t position = 0;        // pull-downs: position in the parent menu
    int32_t toolId = -1;         // tool-bar button of the entry, -1 for none
    int32_t state = -1;          // last state the sensitivity refresh stored, -1 before
};

// A link in a menu's entry list, the TOOL_BAR list or the POPUP_MENU list.
struct MenuLink {
    int32_t kind = 0;                  // MENU_LINK_SUBMENU or MENU_LINK_ITEM
    MenuRecord* menu = nullptr;        // payload of a sub-menu link
    MenuItemRecord* item = nullptr;    // payload of an item link
    MenuLink* next = nullptr;
    MenuLink* previous = nullptr;
};

// A list of links {head, tail, count}.
struct MenuLinkList {
    MenuLink* head = nullptr;
    MenuLink* tail = nullptr;
    int32_t count = 0;
};

// A menu: its texts, condition and entries in SUB_ITEMS order.
struct MenuRecord {
    std::string name;
    std::string label;
    std::string mnemonic;
    std::string help;
    ConditionNode* condition = nullptr;    // none: always enabled
    MenuLinkList links;                    // entries in SUB_ITEMS order
    MenuRecord* next = nullptr;            // in the list the record belongs to
    MenuRecord* previous = nullptr;
    std::vector<MenuEntryLink*> entries;   // Win32 entries; the first is the widget
};

// An item or a separator.
struct MenuItemRecord {
    std::string name;
    std::string label;
    std::string mnemonic;
    std::string help;
    std::string execute;                   // the command text run when the item is chosen
    std::string statusBarHelp;
    std::string toolBarBitmap;             // tool-bar bitmap file, environment references expanded
    ConditionNode* condition = nullptr;    // none: always enabled
    std::vector<MenuEntryLink*> entries;   // Win32 entries; the first is the widget
};

// A list of menu records {head, tail, count}.
struct MenuRecordList {
    MenuRecord* head = nullptr;
    MenuRecord* tail = nullptr;
    int32_t count = 0;
};

// A parsed menu-bar definition.
struct MenuDefinition {
    MenuRecordList menuBar;                // top-level menus in MENU_BAR order
    MenuRecord* helpMenu = nullptr;        // the generated Help pull-down, apart from the menu bar
    MenuLinkList* toolBar = nullptr;       // TOOL_BAR links, or none
    MenuLinkList* popupMenu = nullptr;     // POPUP_MENU links, or none
    HMENU menuBarHandle = nullptr;         // the Win32 menu bar, built and released by the runtime
};

// Called once for every Win32 entry of a record being freed: isMenu 1 for a menu record, 0 for
// an item record; the callee releases the entry (ZC_FreeMenuEntryLink frees the record).
typedef void (*ZC_MenuEntryRelease)(int isMenu, MenuEntryLink** entry, void* data);

MenuDefinition* ZC_NewMenuDefinition();          // a new empty definition, or null
MenuRecord* ZC_NewMenuRecord();                  // a new empty menu record, or null
MenuItemRecord* ZC_NewMenuItemRecord();          // a new empty item record, or null
MenuLink* ZC_NewMenuLink(int32_t kind);          // a new unlinked link of that kind, or null
MenuEntryLink* ZC_NewMenuEntryLink();            // a new Win32 entry record (state -1), or null
void ZC_FreeMenuEntryLink(MenuEntryLink* entry); // frees an entry record made by ZC_NewMenuEntryLink

// The record's widget: its first Win32 entry, or null before the runtime built one.
MenuEntryLink* ZC_MenuRecordWidget(const MenuRecord* record);
MenuEntryLink* ZC_MenuItemWidget(const MenuItemRecord* item);

void ZC_AppendMenuLink(MenuLinkList* list, MenuLink* link);        // appends at the tail
void ZC_AppendMenuRecord(MenuRecordList* list, MenuRecord* record); // appends at the tail

// Frees the menu-bar records, the Help record, the TOOL_BAR and POPUP_MENU lists and the
// definition; callback (may be null) releases each Win32 entry. The menu-bar handle is the
// runtime's. A null definition does nothing.
void ZC_FreeMenuDefinition(MenuDefinition* definition, ZC_MenuEntryRelease callback, void* data);
// Frees the record's links (depth first), its texts and condition, hands its entries to the
// callback, then frees the record.
void ZC_FreeMenuRecord(MenuRecord* record, ZC_MenuEntryRelease callback, void* data);
// Frees a link with its payload (a sub-menu as ZC_FreeMenuRecord does, an item with its texts,
// condition and entries).
void ZC_FreeMenuLink(MenuLink* link, ZC_MenuEntryRelease callback, void* data);
// Frees every link of a list and leaves it empty; the header itself is the caller's.
void ZC_FreeMenuLinkList(MenuLinkList* list, ZC_MenuEntryRelease callback, void* data);

// The first item of that name (exact) depth first through the menu-bar records; the Help record
// is not searched. Null when the definition or the name is missing or nothing matches.
MenuItemRecord* ZC_FindMenuItem(const MenuDefinition* definition, const char* name);

// Builds the Help pull-down from the menu bar: 1 done, 0 when there is one already or memory
// runs out (what was made is freed).
int ZC_AddGeneratedHelpMenu(MenuDefinition* definition);

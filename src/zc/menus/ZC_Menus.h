// The Win32 menus of a window's menu-bar definition: the menu bar (built for every runtime window,
// attached only to top-level ones), the popup menu of its POPUP_MENU list shown on a right click,
// and the way back from a chosen identifier to the item's EXECUTE text.
//
// Identifiers: menu-bar items take a process-wide counter from 1 that is never reset; popup items
// take 31901 upward, again from 31901 for every popup; link popups keep 31000 to 31899. An item
// whose identifier would leave its range is not added, so a command can never reach the handler of
// another range.
//
// Every Win32 entry made for a record is kept as a MenuEntryLink in the record's entry list, where
// the sensitivity refresh finds it and the definition's release hands it to FreeMenuEntry.
#pragma once

#include <cstdint>

#include "platform/user/USR_Types.h"

struct MenuDefinition;
struct MenuItemRecord;
struct MenuLinkList;
struct MenuRecord;
struct ZI_Window;

constexpr int32_t ZC_MENU_BAR_LAST_ID = 29999;  // menu-bar items: 1 to 29999
constexpr int32_t ZC_POPUP_BASE_ID = 31900;     // popup items: 31901 to 31999
constexpr int32_t ZC_POPUP_LAST_ID = 31999;
constexpr UINT ZC_MSG_REDLINE_MENU = 1174;      // asks the control's host for its redline menus

// The identifier after *counter when it stays within last (the counter moves on), else 0 and the
// counter stays: the range is used up.
int32_t ZC_NextMenuIdentifier(int32_t* counter, int32_t last);

// A menu bar with one pull-down per top-level menu of the definition, kept in the definition (a
// bar built before is destroyed first); title is not used. Null without a definition.
HMENU BuildMenuBar(MenuDefinition* definition, const char* title, HWND windowHandle);
// The record as a pull-down appended to parentMenu, its items numbered from the popup counter when
// popup is 1, else from the menu-bar counter; null when no menu could be made.
HMENU BuildPullDown(MenuRecord* record, HMENU parentMenu, int popup, HWND windowHandle);
// The POPUP_MENU entries directly into popupMenu; the popup counter starts again afterwards.
int FillPopupMenu(MenuLinkList* popupList, HWND windowHandle, HMENU popupMenu);
// The right button at screen coordinates: the popup of the window's definition; 1 when shown. While
// the magnifier is open the refusal box is shown instead.
int ShowPopupMenu(HWND windowHandle, int x, int y);
// A copy of the EXECUTE text of the popup item with that identifier (free with std::free), or null.
char* GetMenuCommandText(HWND windowHandle, UINT identifier);

// Depth-first search for the item whose first entry carries the identifier (never 0).
MenuItemRecord* FindMenuItemById(MenuRecord* record, int32_t identifier);
MenuItemRecord* FindPopupItemById(MenuLinkList* list, int32_t identifier);
int32_t GetItemIdentifier(const MenuItemRecord* item);  // 0 without an entry
int SetItemLinkState(MenuItemRecord* item, int32_t state);  // 1, 0 without an entry

// Hook 40: a pull-down's menu is destroyed when it still exists; the entry is freed.
int FreeMenuEntry(int isMenu, void* entry, void* data);
// The definition's Help pull-down appended to the menu as "&Help"; 1 when appended.
int AppendHelpMenu(MenuDefinition* definition, HMENU menu, HWND windowHandle);
// The stand-alone window's menu: the pull-downs of the mode's definition except those whose label
// holds "File" or "Window", two separators and the Help pull-down; the definition goes to the caller.
HMENU BuildWindowMenu(HWND windowHandle, MenuDefinition** definition, int mode);
int RedlineMenu();                                 // hook 130: message 1174 to the control's host
int RefreshWindow(ZI_Window* window, int repaint); // hook 124

// Stores hooks 40, 124 and 130 and the redrawing hooks in the hook table.
void ZC_FillMenuHooks();

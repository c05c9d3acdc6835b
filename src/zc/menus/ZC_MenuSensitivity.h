// The refresh of a window's menus: every built entry of a menu definition is enabled or greyed
// through the host (hook EnableMenuItem) by its CONDITION for the window; an entry without a
// condition is enabled. A menu whose condition is false is greyed and, unless forced, its entries
// keep their previous states. Entries the runtime has not built (no widget) are skipped with
// everything under them.
#pragma once

struct MenuLink;
struct MenuLinkList;
struct MenuRecord;
struct ZI_Window;

// The menu-bar menus (not forced) and the TOOL_BAR entries (forced) of the window's definition;
// window null: every toolkit window that has one. 0 when the given window has no runtime state
// or the window list cannot be had, else 1.
int ZC_UpdateMenuSensitivity(ZI_Window* window);
int ZC_UpdateMenuRecordSensitivity(MenuRecord* record, ZI_Window* window, int force);  // 1
int ZC_UpdateMenuLinkSensitivity(MenuLink* link, ZI_Window* window, int force);        // 1
// The POPUP_MENU entries for the current window of the current command source; 1.
int ZC_UpdatePopupSensitivity(MenuLinkList* popup);

/*
 * Walks the records and links of a menu definition and pushes the value of each condition to the
 * Win32 entries built for it. A submenu link hands over to its record, which goes through its own
 * links in turn, so nested menus are reached by recursion and the force flag travels down
 * unchanged. ZC_UpdateMenuSensitivity starts the walk for one window or for the listed ones,
 * ZC_UpdatePopupSensitivity for a popup list.
 */
#include "zc/menus/ZC_MenuSensitivity.h"

#include <cstdlib>
#include <vector>

#include "menulang/ZC_Condition.h"
#include "menulang/ZC_MenuRecords.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

static int _ZC_ConditionValue(const ConditionNode* condition, ZI_Window* window)
{
    return condition ? ZC_EvaluateCondition(condition, window) : 1;
}

// Every Win32 entry of a record shows the same state; the first one is the record's widget.
static void _ZC_SetEntries(const std::vector<MenuEntryLink*>& entries, ZI_Window* window, int value)
{
    for (MenuEntryLink* entry : entries) {
        entry->state = value;
        AppHook_EnableMenuItem(window, entry, value);
    }
}

int ZC_UpdateMenuLinkSensitivity(MenuLink* link, ZI_Window* window, int force)
{
    if (!link)
        return 1;
    if (link->kind == MENU_LINK_SUBMENU)
        return ZC_UpdateMenuRecordSensitivity(link->menu, window, force);
    if (link->kind == MENU_LINK_ITEM && ZC_MenuItemWidget(link->item))
        _ZC_SetEntries(link->item->entries, window, _ZC_ConditionValue(link->item->condition, window));
    return 1;
}

int ZC_UpdateMenuRecordSensitivity(MenuRecord* record, ZI_Window* window, int force)
{
    if (!ZC_MenuRecordWidget(record))
        return 1;
    int value = _ZC_ConditionValue(record->condition, window);
    // Unforced, only the exact value 1 leads down to the links; with value 0 and force 1 the links
    // are refreshed although their menu is greyed.
    if (force || value == 1) {
        for (MenuLink* link = record->links.head; link; link = link->next)
            ZC_UpdateMenuLinkSensitivity(link, window, force);
    }
    _ZC_SetEntries(record->entries, window, value);
    return 1;
}

static void _ZC_UpdateDefinition(MenuDefinition* definition, ZI_Window* window)
{
    for (MenuRecord* record = definition->menuBar.head; record; record = record->next)
        ZC_UpdateMenuRecordSensitivity(record, window, 0);
    // Forced, so that entries inside a tool-bar submenu are refreshed even while that submenu's
    // condition is false.
    if (definition->toolBar) {
        for (MenuLink* link = definition->toolBar->head; link; link = link->next)
            ZC_UpdateMenuLinkSensitivity(link, window, 1);
    }
}

int ZC_UpdateMenuSensitivity(ZI_Window* window)
{
    if (window) {
        WindowState* state = ZC_GetWindowState(window);
        if (!state)
            return 0;
        if (state->menuDefinition)
            _ZC_UpdateDefinition(state->menuDefinition, window);
        return 1;
    }
    ZI_Window** windows = nullptr;
    int32_t count = 0;
    if (ZI_ListWindows(&windows, &count) != 0)
        return 0;
    for (int32_t i = 0; i < count; ++i) {
        // Here a window without runtime state is skipped, whereas the same window passed in
        // directly gives 0.
        WindowState* state = ZC_GetWindowState(windows[i]);
        if (state && state->menuDefinition)
            _ZC_UpdateDefinition(state->menuDefinition, windows[i]);
    }
    // Only the array is released; the windows it lists stay alive.
    std::free(windows);
    return 1;
}

int ZC_UpdatePopupSensitivity(MenuLinkList* popup)
{
    ZI_Window* window = nullptr;
    WindowState* state = nullptr;
    // The window stays null when there is no current one, and the conditions are then evaluated
    // with null.
    ZC_GetCurrentWindow(&window, &state);
    if (popup) {
        for (MenuLink* link = popup->head; link; link = link->next)
            ZC_UpdateMenuLinkSensitivity(link, window, 0);
    }
    return 1;
}

// Win32 menus built from menu-bar definitions, the right-button popup and the way back from a
// chosen identifier to its command text.
#include "zc/menus/ZC_Menus.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "menulang/ZC_MenuRecords.h"
#include "platform/user/USR_Dialog.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Window.h"
#include "toolkit/ZI_Types.h"
#include "zc/common/ZC_Dialogs.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/menus/ZC_MenuCommands.h"
#include "zc/menus/ZC_MenuConfig.h"
#include "zc/menus/ZC_MenuSensitivity.h"
#include "zc/menus/ZC_MenuStatePredicates.h"
#include "zc/menus/ZC_Redraw.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

namespace {
// The module's state: the identifiers handed out to menu entries.
struct MenuIdentifierState {
    int32_t menuBar = 0;                // the last menu-bar identifier handed out
    int32_t popup = ZC_POPUP_BASE_ID;   // the last popup identifier of the popup being filled
};
MenuIdentifierState g_menuIds;
}  // namespace

int32_t ZC_NextMenuIdentifier(int32_t* counter, int32_t last) {
    if (!counter || *counter >= last) return 0;
    return ++*counter;
}

// A new entry record in the record's list; null when memory runs out.
static MenuEntryLink* _ZC_AddEntry(std::vector<MenuEntryLink*>* entries, HMENU menu, int32_t kind, HWND owner) {
    MenuEntryLink* entry = ZC_NewMenuEntryLink();
    if (!entry) return nullptr;
    entry->menu = menu;
    entry->kind = kind;
    entry->owner = owner;
    entries->push_back(entry);
    return entry;
}

static void _ZC_AppendItem(HMENU menu, MenuItemRecord* item, int popup, HWND owner) {
    if (item->name == MENU_SEPARATOR_NAME) {
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        return;
    }
    const int32_t identifier = popup ? ZC_NextMenuIdentifier(&g_menuIds.popup, ZC_POPUP_LAST_ID)
                                     : ZC_NextMenuIdentifier(&g_menuIds.menuBar, ZC_MENU_BAR_LAST_ID);
    if (identifier == 0) {
        std::fprintf(stderr, "[BuildPullDown] ***No menu identifier left for \"%s\"***\n", item->label.c_str());
        return;
    }
    if (!AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(identifier), item->label.c_str())) return;
    if (MenuEntryLink* entry = _ZC_AddEntry(&item->entries, menu, MENU_ENTRY_ITEM, owner)) entry->itemId = identifier;
}

static HMENU _ZC_BuildPullDown(MenuRecord* record, HMENU parentMenu, int popup, HWND owner, const char* label) {
    if (!record || !parentMenu) return nullptr;
    HMENU menu = CreateMenu();
    if (!menu) return nullptr;
    if (!AppendMenuA(parentMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), label)) {
        DestroyMenu(menu);
        return nullptr;
    }
    if (MenuEntryLink* entry = _ZC_AddEntry(&record->entries, menu, MENU_ENTRY_PULLDOWN, owner)) {
        entry->parentMenu = parentMenu;
        entry->position = GetMenuItemCount(parentMenu) - 1;
    }
    for (MenuLink* link = record->links.head; link; link = link->next) {
        if (link->kind == MENU_LINK_ITEM && link->item)
            _ZC_AppendItem(menu, link->item, popup, owner);
        else if (link->kind == MENU_LINK_SUBMENU && link->menu)
            _ZC_BuildPullDown(link->menu, menu, popup, owner, link->menu->label.c_str());
        else
            break;
    }
    return menu;
}

HMENU BuildPullDown(MenuRecord* record, HMENU parentMenu, int popup, HWND windowHandle) {
    return record ? _ZC_BuildPullDown(record, parentMenu, popup, windowHandle, record->label.c_str()) : nullptr;
}

// The entries of a previous build point into menus that are gone: they go before a new build.
static void _ZC_ReleaseEntries(std::vector<MenuEntryLink*>* entries, int isMenu) {
    for (MenuEntryLink*& entry : *entries) FreeMenuEntry(isMenu, &entry, nullptr);
    entries->clear();
}

static void _ZC_ReleaseRecordEntries(MenuRecord* record);

static void _ZC_ReleaseListEntries(MenuLinkList* list) {
    for (MenuLink* link = list ? list->head : nullptr; link; link = link->next) {
        if (link->kind == MENU_LINK_ITEM && link->item) _ZC_ReleaseEntries(&link->item->entries, 0);
        if (link->kind == MENU_LINK_SUBMENU && link->menu) _ZC_ReleaseRecordEntries(link->menu);
    }
}

static void _ZC_ReleaseRecordEntries(MenuRecord* record) {
    _ZC_ReleaseEntries(&record->entries, 1);
    _ZC_ReleaseListEntries(&record->links);
}

HMENU BuildMenuBar(MenuDefinition* definition, const char*, HWND windowHandle) {
    if (!definition) return nullptr;
    if (definition->menuBarHandle && IsMenu(definition->menuBarHandle)) DestroyMenu(definition->menuBarHandle);
    definition->menuBarHandle = nullptr;
    for (MenuRecord* record = definition->menuBar.head; record; record = record->next) _ZC_ReleaseRecordEntries(record);
    HMENU bar = CreateMenu();
    if (!bar) return nullptr;
    for (MenuRecord* record = definition->menuBar.head; record; record = record->next)
        BuildPullDown(record, bar, 0, windowHandle);
    definition->menuBarHandle = bar;
    return bar;
}

int FillPopupMenu(MenuLinkList* popupList, HWND windowHandle, HMENU popupMenu) {
    if (!popupList || !popupMenu) return 0;
    _ZC_ReleaseListEntries(popupList);
    for (MenuLink* link = popupList->head; link; link = link->next) {
        if (link->kind == MENU_LINK_ITEM && link->item)
            _ZC_AppendItem(popupMenu, link->item, 1, windowHandle);
        else if (link->kind == MENU_LINK_SUBMENU && link->menu)
            BuildPullDown(link->menu, popupMenu, 1, windowHandle);
        else
            break;
    }
    // Every popup numbers its items from the start again.
    g_menuIds.popup = ZC_POPUP_BASE_ID;
    return 1;
}

// The window of the handle, else the current window of the current command source.
static ZI_Window* _ZC_MenuWindow(HWND windowHandle, WindowState** state) {
    auto* window = static_cast<ZI_Window*>(FindToolkitObjectForHwnd(windowHandle, ZI_TYPE_WINDOW));
    *state = window ? ZC_GetWindowState(window) : nullptr;
    if (*state) return window;
    window = nullptr;
    ZC_GetCurrentWindow(&window, state);
    return *state ? window : nullptr;
}

// A prompt collects points until its end: the right button belongs to it. Its device points
// exist exactly while it runs; the count of points entered outlives the prompt and says nothing.
static bool _ZC_PromptRunning(const WindowState* state) { return !state->prompt.devicePoints.empty(); }

// The control's window (a runtime window with redlining) builds its menu bar but never shows it:
// its popup offers the bar's pull-downs after its own entries, so that every command of its
// definition is a right click away. Null for every other window.
static HMENU _ZC_UnshownMenuBar(const WindowState* state) {
    const MenuDefinition* definition = state->menuDefinition;
    const RuntimeWindowData* data = state->windowData;
    if (state->kind != ZC_KIND_REDLINE_RUNTIME || !definition || !data) return nullptr;
    HMENU bar = definition->menuBarHandle;
    if (!bar || !IsMenu(bar) || (data->hostWindow && GetMenu(data->hostWindow) == bar)) return nullptr;
    return bar;
}

// The bar's pull-downs are the bar's: the popup lets them go before it is destroyed.
static void _ZC_DestroyPopup(HMENU popup, HMENU bar) {
    if (!popup || !IsMenu(popup)) return;
    for (int position = GetMenuItemCount(popup) - 1; bar && position >= 0; --position) {
        HMENU sub = GetSubMenu(popup, position);
        for (int i = 0; sub && i < GetMenuItemCount(bar); ++i)
            if (GetSubMenu(bar, i) == sub) {
                RemoveMenu(popup, static_cast<UINT>(position), MF_BYPOSITION);
                break;
            }
    }
    DestroyMenu(popup);
}

static void _ZC_AppendMenuBar(HMENU popup, HMENU bar, ZI_Window* window) {
    // The bar's entries are brought up to date for the window first, as a shown bar would be.
    ZC_UpdateMenuSensitivity(window);
    AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
        HMENU sub = GetSubMenu(bar, i);
        char label[256] = {};
        GetMenuStringA(bar, static_cast<UINT>(i), label, static_cast<int>(sizeof label), MF_BYPOSITION);
        if (!sub || !AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), label)) continue;
        const UINT greyed = GetMenuState(bar, static_cast<UINT>(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED);
        if (greyed) EnableMenuItem(popup, static_cast<UINT>(GetMenuItemCount(popup) - 1), MF_BYPOSITION | greyed);
    }
}

int ShowPopupMenu(HWND windowHandle, int x, int y) {
    WindowState* state = nullptr;
    ZI_Window* window = _ZC_MenuWindow(windowHandle, &state);
    if (!window || !state->windowData || _ZC_PromptRunning(state)) return 0;
    if (ZC_IsMagnifierOpen()) {
        ZC_MessageBox(window, ZC_MAGNIFIER_REFUSAL, ZC_MAGNIFIER_REFUSAL_CAPTION, 0);
        return 0;
    }
    MenuDefinition* definition = state->menuDefinition;
    if (!definition || !definition->popupMenu || !definition->popupMenu->head) return 0;
    RuntimeWindowData* data = state->windowData;
    HMENU bar = _ZC_UnshownMenuBar(state);
    _ZC_DestroyPopup(data->popupMenu, bar);
    data->popupMenu = CreatePopupMenu();
    if (!data->popupMenu) return 0;
    FillPopupMenu(definition->popupMenu, windowHandle, data->popupMenu);
    // The entries are greyed for the window the popup belongs to.
    for (MenuLink* link = definition->popupMenu->head; link; link = link->next)
        ZC_UpdateMenuLinkSensitivity(link, window, 0);
    if (bar) _ZC_AppendMenuBar(data->popupMenu, bar, window);
    TrackPopupMenu(data->popupMenu, TPM_LEFTALIGN, x, y, 0, windowHandle, nullptr);
    return 1;
}

char* GetMenuCommandText(HWND windowHandle, UINT identifier) {
    WindowState* state = nullptr;
    ZI_Window* window = _ZC_MenuWindow(windowHandle, &state);
    if (!window || !state->menuDefinition || identifier > static_cast<UINT>(ZC_POPUP_LAST_ID)) return nullptr;
    const MenuItemRecord* item = FindPopupItemById(state->menuDefinition->popupMenu, static_cast<int32_t>(identifier));
    // The pull-downs of a bar shown in the popup carry the bar's identifiers.
    if (!item && identifier <= static_cast<UINT>(ZC_MENU_BAR_LAST_ID) &&
        _ZC_UnshownMenuBar(state))
        for (MenuRecord* record = state->menuDefinition->menuBar.head; record && !item; record = record->next)
            item = FindMenuItemById(record, static_cast<int32_t>(identifier));
    return item ? strdup(item->execute.c_str()) : nullptr;
}

MenuItemRecord* FindPopupItemById(MenuLinkList* list, int32_t identifier) {
    if (!list || identifier == 0) return nullptr;
    for (MenuLink* link = list->head; link; link = link->next) {
        if (link->kind == MENU_LINK_ITEM && link->item && GetItemIdentifier(link->item) == identifier) return link->item;
        if (link->kind == MENU_LINK_SUBMENU)
            if (MenuItemRecord* found = FindMenuItemById(link->menu, identifier)) return found;
    }
    return nullptr;
}

MenuItemRecord* FindMenuItemById(MenuRecord* record, int32_t identifier) {
    return record ? FindPopupItemById(&record->links, identifier) : nullptr;
}

int32_t GetItemIdentifier(const MenuItemRecord* item) {
    const MenuEntryLink* entry = item ? ZC_MenuItemWidget(item) : nullptr;
    return entry ? entry->itemId : 0;
}

int SetItemLinkState(MenuItemRecord* item, int32_t state) {
    MenuEntryLink* entry = item ? ZC_MenuItemWidget(item) : nullptr;
    if (!entry) return 0;
    entry->state = state;
    return 1;
}

int FreeMenuEntry(int, void* entry, void*) {
    auto** link = static_cast<MenuEntryLink**>(entry);
    if (!link || !*link) return 0;
    if ((*link)->kind == MENU_ENTRY_PULLDOWN && (*link)->menu && IsMenu((*link)->menu)) DestroyMenu((*link)->menu);
    ZC_FreeMenuEntryLink(*link);
    *link = nullptr;
    return 1;
}

int AppendHelpMenu(MenuDefinition* definition, HMENU menu, HWND windowHandle) {
    // The definition's own Help pull-down stands in for a menu resource the module does not carry.
    if (!definition || !definition->helpMenu || !menu) return 0;
    return _ZC_BuildPullDown(definition->helpMenu, menu, 0, windowHandle, "&Help") ? 1 : 0;
}

HMENU BuildWindowMenu(HWND windowHandle, MenuDefinition** definition, int mode) {
    if (!definition) return nullptr;
    *definition = LoadMenuBarConfig(mode);
    if (!*definition) return nullptr;
    HMENU menu = CreateMenu();
    if (!menu) return nullptr;
    for (MenuRecord* record = (*definition)->menuBar.head; record; record = record->next) {
        if (record->label.find("File") != std::string::npos || record->label.find("Window") != std::string::npos)
            continue;
        BuildPullDown(record, menu, 0, windowHandle);
    }
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendHelpMenu(*definition, menu, windowHandle);
    return menu;
}

int RedlineMenu() {
    // No stand-alone redline frame exists here: the control's host shows the redline menus.
    RuntimeWindowData* data = ZC_GetWindowData(ZC_GetControlWindow());
    if (!data || !data->hostWindow || !IsWindow(data->hostWindow)) return 0;
    SendMessageA(data->hostWindow, ZC_MSG_REDLINE_MENU, 0, 0);
    return 1;
}

int RefreshWindow(ZI_Window* window, int repaint) {
    if (!ZC_GetWindowState(window)) return 0;
    if (repaint == 1) AppHook_InvalidateWorldRect(window, 1, nullptr, nullptr);
    ZC_UpdateMenuSensitivity(window);
    return 1;
}

void ZC_FillMenuHooks() {
    AppHooks& h = *ZC_GetAppHooks();
    h.FreeMenuEntry = FreeMenuEntry;
    h.Refresh = RefreshWindow;
    h.RedlineMenu = RedlineMenu;
    h.DrawGrid = DrawGrid;
    h.DrawNow = DrawNow;
    h.ClearWindow = ClearWindow;
    h.ClearWorldRect = ClearWorldRect;
    h.DrawObjectWithDC = DrawObjectWithDC;
    h.RedrawAreaWithDC = RedrawAreaWithDC;
    // The menu conditions about the runtime's state are answered here.
    ZC_FillMenuStateReaders();
}

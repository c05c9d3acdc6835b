// Menus, popup menus, message boxes, the file dialogs and help, answered by the reply script.
#include "platform/user/USR_Dialog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/user/USR_Message.h"
#include "platform/user/USR_Presenter.h"
#include "platform/user/USR_Script.h"
#include "platform/user/USR_State.h"
#include "platform/user/USR_Window.h"

// Keeps the menu table and turns requests for a user's choice into logged, repeatable answers.
// Callers hold HMENU values rather than pointers, and _USR_Menu resolves them against the table in
// USR_State() on each use, so a handle whose menu has been destroyed makes the call fail.
// TrackPopupMenu and MessageBoxA take a script reply first and turn to the presenter only when
// there is none, while the file dialogs rely on the script alone. Replies are checked against the
// menu's items, the box's buttons or the caller's buffer size before they count. The file dialogs
// leave their failure code in the same shared state for CommDlgExtendedError.
static const uint64_t _USR_MenuTag = 0x4D000000u;

// ---- menu handles -------------------------------------------------------------------------------

static UsrMenu* _USR_Menu(HMENU menu)
{
    // A handle packs three parts: the generation in the high 32 bits, the tag in the top byte of
    // the low half, and the slot in the low 24 bits. Slot 2 in its third use is
    // 0x000000034D000002.
    const uint64_t value = reinterpret_cast<uintptr_t>(menu);
    const uint32_t low = uint32_t(value & 0xFFFFFFFFu);
    const uint32_t generation = uint32_t(value >> 32);
    if ((low & 0xFF000000u) != _USR_MenuTag)
        return nullptr;
    const uint32_t slot = low & 0x00FFFFFFu;
    auto& menus = USR_State().menus;
    // The generation test rejects an old handle whose slot has since been given to a newer menu;
    // the alive flag alone would let it reach that menu.
    if (slot >= menus.size() || !menus[slot].alive || menus[slot].generation != generation)
        return nullptr;
    return &menus[slot];
}

static HMENU _USR_NewMenu(bool isBar)
{
    auto& menus = USR_State().menus;
    size_t slot = 0;
    // The first dead slot is reused before the table grows, so slot numbers stay small.
    while (slot < menus.size() && menus[slot].alive)
        ++slot;
    if (slot == menus.size())
        menus.emplace_back();
    if (slot > 0x00FFFFFFu)
        return nullptr;
    UsrMenu& menu = menus[slot];
    // Raised on each use of a slot, so handles to its earlier menus stop matching. It must change
    // before the handle value is built below.
    menu.generation += 1;
    menu.alive = true;
    menu.isBar = isBar;
    menu.items.clear();
    const uint64_t value = (uint64_t(menu.generation) << 32) | _USR_MenuTag | slot;
    return reinterpret_cast<HMENU>(static_cast<uintptr_t>(value));
}

HMENU CreateMenu() { return _USR_NewMenu(true); }

HMENU CreatePopupMenu() { return _USR_NewMenu(false); }

BOOL IsMenu(HMENU menu) { return _USR_Menu(menu) ? TRUE : FALSE; }

// Destroys the menu and, through recursion, the sub-menus its items refer to. A sub-menu that is
// already gone makes the inner call answer FALSE, which is ignored.
BOOL DestroyMenu(HMENU menu)
{
    UsrMenu* m = _USR_Menu(menu);
    if (!m)
        return FALSE;
    // The sub-menu handles are copied out first because the item list is cleared before the
    // recursion.
    std::vector<HMENU> subMenus;
    for (const auto& item : m->items)
        if (item.flags & MF_POPUP)
            subMenus.push_back(item.popup);
    // Marked dead before the sub-menus are visited, so a menu reached again through its own
    // descendants ends the recursion.
    m->alive = false;
    m->items.clear();
    for (HMENU sub : subMenus)
        DestroyMenu(sub);
    return TRUE;
}

// Finds an item by position or (searching sub-menus too) by identifier.
static UsrMenuItem* _USR_FindItem(HMENU menu, UINT item, UINT flags, UsrMenu** owner = nullptr, size_t* index = nullptr)
{
    UsrMenu* m = _USR_Menu(menu);
    if (!m)
        return nullptr;
    // A position counts only within this menu and may name a separator or a sub-menu item;
    // sub-menus are not searched.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size())
            return nullptr;
        if (owner)
            *owner = m;
        if (index)
            *index = item;
        return &m->items[item];
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        UsrMenuItem& it = m->items[i];
        // Sub-menu items carry a handle instead of an identifier, and separators cannot be chosen,
        // so neither may match, even when a separator's id equals the one sought.
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
            if (owner)
                *owner = m;
            if (index)
                *index = i;
            return &it;
        }
    }
    // Sub-menus are searched only after all direct items, so with duplicate identifiers the item
    // nearer the top on this path wins. The owner and index then describe the sub-menu that holds
    // the item.
    for (size_t i = 0; i < m->items.size(); ++i)
        if (m->items[i].flags & MF_POPUP)
            if (UsrMenuItem* found = _USR_FindItem(m->items[i].popup, item, flags, owner, index))
                return found;
    return nullptr;
}

static UsrMenuItem _USR_MakeItem(UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    UsrMenuItem item;
    // MF_BYPOSITION says how to look up an item and is no property of one, so it is not stored.
    item.flags = flags & ~MF_BYPOSITION;
    if (flags & MF_POPUP)
        item.popup = reinterpret_cast<HMENU>(idOrPopup);
    else
        item.id = idOrPopup;
    // For owner-drawn items the text argument is application data and need not point to a string,
    // so it is not read.
    if (!(flags & MF_SEPARATOR) && !(flags & MF_OWNERDRAW) && text)
        item.text = text;
    return item;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    UsrMenu* m = _USR_Menu(menu);
    // A sub-menu must be a live menu when it is attached. From then on DestroyMenu on the parent
    // destroys it too.
    if (!m || ((flags & MF_POPUP) && !_USR_Menu(reinterpret_cast<HMENU>(idOrPopup))))
        return FALSE;
    m->items.push_back(_USR_MakeItem(flags, idOrPopup, text));
    return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    UsrMenu* owner = nullptr;
    size_t index = 0;
    UsrMenuItem* item = _USR_FindItem(menu, position, flags, &owner, &index);
    if (!item)
        return FALSE;
    // The item may sit in a nested menu, so it is erased from the owner that the search reported,
    // not from the menu passed in. A removed sub-menu stays alive, and its handle must be
    // destroyed separately.
    owner->items.erase(owner->items.begin() + long(index));
    return TRUE;
}

// Sets the item's bits under `mask` to those of `flags` and answers what they were.
static UINT _USR_SwapItemFlags(UsrMenuItem& item, UINT mask, UINT flags)
{
    const UINT old = item.flags & mask;
    // With item flags 0x0009 (checked, greyed), mask 0x0003 and new flags 0, the item becomes
    // 0x0008 and the answer is 0x0001.
    item.flags = (item.flags & ~mask) | (flags & mask);
    return old;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    UsrMenuItem* it = _USR_FindItem(menu, item, flags);
    if (!it)
        return USR_MENU_ERROR;
    // The flags argument carries both the lookup mode and the new state; the mask keeps
    // MF_BYPOSITION and other bits out of the item.
    return _USR_SwapItemFlags(*it, MF_GRAYED | MF_DISABLED, flags);
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    UsrMenuItem* it = _USR_FindItem(menu, item, flags);
    if (!it)
        return USR_MENU_ERROR;
    if (it->flags & MF_POPUP) {
        UsrMenu* sub = _USR_Menu(it->popup);
        // The low byte holds flags and the bits above it the sub-menu's item count: a plain
        // sub-menu with 3 items answers 0x0310. Only a lookup by position gets here, as lookups by
        // identifier pass over sub-menu items.
        return (it->flags & 0xFF) | (UINT(sub ? sub->items.size() : 0) << 8);
    }
    return it->flags;
}

int GetMenuItemCount(HMENU menu)
{
    UsrMenu* m = _USR_Menu(menu);
    return m ? int(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    UsrMenu* m = _USR_Menu(menu);
    // The sign is tested before the cast, since a negative position would turn into a huge size_t.
    if (!m || position < 0 || size_t(position) >= m->items.size() || (m->items[size_t(position)].flags & MF_POPUP))
        return USR_MENU_ERROR;
    return UINT(m->items[size_t(position)].id);
}

HMENU GetSubMenu(HMENU menu, int position)
{
    UsrMenu* m = _USR_Menu(menu);
    if (!m || position < 0 || size_t(position) >= m->items.size() || !(m->items[size_t(position)].flags & MF_POPUP))
        return nullptr;
    return m->items[size_t(position)].popup;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR out, int size, UINT flags)
{
    UsrMenuItem* it = _USR_FindItem(menu, item, flags);
    if (!it)
        return 0;
    // Without a usable buffer the answer is the full length, excluding the NUL, so callers can
    // size one.
    if (!out || size <= 0)
        return int(it->text.size());
    // One byte is kept for the NUL: "Options" with size 5 gives "Opti" and answers 4. The text is
    // raw, with its "&" marks and accelerator part.
    const int n = std::min(int(it->text.size()), size - 1);
    std::memcpy(out, it->text.data(), size_t(n));
    out[n] = 0;
    return n;
}

BOOL SetMenu(HWND hwnd, HMENU menu)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    // Child windows and the desktop take no menu bar. A null menu is accepted and detaches the
    // current one, which is not destroyed.
    if (!w || USR_IsDesktop(hwnd) || (w->style & WS_CHILD) || (menu && !_USR_Menu(menu)))
        return FALSE;
    RECT before{}, after{};
    // Measured before the menu changes, so WM_SIZE and the repaint follow only when the client
    // area really changed size.
    GetClientRect(hwnd, &before);
    w->menu = menu;
    USR_Log("SetMenu " + USR_HandleText(hwnd));
    // The menu bar takes its room from the client area: the surface follows and the window hears.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOREDRAW);
    GetClientRect(hwnd, &after);
    if (after.right != before.right || after.bottom != before.bottom) {
        SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, LPARAM(MAKELONG(WORD(after.right), WORD(after.bottom))));
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return TRUE;
}

HMENU GetMenu(HWND hwnd)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    return (w && !(w->style & WS_CHILD)) ? w->menu : nullptr;
}

BOOL DrawMenuBar(HWND hwnd)
{
    if (!USR_WindowOf(hwnd))
        return FALSE;
    USR_Log("DrawMenuBar " + USR_HandleText(hwnd));
    return TRUE;
}

// ---- popup menus --------------------------------------------------------------------------------

// A label as a person reads it: no "&" marks and no accelerator text after a tab.
static std::string _USR_Label(const std::string& text)
{
    std::string label;
    for (size_t i = 0; i < text.size() && text[i] != '\t'; ++i) {
        // A single "&" marks the next character and is dropped: "&Open\tCtrl+O" becomes "Open".
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] != '&')
            continue;
        // A doubled "&&" stands for one literal "&", so "Save && Exit" becomes "Save & Exit".
        if (text[i] == '&')
            ++i;
        label += text[i];
    }
    return label;
}

static bool _USR_SameLabel(const std::string& a, const std::string& b)
{
    // Two labels are the same when neither sorts before the other, so matching follows the
    // ordering rule of UsrNameLess.
    UsrNameLess less;
    return !less(a, b) && !less(b, a);
}

static UsrMenuItem* _USR_FindLabel(HMENU menu, const std::string& label)
{
    UsrMenu* m = _USR_Menu(menu);
    if (!m)
        return nullptr;
    // Both sides are reduced to plain labels, so a reply may say "Open" or "&Open\tCtrl+O". Direct
    // items are tried before sub-menus.
    for (auto& item : m->items)
        if (!(item.flags & (MF_POPUP | MF_SEPARATOR)) && _USR_SameLabel(_USR_Label(item.text), _USR_Label(label)))
            return &item;
    for (auto& item : m->items)
        if (item.flags & MF_POPUP)
            if (UsrMenuItem* found = _USR_FindLabel(item.popup, label))
                return found;
    return nullptr;
}

static std::string _USR_MenuText(HMENU menu)
{
    std::string text;
    UsrMenu* m = _USR_Menu(menu);
    if (!m)
        return text;
    for (const auto& item : m->items) {
        if (!text.empty())
            text += '|';
        text += (item.flags & MF_SEPARATOR) ? std::string("-") : _USR_Label(item.text);
    }
    return text;
}

// What a chosen item does: its identifier answered (TPM_RETURNCMD) or posted to the owner.
static BOOL _USR_DeliverChoice(const std::string& request, UINT id, UINT flags, HWND owner)
{
    USR_Log(request + " chose " + std::to_string(id));
    // TPM_RETURNCMD is tested first and so wins over TPM_NONOTIFY; nothing is posted in that case.
    if (flags & TPM_RETURNCMD)
        return BOOL(id);
    // Posted rather than sent, so the owner handles it from its message queue after this call.
    // Only the low 16 bits travel: identifier 0x12345 arrives as 0x2345.
    if (!(flags & TPM_NONOTIFY))
        PostMessageA(owner, WM_COMMAND, WPARAM(id & 0xFFFF), 0);
    return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect)
{
    (void)reserved;
    (void)rect;
    if (!_USR_Menu(menu) || !IsWindow(owner))
        return FALSE;
    // The owner brings the menu up to date first, as it would before it is shown.
    SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    // Built after WM_INITMENUPOPUP because the owner's handler may add, remove or grey items; the
    // log then shows the menu as offered.
    const std::string request = "TrackPopupMenu at " + std::to_string(x) + "," + std::to_string(y) + " items=\"" +
                                _USR_MenuText(menu) + "\"";
    USR_MenuReply reply;
    if (!USR_TakeMenuReply(&reply)) {
        UINT shownId = 0;
        const int shown = USR_PresenterTrackPopupMenu(menu, x, y, owner, &shownId);
        if (shown == USR_SHOWN_NOT) {
            USR_Log("unanswered " + request);
            return FALSE;
        }
        if (shown == USR_SHOWN_DISMISSED) {
            USR_Log(request + " dismissed");
            return FALSE;
        }
        return _USR_DeliverChoice(request, shownId, flags, owner);
    }
    UsrMenuItem* chosen = nullptr;
    switch (reply.choice) {
    case USR_MENU_CANCEL: break;
    // An identifier or a label can reach into sub-menus, while a position names an item of the top
    // menu only.
    case USR_MENU_BY_ID: chosen = _USR_FindItem(menu, UINT(reply.number), MF_BYCOMMAND); break;
    case USR_MENU_BY_LABEL: chosen = _USR_FindLabel(menu, reply.label); break;
    case USR_MENU_BY_POSITION: chosen = _USR_FindItem(menu, UINT(reply.number), MF_BYPOSITION); break;
    }
    // A cancel and a failed search both leave chosen null, so the cancel is handled first to be
    // logged as a deliberate answer.
    if (reply.choice == USR_MENU_CANCEL) {
        USR_Log(request + " cancelled");
        return FALSE;
    }
    if (!chosen || (chosen->flags & (MF_POPUP | MF_SEPARATOR | MF_GRAYED | MF_DISABLED))) {
        // A person cannot choose what is not there or cannot be chosen: the menu is dismissed.
        USR_Log("unanswered " + request + ": the reply names no item that can be chosen");
        return FALSE;
    }
    return _USR_DeliverChoice(request, UINT(chosen->id), flags, owner);
}

// ---- message boxes ------------------------------------------------------------------------------

// Whether an answer is one of the buttons of a box type.
static bool _USR_HasButton(UINT type, int answer)
{
    // The mask drops icon, default-button and modality bits: 0x0034, a yes/no box with a warning
    // icon, is judged as 4.
    switch (type & MB_TYPEMASK) {
    case MB_OK: return answer == IDOK;
    case MB_OKCANCEL: return answer == IDOK || answer == IDCANCEL;
    case MB_ABORTRETRYIGNORE: return answer == IDABORT || answer == IDRETRY || answer == IDIGNORE;
    case MB_YESNOCANCEL: return answer == IDYES || answer == IDNO || answer == IDCANCEL;
    case MB_YESNO: return answer == IDYES || answer == IDNO;
    case MB_RETRYCANCEL: return answer == IDRETRY || answer == IDCANCEL;
    // An unknown box type accepts no answer, so MessageBoxA falls back to IDCANCEL for it.
    default: return false;
    }
}

// For the six known box types the fallback is a button the box really has, which is why MB_YESNO
// gives IDNO and not IDCANCEL.
static int _USR_SafeAnswer(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDCANCEL;
    }
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    const std::string shownCaption = caption ? caption : "Error";  // the system's caption for none
    const std::string request = "MessageBoxA caption=\"" + shownCaption + "\" text=\"" + (text ? text : "") +
                                "\" type=" + std::to_string(type);
    int answer = 0;
    if (!USR_TakeMessageBoxReply(shownCaption.c_str(), text ? text : "", &answer)) {
        answer = USR_PresenterMessageBox(owner, text ? text : "", shownCaption.c_str(), type);
        // Any presenter result that is not a button of this box counts as no answer.
        if (_USR_HasButton(type, answer)) {
            USR_Log(request + " answer=" + std::to_string(answer));
            return answer;
        }
        USR_Log("unanswered " + request);
        return _USR_SafeAnswer(type);
    }
    // A script reply that does not fit the box is used up and leads to the default; the presenter
    // is not asked.
    if (!_USR_HasButton(type, answer)) {
        USR_Log("unanswered " + request + ": the reply is no button of the box");
        return _USR_SafeAnswer(type);
    }
    USR_Log(request + " answer=" + std::to_string(answer));
    return answer;
}

// ---- file dialogs -------------------------------------------------------------------------------

static BOOL _USR_FileDialog(OPENFILENAMEA* ofn, bool save)
{
    UsrState& state = USR_State();
    // Cleared on each call, so a cancel or a missing reply leaves 0 and does not show an older
    // failure.
    state.dialogError = 0;
    const char* name = save ? "GetSaveFileNameA" : "GetOpenFileNameA";
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0)
        return FALSE;
    const std::string request = std::string(name) + " title=\"" + (ofn->lpstrTitle ? ofn->lpstrTitle : "") + "\"";
    std::string path;
    const bool answered = save ? USR_TakeSaveFileReply(&path) : USR_TakeOpenFileReply(&path);
    if (!answered) {
        USR_Log("unanswered " + request);
        return FALSE;
    }
    // An empty path is how the script says cancel.
    if (path.empty()) {
        USR_Log(request + " cancelled");
        return FALSE;
    }
    // The NUL needs room too: a path of 10 characters needs nMaxFile of at least 11.
    if (path.size() + 1 > ofn->nMaxFile) {
        // The system reports the size it needs in the first two bytes of the buffer.
        state.dialogError = FNERR_BUFFERTOOSMALL;
        // The size is a two-byte WORD, so a one-byte buffer is left untouched; sizes above 0xFFFF
        // are reported as 0xFFFF.
        if (ofn->nMaxFile >= 2) {
            const WORD need = WORD(std::min<size_t>(path.size() + 1, 0xFFFF));
            std::memcpy(ofn->lpstrFile, &need, 2);
        }
        USR_Log(request + " path does not fit");
        return FALSE;
    }
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    const size_t slash = path.find_last_of("\\/");
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of('.');
    ofn->nFileOffset = WORD(nameAt);
    // For "C:\docs\a.txt" the name starts at 8 and the extension at 10. In "C:\v1.2\readme" the
    // last dot belongs to the folder, so the extension offset is 0.
    ofn->nFileExtension = WORD((dot == std::string::npos || dot < nameAt) ? 0 : dot + 1);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) {
        const std::string title = path.substr(nameAt);
        // A long title is cut to fit with its NUL. The nonzero test above keeps the subtraction
        // from wrapping.
        const size_t n = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
        std::memcpy(ofn->lpstrFileTitle, title.data(), n);
        ofn->lpstrFileTitle[n] = 0;
    }
    USR_Log(request + " chose \"" + path + "\"");
    return TRUE;
}

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) { return _USR_FileDialog(ofn, false); }

BOOL GetSaveFileNameA(OPENFILENAMEA* ofn) { return _USR_FileDialog(ofn, true); }

DWORD CommDlgExtendedError() { return USR_State().dialogError; }

// ---- help ---------------------------------------------------------------------------------------

BOOL WinHelpA(HWND owner, LPCSTR helpFile, UINT command, UINT_PTR data)
{
    (void)owner;
    USR_Log("WinHelpA \"" + std::string(helpFile ? helpFile : "") + "\" " + std::to_string(command) + " " +
            std::to_string(data));
    return TRUE;
}


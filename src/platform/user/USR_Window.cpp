// Window classes and windows: creation, destruction, hierarchy, text, styles, show state,
// geometry, Z-order, properties and the metrics table.
#include "platform/user/USR_Window.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel/KRN_Error.h"
#include "platform/user/USR_Input.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_State.h"

// Keeps the windows of the program in one shared state: USR_State() holds the registered classes
// and a table of window slots, slot 0 being the desktop, and calls turn a handle into a slot
// through USR_SlotOf or USR_WindowOf. A window's rectangle is stored in its parent's client
// coordinates, and one inset computation gives the client sizes, origins, hit tests and composed
// pictures. Child lists run from the topmost window to the bottommost. Creation, destruction,
// moving and showing send messages whose procedures may destroy the window or make new ones, so
// the handle has to be looked up again after a message before the record is used.
static const DWORD _USR_ERROR_INVALID_WINDOW_HANDLE = 1400;
static const DWORD _USR_ERROR_TLW_WITH_WSCHILD = 1406;
static const DWORD _USR_ERROR_CANNOT_FIND_WND_CLASS = 1407;
static const DWORD _USR_ERROR_CLASS_ALREADY_EXISTS = 1410;

// Two names count as equal when neither sorts before the other, so class and title matches follow
// exactly the rule of UsrNameLess.
static bool _USR_SameName(const std::string& a, const char* b)
{
    UsrNameLess less;
    return !less(a, b) && !less(b, a);
}

// Answers the index in the class list, or -1 for a null or unknown name. Windows store this index,
// so entries must keep their position once registered.
static int _USR_FindClass(const char* name)
{
    if (!name)
        return -1;
    const auto& classes = USR_State().classes;
    for (size_t i = 0; i < classes.size(); ++i)
        if (_USR_SameName(classes[i].name, name))
            return int(i);
    return -1;
}

// ---- classes ----------------------------------------------------------------------------------

ATOM RegisterClassA(const WNDCLASSA* wc)
{
    // The name is checked for null before its first character is read. A class without a window
    // procedure is refused because each window copies the procedure at creation and receives its
    // messages through it.
    if (!wc || !wc->lpszClassName || !*wc->lpszClassName || !wc->lpfnWndProc)
        return KRN_Fail(ERROR_INVALID_PARAMETER, 0);
    if (_USR_FindClass(wc->lpszClassName) >= 0) return KRN_Fail(_USR_ERROR_CLASS_ALREADY_EXISTS, 0);
    UsrState& state = USR_State();
    UsrClass made;
    made.info = *wc;
    made.name = wc->lpszClassName;
    made.info.lpszClassName = nullptr;  // the record keeps its own copy of the name
    made.info.lpszMenuName = nullptr;
    made.atom = state.nextAtom++;
    state.classes.push_back(made);
    return state.classes.back().atom;
}

BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* out)
{
    (void)instance;
    const int index = _USR_FindClass(className);
    if (index < 0 || !out)
        return FALSE;
    *out = USR_State().classes[size_t(index)].info;
    // The stored record has a null name pointer since registration, so the pointer is filled in
    // here from the record's own string; the caller gets a view of it, not a copy.
    out->lpszClassName = USR_State().classes[size_t(index)].name.c_str();
    return TRUE;
}

// Cuts the text to the buffer, always leaves a terminating zero and answers the number of
// characters before it: "Button" into a buffer of 4 gives "But" and 3. A null buffer or a size of
// 0 or less writes nothing and answers 0.
static int _USR_CopyText(const std::string& text, LPSTR out, int size)
{
    if (!out || size <= 0)
        return 0;
    const int n = std::min(int(text.size()), size - 1);
    std::memcpy(out, text.data(), size_t(n));
    out[n] = 0;
    return n;
}

int GetClassNameA(HWND hwnd, LPSTR out, int size)
{
    UsrWindow* window = USR_WindowOf(hwnd);
    if (!window)
        return 0;
    // The desktop is answered before the class list is indexed, because its name is a fixed one
    // and not that of a registered class.
    if (USR_IsDesktop(hwnd))
        return _USR_CopyText("#32769", out, size);
    return _USR_CopyText(USR_State().classes[size_t(window->classIndex)].name, out, size);
}

// Null for a dead handle and for the desktop, so the class word functions below change nothing on
// either.
static UsrClass* _USR_ClassOf(HWND hwnd)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    if (!w || USR_IsDesktop(hwnd))
        return nullptr;
    return &USR_State().classes[size_t(w->classIndex)];
}

uintptr_t GetClassLongPtrA(HWND hwnd, int index)
{
    UsrClass* cls = _USR_ClassOf(hwnd);
    if (!cls)
        return 0;
    switch (index) {
    case GCL_HBRBACKGROUND: return reinterpret_cast<uintptr_t>(cls->info.hbrBackground);
    case GCL_HCURSOR: return reinterpret_cast<uintptr_t>(cls->info.hCursor);
    case GCL_HICON: return reinterpret_cast<uintptr_t>(cls->info.hIcon);
    case GCLP_WNDPROC: return reinterpret_cast<uintptr_t>(cls->info.lpfnWndProc);
    case GCL_STYLE: return cls->info.style;
    default: return 0;
    }
}

// Changes the class record, which every window of the class shares, and answers the previous
// value. An index that is not handled fails before anything is written.
uintptr_t SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value)
{
    UsrClass* cls = _USR_ClassOf(hwnd);
    if (!cls)
        return 0;
    const uintptr_t old = GetClassLongPtrA(hwnd, index);
    switch (index) {
    case GCL_HBRBACKGROUND: cls->info.hbrBackground = reinterpret_cast<HBRUSH>(value); break;
    case GCL_HCURSOR:
        cls->info.hCursor = reinterpret_cast<HCURSOR>(value);
        USR_Log("SetClassLongA " + USR_HandleText(hwnd) + " GCL_HCURSOR " + USR_CursorName(cls->info.hCursor));
        break;
    case GCL_HICON: cls->info.hIcon = reinterpret_cast<HICON>(value); break;
    case GCLP_WNDPROC:
        // A null procedure is ignored, though the old one is still answered. Windows that already
        // exist keep the procedure they copied at creation; only windows made later take the new
        // one.
        if (value)
            cls->info.lpfnWndProc = reinterpret_cast<WNDPROC>(value);
        break;
    case GCL_STYLE: cls->info.style = UINT(value); break;
    default: return KRN_Fail(ERROR_INVALID_PARAMETER, 0);
    }
    return old;
}

// Our handles are wider than 32 bits: the 32-bit forms carry the whole value through LONG_PTR
// inside and answer the low word, which callers of these forms only compare against 0.
DWORD SetClassLongA(HWND hwnd, int index, LONG value)
{
    if (index == GCL_HCURSOR || index == GCL_HBRBACKGROUND || index == GCL_HICON)
        return DWORD(SetClassLongPtrA(hwnd, index, LONG_PTR(uint32_t(value))));
    return DWORD(SetClassLongPtrA(hwnd, index, value));
}

// ---- frames and coordinates -------------------------------------------------------------------

// Widths of the frame around the client area, from the style and the metrics table.
static RECT _USR_StyleInsets(DWORD style, DWORD exStyle, bool menu)
{
    const int* m = USR_State().metrics;
    RECT in{0, 0, 0, 0};
    int bx = 0, by = 0;
    // Only one frame kind counts, the thick one before the dialog one before the plain border.
    // WS_CAPTION contains the dialog and border bits, so a captioned window without WS_THICKFRAME
    // takes the dialog frame widths.
    if (style & WS_THICKFRAME) {
        bx = m[SM_CXFRAME];
        by = m[SM_CYFRAME];
    } else if (style & WS_DLGFRAME) {
        bx = m[SM_CXDLGFRAME];
        by = m[SM_CYDLGFRAME];
    } else if (style & WS_BORDER) {
        bx = m[SM_CXBORDER];
        by = m[SM_CYBORDER];
    }
    if (exStyle & WS_EX_CLIENTEDGE) {
        bx += 2;
        by += 2;
    }
    in.left = in.right = bx;
    in.top = in.bottom = by;
    // Both bits must be set, as either one alone is just a frame. With frame metrics of 4 and a
    // caption height of 19, WS_OVERLAPPEDWINDOW without a menu gives 4 on the left, right and
    // bottom and 4 + 19 = 23 at the top.
    if ((style & WS_CAPTION) == WS_CAPTION)
        in.top += m[SM_CYCAPTION];
    // A child's menu argument is its identifier and takes no room, so the menu row is added for
    // windows without WS_CHILD only.
    if (!(style & WS_CHILD) && menu)
        in.top += m[SM_CYMENU];
    if (style & WS_VSCROLL)
        in.right += m[SM_CXVSCROLL];
    if (style & WS_HSCROLL)
        in.bottom += m[SM_CYHSCROLL];
    return in;
}

static RECT _USR_Insets(const UsrWindow& w) { return _USR_StyleInsets(w.style, w.exStyle, w.menu != nullptr); }

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect)
        return FALSE;
    // Scroll bars are not part of the frame here, as on the platform.
    const RECT in = _USR_StyleInsets(style & ~(WS_HSCROLL | WS_VSCROLL), exStyle, menu != FALSE);
    // Grows a wanted client rectangle outwards to the window rectangle. With insets of 4, 23, 4
    // and 4, the client area (0, 0, 640, 480) becomes (-4, -23, 644, 484).
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

// The client size is not stored but derived from the rectangle and the insets on each call, so it
// follows style changes at once. A window smaller than its frame has a client size of 0, never a
// negative one.
static int _USR_ClientWidth(const UsrWindow& w)
{
    const RECT in = _USR_Insets(w);
    return std::max<int>(0, (w.rect.right - w.rect.left) - in.left - in.right);
}

static int _USR_ClientHeight(const UsrWindow& w)
{
    const RECT in = _USR_Insets(w);
    return std::max<int>(0, (w.rect.bottom - w.rect.top) - in.top - in.bottom);
}

// The screen position of a window's client origin.
static POINT _USR_ClientOrigin(uint32_t slot)
{
    UsrState& state = USR_State();
    POINT origin{0, 0};
    // Climbs from the window to the desktop, adding each rectangle's corner and frame. A top-level
    // window at (100, 50) with insets 4 and 23 that holds a frameless child at (10, 20) puts the
    // child's origin at (114, 93). The slot must be a valid one.
    while (slot != 0) {
        const UsrWindow& w = state.windows[slot];
        const RECT in = _USR_Insets(w);
        origin.x += w.rect.left + in.left;
        origin.y += w.rect.top + in.top;
        slot = w.parent;
    }
    return origin;
}

// The outer rectangle, frame included, in screen coordinates. The stored rectangle is relative to
// the parent's client origin, so only that origin is added; the desktop takes its size from the
// metrics table.
static RECT _USR_ScreenRect(uint32_t slot)
{
    UsrState& state = USR_State();
    const UsrWindow& w = state.windows[slot];
    if (slot == 0)
        return {0, 0, state.metrics[SM_CXSCREEN], state.metrics[SM_CYSCREEN]};
    const POINT base = _USR_ClientOrigin(w.parent);
    return {base.x + w.rect.left, base.y + w.rect.top, base.x + w.rect.right, base.y + w.rect.bottom};
}

// Left and top belong to the rectangle, right and bottom do not, so two windows that share an edge
// never both contain a point on it.
static bool _USR_Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Keeps the client surface at the client size.
static void _USR_SizeSurface(UsrWindow& w)
{
    // Must run after a change to the rectangle, the frame styles or the menu, as they all feed the
    // client size and composition copies rows by the surface's own width and height. An unchanged
    // size leaves the surface and its pixels alone.
    const int width = _USR_ClientWidth(w), height = _USR_ClientHeight(w);
    if (!w.surface) {
        w.surface = std::make_unique<GDI_Surface>();
        GDI_InitSurface(*w.surface, width, height, GDI_DEVICE_TRUECOLOUR, 0xFFFFFF);
    } else if (w.surface->width != width || w.surface->height != height) {
        GDI_ResizeSurface(*w.surface, width, height, 0xFFFFFF);
    }
}

// ---- Z-order ----------------------------------------------------------------------------------

static void _USR_Unlink(uint32_t slot)
{
    // Finds the list through the window's parent field, so it has to run before that field is
    // changed or the record is cleared.
    UsrState& state = USR_State();
    auto& siblings = state.windows[state.windows[slot].parent].children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), slot), siblings.end());
}

// Puts a window among its siblings: at the top (below topmost windows unless it is topmost
// itself), at the bottom, or right below a sibling.
static void _USR_Place(uint32_t slot, HWND after)
{
    UsrState& state = USR_State();
    UsrWindow& w = state.windows[slot];
    auto& siblings = state.windows[w.parent].children;
    // Taking the window out first makes this work for a new window as well as for one already in
    // the list, and keeps it from being listed twice.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), slot), siblings.end());
    if (after == HWND_BOTTOM) {
        siblings.push_back(slot);
        return;
    }
    const uint32_t afterSlot = (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST)
                                   ? UINT32_MAX
                                   : USR_SlotOf(after);
    // A stale handle, a window with another parent or the window itself is not found among the
    // siblings, and the window then goes to the top as for HWND_TOP.
    if (afterSlot != UINT32_MAX) {
        auto at = std::find(siblings.begin(), siblings.end(), afterSlot);
        if (at != siblings.end()) {
            siblings.insert(at + 1, slot);
            return;
        }
    }
    // The list starts with the topmost window, so an ordinary one skips the topmost windows at its
    // head: placing C into [A topmost, B] gives [A, C, B]. A topmost window goes to position 0.
    size_t at = 0;
    if (!(w.exStyle & WS_EX_TOPMOST))
        while (at < siblings.size() && (state.windows[siblings[at]].exStyle & WS_EX_TOPMOST))
            ++at;
    siblings.insert(siblings.begin() + long(at), slot);
}

// ---- creation and destruction -----------------------------------------------------------------

static uint32_t _USR_NewSlot()
{
    // Reuses the first dead slot from 1 on, which keeps the generation it was given when freed,
    // and adds a slot only when none is dead. The slot is not reserved until the caller sets
    // alive.
    UsrState& state = USR_State();
    for (uint32_t slot = 1; slot < state.windows.size(); ++slot)
        if (!state.windows[slot].alive)
            return slot;
    state.windows.emplace_back();
    state.windows.back().generation = 1;  // generation 0 never names a window
    return uint32_t(state.windows.size() - 1);
}

// Expects the children to be gone already and sends no messages: focus, capture and activation are
// simply dropped if they named this window.
static void _USR_FreeSlot(uint32_t slot)
{
    UsrState& state = USR_State();
    UsrWindow& w = state.windows[slot];
    // The handle is built while the record still has its old generation; after the reset it would
    // no longer equal the one stored as focus, capture or active.
    const HWND hwnd = USR_HandleOf(slot);
    if (state.focus == hwnd)
        state.focus = nullptr;
    if (state.capture == hwnd)
        state.capture = nullptr;
    if (state.active == hwnd)
        state.active = nullptr;
    // Unlinking comes before the reset, which wipes the parent field it needs. The reset also
    // releases the surface, the properties and the window words.
    _USR_Unlink(slot);
    const uint32_t generation = w.generation + 1;
    w = UsrWindow();
    w.generation = generation;  // old handles of the slot no longer match
}

// Builds the whole record first and only then sends WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE,
// so the procedure sees a window with its final size, surface and place in the Z-order. The result
// is null when a check fails, when the procedure refuses, or when the window is destroyed during
// these messages.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    UsrState& state = USR_State();
    const int classIndex = _USR_FindClass(className);
    if (classIndex < 0) return KRN_Fail(_USR_ERROR_CANNOT_FIND_WND_CLASS, nullptr);
    // A null parent and the desktop both mean slot 0. Any other handle must name a live window.
    uint32_t parentSlot = 0;
    if (parent && !USR_IsDesktop(parent)) {
        parentSlot = USR_SlotOf(parent);
        if (parentSlot == UINT32_MAX) return KRN_Fail(_USR_ERROR_INVALID_WINDOW_HANDLE, nullptr);
    }
    if ((style & WS_CHILD) && parentSlot == 0) return KRN_Fail(_USR_ERROR_TLW_WITH_WSCHILD, nullptr);
    const bool child = (style & WS_CHILD) != 0;
    // The default x decides for both coordinates and the default width for both sizes; y and
    // height are then ignored. A top-level window gets three quarters of the screen, so 1024 x 768
    // gives 768 x 576, while a child gets 0 x 0.
    if (x == CW_USEDEFAULT)
        x = y = 0;
    if (width == CW_USEDEFAULT) {
        width = child ? 0 : state.metrics[SM_CXSCREEN] * 3 / 4;
        height = child ? 0 : state.metrics[SM_CYSCREEN] * 3 / 4;
    }
    width = std::max(0, width);
    height = std::max(0, height);

    const uint32_t slot = _USR_NewSlot();
    UsrWindow& w = state.windows[slot];
    w.alive = true;
    w.classIndex = classIndex;
    const UsrClass& cls = state.classes[size_t(classIndex)];
    // The procedure is copied from the class, so it can later be replaced for this window alone
    // with GWLP_WNDPROC.
    w.proc = cls.info.lpfnWndProc;
    w.title = title ? title : "";
    w.style = style;
    w.exStyle = exStyle;
    w.instance = instance;
    if (child) {
        w.parent = parentSlot;
        w.id = LONG_PTR(reinterpret_cast<uintptr_t>(menu));
    } else {
        w.parent = 0;
        w.menu = menu;
        // The owner of a top-level window is the top-level window that holds the given parent.
        uint32_t owner = parentSlot;
        // Climbs from a parent that is itself a child up to its top-level window, so the owner is
        // either 0 or a top-level slot. DestroyWindow relies on this link to take owned windows
        // along.
        while (owner != 0 && state.windows[owner].parent != 0)
            owner = state.windows[owner].parent;
        w.owner = owner;
    }
    w.rect = {x, y, x + width, y + height};
    w.iconic = (style & WS_MINIMIZE) != 0;
    w.maximized = (style & WS_MAXIMIZE) != 0;
    // Window words are kept in slots of 8 bytes, rounded up and set to 0: 12 bytes give (12 + 7) /
    // 8 = 2 slots. A negative count gives none.
    w.extra.assign(size_t(std::max(0, cls.info.cbWndExtra) + 7) / 8, 0);
    // Needs the rectangle, styles and menu set above, since they decide the client size.
    _USR_SizeSurface(w);
    _USR_Place(slot, HWND_TOP);
    const HWND hwnd = USR_HandleOf(slot);
    USR_Log("CreateWindowExA " + USR_HandleText(hwnd) + " class=\"" + cls.name + "\" title=\"" +
            state.windows[slot].title + "\"");

    // Lives on the stack and holds the caller's own name pointers, so a procedure may read it only
    // while it handles WM_NCCREATE or WM_CREATE and must copy what it wants to keep.
    CREATESTRUCTA cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = LONG(style);
    cs.lpszName = title;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // A refusal here skips WM_DESTROY: the window gets WM_NCDESTROY and its slot is freed at once.
    // The IsWindow test covers a procedure that destroyed the window itself before it answered 0.
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (IsWindow(hwnd)) {
            SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
            _USR_FreeSlot(USR_SlotOf(hwnd));
        }
        return nullptr;
    }
    // The order of the two tests keeps WM_CREATE from being sent to a window that went away during
    // WM_NCCREATE. If it is already gone, DestroyWindow finds no window and just answers FALSE.
    if (!IsWindow(hwnd) || SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // The record is looked up again before each of the next steps, as every message may have ended
    // the window or changed its size. WM_SIZE packs the client width into the low word and the
    // height into the high word.
    if (UsrWindow* made = USR_WindowOf(hwnd)) {
        SendMessageA(hwnd, WM_SIZE, made->iconic ? SIZE_MINIMIZED : SIZE_RESTORED,
                     LPARAM(MAKELONG(WORD(_USR_ClientWidth(*made)), WORD(_USR_ClientHeight(*made)))));
    }
    if (UsrWindow* made = USR_WindowOf(hwnd)) {
        const RECT in = _USR_Insets(*made);
        SendMessageA(hwnd, WM_MOVE, 0, LPARAM(MAKELONG(WORD(made->rect.left + in.left), WORD(made->rect.top + in.top))));
    }
    if (UsrWindow* made = USR_WindowOf(hwnd))
        if (made->style & WS_VISIBLE)
            InvalidateRect(hwnd, nullptr, TRUE);
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// The handles of a window's children, taken before messages run that may change the list.
static std::vector<HWND> _USR_ChildHandles(const UsrWindow& w)
{
    std::vector<HWND> handles;
    for (uint32_t child : w.children)
        handles.push_back(USR_HandleOf(child));
    return handles;
}

// First pass of a destruction, parent before children. No slot is freed by this pass, so while a
// parent handles WM_DESTROY its children still exist and can be asked for their state.
static void _USR_SendDestroy(HWND hwnd)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    if (!w)
        return;
    // Set before the message, so a DestroyWindow call on the same window from inside its
    // WM_DESTROY is refused instead of starting over.
    w->destroying = true;
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    w = USR_WindowOf(hwnd);
    if (!w)
        return;
    for (HWND child : _USR_ChildHandles(*w))
        _USR_SendDestroy(child);
}

// Second pass, children before parent, which frees the slots. A parent P with a child C gets
// WM_DESTROY for P, then C, then WM_NCDESTROY for C, then P. The slot is looked up again after the
// message because the procedure may have freed it.
static void _USR_FinishDestroy(HWND hwnd)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    if (!w)
        return;
    for (HWND child : _USR_ChildHandles(*w))
        _USR_FinishDestroy(child);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    const uint32_t slot = USR_SlotOf(hwnd);
    if (slot != UINT32_MAX)
        _USR_FreeSlot(slot);
}

BOOL DestroyWindow(HWND hwnd)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    if (!w || USR_IsDesktop(hwnd) || w->destroying) return KRN_Fail(_USR_ERROR_INVALID_WINDOW_HANDLE, FALSE);
    USR_Log("DestroyWindow " + USR_HandleText(hwnd));
    // Owned windows go first, as their owner's destruction takes them along.
    UsrState& state = USR_State();
    // The owned windows are collected as handles first, because destroying them runs procedures
    // that can change the window table. One that dies along with another is then refused by its
    // own call.
    const uint32_t slot = USR_SlotOf(hwnd);
    std::vector<HWND> owned;
    for (uint32_t other = 1; other < state.windows.size(); ++other)
        if (state.windows[other].alive && state.windows[other].owner == slot && state.windows[other].parent == 0)
            owned.push_back(USR_HandleOf(other));
    for (HWND other : owned)
        DestroyWindow(other);
    // The two passes stay apart so that the whole tree has heard WM_DESTROY before its first slot
    // is freed. Both do nothing if the window vanished while its owned windows were going.
    _USR_SendDestroy(hwnd);
    _USR_FinishDestroy(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return USR_WindowOf(hwnd) ? TRUE : FALSE; }

HWND GetDesktopWindow() { return USR_HandleOf(0); }

// Only a child answers its real parent. A popup answers its owner, and another top-level window
// answers null even when it has an owner.
HWND GetParent(HWND hwnd)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    if (!w || USR_IsDesktop(hwnd))
        return nullptr;
    if (w->style & WS_CHILD)
        return USR_HandleOf(w->parent);
    if ((w->style & WS_POPUP) && w->owner)
        return USR_HandleOf(w->owner);
    return nullptr;
}

// True at any depth, but a window is not its own child. The climb ends at slot 0 without comparing
// it, so the desktop as parent always gives FALSE.
BOOL IsChild(HWND parent, HWND hwnd)
{
    const uint32_t top = USR_SlotOf(parent);
    uint32_t slot = USR_SlotOf(hwnd);
    if (top == UINT32_MAX || slot == UINT32_MAX || slot == 0)
        return FALSE;
    for (slot = USR_State().windows[slot].parent; slot != 0; slot = USR_State().windows[slot].parent)
        if (slot == top)
            return TRUE;
    return FALSE;
}

// Answers the former parent, which is the desktop for a top-level window; null means failure. The
// style bits, the owner and the stored rectangle stay as they are, so the same numbers are now
// read relative to the new parent's client area.
HWND SetParent(HWND hwnd, HWND parent)
{
    const uint32_t slot = USR_SlotOf(hwnd);
    if (slot == UINT32_MAX || slot == 0)
        return nullptr;
    uint32_t newParent = 0;
    if (parent && !USR_IsDesktop(parent)) {
        newParent = USR_SlotOf(parent);
        // Refuses the window itself and its own descendants as the new parent. Such a link would
        // close a circle, and the loops that climb to slot 0 would never end.
        if (newParent == UINT32_MAX || newParent == slot || IsChild(hwnd, parent))
            return nullptr;
    }
    UsrState& state = USR_State();
    const HWND old = USR_HandleOf(state.windows[slot].parent);
    // The order matters: the window leaves the old parent's list while the parent field still
    // names it, and is then placed at the top of the new list.
    _USR_Unlink(slot);
    state.windows[slot].parent = newParent;
    _USR_Place(slot, HWND_TOP);
    return old;
}

HWND GetAncestorTop(HWND hwnd)
{
    uint32_t slot = USR_SlotOf(hwnd);
    if (slot == UINT32_MAX || slot == 0)
        return nullptr;
    while (USR_State().windows[slot].parent != 0)
        slot = USR_State().windows[slot].parent;
    return USR_HandleOf(slot);
}

// Lists each child right before its own descendants, siblings from the top of the Z-order down. No
// callback runs here, so walking the live lists is fine.
static void _USR_CollectDescendants(uint32_t slot, std::vector<HWND>& out)
{
    for (uint32_t child : USR_State().windows[slot].children) {
        out.push_back(USR_HandleOf(child));
        _USR_CollectDescendants(child, out);
    }
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    if (!parent)
        return EnumWindows(proc, lParam);
    const uint32_t slot = USR_SlotOf(parent);
    if (slot == UINT32_MAX || !proc)
        return FALSE;
    // The callback may create or destroy windows, so it works from handles taken beforehand.
    // Windows that died meanwhile are skipped and new ones are not visited. The answer is TRUE
    // even when the callback stopped early.
    std::vector<HWND> found;
    _USR_CollectDescendants(slot, found);
    for (HWND hwnd : found)
        if (IsWindow(hwnd) && !proc(hwnd, lParam))
            break;
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc)
        return FALSE;
    std::vector<HWND> found;
    for (uint32_t slot : USR_State().windows[0].children)
        found.push_back(USR_HandleOf(slot));
    for (HWND hwnd : found)
        if (IsWindow(hwnd) && !proc(hwnd, lParam))
            break;
    return TRUE;
}

// Looks at direct children only. When several share an identifier, the one highest in the Z-order
// is answered.
HWND GetDlgItem(HWND parent, int id)
{
    const uint32_t slot = USR_SlotOf(parent);
    if (slot == UINT32_MAX)
        return nullptr;
    for (uint32_t child : USR_State().windows[slot].children)
        if (USR_State().windows[child].id == id)
            return USR_HandleOf(child);
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    return (w && (w->style & WS_CHILD)) ? int(w->id) : 0;
}

// Searches the top-level windows from the top down and takes the first match. A null class or
// title matches anything, and the title is read from the record without sending WM_GETTEXT.
HWND FindWindowA(LPCSTR className, LPCSTR title)
{
    UsrState& state = USR_State();
    for (uint32_t slot : state.windows[0].children) {
        const UsrWindow& w = state.windows[slot];
        if (className && !_USR_SameName(state.classes[size_t(w.classIndex)].name, className))
            continue;
        if (title && !_USR_SameName(w.title, title))
            continue;
        return USR_HandleOf(slot);
    }
    return nullptr;
}

HWND GetWindow(HWND hwnd, UINT relation)
{
    const uint32_t slot = USR_SlotOf(hwnd);
    if (slot == UINT32_MAX)
        return nullptr;
    UsrState& state = USR_State();
    const UsrWindow& w = state.windows[slot];
    // These two relations are answered before the desktop is turned away, so GW_CHILD on the
    // desktop gives the topmost top-level window.
    if (relation == GW_CHILD)
        return w.children.empty() ? nullptr : USR_HandleOf(w.children.front());
    if (relation == GW_OWNER)
        return (w.parent == 0 && w.owner) ? USR_HandleOf(w.owner) : nullptr;
    if (slot == 0)
        return nullptr;
    const auto& siblings = state.windows[w.parent].children;
    const auto at = std::find(siblings.begin(), siblings.end(), slot);
    switch (relation) {
    // The list starts at the top of the Z-order, so first is the topmost window, next the one just
    // below and previous the one just above. The ends of the list answer null.
    case GW_HWNDFIRST: return USR_HandleOf(siblings.front());
    case GW_HWNDLAST: return USR_HandleOf(siblings.back());
    case GW_HWNDNEXT: return (at + 1 < siblings.end()) ? USR_HandleOf(*(at + 1)) : nullptr;
    case GW_HWNDPREV: return (at != siblings.begin()) ? USR_HandleOf(*(at - 1)) : nullptr;
    default: return nullptr;
    }
}

// ---- text, styles, window words -----------------------------------------------------------------

BOOL SetWindowTextA(HWND hwnd, LPCSTR text)
{
    if (!USR_WindowOf(hwnd) || USR_IsDesktop(hwnd))
        return FALSE;
    USR_Log("SetWindowTextA " + USR_HandleText(hwnd) + " \"" + (text ? text : "") + "\"");
    // Goes through the window procedure, so a window can react to the new title or replace it; the
    // record itself is written by USR_DefaultText. A null text is sent as an empty one.
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR out, int size)
{
    if (!out || size <= 0)
        return 0;
    // Terminated up front, so the caller has a valid empty string when the handle is dead or the
    // procedure writes nothing.
    out[0] = 0;
    if (!USR_WindowOf(hwnd))
        return 0;
    return int(SendMessageA(hwnd, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(out)));
}

// The text procedures DefWindowProcA runs for WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH.
LRESULT USR_DefaultText(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    if (!w)
        return 0;
    if (message == WM_SETTEXT) {
        w->title = lParam ? reinterpret_cast<const char*>(lParam) : "";
        return TRUE;
    }
    if (message == WM_GETTEXT)
        return _USR_CopyText(w->title, reinterpret_cast<char*>(lParam), int(wParam));
    return LRESULT(w->title.size());
}

// Negative indexes name fixed fields, while indexes from 0 up are byte offsets into the window
// words. GWLP_HWNDPARENT gives the owner, not the parent. A 0 may be a real value or a failure.
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWL_STYLE: return LONG_PTR(w->style);
    case GWL_EXSTYLE: return LONG_PTR(w->exStyle);
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->owner ? USR_HandleOf(w->owner) : nullptr);
    case GWLP_ID: return w->id;
    case GWLP_USERDATA: return w->userData;
    default: break;
    }
    // Only multiples of 8 inside the space reserved at creation are accepted: index 16 reads slot
    // 2, which needs a class with more than 16 extra bytes, and index 4 is refused.
    if (index >= 0 && index % 8 == 0 && size_t(index / 8) < w->extra.size())
        return w->extra[size_t(index / 8)];
    return KRN_Fail(ERROR_INVALID_PARAMETER, 0);
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    if (!w || USR_IsDesktop(hwnd))
        return 0;
    LONG_PTR old = 0;
    switch (index) {
    case GWL_STYLE: old = LONG_PTR(w->style); w->style = DWORD(value); break;
    case GWL_EXSTYLE: old = LONG_PTR(w->exStyle); w->exStyle = DWORD(value); break;
    case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->proc);
        // As with the class word, a null procedure is ignored, so the window always keeps one that
        // can be called.
        if (value)
            w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_HINSTANCE: old = reinterpret_cast<LONG_PTR>(w->instance); w->instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_ID: old = w->id; w->id = value; break;
    case GWLP_USERDATA: old = w->userData; w->userData = value; break;
    // Takes window words and also every negative index without a case above; GWLP_HWNDPARENT is
    // one of these, so it can be read but not set.
    default:
        if (index >= 0 && index % 8 == 0 && size_t(index / 8) < w->extra.size()) {
            old = w->extra[size_t(index / 8)];
            w->extra[size_t(index / 8)] = value;
        } else {
            SetLastError(ERROR_INVALID_PARAMETER);
        }
        break;
    }
    if (index == GWL_STYLE || index == GWL_EXSTYLE)
        _USR_SizeSurface(*w);  // frame bits change the client size
    return old;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    if (!w || USR_IsDesktop(hwnd))
        return FALSE;
    const BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    // The message goes out only on a real change. Enabling a disabled window compares true with
    // true and disabling an enabled one false with false, so both send it; repeating the current
    // state does not.
    if (bool(wasDisabled) == bool(enable))
        SendMessageA(hwnd, WM_ENABLE, WPARAM(enable ? TRUE : FALSE), 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
}

// ---- show state ---------------------------------------------------------------------------------

BOOL ShowWindow(HWND hwnd, int command)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    if (!w || USR_IsDesktop(hwnd))
        return FALSE;
    // The state before the call is kept, as it decides which messages follow and is also the
    // answer: whether the window was visible, not whether the call succeeded.
    const bool wasVisible = (w->style & WS_VISIBLE) != 0;
    const bool wasIconic = w->iconic;
    bool visible = true;
    switch (command) {
    // Hiding leaves the minimized and maximized flags alone, so a later SW_SHOW brings the window
    // back in the state it had.
    case SW_HIDE: visible = false; break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: w->iconic = true; break;
    case SW_SHOWMAXIMIZED: w->iconic = false; w->maximized = true; break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT: w->iconic = false; w->maximized = false; break;
    default: break;  // SW_SHOW, SW_SHOWNA, SW_SHOWNOACTIVE keep the state
    }
    if (visible)
        w->style |= WS_VISIBLE;
    else
        w->style &= ~WS_VISIBLE;
    if (wasVisible != visible)
        SendMessageA(hwnd, WM_SHOWWINDOW, visible ? TRUE : FALSE, 0);
    // The window is looked up again since WM_SHOWWINDOW may have ended it. WM_SIZE is sent only
    // when the minimized state flipped, and it carries the client size from the stored rectangle,
    // which minimizing does not change.
    if (UsrWindow* now = USR_WindowOf(hwnd); now && wasIconic != now->iconic)
        SendMessageA(hwnd, WM_SIZE, now->iconic ? SIZE_MINIMIZED : SIZE_RESTORED,
                     LPARAM(MAKELONG(WORD(_USR_ClientWidth(*now)), WORD(_USR_ClientHeight(*now)))));
    // Repaints when the window appears or was minimized before the call. For a visible, minimized
    // window, SW_RESTORE gets here through the second condition alone.
    if (visible && (!wasVisible || wasIconic))
        InvalidateRect(hwnd, nullptr, TRUE);
    USR_Log("ShowWindow " + USR_HandleText(hwnd) + " " + std::to_string(command));
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    uint32_t slot = USR_SlotOf(hwnd);
    if (slot == UINT32_MAX)
        return FALSE;
    // Every ancestor has to be visible too. The desktop ends the climb and its own style is not
    // tested.
    for (; slot != 0; slot = USR_State().windows[slot].parent)
        if (!(USR_State().windows[slot].style & WS_VISIBLE))
            return FALSE;
    return TRUE;
}

BOOL IsIconic(HWND hwnd)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    return (w && w->iconic) ? TRUE : FALSE;
}

// ---- geometry -----------------------------------------------------------------------------------

// Applies a new rectangle: resizes the surface and tells the window what changed.
static void _USR_SetRect(HWND hwnd, const RECT& rect, bool repaint)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    if (!w)
        return;
    const RECT old = w->rect;
    // Measured before the new rectangle is stored, because these helpers read the rectangle from
    // the record.
    const int oldWidth = _USR_ClientWidth(*w), oldHeight = _USR_ClientHeight(*w);
    w->rect = rect;
    _USR_SizeSurface(*w);
    const int width = _USR_ClientWidth(*w), height = _USR_ClientHeight(*w);
    const bool moved = old.left != rect.left || old.top != rect.top;
    // Compares client sizes, not outer ones: with side frames of 4 and 4, going from 7 to 5 wide
    // leaves the client width at 0, so the width alone causes no WM_SIZE.
    const bool sized = width != oldWidth || height != oldHeight;
    // Taken before any message runs, since the procedure may destroy or reparent the window and
    // the area it left belongs to this parent.
    const HWND parent = (w->style & WS_CHILD) ? USR_HandleOf(w->parent) : nullptr;
    if (sized)
        SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, LPARAM(MAKELONG(WORD(width), WORD(height))));
    if (moved)
        if (UsrWindow* now = USR_WindowOf(hwnd)) {
            const RECT in = _USR_Insets(*now);
            SendMessageA(hwnd, WM_MOVE, 0, LPARAM(MAKELONG(WORD(now->rect.left + in.left), WORD(now->rect.top + in.top))));
        }
    if (repaint && (moved || sized)) {
        InvalidateRect(hwnd, nullptr, TRUE);
        if (parent)
            InvalidateRect(parent, &old, TRUE);  // the area the child left
    }
}

// Tells the window the rectangle it is about to get; its procedure may change it. False when the
// window did not survive its own procedure.
static bool _USR_PositionChanging(HWND hwnd, HWND after, RECT* rect, UINT* flags)
{
    WINDOWPOS pos{hwnd, after, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, *flags};
    SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    // Looked up after the message, so a part that stays fixed is taken from the rectangle as it is
    // now, even if the procedure moved the window itself.
    UsrWindow* w = USR_WindowOf(hwnd);
    if (!w)
        return false;
    // Turns the position and size back into a rectangle. If (10, 10, 110, 60) is offered, the
    // procedure sees 10, 10, 100, 50; raising cx to 200 gives (10, 10, 210, 60). With SWP_NOMOVE
    // or SWP_NOSIZE set, the current values win over what the record says.
    if (!(pos.flags & SWP_NOMOVE)) {
        rect->left = pos.x;
        rect->top = pos.y;
    } else {
        rect->left = w->rect.left;
        rect->top = w->rect.top;
    }
    const int width = (pos.flags & SWP_NOSIZE) ? w->rect.right - w->rect.left : std::max(0, pos.cx);
    const int height = (pos.flags & SWP_NOSIZE) ? w->rect.bottom - w->rect.top : std::max(0, pos.cy);
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
    *flags = pos.flags;
    return true;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    if (!USR_WindowOf(hwnd) || USR_IsDesktop(hwnd))
        return FALSE;
    // Negative sizes become 0, so the right and bottom edges never lie before the left and top
    // ones.
    RECT rect{x, y, x + std::max(0, width), y + std::max(0, height)};
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW);
    if (!_USR_PositionChanging(hwnd, nullptr, &rect, &flags))
        return FALSE;
    _USR_SetRect(hwnd, rect, repaint != FALSE);
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int width, int height, UINT flags)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    if (!w || USR_IsDesktop(hwnd))
        return FALSE;
    RECT rect = w->rect;
    if (!(flags & SWP_NOMOVE)) {
        // The far edges shift before left and top are overwritten, so the size is kept: (10, 10,
        // 110, 60) moved to x = 50 gets right = 110 + 40 = 150. Written first, left would make the
        // shift 0.
        rect.right += x - rect.left;
        rect.bottom += y - rect.top;
        rect.left = x;
        rect.top = y;
    }
    // Comes after the move, because the new right and bottom edges are counted from the new
    // corner.
    if (!(flags & SWP_NOSIZE)) {
        rect.right = rect.left + std::max(0, width);
        rect.bottom = rect.top + std::max(0, height);
    }
    if (!_USR_PositionChanging(hwnd, after, &rect, &flags))
        return FALSE;
    w = USR_WindowOf(hwnd);
    if (!(flags & SWP_NOZORDER)) {
        // The topmost bit has to be updated before the window is placed, since _USR_Place reads it
        // to decide whether the window goes above or below the topmost ones.
        if (after == HWND_TOPMOST)
            w->exStyle |= WS_EX_TOPMOST;
        else if (after == HWND_NOTOPMOST)
            w->exStyle &= ~WS_EX_TOPMOST;
        _USR_Place(USR_SlotOf(hwnd), after);
    }
    _USR_SetRect(hwnd, rect, !(flags & SWP_NOREDRAW));
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

// The zeros for position and size are ignored because of the two flags; only the Z-order changes.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// Left and top are always 0, so right and bottom are the width and height. The desktop takes its
// size from the metrics table.
BOOL GetClientRect(HWND hwnd, RECT* out)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    if (!w || !out)
        return FALSE;
    if (USR_IsDesktop(hwnd)) {
        *out = {0, 0, USR_State().metrics[SM_CXSCREEN], USR_State().metrics[SM_CYSCREEN]};
        return TRUE;
    }
    *out = {0, 0, _USR_ClientWidth(*w), _USR_ClientHeight(*w)};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* out)
{
    const uint32_t slot = USR_SlotOf(hwnd);
    if (slot == UINT32_MAX || !out)
        return FALSE;
    *out = _USR_ScreenRect(slot);
    return TRUE;
}

// Moves a point by the window's client origin on the screen: from client to screen coordinates,
// or back from screen to client.
static BOOL _USR_ShiftByClientOrigin(HWND hwnd, POINT* point, bool toScreen)
{
    const uint32_t slot = USR_SlotOf(hwnd);
    if (slot == UINT32_MAX || !point)
        return FALSE;
    const POINT origin = _USR_ClientOrigin(slot);
    if (toScreen) {
        point->x += origin.x;
        point->y += origin.y;
    } else {
        point->x -= origin.x;
        point->y -= origin.y;
    }
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) { return _USR_ShiftByClientOrigin(hwnd, point, true); }

BOOL ScreenToClient(HWND hwnd, POINT* point) { return _USR_ShiftByClientOrigin(hwnd, point, false); }

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count)
{
    // Null stands for the screen, whose origin is (0, 0), just like the desktop handle.
    const uint32_t a = from ? USR_SlotOf(from) : 0, b = to ? USR_SlotOf(to) : 0;
    if (a == UINT32_MAX || b == UINT32_MAX || (!points && count))
        return 0;
    const POINT pa = _USR_ClientOrigin(a), pb = _USR_ClientOrigin(b);
    // One shift serves all points. From origin (114, 93) to origin (100, 50) it is (14, 43), so
    // (5, 5) becomes (19, 48). The answer packs the shift with x in the low word and y in the high
    // word, so 0 can mean no shift as well as failure.
    const LONG dx = pa.x - pb.x, dy = pa.y - pb.y;
    for (UINT i = 0; i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return int(MAKELONG(WORD(int16_t(dx)), WORD(int16_t(dy))));
}

// The deepest visible, enabled descendant of slot under a screen point (slot itself when none).
static uint32_t _USR_DeepestAt(uint32_t slot, POINT point)
{
    UsrState& state = USR_State();
    const UsrWindow& w = state.windows[slot];
    const POINT origin = _USR_ClientOrigin(slot);
    const RECT client{origin.x, origin.y, origin.x + _USR_ClientWidth(w), origin.y + _USR_ClientHeight(w)};
    // A point on the window's own frame stays with this window; children are looked at only inside
    // the client area.
    if (!_USR_Inside(client, point))
        return slot;
    // The first child hit from the top of the Z-order decides, and the search goes on only inside
    // it. Hidden and disabled children are passed over, so the point reaches a sibling below or
    // the window itself.
    for (uint32_t child : w.children) {
        const UsrWindow& c = state.windows[child];
        if (!(c.style & WS_VISIBLE) || (c.style & WS_DISABLED))
            continue;
        if (_USR_Inside(_USR_ScreenRect(child), point))
            return _USR_DeepestAt(child, point);
    }
    return slot;
}

HWND WindowFromPoint(POINT point)
{
    UsrState& state = USR_State();
    // Hidden, disabled and minimized top-level windows let the point through to the next one
    // below. Over bare desktop the answer is null, not the desktop's handle.
    for (uint32_t slot : state.windows[0].children) {
        const UsrWindow& w = state.windows[slot];
        if (!(w.style & WS_VISIBLE) || (w.style & WS_DISABLED) || w.iconic)
            continue;
        if (_USR_Inside(_USR_ScreenRect(slot), point))
            return USR_HandleOf(_USR_DeepestAt(slot, point));
    }
    return nullptr;
}

// Tests from the whole window inwards: outside gives HTNOWHERE, the client area is answered next,
// and then come the caption, the menu row and the scroll bars. Whatever remains is border.
LRESULT USR_HitTest(HWND hwnd, POINT screen)
{
    const uint32_t slot = USR_SlotOf(hwnd);
    if (slot == UINT32_MAX || USR_IsDesktop(hwnd))
        return HTNOWHERE;
    const UsrWindow& w = USR_State().windows[slot];
    const RECT outer = _USR_ScreenRect(slot);
    if (!_USR_Inside(outer, screen))
        return HTNOWHERE;
    const POINT origin = _USR_ClientOrigin(slot);
    const RECT client{origin.x, origin.y, origin.x + _USR_ClientWidth(w), origin.y + _USR_ClientHeight(w)};
    if (_USR_Inside(client, screen))
        return HTCLIENT;
    const int* m = USR_State().metrics;
    const RECT frame = _USR_StyleInsets(w.style & ~(WS_CAPTION | WS_VSCROLL | WS_HSCROLL), w.exStyle, false);
    const LONG captionTop = outer.top + frame.top;
    const LONG captionBottom = (w.style & WS_CAPTION) == WS_CAPTION ? captionTop + m[SM_CYCAPTION] : captionTop;
    const LONG left = outer.left + frame.left, right = outer.right - frame.right;
    if (screen.y >= captionTop && screen.y < captionBottom && screen.x >= left && screen.x < right) {
        // The button widths are cut from the two ends of the caption. With a caption from 4 to 200
        // and SM_CXSIZE 18, x from 182 to 199 is the close button and, with WS_SYSMENU, 4 to 21
        // the window menu. The close test comes first and wins when a narrow caption makes them
        // overlap.
        if (screen.x >= right - m[SM_CXSIZE])
            return HTCLOSE;
        if ((w.style & WS_SYSMENU) && screen.x < left + m[SM_CXSIZE])
            return HTSYSMENU;
        return HTCAPTION;
    }
    if (!(w.style & WS_CHILD) && w.menu && screen.y >= captionBottom && screen.y < captionBottom + m[SM_CYMENU])
        return HTMENU;
    // Each bar reaches only as far as the client area beside it, so the corner where the two bars
    // meet matches neither and ends as HTBORDER.
    if ((w.style & WS_VSCROLL) && screen.x >= client.right && screen.x < right && screen.y >= client.top &&
        screen.y < client.bottom)
        return HTVSCROLL;
    if ((w.style & WS_HSCROLL) && screen.y >= client.bottom && screen.x >= client.left && screen.x < client.right)
        return HTHSCROLL;
    return HTBORDER;
}

// The point is in the parent's client coordinates, the same as the children's rectangles, so
// nothing is converted. Unlike WindowFromPoint, it also finds hidden and disabled children and
// does not go below direct children.
HWND ChildWindowFromPoint(HWND parent, POINT point)
{
    const uint32_t slot = USR_SlotOf(parent);
    if (slot == UINT32_MAX)
        return nullptr;
    UsrState& state = USR_State();
    const UsrWindow& w = state.windows[slot];
    if (point.x < 0 || point.y < 0 || point.x >= _USR_ClientWidth(w) || point.y >= _USR_ClientHeight(w))
        return nullptr;
    for (uint32_t child : w.children) {
        const RECT& r = state.windows[child].rect;
        if (_USR_Inside(r, point))
            return USR_HandleOf(child);
    }
    return parent;
}

int GetSystemMetrics(int index)
{
    if (index < 0 || index >= SM_COUNT)
        return 0;
    return USR_State().metrics[index];
}

void USR_SetSystemMetric(int index, int value)
{
    if (index >= 0 && index < SM_COUNT)
        USR_State().metrics[index] = value;
    // The desktop's rectangle repeats the screen size, because the client size helpers read the
    // rectangle and not the metrics; the two must stay equal.
    if (index == SM_CXSCREEN || index == SM_CYSCREEN) {
        UsrState& state = USR_State();
        state.windows[0].rect = {0, 0, state.metrics[SM_CXSCREEN], state.metrics[SM_CYSCREEN]};
    }
}

// ---- properties ---------------------------------------------------------------------------------

BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE value)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    if (!w || !name) return KRN_Fail(_USR_ERROR_INVALID_WINDOW_HANDLE, FALSE);
    w->props[name] = value;
    return TRUE;
}

// Null means no such property, a dead window or a stored null; the caller cannot tell them apart.
HANDLE GetPropA(HWND hwnd, LPCSTR name)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    if (!w || !name)
        return nullptr;
    auto found = w->props.find(name);
    return found == w->props.end() ? nullptr : found->second;
}

HANDLE RemovePropA(HWND hwnd, LPCSTR name)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    if (!w || !name)
        return nullptr;
    auto found = w->props.find(name);
    if (found == w->props.end())
        return nullptr;
    HANDLE value = found->second;
    w->props.erase(found);
    return value;
}

// ---- surfaces and composition (used by the painting code) ---------------------------------------

GDI_Surface* USR_WindowSurface(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    if (USR_IsDesktop(hwnd))
        return GDI_GetScreenSurface();
    UsrWindow* w = USR_WindowOf(hwnd);
    return w ? w->surface.get() : nullptr;
}

// Draws the picture of slot (its surface and its visible children) into out at (x, y), cut to clip.
static void _USR_Compose(uint32_t slot, GDI_Surface& out, int x, int y, RECT clip)
{
    UsrState& state = USR_State();
    const UsrWindow& w = state.windows[slot];
    const GDI_Surface* surface = w.surface.get();
    if (!surface)
        return;
    // The clip is a copy that shrinks at each level, so a child cannot draw outside its parent's
    // client area. The caller's clip must lie within out, as the row copy below does no further
    // check. A child 50 wide at x = 10 in a parent 40 wide is cut to columns 10 to 39.
    const RECT mine{x, y, x + surface->width, y + surface->height};
    clip.left = std::max(clip.left, mine.left);
    clip.top = std::max(clip.top, mine.top);
    clip.right = std::min(clip.right, mine.right);
    clip.bottom = std::min(clip.bottom, mine.bottom);
    // Nothing of this window shows, and its children are cut to the same area, so they can be
    // skipped too.
    if (clip.left >= clip.right || clip.top >= clip.bottom)
        return;
    for (LONG row = clip.top; row < clip.bottom; ++row)
        std::memcpy(&out.pixels[size_t(row) * size_t(out.width) + size_t(clip.left)],
                    &surface->pixels[size_t(row - y) * size_t(surface->width) + size_t(clip.left - x)],
                    size_t(clip.right - clip.left) * sizeof(uint32_t));
    // Children from the bottom of the Z-order up, so the topmost ends on top.
    for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) {
        const UsrWindow& c = state.windows[*it];
        if (!(c.style & WS_VISIBLE))
            continue;
        // The surface holds the client area only, so the child's picture starts behind its frame;
        // the frame itself is not drawn here.
        const RECT in = _USR_Insets(c);
        _USR_Compose(*it, out, x + c.rect.left + in.left, y + c.rect.top + in.top, clip);
    }
}

// Answers 0 on success and 1 for a dead handle, the desktop or a surface that cannot be prepared.
// The previous picture in out is replaced by one of the window's client size.
int USR_ComposeWindow(HWND hwnd, GDI_Surface& out)
{
    const uint32_t slot = USR_SlotOf(hwnd);
    if (slot == UINT32_MAX || slot == 0)
        return 1;
    const GDI_Surface* surface = USR_State().windows[slot].surface.get();
    if (!surface || GDI_InitSurface(out, surface->width, surface->height, surface->kind, 0) != 0)
        return 1;
    _USR_Compose(slot, out, 0, 0, {0, 0, surface->width, surface->height});
    return 0;
}

// One row at a time of a window's composed picture, for the PNG writer.
struct UsrRowComposer {
    uint32_t slot;
    // One buffer reused for all rows, so the pointer handed to the writer holds a given row only
    // until the next one is asked for.
    GDI_Surface row;  // width x 1
};

static const uint32_t* _USR_ComposedRow(void* context, int y)
{
    UsrRowComposer* composer = static_cast<UsrRowComposer*>(context);
    GDI_Surface& row = composer->row;
    std::fill(row.pixels.begin(), row.pixels.end(), 0u);
    // Moving the picture up by y brings row y to row 0 of the buffer: for y = 7 the copy reads
    // source row 0 - (-7) = 7. The clip of height 1 keeps all other rows out.
    _USR_Compose(composer->slot, row, 0, -y, {0, 0, row.width, 1});
    return row.pixels.data();
}

// Direct children are enough, as composition reaches a grandchild only through a visible child.
static bool _USR_HasVisibleChild(const UsrWindow& w)
{
    const UsrState& state = USR_State();
    for (uint32_t child : w.children)
        if (state.windows[child].style & WS_VISIBLE)
            return true;
    return false;
}

// The picture goes to the file row by row: straight from the window's surface when no child
// covers it, else composed one row at a time, so the writing never holds a second picture.
int USR_WriteWindowPng(HWND hwnd, const char* path)
{
    const uint32_t slot = USR_SlotOf(hwnd);
    if (slot == UINT32_MAX || slot == 0)
        return 1;
    const UsrWindow& w = USR_State().windows[slot];
    const GDI_Surface* surface = w.surface.get();
    if (!surface)
        return 1;
    if (!_USR_HasVisibleChild(w))
        return GDI_WritePng(*surface, path);
    UsrRowComposer composer{slot, {}};
    // The row buffer has the window's width and height 1, and lives on this stack frame, so the
    // writer can use it only until the call below returns.
    if (GDI_InitSurface(composer.row, surface->width, 1, surface->kind, 0) != 0)
        return 1;
    return GDI_WritePngRows(surface->width, surface->height, _USR_ComposedRow, &composer, path);
}

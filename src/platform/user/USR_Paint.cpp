// Painting (update areas, WM_PAINT and WM_ERASEBKGND, system colours), scroll bars, the default
// window procedure and the window-surface hook of the raster core.
#include <algorithm>

#include "platform/gdi/GDI_Gdi.h"
#include "platform/user/USR_Input.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Presenter.h"
#include "platform/user/USR_State.h"
#include "platform/user/USR_Window.h"

// Keeps for each window one bounding box of what needs repainting, with flags for a pending paint
// and a pending erase, and turns these into WM_PAINT and WM_ERASEBKGND. InvalidateRect grows the
// box, ValidateRect can empty it, and BeginPaint hands it to the painter and clears it, so each
// BeginPaint needs its EndPaint to give the DC back. Scroll bar values live in the same window
// records. DefWindowProcA ties the parts together for messages a window does not handle. Sending a
// message can change the window table, so a record must be looked up again before it is used after
// a send.
static bool _USR_Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// The smallest box around both. An empty side is skipped, as its zeros would stretch the box to
// the origin: {10,10,20,20} with {30,5,40,15} gives {10,5,40,20}.
static RECT _USR_Union(const RECT& a, const RECT& b)
{
    if (_USR_Empty(a))
        return b;
    if (_USR_Empty(b))
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Rectangles that do not meet give all zeros instead of a box with crossed edges.
static RECT _USR_Intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (_USR_Empty(r))
        r = {0, 0, 0, 0};
    return r;
}

// ---- update areas -------------------------------------------------------------------------------

static void _USR_Invalidate(HWND hwnd, const RECT* rect, BOOL erase)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    if (!w || USR_IsDesktop(hwnd))
        return;
    RECT client{};
    GetClientRect(hwnd, &client);
    // Parts outside the client area are dropped, and an area with nothing left marks no paint at
    // all.
    const RECT area = rect ? _USR_Intersect(*rect, client) : client;
    if (_USR_Empty(area))
        return;
    w->update = _USR_Union(w->update, area);
    w->updatePending = true;
    // The flag is only ever raised here: a later call without erase does not cancel an erase
    // already asked for.
    if (erase)
        w->erasePending = true;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    // For the whole screen the caller's rectangle and erase choice are not used; each window is
    // marked in full, with erase.
    if (!hwnd || USR_IsDesktop(hwnd)) {
        // The whole screen: every window, as the desktop holds them all.
        UsrState& state = USR_State();
        // Slot 0 is the desktop, which has no update area of its own.
        for (uint32_t slot = 1; slot < state.windows.size(); ++slot)
            if (state.windows[slot].alive)
                _USR_Invalidate(USR_HandleOf(slot), nullptr, TRUE);
        return TRUE;
    }
    if (!USR_WindowOf(hwnd))
        return FALSE;
    _USR_Invalidate(hwnd, rect, erase);
    return TRUE;
}

// A null rectangle validates everything. With an update box of {0,0,100,50}, validating
// {0,0,100,40} changes nothing and {0,0,120,60} empties it.
BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    if (!w)
        return FALSE;
    // The update area is kept as one box: a rectangle that covers it empties it, a smaller one
    // leaves it (painting a little more than needed is harmless, missing a part is not).
    if (!rect || (rect->left <= w->update.left && rect->top <= w->update.top && rect->right >= w->update.right &&
                  rect->bottom >= w->update.bottom)) {
        w->update = {0, 0, 0, 0};
        w->updatePending = false;
        w->erasePending = false;
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* out, BOOL erase)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    if (!w)
        return FALSE;
    if (out)
        *out = w->updatePending ? w->update : RECT{0, 0, 0, 0};
    if (erase && w->updatePending && w->erasePending) {
        HDC hdc = GetDC(hwnd);
        const bool erased = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) != 0;
        ReleaseDC(hwnd, hdc);
        // The procedure may have made or destroyed windows: the record is looked up again
        // before it is written, as the window table may have moved.
        w = USR_WindowOf(hwnd);
        // When the procedure answers 0 the erase stays pending, so BeginPaint asks for it again.
        if (w)
            w->erasePending = !erased;
    }
    return (w && w->updatePending) ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    if (!w)
        return FALSE;
    // The message goes straight to the procedure, past the queue, so the window is painted before
    // this returns. A hidden window keeps its update area for later.
    if (w->updatePending && IsWindowVisible(hwnd))
        SendMessageA(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    if (!w || !paint || USR_IsDesktop(hwnd))
        return nullptr;
    *paint = PAINTSTRUCT{};
    HDC hdc = GetDC(hwnd);
    if (!hdc)
        return nullptr;
    paint->hdc = hdc;
    paint->rcPaint = w->updatePending ? w->update : RECT{0, 0, 0, 0};
    // Saved before the flags are cleared, because the erase is sent only after the clip is set.
    const bool erase = w->updatePending && w->erasePending;
    // Cleared before WM_ERASEBKGND is sent: an invalidation made by that procedure then starts a
    // new update area instead of being wiped out here.
    w->update = {0, 0, 0, 0};
    w->updatePending = false;
    w->erasePending = false;
    // Drawing is limited to the update box. With no paint pending the box is empty, so nothing
    // drawn through this DC shows.
    IntersectClipRect(hdc, paint->rcPaint.left, paint->rcPaint.top, paint->rcPaint.right, paint->rcPaint.bottom);
    if (erase)
        paint->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    return hdc;
}

// Only gives back the DC; the update area was already emptied by BeginPaint.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint)
{
    if (!paint || !paint->hdc)
        return FALSE;
    ReleaseDC(hwnd, paint->hdc);
    return TRUE;
}

// ---- system colours -----------------------------------------------------------------------------

static const COLORREF _USR_SysColours[] = {
    RGB(192, 192, 192), RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 128, 128), RGB(192, 192, 192),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(192, 192, 192), RGB(192, 192, 192), RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255),
    RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(192, 192, 192),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(192, 192, 192), RGB(0, 0, 0),       RGB(255, 255, 225),
};
static const int _USR_SysColourCount = int(sizeof _USR_SysColours / sizeof _USR_SysColours[0]);

DWORD GetSysColor(int index)
{
    // An index out of range answers 0, which is also black, so callers cannot tell the two apart.
    return (index >= 0 && index < _USR_SysColourCount) ? _USR_SysColours[index] : 0;
}

HBRUSH GetSysColorBrush(int index)
{
    if (index < 0 || index >= _USR_SysColourCount)
        return nullptr;
    HBRUSH& brush = USR_State().sysBrushes[index];
    // One brush per colour is kept in the state and shared by all callers. It is made on first
    // use, and again if its handle no longer names a brush.
    if (!brush || GetObjectType(brush) != OBJ_BRUSH)
        brush = CreateSolidBrush(_USR_SysColours[index]);
    return brush;
}

// The brush of a class: a handle, or a system colour given as COLOR_ index + 1.
static HBRUSH _USR_ClassBrush(HBRUSH brush)
{
    const uintptr_t value = reinterpret_cast<uintptr_t>(brush);
    // Small values are colour numbers, not handles: 6 means index 5, which is white. 0 stays a
    // null brush.
    if (value > 0 && value <= uintptr_t(_USR_SysColourCount))
        return GetSysColorBrush(int(value) - 1);
    return brush;
}

// ---- scroll bars --------------------------------------------------------------------------------

static UsrScrollBar* _USR_Bar(HWND hwnd, int bar)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    // SB_BOTH is refused too, as the answer is one bar and bar is used as the array index.
    if (!w || (bar != SB_HORZ && bar != SB_VERT))
        return nullptr;
    return &w->scroll[bar];
}

int SetScrollPos(HWND hwnd, int bar, int position, BOOL redraw)
{
    (void)redraw;
    UsrScrollBar* b = _USR_Bar(hwnd, bar);
    if (!b)
        return 0;
    const int old = b->position;
    // The range may be given with its ends swapped, so they are sorted first; std::clamp needs the
    // lower bound first.
    b->position = std::clamp(position, std::min(b->minimum, b->maximum), std::max(b->minimum, b->maximum));
    return old;
}

int GetScrollPos(HWND hwnd, int bar)
{
    UsrScrollBar* b = _USR_Bar(hwnd, bar);
    return b ? b->position : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minimum, int maximum, BOOL redraw)
{
    (void)redraw;
    UsrScrollBar* b = _USR_Bar(hwnd, bar);
    if (!b)
        return FALSE;
    b->minimum = minimum;
    b->maximum = maximum;
    // A narrower range pulls the position in: 80 in 0..100 becomes 50 when the range is set to
    // 0..50.
    b->position = std::clamp(b->position, std::min(minimum, maximum), std::max(minimum, maximum));
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    if (!w || USR_IsDesktop(hwnd))
        return FALSE;
    DWORD bits = 0;
    if (bar == SB_HORZ || bar == SB_BOTH)
        bits |= WS_HSCROLL;
    if (bar == SB_VERT || bar == SB_BOTH)
        bits |= WS_VSCROLL;
    if (!bits)
        return FALSE;
    const DWORD style = show ? (w->style | bits) : (w->style & ~bits);
    // Asking for the state the bar already has sends nothing and repaints nothing.
    if (style != w->style) {
        // A bar takes its room from the client area: the window hears of its new client size.
        SetWindowLongPtrA(hwnd, GWL_STYLE, LONG_PTR(style));
        RECT client{};
        GetClientRect(hwnd, &client);
        SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, LPARAM(MAKELONG(WORD(client.right), WORD(client.bottom))));
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    if (!w)
        return FALSE;
    // Any other value of arrows disables the whole bar; single arrows are not tracked.
    const bool enable = arrows == ESB_ENABLE_BOTH;
    if (bar == UINT(SB_HORZ) || bar == UINT(SB_BOTH))
        w->scroll[SB_HORZ].enabled = enable;
    if (bar == UINT(SB_VERT) || bar == UINT(SB_BOTH))
        w->scroll[SB_VERT].enabled = enable;
    return TRUE;
}

BOOL USR_ScrollBarEnabled(HWND hwnd, int bar)
{
    UsrScrollBar* b = _USR_Bar(hwnd, bar);
    return (b && b->enabled) ? TRUE : FALSE;
}

// ---- the default procedure ----------------------------------------------------------------------

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    UsrWindow* w = USR_WindowOf(hwnd);
    if (!w || USR_IsDesktop(hwnd))
        return 0;
    switch (message) {
    // Creation goes on only if this message is answered with TRUE.
    case WM_NCCREATE:
        return TRUE;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        return USR_DefaultText(hwnd, message, wParam, lParam);
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint empties the update area even though nothing is drawn. Without it WM_PAINT
        // would come back for ever.
        if (BeginPaint(hwnd, &paint))
            EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = _USR_ClassBrush(USR_State().classes[size_t(w->classIndex)].info.hbrBackground);
        // A class without a brush answers 0, so the background still counts as not erased.
        if (!brush)
            return 0;
        RECT client{};
        GetClientRect(hwnd, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        return 1;
    }
    case WM_SETCURSOR: {
        if (LOWORD(uintptr_t(lParam)) != HTCLIENT)
            return FALSE;
        // A child lets its parent decide first, as the system does.
        if ((w->style & WS_CHILD) && SendMessageA(USR_HandleOf(w->parent), WM_SETCURSOR, wParam, lParam))
            return TRUE;
        // The parent's procedure may have destroyed this window, so the record is fetched again.
        w = USR_WindowOf(hwnd);
        if (!w)
            return FALSE;
        HCURSOR cursor = USR_State().classes[size_t(w->classIndex)].info.hCursor;
        if (!cursor)
            return FALSE;
        SetCursor(cursor);
        return TRUE;
    }
    case WM_NCHITTEST:
        // The words are read as signed, so points left of or above the screen origin keep their
        // sign: 0xFFFB is -5.
        return USR_HitTest(hwnd, POINT{int16_t(LOWORD(uintptr_t(lParam))), int16_t(HIWORD(uintptr_t(lParam)))});
    case WM_NCLBUTTONUP:
        // Closing goes in steps, WM_SYSCOMMAND, then WM_CLOSE, then DestroyWindow. Each step is
        // sent to the window, so its own procedure can stop it.
        if (wParam == WPARAM(HTCLOSE))
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are reserved for the system and must be masked off
        // before comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_MOUSEACTIVATE:
        return 1;
    default:
        return 0;
    }
}

// ---- the raster core's look-up of window surfaces ------------------------------------------------

static GDI_Surface* _USR_SurfaceHook(HWND hwnd) { return USR_WindowSurface(hwnd); }

// Installs the look-up once the state exists (called by the state's initialisation).
void USR_InstallSurfaceHook()
{
    // Through these hooks the raster core finds a window's surface and has drawing presented.
    GDI_SetWindowSurfaceHook(&_USR_SurfaceHook);
    GDI_SetFlushHook(&USR_PresenterPresent);
}


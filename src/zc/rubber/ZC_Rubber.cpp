/*
 * Draws inverting rubber-band figures for a running prompt and manages the device context they are
 * drawn in. A window's prompt first gets its holder from ZC_GiveLocatorHolder; ZC_LocatorBegin
 * then takes the context and sets its drawing mode, and until that has happened the figure
 * functions answer 0. Each figure goes through a _ZC_RubberScope, so pen and brush are selected
 * for that one call only. ZC_LocatorEnd closes a prompt but keeps the context, which
 * ZC_LocatorReleaseDC gives back together with the holder. Other modules reach these functions
 * through the hook table that ZC_FillRubberHooks fills.
 */
#include "zc/rubber/ZC_Rubber.h"

#include <new>
#include <vector>

#include "did/didw/DIDW_Driver.h"
#include "platform/user/USR_Input.h"
#include "platform/user/USR_Window.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/prompt/ZC_Prompt.h"
#include "zc/snap/ZC_Snap.h"
#include "zc/window/ZC_Window.h"
#include "zc/windowhooks/ZC_WindowHooks.h"

namespace {

// The hook functions receive the prompt as void*, so the pointer must really be a PromptState. A
// null prompt and a prompt without a holder both give null, which leaves callers one case to test.
LocatorHolder* _ZC_HolderOf(void* prompt) {
    return prompt ? static_cast<PromptState*>(prompt)->locator : nullptr;
}

// Selects the rubber pen and the hollow brush into the holder's context for one figure and puts
// the previous ones back afterwards.
class _ZC_RubberScope {
public:
    explicit _ZC_RubberScope(void* prompt) : holder_(_ZC_HolderOf(prompt)) {
        // Leaving early keeps pen_ null, and both dc() and the destructor read that as "nothing
        // was selected".
        if (!holder_ || !holder_->dc) return;
        pen_ = ZC_NewRubberPen();
        previousPen_ = SelectObject(holder_->dc, pen_);
        previousBrush_ = SelectObject(holder_->dc, GetStockObject(HOLLOW_BRUSH));
    }
    ~_ZC_RubberScope() {
        if (!pen_) return;
        // The old objects go back first because GDI does not delete a pen that is still selected
        // into a context. The hollow brush is a stock object and needs no deletion.
        SelectObject(holder_->dc, previousBrush_);
        SelectObject(holder_->dc, previousPen_);
        DeleteObject(pen_);
    }
    _ZC_RubberScope(const _ZC_RubberScope&) = delete;
    _ZC_RubberScope& operator=(const _ZC_RubberScope&) = delete;
    HDC dc() const { return pen_ ? holder_->dc : nullptr; }
    const LocatorHolder* holder() const { return holder_; }

private:
    LocatorHolder* holder_ = nullptr;
    HPEN pen_ = nullptr;
    HGDIOBJ previousPen_ = nullptr;
    HGDIOBJ previousBrush_ = nullptr;
};

void _ZC_Line(HDC dc, int x1, int y1, int x2, int y2) {
    // LineTo leaves out its end point: a line from (3, 5) to (7, 5) covers x = 3 to 6.
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

}  // namespace

WindowState* ZC_StateOfCanvas(HWND canvas) {
    auto* window = static_cast<ZI_Window*>(FindToolkitObjectForHwnd(canvas, ZI_TYPE_WINDOW));
    return window ? ZC_GetWindowState(window) : nullptr;
}

LocatorHolder* NewLocatorHolder(ZI_Window* window) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state || !state->windowData || !state->windowData->canvas) return nullptr;
    // The nothrow form turns a failed allocation into the same null answer as a missing canvas.
    // The caller owns the holder.
    auto* holder = new (std::nothrow) LocatorHolder();
    if (holder) holder->canvas = state->windowData->canvas;
    return holder;
}

int ZC_GiveLocatorHolder(ZI_Window* window) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state) return 0;
    // An existing holder is kept, since replacing it would lose the device context it may already
    // hold.
    if (!state->prompt.locator) state->prompt.locator = NewLocatorHolder(window);
    if (!state->prompt.locator) return 0;
    // The holder and the context it keeps between prompts live until the window's records go.
    WindowStateReleasers* releasers = ZC_GetWindowStateReleasers();
    // The releaser is installed once, not per window, and one that is already there stays. The
    // lambda only adapts the parameter type and drops the result.
    if (!releasers->endLocator) releasers->endLocator = [](PromptState* prompt) { ZC_LocatorReleaseDC(prompt); };
    return 1;
}

HPEN ZC_NewRubberPen() {
    LOGBRUSH brush{};
    brush.lbStyle = BS_HOLLOW;
    brush.lbColor = 0;
    HPEN pen = ExtCreatePen(ZC_RUBBER_PEN_STYLE, 0, &brush, 0, nullptr);
    // Width 0 gives a line one pixel wide, which CreatePen needs to draw dashes at all. The colour
    // has no effect under R2_NOT, which inverts what is on the canvas.
    return pen ? pen : CreatePen(static_cast<int>(PS_DASH), 0, 0);
}

int ZC_RubberRectangle(void* prompt, int x1, int y1, int x2, int y2) {
    _ZC_RubberScope scope(prompt);
    if (!scope.dc()) return 0;
    // Rectangle leaves out the right and bottom edges: corners (10, 10) and (20, 20) give an
    // outline from 10 to 19. The hollow brush keeps the inside untouched.
    Rectangle(scope.dc(), x1, y1, x2, y2);
    return 1;
}

int ZC_RubberArc(void* prompt, int cx, int cy, int radius) {
    _ZC_RubberScope scope(prompt);
    if (!scope.dc()) return 0;
    // Equal start and end points make Arc draw the whole ellipse. Centre (50, 40) with radius 10
    // gives the box (40, 30) to (60, 50), with both ends at (40, 40).
    Arc(scope.dc(), cx - radius, cy - radius, cx + radius, cy + radius, cx - radius, cy, cx - radius, cy);
    return 1;
}

int ZC_RubberCrosshair(void* prompt, int x, int y) {
    _ZC_RubberScope scope(prompt);
    if (!scope.dc()) return 0;
    const LocatorHolder* holder = scope.holder();
    const auto* record = static_cast<PromptState*>(prompt);
    // The far ends come from locatorMaximum, which ZC_LocatorInit sets, while the near ends are
    // the holder's x and y. Changing the rectangle through ZC_SetLocatorRect therefore moves only
    // the left and top ends.
    const int right = static_cast<int>(record->locatorMaximum.x);
    const int bottom = static_cast<int>(record->locatorMaximum.y);
    _ZC_Line(scope.dc(), x, holder->y, x, bottom);
    _ZC_Line(scope.dc(), holder->x, y, right, y);
    return 1;
}

int ZC_RubberEllipse(void* prompt, int x, int y, int width, int height) {
    _ZC_RubberScope scope(prompt);
    if (!scope.dc()) return 0;
    Ellipse(scope.dc(), x, y, x + width, y + height);
    return 1;
}

int ZC_RubberLine(void* prompt, int x1, int y1, int x2, int y2) {
    _ZC_RubberScope scope(prompt);
    if (!scope.dc()) return 0;
    _ZC_Line(scope.dc(), x1, y1, x2, y2);
    return 1;
}

int ZC_RubberPolyline(void* prompt, const int16_t* points, int count) {
    _ZC_RubberScope scope(prompt);
    if (!scope.dc() || !points || count < 1) return 0;
    std::vector<POINT> absolute(static_cast<size_t>(count));
    // The running sums turn differences into positions: 10,20, 5,0, 0,-5 becomes (10, 20), (15,
    // 20), (15, 15). LONG totals may pass the 16-bit range of the single values.
    LONG x = 0, y = 0;
    for (int i = 0; i < count; ++i) {
        x += points[2 * i];
        y += points[2 * i + 1];
        absolute[static_cast<size_t>(i)] = POINT{x, y};
    }
    Polyline(scope.dc(), absolute.data(), count);
    return 1;
}

int ZC_GetLocatorRect(void* prompt, DidPair* origin, DidPair* size) {
    const LocatorHolder* holder = _ZC_HolderOf(prompt);
    if (!holder) return 0;
    if (origin) *origin = DidPair{static_cast<float>(holder->x), static_cast<float>(holder->y)};
    if (size) *size = DidPair{static_cast<float>(holder->width), static_cast<float>(holder->height)};
    return 1;
}

int ZC_SetLocatorRect(void* prompt, const DidPair* origin, const DidPair* size) {
    LocatorHolder* holder = _ZC_HolderOf(prompt);
    if (!holder) return 0;
    // Either pointer may be null, which leaves that half of the rectangle as it was. The casts cut
    // towards zero, so 12.9 becomes 12.
    if (origin) {
        holder->x = static_cast<int32_t>(origin->x);
        holder->y = static_cast<int32_t>(origin->y);
    }
    if (size) {
        holder->width = static_cast<int32_t>(size->x);
        holder->height = static_cast<int32_t>(size->y);
    }
    return 1;
}

int ZC_LocatorInit(void* prompt) {
    LocatorHolder* holder = _ZC_HolderOf(prompt);
    if (!holder) return 0;
    RECT client{};
    // The plain GetClientRect is asked only when the hook answers 0; if both fail, the old values
    // stay.
    if (!WSHook_GetClientRect(holder->canvas, &client) && !GetClientRect(holder->canvas, &client)) return 0;
    auto* record = static_cast<PromptState*>(prompt);
    // The maximum is the last pixel inside, not the size: a client area of 640 by 480 gives (639,
    // 479) here but width 640 and height 480 below.
    record->locatorMaximum = DidPair{static_cast<float>(client.right - 1), static_cast<float>(client.bottom - 1)};
    holder->width = client.right - client.left;
    holder->height = client.bottom - client.top;
    return 1;
}

int ZC_LocatorBegin(void* prompt) {
    LocatorHolder* holder = _ZC_HolderOf(prompt);
    if (!holder || !holder->canvas) return 0;
    // This setup runs only when the context is first taken; later prompts find it in the holder
    // with its mode still set.
    if (!holder->dc) {
        holder->dc = GetDC(holder->canvas);
        if (!holder->dc) return 0;
        SetMapMode(holder->dc, MM_ANISOTROPIC);
        SetROP2(holder->dc, R2_NOT);
        SetFocus(holder->canvas);
    }
    ZC_SetInteractionActive(holder->canvas, 1);
    // Measuring again at every start picks up a canvas that was resized between prompts.
    ZC_LocatorInit(prompt);
    auto* record = static_cast<PromptState*>(prompt);
    POINT pointer{};
    RECT client{};
    GetClientRect(holder->canvas, &client);
    // (-1, -1) remains when the pointer is outside the canvas or its position can't be read. Right
    // and bottom are exclusive: in a width of 640, x = 639 counts as inside and 640 does not.
    record->firstDevice = DidPair{-1.0f, -1.0f};
    if (GetCursorPos(&pointer) && ScreenToClient(holder->canvas, &pointer) && pointer.x >= client.left &&
        pointer.x < client.right && pointer.y >= client.top && pointer.y < client.bottom)
        record->firstDevice = DidPair{static_cast<float>(pointer.x), static_cast<float>(pointer.y)};
    WindowSystemHooks* hooks = ZC_GetWindowSystemHooks();
    if (record->readout == 1 && hooks->Answer11) hooks->Answer11(holder->canvas);
    return 1;
}

int ZC_LocatorEnd(void* prompt) {
    LocatorHolder* holder = _ZC_HolderOf(prompt);
    if (!holder) return 0;
    WindowSystemHooks* hooks = ZC_GetWindowSystemHooks();
    if (hooks->Answer11) hooks->Answer11(holder->canvas);
    // A null rectangle lifts any confinement of the pointer, so it can leave the canvas again.
    ClipCursor(nullptr);
    // A prompt that was finished, aborted or cancelled gives its tool up; one that took its
    // points leaves the tool pressed for the next object.
    const int exitCode = static_cast<PromptState*>(prompt)->exitCode;
    if (exitCode == ZC_PROMPT_FINISHED || exitCode == ZC_PROMPT_ABORTED || exitCode == ZC_PROMPT_CANCELLED)
        ZC_PressToolButton(holder->canvas, 0);
    ZC_SetInteractionActive(holder->canvas, 0);
    return 1;
}

int ZC_LocatorReleaseDC(void* prompt) {
    LocatorHolder* holder = _ZC_HolderOf(prompt);
    if (!holder) return 0;
    // The context must go back while the holder still names its canvas. Clearing the prompt's
    // pointer afterwards makes a second call answer 0 instead of freeing the holder twice.
    if (holder->canvas && holder->dc) ReleaseDC(holder->canvas, holder->dc);
    delete holder;
    static_cast<PromptState*>(prompt)->locator = nullptr;
    return 1;
}

int ZC_SetInteractionActive(HWND canvas, int flag) {
    WindowState* state = ZC_StateOfCanvas(canvas);
    if (!state || !state->windowData) return 0;
    state->windowData->rubberBandActive = flag;
    return 1;
}

int ZC_DrawGridCrosses(LocatorHolder* holder, float firstX, float firstY, float lastX, float lastY, float stepX,
                       float stepY) {
    // A step of zero or less would never lead from the first grid point to the last.
    if (!holder || !holder->canvas || stepX <= 0.0f || stepY <= 0.0f) return 0;
    auto* window = static_cast<ZI_Window*>(FindToolkitObjectForHwnd(GetParent(holder->canvas), ZI_TYPE_WINDOW));
    WindowState* state = window ? ZC_GetWindowState(window) : nullptr;
    // Black stays in use when the window has no state or no grid colour.
    COLORREF colour = 0;
    ColorEntry* entry = nullptr;
    if (state && ZI_GetGridColor(window, &entry) == ZI_OK && entry) DIDW_ColorRef(state->device, entry, &colour);
    // The holder's context inverts and would ignore the pen's colour, and it may not have been
    // taken yet, so the crosses use a separate one.
    HDC dc = GetDC(holder->canvas);
    if (!dc) return 0;
    HPEN pen = CreatePen(static_cast<int>(PS_SOLID), 0, colour);
    HGDIOBJ previousPen = SelectObject(dc, pen);
    HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    ZC_ForEachGridCross(firstX, firstY, lastX, lastY, stepX, stepY, [dc](int px, int py) {
        _ZC_Line(dc, px, py - 2, px, py + 2);
        _ZC_Line(dc, px - 2, py, px + 2, py);
    });
    SelectObject(dc, previousBrush);
    SelectObject(dc, previousPen);
    DeleteObject(pen);
    ReleaseDC(holder->canvas, dc);
    return 1;
}

void ZC_FillRubberHooks() {
    // Only the table is written, so no window or prompt has to exist yet.
    AppHooks* h = ZC_GetAppHooks();
    h->RubberRectangle = ZC_RubberRectangle;
    h->RubberArc = ZC_RubberArc;
    h->RubberCrosshair = ZC_RubberCrosshair;
    h->RubberEllipse = ZC_RubberEllipse;
    h->RubberLine = ZC_RubberLine;
    h->RubberPolyline = ZC_RubberPolyline;
    h->GetLocatorRect = ZC_GetLocatorRect;
    h->SetLocatorRect = ZC_SetLocatorRect;
    h->LocatorInit = ZC_LocatorInit;
    h->LocatorBegin = ZC_LocatorBegin;
    h->LocatorEnd = ZC_LocatorEnd;
    h->LocatorReleaseDC = ZC_LocatorReleaseDC;
}

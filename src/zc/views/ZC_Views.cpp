// Views, zoom and redisplay requests of a runtime window.
#include "zc/views/ZC_Views.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "toolkit/ZI_Pick.h"
#include "toolkit/ZI_Select.h"
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/ZI_Transform.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/menus/ZC_MenuSensitivity.h"
#include "zc/select/ZC_Select.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

namespace {

// Scales and moves the view of a runtime window and asks for the redrawing that follows. The zoom
// functions work out a width and a centre in world units and pass them to ZC_SetViewWidth and
// ZC_SetViewCenter, which write the toolkit's properties and record the visible world rectangle in
// the window's state. The width goes first, because limits may change it and the applied value
// comes back through the pointer. Those two do not invalidate the window; the zoom functions do so
// at the end, and other callers must see to it. The remaining functions pass redraw, cursor, ruler
// and scroll-bar requests to the application hooks.
constexpr uint32_t kViewMask = ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE;

// A copy of the view in world units, which stays valid after the toolkit's record is freed.
struct ViewValues {
    float width = 0.0f, cx = 0.0f, cy = 0.0f;
};

bool _ZC_ReadView(ZI_Window* window, ViewValues* view) {
    ZI_WindowProperties* properties = nullptr;
    if (ZI_GetWindowProperties(window, &properties, kViewMask) != ZI_OK || !properties) return false;
    view->width = properties->viewWidth;
    view->cx = properties->viewCentreX;
    view->cy = properties->viewCentreY;
    // The values are copied out first, and the record is freed with the same mask it was fetched
    // with.
    ZI_FreeWindowProperties(properties, kViewMask);
    return true;
}

// Stands as the common precondition of the view functions: a window without a state record is
// refused before any property is written.
bool _ZC_HasView(ZI_Window* window) { return ZC_GetWindowState(window) != nullptr; }

// The locator insets of the window's running prompt (hook 68); none without a prompt area.
DidPair _ZC_LocatorInsets(ZI_Window* window) {
    // Only the minimum corner is used: its x is the strip taken at the left of the canvas and its
    // y the strip at the top, both in device pixels.
    DidPair minimum, maximum;
    WindowState* state = ZC_GetWindowState(window);
    if (state && AppHook_GetLocatorRect(&state->prompt, &minimum, &maximum)) return minimum;
    return DidPair{};
}

// Rulers follow the view, so they are brought up to date together with the request to redraw.
void _ZC_InvalidateAll(ZI_Window* window) {
    ZC_InvalidateArea(window, 1, nullptr, nullptr);
    ZC_UpdateRulers(window);
}

}  // namespace

int ZC_SetViewWidth(ZI_Window* window, float* width) {
    if (!width || !_ZC_HasView(window)) return 0;
    DidPair minimum, maximum;
    if (ZI_GetWindowExtent(window, &minimum, &maximum) != ZI_OK) return 0;
    // The lower limit is a fraction of the drawing's own width, so it shrinks and grows with the
    // drawing.
    const float smallest = std::fabs(maximum.x - minimum.x) * ZC_VIEW_MIN_FRACTION;
    // The upper limit is applied last and wins over the lower one. A width that is not a number
    // passes through both and is refused by the next test.
    float applied = std::min(std::max(*width, smallest), ZC_VIEW_MAX_WIDTH);
    // A drawing without width (a point, or a zoom to an empty box on it) gives no lower limit:
    // a view of no width has no transform, so the view stays as it was.
    if (!(applied > 0.0f) || !std::isfinite(applied)) return 0;
    ZI_WindowProperties properties{};
    properties.viewWidth = applied;
    if (ZI_PutWindowProperties(window, &properties, ZI_WIN_PROP_VIEW_WIDTH) != ZI_OK) return 0;
    // An image shown beyond one image pixel per device pixel shows nothing more of it: the view
    // widens until it shows one, but never beyond the whole drawing, so that a drawing whose image
    // is small is not shown smaller than it fits.
    float factor = 1.0f;
    // The factor is asked for only after the width is in place, since it depends on the view now
    // shown. With an applied width of 100 and a factor of 0.25 the view widens to 400, or to the
    // drawing's width with its margin if that is less.
    if (ZI_GetImageZoomFactor(window, 0, 0, &factor) == ZI_OK && factor > 0.0f && factor < 1.0f) {
        // Taking the larger of the two keeps this step from ever narrowing a view that already
        // exceeds the drawing.
        const float whole = std::max(applied, std::fabs(maximum.x - minimum.x) * ZC_ZOOM_BOX_MARGIN);
        applied = std::min(applied / factor, whole);
        properties.viewWidth = applied;
        ZI_PutWindowProperties(window, &properties, ZI_WIN_PROP_VIEW_WIDTH);
    }
    *width = applied;
    ZC_UpdateMenuSensitivity(window);
    ZC_UpdateScrollBars(window, 1, 1);
    // Stored after the last change of width, as the rectangle is computed from the toolkit's
    // current transform.
    ZC_StoreWorldRect(window);
    return 1;
}

int ZC_SetViewCenter(ZI_Window* window, const float* x, const float* y) {
    ViewValues view;
    if (!_ZC_HasView(window) || !_ZC_ReadView(window, &view)) return 0;
    ZI_WindowProperties properties{};
    // A null coordinate keeps the present one, so a caller can move the view along one axis only.
    properties.viewCentreX = x ? *x : view.cx;
    properties.viewCentreY = y ? *y : view.cy;
    ZI_PutWindowProperties(window, &properties, ZI_WIN_PROP_VIEW_CENTRE);
    ZC_StoreWorldRect(window);
    // The answer is 0 whether or not the view moved, so it tells a caller nothing.
    return 0;
}

int ZC_SetDisplay(ZI_Window* window, float* width, const float* x, const float* y) {
    if (!_ZC_HasView(window)) return 0;
    // Width before centre, so that the world rectangle stored last belongs to both. The caller's
    // width is overwritten with the one applied.
    if (width) ZC_SetViewWidth(window, width);
    if (x || y) ZC_SetViewCenter(window, x, y);
    // The running prompt's last point keeps its world place; its device point follows the view.
    WindowState* state = ZC_GetWindowState(window);
    DidPair device;
    if (state && ZI_WorldToDevicePoint(window, &device, state->prompt.lastWorld) == ZI_OK) state->prompt.lastDevice = device;
    return 0;
}

// Joins the part of the world seen in the canvas with the extent of the drawing, so the result
// covers the whole drawing even when the view shows a corner of it. When the extent cannot be had,
// the visible part alone is returned.
int ZC_GetVisibleExtent(ZI_Window* window, DidPair* minimum, DidPair* maximum) {
    if (!minimum || !maximum) return 0;
    int32_t width = 0, height = 0;
    ZC_GetWindowPixelSize(window, &width, &height);
    DidPair a, b;
    // Device y grows downwards: (0, height) is the lower left corner and (width, 0) the upper
    // right one.
    ZI_DeviceToWorldPoint(window, &a, DidPair{0.0f, static_cast<float>(height)});
    ZI_DeviceToWorldPoint(window, &b, DidPair{static_cast<float>(width), 0.0f});
    *minimum = DidPair{std::min(a.x, b.x), std::min(a.y, b.y)};
    *maximum = DidPair{std::max(a.x, b.x), std::max(a.y, b.y)};
    DidPair extentMin, extentMax;
    if (ZI_GetWindowExtent(window, &extentMin, &extentMax) == ZI_OK) {
        minimum->x = std::min(minimum->x, extentMin.x);
        minimum->y = std::min(minimum->y, extentMin.y);
        maximum->x = std::max(maximum->x, extentMax.x);
        maximum->y = std::max(maximum->y, extentMax.y);
    }
    return 1;
}

int ZC_GetVisibleExtentMargin(ZI_Window* window, DidPair* minimum, DidPair* maximum) {
    if (!ZC_GetVisibleExtent(window, minimum, maximum)) return 0;
    // One hundredth of the longer side goes on all four sides: an extent of 200 by 50 gets a
    // margin of 2 and becomes 204 by 54.
    const float margin = std::max(maximum->x - minimum->x, maximum->y - minimum->y) * 0.01f;
    minimum->x -= margin;
    minimum->y -= margin;
    maximum->x += margin;
    maximum->y += margin;
    return 1;
}

// Finds the width and centre that show a box whole in the area the insets leave free. Without
// insets, on a canvas of 800 by 600, a box of 100 by 150 is limited by its height, because 100/800
// is less than 150/600; the width becomes 150 * 800 / 600 = 200.
int ZC_ComputeZoomBox(ZI_Window* window, float x1, float y1, float x2, float y2, float* width, float* cx, float* cy) {
    if (!width || !cx || !cy) return 0;
    int32_t w = 0, h = 0;
    ZC_GetWindowPixelSize(window, &w, &h);
    const DidPair insets = _ZC_LocatorInsets(window);
    const float l = insets.x, t = insets.y;
    const float W = static_cast<float>(w), H = static_cast<float>(h);
    const float innerW = W - l, innerH = H - t;
    const float dx = std::fabs(x1 - x2), dy = std::fabs(y1 - y2);
    *width = dx;
    // A canvas without room left (or an empty box) keeps the box's own width: no ratio to compare.
    if (innerW > 0.0f && innerH > 0.0f && dx / innerW < dy / innerH) *width = dy * innerW / innerH;
    // So far the width spans only the free area, while the view width spans the whole canvas. With
    // 800 pixels and a left inset of 40, a width of 95 grows to 95 * 800 / 760 = 100.
    if (l != 0.0f && innerW > l) *width = *width * W / innerW;
    *cx = (x1 + x2) / 2.0f;
    *cy = (y1 + y2) / 2.0f;
    // Moves the centre by half the inset, so that the box sits in the middle of the free area: a
    // width of 100 over 800 pixels with an inset of 40 moves it left by 2.5. World y grows
    // upwards, hence the plus sign for the top inset.
    if (W > 0.0f && l != 0.0f) *cx -= *width / 2.0f / W * l;
    if (W > 0.0f && t != 0.0f) *cy += *width / 2.0f / W * t;
    return 0;
}

int ZC_ZoomToBox(ZI_Window* window, float x1, float y1, float x2, float y2) {
    if (!_ZC_HasView(window)) return 0;
    float width = 0.0f, cx = 0.0f, cy = 0.0f;
    ZC_ComputeZoomBox(window, x1, y1, x2, y2, &width, &cx, &cy);
    // The margin is added after the centre is computed, so it is spread around that centre.
    width *= ZC_ZOOM_BOX_MARGIN;
    ZC_SetViewWidth(window, &width);
    ZC_SetViewCenter(window, &cx, &cy);
    _ZC_InvalidateAll(window);
    return 1;
}

int ZC_ZoomToFit(ZI_Window* window) {
    DidPair minimum, maximum;
    if (!_ZC_HasView(window) || ZI_GetWindowExtent(window, &minimum, &maximum) != ZI_OK) return 0;
    return ZC_ZoomToBox(window, minimum.x, minimum.y, maximum.x, maximum.y);
}

// Zooms to the box around all selected objects. Objects without an extent are skipped, and when
// none has one the view is left alone and the answer is 0.
int ZC_ZoomToSelection(ZI_Window* window) {
    ZI_Object** objects = nullptr;
    const int count = ZC_ListSelectedObjects(window, ZI_STATE_SELECTED, &objects);
    bool any = false;
    DidPair low, high;
    for (int i = 0; i < count; ++i) {
        DidPair a, b;
        if (ZI_GetObjectExtent(objects[i], &a, &b) != ZI_OK) continue;
        // The first usable extent starts the box; joining it with an initial zero pair would pull
        // the origin into the result.
        if (!any) {
            low = a;
            high = b;
            any = true;
            continue;
        }
        low = DidPair{std::min(low.x, a.x), std::min(low.y, a.y)};
        high = DidPair{std::max(high.x, b.x), std::max(high.y, b.y)};
    }
    ZC_FreeList(objects);
    return any ? ZC_ZoomToBox(window, low.x, low.y, high.x, high.y) : 0;
}

int ZC_SetZoomIncrement(ZI_Window* window, const float* increment) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state) return 0;
    float value = 0.0f;
    if (increment) value = *increment;
    else if (!AppHook_GetDefaultZoomIncrement(window, &value)) return 0;
    // Zero is refused because the zoom functions divide by the increment. Other values are stored,
    // and each zoom function applies its own lower limit.
    if (value == 0.0f) return 0;
    state->zoomIncrement = value;
    return 1;
}

int ZC_ZoomStep(ZI_Window* window, int out) {
    WindowState* state = ZC_GetWindowState(window);
    ViewValues view;
    if (!state || state->zoomIncrement <= 1.0f || !_ZC_ReadView(window, &view)) return 0;
    // With an increment of 2, a width of 200 becomes 400 going out and 100 going in, before the
    // limits of ZC_SetViewWidth.
    float width = out ? view.width * state->zoomIncrement : view.width / state->zoomIncrement;
    ZC_SetViewWidth(window, &width);
    _ZC_InvalidateAll(window);
    return 1;
}

// Zooms while holding the world point (x, y) at its place on the screen. The point's device
// position is taken before and after the change of width, and the centre then moves by the
// difference. Only an in of exactly 1 zooms in; other values zoom out.
int ZC_ZoomAboutPoint(ZI_Window* window, int in, float x, float y) {
    WindowState* state = ZC_GetWindowState(window);
    ViewValues view;
    // An increment at or below zero would flip or collapse the view.
    if (!state || state->zoomIncrement <= 0.0f || !_ZC_ReadView(window, &view)) return 0;
    DidPair before, after;
    ZI_WorldToDevicePoint(window, &before, DidPair{x, y});
    float width = in == 1 ? view.width / state->zoomIncrement : view.width * state->zoomIncrement;
    ZC_SetViewWidth(window, &width);
    ZI_WorldToDevicePoint(window, &after, DidPair{x, y});
    int32_t pixelWidth = 0, pixelHeight = 0;
    ZC_GetWindowPixelSize(window, &pixelWidth, &pixelHeight);
    // Uses the width that ZC_SetViewWidth wrote back, so a limited zoom is corrected by the right
    // amount.
    const float perPixel = pixelWidth > 0 ? width / static_cast<float>(pixelWidth) : 0.0f;
    // On 800 pixels, with a width of 200 and centre 0, x = 50 lies at pixel 600. Zooming in by 2
    // moves it to 800, so the centre moves by 200 * 0.125 = 25 and the point is back at 600.
    const float cx = view.cx + (after.x - before.x) * perPixel;
    // The sign is reversed because device y runs down and world y runs up.
    const float cy = view.cy - (after.y - before.y) * perPixel;
    ZC_SetViewCenter(window, &cx, &cy);
    _ZC_InvalidateAll(window);
    return 1;
}

int ZC_StoreWorldRect(ZI_Window* window) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state) return 0;
    int32_t width = 0, height = 0;
    ZC_GetWindowPixelSize(window, &width, &height);
    const DidPair insets = _ZC_LocatorInsets(window);
    DidPair first, second;
    // The corners are lower left and upper right of the area beside the insets, each one pixel
    // beyond the inset edge. An inset of 40 gives device x 39, and no inset gives -1.
    ZI_DeviceToWorldPoint(window, &first, DidPair{insets.x - 1.0f, static_cast<float>(height)});
    ZI_DeviceToWorldPoint(window, &second, DidPair{static_cast<float>(width), insets.y - 1.0f});
    state->worldRect[0] = first.x;
    state->worldRect[1] = first.y;
    state->worldRect[2] = second.x;
    state->worldRect[3] = second.y;
    return 1;
}

int ZC_UpdateRulers(ZI_Window* window) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state) return 0;
    const int shown = AppHook_RulersShown(window);
    // Wanted rulers are refreshed on each call, even when already shown, since the view may have
    // changed beneath them.
    if (state->rulersWanted) {
        if (!shown) AppHook_ShowRulers(window, 1);
        AppHook_RefreshRulers(window);
    } else if (shown) {
        AppHook_ShowRulers(window, 0);
    }
    return 1;
}

int ZC_InvalidateArea(ZI_Window* window, int erase, const DidPair* minimum, const DidPair* maximum) {
    return AppHook_InvalidateWorldRect(window, erase, minimum, maximum);
}

int ZC_DrawObjectNow(DidDevice* device, void* object, int a, int b, ZI_RedrawCallback callback) {
    return AppHook_DrawNow(device, object, a, b, callback);
}

// Asks every listed window except the main one to redraw in full. The answer is 0 only when the
// windows cannot be listed.
int ZC_RedrawOtherWindows() {
    ZI_Window** windows = nullptr;
    int32_t count = 0;
    if (ZI_ListWindows(&windows, &count) != ZI_OK) return 0;
    for (int32_t i = 0; i < count; ++i)
        if (windows[i] != ZC_GetMainWindow()) ZC_InvalidateArea(windows[i], 1, nullptr, nullptr);
    std::free(windows);
    return 1;
}

int ZC_SetBusyCursor(ZI_Window* window) { return AppHook_SetBusyCursor(window); }
int ZC_RestoreCursor(ZI_Window* window) { return AppHook_NormalCursor(window); }
int ZC_RedrawCheck() { return AppHook_RedrawCheck(nullptr); }
// Has neither argument nor answer, for callers that need a plain function of that form.
void ZC_RedrawPoll() { ZC_RedrawCheck(); }
int ZC_RedrawCheckCallback(void* argument) { return AppHook_RedrawCheck(argument); }

// Each axis gets its own hook call, with 1 for horizontal and 0 for vertical, so one can be
// updated without the other.
int ZC_UpdateScrollBars(ZI_Window* window, int horizontal, int vertical) {
    if (horizontal) AppHook_UpdateScrollBars(window, 1, 0);
    if (vertical) AppHook_UpdateScrollBars(window, 0, 0);
    return 1;
}

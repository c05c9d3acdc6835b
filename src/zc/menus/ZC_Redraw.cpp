// Redrawing a window, clearing the canvas or a world rectangle, drawing an object at once and the
// grid of author windows.
#include "zc/menus/ZC_Redraw.h"

#include <algorithm>
#include <cmath>

#include "did/draw/DID_Transform.h"
#include "platform/gdi/GDI_Gdi.h"
#include "platform/user/USR_Window.h"
#include "toolkit/ZI_Display.h"
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/ZI_Transform.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/rubber/ZC_Rubber.h"
#include "zc/views/ZC_Views.h"
#include "zc/window/ZC_Window.h"
#include "zc/windowhooks/ZC_WindowHooks.h"

namespace {

// A fresh device context of the object's canvas attached to the window's device for one drawing;
// afterwards the device gets back the context it had (the container's during a paint, else none)
// and the fresh one is released. Another device (the magnifier's) keeps its own context.
class _ZC_FreshCanvasDC {
public:
    _ZC_FreshCanvasDC(DidDevice* device, const void* object) : device_(device) {
        ZI_Window* window = nullptr;
        ZI_GetObjectWindow(object, &window);
        WindowState* state = ZC_GetWindowState(window);
        data_ = state ? state->windowData : nullptr;
        if (!data_ || !device || device != state->device || !data_->canvas || !IsWindow(data_->canvas)) return;
        dc_ = GetDC(data_->canvas);
        if (dc_) DID_AttachDC(device, dc_, 0);
    }
    ~_ZC_FreshCanvasDC() {
        if (!dc_) return;
        DID_AttachDC(device_, data_->currentDC, 0);
        ReleaseDC(data_->canvas, dc_);
    }
    _ZC_FreshCanvasDC(const _ZC_FreshCanvasDC&) = delete;
    _ZC_FreshCanvasDC& operator=(const _ZC_FreshCanvasDC&) = delete;

private:
    DidDevice* device_ = nullptr;
    RuntimeWindowData* data_ = nullptr;
    HDC dc_ = nullptr;
};

// The drawing's poll between objects; the hooks' own check has no place in the traversal.
ZI_PreDrawCallback _ZC_Poll(ZI_RedrawCallback check) { return check ? ZC_RedrawPoll : nullptr; }

}  // namespace

int ClearWindow(ZI_Window* window) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state || !state->device || !state->windowData || !state->windowData->canvas) return 0;
    RECT client{};
    if (!WSHook_GetClientRect(state->windowData->canvas, &client)) GetClientRect(state->windowData->canvas, &client);
    DidPair bottomLeft{0.0f, static_cast<float>(client.bottom)};
    DidPair topRight{static_cast<float>(client.right), 0.0f};
    DID_DeviceToWorld(state->device, &bottomLeft);
    DID_DeviceToWorld(state->device, &topRight);
    DID_ClearRect(state->device, bottomLeft, topRight);
    return 1;
}

int ClearWorldRect(ZI_Window* window, const DidPair* minimum, const DidPair* maximum) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state || !state->device || !minimum || !maximum) return 0;
    _ZC_FreshCanvasDC dc(state->device, window);
    DID_ClearRect(state->device, *minimum, *maximum);
    return 1;
}

int DrawNow(DidDevice* device, void* object, int mode, int skipSetup, ZI_RedrawCallback check) {
    if (!device || !object) return 0;
    _ZC_FreshCanvasDC dc(device, object);
    ZI_DisplayObject(device, object, mode, skipSetup, 1, _ZC_Poll(check));
    ZI_EndDisplay(device);
    return 1;
}

int DrawObjectWithDC(DidDevice* device, void* object, int mode, int skipSetup, ZI_RedrawCallback check) {
    // A highlight comes between paints: the context of the last paint is the container's and gone.
    return DrawNow(device, object, mode, skipSetup, check);
}

int RedrawAreaWithDC(DidDevice* device, void* object, int mode, int skipSetup, DidPair* minimum, DidPair* maximum,
                     ZI_RedrawCallback check) {
    if (!device || !object || !minimum || !maximum) return 0;
    _ZC_FreshCanvasDC dc(device, object);
    ZI_EndDisplay(device);
    // A highlighted outline reaches past the box to the right and below.
    const DidPair low{minimum->x, minimum->y - 2.0f};
    const DidPair high{maximum->x + 2.0f, maximum->y};
    DID_ClearRect(device, low, high);
    ZI_DisplayArea(device, object, mode, skipSetup, &low, &high, _ZC_Poll(check));
    return 1;
}

int RedrawWindow(ZI_Window* window, int clear, const DidPair* minimum, const DidPair* maximum) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state || !state->device) return 0;
    AppHook_SetBusyCursor(window);
    if (!minimum || !maximum) {
        if (clear == 1) ClearWindow(window);
        ZI_DisplayObject(state->device, window, 0, 0, 1, ZC_RedrawPoll);
    } else {
        if (clear == 1) {
            ZI_EndDisplay(state->device);
            ClearWorldRect(window, minimum, maximum);
        }
        ZI_DisplayArea(state->device, window, 0, 0, minimum, maximum, ZC_RedrawPoll);
    }
    DrawGrid(window, minimum, maximum);
    ZC_UpdateScrollBars(window, 1, 1);
    AppHook_NormalCursor(window);
    return 1;
}

// The grid point nearest to value; a value too far out for an index stays as it is.
static float _ZC_NearestGridPoint(float value, float origin, float spacing) {
    const float index = (value - origin) / spacing;
    if (!(std::fabs(index) < 1.0e9f)) return value;
    return origin + static_cast<float>(ZC_RoundPixel(index)) * spacing;
}

int DrawGrid(ZI_Window* window, const DidPair* minimum, const DidPair* maximum) {
    WindowState* state = ZC_GetWindowState(window);
    ZI_Sheet* sheet = nullptr;
    if (!state || state->kind != ZC_KIND_AUTHOR || !state->gridShown || !state->windowData) return 0;
    if (ZI_GetActiveSheet(window, &sheet) != ZI_OK || !sheet) return 0;
    float stepX = 0.0f, stepY = 0.0f;
    ZI_SheetToDeviceLength(sheet, &stepX, state->gridSpacingX);
    ZI_SheetToDeviceLength(sheet, &stepY, state->gridSpacingY);
    stepX = std::fabs(stepX);
    stepY = std::fabs(stepY);
    if (!(stepX >= ZC_GRID_MIN_PIXELS) || !(stepY >= ZC_GRID_MIN_PIXELS)) return 0;
    DidPair low{}, high{};
    if (minimum && maximum) {
        ZI_WorldToSheetPoint(sheet, &low, *minimum);
        ZI_WorldToSheetPoint(sheet, &high, *maximum);
    } else {
        RECT client{};
        if (!WSHook_GetClientRect(state->windowData->canvas, &client)) GetClientRect(state->windowData->canvas, &client);
        ZI_DeviceToSheetPoint(sheet, &low, DidPair{0.0f, static_cast<float>(client.bottom)});
        ZI_DeviceToSheetPoint(sheet, &high, DidPair{static_cast<float>(client.right), 0.0f});
    }
    low = {_ZC_NearestGridPoint(low.x, state->gridOriginX, state->gridSpacingX),
           _ZC_NearestGridPoint(low.y, state->gridOriginY, state->gridSpacingY)};
    high = {_ZC_NearestGridPoint(high.x, state->gridOriginX, state->gridSpacingX),
            _ZC_NearestGridPoint(high.y, state->gridOriginY, state->gridSpacingY)};
    DidPair a{}, b{};
    ZI_SheetToDevicePoint(sheet, &a, low);
    ZI_SheetToDevicePoint(sheet, &b, high);
    return ZC_DrawGridCrosses(state->prompt.locator, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                              std::max(a.y, b.y), stepX, stepY);
}

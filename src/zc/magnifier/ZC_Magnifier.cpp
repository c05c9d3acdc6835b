// The magnifier's common layer: the factor and memory limits, opening, rendering and closing, the
// settings of "setmagnifier" and the raster picture.
#include "zc/magnifier/ZC_Magnifier.h"

#include <cmath>

#include "did/draw/DID_Transform.h"
#include "toolkit/ZI_Display.h"
#include "toolkit/ZI_Pick.h"
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/ZI_Transform.h"
#include "zc/cursor/ZC_Cursor.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/magnifier/ZC_MagnifierInternal.h"
#include "zc/state/ZC_Globals.h"
#include "zc/views/ZC_Views.h"
#include "zc/window/ZC_Window.h"

namespace {

constexpr double kBytesPerMegabyte = 1048576.0;
constexpr float kSmallestMagnifiedFraction = 0.02f;  // of the drawing's width

}  // namespace

// The values are copied out because the properties are freed again, with the same mask they were
// fetched with. On failure the view is left untouched.
bool ZC_ReadMagnifierView(ZI_Window* window, MagnifierView* view) {
    constexpr uint32_t mask = ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE | ZI_WIN_PROP_PIXEL_WIDTH;
    ZI_WindowProperties* properties = nullptr;
    if (!view || ZI_GetWindowProperties(window, &properties, mask) != ZI_OK || !properties) return false;
    view->width = properties->viewWidth;
    view->centre = DidPair{properties->viewCentreX, properties->viewCentreY};
    view->pixelWidth = properties->pixelWidth;
    ZI_FreeWindowProperties(properties, mask);
    return true;
}

// The dialog stored in this property is the mark of an open magnifier: ZC_CloseMagnifier goes by
// it, and null means there is none.
void* ZC_GetMagnifierDialogProperty(ZI_Window* window) {
    ZI_WindowProperties* properties = nullptr;
    if (ZI_GetWindowProperties(window, &properties, ZI_WIN_PROP_MAGNIFIER) != ZI_OK || !properties) return nullptr;
    void* dialog = properties->magnifier;
    ZI_FreeWindowProperties(properties, ZI_WIN_PROP_MAGNIFIER);
    return dialog;
}

void ZC_SetMagnifierDialogProperty(ZI_Window* window, void* dialog) {
    ZI_WindowProperties properties{};
    properties.magnifier = dialog;
    // The mask names the one property to store; the other fields of the zeroed structure are just
    // filler.
    ZI_PutWindowProperties(window, &properties, ZI_WIN_PROP_MAGNIFIER);
}

float ZC_MagnifiedWorldWidth(const MagnifierView& view, float factor, int32_t pictureWidth) {
    // A closed magnifier has factor 0; a window of no width has no scale: nothing to divide by.
    if (!(factor > 0.0f) || view.pixelWidth <= 0 || pictureWidth <= 0) return 0.0f;
    // With a view 100 units wide in 800 pixels, factor 4 and a picture of 200 pixels, this gives
    // 100 / 4 * 200 / 800 = 6.25 world units.
    return view.width / factor * static_cast<float>(pictureWidth) / static_cast<float>(view.pixelWidth);
}

void ZC_SetMagnifierCursor(WindowState* state, int kind) { AppHook_SetCursorKind(&state->prompt, kind); }

int ZC_LimitMagnification(ZI_Window* window, float* factor) {
    if (!factor || !ZC_GetWindowState(window)) return 0;
    float imageZoom = 1.0f;
    if (ZI_GetImageZoomFactor(window, 0, 0, &imageZoom) == ZI_OK && std::isfinite(imageZoom) && imageZoom > 0.0f) {
        // With an image the zoom is both default and ceiling: -1.0 becomes the zoom itself, a
        // larger factor is cut down to it, and the drawing's width plays no part.
        if (*factor == -1.0f || *factor > imageZoom) *factor = imageZoom;
        return 1;
    }
    if (*factor == -1.0f) *factor = ZC_GetMagnifierFactor();
    MagnifierView view;
    DidPair minimum, maximum;
    // If the view or the extent cannot be read, the factor stands uncapped and the answer is still
    // 1.
    if (!ZC_ReadMagnifierView(window, &view) || ZI_GetWindowExtent(window, &minimum, &maximum) != ZI_OK) return 1;
    const float smallestWidth = std::fabs(maximum.x - minimum.x) * kSmallestMagnifiedFraction;
    // For a drawing 1000 units wide the smallest width is 20, so a view of 200 allows a factor of
    // 10 and a request for 25 becomes 10. A drawing of no width sets no cap, which also avoids
    // dividing by zero.
    if (smallestWidth > 0.0f && view.width > 0.0f && *factor > view.width / smallestWidth)
        *factor = view.width / smallestWidth;
    return 1;
}

int ZC_MagnifierFitsMemory(ZI_Window* window, float factor, int* ok) {
    WindowState* state = ZC_GetWindowState(window);
    // The return value tells whether the size could be measured, ok whether it fits. As ok starts
    // at 0, a failed measurement never reads as a fit.
    if (!ok) return 0;
    *ok = 0;
    if (!state || !state->device) return 0;
    DidPair minimum, maximum, corner1, corner2;
    if (!ZC_GetVisibleExtentMargin(window, &minimum, &maximum) ||
        ZI_WorldToDevicePoint(window, &corner1, minimum) != ZI_OK ||
        ZI_WorldToDevicePoint(window, &corner2, maximum) != ZI_OK)
        return 0;
    // In doubles: a large drawing at a high factor overflows 32 bits long before the limit.
    const double width = std::fabs(double(corner2.x) - corner1.x) * factor;
    const double height = std::fabs(double(corner2.y) - corner1.y) * factor;
    // An area of 1000 by 800 pixels at factor 4 and 24 bits takes 4000 * 3200 * 24 / 8 = 38400000
    // bytes, about 36.6 megabytes, and so exceeds a limit of 32.
    const double megabytes = width * height * DID_GetDepth(state->device) / 8.0 / kBytesPerMegabyte;
    *ok = std::isfinite(megabytes) && megabytes <= ZC_GetMagnifierMaxMegabytes() ? 1 : 0;
    return 1;
}

int ZC_MagnifierSizeFitsMemory(ZI_Window* window, int width, int height, int* ok) {
    WindowState* state = ZC_GetWindowState(window);
    if (!ok) return 0;
    *ok = 0;
    if (!state || !state->device) return 0;
    // In 64 bits: the product of a large picture overflows 32.
    const int64_t bytes = int64_t(DID_GetDepth(state->device)) * height * width / 8;
    *ok = bytes / int64_t(kBytesPerMegabyte) <= ZC_GetMagnifierMaxMegabytes() ? 1 : 0;
    return 1;
}

// Opens the dialog and records the picture's size and the dialog; null when it could not open.
static HWND _ZC_OpenDialog(ZI_Window* window, WindowState* state, const int32_t* geometry) {
    int32_t width = 0, height = 0;
    HWND dialog = AppHook_OpenMagnifierWindow(window, &width, &height, geometry);
    if (!dialog) return nullptr;
    // The hook reports the size the picture really got, which may differ from the geometry asked
    // for; later copying uses this size.
    state->magnifier.width = width;
    state->magnifier.height = height;
    ZC_SetMagnifierDialogProperty(window, dialog);
    return dialog;
}

int ZC_OpenMagnifierWindow(ZI_Window* window, const int32_t* geometry, float* factor) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state || !state->windowData || !_ZC_OpenDialog(window, state, geometry)) return 0;
    state->magnifier.stateBits |= ZC_MAGNIFIER_NEW_BITMAP;
    // When rendering fails the dialog stays open and recorded, so ZC_CloseMagnifier can still take
    // it down, and the new-bitmap bit stays set.
    if (!ZC_RenderMagnifier(window, factor)) return 0;
    state->magnifier.stateBits = 0;
    return 1;
}

int ZC_OpenMagnifierBitmap(ZI_Window* window, const int32_t* geometry) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state || !state->windowData || !_ZC_OpenDialog(window, state, geometry)) return 0;
    if (!AppHook_CreateMagnifierBitmap(window)) return 0;
    // Nothing has been drawn yet, so the redraw is left pending, unlike in ZC_OpenMagnifierWindow,
    // which renders at once and ends with no bits set.
    state->magnifier.stateBits = ZC_MAGNIFIER_REDRAW_NEW;
    return 1;
}

int ZC_RenderMagnifier(ZI_Window* window, float* factor) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state || !state->device || !factor) return 0;
    ZC_SetMagnifierCursor(state, ZC_CURSOR_BUSY);
    int rendered = 1;
    // In any other mode there is no off-screen picture to make, and the call succeeds without
    // drawing.
    if (ZC_GetMagnifierMode() == 1) {
        DidDevice* device = state->device;
        DID_ReleaseDCs(device);
        MagnifierView view;
        DidPair minimum, maximum;
        int32_t pixelWidth = 0, pixelHeight = 0;
        ZC_GetWindowPixelSize(window, &pixelWidth, &pixelHeight);
        // The off-screen area is measured through the window's own view.
        rendered = ZC_ReadMagnifierView(window, &view) &&
                   DID_SetWorldWindow(device, view.width, view.centre, float(pixelWidth), float(pixelHeight), nullptr,
                                      0) == DID_OK &&
                   ZC_GetVisibleExtentMargin(window, &minimum, &maximum) &&
                   DID_BeginOffscreen(device, minimum, maximum, *factor) == DID_OK;
        // Beginning the off-screen drawing is the last step of the chain, so success here means it
        // was begun and has to be ended; after a failure there is nothing to end.
        if (rendered) {
            ZI_DisplayObject(device, window, ZI_DISPLAY_KEEP_WORLD, 0, 0, ZC_RedrawPoll);
            DID_EndOffscreen(device);
        }
    }
    // Reached on failure too, so the busy cursor does not stay behind.
    ZC_SetMagnifierCursor(state, ZC_CURSOR_HIDDEN);
    return rendered ? 1 : 0;
}

int ZC_CloseMagnifier(ZI_Window* window) {
    // A second call finds the property empty and answers 0 without touching anything.
    if (!ZC_GetMagnifierDialogProperty(window)) return 0;
    WindowState* state = ZC_GetWindowState(window);
    if (state && state->device) {
        DID_ReleaseDCs(state->device);
        // The window's device forgets the picture window, which goes with the dialog.
        DID_SetWindow(state->device, nullptr, nullptr, 0);
    }
    AppHook_DeleteMagnifierBitmap(window);
    if (state) {
        if (state->windowData && state->windowData->magnifierFrame) AppHook_DestroyMagnifierDevice(state);
        state->magnifier.width = 0;
        state->magnifier.height = 0;
        // Factor 0 stands for a closed magnifier; ZC_MagnifiedWorldWidth then answers 0.
        state->magnifier.factor = 0.0f;
    }
    AppHook_MagnifierClosing(window);
    AppHook_CloseMagnifierWindow(window);
    // Cleared last, so the hooks called above can still find the dialog through the window.
    ZC_SetMagnifierDialogProperty(window, nullptr);
    return 1;
}

int ZC_EndRasterMagnifier(WindowState* state) {
    if (!state) return 0;
    if (state->device) DID_ReleaseDCs(state->device);
    // The mode is a setting of the runtime, not of this window, so magnifiers opened later start
    // in vector mode too.
    ZC_SetMagnifierMode(0);
    state->magnifier.stateBits = ZC_MAGNIFIER_NEW_BITMAP;
    return 1;
}

int ZC_SetMagnifierOptions(const int32_t* values, float magnification, int megabytes, int mode, int mask) {
    if (values) {
        if (mask & ZC_MAGNIFIER_SET_X) ZC_SetMagnifierX(values[ZC_MAGNIFIER_GEOMETRY_X]);
        if (mask & ZC_MAGNIFIER_SET_Y) ZC_SetMagnifierY(values[ZC_MAGNIFIER_GEOMETRY_Y]);
        if ((mask & ZC_MAGNIFIER_SET_WIDTH) && values[ZC_MAGNIFIER_GEOMETRY_WIDTH] > 0)
            ZC_SetMagnifierWidth(values[ZC_MAGNIFIER_GEOMETRY_WIDTH]);
        if ((mask & ZC_MAGNIFIER_SET_HEIGHT) && values[ZC_MAGNIFIER_GEOMETRY_HEIGHT] > 0)
            ZC_SetMagnifierHeight(values[ZC_MAGNIFIER_GEOMETRY_HEIGHT]);
    }
    // A value out of range is ignored and the earlier setting kept, still with answer 1: 64
    // megabytes changes nothing, 32 is accepted. Width, height and factor must be positive
    // likewise, while x and y are taken as given, since -1 has a meaning there.
    if ((mask & ZC_MAGNIFIER_SET_MEGABYTES) && megabytes >= 1 && megabytes <= 32) ZC_SetMagnifierMaxMegabytes(megabytes);
    if ((mask & ZC_MAGNIFIER_SET_FACTOR) && magnification > 0.0f) ZC_SetMagnifierFactor(magnification);
    if (mask & ZC_MAGNIFIER_SET_MODE) ZC_SetMagnifierMode(mode);
    return 1;
}

int ZC_MagnifierFollow(ZI_Window* window, float factor) { return AppHook_MagnifierFollow(window, factor); }

int ZC_MagnifierShowRaster(ZI_Window* window, DidPair devicePoint) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state || !state->device || !state->magnifier.device || !state->magnifier.shown) return 0;
    MagnifierState& magnifier = state->magnifier;
    // The full picture is rendered again only when a redraw is pending; otherwise following the
    // pointer costs no more than a copy. The bits are cleared after a successful rendering, so a
    // failed one is tried again at the next call.
    if (magnifier.stateBits & (ZC_MAGNIFIER_REDRAW | ZC_MAGNIFIER_REDRAW_NEW)) {
        if (!ZC_RenderMagnifier(window, &magnifier.factor)) return 0;
        magnifier.stateBits = 0;
    }
    // The off-screen bitmap is placed in world units.
    DidPair world;
    if (ZI_DeviceToWorldPoint(window, &world, devicePoint) != ZI_OK) return 0;
    return DID_CopyOffscreen(state->device, magnifier.device, world, float(magnifier.width),
                             float(magnifier.height)) == DID_OK
               ? 1
               : 0;
}

// The vector magnifier's picture for a pointer position (only the strips a move uncovers are
// drawn, the rest is moved over from the saved picture) and the magnifier box of the prompt.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "did/draw/DID_Transform.h"
#include "toolkit/ZI_Display.h"
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/ZI_Transform.h"
#include "zc/common/ZC_Dialogs.h"
#include "zc/cursor/ZC_Cursor.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/magnifier/ZC_Magnifier.h"
#include "zc/magnifier/ZC_MagnifierInternal.h"
#include "zc/state/ZC_Globals.h"
#include "zc/views/ZC_Views.h"
#include "zc/window/ZC_Window.h"

namespace {

constexpr int kWarningIcon = 2;
// Every primitive kind, but not the display's own clip: the strips are the clip.
constexpr int32_t kStripFlags = ZI_DISPLAY_ALL & ~ZI_DISPLAY_CLIP;

}  // namespace

int ZC_MagnifierStrips(int moveX, int moveY, int width, int height, RECT strips[2]) {
    const int dx = std::abs(moveX), dy = std::abs(moveY);
    if (dx > width || dy > height) return -1;
    int count = 0;
    // The pointer went right: the picture's content goes left and the right edge is new.
    RECT vertical{};
    if (dx > 0) {
        vertical = moveX > 0 ? RECT{width - dx, 0, width, height} : RECT{0, 0, dx, height};
        strips[count++] = vertical;
    }
    // World y grows upwards, picture rows downwards: a move up uncovers the top rows.
    if (dy > 0) {
        RECT horizontal = moveY > 0 ? RECT{0, 0, width, dy} : RECT{0, height - dy, width, height};
        if (dx > 0) {
            if (moveX > 0) horizontal.right = width - dx;
            else horizontal.left = dx;
        }
        if (horizontal.right > horizontal.left) strips[count++] = horizontal;
    }
    return count;
}

// A rectangle of picture pixels as world corners through the magnifier device.
static DidRect _ZC_StripToWorld(DidDevice* device, const RECT& strip) {
    DidPair a{float(strip.left), float(strip.top)}, b{float(strip.right), float(strip.bottom)};
    DID_DeviceToWorld(device, &a);
    DID_DeviceToWorld(device, &b);
    return DidRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Draws the whole picture when the state asks for it; answers -1 when nothing was asked, else
// whether the picture was drawn.
static int _ZC_DrawWholePicture(ZI_Window* window, WindowState* state, DidPair point) {
    MagnifierState& magnifier = state->magnifier;
    if (!(magnifier.stateBits & (ZC_MAGNIFIER_NEW_BITMAP | ZC_MAGNIFIER_REDRAW_NEW | ZC_MAGNIFIER_REDRAW))) return -1;
    if ((magnifier.stateBits & ZC_MAGNIFIER_NEW_BITMAP) && !AppHook_CreateMagnifierBitmap(window)) return 0;
    magnifier.stateBits = 0;
    ZC_SetMagnifierCursor(state, ZC_CURSOR_BUSY);
    const int drawn = AppHook_RedrawMagnifierArea(window, point);
    ZC_SetMagnifierCursor(state, ZC_CURSOR_HIDDEN);
    return drawn ? 1 : 0;
}

int ZC_MagnifierShowVector(ZI_Window* window, DidPair point) {
    WindowState* state = ZC_GetWindowState(window);
    MagnifierView view;
    if (!state || !state->windowData || !state->magnifier.device || !state->magnifier.shown ||
        !ZC_ReadMagnifierView(window, &view))
        return 0;
    MagnifierState& magnifier = state->magnifier;
    const int32_t width = magnifier.width, height = magnifier.height;
    const float worldWidth = ZC_MagnifiedWorldWidth(view, magnifier.factor, width);
    if (!(worldWidth > 0.0f) || height <= 0) return 0;
    const int whole = _ZC_DrawWholePicture(window, state, point);
    if (whole >= 0) return whole;

    DidDevice* device = magnifier.device;
    DidPair moveX{std::fabs(point.x - magnifier.centre.x), 0.0f}, moveY{std::fabs(point.y - magnifier.centre.y), 0.0f};
    DID_WorldVectorToDevice(device, &moveX);
    DID_WorldVectorToDevice(device, &moveY);
    const int pixelsX = std::abs(int(moveX.x)), pixelsY = std::abs(int(moveY.x));
    if (pixelsX < 1 && pixelsY < 1) return 1;

    RECT strips[2];
    int count = ZC_MagnifierStrips(point.x >= magnifier.centre.x ? pixelsX : -pixelsX,
                                   point.y >= magnifier.centre.y ? pixelsY : -pixelsY, width, height, strips);
    const bool incremental = count >= 0;
    if (!incremental) {
        strips[0] = RECT{0, 0, width, height};
        count = 1;
    }
    DID_SetWorldWindow(device, worldWidth, point, float(width), float(height), nullptr, 1);
    DidRect clips[2];
    DidPair minimum{0.0f, 0.0f}, maximum{0.0f, 0.0f};
    for (int i = 0; i < count; ++i) {
        clips[i] = _ZC_StripToWorld(device, strips[i]);
        DID_ClearRect(device, DidPair{clips[i].x1, clips[i].y1}, DidPair{clips[i].x2, clips[i].y2});
        minimum = i == 0 ? DidPair{clips[i].x1, clips[i].y1}
                         : DidPair{std::min(minimum.x, clips[i].x1), std::min(minimum.y, clips[i].y1)};
        maximum = i == 0 ? DidPair{clips[i].x2, clips[i].y2}
                         : DidPair{std::max(maximum.x, clips[i].x2), std::max(maximum.y, clips[i].y2)};
    }
    if (incremental) AppHook_PaintMagnifier(window, magnifier.worldRect);

    const DidRect picture = _ZC_StripToWorld(device, RECT{0, 0, width, height});
    DID_SetClipRects(device, clips, count);
    magnifier.redrawComplete = 1;
    ZI_SetRedrawInterrupt(window, magnifier.interrupt, magnifier.interruptArgument, magnifier.interruptInterval);
    const int result = ZI_DisplayClipped(device, window, ZI_DISPLAY_KEEP_WORLD, 0, &minimum, &maximum, kStripFlags,
                                         ZC_RedrawPoll);
    ZI_SetRedrawInterrupt(window, nullptr, nullptr, 0);
    DID_SetClipRect(device, picture.x1, picture.y1, picture.x2, picture.y2);
    if (!magnifier.redrawComplete || result == ZI_DISPLAY_INTERRUPTED) {
        // The pointer moved on: the saved picture and its centre stay, the next move starts there.
        DID_SetWorldWindow(device, worldWidth, magnifier.centre, float(width), float(height), nullptr, 1);
        return 1;
    }
    return AppHook_RepaintMagnifier(window, point);
}

// Draws (or, drawn a second time, removes) the rubber rectangle of the magnified area.
static void _ZC_ToggleBox(WindowState* state) {
    const int32_t* box = state->magnifier.box;
    AppHook_RubberRectangle(&state->prompt, box[0], box[1], box[2], box[3]);
    state->magnifier.boxShown = !state->magnifier.boxShown;
}

// The raster magnifier's memory checks before a picture: 1 go on (possibly as the vector
// magnifier now), 0 draw nothing.
static int _ZC_PictureFits(ZI_Window* window, WindowState* state) {
    MagnifierState& magnifier = state->magnifier;
    int fits = 0;
    if (ZC_GetMagnifierMode() == 1 && (magnifier.stateBits & (ZC_MAGNIFIER_REDRAW | ZC_MAGNIFIER_REDRAW_NEW))) {
        if (ZC_MagnifierFitsMemory(window, magnifier.factor, &fits) && fits) return 1;
        if (!ZC_MagnifierSizeFitsMemory(window, magnifier.width, magnifier.height, &fits) || !fits) return 0;
        ZC_EndRasterMagnifier(state);
        return 1;
    }
    if (ZC_GetMagnifierMode() == 0 && (magnifier.stateBits & ZC_MAGNIFIER_NEW_BITMAP))
        return ZC_MagnifierSizeFitsMemory(window, magnifier.width, magnifier.height, &fits) && fits ? 1 : 0;
    return 1;
}

int ZC_MagnifierFeedback(ZI_Window* window, DidPair devicePoint, int erasing) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state) return 0;
    MagnifierState& magnifier = state->magnifier;
    if (erasing) {
        if (magnifier.boxShown) _ZC_ToggleBox(state);
        return 1;
    }
    // A magnifier closed under a running prompt (a nested "magnify", the dialog's Close) is not
    // drawn into; neither is one without a factor.
    if (!magnifier.shown || !magnifier.device || !(magnifier.factor > 0.0f)) return 0;
    if (!_ZC_PictureFits(window, state)) return 0;
    if (magnifier.boxShown) _ZC_ToggleBox(state);
    const int boxWidth = int(float(magnifier.width) / magnifier.factor);
    const int boxHeight = int(float(magnifier.height) / magnifier.factor);
    const int x = int(devicePoint.x), y = int(devicePoint.y);
    magnifier.box[0] = x - boxWidth / 2;
    magnifier.box[1] = y - boxHeight / 2;
    magnifier.box[2] = magnifier.box[0] + boxWidth;
    magnifier.box[3] = magnifier.box[1] + boxHeight;
    _ZC_ToggleBox(state);

    if (ZC_GetMagnifierMode() == 1) {
        if (ZC_MagnifierShowRaster(window, devicePoint)) return 1;
        int fits = 0;
        if (ZC_MagnifierSizeFitsMemory(window, magnifier.width, magnifier.height, &fits) && fits)
            ZC_EndRasterMagnifier(state);
        return 0;
    }
    DidPair world;
    if (ZI_DeviceToWorldPoint(window, &world, devicePoint) != ZI_OK) return 0;
    if (ZC_MagnifierShowVector(window, world)) return 1;
    ZC_MessageBox(window, ZC_MAGNIFIER_FAILED, ZC_MAGNIFY_CAPTION, kWarningIcon);
    return 0;
}

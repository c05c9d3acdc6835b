// The window's grid drawn as small crosses on its canvas.
#include <cmath>

#include "did/didw/DIDW_Driver.h"
#include "platform/gdi/GDI_Gdi.h"
#include "platform/user/USR_Window.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/snap/ZC_Snap.h"
#include "zc/window/ZC_Window.h"

namespace {

constexpr int _ZC_CROSS_ARM = 2;            // pixels to each side of a cross
constexpr long _ZC_MAX_GRID_STEPS = 100000; // per direction: a canvas never holds more crosses

HWND (*s_canvasOf)(LocatorHolder* holder) = nullptr;

// Visits the truncated cross centres. Each coordinate is first + k x step rather than a running
// sum, so a step too small to move a large coordinate cannot keep the walk in place; a step of 0
// or less (or not a number) visits nothing.
template <typename Visit>
void _ZC_ForEachGridCross(float firstX, float firstY, float lastX, float lastY, float stepX, float stepY,
                          Visit visit) {
    if (!(stepX > 0.0f) || !(stepY > 0.0f)) return;
    for (long i = 0; i < _ZC_MAX_GRID_STEPS; ++i) {
        const float x = firstX + static_cast<float>(i) * stepX;
        if (!(x <= lastX)) break;
        for (long j = 0; j < _ZC_MAX_GRID_STEPS; ++j) {
            const float y = firstY + static_cast<float>(j) * stepY;
            if (!(y <= lastY)) break;
            visit(static_cast<int>(x), static_cast<int>(y));
        }
    }
}

}  // namespace

std::vector<std::pair<int, int>> ZC_GridCrossCentres(float firstX, float firstY, float lastX, float lastY,
                                                     float stepX, float stepY) {
    std::vector<std::pair<int, int>> centres;
    _ZC_ForEachGridCross(firstX, firstY, lastX, lastY, stepX, stepY,
                         [&](int x, int y) { centres.emplace_back(x, y); });
    return centres;
}

void ZC_DrawGridCrossesOnCanvas(HWND canvas, float firstX, float firstY, float lastX, float lastY, float stepX,
                                float stepY) {
    if (!canvas || !(stepX > 0.0f) || !(stepY > 0.0f)) return;
    auto* window = static_cast<ZI_Window*>(FindToolkitObjectForHwnd(GetParent(canvas), ZI_TYPE_WINDOW));
    WindowState* state = window ? ZC_GetWindowState(window) : nullptr;
    ColorEntry* entry = nullptr;
    COLORREF colour = 0;
    if (!state || !state->device || ZI_GetGridColor(window, &entry) != ZI_OK || !entry ||
        DIDW_ColorRef(state->device, entry, &colour) != DID_OK)
        return;
    HDC dc = GetDC(canvas);
    if (!dc) return;
    HPEN pen = CreatePen(PS_SOLID, 0, colour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    _ZC_ForEachGridCross(firstX, firstY, lastX, lastY, stepX, stepY, [&](int x, int y) {
        MoveToEx(dc, x, y - _ZC_CROSS_ARM, nullptr);
        LineTo(dc, x, y + _ZC_CROSS_ARM);
        MoveToEx(dc, x - _ZC_CROSS_ARM, y, nullptr);
        LineTo(dc, x + _ZC_CROSS_ARM, y);
    });
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    ReleaseDC(canvas, dc);
    DeleteObject(pen);
}

void ZC_SetLocatorCanvasSeam(HWND (*canvasOf)(LocatorHolder* holder)) { s_canvasOf = canvasOf; }

void ZC_DrawGridCrosses(LocatorHolder* holder, float firstX, float firstY, float lastX, float lastY, float stepX,
                        float stepY) {
    if (!holder || !s_canvasOf) return;
    ZC_DrawGridCrossesOnCanvas(s_canvasOf(holder), firstX, firstY, lastX, lastY, stepX, stepY);
}

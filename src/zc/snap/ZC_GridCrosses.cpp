// The walk over the grid crosses the window's grid drawing marks.
#include "zc/snap/ZC_Snap.h"
#include "zc/windowhooks/ZC_WindowHooks.h"

// Visits the crosses column by column, limits included. Each position is first + index * step, so
// rounding does not build up; a zero, negative or NaN step visits nothing, and ZC_GRID_MAX_STEPS
// caps each axis.
void ZC_ForEachGridCross(float firstX, float firstY, float lastX, float lastY, float stepX, float stepY,
                         const std::function<void(int x, int y)>& visit) {
    if (!(stepX > 0.0f) || !(stepY > 0.0f)) return;
    for (long i = 0; i < ZC_GRID_MAX_STEPS; ++i) {
        const float x = firstX + static_cast<float>(i) * stepX;
        if (!(x <= lastX)) break;
        for (long j = 0; j < ZC_GRID_MAX_STEPS; ++j) {
            const float y = firstY + static_cast<float>(j) * stepY;
            if (!(y <= lastY)) break;
            visit(ZC_TruncatePixel(x), ZC_TruncatePixel(y));
        }
    }
}

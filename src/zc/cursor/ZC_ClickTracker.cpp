// The click tracker behind hooks 112 and 13.
#include "zc/cursor/ZC_ClickTracker.h"

#include <cstdlib>
#include <new>

#include "platform/user/USR_Input.h"
#include "platform/user/USR_Window.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

// The output is cleared before the checks, so it is null after any failure except a null output
// pointer. The caller owns the tracker and releases it with ZC_FreeClickTracker.
int ZC_NewClickTrackerHook(ZI_Window* window, int dx, int dy, void** tracker) {
    if (!tracker) return 0;
    *tracker = nullptr;
    RuntimeWindowData* data = ZC_GetWindowData(window);
    if (!ZC_GetWindowState(window) || !data || !data->hostWindow) return 0;
    auto* made = new (std::nothrow) ClickTracker{};
    if (!made) return 0;
    made->window = data->hostWindow;
    made->thresholdX = dx;
    made->thresholdY = dy;
    *tracker = made;
    return 1;
}

int ZC_PointerMovedHook(void* argument) {
    auto* tracker = static_cast<ClickTracker*>(argument);
    ZI_Window* window = nullptr;
    WindowState* state = nullptr;
    if (!tracker || !ZC_GetCurrentWindow(&window, &state) || !state) return 0;
    POINT pointer{};
    GetCursorPos(&pointer);
    ScreenToClient(tracker->window, &pointer);
    // Both coordinates at -1 mark a tracker that has not looked yet. The test is strict and per
    // axis: with a threshold of 3, a move of 3 does not count and 4 does.
    const bool moved = !(tracker->lastX == -1 && tracker->lastY == -1) &&
                       (std::abs(pointer.x - tracker->lastX) > tracker->thresholdX ||
                        std::abs(pointer.y - tracker->lastY) > tracker->thresholdY);
    // Stored at each look, so movement is measured between looks: repeated steps of 2 under a
    // threshold of 3 never add up.
    tracker->lastX = pointer.x;
    tracker->lastY = pointer.y;
    state->magnifier.redrawComplete = !moved && state->magnifier.shown ? 1 : 0;
    return moved ? 1 : 0;
}

void ZC_FreeClickTracker(void* tracker) { delete static_cast<ClickTracker*>(tracker); }

// The click tracker: tells whether the pointer moved beyond a few pixels since the last look. A
// redraw that checks it between objects stops when the user moves on (the vector magnifier).
#pragma once

#include <cstdint>

#include "platform/user/USR_Types.h"
#include "toolkit/ZI_Types.h"

struct ClickTracker {
    HWND window = nullptr;            // the runtime window's host window
    int32_t lastX = -1, lastY = -1;   // the pointer at the last look, client coordinates
    int32_t thresholdX = 0, thresholdY = 0;
};

// Hook 112: a tracker on the window's host window; 0 without WindowState, records or host window.
int ZC_NewClickTrackerHook(ZI_Window* window, int dx, int dy, void** tracker);
// Hook 13: 1 when the pointer moved by more than a threshold since the last look (never at the
// first look). The current window's magnifier redraw stays complete only while it did not.
int ZC_PointerMovedHook(void* tracker);
void ZC_FreeClickTracker(void* tracker);

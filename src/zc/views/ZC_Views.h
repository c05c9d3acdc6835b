// The view of a runtime window: its visible width (with limits), its centre, zooming to a box,
// to the drawing, to the selection, by the window's zoom increment and about a point; the
// window's stored world rectangle; and the redisplay requests that go out through the hook
// table (invalidate, draw at once, busy and normal cursor, scroll bars and rulers).
//
// Operations on a window without a WindowState or without properties answer 0 and change nothing.
#pragma once

#include "did/draw/DID_Types.h"
#include "toolkit/ZI_Types.h"

struct DidDevice;

constexpr float ZC_VIEW_MIN_FRACTION = 0.02f;     // of the drawing's width
constexpr float ZC_VIEW_MAX_WIDTH = 500000.0f;    // world units
constexpr float ZC_ZOOM_BOX_MARGIN = 1.02f;

int ZC_SetViewWidth(ZI_Window* window, float* width);            // 1 applied (width updated), else 0
int ZC_SetViewCenter(ZI_Window* window, const float* x, const float* y);  // 0 always
int ZC_SetDisplay(ZI_Window* window, float* width, const float* x, const float* y);  // 0
int ZC_GetVisibleExtent(ZI_Window* window, DidPair* minimum, DidPair* maximum);        // 1
int ZC_GetVisibleExtentMargin(ZI_Window* window, DidPair* minimum, DidPair* maximum);  // 1
int ZC_ComputeZoomBox(ZI_Window* window, float x1, float y1, float x2, float y2, float* width, float* cx, float* cy);
int ZC_ZoomToBox(ZI_Window* window, float x1, float y1, float x2, float y2);  // 1
int ZC_ZoomToFit(ZI_Window* window);             // 1, 0 without an extent
int ZC_ZoomToSelection(ZI_Window* window);       // ZC_ZoomToBox's answer, 0 with nothing selected
int ZC_SetZoomIncrement(ZI_Window* window, const float* increment);  // 1, 0 for a zero increment
int ZC_ZoomStep(ZI_Window* window, int out);     // 1 when the view changed
int ZC_ZoomAboutPoint(ZI_Window* window, int in, float x, float y);
int ZC_StoreWorldRect(ZI_Window* window);
int ZC_UpdateRulers(ZI_Window* window);

// ---- redisplay requests ----
int ZC_InvalidateArea(ZI_Window* window, int erase, const DidPair* minimum, const DidPair* maximum);  // hook 45
int ZC_DrawObjectNow(DidDevice* device, void* object, int a, int b, ZI_RedrawCallback callback);     // hook 49
int ZC_RedrawOtherWindows();                     // every toolkit window but the main one, with erase
int ZC_SetBusyCursor(ZI_Window* window);         // hook 10
int ZC_RestoreCursor(ZI_Window* window);         // hook 83
int ZC_RedrawCheck();                            // hook 12: 1 stops the drawing or loading
void ZC_RedrawPoll();                            // ZC_RedrawCheck as the loaders' poll hook
int ZC_RedrawCheckCallback(void* argument);      // hook 12 as the drawing's interrupt callback
int ZC_UpdateScrollBars(ZI_Window* window, int horizontal, int vertical);  // hook 6 for each bar asked

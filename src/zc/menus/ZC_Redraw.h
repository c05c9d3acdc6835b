// The runtime's redrawing: a window or a world rectangle of it redrawn on the device context that
// is attached (the control's painting attaches the container's), the canvas or a world rectangle
// cleared to the background, an object drawn at once, and the grid of author windows.
//
// The draw-now paths (an object at once, a highlight, a cleared rectangle) run outside a paint:
// each takes a fresh device context of the canvas for its drawing and then gives the device back
// the context it had, never releasing one it did not take.
#pragma once

#include "did/draw/DID_Types.h"
#include "toolkit/ZI_Types.h"

struct DidDevice;

constexpr float ZC_GRID_MIN_PIXELS = 10.0f;   // grid points closer than this are not drawn

// The whole window (no rectangle) or the part inside min..max, cleared first when clear is 1; then
// the grid and the scroll bars. 1, 0 without a window state or device.
int RedrawWindow(ZI_Window* window, int clear, const DidPair* minimum, const DidPair* maximum);
int ClearWindow(ZI_Window* window);                                                     // hook 58
int ClearWorldRect(ZI_Window* window, const DidPair* minimum, const DidPair* maximum);  // hook 59
int DrawNow(DidDevice* device, void* object, int mode, int skipSetup, ZI_RedrawCallback check);           // hook 49
int DrawObjectWithDC(DidDevice* device, void* object, int mode, int skipSetup, ZI_RedrawCallback check);  // hook 72
// Clears min..max widened by 2 world units to the right and below, then draws the object's part
// inside it. Hook 121.
int RedrawAreaWithDC(DidDevice* device, void* object, int mode, int skipSetup, DidPair* minimum, DidPair* maximum,
                     ZI_RedrawCallback check);
// Author windows with an active sheet and the grid shown: crosses at the grid points inside the
// rectangle (null: the canvas), unless they would be less than 10 pixels apart. Hook 48.
int DrawGrid(ZI_Window* window, const DidPair* minimum, const DidPair* maximum);

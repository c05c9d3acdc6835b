// What the magnifier's files share among themselves: the window's view as the magnifier reads
// it, window property 16 (the open dialog) and the world width of the magnified picture.
#pragma once

#include <cstdint>

#include "did/draw/DID_Types.h"
#include "toolkit/ZI_Types.h"

struct WindowState;

struct MagnifierView {
    float width = 0.0f;       // world units shown across the window
    DidPair centre;
    int32_t pixelWidth = 0;   // the window's width in pixels
};

bool ZC_ReadMagnifierView(ZI_Window* window, MagnifierView* view);
void* ZC_GetMagnifierDialogProperty(ZI_Window* window);
void ZC_SetMagnifierDialogProperty(ZI_Window* window, void* dialog);
// view width / factor x picture width / window pixel width; 0 when any of them gives no scale.
float ZC_MagnifiedWorldWidth(const MagnifierView& view, float factor, int32_t pictureWidth);
void ZC_SetMagnifierCursor(WindowState* state, int kind);

// Device transforms, the world window, segment transforms, clip rectangles, off-screen drawing,
// drawing targets and pixmaps, background and override colours, and the small operations that
// only hand a request to a driver slot.
#pragma once

#include "did/draw/DID_Device.h"
#include "did/draw/DID_Types.h"

// ---- conversions ----
// The point through the current matrix, rounded; 1, or 0 (4002).
int DID_WorldToDevice(DidDevice* device, DidPair* point);
// The point through the window's inverse matrix, not rounded; 1, or 0 (4002).
int DID_DeviceToWorld(DidDevice* device, DidPair* point);
// Writes round(a x + c y) into the first value only; 1, or 0 (4002).
int DID_WorldVectorToDevice(DidDevice* device, DidPair* pair);
// The window matrix of a world window; untouched for a width <= 0 or a zero scale. Always 1.
int DID_WindowToViewport(float worldWidth, DidPair worldCentre, float deviceWidth, float deviceHeight,
                         DidMatrix* matrixOut);
// Identity, then slot 43's current matrix; 0 without matrix, 0 (4002) without device.
int DID_GetTransform(DidDevice* device, DidMatrix* matrixOut);
// What the zoom query of an image is told: how many image pixels span how many world units along
// the image's width, and how many world units the window's view shows across how many pixels.
struct DidZoomQuery {
    double imagePixels = 0.0;
    double imageWorldWidth = 0.0;
    double viewWidth = 0.0;
    double pixelWidth = 0.0;
};
// The zoom at which the image shows one image pixel per device pixel: the image's pixels per
// device pixel at the view (2.0: it may be magnified twice before its pixels grow). DID_OK with
// the factor, or DID_FAIL with the factor 1.0 when the query is missing, empty or not finite.
int DID_GetZoomFactor(const DidZoomQuery* query, float* factorOut);

// ---- world window and segments ----
// Records the world window and computes the state's matrices (and default clip when reset is 1).
int DID_SetWorldWindow(DidDevice* device, float worldWidth, DidPair worldCentre, float deviceWidth,
                       float deviceHeight, const DidRect* clip, int reset);
// Current matrix = base matrix after segment; clips carried into segment coordinates.
int DID_SetSegmentTransform(DidDevice* device, const DidMatrix* segment, const DidMatrix* inverseSegment);

// ---- clip rectangles ----
// One world clip rectangle for the state the target kind selects.
void DID_SetClipRect(DidDevice* device, float x1, float y1, float x2, float y2);
// Up to 10 world clip rectangles; a count <= 0 changes nothing.
void DID_SetClipRects(DidDevice* device, const DidRect* rects, int count);
// The first window world clip rectangle as two corners; 1, or 0 (4002).
int DID_GetClipRect(DidDevice* device, DidPair* corner1Out, DidPair* corner2Out);
// Hands clip rectangles to slot 28 in device pixels; 0 for a count below 1.
int DID_ApplyClipRects(DidDevice* device, const DidRect* rects, int count);

// ---- off-screen drawing ----
// Starts off-screen drawing of a world area at a resolution; 4007, 4008, 4002.
int DID_BeginOffscreen(DidDevice* device, DidPair corner1, DidPair corner2, float resolution);
// Back to the window state, then slot 9; 0 with 4010 when the kind was 0.
int DID_EndOffscreen(DidDevice* device);
// Back to the window state, then slot 13.
int DID_ReleaseDCs(DidDevice* device);
// Back to the window state, then slot 38 towards the target device.
int DID_CopyOffscreen(DidDevice* device, DidDevice* target, DidPair point, float width, float height);

// ---- targets and pixmaps ----
// Slot 30; only its answer 1 records the kind and handle.
int DID_SelectTarget(DidDevice* device, void* handle, int kind);
// The recorded target; 1, or 0 (4002).
int DID_GetTarget(DidDevice* device, void** handleOut, int* kindOut);
// Slot 0 with both corners through the current matrix; 0 without error for a zero-size pixmap.
int DID_CreatePixmap(DidDevice* device, float x1, float y1, float x2, float y2, DidPixmap** pixmapOut);
// Slot 11.
void DID_FreePixmap(DidDevice* device, DidPixmap* pixmap);
// Slot 14 with both corners through the current matrix.
int DID_ClearRect(DidDevice* device, DidPair corner1, DidPair corner2);
// Slot 7.
int DID_Erase(DidDevice* device);
// Slot 15.
int DID_Flush(DidDevice* device);
// Slot 29 (no device: 4002 and 0; empty slot: 1).
int DID_AttachDC(DidDevice* device, void* dc, int mode);
// Slot 31; 1 after calling it, 0 when the slot is empty.
int DID_SetWindow(DidDevice* device, void* window, void* dc, int makeCurrent);
// Slot 17; always 1.
int DID_GetPalette(DidDevice* device, void** paletteOut);

// ---- colours and flags ----
// Slot 26 (flag 0 off-screen); only its answer 1 records the colour.
int DID_SetBackground(DidDevice* device, int red, int green, int blue, int flag);
// The recorded background colour.
void DID_GetBackground(DidDevice* device, int32_t colourOut[3]);
// Records the override flag and, when given, the colour; 1, or 0 (4002).
int DID_SetColorOverride(DidDevice* device, int flag, const int32_t* colour);
// The override flag and colour.
void DID_GetColorOverride(DidDevice* device, int* flagOut, int32_t colourOut[3]);
// Show extents becomes 1 for a non-zero flag; 1, or 0 (4002).
int DID_SetShowExtents(DidDevice* device, int flag);
// The device's depth.
int DID_GetDepth(DidDevice* device);
// The device's bitonal option.
int DID_GetBitonalFlag(DidDevice* device);

// ---- helpers of the drawing operations ----
// The current matrix in force (window or off-screen).
const DidMatrix& DID_CurrentMatrix(const DidDevice* device);
// The active clip list and its count.
const DidRect* DID_ActiveClips(const DidDevice* device, int* countOut);

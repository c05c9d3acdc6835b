// Picking: the hit test of one object against a pick rectangle, the crossing test of a polyline
// and a rectangle, the hotspot under a world point and the image zoom factor of a window.
#pragma once

#include <cstdint>

#include "toolkit/ZI_Types.h"

// Told about every object the hit test examines, before the test itself; its answer is not read.
typedef int (*ZI_HitCallback)(ZI_Object* object);

// Answers of ZI_HitTestObject.
constexpr int ZI_NO_HIT = 0;
constexpr int ZI_HIT = 1;

// Device units around a pick point that still hit an object.
constexpr float ZI_PICK_TOLERANCE = 2.0f;

// 1 when the primitive is hit by the rectangle, given in sheet coordinates and in device pixels
// (matrix: sheet to device); insideCounts lets a rectangle inside a filled or boxed area hit;
// whollyInside answers a hit only for objects the rectangle contains. 0 otherwise (error 5 for
// an object that is no primitive).
int ZI_HitTestObject(ZI_Object* object, const DidMatrix* matrix, const DidRect* deviceRect, const DidRect* sheetRect,
                     int insideCounts, int whollyInside, ZI_HitCallback callback);
// 1 when a segment between consecutive points meets the rectangle (or lies inside it), else 0.
int ZI_PolylineCrossesRect(const DidPoint* points, int32_t count, const DidRect* rect);
// 0 with the active hotspot of the window's hotspot sheets under the world point, 1 when none is hit.
int ZI_PickHotspot(ZI_Window* window, DidPair worldPoint, ZI_Object** hotspot);
// The zoom at which the image of the first visible sheet holding one shows one image pixel per
// device pixel at the window's view (1.0 when that cannot be told); first and second are kept
// for the callers and not read. 1 when no sheet has an image object.
int ZI_GetImageZoomFactor(ZI_Window* window, int32_t first, int32_t second, float* factor);

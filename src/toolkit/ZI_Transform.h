// World, sheet and device coordinates of a window, the affine transformation of objects, and
// the defining points of each primitive.
//
// A sheet point p is p * scale + offset in world units (the sheet's stored scale and offset);
// a world point goes to device pixels through the window's window-to-device transform. Results
// are 0 for success and 1 for failure, the reason left in the toolkit's error code (6 for a
// missing argument or out-parameter, 5 for an object without the window or sheet it needs).
#pragma once

#include <cstdint>

#include "toolkit/ZI_Types.h"

// The flag bit of a primitive's defining point that marks the point as selected.
constexpr uint8_t ZI_POINT_SELECTED = 0x1;

// ---- points ----
// World to device through the window of the object.
int ZI_WorldToDevicePoint(const void* object, DidPair* out, DidPair point);
// Device to world through the window's device-to-world transform.
int ZI_DeviceToWorldPoint(const void* object, DidPair* out, DidPair point);
// World to the object's sheet: (p - offset) / scale.
int ZI_WorldToSheetPoint(const void* object, DidPair* out, DidPair point);
// The object's sheet to world: p * scale + offset.
int ZI_SheetToWorldPoint(const void* object, DidPair* out, DidPair point);
// Sheet to world, then world to device.
int ZI_SheetToDevicePoint(const void* sheet, DidPair* out, DidPair point);
// Device to world, then world to sheet.
int ZI_DeviceToSheetPoint(const void* sheet, DidPair* out, DidPair point);

// ---- lengths ----
// (a + c) * length of the window-to-device transform.
int ZI_WorldToDeviceLength(const void* object, float* out, float length);
// (a + c) * length of the device-to-world transform.
int ZI_DeviceToWorldLength(const void* object, float* out, float length);
// length * the sheet's scale.
int ZI_SheetToWorldLength(const void* object, float* out, float length);
// Device to world length, divided by the sheet's scale.
int ZI_DeviceToSheetLength(const void* sheet, float* out, float length);
// length * scale, then world to device.
int ZI_SheetToDeviceLength(const void* sheet, float* out, float length);

// The matrix from the sheet's coordinates to the window's device pixels.
int ZI_GetSheetToDeviceMatrix(const ZI_Window* window, const ZI_Sheet* sheet, DidMatrix* matrix);

// ---- transforming objects ----
// Applies the matrix to a window, sheet, hotspot or primitive (with selectedOnly, only to the
// selected defining points); xScale, yScale and rotation (radians) adjust radii, heights, sizes
// and angles. 1 for records it does not handle and when a contained object fails.
int ZI_TransformObject(void* object, const DidMatrix* matrix, float xScale, float yScale, float rotation,
                       int selectedOnly);
// Bakes the sheet's own scale and offset into the object (nothing when they are 1 and 0).
int ZI_ApplySheetScaleToObjects(const ZI_Sheet* sheet, void* object);
// Puts an arc's end points again on its ellipse at their parameter angles (a full ellipse: both at 0).
int ZI_RecomputeArcEnds(ArcData* arc);

// ---- defining points ----
// The number of defining points of a primitive; -1 for other records.
int32_t ZI_GetPointCount(const void* object);
// The defining point of that index, or null.
DidPoint* ZI_GetPointAddress(void* object, int32_t index);
// Allocates and computes the side count + 1 vertices of a regular polygon.
int ZI_AllocPolygonPoints(PolygonData* polygon);
// The rotation that puts a vertex of the regular n-gon around centre on point; 1 for n below 1.
int ZI_PolygonRotation(DidPair centre, DidPair point, int32_t sides, float* angle);

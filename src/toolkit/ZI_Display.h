// The display traversal: draws a window sheet by sheet in stacking order, a sheet object by
// object in drawing order, or a single hotspot or primitive on a drawing device, with the
// decorations that belong to the toolkit (selection marks and highlight colour, hotspot
// highlighting, the crossed box and name of a sheet shown as boundary, the halos, arrowhead and
// text box of callouts). Results are 0 for success and 1 for failure, with the reason in the
// toolkit's error code; a drawing interrupted through the window's redraw interrupt answers 2.
#pragma once

#include <cstdint>

#include "did/draw/DID_Device.h"
#include "did/draw/DID_Region.h"
#include "toolkit/ZI_Types.h"

// Called before every object is considered (the runtime shows a pending wait cursor there).
typedef void (*ZI_PreDrawCallback)();
// A per-primitive test: 0 skips the primitive.
typedef int (*ZI_ObjectFilter)(ZI_Object* object, void* filterData);

// Bits of the display flags: apply the area as a clip rectangle, and one bit per primitive type.
constexpr int32_t ZI_DISPLAY_CLIP = 0x100;
constexpr int32_t ZI_DISPLAY_ARC = 0x01;
constexpr int32_t ZI_DISPLAY_CELL_ARRAY = 0x02;
constexpr int32_t ZI_DISPLAY_TILE_ARRAY = 0x04;
constexpr int32_t ZI_DISPLAY_CALLOUT = 0x08;
constexpr int32_t ZI_DISPLAY_TEXT = 0x10;
constexpr int32_t ZI_DISPLAY_POLYGON = 0x20;
constexpr int32_t ZI_DISPLAY_POLYLINE = 0x40;
constexpr int32_t ZI_DISPLAY_POLYMARKER = 0x80;
constexpr int32_t ZI_DISPLAY_ALL = -1;

// Display mode that keeps the device's world window (the magnifier sets its own).
constexpr int ZI_DISPLAY_KEEP_WORLD = 2;
// Result of a drawing stopped by the redraw interrupt.
constexpr int ZI_DISPLAY_INTERRUPTED = 2;

// Text halo modes: only the width mode grows a callout's text box.
constexpr int32_t ZI_HALO_FRACTION = 1;
constexpr int32_t ZI_HALO_WIDTH = 2;

// The toolkit-wide text halo setting (mode 0 and size 0 at start).
struct TextHaloSetting {
    int32_t mode;  // 0, 1 fraction, 2 width
    float size;    // with mode 2, sheet units added to each side of a callout's text box
};

// What ZI_DisplayToCallback hands its region filter.
struct ZI_RegionFilterData {
    const RegionPointList* pointList;  // the points every drawn primitive's outline must hold
    DidMatrix deviceMatrix;            // the device's transform when the display began
};

// Draws a window, sheet, hotspot or primitive; flush calls DID_Flush after. 0, or 1 (error 5)
// without object or window; what the drawing reported is not passed on.
int ZI_DisplayObject(DidDevice* device, void* object, int mode, int skipSetup, int flush, ZI_PreDrawCallback preDraw);
// Draws the object clipped to the world area min..max and puts the device's clip rectangle back;
// the drawing result.
int ZI_DisplayArea(DidDevice* device, void* object, int mode, int skipSetup, const DidPair* min, const DidPair* max,
                   ZI_PreDrawCallback preDraw);
// Draws with the area and the flags given (0x100 clips to the area and restores the clip after).
int ZI_DisplayClipped(DidDevice* device, void* object, int mode, int skipSetup, const DidPair* min,
                      const DidPair* max, int32_t flags, ZI_PreDrawCallback preDraw);
// Draws only the primitives whose outline region holds every point of pointList.
int ZI_DisplayToCallback(DidDevice* device, void* object, int mode, int skipSetup, int32_t flags,
                         const RegionPointList* pointList, ZI_PreDrawCallback preDraw);
// Puts the device's segment transform back to identity; 1 (error 6) without device.
int ZI_EndDisplay(DidDevice* device);
// Stores the text halo setting; 0.
int ZI_SetTextHalo(int32_t mode, float size);
// The text halo setting in force.
TextHaloSetting ZI_GetTextHalo();

// The region filter of ZI_DisplayToCallback (filterData: a ZI_RegionFilterData); 1 draws.
int ZI_ObjectRegionFilter(ZI_Object* object, void* filterData);
// The point at distance along the polyline from its first point and the index of the segment
// holding it; the first point and 0 when the polyline is not longer than distance.
int ZI_PointAlongPolyline(const DidPoint* points, int count, float distance, int fromStart, DidPair* point);
// The closed arrowhead triangle (tip, left corner, right corner, tip) of length length at tip,
// pointing away from base.
void ZI_CalloutArrowHead(DidPair tip, DidPair base, float length, DidPoint out[4]);
// Sets the device's segment transform to identity.
void ZI_ResetSegmentTransform(DidDevice* device);

// The region layer: areas of the device plane that the toolkit (picking, selection rectangles)
// and the image engine's outline tracer build from primitives, combine and test. Every operation
// goes through one program-wide table of function pointers that the windowing side fills once at
// start-up (RGN_InitTable); the RGN_ wrappers answer a neutral value while a slot is empty, so
// the toolkit works, without hits, before the table is filled.
//
// Points are device pixels after the 2x3 matrix given; pixel coordinates are 32-bit.
#pragma once

#include <cstdint>
#include <vector>

#include "did/draw/DID_Records.h"
#include "did/draw/DID_Types.h"

// One region: the window-system region and the points it was made from.
struct RegionRecord {
    void* region = nullptr;     // the window system's region handle (HRGN), or null
    void* window = nullptr;     // window whose device context is borrowed to paint a mask
    std::vector<float> points;  // own copy of the {x, y} floats of a polygon region, or empty
    int32_t pointCount = 0;     // number of points in the copy
};

// A region painted into bytes: 255 inside, 0 outside, one byte per pixel, row by row. The
// box of the region sits one pixel in, so byte (x + 1, y + 1) is pixel (x, y) of the box and
// the first and last rows and columns are always 0.
struct RegionMask {
    int32_t width = 0;           // box width + 2
    int32_t height = 0;          // box height + 2
    std::vector<uint8_t> bytes;  // width * height bytes
};

// A list of points for the all-inside test, in the form the toolkit's region filter passes:
// the third word is the array of {x, y} floats and the fourth its count.
struct RegionPointList {
    int32_t reserved0 = 0;     // not read
    int32_t reserved1 = 0;     // not read
    const float* points = nullptr;  // count {x, y} pairs
    int32_t count = 0;         // number of points
};

// A counted array of primitive points (slot 14).
struct RegionPointArray {
    int32_t count = 0;               // number of points
    const DidPoint* points = nullptr;  // the points
};

// Answers of RGN_RectInRegion.
constexpr int RGN_RECT_OUTSIDE = 0;  // no pixel of the rectangle is in the region
constexpr int RGN_RECT_INSIDE = 1;   // the four corners are in the region
constexpr int RGN_RECT_PARTLY = 2;   // some pixel is in, not every corner

// Answers of RGN_RegionMask.
constexpr int RGN_MASK_OK = 0;         // the mask was made
constexpr int RGN_MASK_NO_MEMORY = 1;  // no memory (or the window system refused the bitmap)
constexpr int RGN_MASK_EMPTY = 2;      // empty box, no region, or no mask operation

// The 25 operations of the region layer, in slot order.
struct RegionFunctionTable {
    RegionRecord* (*ArcRegion)(const ArcData* arc, const DidMatrix* matrix);                  // 0
    RegionRecord* (*CalloutRegion)(const CalloutData* callout, const DidMatrix* matrix);      // 1
    RegionRecord* (*CellArrayRegion)(const CellArrayData* cells, const DidMatrix* matrix);    // 2
    int (*Equal)(const RegionRecord* a, const RegionRecord* b);                               // 3
    void (*Box)(const RegionRecord* region, float* boxOut);                                   // 4 (four floats)
    int (*RegionMask)(RegionRecord* region, ::RegionMask** maskOut);                          // 5
    void (*FreeMask)(::RegionMask* mask);                                                     // 6
    int (*PointInRegion)(const RegionRecord* region, DidPair point);                          // 7
    int (*PointsInRegion)(const RegionRecord* region, const RegionPointList* list);           // 8
    int (*Unusable)(intptr_t first, intptr_t second);                                         // 9
    int (*IsEmpty)(const RegionRecord* region);                                               // 10
    int (*Offset)(RegionRecord* region, float dx, float dy);                                  // 11
    RegionRecord* (*PolygonRegion)(const float* points, int count, int winding);              // 12
    RegionRecord* (*PolylineRegion)(const PolylineData* polyline, const DidMatrix* matrix);   // 13
    RegionRecord* (*PointListRegion)(const RegionPointArray* points, const DidMatrix* matrix); // 14
    int (*EmptyRegion)(RegionRecord* region);                                                 // 15
    void (*FreeRegion)(RegionRecord* region);                                                 // 16
    int (*RectInRegion)(const RegionRecord* region, float x, float y, float width, float height);  // 17
    int (*ShrinkToBox)(RegionRecord* region, float dx, float dy);                             // 18
    RegionRecord* (*Difference)(const RegionRecord* a, const RegionRecord* b);                // 19
    RegionRecord* (*TextRegion)(const TextData* text, const DidMatrix* matrix);               // 20
    RegionRecord* (*TileArrayRegion)(const TileArrayData* tiles, const DidMatrix* matrix);    // 21
    RegionRecord* (*Union)(const RegionRecord* a, const RegionRecord* b);                     // 22
    RegionRecord* (*UnionRect)(const RegionRecord* region, const DidRect* rect);              // 23
    RegionRecord* (*Xor)(const RegionRecord* a, const RegionRecord* b);                       // 24
};

// The program-wide table (all slots empty until RGN_InitTable fills them).
RegionFunctionTable& RGN_Table();

// A zeroed record made empty by slot 15; null when memory fails or the slot fails; the record as
// it is when the slot is empty.
RegionRecord* RGN_New();
// Frees the region (slot 16 first) and its point copy; nothing for no region.
void RGN_Free(RegionRecord* region);
// The outline region of an arc (slot 0); null with an empty slot.
RegionRecord* RGN_FromArc(const ArcData* arc, const DidMatrix* matrix);
// Leader outline united with the text box (slot 1); null with an empty slot.
RegionRecord* RGN_FromCallout(const CalloutData* callout, const DidMatrix* matrix);
// The box of a cell array (slot 2); null with an empty slot.
RegionRecord* RGN_FromCellArray(const CellArrayData* cells, const DidMatrix* matrix);
// The outline region of a polyline (slot 13); null with an empty slot.
RegionRecord* RGN_FromPolyline(const PolylineData* polyline, const DidMatrix* matrix);
// The box of a text (slot 20); null with an empty slot.
RegionRecord* RGN_FromText(const TextData* text, const DidMatrix* matrix);
// The box of a tile array (slot 21); null with an empty slot.
RegionRecord* RGN_FromTileArray(const TileArrayData* tiles, const DidMatrix* matrix);
// The polygon of count {x, y} device floats, even-odd or winding (slot 12); null with an empty slot.
RegionRecord* RGN_FromPoints(const float* points, int count, int winding);
// 1 when every point of the list is inside (slot 8); 0 with an empty slot.
int RGN_PointsInRegion(const RegionRecord* region, const RegionPointList* list);
// RGN_RECT_OUTSIDE, _INSIDE or _PARTLY for the rectangle (slot 17); 0 with an empty slot.
int RGN_RectInRegion(const RegionRecord* region, float x, float y, float width, float height);
// Paints the region into a new mask (slot 5): RGN_MASK_OK, _NO_MEMORY or _EMPTY (also for an empty slot).
int RGN_RegionMask(RegionRecord* region, RegionMask** maskOut);
// Frees a mask of RGN_RegionMask (slot 6).
void RGN_FreeMask(RegionMask* mask);
// Moves the region by dx, dy pixels (slot 11).
void RGN_Offset(RegionRecord* region, float dx, float dy);
// The region's box as left, top, right, bottom floats (slot 4).
void RGN_GetBox(const RegionRecord* region, float* boxOut);
// 1 when the region is empty (slot 10); 1 also with an empty slot or no region.
int RGN_IsEmpty(const RegionRecord* region);
// 1 when the count {x, y} points lie on one line within the tolerance, else 0.
int RGN_IsStraightLine(const float* points, int count, float tolerance);

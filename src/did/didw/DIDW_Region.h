// The region layer's operations on the window system's regions (the RGNW_ functions) and the
// start-up call that puts them into the region table. Callers outside the drawing layer use the
// RGN_ wrappers of did/draw/DID_Region.h; these are the table's contents.
#pragma once

#include "did/draw/DID_Region.h"

// Extra answer of RGNW_RegionMask: the record has no window, or its device contexts or bitmap
// could not be made.
constexpr int RGN_MASK_NO_DEVICE = 3;

// Fills the 25 slots of the region table with the operations below; answers 0.
int RGN_InitTable();

// Slot 0: the arc's sampled outline (7-degree steps) as an even-odd polygon.
RegionRecord* RGNW_ArcRegion(const ArcData* arc, const DidMatrix* matrix);
// Slot 1: the leader's outline united with the text's box; null when the leader gives none.
RegionRecord* RGNW_CalloutRegion(const CalloutData* callout, const DidMatrix* matrix);
// Slot 2: the cell array's extent box.
RegionRecord* RGNW_CellArrayRegion(const CellArrayData* cells, const DidMatrix* matrix);
// Slot 3: 1 when both hold the same pixels (or the same handle); 0 when either is missing.
int RGNW_Equal(const RegionRecord* a, const RegionRecord* b);
// Slot 4: left, top, right, bottom (right and bottom exclusive); zeros for no or an empty region.
void RGNW_Box(const RegionRecord* region, float* boxOut);
// Slot 5: paints the region into a new mask through the record's window; RGN_MASK_ answers.
int RGNW_RegionMask(RegionRecord* region, RegionMask** maskOut);
// Slot 6: frees a mask (null is ignored).
void RGNW_FreeMask(RegionMask* mask);
// Slot 7: 1 when the rounded point is inside.
int RGNW_PointInRegion(const RegionRecord* region, DidPair point);
// Slot 8: 1 when every truncated point of the list is inside (1 for an empty list); 0 for no region.
int RGNW_PointsInRegion(const RegionRecord* region, const RegionPointList* list);
// Slot 9: kept empty in the table's order; answers 0.
int RGNW_Unusable(intptr_t first, intptr_t second);
// Slot 10: 1 for no region or an empty one, else 0.
int RGNW_IsEmpty(const RegionRecord* region);
// Slot 11: moves the region by the rounded amounts; 1, 0 without region.
int RGNW_Offset(RegionRecord* region, float dx, float dy);
// Slot 12: the polygon of count {x, y} floats (winding flag: non-zero fill), keeping a copy of them.
RegionRecord* RGNW_PolygonRegion(const float* points, int count, int winding);
// Slot 13: the outline of a polyline's points (RGNW_WidePolyline).
RegionRecord* RGNW_PolylineRegion(const PolylineData* polyline, const DidMatrix* matrix);
// Slot 14: the outline of a counted point array (RGNW_WidePolyline).
RegionRecord* RGNW_PointListRegion(const RegionPointArray* points, const DidMatrix* matrix);
// Slot 15: makes the record's region the empty polygon; 0 ok, 1 failure.
int RGNW_EmptyRegion(RegionRecord* region);
// Slot 16: deletes the window-system region and the point copy.
void RGNW_FreeRegion(RegionRecord* region);
// Slot 17: RGN_RECT_OUTSIDE, _INSIDE (all four corners in) or _PARTLY for the pixel rectangle.
int RGNW_RectInRegion(const RegionRecord* region, float x, float y, float width, float height);
// Slot 18: cuts the region to its box less dx at the right and dy at the bottom; 1, 0 without region.
int RGNW_ShrinkToBox(RegionRecord* region, float dx, float dy);
// Slot 19: a new region a minus b; null when either is missing.
RegionRecord* RGNW_Difference(const RegionRecord* a, const RegionRecord* b);
// Slot 20: the text's extent box.
RegionRecord* RGNW_TextRegion(const TextData* text, const DidMatrix* matrix);
// Slot 21: the tile array's extent box.
RegionRecord* RGNW_TileArrayRegion(const TileArrayData* tiles, const DidMatrix* matrix);
// Slot 22: a new region a or b; null when either is missing.
RegionRecord* RGNW_Union(const RegionRecord* a, const RegionRecord* b);
// Slot 23: a new region of the region (when given) and the rectangle {x1, y1, x2, y2}.
RegionRecord* RGNW_UnionRect(const RegionRecord* region, const DidRect* rect);
// Slot 24: a new region a xor b; null when either is missing.
RegionRecord* RGNW_Xor(const RegionRecord* a, const RegionRecord* b);

// The outline region of count primitive points through the matrix (null: identity): a pixel
// square for one point, a band for points on one line, else their polygon; null for no points.
RegionRecord* RGNW_WidePolyline(const DidPoint* points, int count, const DidMatrix* matrix);

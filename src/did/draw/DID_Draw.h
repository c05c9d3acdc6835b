// Drawing of primitive records: the visibility test, the common frame of the draw operations
// (visibility, pen and brush, driver slot, extent box), and the sampling of elliptical arcs.
#pragma once

#include "did/draw/DID_Device.h"
#include "did/draw/DID_Records.h"

#include <new>

// Runs the drawing of one primitive: memory running out anywhere below it (the driver, the
// raster core) fails the primitive with DID_ERR_NO_MEMORY instead of ending the program.
template <class Draw>
int DID_GuardMemory(Draw&& draw)
{
    try {
        return draw();
    } catch (const std::bad_alloc&) {
        return DID_Fail(DID_ERR_NO_MEMORY);
    }
}

// Polylines, disjoint polylines, polygons and polygon sets.
int DID_DrawPolyline(DidDevice* device, PolylineData* record, int extra, int drawingMode, int displayMode, int flag);
// Regular polygons through slot 21 (a missing record gives 4002).
int DID_DrawPolygon(DidDevice* device, PolygonData* record, int extra, int drawingMode, int displayMode, int flag);
// Arcs, circles and ellipses through slot 2.
int DID_DrawArc(DidDevice* device, ArcData* record, int extra, int drawingMode, int displayMode, int flag);
// Polymarkers through slot 22 with the pen of the marker colour.
int DID_DrawPolymarker(DidDevice* device, PolymarkerData* record, float sizeFactor, int extra, int drawingMode,
                       int displayMode, int flag);
// Tile arrays, one slot-24 call per tile, row by row, right and downward from the origin.
int DID_DrawTileArray(DidDevice* device, TileArrayData* record, int extra, int drawingMode, int displayMode, int flag);
// Cell arrays: axis-aligned ones as images, others cell by cell through slot 19.
int DID_DrawCellArray(DidDevice* device, CellArrayData* record);
// Marks at points given as pairs of floats, with the pen of the colour entry.
int DID_DrawSelectionMarks(DidDevice* device, const ColorEntry* colour, const float* points, int count);
// 1 when the box {min x, min y, max x, max y} meets one of the rectangles (touching counts).
int DID_BoxVisible(const DidRect* box, const DidRect* rects, int count);
// Parametric start and end angles (radians) of the start and end vectors on a rotated ellipse.
void DID_ArcAngles(DidPair startVector, DidPair endVector, float rotation, float firstRadius, float secondRadius,
                   float* startAngleOut, float* endAngleOut);
// Samples an arc into points (pairs of floats, allocated with DID_Alloc, freed by the caller with
// DID_Free) through matrix (null: identity); answers the count, 0 when memory fails (4000).
int DID_ArcToPoints(DidPair centre, float firstRadius, float secondRadius, const DidPair* startVector,
                    const DidPair* endVector, float rotation, int closeType, float tolerance, DidPair** pointsOut,
                    int* countOut, const DidMatrix* matrix);
// The box of the sampled outline (from the centre for a pie); 1.
int DID_ArcOutlineExtent(DidPair centre, float firstRadius, float secondRadius, const DidPair* startVector,
                         const DidPair* endVector, float rotation, int pieFlag, float tolerance, DidRect* extentOut);

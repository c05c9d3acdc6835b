// Conversions between the parameters of CGM elements, as the CGM reader decodes them and the CGM
// writer encodes them, and the primitive records of the drawing layer: points through a 2x3 matrix
// and a scale factor, closed point lists, text records and finished text bundles.
// Answers of every conversion: 0 success, 1 failure (missing argument, unsupported VDC type,
// memory), 2 degenerate data (negative count, zero-size rectangle, short vectors, small heights).
#pragma once

#include <cstdint>

#include "cgmrt/CGM_Types.h"
#include "did/draw/DID_Records.h"
#include "did/draw/FNT_Font.h"

constexpr int CVT_OK = 0;          // converted
constexpr int CVT_FAILED = 1;      // missing argument, unsupported data or memory
constexpr int CVT_DEGENERATE = 2;  // data that describe nothing drawable

constexpr int CVT_VDC_INTEGER = 0;  // VDC type: 32-bit integers
constexpr int CVT_VDC_REAL = 1;     // VDC type: doubles

// ---- points from the file ----
// Points through the matrix (null: identity), scaled when scaleFlag is 1, summed when incremental.
int CVT_VdcPoints2Points(DidPoint* pointsOut, const CgmPoint* points, int count, int incremental, int vdcType,
                         int scaleFlag, float scale, const DidMatrix* matrix);
// The same for polygon-set vertices, with their edge flags mapped to the internal 1..4.
int CVT_VdcPolygonSet2Points(DidPoint* pointsOut, int32_t* edgeFlagsOut, int incremental,
                             const CgmPolygonSetVertex* vertices, int count, int vdcType, int scaleFlag, float scale,
                             const DidMatrix* matrix);
// A polyline (kind 0) record's points from a LINE point list.
int CVT_Polyline2PointList(PolylineData* record, int incremental, const CgmPointList* list, int vdcType,
                           int scaleFlag, float scale, const DidMatrix* matrix);
// A disjoint polyline (kind 1) from a DISJTLINE point list.
int CVT_DisjointPolyline2PointList(PolylineData* record, int incremental, const CgmPointList* list, int vdcType,
                                   int scaleFlag, float scale, const DidMatrix* matrix);
// A polygon (kind 2) from a POLYGON point list.
int CVT_Polygon2PointList(PolylineData* record, int incremental, const CgmPointList* list, int vdcType,
                          int scaleFlag, float scale, const DidMatrix* matrix);
// A polygon set (kind 3) with its edge flags from a POLYGONSET list.
int CVT_PolygonSet2PointList(PolylineData* record, int incremental, const CgmPolygonSetList* list, int vdcType,
                             int scaleFlag, float scale, const DidMatrix* matrix);
// A regular-polygon record's count + 1 vertices (the last repeats the first) from a point list.
int CVT_Polygon2ClosedPointList(PolygonData* record, int incremental, const CgmPointList* list, int vdcType,
                                int scaleFlag, float scale, const DidMatrix* matrix);
// A polymarker record's points.
int CVT_Polymarker2PointList(PolymarkerData* record, int incremental, const CgmPointList* list, int vdcType,
                             int scaleFlag, float scale, const DidMatrix* matrix);
// A RECTANGLE's two corners as a closed 5-point polygon; 2 when it has no width or height.
int CVT_Rect2Polygon(PolylineData* record, const CgmPoint* corner1, const CgmPoint* corner2, int vdcType,
                     int scaleFlag, float scale, const DidMatrix* matrix);

// ---- points to the file ----
// Points as rounded integers or doubles, times scale when scaleFlag is 1.
int CVT_Points2VdcPoints(CgmPoint* pointsOut, int vdcType, int scaleFlag, float scale, int count,
                         const DidPoint* points);
// The same for polygon-set vertices, their internal edge flags mapped back to 0..3.
int CVT_FlaggedPoints2VdcPoints(CgmPolygonSetVertex* verticesOut, int vdcType, int scaleFlag, float scale,
                                int count, const DidPoint* points, const int32_t* edgeFlags);
// A new point list (free list->points with DID_Free) of a polyline record.
int CVT_Polyline2VdcPoints(CgmPointList* listOut, int vdcType, int scaleFlag, float scale,
                           const PolylineData* record);
// The same for a disjoint polyline.
int CVT_DisjointPolyline2VdcPoints(CgmPointList* listOut, int vdcType, int scaleFlag, float scale,
                                   const PolylineData* record);
// The same for a polygon.
int CVT_Polygon2VdcPoints(CgmPointList* listOut, int vdcType, int scaleFlag, float scale,
                          const PolylineData* record);
// A new vertex list (free with DID_Free) of a polygon-set record.
int CVT_PolygonSet2VdcPoints(CgmPolygonSetList* listOut, int vdcType, int scaleFlag, float scale,
                             const PolylineData* record);
// The n vertices of a regular polygon, without the closing copy.
int CVT_PolygonObject2VdcPoints(CgmPointList* listOut, int vdcType, int scaleFlag, float scale,
                                const PolygonData* record);
// The points of a polymarker.
int CVT_Polymarker2VdcPoints(CgmPointList* listOut, int vdcType, int scaleFlag, float scale,
                             const PolymarkerData* record);
// A width or size: a real when scaled (mode other than 0), else scaled and stored by the VDC type.
int CVT_Scalar2Vdc(CgmWidthParams* out, float value, int vdcType, int widthMode, int scaleFlag,
                   float scale);

// ---- text ----
// A text record's position (transformed, scaled) and own copy of the TEXT's string.
int CVT_Text2TextData(TextData* record, const CgmTextParams* params, int vdcType, int scaleFlag, float scale,
                      const DidMatrix* matrix);
// The same from RESTRTEXT, with its box width and height (scaled, not transformed) out; 0 on failure.
int CVT_RestrictedText2TextData(TextData* record, const CgmRestrTextParams* params, int vdcType, int scaleFlag,
                                float scale, const DidMatrix* matrix, float* boxWidthOut, float* boxHeightOut);
// RESTRTEXT parameters of a text record (free params->text with DID_Free).
int CVT_TextData2RestrictedText(CgmRestrTextParams* params, int vdcType, int scaleFlag, float scale,
                                const TextData* record);
// Finishes a text bundle: unit vectors, advance factors, alignments and code, font entry; for
// restricted text also the height and expansion that fit the box. restrictedFlag is 0 for a
// plain text, else the restricted text type (1 basic to 6 justified; another value is basic).
int CVT_TextAttr2TextGeometry(TextAttributes* bundle, const TextData* record, FontCache* registry,
                              int restrictedFlag, float boxWidth, float boxHeight);

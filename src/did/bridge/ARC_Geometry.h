// Conversion of CGM circle, arc and ellipse elements into the one canonical arc form (centre,
// two radii, rotation, start and end points on the curve, close type) and back, and of BEGIN
// TILE ARRAY parameters into a tile array's geometry and back.
#pragma once

#include <cstdint>

#include "cgmrt/CGM_Types.h"
#include "did/draw/DID_Records.h"
#include "did/draw/DID_Types.h"

// Answers of the conversions into the canonical form.
constexpr int ARC_DONE = 0;       // converted
constexpr int ARC_FAILED = 1;     // failure
constexpr int ARC_NOTHING = 2;    // nothing to draw: the element is skipped

// Scale mode that multiplies points and lengths by the factor (metric pictures).
constexpr int ARC_SCALE_METRIC = 1;

// ---- into the canonical form: (arc, parameters, VDC type, scale mode, factor, matrix) ----
// CIRCLE.
int ARC_FromCircle(ArcGeometry* arc, const CgmCircleParams* params, int vdcType, int scaleMode, float factor,
                   const DidMatrix* matrix);
// CIRCULAR ARC 3 POINT.
int ARC_FromArc3Pt(ArcGeometry* arc, const CgmArc3PtParams* params, int vdcType, int scaleMode, float factor,
                   const DidMatrix* matrix);
// CIRCULAR ARC 3 POINT CLOSE (PIE -> 1, CHORD -> 2).
int ARC_FromArc3PtClose(ArcGeometry* arc, const CgmArc3PtParams* params, int vdcType, int scaleMode, float factor,
                        const DidMatrix* matrix);
// CIRCULAR ARC CENTRE.
int ARC_FromArcCtr(ArcGeometry* arc, const CgmArcCtrParams* params, int vdcType, int scaleMode, float factor,
                   const DidMatrix* matrix);
// CIRCULAR ARC CENTRE CLOSE.
int ARC_FromArcCtrClose(ArcGeometry* arc, const CgmArcCtrParams* params, int vdcType, int scaleMode, float factor,
                        const DidMatrix* matrix);
// ELLIPSE (centre and the two conjugate diameter end points of the parameters).
int ARC_FromEllipse(ArcGeometry* arc, const CgmEllipArcParams* params, int vdcType, int scaleMode, float factor,
                    const DidMatrix* matrix);
// ELLIPTICAL ARC.
int ARC_FromEllipArc(ArcGeometry* arc, const CgmEllipArcParams* params, int vdcType, int scaleMode, float factor,
                     const DidMatrix* matrix);
// ELLIPTICAL ARC CLOSE.
int ARC_FromEllipArcClose(ArcGeometry* arc, const CgmEllipArcParams* params, int vdcType, int scaleMode,
                          float factor, const DidMatrix* matrix);
// BEGIN TILE ARRAY into a tile array's geometry and zeroed tile records (freed with DID_FreeTileArray).
int ARC_FromBegTileArray(TileArrayData* tiles, const CgmTileArrayParams* params, int vdcType, int scaleMode,
                         float factor, const DidMatrix* matrix);

// ---- shared steps ----
// Transforms (and scales) three points of a three-point arc and fits the circle through them.
int ARC_Transform3Points(ArcGeometry* arc, const CgmPoint points[3], int vdcType, int scaleMode, float factor,
                         const DidMatrix* matrix);
// The counter-clockwise circular arc through p1, p2, p3; 2 for collinear points.
int ARC_CircleThrough3Points(ArcGeometry* arc, DidPair p1, DidPair p2, DidPair p3);
// A circular arc from centre, radius and start and end vectors (in element values).
int ARC_FromCentreRadius(ArcGeometry* arc, const CgmPoint* centre, const CgmVdcValue* radius, const CgmPoint* startVector,
                         const CgmPoint* endVector, int vdcType, int scaleMode, float factor, const DidMatrix* matrix);
// An ellipse or elliptical arc from centre, conjugate diameter end points and vectors; full: no vectors.
int ARC_FromEllipseParams(ArcGeometry* arc, const CgmPoint* centre, const CgmPoint* first, const CgmPoint* second,
                          const CgmPoint* startVector, const CgmPoint* endVector, int vdcType, int scaleMode,
                          float factor, const DidMatrix* matrix, int full);
// Turns the start and end vectors held in arc->start and arc->end into points on the curve.
void ARC_EndPointsFromAngles(ArcGeometry* arc);

// ---- out of the canonical form ----
// Chooses the element (CGM_ELEM_*) and fills its static parameter record; answers 0.
int ARC_ToElement(const void** parametersOut, int* elementOut, int realFlag, int scaleMode, float factor,
                  const ArcGeometry* arc);
// Fillers of the parameter records.
void ARC_ToCircleParams(CgmCircleParams* params, int realFlag, int scaleMode, float factor, const ArcGeometry* arc);
void ARC_ToArcCtrParams(CgmArcCtrParams* params, int realFlag, int scaleMode, float factor, const ArcGeometry* arc);
void ARC_ToEllipseParams(CgmEllipArcParams* params, int realFlag, int scaleMode, float factor, const ArcGeometry* arc);
// BEGIN TILE ARRAY parameters of a tile array; 0, or 1 for a real flag other than 0 and 1.
int ARC_TileArrayToParams(CgmTileArrayParams* params, const TileArrayData* tiles, int colourMode, int realFlag,
                          int scaleMode, float factor);

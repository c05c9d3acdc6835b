// Points of CGM elements to the drawing layer's records and back. The file's VDC (integers or
// doubles) become the sheet's floats through the element's 2x3 matrix and scale factor; writing
// scales and rounds them back.
#include <climits>
#include <cmath>
#include <cstring>

#include "did/bridge/CVT_Convert.h"
#include "did/bridge/CVT_Internal.h"
#include "did/draw/DID_Device.h"

// CGM edge-out flags 0 invisible, 1 visible, 2 close invisible, 3 close visible become 1..4.
static int32_t _CVT_EdgeFlagIn(int32_t flag) { return flag >= 0 && flag <= 3 ? flag + 1 : 2; }

// Undoes _CVT_EdgeFlagIn for the four file values: file flag 3 is held as 4 and written as 3
// again. The fallbacks differ: an unknown file flag such as 7 comes in as 2 (visible) and goes out
// as 1, while an internal flag outside 1..4 goes out as 0 (invisible).
static int32_t _CVT_EdgeFlagOut(int32_t flag) { return flag >= 1 && flag <= 4 ? flag - 1 : 0; }

// The order of the checks decides the answer: a negative count gives CVT_DEGENERATE even with an
// unknown VDC type, and an empty list succeeds before the pointers are looked at, so null arrays
// are allowed with count 0.
int CVT_VdcPoints2Points(DidPoint* pointsOut, const CgmPoint* points, int count, int incremental, int vdcType,
                         int scaleFlag, float scale, const DidMatrix* matrix) {
    if (count < 0) return CVT_DEGENERATE;
    if (!_CVT_KnownVdc(vdcType)) return CVT_FAILED;
    if (count == 0) return CVT_OK;
    if (!pointsOut || !points) return CVT_FAILED;
    const DidMatrix m = matrix ? *matrix : DID_IdentityMatrix();
    // Running position for incremental lists. It starts at zero, so the first entry stands as a
    // position and later ones are offsets from the point before: with no matrix or scale, (10,10),
    // (5,0), (0,5) become (10,10), (15,10), (15,15).
    float sumX = 0.0f, sumY = 0.0f;
    for (int k = 0; k < count; ++k) {
        DidPoint p = _CVT_Transform(points[k], vdcType, scaleFlag, scale, &m);
        if (incremental) {
            sumX += p.x;
            sumY += p.y;
            p.x = sumX;
            p.y = sumY;
        }
        p.flag = 0;
        pointsOut[k] = p;
    }
    return CVT_OK;
}

// Works like CVT_VdcPoints2Points and fills a parallel flag array, edgeFlagsOut[k] belonging to
// pointsOut[k]. The VDC type is tested before the count here, so an unknown type with a negative
// count gives CVT_FAILED, not CVT_DEGENERATE.
int CVT_VdcPolygonSet2Points(DidPoint* pointsOut, int32_t* edgeFlagsOut, int incremental,
                             const CgmPolygonSetVertex* vertices, int count, int vdcType, int scaleFlag, float scale,
                             const DidMatrix* matrix) {
    if (!_CVT_KnownVdc(vdcType)) return CVT_FAILED;
    if (count < 0) return CVT_DEGENERATE;
    if (count == 0) return CVT_OK;
    if (!pointsOut || !edgeFlagsOut || !vertices) return CVT_FAILED;
    const DidMatrix m = matrix ? *matrix : DID_IdentityMatrix();
    float sumX = 0.0f, sumY = 0.0f;
    for (int k = 0; k < count; ++k) {
        DidPoint p = _CVT_Transform(vertices[k].point, vdcType, scaleFlag, scale, &m);
        // The sum runs on through the whole list; a close flag does not restart it, so the first
        // vertex of a following polygon is an offset from the last vertex of the one before.
        if (incremental) {
            sumX += p.x;
            sumY += p.y;
            p.x = sumX;
            p.y = sumY;
        }
        pointsOut[k] = p;
        edgeFlagsOut[k] = _CVT_EdgeFlagIn(vertices[k].edgeFlag);
    }
    return CVT_OK;
}

// A count of zero or less still asks for one element, so an empty list gets an array of its own
// and callers can treat a null result as a failed allocation. A negative count is therefore not
// caught here; callers must refuse it first.
template <typename T>
static T* _CVT_NewArray(int count) {
    return static_cast<T*>(DID_Alloc(sizeof(T) * size_t(count > 0 ? count : 1), __FILE__, __LINE__));
}

// The points of a point-list element, converted into a new array with `spare` unused places
// after them; the array is the caller's only when the answer is CVT_OK.
static int _CVT_NewPoints(DidPoint** out, int spare, int incremental, const CgmPointList* list, int vdcType,
                          int scaleFlag, float scale, const DidMatrix* matrix) {
    // Tested before the allocation, so an unknown type is refused without having to give memory
    // back.
    if (!_CVT_KnownVdc(vdcType)) return CVT_FAILED;
    DidPoint* points = _CVT_NewArray<DidPoint>(list->count + spare);
    if (!points) return CVT_FAILED;
    const int answer = CVT_VdcPoints2Points(points, list->points, list->count, incremental, vdcType, scaleFlag,
                                            scale, matrix);
    // The array is released here and *out stays untouched, which lets callers pass the answer on
    // without any cleanup.
    if (answer != CVT_OK) {
        DID_Free(points, __FILE__, __LINE__);
        return answer;
    }
    *out = points;
    return CVT_OK;
}

// The points of a point-list element into a new array of a polyline record of the given kind.
static int _CVT_PointListRecord(PolylineData* record, int kind, int incremental, const CgmPointList* list,
                                int vdcType, int scaleFlag, float scale, const DidMatrix* matrix) {
    if (!record || !list) return CVT_FAILED;
    // Must come before _CVT_NewPoints, which sizes its array from the count.
    if (list->count < 0) return CVT_DEGENERATE;
    DidPoint* points = nullptr;
    const int answer = _CVT_NewPoints(&points, 0, incremental, list, vdcType, scaleFlag, scale, matrix);
    if (answer != CVT_OK) return answer;
    // The record is written only once the conversion has succeeded, so a failure leaves it as it
    // was. Its earlier pointers are overwritten without being freed; a record that still owns
    // arrays must be released by the caller first.
    record->kind = kind;
    record->count = list->count;
    record->points = points;
    // Cleared so that a reused record does not keep a pointer to the flags of an earlier polygon
    // set.
    record->edgeFlags = nullptr;
    return CVT_OK;
}

int CVT_Polyline2PointList(PolylineData* record, int incremental, const CgmPointList* list, int vdcType,
                           int scaleFlag, float scale, const DidMatrix* matrix) {
    return _CVT_PointListRecord(record, 0, incremental, list, vdcType, scaleFlag, scale, matrix);
}

// The points are stored in file order without checking that they form pairs; an odd count is kept
// as it is.
int CVT_DisjointPolyline2PointList(PolylineData* record, int incremental, const CgmPointList* list, int vdcType,
                                   int scaleFlag, float scale, const DidMatrix* matrix) {
    return _CVT_PointListRecord(record, 1, incremental, list, vdcType, scaleFlag, scale, matrix);
}

// No closing point is added: the count stays that of the list, unlike the outline made by
// CVT_Rect2Polygon, whose last point repeats the first.
int CVT_Polygon2PointList(PolylineData* record, int incremental, const CgmPointList* list, int vdcType,
                          int scaleFlag, float scale, const DidMatrix* matrix) {
    return _CVT_PointListRecord(record, 2, incremental, list, vdcType, scaleFlag, scale, matrix);
}

// Whether the vertices are summed depends on the incremental argument alone; the list's own
// incremental field is not consulted.
int CVT_PolygonSet2PointList(PolylineData* record, int incremental, const CgmPolygonSetList* list, int vdcType,
                             int scaleFlag, float scale, const DidMatrix* matrix) {
    if (!record || !list) return CVT_FAILED;
    if (list->count < 0) return CVT_DEGENERATE;
    if (!_CVT_KnownVdc(vdcType)) return CVT_FAILED;
    DidPoint* points = _CVT_NewArray<DidPoint>(list->count);
    int32_t* flags = _CVT_NewArray<int32_t>(list->count);
    // One allocation can succeed while the other fails, so both pointers are handed back to keep
    // the successful one from leaking.
    if (!points || !flags) {
        DID_Free(points, __FILE__, __LINE__);
        DID_Free(flags, __FILE__, __LINE__);
        return CVT_FAILED;
    }
    const int answer = CVT_VdcPolygonSet2Points(points, flags, incremental, list->vertices, list->count, vdcType,
                                                scaleFlag, scale, matrix);
    if (answer != CVT_OK) {
        DID_Free(points, __FILE__, __LINE__);
        DID_Free(flags, __FILE__, __LINE__);
        return answer;
    }
    // Both arrays pass to the record together and have count entries each, so they must be
    // replaced and freed as a pair.
    record->kind = 3;
    record->count = list->count;
    record->points = points;
    record->edgeFlags = flags;
    return CVT_OK;
}

// Fills only the side count and the vertices; the record's other fields keep their values. A
// triangle gives an array of 4 points with sides = 3, so code walking the vertices has to know
// that index sides is the closing copy.
int CVT_Polygon2ClosedPointList(PolygonData* record, int incremental, const CgmPointList* list, int vdcType,
                                int scaleFlag, float scale, const DidMatrix* matrix) {
    if (!record || !list) return CVT_FAILED;
    // Without a first vertex there is nothing to close the outline with.
    if (list->count < 1) return CVT_DEGENERATE;
    DidPoint* vertices = nullptr;
    const int answer = _CVT_NewPoints(&vertices, 1, incremental, list, vdcType, scaleFlag, scale, matrix);
    if (answer != CVT_OK) return answer;
    // Fills the one spare place asked for above. It has to follow the conversion, because only
    // then does the first vertex hold its final sheet position.
    vertices[list->count] = vertices[0];
    record->sides = list->count;
    record->vertices = vertices;
    return CVT_OK;
}

// An empty list is accepted: the record then has count 0 and a one-element array that still has to
// be freed.
int CVT_Polymarker2PointList(PolymarkerData* record, int incremental, const CgmPointList* list, int vdcType,
                             int scaleFlag, float scale, const DidMatrix* matrix) {
    if (!record || !list) return CVT_FAILED;
    if (list->count < 0) return CVT_DEGENERATE;
    DidPoint* points = nullptr;
    const int answer = _CVT_NewPoints(&points, 0, incremental, list, vdcType, scaleFlag, scale, matrix);
    if (answer != CVT_OK) return answer;
    record->count = list->count;
    record->points = points;
    return CVT_OK;
}

int CVT_Rect2Polygon(PolylineData* record, const CgmPoint* corner1, const CgmPoint* corner2, int vdcType,
                     int scaleFlag, float scale, const DidMatrix* matrix) {
    if (!record || !corner1 || !corner2) return CVT_FAILED;
    if (!_CVT_KnownVdc(vdcType)) return CVT_FAILED;
    const DidMatrix m = matrix ? *matrix : DID_IdentityMatrix();
    const DidPoint p1 = _CVT_Transform(*corner1, vdcType, scaleFlag, scale, &m);
    const DidPoint p2 = _CVT_Transform(*corner2, vdcType, scaleFlag, scale, &m);
    // Compared as floats after matrix and scale, so corners that differ in the file can still
    // coincide: the integers 16777216 and 16777217 become the same float, and the rectangle counts
    // as having no width or height.
    if (p1.x == p2.x || p1.y == p2.y) return CVT_DEGENERATE;
    DidPoint* points = _CVT_NewArray<DidPoint>(5);
    if (!points) return CVT_FAILED;
    // The two missing corners take x from one given corner and y from the other. With p1 = (0,0)
    // and p2 = (4,2) the outline runs (4,2), (4,0), (0,0), (0,2) and back to (4,2).
    const float xs[5] = {p2.x, p2.x, p1.x, p1.x, p2.x};
    const float ys[5] = {p2.y, p1.y, p1.y, p2.y, p2.y};
    for (int k = 0; k < 5; ++k) {
        points[k].x = xs[k];
        points[k].y = ys[k];
        points[k].flag = 0;
    }
    record->kind = 2;
    record->count = 5;
    record->points = points;
    record->edgeFlags = nullptr;
    return CVT_OK;
}

// Multiplies by the scale just as reading does, so undoing a reading factor of 0.001 takes a
// factor of 1000 here: 1.25 is then written as 1250. No matrix is applied; the points are written
// in the coordinates the record holds.
int CVT_Points2VdcPoints(CgmPoint* pointsOut, int vdcType, int scaleFlag, float scale, int count,
                         const DidPoint* points) {
    if (count < 0) return CVT_DEGENERATE;
    if (!_CVT_KnownVdc(vdcType)) return CVT_FAILED;
    if (count == 0) return CVT_OK;
    if (!pointsOut || !points) return CVT_FAILED;
    for (int k = 0; k < count; ++k) {
        pointsOut[k].x = _CVT_ToVdc(points[k].x, vdcType, scaleFlag, scale);
        pointsOut[k].y = _CVT_ToVdc(points[k].y, vdcType, scaleFlag, scale);
    }
    return CVT_OK;
}

int CVT_FlaggedPoints2VdcPoints(CgmPolygonSetVertex* verticesOut, int vdcType, int scaleFlag, float scale,
                                int count, const DidPoint* points, const int32_t* edgeFlags) {
    if (count < 0) return CVT_DEGENERATE;
    if (!_CVT_KnownVdc(vdcType)) return CVT_FAILED;
    if (count == 0) return CVT_OK;
    // The flag array is left out of this test because it is optional.
    if (!verticesOut || !points) return CVT_FAILED;
    for (int k = 0; k < count; ++k) {
        verticesOut[k].point.x = _CVT_ToVdc(points[k].x, vdcType, scaleFlag, scale);
        verticesOut[k].point.y = _CVT_ToVdc(points[k].y, vdcType, scaleFlag, scale);
        // Without a flag array each vertex is given 0, which lies outside 1..4 and is written as
        // 0, an invisible edge.
        verticesOut[k].edgeFlag = _CVT_EdgeFlagOut(edgeFlags ? edgeFlags[k] : 0);
    }
    return CVT_OK;
}

// A new written point list of count points.
static int _CVT_WriteList(CgmPointList* listOut, int vdcType, int scaleFlag, float scale, int count,
                          const DidPoint* points) {
    if (!listOut) return CVT_FAILED;
    // A negative count has to stop here, since _CVT_NewArray would turn it into a one-element
    // array.
    if (count < 0) return CVT_DEGENERATE;
    if (!_CVT_KnownVdc(vdcType)) return CVT_FAILED;
    CgmPoint* out = _CVT_NewArray<CgmPoint>(count);
    if (!out) return CVT_FAILED;
    const int answer = CVT_Points2VdcPoints(out, vdcType, scaleFlag, scale, count, points);
    // Reached, for example, when a record claims points but has no array. The new array is dropped
    // and *listOut stays as it was.
    if (answer != CVT_OK) {
        DID_Free(out, __FILE__, __LINE__);
        return answer;
    }
    listOut->count = count;
    // Records hold positions, the sums having been made on reading, so the list is written as
    // absolute points even if it came from an incremental element.
    listOut->incremental = 0;
    listOut->points = out;
    return CVT_OK;
}

// The record's kind is not tested, so the disjoint polyline and polygon writers can share this
// body; the caller has to pick the element that matches the record.
int CVT_Polyline2VdcPoints(CgmPointList* listOut, int vdcType, int scaleFlag, float scale,
                           const PolylineData* record) {
    if (!listOut || !record) return CVT_FAILED;
    return _CVT_WriteList(listOut, vdcType, scaleFlag, scale, record->count, record->points);
}

int CVT_DisjointPolyline2VdcPoints(CgmPointList* listOut, int vdcType, int scaleFlag, float scale,
                                   const PolylineData* record) {
    return CVT_Polyline2VdcPoints(listOut, vdcType, scaleFlag, scale, record);
}

int CVT_Polygon2VdcPoints(CgmPointList* listOut, int vdcType, int scaleFlag, float scale,
                          const PolylineData* record) {
    return CVT_Polyline2VdcPoints(listOut, vdcType, scaleFlag, scale, record);
}

// Builds the vertices in a new array and sets the list's fields only after success, so a failed
// call leaves nothing in *listOut to free.
int CVT_PolygonSet2VdcPoints(CgmPolygonSetList* listOut, int vdcType, int scaleFlag, float scale,
                             const PolylineData* record) {
    if (!listOut || !record) return CVT_FAILED;
    if (record->count < 0) return CVT_DEGENERATE;
    if (!_CVT_KnownVdc(vdcType)) return CVT_FAILED;
    CgmPolygonSetVertex* out = _CVT_NewArray<CgmPolygonSetVertex>(record->count);
    if (!out) return CVT_FAILED;
    const int answer = CVT_FlaggedPoints2VdcPoints(out, vdcType, scaleFlag, scale, record->count, record->points,
                                                   record->edgeFlags);
    if (answer != CVT_OK) {
        DID_Free(out, __FILE__, __LINE__);
        return answer;
    }
    listOut->count = record->count;
    listOut->incremental = 0;
    listOut->vertices = out;
    return CVT_OK;
}

int CVT_PolygonObject2VdcPoints(CgmPointList* listOut, int vdcType, int scaleFlag, float scale,
                                const PolygonData* record) {
    if (!listOut || !record) return CVT_FAILED;
    if (record->sides < 1) return CVT_DEGENERATE;
    // Passing sides rather than sides + 1 is what leaves out the closing copy: a triangle with 4
    // stored vertices is written as 3 points.
    if (record->vertices) return _CVT_WriteList(listOut, vdcType, scaleFlag, scale, record->sides, record->vertices);
    // A record without its vertex array: the vertices follow from centre, radius and rotation.
    DidPoint* vertices = _CVT_NewArray<DidPoint>(record->sides + 1);
    if (!vertices) return CVT_FAILED;
    // Starts as failure so that a refusal by DID_RegularPolygonPoints takes the same way out,
    // through the release of the temporary array.
    int answer = CVT_FAILED;
    if (DID_RegularPolygonPoints(vertices, record))
        answer = _CVT_WriteList(listOut, vdcType, scaleFlag, scale, record->sides, vertices);
    // Can be freed even after success, because _CVT_WriteList has put the converted points in an
    // array of its own.
    DID_Free(vertices, __FILE__, __LINE__);
    return answer;
}

int CVT_Polymarker2VdcPoints(CgmPointList* listOut, int vdcType, int scaleFlag, float scale,
                             const PolymarkerData* record) {
    if (!listOut || !record) return CVT_FAILED;
    return _CVT_WriteList(listOut, vdcType, scaleFlag, scale, record->count, record->points);
}

int CVT_Scalar2Vdc(CgmWidthParams* out, float value, int vdcType, int widthMode, int scaleFlag,
                   float scale) {
    if (!out) return CVT_FAILED;
    out->mode = widthMode;
    out->isReal = vdcType;
    // Cleared first so that the part of the value not written below holds no leftover bytes.
    std::memset(&out->value, 0, sizeof out->value);
    if (widthMode != 0) {
        // A scale factor of the nominal width, not a length: no VDC scaling applies.
        out->isReal = 1;
        out->value.real = value;
        return CVT_OK;
    }
    double v = value;
    if (scaleFlag == 1) v *= scale;
    // Integers go through the same rounding and range limit as coordinates. Any type other than
    // the two known ones is not refused: the value is cut toward zero first, so 2.75 gives 2
    // there.
    if (vdcType == CVT_VDC_INTEGER) out->value.integer = _CVT_RoundToInt(v);
    else if (vdcType == CVT_VDC_REAL) out->value.real = v;
    else out->value.integer = _CVT_RoundToInt(std::trunc(v));
    return CVT_OK;
}

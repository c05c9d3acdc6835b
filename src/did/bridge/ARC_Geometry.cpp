// Arc, ellipse and tile-array geometry between CGM element parameters and canonical records.
#include "did/bridge/ARC_Geometry.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "cgmrt/CGM_Tables.h"
#include "foundation/GEO_Geometry.h"

static constexpr double _ARC_TwoPi = 6.283185307179586;

static bool _ARC_ValidVdcType(int vdcType)
{
    return vdcType == CGM_VDC_INTEGER || vdcType == CGM_VDC_REAL;
}

static double _ARC_Value(const CgmVdcValue& value, int vdcType)
{
    return vdcType == CGM_VDC_REAL ? value.real : static_cast<double>(value.integer);
}

static double _ARC_Scale(double value, int scaleMode, float factor)
{
    return scaleMode == ARC_SCALE_METRIC ? value * factor : value;
}

// A point through the matrix, then scaled in metric mode.
static DidPair _ARC_Point(const CgmPoint& p, int vdcType, int scaleMode, float factor, const DidMatrix* matrix)
{
    const double x = _ARC_Value(p.x, vdcType), y = _ARC_Value(p.y, vdcType);
    const DidMatrix m = matrix ? *matrix : DidMatrix{};
    const double tx = m.a * x + m.c * y + m.e;
    const double ty = m.b * x + m.d * y + m.f;
    return DidPair{static_cast<float>(_ARC_Scale(tx, scaleMode, factor)), static_cast<float>(_ARC_Scale(ty, scaleMode, factor))};
}

// Nearest integer, halves toward zero (2.5 -> 2, -2.5 -> -2).
static int32_t _ARC_Round(double value)
{
    // A value that is not a number (from a broken file) has no nearest integer: it is written as 0.
    if (std::isnan(value)) return 0;
    const double t = std::trunc(value);
    double r;
    if (value > 0.0)
        r = (t + 1.0 < value + 0.5) ? t + 1.0 : t;
    else
        r = (t - 1.0 > value - 0.5) ? t - 1.0 : t;
    if (r > 2147483647.0) return INT32_MAX;
    if (r < -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(r);
}

static CgmVdcValue _ARC_Vdc(double value, int realFlag)
{
    CgmVdcValue v;
    std::memset(&v, 0, sizeof v);
    if (realFlag)
        v.real = value;
    else
        v.integer = _ARC_Round(value);
    return v;
}

static CgmPoint _ARC_CgmPoint(double x, double y, int realFlag)
{
    return CgmPoint{_ARC_Vdc(x, realFlag), _ARC_Vdc(y, realFlag)};
}

static int _ARC_CloseType(int32_t cgmCloseType)
{
    if (cgmCloseType == 0) return 1;  // PIE
    if (cgmCloseType == 1) return 2;  // CHORD
    return 0;
}

// The parametric angle of a vector on the rotated ellipse; the same rule as the drawing
// layer's arc angles, so that the end points lie where the arc will be drawn.
static double _ARC_ParametricAngle(DidPair v, double rotation, double r1, double r2)
{
    double theta = GEO_VectorAngle(v.y, v.x, 1);
    if (std::fabs(theta) < 0.0001) theta = 0.0;
    double phi = theta - rotation;
    if (phi < 0.0) phi += _ARC_TwoPi;
    // atan(tan(phi) r1 / r2) on the quadrant of phi, with atan2 so that a quarter turn and a
    // flat ellipse keep their branch.
    if (r1 == r2) return phi;
    double t = std::atan2(std::sin(phi) * r1, std::cos(phi) * r2);
    if (t < 0.0) t += _ARC_TwoPi;
    return t;
}

void ARC_EndPointsFromAngles(ArcGeometry* arc)
{
    const DidPair sv{arc->start.x, arc->start.y};
    const DidPair ev{arc->end.x, arc->end.y};
    double ts = 0.0, te = 0.0;
    if (!(sv.x == ev.x && sv.y == ev.y)) {
        if (std::fabs(sv.x - ev.x) < 1e-5f && std::fabs(sv.y - ev.y) < 1e-5f) {
            te = _ARC_TwoPi;
        } else {
            ts = _ARC_ParametricAngle(sv, arc->rotation, arc->firstRadius, arc->secondRadius);
            te = _ARC_ParametricAngle(ev, arc->rotation, arc->firstRadius, arc->secondRadius);
        }
    }
    const double r = arc->rotation, r1 = arc->firstRadius, r2 = arc->secondRadius;
    const double cx = arc->centre.x, cy = arc->centre.y;
    auto point = [&](double t) {
        DidPoint p;
        p.x = static_cast<float>(r1 * std::cos(t) * std::cos(r) - r2 * std::sin(t) * std::sin(r) + cx);
        p.y = static_cast<float>(r2 * std::sin(t) * std::cos(r) + r1 * std::cos(t) * std::sin(r) + cy);
        p.flag = 0;
        return p;
    };
    arc->start = point(ts);
    arc->end = point(te);
}

static void _ARC_Reset(ArcGeometry* arc)
{
    *arc = ArcGeometry{};
}

// ---- circles ----

int ARC_FromCircle(ArcGeometry* arc, const CgmCircleParams* params, int vdcType, int scaleMode, float factor,
                   const DidMatrix* matrix)
{
    if (!arc || !params || !_ARC_ValidVdcType(vdcType)) return ARC_FAILED;
    const double radius = _ARC_Scale(_ARC_Value(params->radius, vdcType), scaleMode, factor);
    if (!(radius > 0.0)) return ARC_NOTHING;
    _ARC_Reset(arc);
    const DidPair c = _ARC_Point(params->centre, vdcType, scaleMode, factor, matrix);
    arc->centre = DidPoint{c.x, c.y, 0};
    arc->firstRadius = arc->secondRadius = static_cast<float>(radius);
    arc->start = arc->end = DidPoint{static_cast<float>(c.x + radius), c.y, 0};
    return ARC_DONE;
}

int ARC_CircleThrough3Points(ArcGeometry* arc, DidPair p1, DidPair p2, DidPair p3)
{
    if (!arc) return ARC_FAILED;
    arc->rotation = 0.0f;
    arc->closeType = 0;
    const double dx = static_cast<double>(p2.x) - p1.x, dy = static_cast<double>(p2.y) - p1.y;
    if (std::fabs((p3.y - p1.y) * dx - (p3.x - p1.x) * dy) < 1e-7) return ARC_NOTHING;

    const GeoPoint m{(p1.x + p2.x) / 2.0f, (p1.y + p2.y) / 2.0f};
    const GeoPoint m2{static_cast<float>(m.x - dy), static_cast<float>(m.y + dx)};
    const GeoPoint n{(p2.x + p3.x) / 2.0f, (p2.y + p3.y) / 2.0f};
    const GeoPoint n2{n.x - (p3.y - p2.y), n.y + (p3.x - p2.x)};
    GeoPoint centre{};
    if (GEO_LineIntersect(&centre, m, m2, n, n2) != 1) return ARC_NOTHING;

    const double radius = std::hypot(static_cast<double>(p2.x) - centre.x, static_cast<double>(p2.y) - centre.y);
    if (!(radius > 0.0)) return ARC_NOTHING;
    arc->centre = DidPoint{centre.x, centre.y, 0};
    arc->firstRadius = arc->secondRadius = static_cast<float>(radius);

    const double k = (static_cast<double>(p2.x) - p1.x) * (static_cast<double>(p3.y) - p2.y) -
                     (static_cast<double>(p3.x) - p2.x) * (static_cast<double>(p2.y) - p1.y);
    const DidPair from = k < 0.0 ? p3 : p1;
    const DidPair to = k < 0.0 ? p1 : p3;
    arc->start = DidPoint{from.x - centre.x, from.y - centre.y, 0};
    arc->end = DidPoint{to.x - centre.x, to.y - centre.y, 0};
    ARC_EndPointsFromAngles(arc);
    return ARC_DONE;
}

int ARC_Transform3Points(ArcGeometry* arc, const CgmPoint points[3], int vdcType, int scaleMode, float factor,
                         const DidMatrix* matrix)
{
    if (!arc || !points || !_ARC_ValidVdcType(vdcType)) return ARC_FAILED;
    const DidPair p1 = _ARC_Point(points[0], vdcType, scaleMode, factor, matrix);
    const DidPair p2 = _ARC_Point(points[1], vdcType, scaleMode, factor, matrix);
    const DidPair p3 = _ARC_Point(points[2], vdcType, scaleMode, factor, matrix);
    _ARC_Reset(arc);
    return ARC_CircleThrough3Points(arc, p1, p2, p3);
}

int ARC_FromArc3Pt(ArcGeometry* arc, const CgmArc3PtParams* params, int vdcType, int scaleMode, float factor,
                   const DidMatrix* matrix)
{
    if (!params) return ARC_FAILED;
    const CgmPoint points[3] = {params->start, params->middle, params->end};
    return ARC_Transform3Points(arc, points, vdcType, scaleMode, factor, matrix);
}

int ARC_FromArc3PtClose(ArcGeometry* arc, const CgmArc3PtParams* params, int vdcType, int scaleMode, float factor,
                        const DidMatrix* matrix)
{
    const int answer = ARC_FromArc3Pt(arc, params, vdcType, scaleMode, factor, matrix);
    if (answer == ARC_DONE) arc->closeType = _ARC_CloseType(params->closeType);
    return answer;
}

int ARC_FromCentreRadius(ArcGeometry* arc, const CgmPoint* centre, const CgmVdcValue* radius, const CgmPoint* startVector,
                         const CgmPoint* endVector, int vdcType, int scaleMode, float factor, const DidMatrix* matrix)
{
    if (!arc || !centre || !radius || !startVector || !endVector || !_ARC_ValidVdcType(vdcType)) return ARC_FAILED;
    const double r = _ARC_Scale(_ARC_Value(*radius, vdcType), scaleMode, factor);
    if (!(r > 0.0)) return ARC_NOTHING;
    _ARC_Reset(arc);
    const DidPair c = _ARC_Point(*centre, vdcType, scaleMode, factor, matrix);
    DidPair sv = _ARC_Point(*startVector, vdcType, scaleMode, factor, matrix);
    DidPair ev = _ARC_Point(*endVector, vdcType, scaleMode, factor, matrix);
    // A matrix that mirrors one axis turns the counter-clockwise sweep of the file into a
    // clockwise one; exchanging the vectors keeps the arc the file means, not its complement.
    if (matrix && static_cast<double>(matrix->a) * matrix->d - static_cast<double>(matrix->b) * matrix->c < 0.0) {
        const DidPair t = sv;
        sv = ev;
        ev = t;
    }
    arc->centre = DidPoint{c.x, c.y, 0};
    arc->firstRadius = arc->secondRadius = static_cast<float>(r);
    arc->start = DidPoint{sv.x, sv.y, 0};
    arc->end = DidPoint{ev.x, ev.y, 0};
    ARC_EndPointsFromAngles(arc);
    return ARC_DONE;
}

int ARC_FromArcCtr(ArcGeometry* arc, const CgmArcCtrParams* params, int vdcType, int scaleMode, float factor,
                   const DidMatrix* matrix)
{
    if (!params) return ARC_FAILED;
    return ARC_FromCentreRadius(arc, &params->centre, &params->radius, &params->start, &params->end, vdcType, scaleMode,
                                factor, matrix);
}

int ARC_FromArcCtrClose(ArcGeometry* arc, const CgmArcCtrParams* params, int vdcType, int scaleMode, float factor,
                        const DidMatrix* matrix)
{
    const int answer = ARC_FromArcCtr(arc, params, vdcType, scaleMode, factor, matrix);
    if (answer == ARC_DONE) arc->closeType = _ARC_CloseType(params->closeType);
    return answer;
}

// ---- ellipses ----

int ARC_FromEllipseParams(ArcGeometry* arc, const CgmPoint* centre, const CgmPoint* first, const CgmPoint* second,
                          const CgmPoint* startVector, const CgmPoint* endVector, int vdcType, int scaleMode,
                          float factor, const DidMatrix* matrix, int full)
{
    if (!arc || !centre || !first || !second || !_ARC_ValidVdcType(vdcType)) return ARC_FAILED;
    if (!full && (!startVector || !endVector)) return ARC_FAILED;
    const DidPair c = _ARC_Point(*centre, vdcType, scaleMode, factor, matrix);
    const DidPair p1 = _ARC_Point(*first, vdcType, scaleMode, factor, matrix);
    const DidPair p2 = _ARC_Point(*second, vdcType, scaleMode, factor, matrix);
    DidPair sv{0.0f, 0.0f}, ev{0.0f, 0.0f};
    if (!full) {
        sv = _ARC_Point(*startVector, vdcType, scaleMode, factor, matrix);
        ev = _ARC_Point(*endVector, vdcType, scaleMode, factor, matrix);
    }
    const GeoPoint u{p1.x - c.x, p1.y - c.y};
    const GeoPoint v{p2.x - c.x, p2.y - c.y};
    GeoPoint axis1{}, axis2{};
    GEO_EllipseAxes(u, v, &axis1, &axis2);
    const double r1 = std::hypot(axis1.x, axis1.y);
    const double r2 = std::hypot(axis2.x, axis2.y);
    // An ellipse of no size draws nothing.
    if (!(r1 > 0.0) && !(r2 > 0.0)) return ARC_NOTHING;

    _ARC_Reset(arc);
    arc->centre = DidPoint{c.x, c.y, 0};
    arc->firstRadius = static_cast<float>(r1);
    arc->secondRadius = static_cast<float>(r2);
    arc->rotation = static_cast<float>(GEO_VectorAngle(axis1.y, axis1.x, 1));
    if (full) {
        // Equal vectors: the full curve from the end of the first axis.
        arc->start = arc->end = DidPoint{static_cast<float>(r1), 0.0f, 0};
        ARC_EndPointsFromAngles(arc);
        return ARC_DONE;
    }
    const bool uZero = u.x == 0.0f && u.y == 0.0f;
    const bool vZero = v.x == 0.0f && v.y == 0.0f;
    double span = _ARC_TwoPi;
    if (!uZero && !vZero && !(u.x == v.x && u.y == v.y)) {
        span = std::atan2(v.y, v.x) - std::atan2(u.y, u.x);
        if (span < 0.0) span += _ARC_TwoPi;
    }
    if (span > M_PI) {
        // The conjugate diameters run clockwise: so does the arc.
        const DidPair t = sv;
        sv = ev;
        ev = t;
    }
    arc->start = DidPoint{sv.x, sv.y, 0};
    arc->end = DidPoint{ev.x, ev.y, 0};
    ARC_EndPointsFromAngles(arc);
    return ARC_DONE;
}

int ARC_FromEllipse(ArcGeometry* arc, const CgmEllipArcParams* params, int vdcType, int scaleMode, float factor,
                    const DidMatrix* matrix)
{
    if (!params) return ARC_FAILED;
    return ARC_FromEllipseParams(arc, &params->centre, &params->first, &params->second, nullptr, nullptr, vdcType,
                                 scaleMode, factor, matrix, 1);
}

int ARC_FromEllipArc(ArcGeometry* arc, const CgmEllipArcParams* params, int vdcType, int scaleMode, float factor,
                     const DidMatrix* matrix)
{
    if (!params) return ARC_FAILED;
    return ARC_FromEllipseParams(arc, &params->centre, &params->first, &params->second, &params->start, &params->end,
                                 vdcType, scaleMode, factor, matrix, 0);
}

int ARC_FromEllipArcClose(ArcGeometry* arc, const CgmEllipArcParams* params, int vdcType, int scaleMode,
                          float factor, const DidMatrix* matrix)
{
    const int answer = ARC_FromEllipArc(arc, params, vdcType, scaleMode, factor, matrix);
    if (answer == ARC_DONE) arc->closeType = _ARC_CloseType(params->closeType);
    return answer;
}

// ---- out of the canonical form ----

// The largest component of a start or end vector written as integers: only the vectors'
// directions count, and at full length a few hundredths of a degree still tell them apart.
static constexpr double _ARC_VectorLength = 32767.0;

// A direction as a VDC vector: reals as they are; integers scaled up to full length before
// rounding, so that a short vector keeps its direction instead of rounding to a neighbour's.
static CgmPoint _ARC_Direction(double dx, double dy, int realFlag)
{
    const double largest = std::fmax(std::fabs(dx), std::fabs(dy));
    if (realFlag == 1 || !(largest > 0.0) || !std::isfinite(largest)) return _ARC_CgmPoint(dx, dy, realFlag);
    const double scale = _ARC_VectorLength / largest;
    return _ARC_CgmPoint(dx * scale, dy * scale, realFlag);
}

// The start and end vectors of an arc relative to its centre. Two directions that still round to
// the same vector would read back as the whole curve: for a short arc the end one is turned a
// unit onward (counter-clockwise, the way every arc here runs) so that it stays short.
static void _ARC_Directions(const ArcGeometry* arc, double cx, double cy, int realFlag, int scaleMode, float factor,
                            CgmPoint* start, CgmPoint* end)
{
    const double sx = _ARC_Scale(arc->start.x, scaleMode, factor) - cx, sy = _ARC_Scale(arc->start.y, scaleMode, factor) - cy;
    const double ex = _ARC_Scale(arc->end.x, scaleMode, factor) - cx, ey = _ARC_Scale(arc->end.y, scaleMode, factor) - cy;
    *start = _ARC_Direction(sx, sy, realFlag);
    *end = _ARC_Direction(ex, ey, realFlag);
    if (realFlag == 1 || start->x.integer != end->x.integer || start->y.integer != end->y.integer) return;
    // The same direction is the whole curve; an end just clockwise of the start is an arc of
    // nearly the whole curve, which the whole curve draws closely enough.
    if (!(sx * ey - sy * ex > 0.0)) return;
    const int32_t x = end->x.integer, y = end->y.integer;
    // The counter-clockwise normal of (x, y) is (-y, x): step along its larger component.
    if (std::abs(y) >= std::abs(x))
        end->x.integer = x + (y > 0 ? -1 : 1);
    else
        end->y.integer = y + (x > 0 ? 1 : -1);
}

void ARC_ToCircleParams(CgmCircleParams* params, int realFlag, int scaleMode, float factor, const ArcGeometry* arc)
{
    std::memset(params, 0, sizeof *params);
    params->centre = _ARC_CgmPoint(_ARC_Scale(arc->centre.x, scaleMode, factor), _ARC_Scale(arc->centre.y, scaleMode, factor),
                                   realFlag);
    params->radius = _ARC_Vdc(_ARC_Scale(arc->firstRadius, scaleMode, factor), realFlag);
}

void ARC_ToArcCtrParams(CgmArcCtrParams* params, int realFlag, int scaleMode, float factor, const ArcGeometry* arc)
{
    std::memset(params, 0, sizeof *params);
    const double cx = _ARC_Scale(arc->centre.x, scaleMode, factor), cy = _ARC_Scale(arc->centre.y, scaleMode, factor);
    params->centre = _ARC_CgmPoint(cx, cy, realFlag);
    _ARC_Directions(arc, cx, cy, realFlag, scaleMode, factor, &params->start, &params->end);
    params->radius = _ARC_Vdc(_ARC_Scale(arc->firstRadius, scaleMode, factor), realFlag);
    params->closeType = arc->closeType == 2 ? 1 : 0;
}

void ARC_ToEllipseParams(CgmEllipArcParams* params, int realFlag, int scaleMode, float factor, const ArcGeometry* arc)
{
    std::memset(params, 0, sizeof *params);
    const double cx = _ARC_Scale(arc->centre.x, scaleMode, factor), cy = _ARC_Scale(arc->centre.y, scaleMode, factor);
    double r1 = _ARC_Scale(arc->firstRadius, scaleMode, factor), r2 = _ARC_Scale(arc->secondRadius, scaleMode, factor);
    // A quarter turn swaps the two axes and a half turn changes nothing: the rotation is written
    // below a quarter turn, so that an ellipse along the axes has its first conjugate diameter
    // along x and its second along y, the one form other readers take.
    const double quarter = _ARC_TwoPi / 4.0;
    double turns = std::isfinite(arc->rotation) ? arc->rotation / quarter : 0.0;
    double whole = std::round(turns);
    if (std::fabs(turns - whole) > 1e-6) whole = std::floor(turns);
    const double r = std::fabs(turns - whole) <= 1e-6 ? 0.0 : (turns - whole) * quarter;
    if (std::fmod(std::fabs(whole), 2.0) == 1.0) std::swap(r1, r2);
    params->centre = _ARC_CgmPoint(cx, cy, realFlag);
    params->first = _ARC_CgmPoint(r1 * std::cos(r) + cx, r1 * std::sin(r) + cy, realFlag);
    params->second = _ARC_CgmPoint(-r2 * std::sin(r) + cx, r2 * std::cos(r) + cy, realFlag);
    _ARC_Directions(arc, cx, cy, realFlag, scaleMode, factor, &params->start, &params->end);
    params->closeType = arc->closeType == 2 ? 1 : 0;
}

int ARC_ToElement(const void** parametersOut, int* elementOut, int realFlag, int scaleMode, float factor,
                  const ArcGeometry* arc)
{
    // One record per element, overwritten by the next call, as the writer expects.
    static CgmCircleParams circle;
    static CgmArcCtrParams arcCentre;
    static CgmEllipArcParams ellipse;
    if (!arc) return ARC_DONE;
    const bool startIsEnd = arc->start.x == arc->end.x && arc->start.y == arc->end.y;
    const bool circular = arc->rotation == 0.0f && arc->firstRadius == arc->secondRadius;
    const void* params = nullptr;
    int element = 0;
    if (circular && startIsEnd) {
        ARC_ToCircleParams(&circle, realFlag, scaleMode, factor, arc);
        params = &circle;
        element = CGM_ELEM_CIRCLE;
    } else if (circular) {
        ARC_ToArcCtrParams(&arcCentre, realFlag, scaleMode, factor, arc);
        params = &arcCentre;
        element = arc->closeType == 1 || arc->closeType == 2 ? CGM_ELEM_ARCCTRCLOSE : CGM_ELEM_ARCCTR;
    } else {
        ARC_ToEllipseParams(&ellipse, realFlag, scaleMode, factor, arc);
        params = &ellipse;
        element = startIsEnd ? CGM_ELEM_ELLIPSE : (arc->closeType == 0 ? CGM_ELEM_ELLIPARC : CGM_ELEM_ELLIPARCCLOSE);
    }
    if (parametersOut) *parametersOut = params;
    if (elementOut) *elementOut = element;
    return ARC_DONE;
}

// ---- tile arrays ----

int ARC_FromBegTileArray(TileArrayData* tiles, const CgmTileArrayParams* params, int vdcType, int scaleMode,
                         float factor, const DidMatrix* matrix)
{
    if (!tiles || !params || !_ARC_ValidVdcType(vdcType)) return ARC_FAILED;
    // Tile counts come from the file: refuse counts that are not positive or do not fit.
    const int64_t count = static_cast<int64_t>(params->tilesPath) * params->tilesLine;
    if (params->tilesPath <= 0 || params->tilesLine <= 0 || count > DID_MAX_TILES) return ARC_FAILED;
    // Freed with the drawing layer's release, which is the standard one in this system.
    TileRecord* records = static_cast<TileRecord*>(std::calloc(static_cast<size_t>(count), sizeof(TileRecord)));
    if (!records) return ARC_FAILED;
    tiles->tiles = records;
    const DidPair position = _ARC_Point(params->position, vdcType, scaleMode, factor, matrix);
    tiles->originX = position.x;
    tiles->originY = position.y;
    tiles->cellPath = params->cellPath;
    tiles->lineDirection = params->lineProgression;
    tiles->tilesPath = params->tilesPath;
    tiles->tilesLine = params->tilesLine;
    tiles->cellsPerTilePath = params->cellsPerTilePath;
    tiles->cellsPerTileLine = params->cellsPerTileLine;
    tiles->cellSize1 = static_cast<float>(scaleMode == ARC_SCALE_METRIC && factor != 0.0f ? params->cellSizePath / factor
                                                                                          : params->cellSizePath);
    tiles->cellSize2 = static_cast<float>(scaleMode == ARC_SCALE_METRIC && factor != 0.0f ? params->cellSizeLine / factor
                                                                                          : params->cellSizeLine);
    tiles->imageOffsetPath = params->offsetPath;
    tiles->imageOffsetLine = params->offsetLine;
    tiles->cellCountPath = params->cellsPath;
    tiles->cellCountLine = params->cellsLine;
    const DidPoint p{position.x - params->offsetPath, position.y - params->offsetLine, 0};
    tiles->corners[0] = p;
    tiles->corners[1] = DidPoint{p.x + params->tilesPath, p.y, 0};
    tiles->corners[2] = DidPoint{p.x, p.y + params->tilesLine, 0};
    tiles->corners[3] = p;
    return ARC_DONE;
}

int ARC_TileArrayToParams(CgmTileArrayParams* params, const TileArrayData* tiles, int colourMode, int realFlag,
                          int scaleMode, float factor)
{
    if (!params || !tiles) return ARC_FAILED;
    if (realFlag != 0 && realFlag != 1) return ARC_FAILED;
    std::memset(params, 0, sizeof *params);
    params->colourMode = colourMode;
    params->position = _ARC_CgmPoint(_ARC_Scale(tiles->originX, scaleMode, factor),
                                     _ARC_Scale(tiles->originY, scaleMode, factor), realFlag);
    params->cellPath = tiles->cellPath;
    params->lineProgression = tiles->lineDirection;
    params->tilesPath = tiles->tilesPath;
    params->tilesLine = tiles->tilesLine;
    params->cellsPerTilePath = tiles->cellsPerTilePath;
    params->cellsPerTileLine = tiles->cellsPerTileLine;
    const bool divide = scaleMode == ARC_SCALE_METRIC && factor != 0.0f;
    params->cellSizePath = divide ? tiles->cellSize1 / static_cast<double>(factor) : tiles->cellSize1;
    params->cellSizeLine = divide ? tiles->cellSize2 / static_cast<double>(factor) : tiles->cellSize2;
    params->offsetPath = tiles->imageOffsetPath;
    params->offsetLine = tiles->imageOffsetLine;
    params->cellsPath = tiles->cellCountPath;
    params->cellsLine = tiles->cellCountLine;
    return ARC_DONE;
}

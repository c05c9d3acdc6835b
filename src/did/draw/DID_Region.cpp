// The region table, its wrappers and the straight-line test of polyline outlines.
#include "did/draw/DID_Region.h"

#include <cmath>
#include <new>

// Forwards region work to one shared table of function pointers, and tests point lists for
// straightness by plain arithmetic that needs no table. Each wrapper looks its slot up at the
// moment of the call, so an operation installed later takes effect without any registration here.
// RGN_New and RGN_Free frame a record's life: they own the C++ allocation, while the slots they
// call set up and release what the record holds.
RegionFunctionTable& RGN_Table()
{
    // One table for the program: the runtime fills it once at start-up.
    static RegionFunctionTable table{};
    return table;
}

RegionRecord* RGN_New()
{
    RegionRecord* region = new (std::nothrow) RegionRecord{};
    if (!region) return nullptr;
    const RegionFunctionTable& table = RGN_Table();
    // A non-zero answer means failure; the record is then deleted directly, without going through
    // FreeRegion.
    if (table.EmptyRegion && table.EmptyRegion(region) != 0) {
        delete region;
        return nullptr;
    }
    return region;
}

void RGN_Free(RegionRecord* region)
{
    if (!region) return;
    // The slot runs while the record is still alive and must not delete it, because the delete
    // below does that and destroys the point vector.
    if (RGN_Table().FreeRegion) RGN_Table().FreeRegion(region);
    delete region;
}

RegionRecord* RGN_FromArc(const ArcData* arc, const DidMatrix* matrix)
{
    return RGN_Table().ArcRegion ? RGN_Table().ArcRegion(arc, matrix) : nullptr;
}

RegionRecord* RGN_FromCallout(const CalloutData* callout, const DidMatrix* matrix)
{
    return RGN_Table().CalloutRegion ? RGN_Table().CalloutRegion(callout, matrix) : nullptr;
}

RegionRecord* RGN_FromCellArray(const CellArrayData* cells, const DidMatrix* matrix)
{
    return RGN_Table().CellArrayRegion ? RGN_Table().CellArrayRegion(cells, matrix) : nullptr;
}

RegionRecord* RGN_FromPolyline(const PolylineData* polyline, const DidMatrix* matrix)
{
    return RGN_Table().PolylineRegion ? RGN_Table().PolylineRegion(polyline, matrix) : nullptr;
}

RegionRecord* RGN_FromText(const TextData* text, const DidMatrix* matrix)
{
    return RGN_Table().TextRegion ? RGN_Table().TextRegion(text, matrix) : nullptr;
}

RegionRecord* RGN_FromTileArray(const TileArrayData* tiles, const DidMatrix* matrix)
{
    return RGN_Table().TileArrayRegion ? RGN_Table().TileArrayRegion(tiles, matrix) : nullptr;
}

RegionRecord* RGN_FromPoints(const float* points, int count, int winding)
{
    return RGN_Table().PolygonRegion ? RGN_Table().PolygonRegion(points, count, winding) : nullptr;
}

int RGN_PointsInRegion(const RegionRecord* region, const RegionPointList* list)
{
    return RGN_Table().PointsInRegion ? RGN_Table().PointsInRegion(region, list) : 0;
}

int RGN_RectInRegion(const RegionRecord* region, float x, float y, float width, float height)
{
    return RGN_Table().RectInRegion ? RGN_Table().RectInRegion(region, x, y, width, height) : RGN_RECT_OUTSIDE;
}

int RGN_RegionMask(RegionRecord* region, RegionMask** maskOut)
{
    // Cleared before the slot is tried, so a caller that passed a pointer never reads a stale mask
    // when the slot is empty.
    if (maskOut) *maskOut = nullptr;
    return RGN_Table().RegionMask ? RGN_Table().RegionMask(region, maskOut) : RGN_MASK_EMPTY;
}

void RGN_FreeMask(RegionMask* mask)
{
    if (RGN_Table().FreeMask) RGN_Table().FreeMask(mask);
}

void RGN_Offset(RegionRecord* region, float dx, float dy)
{
    // The slot's int result is dropped, so callers get no report of the outcome.
    if (RGN_Table().Offset) RGN_Table().Offset(region, dx, dy);
}

void RGN_GetBox(const RegionRecord* region, float* boxOut)
{
    // With an empty slot boxOut keeps its old contents; callers should initialise it.
    if (RGN_Table().Box) RGN_Table().Box(region, boxOut);
}

int RGN_IsEmpty(const RegionRecord* region)
{
    return RGN_Table().IsEmpty ? RGN_Table().IsEmpty(region) : 1;
}

int RGN_IsStraightLine(const float* points, int count, float tolerance)
{
    if (!points || count <= 2) return 1;
    const double lx = points[2 * (count - 1)];
    const double ly = points[2 * (count - 1) + 1];
    // The reference direction runs from the last point to the first point that is clearly apart
    // from it, so that a closed figure (first == last) still gets a usable direction.
    int reference = -1;
    for (int i = 0; i < count - 1; ++i) {
        if (std::fabs(points[2 * i] - lx) >= 0.0001 || std::fabs(points[2 * i + 1] - ly) >= 0.0001) {
            reference = i;
            break;
        }
    }
    // All points coincide, which counts as straight. Leaving here also keeps dd above zero for the
    // division below.
    if (reference < 0) return 1;
    const double px = points[2 * reference];
    const double py = points[2 * reference + 1];
    const double dx = px - lx;
    const double dy = py - ly;
    const double dd = dx * dx + dy * dy;
    // The ends are skipped: the last point defines the line, and point 0 is either the reference
    // or within 0.0001 of the last point on both axes.
    for (int i = 1; i < count - 1; ++i) {
        const double vx = px - points[2 * i];
        const double vy = py - points[2 * i + 1];
        // Removing the projection leaves the perpendicular offset. For (0,0), (4,0), (4,3), (0,0)
        // the reference is (4,0) and dd is 16; point 2 gives v = (0,-3), t = 0 and distance 3, so
        // a tolerance of 1 answers 0. t is not clamped, so points beyond either end still pass.
        const double t = (vx * dx + vy * dy) / dd;
        const double ex = vx - t * dx;
        const double ey = vy - t * dy;
        if (std::sqrt(ex * ex + ey * ey) > tolerance) return 0;
    }
    return 1;
}

// The hit test of one object against a pick rectangle, hotspot picking and the image zoom query.
#include "toolkit/ZI_Pick.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "did/draw/DID_Region.h"
#include "did/draw/DID_Transform.h"
#include "foundation/GEO_Geometry.h"
#include "toolkit/ZI_Internal.h"
#include "toolkit/ZI_Transform.h"

// Interior styles that make an enclosed area count: solid, pattern, hatch, 6 and background
// colour. Style 6 is no style of the fill bundle, yet the system counts it as filled; kept so.
static bool _ZI_IsFilledStyle(int32_t style)
{
    return style == 2 || style == 3 || style == 4 || style == 6 || style == 7;
}

static GeoPoint _ZI_Geo(const DidPoint& p)
{
    return GeoPoint{p.x, p.y};
}

int ZI_PolylineCrossesRect(const DidPoint* points, int32_t count, const DidRect* rect)
{
    if (!points || !rect || count < 2) return 0;
    const GeoPoint low{std::min(rect->x1, rect->x2), std::min(rect->y1, rect->y2)};
    const GeoPoint high{std::max(rect->x1, rect->x2), std::max(rect->y1, rect->y2)};
    for (int32_t i = 0; i + 1 < count; ++i) {
        const GeoPoint a = _ZI_Geo(points[i]), b = _ZI_Geo(points[i + 1]);
        const int code = GEO_SegmentBoxOutcode(a, b, low, high);
        if (code == 2) return 1;
        if (code == 1 && GEO_SegmentCrossesBox(nullptr, a, b, low, high)) return 1;
    }
    return 0;
}

// 1 when a point lies in the rectangle, bounds included.
static bool _ZI_PointInRect(const DidPoint& p, const DidRect& r)
{
    return p.x >= std::min(r.x1, r.x2) && p.x <= std::max(r.x1, r.x2) && p.y >= std::min(r.y1, r.y2) &&
           p.y <= std::max(r.y1, r.y2);
}

// 1 when two rectangles overlap (touching counts).
static bool _ZI_Overlap(const DidRect& a, const DidRect& b)
{
    return std::min(a.x1, a.x2) <= std::max(b.x1, b.x2) && std::max(a.x1, a.x2) >= std::min(b.x1, b.x2) &&
           std::min(a.y1, a.y2) <= std::max(b.y1, b.y2) && std::max(a.y1, a.y2) >= std::min(b.y1, b.y2);
}

// The region of a regular polygon's vertices in device pixels.
static RegionRecord* _ZI_PolygonRegion(const PolygonData& polygon, const DidMatrix& m)
{
    if (!polygon.vertices || polygon.sides < 1) return nullptr;
    const int32_t count = polygon.sides + 1;
    std::vector<float> points;
    points.reserve(static_cast<size_t>(count) * 2);
    for (int32_t i = 0; i < count; ++i) {
        const DidPair p = DID_MatrixApply(m, polygon.vertices[i].x, polygon.vertices[i].y);
        points.push_back(p.x);
        points.push_back(p.y);
    }
    return RGN_FromPoints(points.data(), count, 0);
}

// What the region step of the hit test works with.
struct _ZI_RegionTest {
    RegionRecord* region = nullptr;  // made under the matrix, freed by the caller
    int32_t fillKind = 0;            // an interior style: inside counts only for a filled kind
    bool insideCounts = false;       // the caller's flag, forced on for callouts and texts
    bool decided = false;            // the answer is known without a region
    int answer = ZI_NO_HIT;          // that answer
};

// Step 4 of the hit test: the per-type tests, or the region that step 5 tests.
static _ZI_RegionTest _ZI_TypeTest(ZI_Object* object, const DidMatrix& m, const DidRect& sheetRect, int insideCounts)
{
    _ZI_RegionTest t;
    t.insideCounts = insideCounts != 0;
    ZI_PrimitiveData& d = object->data;
    switch (object->type) {
    case ZI_TYPE_POLYMARKER: {
        t.decided = true;
        const PolymarkerData* marker = d.polymarker;
        for (int32_t i = 0; marker && marker->points && i < marker->count; ++i)
            if (_ZI_PointInRect(marker->points[i], sheetRect)) t.answer = ZI_HIT;
        return t;
    }
    case ZI_TYPE_POLYLINE: {
        const PolylineData& line = d.polyline;
        if (ZI_PolylineCrossesRect(line.points, line.count, &sheetRect)) {
            t.decided = true;
            t.answer = ZI_HIT;
            return t;
        }
        if (!_ZI_IsFilledStyle(line.fill.interiorStyle)) {
            t.decided = true;
            return t;
        }
        if (line.count > 2 && line.points) {
            const DidPoint closing[2] = {line.points[line.count - 1], line.points[0]};
            if (ZI_PolylineCrossesRect(closing, 2, &sheetRect)) {
                t.decided = true;
                t.answer = ZI_HIT;
                return t;
            }
        }
        t.region = RGN_FromPolyline(&line, &m);
        t.fillKind = line.fill.interiorStyle;
        return t;
    }
    case ZI_TYPE_ARC:
        t.region = RGN_FromArc(&d.arc, &m);
        t.fillKind = d.arc.fill.interiorStyle;
        return t;
    case ZI_TYPE_POLYGON:
        t.region = _ZI_PolygonRegion(d.polygon, m);
        t.fillKind = d.polygon.fill.interiorStyle;
        return t;
    case ZI_TYPE_CALLOUT:
        if (d.callout) t.region = RGN_FromCallout(d.callout, &m);
        t.fillKind = 2;
        t.insideCounts = true;
        return t;
    case ZI_TYPE_TEXT:
        t.region = RGN_FromText(&d.text, &m);
        t.fillKind = 2;
        t.insideCounts = true;
        return t;
    case ZI_TYPE_CELL_ARRAY:
        if (d.cellArray) t.region = RGN_FromCellArray(d.cellArray, &m);
        t.fillKind = 2;
        return t;
    case ZI_TYPE_TILE_ARRAY:
        if (d.tileArray) t.region = RGN_FromTileArray(d.tileArray, &m);
        t.fillKind = 2;
        return t;
    default:  // symbol instances have no region
        t.decided = true;
        return t;
    }
}

int ZI_HitTestObject(ZI_Object* object, const DidMatrix* matrix, const DidRect* deviceRect, const DidRect* sheetRect,
                     int insideCounts, int whollyInside, ZI_HitCallback callback)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!object || !ZI_IsPrimitiveType(object->type)) {
        ZI_SetError(ZI_ERR_BAD_OBJECT);
        return ZI_NO_HIT;
    }
    if (!matrix || !deviceRect || !sheetRect) {
        ZI_SetError(ZI_ERR_MISSING_ARGUMENT);
        return ZI_NO_HIT;
    }
    if (callback) callback(object);
    const DidRect* extent = _ZI_ExtentField(object);
    if (!extent) return ZI_NO_HIT;
    const DidRect& r = *sheetRect;
    // An object that lies inside the rectangle is hit without looking at its shape.
    if (r.x1 < extent->x1 && r.y1 < extent->y1 && extent->x2 < r.x2 && extent->y2 < r.y2) return ZI_HIT;
    if (whollyInside || !_ZI_Overlap(r, *extent)) return ZI_NO_HIT;
    const ZI_Sheet* sheet = _ZI_SheetOfObject(object);
    if (!sheet || !sheet->window) return ZI_NO_HIT;

    _ZI_RegionTest t = _ZI_TypeTest(object, *matrix, r, insideCounts);
    if (t.decided) return t.answer;
    if (!t.region) return ZI_NO_HIT;
    const float x = std::min(deviceRect->x1, deviceRect->x2);
    const float y = std::min(deviceRect->y1, deviceRect->y2);
    const float width = std::max(1.0f, std::fabs(deviceRect->x2 - deviceRect->x1));
    const float height = std::max(1.0f, std::fabs(deviceRect->y2 - deviceRect->y1));
    const int where = RGN_RectInRegion(t.region, x, y, width, height);
    RGN_Free(t.region);
    if (where == RGN_RECT_PARTLY) return ZI_HIT;
    if (where != RGN_RECT_INSIDE) return ZI_NO_HIT;
    if (object->type == ZI_TYPE_CALLOUT) {
        const CalloutData* c = object->data.callout;
        return ZI_PolylineCrossesRect(c->points, c->count, &r) ? ZI_NO_HIT : ZI_HIT;
    }
    return t.insideCounts && _ZI_IsFilledStyle(t.fillKind) ? ZI_HIT : ZI_NO_HIT;
}

// The active hotspot of one hotspot sheet under the point, visiting the later hotspots first.
static ZI_Object* _ZI_PickInSheet(const ZI_Window* window, ZI_Sheet* sheet, DidPair worldPoint)
{
    DidPair point, device;
    float tolerance = 0.0f;
    DidMatrix matrix;
    if (ZI_WorldToSheetPoint(sheet, &point, worldPoint) != ZI_OK ||
        ZI_WorldToDevicePoint(window, &device, worldPoint) != ZI_OK ||
        ZI_DeviceToSheetLength(sheet, &tolerance, ZI_PICK_TOLERANCE) != ZI_OK ||
        ZI_GetSheetToDeviceMatrix(window, sheet, &matrix) != ZI_OK)
        return nullptr;
    tolerance = std::fabs(tolerance);
    const DidRect sheetRect{point.x - tolerance, point.y - tolerance, point.x + tolerance, point.y + tolerance};
    const DidRect deviceRect{device.x - ZI_PICK_TOLERANCE, device.y - ZI_PICK_TOLERANCE, device.x + ZI_PICK_TOLERANCE,
                             device.y + ZI_PICK_TOLERANCE};
    for (ZI_Object* hotspot = sheet->hotspots.last; hotspot; hotspot = hotspot->hotspotPrevious) {
        if (hotspot->type != ZI_TYPE_HOTSPOT || !hotspot->data.hotspot.info.active) continue;
        for (ZI_Object* member = hotspot->data.hotspot.members.first; member; member = member->next) {
            const DidRect* extent = _ZI_ExtentField(member);
            if (!extent || !_ZI_Overlap(*extent, sheetRect)) continue;
            if (ZI_HitTestObject(member, &matrix, &deviceRect, &sheetRect, 1, 0, nullptr) == ZI_HIT) return hotspot;
        }
    }
    return nullptr;
}

int ZI_PickHotspot(ZI_Window* window, DidPair worldPoint, ZI_Object** hotspot)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!hotspot) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *hotspot = nullptr;
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    // From the bottom of the stack to the top: a hotspot of a higher sheet, drawn later, wins.
    ZI_Object* found = nullptr;
    for (ZI_Sheet* sheet = window->sheets.first; sheet; sheet = sheet->next) {
        if (sheet->properties.sheetType != ZI_SHEET_HOTSPOT) continue;
        if (ZI_Object* h = _ZI_PickInSheet(window, sheet, worldPoint)) found = h;
    }
    ZI_SetError(ZI_ERR_NONE);
    if (!found) return ZI_FAIL;
    *hotspot = found;
    return ZI_OK;
}

// 1 for a cell array whose rows run along x and columns along y.
static bool _ZI_AxisAligned(const CellArrayData& cells)
{
    return std::fabs(cells.p.y - cells.r.y) < 1e-6f && std::fabs(cells.q.x - cells.r.x) < 1e-6f;
}

int ZI_GetImageZoomFactor(ZI_Window* window, int32_t /*first*/, int32_t /*second*/, float* factor)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!factor) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *factor = 1.0f;
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    const ZI_WindowProperties& view = window->properties;
    for (ZI_Sheet* sheet = window->sheets.first; sheet; sheet = sheet->next) {
        if (!sheet->properties.visible || !sheet->imageObject) continue;
        ZI_Object* image = sheet->imageObject;
        const double scale = sheet->properties.scale;
        DidZoomQuery query;
        query.viewWidth = view.viewWidth;
        query.pixelWidth = view.pixelWidth;
        if (image->type == ZI_TYPE_CELL_ARRAY && image->data.cellArray && _ZI_AxisAligned(*image->data.cellArray)) {
            const CellArrayData& cells = *image->data.cellArray;
            query.imagePixels = cells.nx;
            query.imageWorldWidth = std::fabs(double(cells.r.x) - cells.p.x) * scale;
            if (DID_GetZoomFactor(&query, factor) == DID_OK) return ZI_OK;
        }
        // Otherwise the image's pixels along its first row and the length they span.
        query.imagePixels = query.imageWorldWidth = 0.0;
        if (image->type == ZI_TYPE_CELL_ARRAY && image->data.cellArray) {
            const CellArrayData& cells = *image->data.cellArray;
            query.imagePixels = cells.nx;
            query.imageWorldWidth = std::hypot(double(cells.r.x) - cells.p.x, double(cells.r.y) - cells.p.y) * scale;
        } else if (image->type == ZI_TYPE_TILE_ARRAY && image->data.tileArray) {
            const TileArrayData& tiles = *image->data.tileArray;
            query.imagePixels = static_cast<double>(tiles.tilesPath) * tiles.cellsPerTilePath;
            query.imageWorldWidth = std::fabs(double(tiles.extent.x2) - tiles.extent.x1) * scale;
        }
        DID_GetZoomFactor(&query, factor);
        return ZI_OK;
    }
    return ZI_FAIL;
}

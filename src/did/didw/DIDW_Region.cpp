// Regions of the region layer on the window system's regions: polygon, band and box regions of
// primitives, their combinations, the hit tests and the painting of a region into a byte mask.
#include "did/didw/DIDW_Region.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "did/draw/DID_Draw.h"
#include "did/draw/DID_TextLayout.h"
#include "platform/gdi/GDI_Gdi.h"

namespace {

// Pixel coordinates stay far inside 32 bits so that box arithmetic (right = left + w - 1) can
// never wrap, whatever a hostile matrix or record holds.
constexpr double _RGNW_PIXEL_LIMIT = 1 << 29;

// The largest mask painted at once: a region's box beyond this is refused as out of memory.
constexpr int64_t _RGNW_MASK_LIMIT = int64_t(1) << 26;

}  // namespace

// The driver's rounding (halves toward zero) to a 32-bit pixel coordinate.
static int32_t _RGNW_Pixel(double value)
{
    if (std::isnan(value)) return 0;
    const double r = DID_RoundDevice(value);
    if (r > _RGNW_PIXEL_LIMIT) return int32_t(_RGNW_PIXEL_LIMIT);
    if (r < -_RGNW_PIXEL_LIMIT) return int32_t(-_RGNW_PIXEL_LIMIT);
    return int32_t(r);
}

// Truncation toward zero to a 32-bit pixel coordinate.
static int32_t _RGNW_Truncate(double value)
{
    if (std::isnan(value)) return 0;
    const double t = std::trunc(value);
    if (t > _RGNW_PIXEL_LIMIT) return int32_t(_RGNW_PIXEL_LIMIT);
    if (t < -_RGNW_PIXEL_LIMIT) return int32_t(-_RGNW_PIXEL_LIMIT);
    return int32_t(t);
}

static HRGN _RGNW_Handle(const RegionRecord* region)
{
    return region ? static_cast<HRGN>(region->region) : nullptr;
}

static DidMatrix _RGNW_Matrix(const DidMatrix* matrix)
{
    return matrix ? *matrix : DID_IdentityMatrix();
}

// The polygon region of float pairs; the points are copied into the record.
static RegionRecord* _RGNW_Polygon(const std::vector<DidPair>& points, int winding)
{
    std::vector<float> flat;
    try {
        flat.reserve(points.size() * 2);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    for (const DidPair& p : points) {
        flat.push_back(p.x);
        flat.push_back(p.y);
    }
    return RGNW_PolygonRegion(flat.data(), int(points.size()), winding);
}

// The closed box polygon of an extent through the matrix.
static RegionRecord* _RGNW_BoxRegion(const DidRect& extent, const DidMatrix* matrix)
{
    const DidMatrix m = _RGNW_Matrix(matrix);
    const std::vector<DidPair> corners = {
        DID_MatrixApply(m, extent.x1, extent.y1), DID_MatrixApply(m, extent.x1, extent.y2),
        DID_MatrixApply(m, extent.x2, extent.y2), DID_MatrixApply(m, extent.x2, extent.y1),
        DID_MatrixApply(m, extent.x1, extent.y1)};
    return _RGNW_Polygon(corners, 0);
}

// A new record holding the empty region (what RGN_New makes once the table is filled; kept here
// so that these operations do not depend on the table being filled).
static RegionRecord* _RGNW_NewRecord()
{
    RegionRecord* region = new (std::nothrow) RegionRecord{};
    if (region && RGNW_EmptyRegion(region) != 0) {
        delete region;
        return nullptr;
    }
    return region;
}

// Frees a record made here.
static void _RGNW_Delete(RegionRecord* region)
{
    RGNW_FreeRegion(region);
    delete region;
}

// A new record holding a op b.
static RegionRecord* _RGNW_Combine(const RegionRecord* a, const RegionRecord* b, int mode)
{
    if (!_RGNW_Handle(a) || !_RGNW_Handle(b)) return nullptr;
    RegionRecord* result = _RGNW_NewRecord();
    if (!result) return nullptr;
    if (CombineRgn(_RGNW_Handle(result), _RGNW_Handle(a), _RGNW_Handle(b), mode) == RGN_ERROR) {
        _RGNW_Delete(result);
        return nullptr;
    }
    return result;
}

// ---- makers ----

RegionRecord* RGNW_PolygonRegion(const float* points, int count, int winding)
{
    RegionRecord* region = new (std::nothrow) RegionRecord{};
    if (!region) return nullptr;
    if (!points || count < 0) count = 0;
    std::vector<POINT> pixels;
    try {
        region->points.assign(points, points + 2 * size_t(count));
        pixels.resize(size_t(count));
    } catch (const std::bad_alloc&) {
        delete region;
        return nullptr;
    }
    region->pointCount = count;
    for (int i = 0; i < count; ++i)
        pixels[size_t(i)] = POINT{_RGNW_Pixel(points[2 * i]), _RGNW_Pixel(points[2 * i + 1])};
    // A region the window system refuses still comes back as a record: its tests answer "not in".
    if (count > 0) region->region = CreatePolygonRgn(pixels.data(), count, winding ? WINDING : ALTERNATE);
    return region;
}

int RGNW_EmptyRegion(RegionRecord* region)
{
    if (!region) return 1;
    if (region->region) DeleteObject(static_cast<HRGN>(region->region));
    const POINT origin[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    region->region = CreatePolygonRgn(origin, 4, ALTERNATE);
    return region->region ? 0 : 1;
}

void RGNW_FreeRegion(RegionRecord* region)
{
    if (!region) return;
    if (region->region) DeleteObject(static_cast<HRGN>(region->region));
    region->region = nullptr;
    region->points.clear();
    region->points.shrink_to_fit();
    region->pointCount = 0;
}

RegionRecord* RGNW_WidePolyline(const DidPoint* points, int count, const DidMatrix* matrix)
{
    if (!points || count <= 0) return nullptr;
    const DidMatrix m = _RGNW_Matrix(matrix);
    std::vector<DidPair> kept;
    try {
        kept.reserve(size_t(count) + 2);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    for (int i = 0; i < count; ++i) {
        const DidPair p = DID_MatrixApply(m, points[i].x, points[i].y);
        if (!kept.empty() && kept.back().x == p.x && kept.back().y == p.y) continue;
        kept.push_back(p);
    }
    if (kept.size() == 1) {
        const DidPair p = kept.front();
        return _RGNW_Polygon({p, {p.x + 1, p.y}, {p.x + 1, p.y + 1}, {p.x, p.y + 1}}, 0);
    }
    std::vector<float> flat;
    try {
        flat.reserve(kept.size() * 2);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    for (const DidPair& p : kept) {
        flat.push_back(p.x);
        flat.push_back(p.y);
    }
    if (!RGN_IsStraightLine(flat.data(), int(kept.size()), 1.0f)) return _RGNW_Polygon(kept, 0);

    // A straight polyline has no area of its own: it becomes a band along its normal, one pixel
    // wide for a plain segment and two for a longer run, so that picks on it can hit.
    DidPair& first = kept.front();
    const DidPair last = kept.back();
    if (std::fabs(first.x - last.x) < 0.001 && std::fabs(first.y - last.y) < 0.001) {
        first.x = float(first.x - 0.001 * first.x);
        first.y = float(first.y - 0.001 * first.y);
    }
    double nx = double(first.y) - last.y;
    double ny = double(last.x) - first.x;
    const double length = std::sqrt(nx * nx + ny * ny);
    if (length > 0.0 && std::isfinite(length)) {
        nx /= length;
        ny /= length;
    } else {
        // Ends that the nudge cannot separate (a closed line through the origin): take the
        // normal of a horizontal line rather than divide by zero.
        nx = 0.0;
        ny = 1.0;
    }
    const double k = kept.size() == 2 ? 1.0 : 2.0;
    const DidPair start = kept.front();
    kept.push_back(DidPair{float(last.x + k * nx), float(last.y + k * ny)});
    kept.push_back(DidPair{float(start.x + k * nx), float(start.y + k * ny)});
    return _RGNW_Polygon(kept, 0);
}

RegionRecord* RGNW_PolylineRegion(const PolylineData* polyline, const DidMatrix* matrix)
{
    if (!polyline) return nullptr;
    return RGNW_WidePolyline(polyline->points, polyline->count, matrix);
}

RegionRecord* RGNW_PointListRegion(const RegionPointArray* points, const DidMatrix* matrix)
{
    if (!points) return nullptr;
    return RGNW_WidePolyline(points->points, points->count, matrix);
}

RegionRecord* RGNW_CellArrayRegion(const CellArrayData* cells, const DidMatrix* matrix)
{
    return cells ? _RGNW_BoxRegion(cells->extent, matrix) : nullptr;
}

RegionRecord* RGNW_TextRegion(const TextData* text, const DidMatrix* matrix)
{
    return text ? _RGNW_BoxRegion(text->extent, matrix) : nullptr;
}

RegionRecord* RGNW_TileArrayRegion(const TileArrayData* tiles, const DidMatrix* matrix)
{
    return tiles ? _RGNW_BoxRegion(tiles->extent, matrix) : nullptr;
}

RegionRecord* RGNW_ArcRegion(const ArcData* arc, const DidMatrix* matrix)
{
    if (!arc) return nullptr;
    const ArcGeometry& g = arc->geometry;
    const DidPair centre{g.centre.x, g.centre.y};
    const DidPair startVector{g.start.x - g.centre.x, g.start.y - g.centre.y};
    const DidPair endVector{g.end.x - g.centre.x, g.end.y - g.centre.y};
    // A tolerance of 14 times the larger radius samples the outline every 7 degrees.
    const float tolerance = 14.0f * std::fmax(g.firstRadius, g.secondRadius);
    DidPair* sampled = nullptr;
    int count = 0;
    DID_ArcToPoints(centre, g.firstRadius, g.secondRadius, &startVector, &endVector, g.rotation, g.closeType,
                    tolerance, &sampled, &count, matrix);
    if (!sampled) return nullptr;
    std::vector<float> flat;
    try {
        flat.reserve(size_t(count) * 2);
    } catch (const std::bad_alloc&) {
        DID_Free(sampled, __FILE__, __LINE__);
        return nullptr;
    }
    for (int i = 0; i < count; ++i) {
        flat.push_back(sampled[i].x);
        flat.push_back(sampled[i].y);
    }
    DID_Free(sampled, __FILE__, __LINE__);
    return RGNW_PolygonRegion(flat.data(), count, 0);
}

RegionRecord* RGNW_CalloutRegion(const CalloutData* callout, const DidMatrix* matrix)
{
    if (!callout) return nullptr;
    // The leader as a polyline with an empty interior and a visible edge, the callout's line
    // bundle; it borrows the callout's arrays and owns nothing.
    PolylineData leader{};
    leader.kind = callout->kind;
    leader.count = callout->count;
    leader.points = callout->points;
    leader.edgeFlags = callout->edgeFlags;
    leader.line = callout->line;
    leader.fill.interiorStyle = 5;
    leader.fill.edgeVisible = 1;
    DID_PolylineExtent(&leader);
    RegionRecord* leaderRegion = RGNW_PolylineRegion(&leader, matrix);
    if (!leaderRegion) return nullptr;

    RegionRecord* textRegion = nullptr;
    if (callout->string) {
        TextData text{};
        text.string = callout->string;
        text.position = callout->textPosition;
        text.attributes = callout->text;
        if (DID_TextExtent(&text)) textRegion = RGNW_TextRegion(&text, matrix);
    }
    if (!textRegion) return leaderRegion;
    RegionRecord* both = RGNW_Union(leaderRegion, textRegion);
    _RGNW_Delete(textRegion);
    if (!both) return leaderRegion;  // the leader alone still answers picks on it
    _RGNW_Delete(leaderRegion);
    return both;
}

RegionRecord* RGNW_Union(const RegionRecord* a, const RegionRecord* b)
{
    return _RGNW_Combine(a, b, RGN_OR);
}

RegionRecord* RGNW_Difference(const RegionRecord* a, const RegionRecord* b)
{
    return _RGNW_Combine(a, b, RGN_DIFF);
}

RegionRecord* RGNW_Xor(const RegionRecord* a, const RegionRecord* b)
{
    return _RGNW_Combine(a, b, RGN_XOR);
}

RegionRecord* RGNW_UnionRect(const RegionRecord* region, const DidRect* rect)
{
    if (!rect) return nullptr;
    const int32_t left = _RGNW_Pixel(rect->x1);
    const int32_t top = _RGNW_Pixel(rect->y1);
    const int32_t right = left + _RGNW_Pixel(std::fabs(double(rect->x2) - rect->x1)) - 1;
    const int32_t bottom = top + _RGNW_Pixel(std::fabs(double(rect->y2) - rect->y1)) - 1;
    RegionRecord* result = _RGNW_NewRecord();
    if (!result) return nullptr;
    // right and bottom are the last pixels inside: the window system's rectangle ends after them.
    HRGN box = CreateRectRgn(left, top, right + 1, bottom + 1);
    const HRGN target = _RGNW_Handle(result);
    const bool ok = box && target &&
                    (_RGNW_Handle(region) ? CombineRgn(target, _RGNW_Handle(region), box, RGN_OR)
                                          : CombineRgn(target, box, nullptr, RGN_COPY)) != RGN_ERROR;
    if (box) DeleteObject(box);
    if (!ok) {
        _RGNW_Delete(result);
        return nullptr;
    }
    return result;
}

// ---- tests ----

int RGNW_Equal(const RegionRecord* a, const RegionRecord* b)
{
    if (!_RGNW_Handle(a) || !_RGNW_Handle(b)) return 0;
    if (a->region == b->region) return 1;
    return EqualRgn(_RGNW_Handle(a), _RGNW_Handle(b)) ? 1 : 0;
}

void RGNW_Box(const RegionRecord* region, float* boxOut)
{
    if (!boxOut) return;
    RECT box{};
    if (!_RGNW_Handle(region) || GetRgnBox(_RGNW_Handle(region), &box) <= NULLREGION) box = RECT{};
    boxOut[0] = float(box.left);
    boxOut[1] = float(box.top);
    boxOut[2] = float(box.right);
    boxOut[3] = float(box.bottom);
}

int RGNW_PointInRegion(const RegionRecord* region, DidPair point)
{
    if (!_RGNW_Handle(region)) return 0;
    return PtInRegion(_RGNW_Handle(region), _RGNW_Pixel(point.x), _RGNW_Pixel(point.y)) ? 1 : 0;
}

int RGNW_PointsInRegion(const RegionRecord* region, const RegionPointList* list)
{
    if (!_RGNW_Handle(region)) return 0;
    if (!list || !list->points) return 1;
    for (int i = 0; i < list->count; ++i) {
        const int32_t x = _RGNW_Truncate(list->points[2 * i]);
        const int32_t y = _RGNW_Truncate(list->points[2 * i + 1]);
        if (!PtInRegion(_RGNW_Handle(region), x, y)) return 0;
    }
    return 1;
}

int RGNW_Unusable(intptr_t first, intptr_t second)
{
    (void)first;
    (void)second;
    return 0;
}

int RGNW_IsEmpty(const RegionRecord* region)
{
    if (!_RGNW_Handle(region)) return 1;
    RECT box{};
    return GetRgnBox(_RGNW_Handle(region), &box) <= NULLREGION ? 1 : 0;
}

int RGNW_RectInRegion(const RegionRecord* region, float x, float y, float width, float height)
{
    const HRGN handle = _RGNW_Handle(region);
    if (!handle) return RGN_RECT_OUTSIDE;
    const int32_t left = _RGNW_Pixel(x);
    const int32_t top = _RGNW_Pixel(y);
    const int32_t right = left + _RGNW_Pixel(std::fabs(double(width))) - 1;
    const int32_t bottom = top + _RGNW_Pixel(std::fabs(double(height))) - 1;
    if (right < left || bottom < top) return RGN_RECT_OUTSIDE;
    // The corners are pixels inside the rectangle, so the any-pixel test runs over the same
    // pixels: a one-pixel pick rectangle is one pixel, not nothing.
    const RECT pixels{left, top, right + 1, bottom + 1};
    if (!RectInRegion(handle, &pixels)) return RGN_RECT_OUTSIDE;
    const bool allCorners = PtInRegion(handle, left, top) && PtInRegion(handle, right, top) &&
                            PtInRegion(handle, left, bottom) && PtInRegion(handle, right, bottom);
    return allCorners ? RGN_RECT_INSIDE : RGN_RECT_PARTLY;
}

// ---- changes ----

int RGNW_Offset(RegionRecord* region, float dx, float dy)
{
    if (!_RGNW_Handle(region)) return 0;
    OffsetRgn(_RGNW_Handle(region), _RGNW_Pixel(dx), _RGNW_Pixel(dy));
    return 1;
}

int RGNW_ShrinkToBox(RegionRecord* region, float dx, float dy)
{
    const HRGN handle = _RGNW_Handle(region);
    if (!handle) return 0;
    RECT box{};
    if (GetRgnBox(handle, &box) <= NULLREGION) return 1;
    // The box of a region moved far out may lie near the end of the 32-bit range: the new edges
    // are worked out in 64 bits and held inside it rather than wrapped.
    const auto edge = [](LONG side, int32_t cut) {
        return int(std::clamp<int64_t>(int64_t(side) - cut, INT32_MIN, INT32_MAX));
    };
    HRGN cut = CreateRectRgn(box.left, box.top, edge(box.right, _RGNW_Pixel(dx)), edge(box.bottom, _RGNW_Pixel(dy)));
    if (!cut) return 1;
    CombineRgn(handle, handle, cut, RGN_AND);
    DeleteObject(cut);
    return 1;
}

// ---- masks ----

void RGNW_FreeMask(RegionMask* mask)
{
    delete mask;
}

// Paints the region, moved to the bitmap's origin, white on black into a fresh w x h bitmap and
// reads it back as 32-bit top-down rows; false when any window-system object cannot be made.
static bool _RGNW_PaintRegion(HRGN region, HWND window, int32_t left, int32_t top, int32_t w, int32_t h,
                              std::vector<uint32_t>* rows)
{
    HDC windowDc = GetDC(window);
    if (!windowDc) return false;
    HDC memoryDc = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = memoryDc ? CreateCompatibleBitmap(windowDc, w, h) : nullptr;
    bool ok = false;
    if (bitmap) {
        HGDIOBJ previous = SelectObject(memoryDc, bitmap);
        PatBlt(memoryDc, 0, 0, w, h, BLACKNESS);
        OffsetRgn(region, -left, -top);
        SelectClipRgn(memoryDc, region);
        FillRgn(memoryDc, region, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SelectClipRgn(memoryDc, nullptr);
        OffsetRgn(region, left, top);
        SelectObject(memoryDc, previous);

        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;  // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        try {
            rows->assign(size_t(w) * size_t(h), 0);
            ok = GetDIBits(memoryDc, bitmap, 0, UINT(h), rows->data(), &info, DIB_RGB_COLORS) == h;
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        DeleteObject(bitmap);
    }
    if (memoryDc) DeleteDC(memoryDc);
    ReleaseDC(window, windowDc);
    return ok;
}

int RGNW_RegionMask(RegionRecord* region, RegionMask** maskOut)
{
    if (maskOut) *maskOut = nullptr;
    if (!maskOut) return RGN_MASK_EMPTY;
    // Emptiness first: an empty region has no box to paint, whatever its box arithmetic says.
    if (RGNW_IsEmpty(region)) return RGN_MASK_EMPTY;
    float box[4];
    RGNW_Box(region, box);
    // The box's right and bottom are exclusive, so their differences are the pixel counts.
    const int32_t w = std::abs(_RGNW_Truncate(double(box[2]) - box[0]));
    const int32_t h = std::abs(_RGNW_Truncate(double(box[3]) - box[1]));
    if (w == 0 || h == 0) return RGN_MASK_EMPTY;
    if (int64_t(w + 2) * int64_t(h + 2) > _RGNW_MASK_LIMIT) return RGN_MASK_NO_MEMORY;
    if (!region->window) return RGN_MASK_NO_DEVICE;

    RegionMask* mask = new (std::nothrow) RegionMask{};
    if (!mask) return RGN_MASK_NO_MEMORY;
    std::vector<uint32_t> rows;
    try {
        mask->width = w + 2;
        mask->height = h + 2;
        mask->bytes.assign(size_t(mask->width) * size_t(mask->height), 0);
    } catch (const std::bad_alloc&) {
        delete mask;
        return RGN_MASK_NO_MEMORY;
    }
    if (!_RGNW_PaintRegion(_RGNW_Handle(region), static_cast<HWND>(region->window), int32_t(box[0]),
                           int32_t(box[1]), w, h, &rows)) {
        delete mask;
        return RGN_MASK_NO_DEVICE;
    }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if ((rows[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFFu) == 0xFFFFFFu)
                mask->bytes[size_t(y + 1) * size_t(mask->width) + size_t(x + 1)] = 255;
    *maskOut = mask;
    return RGN_MASK_OK;
}

// ---- the table ----

int RGN_InitTable()
{
    RegionFunctionTable& t = RGN_Table();
    t.ArcRegion = &RGNW_ArcRegion;
    t.CalloutRegion = &RGNW_CalloutRegion;
    t.CellArrayRegion = &RGNW_CellArrayRegion;
    t.Equal = &RGNW_Equal;
    t.Box = &RGNW_Box;
    t.RegionMask = &RGNW_RegionMask;
    t.FreeMask = &RGNW_FreeMask;
    t.PointInRegion = &RGNW_PointInRegion;
    t.PointsInRegion = &RGNW_PointsInRegion;
    t.Unusable = &RGNW_Unusable;
    t.IsEmpty = &RGNW_IsEmpty;
    t.Offset = &RGNW_Offset;
    t.PolygonRegion = &RGNW_PolygonRegion;
    t.PolylineRegion = &RGNW_PolylineRegion;
    t.PointListRegion = &RGNW_PointListRegion;
    t.EmptyRegion = &RGNW_EmptyRegion;
    t.FreeRegion = &RGNW_FreeRegion;
    t.RectInRegion = &RGNW_RectInRegion;
    t.ShrinkToBox = &RGNW_ShrinkToBox;
    t.Difference = &RGNW_Difference;
    t.TextRegion = &RGNW_TextRegion;
    t.TileArrayRegion = &RGNW_TileArrayRegion;
    t.Union = &RGNW_Union;
    t.UnionRect = &RGNW_UnionRect;
    t.Xor = &RGNW_Xor;
    return 0;
}

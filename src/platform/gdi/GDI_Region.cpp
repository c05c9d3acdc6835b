// Regions on pixman's banded rectangles, and the clip region of a DC.
#include "platform/gdi/GDI_Internal.h"

#include <algorithm>

// Builds, combines and queries pixman regions behind HRGN handles, and keeps each DC's clip as one
// more such region. Creators fill a GdiRegion and register it through _GDI_AddRegion; the
// combining calls compute into a temporary and swap it in only on success, so a failed operation
// leaves the old region in place. A DC's clip counts only while hasClip is set, and the device
// rectangle stands in for it otherwise. Many calls answer with the complexity worked out here from
// the rectangle count.
int GDIX_Complexity(const pixman_region32_t* rgn) {
    const int count = pixman_region32_n_rects(const_cast<pixman_region32_t*>(rgn));
    return count == 0 ? NULLREGION : count == 1 ? SIMPLEREGION : COMPLEXREGION;
}

static HRGN _GDI_AddRegion(std::unique_ptr<GdiRegion> region) {
    region->kind = GdiKind::Region;
    return static_cast<HRGN>(GDIX_AddObject(std::move(region)));
}

// Sets a region to [l, r) x [t, b), the corners in either order.
static void _GDI_SetRect(pixman_region32_t* rgn, int l, int t, int r, int b) {
    // The region must already be initialised, since its old data is released before the new is
    // set.
    pixman_region32_fini(rgn);
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    // The right and bottom edges are exclusive, so equal edges cover no pixel and give an empty
    // region.
    if (l == r || t == b)
        pixman_region32_init(rgn);
    else {
        const pixman_box32_t box{l, t, r, b};
        pixman_region32_init_with_extents(rgn, &box);
    }
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto region = std::make_unique<GdiRegion>();
    _GDI_SetRect(&region->rgn, left, top, right, bottom);
    return _GDI_AddRegion(std::move(region));
}

HRGN CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygons, int fillMode) {
    // Other fill modes are refused here; a count of zero is let through to GDIX_PolygonRegion, a
    // negative one is not.
    if (!points || !counts || polygons <= 0 || (fillMode != ALTERNATE && fillMode != WINDING)) return nullptr;
    for (int i = 0; i < polygons; ++i)
        if (counts[i] < 0) return nullptr;
    auto region = std::make_unique<GdiRegion>();
    if (!GDIX_PolygonRegion(&region->rgn, points, counts, polygons, fillMode)) return nullptr;
    return _GDI_AddRegion(std::move(region));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    // One polygon is the list form with a single count, so both calls share the same checks.
    const INT counts[1] = {count};
    return CreatePolyPolygonRgn(points, counts, 1, fillMode);
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    auto region = std::make_unique<GdiRegion>();
    std::vector<pixman_box32_t> boxes;
    // The scan reports runs of h equal rows, and each becomes one box: y 10, h 3, x 4 to 9 gives
    // {4, 10, 9, 13}. The row limits bound the scan from the start.
    GDIX_ScanEllipse(left, top, right, bottom, -GDI_REGION_ROW_LIMIT, GDI_REGION_ROW_LIMIT,
                     [&](int64_t y, int64_t h, int64_t x0, int64_t x1) {
                         // The columns arrive as 64-bit values and are clamped before they are
                         // narrowed to int32_t. A run wholly beyond a limit collapses to x0 == x1
                         // and is dropped.
                         x0 = std::clamp(x0, -GDI_REGION_COLUMN_LIMIT, GDI_REGION_COLUMN_LIMIT);
                         x1 = std::clamp(x1, -GDI_REGION_COLUMN_LIMIT, GDI_REGION_COLUMN_LIMIT);
                         if (x0 < x1) boxes.push_back(pixman_box32_t{int32_t(x0), int32_t(y), int32_t(x1), int32_t(y + h)});
                     });
    // With no boxes the region stays as its construction left it.
    if (!boxes.empty()) {
        pixman_region32_fini(&region->rgn);
        if (!pixman_region32_init_rects(&region->rgn, boxes.data(), int(boxes.size()))) return nullptr;
    }
    return _GDI_AddRegion(std::move(region));
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
    GdiRegion* d = GDIX_Region(dest);
    GdiRegion* ra = GDIX_Region(a);
    GdiRegion* rb = GDIX_Region(b);
    // RGN_COPY reads only the first source, so b may be null or invalid in that mode.
    if (!d || !ra || (mode != RGN_COPY && !rb)) return RGN_ERROR;
    // Working in a separate region lets dest be the same handle as a or b, and leaves dest
    // untouched on failure.
    pixman_region32_t result;
    pixman_region32_init(&result);
    bool ok = true;
    switch (mode) {
    case RGN_AND: ok = pixman_region32_intersect(&result, &ra->rgn, &rb->rgn); break;
    case RGN_OR: ok = pixman_region32_union(&result, &ra->rgn, &rb->rgn); break;
    case RGN_DIFF: ok = pixman_region32_subtract(&result, &ra->rgn, &rb->rgn); break;
    case RGN_COPY: ok = pixman_region32_copy(&result, &ra->rgn); break;
    // Exclusive or is the union less the overlap. For columns [0, 10) and [5, 15) the union is [0,
    // 15) and the overlap [5, 10), which leaves [0, 5) and [10, 15). Both temporaries are released
    // even if a step fails.
    case RGN_XOR: {
        pixman_region32_t both, either;
        pixman_region32_init(&both);
        pixman_region32_init(&either);
        ok = pixman_region32_union(&either, &ra->rgn, &rb->rgn) && pixman_region32_intersect(&both, &ra->rgn, &rb->rgn) &&
             pixman_region32_subtract(&result, &either, &both);
        pixman_region32_fini(&both);
        pixman_region32_fini(&either);
        break;
    }
    default: ok = false;
    }
    if (!ok) {
        pixman_region32_fini(&result);
        return RGN_ERROR;
    }
    // The old data must go before the assignment overwrites the only reference to it. After that,
    // result must not be finished, as d shares its data.
    pixman_region32_fini(&d->rgn);
    d->rgn = result;  // pixman regions move by value: result's data now belongs to d
    return GDIX_Complexity(&d->rgn);
}

int OffsetRgn(HRGN region, int dx, int dy) {
    GdiRegion* r = GDIX_Region(region);
    if (!r) return RGN_ERROR;
    const pixman_box32_t* e = pixman_region32_extents(&r->rgn);
    if (pixman_region32_n_rects(&r->rgn) > 0) {
        // A move that would wrap a coordinate is refused rather than folded round.
        const int64_t x1 = int64_t(e->x1) + dx, x2 = int64_t(e->x2) + dx, y1 = int64_t(e->y1) + dy, y2 = int64_t(e->y2) + dy;
        if (x1 < INT32_MIN || x2 > INT32_MAX || y1 < INT32_MIN || y2 > INT32_MAX) return RGN_ERROR;
        pixman_region32_translate(&r->rgn, dx, dy);
    }
    return GDIX_Complexity(&r->rgn);
}

BOOL PtInRegion(HRGN region, int x, int y) {
    GdiRegion* r = GDIX_Region(region);
    return r && pixman_region32_contains_point(&r->rgn, x, y, nullptr);
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
    GdiRegion* r = GDIX_Region(region);
    if (!r || !rect) return FALSE;
    // The corners may come in either order, as in _GDI_SetRect; a rectangle without area touches
    // nothing.
    const int l = std::min(rect->left, rect->right), rr = std::max(rect->left, rect->right);
    const int t = std::min(rect->top, rect->bottom), b = std::max(rect->top, rect->bottom);
    if (l == rr || t == b) return FALSE;
    pixman_box32_t box{l, t, rr, b};
    // Partial overlap counts as well as full containment.
    return pixman_region32_contains_rectangle(&r->rgn, &box) != PIXMAN_REGION_OUT;
}

int GetRgnBox(HRGN region, RECT* box) {
    GdiRegion* r = GDIX_Region(region);
    if (!r || !box) return RGN_ERROR;
    // An empty region has no meaningful extents, so the box is set to zeros.
    if (pixman_region32_n_rects(&r->rgn) == 0) {
        *box = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    const pixman_box32_t* e = pixman_region32_extents(&r->rgn);
    *box = RECT{e->x1, e->y1, e->x2, e->y2};
    return GDIX_Complexity(&r->rgn);
}

BOOL EqualRgn(HRGN a, HRGN b) {
    GdiRegion* ra = GDIX_Region(a);
    GdiRegion* rb = GDIX_Region(b);
    // An invalid handle equals nothing, not even itself.
    return ra && rb && pixman_region32_equal(&ra->rgn, &rb->rgn);
}

// ---- clip regions ------------------------------------------------------------------------------

// The whole device as a region: what "no clip" means when a clip is combined.
static void _GDI_DeviceRegion(GdiDc* dc, pixman_region32_t* out) {
    // The output is initialised here, so the caller passes raw storage and must finish it
    // afterwards. A DC without a surface gives an empty region.
    const GDI_Surface* surface = GDIX_DcSurface(dc);
    const pixman_box32_t box{0, 0, surface ? surface->width : 0, surface ? surface->height : 0};
    if (box.x2 > 0 && box.y2 > 0)
        pixman_region32_init_with_extents(out, &box);
    else
        pixman_region32_init(out);
}

int SelectClipRgn(HDC hdc, HRGN region) { return ExtSelectClipRgn(hdc, region, RGN_COPY); }

int ExtSelectClipRgn(HDC hdc, HRGN region, int mode) {
    GdiDc* dc = GDIX_Dc(hdc);
    if (!dc) return RGN_ERROR;
    GdiRegion* r = GDIX_Region(region);
    // Tests the handle, not the looked-up object: only a null handle removes the clip, while an
    // invalid one falls through to RGN_ERROR. No clip differs from an empty clip, which keeps
    // hasClip set and lets nothing be painted.
    if (mode == RGN_COPY && !region) {
        dc->hasClip = false;
        pixman_region32_clear(&dc->clip);
        return SIMPLEREGION;
    }
    // This range check is why the switch below needs no default case.
    if (!r || mode < RGN_AND || mode > RGN_COPY) return RGN_ERROR;
    pixman_region32_t current, result;
    if (dc->hasClip) {
        pixman_region32_init(&current);
        pixman_region32_copy(&current, &dc->clip);
    } else {
        // Without a clip, modes combine with the whole device: RGN_DIFF on a 100x100 surface
        // leaves the surface minus the region.
        _GDI_DeviceRegion(dc, &current);
    }
    pixman_region32_init(&result);
    bool ok = true;
    switch (mode) {
    case RGN_AND: ok = pixman_region32_intersect(&result, &current, &r->rgn); break;
    case RGN_OR: ok = pixman_region32_union(&result, &current, &r->rgn); break;
    case RGN_DIFF: ok = pixman_region32_subtract(&result, &current, &r->rgn); break;
    case RGN_COPY: ok = pixman_region32_copy(&result, &r->rgn); break;
    case RGN_XOR: {
        pixman_region32_t both, either;
        pixman_region32_init(&both);
        pixman_region32_init(&either);
        ok = pixman_region32_union(&either, &current, &r->rgn) && pixman_region32_intersect(&both, &current, &r->rgn) &&
             pixman_region32_subtract(&result, &either, &both);
        pixman_region32_fini(&both);
        pixman_region32_fini(&either);
        break;
    }
    }
    pixman_region32_fini(&current);
    if (!ok) {
        pixman_region32_fini(&result);
        return RGN_ERROR;
    }
    // The DC takes over result's data, so the caller's region stays independent and can be deleted
    // right away, as IntersectClipRect does.
    pixman_region32_fini(&dc->clip);
    dc->clip = result;
    dc->hasClip = true;
    return GDIX_Complexity(&dc->clip);
}

// Goes through a temporary region, so swapped corners are accepted and a rectangle without area
// empties the clip.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    HRGN rect = CreateRectRgn(left, top, right, bottom);
    const int answer = ExtSelectClipRgn(hdc, rect, RGN_AND);
    DeleteObject(rect);
    return answer;
}

int GetClipBox(HDC hdc, RECT* box) {
    GdiDc* dc = GDIX_Dc(hdc);
    GdiTarget t;
    // GDIX_MakeTarget intersects the clip's extents with the surface, so the box never reaches
    // outside the bitmap. On a 100x100 surface, a clip from (50, 50) to (200, 200) answers (50,
    // 50) to (100, 100).
    if (!dc || !box || !GDIX_MakeTarget(dc, t)) return RGN_ERROR;
    if (t.empty()) {
        *box = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    *box = RECT{t.box.x1, t.box.y1, t.box.x2, t.box.y2};
    // The rectangle list is set only for clips of more than one rectangle.
    return t.rects ? COMPLEXREGION : SIMPLEREGION;
}

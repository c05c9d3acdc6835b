// Primitives: lines, polylines, polygons, rectangles, ellipses, arcs, chords, pies, rectangle and
// region fills, and PolyDraw. Fills go through the scan converter, outlines through the stroker.
#include "platform/gdi/GDI_Internal.h"

#include <algorithm>
#include <cmath>

// Most points an ellipse or arc outline is sampled with.
static constexpr int kMaxCurvePoints = 20000;

// The DC and its drawing target, or NULL when the DC is bad or has no surface.
static GdiDc* _GDI_Begin(HDC hdc, GdiTarget& target) {
    GdiDc* dc = GDIX_Dc(hdc);
    if (!dc || !GDIX_MakeTarget(dc, target)) return nullptr;
    return dc;
}

// The edges of polygons of integer points.
static std::vector<GdiEdge> _GDI_PolygonEdges(const POINT* pts, const INT* counts, int polygons) {
    std::vector<GdiEdge> edges;
    std::vector<int64_t> xy;
    size_t offset = 0;
    for (int i = 0; i < polygons; ++i) {
        xy.clear();
        for (int k = 0; k < counts[i]; ++k) {
            xy.push_back(int64_t(pts[offset + size_t(k)].x) * GDI_FIX_ONE);
            xy.push_back(int64_t(pts[offset + size_t(k)].y) * GDI_FIX_ONE);
        }
        GDIX_AddPolygonEdges(edges, xy.data(), size_t(counts[i]));
        offset += size_t(counts[i]);
    }
    return edges;
}

// Paints [x0, x1) of a row less the stroke runs of that row.
static void _GDI_PaintOutside(GdiTarget& t, const GdiPaint& paint, int64_t y, int64_t x0, int64_t x1,
                              const std::vector<GdiStrokeRun>& runs) {
    auto r = std::lower_bound(runs.begin(), runs.end(), y, [](const GdiStrokeRun& run, int64_t row) { return run.y < row; });
    for (; r != runs.end() && r->y == y && x0 < x1; ++r) {
        if (r->x1 <= x0) continue;
        if (r->x0 >= x1) break;
        if (r->x0 > x0) GDIX_PaintSpan(t, paint, y, x0, r->x0);
        x0 = r->x1;
    }
    if (x0 < x1) GDIX_PaintSpan(t, paint, y, x0, x1);
}

// Emits the spans of a fill.
typedef std::function<void(const GdiSpanFn&)> GdiFillFn;

// A filled and outlined primitive: the fill leaves out the pixels the outline paints, so each
// pixel is mixed once by the whole primitive.
static void _GDI_FillAndStroke(GdiDc* dc, GdiTarget& t, const GdiFillFn& fill, const std::vector<GdiFigure>& figures) {
    // Where neither fill nor outline reads what it paints over, the outline painted over the whole
    // fill leaves each pixel as the fill cut around it would: no runs are kept to cut it.
    const bool cutFill = GDIX_MixReadsDestination(dc->rop2);
    std::vector<GdiStrokeRun> runs;
    GdiPaint on, gap, brush;
    const bool stroked = cutFill && GDIX_StrokeRuns(dc, t, figures, nullptr, runs, on, gap);
    if (fill && !t.empty() && GDIX_BrushPaint(dc, GDIX_Brush(dc->brush), dc->rop2, false, brush)) {
        fill([&](int64_t y, int64_t h, int64_t x0, int64_t x1) {
            const int64_t first = std::max<int64_t>(y, t.box.y1), last = std::min<int64_t>(y + h, t.box.y2);
            for (int64_t row = first; row < last; ++row) _GDI_PaintOutside(t, brush, row, x0, x1, runs);
        });
    }
    if (!cutFill)
        GDIX_StrokeFigures(dc, t, figures, nullptr);
    else if (stroked)
        GDIX_PaintRuns(t, runs, on, gap);
}

// The fill of polygons by the DC's fill mode.
static GdiFillFn _GDI_PolygonFill(GdiDc* dc, const GdiTarget& t, const POINT* pts, const INT* counts, int polygons) {
    auto edges = std::make_shared<std::vector<GdiEdge>>(_GDI_PolygonEdges(pts, counts, polygons));
    const int mode = dc->fillMode;
    const int64_t rowMin = t.box.y1, rowMax = t.box.y2;
    return [edges, mode, rowMin, rowMax](const GdiSpanFn& emit) { GDIX_ScanEdges(*edges, mode, rowMin, rowMax, emit); };
}

// The fill of the box [l, r) x [t, b).
static GdiFillFn _GDI_BoxFill(int64_t l, int64_t top, int64_t r, int64_t b) {
    return [=](const GdiSpanFn& emit) {
        if (l < r && top < b) emit(top, b - top, l, r);
    };
}

// Fills [l, r) x [t, b) with a paint.
static void _GDI_FillBox(GdiTarget& t, const GdiPaint& paint, int64_t l, int64_t top, int64_t r, int64_t b) {
    const int64_t y0 = std::max<int64_t>(top, t.box.y1), y1 = std::min<int64_t>(b, t.box.y2);
    for (int64_t y = y0; y < y1; ++y) GDIX_PaintSpan(t, paint, y, l, r);
}

static bool _GDI_HasPen(GdiDc* dc) {
    GdiPen* pen = GDIX_Pen(dc->pen);
    return pen && !pen->isNull;
}

BOOL LineTo(HDC hdc, int x, int y) {
    GdiTarget t;
    GdiDc* dc = _GDI_Begin(hdc, t);
    if (!dc) return FALSE;
    std::vector<GdiFigure> figures(1);
    figures[0].pts = {dc->pos, POINT{x, y}};
    GDIX_StrokeFigures(dc, t, figures, &dc->dashPhase);
    dc->pos = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
    GdiTarget t;
    GdiDc* dc = _GDI_Begin(hdc, t);
    if (!dc || !points || count < 2) return FALSE;
    if (GDIX_StrokeInsideDirectly(dc, t, points, size_t(count))) return TRUE;
    std::vector<GdiFigure> figures(1);
    figures[0].pts.assign(points, points + count);
    GDIX_StrokeFigures(dc, t, figures, nullptr);
    return TRUE;
}

BOOL PolyPolyline(HDC hdc, const POINT* points, const DWORD* counts, DWORD polylines) {
    GdiTarget t;
    GdiDc* dc = _GDI_Begin(hdc, t);
    if (!dc || !points || !counts || polylines == 0) return FALSE;
    std::vector<GdiFigure> figures(polylines);
    size_t offset = 0;
    for (DWORD i = 0; i < polylines; ++i) {
        if (counts[i] < 2) return FALSE;
        figures[i].pts.assign(points + offset, points + offset + counts[i]);
        offset += counts[i];
    }
    GDIX_StrokeFigures(dc, t, figures, nullptr);
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
    GdiTarget t;
    GdiDc* dc = _GDI_Begin(hdc, t);
    if (!dc || !points || count < 2) return FALSE;
    const INT counts[1] = {count};
    std::vector<GdiFigure> figures(1);
    figures[0].pts.assign(points, points + count);
    figures[0].closed = true;
    _GDI_FillAndStroke(dc, t, _GDI_PolygonFill(dc, t, points, counts, 1), figures);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    GdiTarget t;
    GdiDc* dc = _GDI_Begin(hdc, t);
    if (!dc) return FALSE;
    const int64_t l = std::min(left, right), r = std::max(left, right);
    const int64_t tp = std::min(top, bottom), b = std::max(top, bottom);
    // The fill is [l, r-1) x [t, b-1); a pen's border runs through l..r-1, t..b-1 and the fill
    // leaves out what the border paints.
    std::vector<GdiFigure> figures;
    GdiPen* pen = GDIX_Pen(dc->pen);
    if (_GDI_HasPen(dc) && pen->width <= 1 && r > l && b > tp && (r - l == 1 || b - tp == 1)) {
        // A border one pixel thin covers the whole box, a 1 x 1 box included: painted as one box.
        const GdiPaint on = GDIX_ColourPaint(dc, GDIX_ResolveColour(dc, pen->colour), dc->rop2);
        const int64_t y0 = std::max<int64_t>(tp, t.box.y1), y1 = std::min<int64_t>(b, t.box.y2);
        for (int64_t y = y0; y < y1; ++y) GDIX_PaintSpan(t, on, y, l, r);
        return TRUE;
    }
    if (_GDI_HasPen(dc) && r > l && b > tp) {
        figures.resize(1);
        figures[0].pts = {POINT{LONG(l), LONG(tp)}, POINT{LONG(r - 1), LONG(tp)}, POINT{LONG(r - 1), LONG(b - 1)},
                          POINT{LONG(l), LONG(b - 1)}};
        figures[0].closed = true;
    }
    _GDI_FillAndStroke(dc, t, _GDI_BoxFill(l, tp, r - 1, b - 1), figures);
    return TRUE;
}

namespace {

// An ellipse through the pixel centres of the box l..r-1, t..b-1.
struct EllipseShape {
    double cx, cy, a, b;
};

}  // namespace

static EllipseShape _GDI_Shape(int64_t l, int64_t t, int64_t r, int64_t b) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    return EllipseShape{(double(l) + double(r) - 1) / 2, (double(t) + double(b) - 1) / 2,
                        std::max(0.0, (double(r) - 1 - double(l)) / 2), std::max(0.0, (double(b) - 1 - double(t)) / 2)};
}

// Points of the ellipse from parameter angle t0 over sweep, rounded, repeats removed.
static std::vector<POINT> _GDI_CurvePoints(const EllipseShape& e, double t0, double sweep) {
    const double full = std::clamp(std::ceil(4 * (e.a + e.b)), 8.0, double(kMaxCurvePoints));
    const int n = std::max(2, int(std::ceil(full * sweep / (2 * M_PI))));
    std::vector<POINT> pts;
    pts.reserve(size_t(n) + 1);
    for (int k = 0; k <= n; ++k) {
        const double angle = t0 + sweep * k / n;
        const POINT p{LONG(std::clamp(int64_t(std::llround(e.cx + e.a * std::cos(angle))), int64_t(INT32_MIN), int64_t(INT32_MAX))),
                      LONG(std::clamp(int64_t(std::llround(e.cy - e.b * std::sin(angle))), int64_t(INT32_MIN), int64_t(INT32_MAX)))};
        if (pts.empty() || pts.back().x != p.x || pts.back().y != p.y) pts.push_back(p);
    }
    return pts;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    GdiTarget t;
    GdiDc* dc = _GDI_Begin(hdc, t);
    if (!dc) return FALSE;
    const int64_t l = std::min(left, right), r = std::max(left, right);
    const int64_t tp = std::min(top, bottom), b = std::max(top, bottom);
    std::vector<GdiFigure> figures;
    if (_GDI_HasPen(dc) && r > l && b > tp) {
        figures.resize(1);
        figures[0].pts = _GDI_CurvePoints(_GDI_Shape(l, tp, r, b), 0, 2 * M_PI);
        if (figures[0].pts.size() > 1 && figures[0].pts.front().x == figures[0].pts.back().x &&
            figures[0].pts.front().y == figures[0].pts.back().y)
            figures[0].pts.pop_back();
        figures[0].closed = true;
        if (figures[0].pts.size() == 1) figures[0].pts.push_back(figures[0].pts[0]);
    }
    // The fill is the ellipse inscribed in the box a null-pen Rectangle would fill.
    const int64_t rowMin = t.box.y1, rowMax = t.box.y2;
    _GDI_FillAndStroke(dc, t, [=](const GdiSpanFn& emit) { GDIX_ScanEllipse(l, tp, r - 1, b - 1, rowMin, rowMax, emit); },
                       figures);
    return TRUE;
}

// The arc from the start radial counter-clockwise to the end radial (a full turn when equal).
static std::vector<POINT> _GDI_ArcPoints(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    const EllipseShape e = _GDI_Shape(left, top, right, bottom);
    // Radial angles in the usual orientation (y up), turned into the ellipse's parameter.
    const double ps = std::atan2(-(ys - e.cy), xs - e.cx), pe = std::atan2(-(ye - e.cy), xe - e.cx);
    const double ts = std::atan2(e.a * std::sin(ps), e.b * std::cos(ps));
    const double te = std::atan2(e.a * std::sin(pe), e.b * std::cos(pe));
    double sweep = te - ts;
    if (sweep <= 1e-12) sweep += 2 * M_PI;
    return _GDI_CurvePoints(e, ts, sweep);
}

BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    GdiTarget t;
    GdiDc* dc = _GDI_Begin(hdc, t);
    if (!dc) return FALSE;
    std::vector<GdiFigure> figures(1);
    figures[0].pts = _GDI_ArcPoints(left, top, right, bottom, xs, ys, xe, ye);
    GDIX_StrokeFigures(dc, t, figures, nullptr);
    return TRUE;
}

// Chord and pie: the arc closed by a chord or through the centre, filled like a polygon.
static BOOL _GDI_ClosedArc(HDC hdc, bool pie, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    GdiTarget t;
    GdiDc* dc = _GDI_Begin(hdc, t);
    if (!dc) return FALSE;
    std::vector<GdiFigure> figures(1);
    figures[0].pts = _GDI_ArcPoints(left, top, right, bottom, xs, ys, xe, ye);
    if (pie) {
        const EllipseShape e = _GDI_Shape(left, top, right, bottom);
        figures[0].pts.push_back(POINT{LONG(std::lround(e.cx)), LONG(std::lround(e.cy))});
    }
    figures[0].closed = true;
    const INT counts[1] = {INT(figures[0].pts.size())};
    _GDI_FillAndStroke(dc, t, _GDI_PolygonFill(dc, t, figures[0].pts.data(), counts, 1), figures);
    return TRUE;
}

BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    return _GDI_ClosedArc(hdc, true, left, top, right, bottom, xs, ys, xe, ye);
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    GdiTarget t;
    GdiDc* dc = _GDI_Begin(hdc, t);
    GdiBrush* object = GDIX_Brush(brush);
    if (!dc || !rect || !object) return 0;
    GdiPaint paint;
    if (GDIX_BrushPaint(dc, object, R2_COPYPEN, false, paint)) _GDI_FillBox(t, paint, rect->left, rect->top, rect->right, rect->bottom);
    return 1;
}

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
    GdiTarget t;
    GdiDc* dc = _GDI_Begin(hdc, t);
    GdiRegion* rgn = GDIX_Region(region);
    GdiBrush* object = GDIX_Brush(brush);
    if (!dc || !rgn || !object) return FALSE;
    GdiPaint paint;
    if (GDIX_BrushPaint(dc, object, dc->rop2, false, paint)) GDIX_FillRegion(t, &rgn->rgn, paint);
    return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN region) {
    GdiDc* dc = GDIX_Dc(hdc);
    return dc ? FillRgn(hdc, region, dc->brush) : FALSE;
}

BOOL PolyDraw(HDC hdc, const POINT* points, const BYTE* types, int count) {
    GdiTarget t;
    GdiDc* dc = _GDI_Begin(hdc, t);
    if (!dc || count < 0 || (count > 0 && (!points || !types))) return FALSE;
    // Check every kind first, so a refused call draws nothing and the caller can fall back.
    for (int i = 0; i < count; ++i) {
        const BYTE kind = types[i] & BYTE(~PT_CLOSEFIGURE);
        if (kind != PT_MOVETO && kind != PT_LINETO) return FALSE;
    }
    std::vector<GdiFigure> figures;
    GdiFigure current;
    current.pts.push_back(dc->pos);
    auto finish = [&]() {
        if (current.pts.size() > 1) figures.push_back(current);
        current = GdiFigure{};
    };
    for (int i = 0; i < count; ++i) {
        const BYTE kind = types[i] & BYTE(~PT_CLOSEFIGURE);
        if (kind == PT_MOVETO) {
            finish();
            current.pts.push_back(points[i]);
        } else {
            current.pts.push_back(points[i]);
        }
        if ((types[i] & PT_CLOSEFIGURE) && kind == PT_LINETO) {
            const POINT start = current.pts.front();
            current.pts.push_back(start);
            finish();
            current.pts.push_back(start);
        }
        dc->pos = current.pts.back();
    }
    finish();
    GDIX_StrokeFigures(dc, t, figures, nullptr);
    return TRUE;
}

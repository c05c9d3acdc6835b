// The scan converter: which pixels a polygon fill covers. A pixel (x, y) is inside when its
// centre (x + 0.5, y + 0.5) is inside by the fill mode; a centre exactly on an edge belongs to
// the pixel right of or below the edge (left and top edges in, right and bottom edges out).
// Coordinates are 24.8 fixed point and every crossing is computed exactly in 128-bit integers,
// so geometry far outside the surface clips without rounding drift.
#include "platform/gdi/GDI_Internal.h"

#include <algorithm>
#include <cmath>

typedef __int128 i128;

// floor(n / d) for d > 0.
static i128 _GDI_FloorDiv(i128 n, i128 d) {
    i128 q = n / d;
    if ((n % d != 0) && (n < 0)) --q;
    return q;
}

// ceil(n / d) for d > 0.
static i128 _GDI_CeilDiv(i128 n, i128 d) { return -_GDI_FloorDiv(-n, d); }

void GDIX_AddPolygonEdges(std::vector<GdiEdge>& edges, const int64_t* xy, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const int64_t ax = xy[2 * i], ay = xy[2 * i + 1], bx = xy[2 * j], by = xy[2 * j + 1];
        if (ay == by) continue;
        if (ay < by)
            edges.push_back(GdiEdge{ax, ay, bx, by, +1});
        else
            edges.push_back(GdiEdge{bx, by, ax, ay, -1});
    }
}

namespace {

// An edge with the rows [r0, r1) whose centre lines it crosses. The edge is held by value: the
// active edges are read on every row, and a polygon of a million points keeps a third of them
// active, so they are read in one run through memory instead of at random places.
struct RowEdge {
    GdiEdge e;
    int64_t r0, r1;
};

}  // namespace

// The first pixel column whose centre is at or right of the edge on the row centred at yc.
static int64_t _GDI_Crossing(const GdiEdge& e, int64_t yc) {
    // Within 2^28 (about a million pixels) every product fits 64 bits: the common, fast case.
    constexpr int64_t kSmall = int64_t(1) << 28;
    auto small = [](int64_t v) { return v > -kSmall && v < kSmall; };
    if (small(e.x0) && small(e.x1) && small(e.y0) && small(e.y1) && small(yc)) {
        const int64_t dy = e.y1 - e.y0, dx = e.x1 - e.x0;
        const int64_t num = e.x0 * dy + (yc - e.y0) * dx - (GDI_FIX_ONE / 2) * dy, den = GDI_FIX_ONE * dy;
        int64_t q = num / den;
        if (num % den != 0 && num > 0) ++q;
        return q;
    }
    const i128 dy = e.y1 - e.y0, dx = e.x1 - e.x0;
    const i128 num = i128(e.x0) * dy + i128(yc - e.y0) * dx - i128(GDI_FIX_ONE / 2) * dy;
    return int64_t(_GDI_CeilDiv(num, i128(GDI_FIX_ONE) * dy));
}

// From this many crossings in a row on, a row narrow enough is summed per column, not sorted.
constexpr size_t kManyCrossings = 64;

// What the crossings of one column add up to.
struct ColumnSum {
    int winding;
    int count;
};

// The inside spans of one row from its crossings (column, direction), left to right: every
// crossing at the same column changes the state together. Many crossings over few columns (a
// polygon of a million points crosses each row a third of a million times) are summed per column
// in one pass; a few crossings over a wide row are sorted.
template <typename Emit>
static void _GDI_EmitRow(std::vector<std::pair<int64_t, int>>& crossings, std::vector<ColumnSum>& columns,
                         int fillMode, const Emit& emit) {
    if (crossings.empty()) return;
    int64_t left = crossings[0].first, right = left;
    for (const auto& c : crossings) {
        left = std::min(left, c.first);
        right = std::max(right, c.first);
    }
    int winding = 0, count = 0;
    bool inside = false;
    int64_t start = 0;
    const auto step = [&](int64_t x, int w, int n) {
        winding += w;
        count += n;
        const bool now = fillMode == WINDING ? winding != 0 : (count & 1) != 0;
        if (now && !inside) start = x;
        if (!now && inside && x > start) emit(start, x);
        inside = now;
    };
    const uint64_t width = uint64_t(right) - uint64_t(left) + 1;
    if (crossings.size() >= kManyCrossings && width <= 4 * uint64_t(crossings.size())) {
        columns.assign(size_t(width), ColumnSum{0, 0});
        for (const auto& c : crossings) {
            ColumnSum& column = columns[size_t(c.first - left)];
            column.winding += c.second;
            ++column.count;
        }
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i].count) step(left + int64_t(i), columns[i].winding, columns[i].count);
        return;
    }
    std::sort(crossings.begin(), crossings.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < crossings.size();) {
        const int64_t x = crossings[i].first;
        int w = 0, n = 0;
        for (; i < crossings.size() && crossings[i].first == x; ++i) {
            w += crossings[i].second;
            ++n;
        }
        step(x, w, n);
    }
}

void GDIX_ScanEdges(std::vector<GdiEdge>& edges, int fillMode, int64_t rowMin, int64_t rowMax, const GdiSpanFn& fn) {
    std::vector<RowEdge> pending;
    pending.reserve(edges.size());
    for (const GdiEdge& e : edges) {
        // Row r's centre line is at 256 r + 128: the edge covers it when y0 <= centre < y1.
        int64_t r0 = int64_t(_GDI_CeilDiv(i128(e.y0) - GDI_FIX_ONE / 2, GDI_FIX_ONE));
        int64_t r1 = int64_t(_GDI_CeilDiv(i128(e.y1) - GDI_FIX_ONE / 2, GDI_FIX_ONE));
        r0 = std::max(r0, rowMin);
        r1 = std::min(r1, rowMax);
        if (r0 < r1) pending.push_back(RowEdge{e, r0, r1});
    }
    std::sort(pending.begin(), pending.end(), [](const RowEdge& a, const RowEdge& b) { return a.r0 < b.r0; });
    std::vector<RowEdge> active;
    std::vector<std::pair<int64_t, int>> crossings;
    std::vector<ColumnSum> columns;
    size_t next = 0;
    int64_t y = pending.empty() ? rowMax : pending[0].r0;
    while (y < rowMax && (next < pending.size() || !active.empty())) {
        if (active.empty() && next < pending.size()) y = std::max(y, pending[next].r0);
        while (next < pending.size() && pending[next].r0 <= y) active.push_back(pending[next++]);
        // One pass over the active edges: the ended ones go, the others give their crossings.
        // Rows where every active edge is vertical repeat until the next edge starts or ends.
        const int64_t yc = y * GDI_FIX_ONE + GDI_FIX_ONE / 2;
        bool allVertical = true;
        int64_t bandEnd = rowMax;
        crossings.clear();
        size_t kept = 0;
        for (const RowEdge& a : active) {
            if (a.r1 <= y) continue;
            allVertical = allVertical && a.e.x0 == a.e.x1;
            bandEnd = std::min(bandEnd, a.r1);
            crossings.emplace_back(_GDI_Crossing(a.e, yc), a.e.dir);
            active[kept++] = a;
        }
        active.resize(kept);
        if (active.empty()) continue;
        if (next < pending.size()) bandEnd = std::min(bandEnd, pending[next].r0);
        const int64_t height = allVertical ? std::max<int64_t>(bandEnd - y, 1) : 1;
        _GDI_EmitRow(crossings, columns, fillMode, [&](int64_t x0, int64_t x1) { fn(y, height, x0, x1); });
        y += height;
    }
}

void GDIX_FillEdges(GdiTarget& t, std::vector<GdiEdge>& edges, int fillMode, const GdiPaint& paint) {
    if (t.empty()) return;
    GDIX_ScanEdges(edges, fillMode, t.box.y1, t.box.y2, [&](int64_t y, int64_t h, int64_t x0, int64_t x1) {
        for (int64_t row = y; row < y + h; ++row) GDIX_PaintSpan(t, paint, row, x0, x1);
    });
}

void GDIX_ScanEllipse(int64_t l, int64_t t, int64_t r, int64_t b, int64_t rowMin, int64_t rowMax, const GdiSpanFn& fn) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    const double cx = (double(l) + double(r)) / 2, cy = (double(t) + double(b)) / 2;
    const double a = (double(r) - double(l)) / 2, bb = (double(b) - double(t)) / 2;
    if (a <= 0 || bb <= 0) return;
    const int64_t y0 = std::max(t, rowMin), y1 = std::min(b, rowMax);
    for (int64_t y = y0; y < y1; ++y) {
        const double dy = (double(y) + 0.5 - cy) / bb;
        if (dy * dy >= 1) continue;
        const double half = a * std::sqrt(1 - dy * dy);
        const int64_t x0 = int64_t(std::ceil(cx - half - 0.5)), x1 = int64_t(std::ceil(cx + half - 0.5));
        if (x0 < x1) fn(y, 1, x0, x1);
    }
}

// ---- regions from polygons ---------------------------------------------------------------------


bool GDIX_PolygonRegion(pixman_region32_t* out, const POINT* pts, const INT* counts, int polygons, int fillMode) {
    std::vector<GdiEdge> edges;
    std::vector<int64_t> xy;
    size_t offset = 0;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 0) return false;
        xy.clear();
        for (int k = 0; k < counts[i]; ++k) {
            xy.push_back(int64_t(pts[offset + size_t(k)].x) * GDI_FIX_ONE);
            xy.push_back(int64_t(pts[offset + size_t(k)].y) * GDI_FIX_ONE);
        }
        offset += size_t(counts[i]);
        if (counts[i] >= 2) GDIX_AddPolygonEdges(edges, xy.data(), size_t(counts[i]));
    }
    std::vector<pixman_box32_t> boxes;
    GDIX_ScanEdges(edges, fillMode, -GDI_REGION_ROW_LIMIT, GDI_REGION_ROW_LIMIT, [&](int64_t y, int64_t h, int64_t x0, int64_t x1) {
        x0 = std::clamp(x0, -GDI_REGION_COLUMN_LIMIT, GDI_REGION_COLUMN_LIMIT);
        x1 = std::clamp(x1, -GDI_REGION_COLUMN_LIMIT, GDI_REGION_COLUMN_LIMIT);
        if (x0 < x1) boxes.push_back(pixman_box32_t{int32_t(x0), int32_t(y), int32_t(x1), int32_t(y + h)});
    });
    pixman_region32_fini(out);
    if (boxes.empty()) {
        pixman_region32_init(out);
        return true;
    }
    return pixman_region32_init_rects(out, boxes.data(), int(boxes.size()));
}

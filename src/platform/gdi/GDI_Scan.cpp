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

// Within 2^28 (about a million pixels) of the origin every product of a crossing fits 64 bits:
// the common, fast case.
static bool _GDI_SmallEdge(const GdiEdge& e) {
    constexpr int64_t kSmall = int64_t(1) << 28;
    auto small = [](int64_t v) { return v > -kSmall && v < kSmall; };
    return small(e.x0) && small(e.x1) && small(e.y0) && small(e.y1);
}

// The first pixel column whose centre is at or right of the edge on the row centred at yc.
static int64_t _GDI_Crossing(const GdiEdge& e, int64_t yc) {
    const i128 dy = e.y1 - e.y0, dx = e.x1 - e.x0;
    const i128 num = i128(e.x0) * dy + i128(yc - e.y0) * dx - i128(GDI_FIX_ONE / 2) * dy;
    return int64_t(_GDI_CeilDiv(num, i128(GDI_FIX_ONE) * dy));
}

namespace {

// An edge waiting for its first row: the rows [r0, r1) whose centre lines it crosses.
struct PendingEdge {
    const GdiEdge* e;
    int64_t r0, r1;
};

// An edge crossing the current row, held by value: the active edges are read on every row, and
// a polygon of a million points keeps a third of them active, so they are read in one run
// through memory, and kept small. The crossing moves on exactly from row to row without a
// division: x is ceil(n / den) of the crossing's numerator n, rem = x * den - n in [0, den), and
// a row down adds stepX * den + stepRem to n. An edge too far out for 64 bits (large) computes
// each crossing in 128 bits from the edge instead.
struct RowEdge {
    int64_t x;  // the crossing on the current row
    union {
        struct {
            int64_t rem;      // how far x * den is above the numerator
            int64_t stepX;    // floor of the numerator's step over den
            int64_t stepRem;  // what the step leaves over, in [0, den)
            int64_t den;      // 256 * dy
        } step;
        const GdiEdge* e;  // a large edge
    };
    int32_t r1;  // the first row it no longer crosses
    int8_t dir;  // +1 down, -1 up
    bool large;

    bool vertical() const { return large ? e->x0 == e->x1 : step.stepX == 0 && step.stepRem == 0; }

    // The crossing one row down (not for large edges).
    void stepDown() {
        x += step.stepX;
        if (step.stepRem > step.rem) {
            ++x;
            step.rem += step.den - step.stepRem;
        } else {
            step.rem -= step.stepRem;
        }
    }
};

// The active edge of a pending one, its crossing that of row y - 1: the pass over the active
// edges on row y steps it down to y.
RowEdge _GDI_Activate(const PendingEdge& p, int64_t y) {
    const GdiEdge& e = *p.e;
    RowEdge a{};
    a.r1 = int32_t(p.r1);
    a.dir = int8_t(e.dir);
    const int64_t yc = (y - 1) * GDI_FIX_ONE + GDI_FIX_ONE / 2;
    if (!_GDI_SmallEdge(e) || yc <= -(int64_t(1) << 28) || yc >= (int64_t(1) << 28)) {
        a.large = true;
        a.e = p.e;
        return a;
    }
    const int64_t dy = e.y1 - e.y0, dx = e.x1 - e.x0;
    const int64_t num = e.x0 * dy + (yc - e.y0) * dx - (GDI_FIX_ONE / 2) * dy;
    const int64_t den = GDI_FIX_ONE * dy;
    a.x = num / den;
    if (num % den != 0 && num > 0) ++a.x;  // ceil: division truncates towards zero
    const int64_t change = GDI_FIX_ONE * dx;  // the numerator's change from one row to the next
    a.step.den = den;
    a.step.rem = a.x * den - num;
    a.step.stepX = change / den;
    a.step.stepRem = change % den;
    if (a.step.stepRem < 0) {
        --a.step.stepX;
        a.step.stepRem += den;
    }
    return a;
}

}  // namespace

// From this many crossings in a row on, a row narrow enough is summed per column, not sorted.
constexpr size_t kManyCrossings = 64;

// What the crossings of one column add up to.
struct ColumnSum {
    int winding;
    int count;
};

// The inside spans of one row from its crossings, left to right, where every crossing at the
// same column changes the state together.
template <typename Emit>
struct RowWalker {
    int fillMode;
    const Emit& emit;
    int winding = 0, count = 0;
    bool inside = false;
    int64_t start = 0;

    void step(int64_t x, int w, int n) {
        winding += w;
        count += n;
        const bool now = fillMode == WINDING ? winding != 0 : (count & 1) != 0;
        if (now && !inside) start = x;
        if (!now && inside && x > start) emit(start, x);
        inside = now;
    }
};

// The row's spans from active edges already in the order of their crossings.
template <typename Emit>
static void _GDI_EmitSorted(const std::vector<RowEdge>& active, int fillMode, const Emit& emit) {
    RowWalker<Emit> walk{fillMode, emit};
    for (size_t i = 0; i < active.size();) {
        const int64_t x = active[i].x;
        int w = 0, n = 0;
        for (; i < active.size() && active[i].x == x; ++i) {
            w += active[i].dir;
            ++n;
        }
        walk.step(x, w, n);
    }
}

// Whether a row of so many crossings between these columns is summed per column.
static bool _GDI_ColumnRow(size_t crossings, int64_t left, int64_t right) {
    return crossings >= kManyCrossings && uint64_t(right) - uint64_t(left) + 1 <= 4 * uint64_t(crossings);
}

// The row's spans from its crossings (column, direction) in any order, the columns from left to
// right. Many crossings over few columns (a polygon of a million points crosses each row a third
// of a million times) are summed per column in one pass; a few crossings over a wide row are
// sorted.
template <typename Emit>
static void _GDI_EmitUnsorted(std::vector<std::pair<int64_t, int>>& crossings, int64_t left, int64_t right,
                              std::vector<ColumnSum>& columns, int fillMode, const Emit& emit) {
    RowWalker<Emit> walk{fillMode, emit};
    if (_GDI_ColumnRow(crossings.size(), left, right)) {
        const uint64_t width = uint64_t(right) - uint64_t(left) + 1;
        columns.assign(size_t(width), ColumnSum{0, 0});
        for (const auto& c : crossings) {
            ColumnSum& column = columns[size_t(c.first - left)];
            column.winding += c.second;
            ++column.count;
        }
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i].count) walk.step(left + int64_t(i), columns[i].winding, columns[i].count);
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
        walk.step(x, w, n);
    }
}

// Puts the active edges in the order of their crossings by insertion, as long as that takes at
// most a few moves an edge (from one row to the next the order seldom changes); false when it
// would take more, the edges then in some order.
static bool _GDI_Resort(std::vector<RowEdge>& active) {
    size_t budget = 2 * active.size() + 16;
    for (size_t i = 1; i < active.size(); ++i) {
        if (active[i - 1].x <= active[i].x) continue;
        const RowEdge moving = active[i];
        size_t j = i;
        while (j > 0 && active[j - 1].x > moving.x && budget > 0) {
            active[j] = active[j - 1];
            --j;
            --budget;
        }
        active[j] = moving;
        if (budget == 0) return false;
    }
    return true;
}

// What one pass over the active edges found.
struct ActivePass {
    int64_t left = INT64_MAX, right = INT64_MIN;  // the leftmost and rightmost crossing
    int64_t bandEnd;                              // the first row where an edge ends
    bool allVertical = true;
};

// Drops the edges that end above row y and moves the others to their crossing on it, in their
// order; with Gather their crossings go to crossings too.
template <bool Gather>
static ActivePass _GDI_AdvanceActive(std::vector<RowEdge>& active, int64_t y, int64_t rowMax,
                                     std::vector<std::pair<int64_t, int>>& crossings) {
    ActivePass pass;
    pass.bandEnd = rowMax;
    const int64_t yc = y * GDI_FIX_ONE + GDI_FIX_ONE / 2;
    size_t kept = 0;
    for (size_t i = 0; i < active.size(); ++i) {
        RowEdge& a = active[i];
        if (a.r1 <= y) continue;
        if (a.large)
            a.x = _GDI_Crossing(*a.e, yc);
        else
            a.stepDown();
        pass.allVertical = pass.allVertical && a.vertical();
        pass.bandEnd = std::min<int64_t>(pass.bandEnd, a.r1);
        pass.left = std::min(pass.left, a.x);
        pass.right = std::max(pass.right, a.x);
        if (Gather) crossings.emplace_back(a.x, a.dir);
        if (kept != i) active[kept] = a;
        ++kept;
    }
    active.resize(kept);
    return pass;
}

void GDIX_ScanEdges(std::vector<GdiEdge>& edges, int fillMode, int64_t rowMin, int64_t rowMax, const GdiSpanFn& fn) {
    // No surface or region has rows beyond 32 bits.
    rowMin = std::max<int64_t>(rowMin, INT32_MIN);
    rowMax = std::min<int64_t>(rowMax, INT32_MAX);
    std::vector<PendingEdge> pending;
    pending.reserve(edges.size());
    for (const GdiEdge& e : edges) {
        // Row r's centre line is at 256 r + 128: the edge covers it when y0 <= centre < y1.
        int64_t r0 = int64_t(_GDI_CeilDiv(i128(e.y0) - GDI_FIX_ONE / 2, GDI_FIX_ONE));
        int64_t r1 = int64_t(_GDI_CeilDiv(i128(e.y1) - GDI_FIX_ONE / 2, GDI_FIX_ONE));
        r0 = std::max(r0, rowMin);
        r1 = std::min(r1, rowMax);
        if (r0 < r1) pending.push_back(PendingEdge{&e, r0, r1});
    }
    std::sort(pending.begin(), pending.end(), [](const PendingEdge& a, const PendingEdge& b) { return a.r0 < b.r0; });
    std::vector<RowEdge> active;
    std::vector<std::pair<int64_t, int>> crossings;
    std::vector<ColumnSum> columns;
    // Edges that cross each other from row to row all the time (a polygon of random points) are
    // not kept in order: for a spell of rows their crossings are gathered and summed per column
    // or sorted, then the order is tried again, after longer spells while it keeps failing.
    constexpr int kFirstSpell = 16, kLongestSpell = 1024;
    int unorderedSpell = kFirstSpell;
    int unorderedRows = 0;  // rows left to gather the crossings, or 0 while the order is kept
    bool reordered = false; // the last row had to sort the active edges
    size_t next = 0;
    int64_t y = pending.empty() ? rowMax : pending[0].r0;
    while (y < rowMax && (next < pending.size() || !active.empty())) {
        if (active.empty() && next < pending.size()) y = std::max(y, pending[next].r0);
        while (next < pending.size() && pending[next].r0 <= y) active.push_back(_GDI_Activate(pending[next++], y));
        // One pass over the active edges: the ended ones go, the others keep their order and move
        // to the row's crossing.
        // Rows where every active edge is vertical repeat until the next edge starts or ends.
        const bool gather = unorderedRows > 0;
        crossings.clear();
        const ActivePass pass = gather ? _GDI_AdvanceActive<true>(active, y, rowMax, crossings)
                                       : _GDI_AdvanceActive<false>(active, y, rowMax, crossings);
        const int64_t left = pass.left, right = pass.right;
        const bool allVertical = pass.allVertical;
        int64_t bandEnd = pass.bandEnd;
        if (active.empty()) continue;
        if (next < pending.size()) bandEnd = std::min(bandEnd, pending[next].r0);
        const int64_t height = allVertical ? std::max<int64_t>(bandEnd - y, 1) : 1;
        const auto emit = [&](int64_t x0, int64_t x1) { fn(y, height, x0, x1); };
        bool unordered = gather;
        if (gather) {
            --unorderedRows;
        } else if (_GDI_Resort(active)) {
            reordered = false;
            unorderedSpell = kFirstSpell;
        } else if (!reordered && !_GDI_ColumnRow(active.size(), left, right)) {
            // Many edges starting on one row (or a few crossing): sorting them restores the
            // order for the rows after.
            std::sort(active.begin(), active.end(), [](const RowEdge& a, const RowEdge& b) { return a.x < b.x; });
            reordered = true;
        } else {
            unordered = true;
            unorderedRows = unorderedSpell;
            unorderedSpell = std::min(2 * unorderedSpell, kLongestSpell);
            reordered = false;
            for (const RowEdge& a : active) crossings.emplace_back(a.x, a.dir);
        }
        if (unordered)
            _GDI_EmitUnsorted(crossings, left, right, columns, fillMode, emit);
        else
            _GDI_EmitSorted(active, fillMode, emit);
        y += height;
    }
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

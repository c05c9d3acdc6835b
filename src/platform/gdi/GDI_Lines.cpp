// Stroking: one-pixel lines (Bresenham, the last pixel of a figure left out, styled dashes whose
// phase runs on along the figure) and wide lines (segment bands, caps and joins gathered into one
// outline and filled in one pass, so no pixel is mixed twice).
#include "platform/gdi/GDI_Internal.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Where a styled line is in its on/off pattern.
struct DashWalker {
    const std::vector<DWORD>* pattern = nullptr;  // empty or NULL: solid
    int64_t total = 0;                            // sum of the pattern
    size_t index = 0;                             // current entry (even: on)
    int64_t offset = 0;                           // pixels into the current entry

    void start(const std::vector<DWORD>* p, int64_t phase) {
        pattern = p;
        total = 0;
        if (p)
            for (DWORD d : *p) total += d;
        index = 0;
        offset = 0;
        if (total > 0) advance(phase);
    }
    bool solid() const { return total <= 0; }
    bool on() const { return solid() || (index % 2) == 0; }
    int64_t position() const {
        if (solid()) return 0;
        int64_t pos = offset;
        for (size_t i = 0; i < index; ++i) pos += (*pattern)[i];
        return pos;
    }
    void normalise() {
        while ((*pattern)[index] <= offset) {
            offset -= (*pattern)[index];
            index = (index + 1) % pattern->size();
        }
    }
    void advance(int64_t pixels) {
        if (solid()) return;
        int64_t pos = (position() + pixels % total) % total;
        index = 0;
        offset = pos;
        normalise();
    }
    void step() {
        if (solid()) return;
        ++offset;
        normalise();
    }
};

// The pixels of a one-pixel stroke that must each be mixed once (a pen that reads what it paints
// over, or an outline whose fill leaves its pixels out), over the figures' box inside the target:
// the memory is that of the box, never that of the drawn length. Where only the pen paints, the
// first run to reach a pixel holds it and a bit a pixel says which are held, so runs are painted
// as they come less what is held. Where pen and dash gaps both paint, the run that starts furthest
// left holds a pixel (the pen before a gap when both start in one column), as cutting each row's
// runs from the left would give: each pixel keeps its run, and the runs come out at the end.
class Coverage {
public:
    Coverage(int64_t left, int64_t top, int64_t right, int64_t bottom, bool keyed)
        : left_(left), top_(top), width_(right - left), words_((width_ + 63) / 64) {
        const size_t rows = size_t(bottom - top);
        if (keyed) {
            claims_.assign(size_t(width_) * rows, 0);
            first_.assign(rows, INT32_MAX);
            last_.assign(rows, 0);
        } else {
            held_.assign(size_t(words_) * rows, 0);
        }
    }
    bool keyed() const { return !claims_.empty(); }

    // Keyed: run [x0, x1) of row y, inside the box, claims its pixels.
    void claim(int64_t y, int64_t x0, int64_t x1, bool on) {
        const size_t row = size_t(y - top_);
        const int32_t from = int32_t(x0 - left_), to = int32_t(x1 - left_);
        uint32_t* cell = claims_.data() + row * size_t(width_);
        const uint32_t key = ((uint32_t(from) << 1) | (on ? 0u : 1u)) + 1;
        for (int32_t x = from; x < to; ++x)
            if (cell[x] == 0 || key < cell[x]) cell[x] = key;
        first_[row] = std::min(first_[row], from);
        last_[row] = std::max(last_[row], to);
    }

    // Unkeyed: run [x0, x1) of row y takes the pixels no earlier run holds; fn(a, b) for each
    // piece [a, b) it takes.
    template <class Fn>
    void claimFirst(int64_t y, int64_t x0, int64_t x1, Fn&& fn) {
        uint64_t* row = held_.data() + size_t(y - top_) * size_t(words_);
        int64_t start = -1;
        for (int64_t x = x0; x < x1; ++x) {
            const int64_t i = x - left_;
            uint64_t& word = row[i >> 6];
            const uint64_t bit = uint64_t(1) << (i & 63);
            if (word & bit) {
                if (start >= 0) fn(start, x);
                start = -1;
                continue;
            }
            word |= bit;
            if (start < 0) start = x;
        }
        if (start >= 0) fn(start, x1);
    }

    // Keyed: calls fn(y, x0, x1, on) for the claimed pixels, row by row from the top, left to
    // right, each piece of one paint once.
    template <class Fn>
    void runs(Fn&& fn) const {
        for (size_t row = 0; row < first_.size(); ++row) {
            const uint32_t* cell = claims_.data() + row * size_t(width_);
            int32_t x = first_[row];
            while (x < last_[row]) {
                if (cell[x] == 0) {
                    ++x;
                    continue;
                }
                const uint32_t paint = (cell[x] - 1) & 1;
                const int32_t start = x;
                while (x < last_[row] && cell[x] != 0 && ((cell[x] - 1) & 1) == paint) ++x;
                fn(top_ + int64_t(row), left_ + start, left_ + x, paint == 0);
            }
        }
    }

private:
    int64_t left_, top_, width_, words_;
    std::vector<uint32_t> claims_;       // keyed, per pixel: 0, or 1 + (starting column << 1 | gap)
    std::vector<int32_t> first_, last_;  // keyed: claimed columns of each row
    std::vector<uint64_t> held_;         // unkeyed: a bit a pixel, rows of words_ words
};

struct Stroker {
    GdiTarget* t;
    const GdiPaint* on;
    const GdiPaint* off;        // gap paint (OPAQUE background), or NULL
    DashWalker dash;
    Coverage* cover = nullptr;  // NULL: each run is painted as it comes
    std::vector<GdiStrokeRun>* keep = nullptr;  // where the caller keeps the runs instead of painting them
    uint32_t* pixels = nullptr; // set when the pen's runs are stored straight into the surface
    int64_t stride = 0;         // pixels of a surface row
    uint32_t colour = 0;        // what they store

    // Runs of a solid copy pen on a true-colour surface clipped to one rectangle need none of the
    // span painter's work.
    void storeDirectly() {
        if (cover || t->rects || !on->solid || on->rop2 != R2_COPYPEN || t->surface->bitsPixel != 32) return;
        pixels = t->surface->pixels.data();
        stride = t->surface->width;
        colour = on->colour;
    }
    void paint(int64_t y, int64_t x0, int64_t x1, bool penOn) {
        if (keep)
            keep->push_back(GdiStrokeRun{y, x0, x1, penOn});
        else
            GDIX_PaintSpan(*t, penOn ? *on : *off, y, x0, x1);
    }
    // Run [x0, x1) of row y, inside the box.
    void run(int64_t y, int64_t x0, int64_t x1, bool penOn) {
        if (penOn && pixels) {
            std::fill(pixels + y * stride + x0, pixels + y * stride + x1, colour);
            return;
        }
        if (!penOn && !off) return;
        if (!cover)
            paint(y, x0, x1, penOn);
        else if (cover->keyed())
            cover->claim(y, x0, x1, penOn);
        else
            cover->claimFirst(y, x0, x1, [&](int64_t a, int64_t b) { paint(y, a, b, penOn); });
    }
};

}  // namespace

// Bresenham's pixel i of a line of the given major and minor lengths (0 <= i, minor <= major <
// 2^32) lies floor((2 * i * minor + major) / (2 * major)) along the minor axis, with the error
// term (2 * i * minor + major) mod (2 * major). Both come from i * minor, which fits 64 bits
// unsigned, split by major.
static void _GDI_MinorAt(int64_t i, int64_t major, int64_t minor, int64_t& offset, int64_t& err) {
    const uint64_t product = uint64_t(i) * uint64_t(minor);
    const int64_t q = int64_t(product / uint64_t(major)), r = int64_t(product % uint64_t(major));
    const bool up = 2 * r >= major;
    offset = q + (up ? 1 : 0);
    err = 2 * r + major - (up ? 2 * major : 0);
}

// First i in [0, n] (n = major) whose minor offset is at least v: the least i with
// 2 * i * minor >= (2 * v - 1) * major, that is i * minor >= v * major - floor(major / 2).
static int64_t _GDI_FirstOffsetAtLeast(int64_t v, int64_t n, int64_t major, int64_t minor) {
    if (v <= 0) return 0;
    if (v > minor) return n;
    const uint64_t target = uint64_t(v) * uint64_t(major) - uint64_t(major / 2);
    return std::min<int64_t>(n, int64_t((target + uint64_t(minor) - 1) / uint64_t(minor)));
}

// Index range [a, b) of i with base + sign * i inside [lo, hi).
static void _GDI_AxisRange(int64_t base, int sign, int64_t lo, int64_t hi, int64_t& a, int64_t& b) {
    if (sign > 0) {
        a = lo - base;
        b = hi - base;
    } else {
        a = base - hi + 1;
        b = base - lo + 1;
    }
}

template <bool Dashed>
static void _GDI_CosmeticPixels(Stroker& s, int64_t a, int64_t b, bool xMajor, int64_t major, int64_t minor,
                                int64_t majorBase, int majorSign, int64_t minorBase, int minorSign, int64_t off,
                                int64_t err);

// One-pixel segment from (x0, y0) to (x1, y1), the end pixel left out.
static void _GDI_CosmeticSegment(Stroker& s, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    const int64_t dx = x1 - x0, dy = y1 - y0, adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const int64_t n = std::max(adx, ady);
    if (n == 0) return;
    const bool xMajor = adx >= ady;
    const int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
    const int majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1, minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const int64_t majorBase = xMajor ? x0 : y0, minorBase = xMajor ? y0 : x0;
    const pixman_box32_t& box = s.t->box;
    const int64_t majLo = xMajor ? box.x1 : box.y1, majHi = xMajor ? box.x2 : box.y2;
    const int64_t minLo = xMajor ? box.y1 : box.x1, minHi = xMajor ? box.y2 : box.x2;
    // Visible pixels: the major coordinate inside the box, and the minor one, whose offset
    // grows with i, inside too; both are index ranges, found exactly.
    int64_t a = 0, b = n, off = 0, err = major;
    if (std::min(x0, x1) < box.x1 || std::max(x0, x1) >= box.x2 || std::min(y0, y1) < box.y1 ||
        std::max(y0, y1) >= box.y2) {
        _GDI_AxisRange(majorBase, majorSign, majLo, majHi, a, b);
        int64_t offLo, offHi;
        _GDI_AxisRange(minorBase, minorSign, minLo, minHi, offLo, offHi);
        a = std::max({a, _GDI_FirstOffsetAtLeast(offLo, n, major, minor), int64_t(0)});
        b = std::min({b, _GDI_FirstOffsetAtLeast(offHi, n, major, minor), n});
        if (s.t->empty() || a >= b) {
            s.dash.advance(n);
            return;
        }
        _GDI_MinorAt(a, major, minor, off, err);
    }
    if (s.pixels && s.dash.solid()) {
        // A solid copy pen stored straight into the surface: one pixel a step, the minor step
        // taken where the error term says, as a plain Bresenham loop.
        const int64_t x = xMajor ? majorBase + majorSign * a : minorBase + minorSign * off;
        const int64_t y = xMajor ? minorBase + minorSign * off : majorBase + majorSign * a;
        const int64_t majorStep = xMajor ? majorSign : majorSign * s.stride;
        const int64_t minorStep = xMajor ? minorSign * s.stride : minorSign;
        uint32_t* pixel = s.pixels + y * s.stride + x;
        const uint32_t colour = s.colour;
        for (int64_t i = a; i < b; ++i) {
            *pixel = colour;
            pixel += majorStep;
            err += 2 * minor;
            if (err >= 2 * major) {
                err -= 2 * major;
                pixel += minorStep;
            }
        }
        return;
    }
    if (s.dash.solid()) {
        _GDI_CosmeticPixels<false>(s, a, b, xMajor, major, minor, majorBase, majorSign, minorBase, minorSign, off, err);
        return;
    }
    s.dash.advance(a);
    _GDI_CosmeticPixels<true>(s, a, b, xMajor, major, minor, majorBase, majorSign, minorBase, minorSign, off, err);
    s.dash.advance(n - b);
}

// Pixels [a, b) of a one-pixel segment through the stroker's runs, the dash state stepped with
// each pixel when the pen is Dashed (a solid pen's pixels are all on).
template <bool Dashed>
static void _GDI_CosmeticPixels(Stroker& s, int64_t a, int64_t b, bool xMajor, int64_t major, int64_t minor,
                                int64_t majorBase, int majorSign, int64_t minorBase, int minorSign, int64_t off,
                                int64_t err) {
    if (!xMajor) {
        // Every pixel is on a row of its own.
        for (int64_t i = a; i < b; ++i) {
            const int64_t y = majorBase + majorSign * i, x = minorBase + minorSign * off;
            s.run(y, x, x + 1, !Dashed || s.dash.on());
            if (Dashed) s.dash.step();
            err += 2 * minor;
            if (err >= 2 * major) {
                err -= 2 * major;
                ++off;
            }
        }
        return;
    }
    // Pixels of one row and one dash state become one span.
    int64_t runStart = 0, runRow = 0, runLen = 0;
    bool runOn = true;
    auto flush = [&]() {
        if (runLen == 0) return;
        const int64_t x = majorSign > 0 ? runStart : runStart - runLen + 1;
        s.run(runRow, x, x + runLen, runOn);
        runLen = 0;
    };
    for (int64_t i = a; i < b; ++i) {
        const int64_t minorPos = minorBase + minorSign * off;
        const bool on = !Dashed || s.dash.on();
        if (runLen == 0 || minorPos != runRow || on != runOn) {
            flush();
            runStart = majorBase + majorSign * i;
            runRow = minorPos;
            runOn = on;
        }
        ++runLen;
        if (Dashed) s.dash.step();
        err += 2 * minor;
        if (err >= 2 * major) {
            err -= 2 * major;
            ++off;
        }
    }
    flush();
}

// ---- wide lines --------------------------------------------------------------------------------

namespace {

struct Vec {
    double x, y;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, double k) { return {a.x * k, a.y * k}; }

// Collects the pieces of a wide stroke as polygons of one orientation, so that their union
// is what the non-zero rule fills.
struct Outline {
    std::vector<GdiEdge> edges;
    std::vector<int64_t> xy;
    double cullX1 = 0, cullY1 = 0, cullX2 = 0, cullY2 = 0;  // pieces wholly outside are dropped

    void polygon(const std::vector<Vec>& pts) {
        double minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
        for (const Vec& p : pts) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        if (maxX < cullX1 || minX > cullX2 || maxY < cullY1 || minY > cullY2) return;
        double area = 0;
        for (size_t i = 0; i < pts.size(); ++i) {
            const Vec& p = pts[i];
            const Vec& q = pts[(i + 1) % pts.size()];
            area += p.x * q.y - q.x * p.y;
        }
        if (std::fabs(area) < 1e-9) return;
        xy.clear();
        for (size_t k = 0; k < pts.size(); ++k) {
            const Vec& p = area > 0 ? pts[k] : pts[pts.size() - 1 - k];
            xy.push_back(std::llround(p.x * GDI_FIX_ONE));
            xy.push_back(std::llround(p.y * GDI_FIX_ONE));
        }
        GDIX_AddPolygonEdges(edges, xy.data(), pts.size());
    }
    void circle(Vec c, double r) {
        if (c.x + r < cullX1 || c.x - r > cullX2 || c.y + r < cullY1 || c.y - r > cullY2) return;
        const int n = std::clamp(int(std::ceil(r * 8)), 8, 256);
        std::vector<Vec> pts(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n;
            pts[size_t(i)] = Vec{c.x + r * std::cos(a), c.y + r * std::sin(a)};
        }
        polygon(pts);
    }
};

}  // namespace

static Vec _GDI_Unit(Vec d) {
    const double len = std::hypot(d.x, d.y);
    return len > 0 ? Vec{d.x / len, d.y / len} : Vec{0, 0};
}

static void _GDI_Join(Outline& o, const GdiPen& pen, Vec v, Vec u1, Vec u2, double hw) {
    if (pen.join == PS_JOIN_ROUND) {
        o.circle(v, hw);
        return;
    }
    const double cross = u1.x * u2.y - u1.y * u2.x;
    if (std::fabs(cross) < 1e-12 && u1.x * u2.x + u1.y * u2.y > 0) return;
    const double side = cross > 0 ? -1 : 1;
    const Vec n1 = Vec{-u1.y, u1.x} * (hw * side), n2 = Vec{-u2.y, u2.x} * (hw * side);
    const double cosine = (n1.x * n2.x + n1.y * n2.y) / (hw * hw);
    if (pen.join == PS_JOIN_MITER && 1 + cosine > 2.0 / 100.0) {
        // Mitre length over half width is sqrt(2 / (1 + cos)); beyond 10 the join is bevelled.
        const Vec m = v + (n1 + n2) * (1 / (1 + cosine));
        o.polygon({v, v + n1, m, v + n2});
        return;
    }
    o.polygon({v, v + n1, v + n2});
}

// Strokes one open or closed polyline of centre points.
static void _GDI_WidePolyline(Outline& o, const GdiPen& pen, std::vector<Vec> pts, bool closed, double hw) {
    pts.erase(std::unique(pts.begin(), pts.end(), [](Vec a, Vec b) { return a.x == b.x && a.y == b.y; }), pts.end());
    if (closed && pts.size() > 1 && pts.front().x == pts.back().x && pts.front().y == pts.back().y) pts.pop_back();
    if (pts.empty()) return;
    if (pts.size() == 1) {
        if (closed || pen.cap == PS_ENDCAP_ROUND) o.circle(pts[0], hw);
        else if (pen.cap == PS_ENDCAP_SQUARE)
            o.polygon({pts[0] + Vec{-hw, -hw}, pts[0] + Vec{hw, -hw}, pts[0] + Vec{hw, hw}, pts[0] + Vec{-hw, hw}});
        return;
    }
    const size_t segments = closed ? pts.size() : pts.size() - 1;
    for (size_t i = 0; i < segments; ++i) {
        Vec a = pts[i], b = pts[(i + 1) % pts.size()];
        const Vec u = _GDI_Unit(b - a), n = Vec{-u.y, u.x} * hw;
        if (!closed && pen.cap == PS_ENDCAP_SQUARE) {
            if (i == 0) a = a - u * hw;
            if (i + 1 == segments) b = b + u * hw;
        }
        o.polygon({a + n, b + n, b - n, a - n});
    }
    for (size_t i = closed ? 0 : 1; i < (closed ? pts.size() : pts.size() - 1); ++i) {
        const Vec prev = pts[(i + pts.size() - 1) % pts.size()], v = pts[i], next = pts[(i + 1) % pts.size()];
        _GDI_Join(o, pen, v, _GDI_Unit(v - prev), _GDI_Unit(next - v), hw);
    }
    if (!closed && pen.cap == PS_ENDCAP_ROUND) {
        o.circle(pts.front(), hw);
        o.circle(pts.back(), hw);
    }
}

// Splits a polyline into its dashes (open pieces) by the pen's pattern.
static void _GDI_WideDashes(Outline& o, const GdiPen& pen, const std::vector<Vec>& pts, bool closed, double hw,
                            int64_t* phase) {
    DashWalker dash;
    dash.start(&pen.dashes, phase ? *phase : 0);
    double remaining = double(pen.dashes[dash.index] - dash.offset);
    bool on = dash.on();
    std::vector<Vec> piece;
    if (on) piece.push_back(pts[0]);
    const size_t segments = closed ? pts.size() : pts.size() - 1;
    double travelled = 0;
    for (size_t i = 0; i < segments; ++i) {
        Vec a = pts[i];
        const Vec b = pts[(i + 1) % pts.size()];
        double len = std::hypot(b.x - a.x, b.y - a.y);
        const Vec u = _GDI_Unit(b - a);
        while (len > 0) {
            const double stepLen = std::min(len, remaining);
            a = a + u * stepLen;
            len -= stepLen;
            remaining -= stepLen;
            travelled += stepLen;
            if (on) piece.push_back(a);
            if (remaining <= 0) {
                if (on) _GDI_WidePolyline(o, pen, piece, false, hw);
                piece.clear();
                dash.index = (dash.index + 1) % pen.dashes.size();
                dash.offset = 0;
                remaining = double(pen.dashes[dash.index]);
                on = (dash.index % 2) == 0;
                if (on) piece.push_back(a);
            }
        }
    }
    if (on && piece.size() > 1) _GDI_WidePolyline(o, pen, piece, false, hw);
    if (phase && dash.total > 0) *phase = (*phase + int64_t(std::llround(travelled))) % dash.total;
}

// Puts stroke runs in row order, left to right.
static void _GDI_SortRuns(std::vector<GdiStrokeRun>& runs) {
    std::sort(runs.begin(), runs.end(), [](const GdiStrokeRun& a, const GdiStrokeRun& b) {
        return a.y != b.y ? a.y < b.y : a.x0 < b.x0;
    });
}

// The pixels the figures' points span, inside the box; false when none are.
static bool _GDI_FiguresBox(const std::vector<GdiFigure>& figures, const pixman_box32_t& box, pixman_box32_t& out) {
    int64_t x1 = INT64_MAX, y1 = INT64_MAX, x2 = INT64_MIN, y2 = INT64_MIN;
    for (const GdiFigure& f : figures)
        for (const POINT& p : f.pts) {
            x1 = std::min<int64_t>(x1, p.x);
            y1 = std::min<int64_t>(y1, p.y);
            x2 = std::max<int64_t>(x2, int64_t(p.x) + 1);
            y2 = std::max<int64_t>(y2, int64_t(p.y) + 1);
        }
    out.x1 = int32_t(std::max<int64_t>(x1, box.x1));
    out.y1 = int32_t(std::max<int64_t>(y1, box.y1));
    out.x2 = int32_t(std::min<int64_t>(x2, box.x2));
    out.y2 = int32_t(std::min<int64_t>(y2, box.y2));
    return out.x1 < out.x2 && out.y1 < out.y2;
}

// The stroke's runs, or with paintNow the wide stroke painted at once (leaving runs empty).
static bool _GDI_Stroke(GdiDc* dc, GdiTarget& t, const std::vector<GdiFigure>& figures, int64_t* phase,
                        std::vector<GdiStrokeRun>& runs, GdiPaint& on, GdiPaint& gap, bool paintNow) {
    runs.clear();
    GdiPen* pen = GDIX_Pen(dc->pen);
    if (!pen || pen->isNull || t.empty()) return false;
    on = GDIX_ColourPaint(dc, GDIX_ResolveColour(dc, pen->colour), dc->rop2);
    gap = GDIX_ColourPaint(dc, GDIX_ResolveColour(dc, dc->bkColour), dc->rop2);
    int64_t localPhase = 0;
    if (!phase) phase = &localPhase;
    if (pen->width <= 1) {
        Stroker s{&t, &on, dc->bkMode == OPAQUE ? &gap : nullptr, {}};
        s.dash.start(&pen->dashes, *phase);
        // Where figures or segments cross or double back, a pixel is mixed once. A pen that does
        // not read what it paints over leaves the same pixel whichever run comes last, so its runs
        // are painted as they come unless pen and gaps both paint (then the leftmost run holds a
        // pixel) or the caller keeps the runs.
        const bool twoPaints = s.off && !s.dash.solid();
        std::optional<Coverage> cover;
        if (!paintNow || twoPaints || GDIX_MixReadsDestination(on.rop2)) {
            // No run reaches a pixel outside the box of the points.
            pixman_box32_t extent;
            if (_GDI_FiguresBox(figures, t.box, extent)) {
                cover.emplace(extent.x1, extent.y1, extent.x2, extent.y2, twoPaints);
                s.cover = &*cover;
            }
            if (!paintNow) s.keep = &runs;
        }
        s.storeDirectly();
        for (const GdiFigure& f : figures) {
            const size_t n = f.pts.size();
            if (n < 2) continue;
            for (size_t i = 0; i + 1 < n; ++i)
                _GDI_CosmeticSegment(s, f.pts[i].x, f.pts[i].y, f.pts[i + 1].x, f.pts[i + 1].y);
            if (f.closed) _GDI_CosmeticSegment(s, f.pts[n - 1].x, f.pts[n - 1].y, f.pts[0].x, f.pts[0].y);
        }
        *phase = s.dash.position();
        if (cover && cover->keyed())
            cover->runs([&](int64_t y, int64_t x0, int64_t x1, bool penOn) { s.paint(y, x0, x1, penOn); });
        else if (s.keep)
            _GDI_SortRuns(runs);
        return true;
    }
    Outline outline;
    const double hw = pen->width / 2.0;
    // Only pieces that can reach the drawable box matter (one pixel of slack for rounding).
    outline.cullX1 = t.box.x1 - 1.0;
    outline.cullY1 = t.box.y1 - 1.0;
    outline.cullX2 = t.box.x2 + 1.0;
    outline.cullY2 = t.box.y2 + 1.0;
    for (const GdiFigure& f : figures) {
        if (f.pts.empty()) continue;
        std::vector<Vec> pts;
        pts.reserve(f.pts.size() + 1);
        for (const POINT& p : f.pts) pts.push_back(Vec{p.x + 0.5, p.y + 0.5});
        if (pen->dashes.empty()) {
            _GDI_WidePolyline(outline, *pen, pts, f.closed, hw);
        } else {
            if (f.closed) pts.push_back(pts.front());
            if (pts.size() > 1) _GDI_WideDashes(outline, *pen, pts, false, hw, phase);
        }
    }
    // The whole outline in one pass: its spans come out row by row, left to right, disjoint.
    // Without a fill to keep clear of them they are painted at once.
    // A solid copy pen on a true-colour surface clipped to one rectangle stores its spans
    // straight into the surface (the rows come inside the box).
    bool bands = false;
    uint32_t* direct = nullptr;
    if (paintNow && !t.rects && on.solid && on.rop2 == R2_COPYPEN && t.surface->bitsPixel == 32)
        direct = t.surface->pixels.data();
    const int64_t stride = t.surface->width;
    GDIX_ScanEdges(outline.edges, WINDING, t.box.y1, t.box.y2, [&](int64_t y, int64_t h, int64_t x0, int64_t x1) {
        x0 = std::max<int64_t>(x0, t.box.x1);
        x1 = std::min<int64_t>(x1, t.box.x2);
        bands = bands || h > 1;
        if (x0 >= x1) return;
        for (int64_t row = y; row < y + h; ++row) {
            if (direct)
                std::fill(direct + row * stride + x0, direct + row * stride + x1, on.colour);
            else if (paintNow)
                GDIX_PaintSpan(t, on, row, x0, x1);
            else
                runs.push_back(GdiStrokeRun{row, x0, x1, true});
        }
    });
    // Bands of several rows come out span by span: put the runs back in row order.
    if (bands)
        _GDI_SortRuns(runs);
    return true;
}

bool GDIX_StrokeInsideDirectly(GdiDc* dc, GdiTarget& t, const POINT* pts, size_t n) {
    if (n < 2 || t.empty() || t.rects || t.surface->bitsPixel != 32 || dc->rop2 != R2_COPYPEN) return false;
    const GdiPen* pen = GDIX_Pen(dc->pen);
    if (!pen || pen->isNull || pen->width > 1) return false;
    for (DWORD d : pen->dashes)
        if (d != 0) return false;
    const pixman_box32_t& box = t.box;
    for (size_t i = 0; i < n; ++i)
        if (pts[i].x < box.x1 || pts[i].x >= box.x2 || pts[i].y < box.y1 || pts[i].y >= box.y2) return false;
    // Each segment as a plain Bresenham loop, its end pixel left out: what the stroker's own
    // loop stores for a segment inside the box.
    uint32_t* const pixels = t.surface->pixels.data();
    const int64_t stride = t.surface->width;
    const uint32_t colour = GDIX_ResolveColour(dc, pen->colour) & 0x00FFFFFFu;
    for (size_t i = 0; i + 1 < n; ++i) {
        const int64_t x0 = pts[i].x, y0 = pts[i].y, dx = int64_t(pts[i + 1].x) - x0, dy = int64_t(pts[i + 1].y) - y0;
        const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
        const bool xMajor = adx >= ady;
        const int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
        const int64_t xStep = dx < 0 ? -1 : 1, yStep = dy < 0 ? -stride : stride;
        const int64_t majorStep = xMajor ? xStep : yStep, minorStep = xMajor ? yStep : xStep;
        uint32_t* pixel = pixels + y0 * stride + x0;
        int64_t err = major;
        for (int64_t k = 0; k < major; ++k) {
            *pixel = colour;
            pixel += majorStep;
            err += 2 * minor;
            if (err >= 2 * major) {
                err -= 2 * major;
                pixel += minorStep;
            }
        }
    }
    return true;
}

bool GDIX_StrokeRuns(GdiDc* dc, GdiTarget& t, const std::vector<GdiFigure>& figures, int64_t* phase,
                     std::vector<GdiStrokeRun>& runs, GdiPaint& on, GdiPaint& gap) {
    return _GDI_Stroke(dc, t, figures, phase, runs, on, gap, false);
}

void GDIX_PaintRuns(GdiTarget& t, const std::vector<GdiStrokeRun>& runs, const GdiPaint& on, const GdiPaint& gap) {
    for (const GdiStrokeRun& r : runs) GDIX_PaintSpan(t, r.on ? on : gap, r.y, r.x0, r.x1);
}

void GDIX_StrokeFigures(GdiDc* dc, GdiTarget& t, const std::vector<GdiFigure>& figures, int64_t* phase) {
    std::vector<GdiStrokeRun> runs;
    GdiPaint on, gap;
    if (_GDI_Stroke(dc, t, figures, phase, runs, on, gap, true)) GDIX_PaintRuns(t, runs, on, gap);
}

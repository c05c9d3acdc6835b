// Internals shared by the files of the raster core: the object records behind the handles,
// the handle table, and the span machinery every fill, line and blit goes through.
// Not for use outside src/platform/gdi.
#pragma once

#include "platform/gdi/GDI_Surface.h"

#include <pixman.h>

#include <functional>
#include <memory>
#include <vector>

// ---- objects ---------------------------------------------------------------------------------
// What a handle refers to; part of the handle value, so a wrong-typed handle is refused.
enum class GdiKind : uint8_t { None = 0, Dc = 1, Pen = 2, Brush = 3, Bitmap = 4, Region = 5, Palette = 6 };

// Common part of every object behind a handle.
struct GdiObject {
    GdiKind kind = GdiKind::None;  // what the object is
    bool stock = false;            // stock objects are never deleted
    int selectCount = 0;           // DCs that hold the object selected
    virtual ~GdiObject() = default;
};

// A pen.
struct GdiPen : GdiObject {
    bool isNull = false;          // PS_NULL: draws nothing
    bool isExt = false;           // made by ExtCreatePen
    bool geometric = false;       // PS_GEOMETRIC
    int width = 0;                // pixels; 0 and 1 draw as one-pixel lines
    COLORREF colour = 0;          // pen colour
    DWORD style = PS_SOLID;       // PS_ style (low nibble)
    DWORD cap = PS_ENDCAP_ROUND;  // end cap of wide pens
    DWORD join = PS_JOIN_ROUND;   // join of wide pens
    std::vector<DWORD> dashes;    // on, off, on, ... lengths in pixels; empty for solid lines
};

// A brush.
struct GdiBrush : GdiObject {
    UINT style = BS_SOLID;  // BS_SOLID, BS_NULL, BS_HATCHED or BS_PATTERN
    COLORREF colour = 0;    // colour of solid and hatch brushes
    int hatch = 0;          // HS_ style
    GDI_Surface pattern;    // copy of the pattern bitmap
};

// A bitmap.
struct GdiBitmap : GdiObject {
    GDI_Surface surface;  // the pixels
    HDC owner = nullptr;  // memory DC that holds it selected (none for stock bitmaps)
};

// A region.
struct GdiRegion : GdiObject {
    pixman_region32_t rgn;  // the pixels, as y-x banded rectangles
    GdiRegion() { pixman_region32_init(&rgn); }
    ~GdiRegion() override { pixman_region32_fini(&rgn); }
};

// A logical palette.
struct GdiPalette : GdiObject {
    std::vector<PALETTEENTRY> entries;  // colours
};

// Where a DC draws.
enum class GdiDcKind { Window, Screen, Memory, Surface };

// A device context.
struct GdiDc : GdiObject {
    GdiDcKind dcKind = GdiDcKind::Surface;       // window, screen, memory or caller surface
    HWND hwnd = nullptr;                         // window of a window DC
    GDI_Surface* extSurface = nullptr;           // surface of a surface DC
    GDI_DeviceKind devKind = GDI_DEVICE_TRUECOLOUR;  // device the DC belongs to
    int devWidth = 0, devHeight = 0;             // device size reported by a memory DC
    HBITMAP bitmap = nullptr;                    // selected bitmap (memory DCs)
    HPEN pen = nullptr;                          // selected pen
    HBRUSH brush = nullptr;                      // selected brush
    HPALETTE palette = nullptr;                  // selected palette (NULL: the default palette)
    int rop2 = R2_COPYPEN;                       // mix mode
    int fillMode = ALTERNATE;                    // polygon fill mode
    int bkMode = OPAQUE;                         // background mode
    int mapMode = MM_TEXT;                       // map mode, stored only
    COLORREF bkColour = 0x00FFFFFF;              // background colour
    COLORREF textColour = 0;                     // text colour
    POINT pos{0, 0};                             // current position
    POINT brushOrg{0, 0};                        // brush origin
    int64_t dashPhase = 0;                       // styled-line phase carried from LineTo to LineTo
    bool hasClip = false;                        // whether clip holds a clip region
    pixman_region32_t clip;                      // clip region in device pixels
    GdiDc() { pixman_region32_init(&clip); }
    ~GdiDc() override { pixman_region32_fini(&clip); }
};

// ---- handle table --------------------------------------------------------------------------
// Registers an object and answers its new handle value (NULL when the table is full).
void* GDIX_AddObject(std::unique_ptr<GdiObject> object);
// The object behind a handle when the handle is live and of the kind; NULL otherwise.
GdiObject* GDIX_Find(const void* handle, GdiKind kind);
// The kind encoded in a live handle, GdiKind::None for a bad one.
GdiKind GDIX_KindOf(const void* handle);
// Removes an object and makes its handle stale.
void GDIX_RemoveObject(const void* handle);
// Typed look-ups.
inline GdiDc* GDIX_Dc(const void* h) { return static_cast<GdiDc*>(GDIX_Find(h, GdiKind::Dc)); }
inline GdiPen* GDIX_Pen(const void* h) { return static_cast<GdiPen*>(GDIX_Find(h, GdiKind::Pen)); }
inline GdiBrush* GDIX_Brush(const void* h) { return static_cast<GdiBrush*>(GDIX_Find(h, GdiKind::Brush)); }
inline GdiBitmap* GDIX_Bitmap(const void* h) { return static_cast<GdiBitmap*>(GDIX_Find(h, GdiKind::Bitmap)); }
inline GdiRegion* GDIX_Region(const void* h) { return static_cast<GdiRegion*>(GDIX_Find(h, GdiKind::Region)); }
inline GdiPalette* GDIX_Palette(const void* h) { return static_cast<GdiPalette*>(GDIX_Find(h, GdiKind::Palette)); }
// A stock object's handle (made on first use).
HGDIOBJ GDIX_Stock(int index);
// The stock 1x1 monochrome bitmap of fresh memory DCs.
HBITMAP GDIX_StockBitmap();

// ---- DC helpers ------------------------------------------------------------------------------
// The surface a DC draws on now, NULL when there is none (window gone).
GDI_Surface* GDIX_DcSurface(GdiDc* dc);
// The palette selected in a DC (the default palette when none or deleted).
GdiPalette* GDIX_DcPalette(GdiDc* dc);
// XRGB of a COLORREF in a DC (PALETTEINDEX and PALETTERGB through its palette).
uint32_t GDIX_ResolveColour(GdiDc* dc, COLORREF colour);
// The first index of the smallest squared distance to (r, g, b).
UINT GDIX_NearestIndex(const std::vector<PALETTEENTRY>& entries, int r, int g, int b);
// XRGB from a COLORREF's red, green and blue.
inline uint32_t GDIX_Xrgb(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
// COLORREF of an XRGB value.
inline COLORREF GDIX_ColourRef(uint32_t x) { return ((x >> 16) & 0xFF) | (x & 0xFF00) | ((x & 0xFF) << 16); }
// Nearest of black and white for a monochrome surface.
inline uint32_t GDIX_ToMono(uint32_t x) {
    const unsigned lum = ((x >> 16) & 0xFF) * 30 + ((x >> 8) & 0xFF) * 59 + (x & 0xFF) * 11;
    return lum >= 128u * 100u ? 0x00FFFFFFu : 0u;
}

// ---- drawing target and spans ----------------------------------------------------------------
// The drawable area of one call: surface, clip extents and the clip rectangles.
struct GdiTarget {
    GdiDc* dc = nullptr;                    // the DC drawn through
    GDI_Surface* surface = nullptr;         // its surface
    pixman_box32_t box{0, 0, 0, 0};         // clip extents inside the surface; empty when x1 >= x2
    const pixman_box32_t* rects = nullptr;  // clip rectangles (NULL when the box is the whole clip)
    int rectCount = 0;                      // number of clip rectangles
    bool empty() const { return box.x1 >= box.x2 || box.y1 >= box.y2; }
};
// Sets up the target of a DC; false when the DC has no surface.
bool GDIX_MakeTarget(GdiDc* dc, GdiTarget& target);

// What a span is painted with.
struct GdiPaint {
    int rop2 = R2_COPYPEN;        // mix of source and destination
    bool solid = true;            // one colour for every pixel
    uint32_t colour = 0;          // XRGB of a solid paint
    int pw = 0, ph = 0;           // pattern size
    const uint32_t* pat = nullptr;  // pattern colours, pw x ph (the brush's or patStore)
    std::vector<uint32_t> patStore;  // pattern colours made for this paint
    std::vector<uint8_t> mask;    // 1 where the pattern paints (empty: everywhere)
    int orgX = 0, orgY = 0;       // brush origin
    GdiPaint() = default;
    GdiPaint(GdiPaint&&) = default;             // moving keeps pat valid (the buffer moves along)
    GdiPaint& operator=(GdiPaint&&) = default;
    GdiPaint(const GdiPaint&) = delete;         // a copy would point into the original
};
// Whether a mix mode's result depends on the pixel painted over (painting twice differs from
// painting once only for these).
inline bool GDIX_MixReadsDestination(int rop2) {
    const unsigned table = unsigned(rop2 - 1);  // bit (2 * P + D): the result for pen P over D
    return ((table ^ (table >> 1)) & 5u) != 0;
}
// Paint of a colour under the DC's mix mode.
GdiPaint GDIX_ColourPaint(GdiDc* dc, uint32_t xrgb, int rop2);
// Paint of a brush; false for a null brush. opaqueGaps forces hatch gaps to the background.
bool GDIX_BrushPaint(GdiDc* dc, GdiBrush* brush, int rop2, bool opaqueGaps, GdiPaint& paint);
// The pattern colour of a paint at a device pixel.
inline uint32_t GDIX_PaintAt(const GdiPaint& p, int64_t x, int64_t y) {
    if (p.solid) return p.colour;
    int64_t px = (x - p.orgX) % p.pw, py = (y - p.orgY) % p.ph;
    if (px < 0) px += p.pw;
    if (py < 0) py += p.ph;
    return p.pat[size_t(py) * size_t(p.pw) + size_t(px)];
}
// Paints [x0, x1) of row y, already inside the surface and one clip rectangle.
void GDIX_PaintRun(GdiTarget& t, const GdiPaint& paint, int y, int x0, int x1);
// Paints [x0, x1) of row y through the clip.
void GDIX_PaintSpan(GdiTarget& t, const GdiPaint& paint, int64_t y, int64_t x0, int64_t x1);
// Calls fn(x0, x1) for each visible piece of [x0, x1) on row y (y inside the box).
template <class Fn>
void GDIX_ClipRow(const GdiTarget& t, int y, int64_t x0, int64_t x1, Fn&& fn) {
    x0 = x0 > t.box.x1 ? x0 : t.box.x1;
    x1 = x1 < t.box.x2 ? x1 : t.box.x2;
    if (x0 >= x1) return;
    if (!t.rects) {
        fn(int(x0), int(x1));
        return;
    }
    // Rectangles come in bands sorted top to bottom: find the first band ending below row y.
    const pixman_box32_t* r = t.rects;
    size_t count = size_t(t.rectCount);
    while (count > 0) {
        const size_t half = count / 2;
        if (r[half].y2 <= y) {
            r += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    const pixman_box32_t* end = t.rects + t.rectCount;
    for (; r != end && r->y1 <= y; ++r) {
        if (r->x2 <= x0) continue;
        if (r->x1 >= x1) break;
        fn(int(x0 > r->x1 ? x0 : r->x1), int(x1 < r->x2 ? x1 : r->x2));
    }
}

// ---- scan conversion ---------------------------------------------------------------------------
// Fixed-point coordinates carry 8 fractional bits; a pixel's centre is at (x * 256 + 128).
constexpr int64_t GDI_FIX_ONE = 256;
// One polygon edge in fixed point.
struct GdiEdge {
    int64_t x0, y0, x1, y1;  // end points, y0 < y1 after normalisation
    int dir;                 // +1 when the edge ran downwards, -1 upwards
};
// Adds the closed polygon of n fixed-point points (x, y pairs) to an edge list.
void GDIX_AddPolygonEdges(std::vector<GdiEdge>& edges, const int64_t* xy, size_t n);
// Span callback: rows [y, y + h) are inside on [x0, x1).
typedef std::function<void(int64_t y, int64_t h, int64_t x0, int64_t x1)> GdiSpanFn;
// Emits the pixels whose centres are inside the edges by the fill mode, rows in [rowMin, rowMax).
void GDIX_ScanEdges(std::vector<GdiEdge>& edges, int fillMode, int64_t rowMin, int64_t rowMax, const GdiSpanFn& fn);
// Fills a region (device pixels) on a target.
void GDIX_FillRegion(GdiTarget& t, const pixman_region32_t* rgn, const GdiPaint& paint);
// Emits the pixels of the ellipse inscribed in [l, r) x [t, b) (centre rule), as row spans.
void GDIX_ScanEllipse(int64_t l, int64_t t, int64_t r, int64_t b, int64_t rowMin, int64_t rowMax, const GdiSpanFn& fn);

// ---- lines -------------------------------------------------------------------------------------
// One polyline to stroke; integer device points, optionally closed.
struct GdiFigure {
    std::vector<POINT> pts;  // points
    bool closed = false;     // a line runs back from the last point to the first
};
// One row run of a stroke: pen colour, or the background of a dash gap.
struct GdiStrokeRun {
    int64_t y, x0, x1;  // row and columns [x0, x1), inside the target box
    bool on;            // pen (true) or gap (false)
};
// The pixels a stroke of figures with the DC's pen touches, as disjoint runs sorted by row and
// column, with the paints of pen and gaps; false when the pen draws nothing. phase carries the
// dash phase in and out (NULL: start at 0).
bool GDIX_StrokeRuns(GdiDc* dc, GdiTarget& t, const std::vector<GdiFigure>& figures, int64_t* phase,
                     std::vector<GdiStrokeRun>& runs, GdiPaint& on, GdiPaint& gap);
// Paints stroke runs.
void GDIX_PaintRuns(GdiTarget& t, const std::vector<GdiStrokeRun>& runs, const GdiPaint& on, const GdiPaint& gap);
// Strokes figures with the DC's pen; phase carries the dash phase in and out.
void GDIX_StrokeFigures(GdiDc* dc, GdiTarget& t, const std::vector<GdiFigure>& figures, int64_t* phase);
// An open polyline of n points of a solid one-pixel copy pen, every point inside a true-colour
// target clipped to one rectangle, stored straight into the surface as the stroker would store
// it; false (nothing drawn) when the polyline or the pen is not of that kind.
bool GDIX_StrokeInsideDirectly(GdiDc* dc, GdiTarget& t, const POINT* pts, size_t n);

// ---- regions -----------------------------------------------------------------------------------
// Rows polygon and ellipse regions are built over (pixman coordinates are 32-bit, and a region
// beyond this has no use on any surface), and the columns they are cut to.
constexpr int64_t GDI_REGION_ROW_LIMIT = int64_t(1) << 17;
constexpr int64_t GDI_REGION_COLUMN_LIMIT = int64_t(1) << 30;
// The complexity of a region (NULLREGION, SIMPLEREGION, COMPLEXREGION).
int GDIX_Complexity(const pixman_region32_t* rgn);
// Builds a region from polygons (counts[i] points each) by the fill mode.
bool GDIX_PolygonRegion(pixman_region32_t* out, const POINT* pts, const INT* counts, int polygons, int fillMode);

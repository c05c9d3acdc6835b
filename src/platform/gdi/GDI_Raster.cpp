// The span painter: every fill, line and pattern ends here as runs of whole rows, clipped to
// the surface and the DC's clip region and mixed with the destination by the ROP2 code.
#include "platform/gdi/GDI_Internal.h"

#include <algorithm>

// The 8x8 hatch patterns, one byte per row, most significant bit leftmost.
static const uint8_t kHatchRows[6][8] = {
    {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // HS_HORIZONTAL
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL: down to the right
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL: up to the right
    {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},  // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
};

bool GDIX_MakeTarget(GdiDc* dc, GdiTarget& target) {
    target = GdiTarget{};
    target.dc = dc;
    target.surface = GDIX_DcSurface(dc);
    if (!target.surface) return false;
    target.box = pixman_box32_t{0, 0, target.surface->width, target.surface->height};
    if (dc->hasClip) {
        const pixman_box32_t* extents = pixman_region32_extents(&dc->clip);
        target.box.x1 = std::max(target.box.x1, extents->x1);
        target.box.y1 = std::max(target.box.y1, extents->y1);
        target.box.x2 = std::min(target.box.x2, extents->x2);
        target.box.y2 = std::min(target.box.y2, extents->y2);
        int count = 0;
        const pixman_box32_t* rects = pixman_region32_rectangles(&dc->clip, &count);
        // One clip rectangle is the box itself; more need the per-row walk.
        if (count > 1) {
            target.rects = rects;
            target.rectCount = count;
        }
        if (count == 0) target.box = pixman_box32_t{0, 0, 0, 0};
    }
    return true;
}

GdiPaint GDIX_ColourPaint(GdiDc*, uint32_t xrgb, int rop2) {
    GdiPaint paint;
    paint.rop2 = rop2;
    paint.solid = true;
    paint.colour = xrgb & 0x00FFFFFFu;
    return paint;
}

bool GDIX_BrushPaint(GdiDc* dc, GdiBrush* brush, int rop2, bool opaqueGaps, GdiPaint& paint) {
    if (!brush || brush->style == BS_NULL) return false;
    paint = GdiPaint{};
    paint.rop2 = rop2;
    paint.orgX = dc->brushOrg.x;
    paint.orgY = dc->brushOrg.y;
    if (brush->style == BS_SOLID) {
        paint.colour = GDIX_ResolveColour(dc, brush->colour);
        return true;
    }
    paint.solid = false;
    const uint32_t bk = GDIX_ResolveColour(dc, dc->bkColour);
    if (brush->style == BS_HATCHED) {
        const uint32_t fore = GDIX_ResolveColour(dc, brush->colour);
        const bool gapsShow = opaqueGaps || dc->bkMode == OPAQUE;
        paint.pw = paint.ph = 8;
        paint.patStore.resize(64);
        if (!gapsShow) paint.mask.resize(64);
        const uint8_t* rows = kHatchRows[std::clamp(brush->hatch, 0, 5)];
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool line = rows[y] & (0x80 >> x);
                paint.patStore[size_t(y * 8 + x)] = line ? fore : bk;
                if (!gapsShow) paint.mask[size_t(y * 8 + x)] = line ? 1 : 0;
            }
        paint.pat = paint.patStore.data();
        return true;
    }
    const GDI_Surface& pattern = brush->pattern;
    paint.pw = pattern.width;
    paint.ph = pattern.height;
    if (pattern.bitsPixel == 1) {
        // Monochrome patterns: 0 (black) takes the text colour, 1 (white) the background colour.
        const uint32_t text = GDIX_ResolveColour(dc, dc->textColour);
        paint.patStore.resize(pattern.pixels.size());
        for (size_t i = 0; i < pattern.pixels.size(); ++i) paint.patStore[i] = pattern.pixels[i] ? bk : text;
        paint.pat = paint.patStore.data();
    } else {
        paint.pat = pattern.pixels.data();
    }
    return true;
}

void GDIX_PaintRun(GdiTarget& t, const GdiPaint& paint, int y, int x0, int x1) {
    if (x0 >= x1) return;
    uint32_t* row = t.surface->pixels.data() + size_t(y) * size_t(t.surface->width);
    const bool mono = t.surface->bitsPixel == 1;
    // Truth table of the mix: bit (2 * P + D) of (rop2 - 1), applied to all 24 colour bits at once.
    const unsigned table = unsigned(paint.rop2 - 1);
    const uint32_t m0 = (table & 1) ? 0xFFFFFFu : 0, m1 = (table & 2) ? 0xFFFFFFu : 0;
    const uint32_t m2 = (table & 4) ? 0xFFFFFFu : 0, m3 = (table & 8) ? 0xFFFFFFu : 0;
    auto mix = [&](uint32_t p, uint32_t d) {
        return ((~p & ~d & m0) | (~p & d & m1) | (p & ~d & m2) | (p & d & m3)) & 0xFFFFFFu;
    };
    if (paint.solid) {
        const uint32_t p = mono ? GDIX_ToMono(paint.colour) : paint.colour;
        if (paint.rop2 == R2_COPYPEN) {
            std::fill(row + x0, row + x1, p);
            return;
        }
        if (paint.rop2 == R2_NOP) return;
        for (int x = x0; x < x1; ++x) row[x] = mix(p, row[x]);
        return;
    }
    int64_t py = (int64_t(y) - paint.orgY) % paint.ph;
    if (py < 0) py += paint.ph;
    int64_t px = (int64_t(x0) - paint.orgX) % paint.pw;
    if (px < 0) px += paint.pw;
    const uint32_t* patRow = paint.pat + size_t(py) * size_t(paint.pw);
    const uint8_t* maskRow = paint.mask.empty() ? nullptr : paint.mask.data() + size_t(py) * size_t(paint.pw);
    if (paint.rop2 == R2_COPYPEN && !maskRow && !mono) {
        // A plain pattern copy: whole pieces of the pattern row at a time.
        for (int x = x0; x < x1;) {
            const int n = int(std::min<int64_t>(paint.pw - px, x1 - x));
            std::copy_n(patRow + px, n, row + x);
            x += n;
            px = 0;
        }
        return;
    }
    if (paint.rop2 == R2_COPYPEN && !mono) {
        // A hatch over transparent gaps: the pattern's line pixels are stored, the gaps left.
        for (int x = x0; x < x1; ++x) {
            if (maskRow[px]) row[x] = patRow[px];
            if (++px == paint.pw) px = 0;
        }
        return;
    }
    for (int x = x0; x < x1; ++x) {
        if (!maskRow || maskRow[px]) {
            const uint32_t p = mono ? GDIX_ToMono(patRow[px]) : patRow[px];
            row[x] = mix(p, row[x]);
        }
        if (++px == paint.pw) px = 0;
    }
}

void GDIX_PaintSpan(GdiTarget& t, const GdiPaint& paint, int64_t y, int64_t x0, int64_t x1) {
    if (y < t.box.y1 || y >= t.box.y2) return;
    if (!t.rects) {
        x0 = std::max<int64_t>(x0, t.box.x1);
        x1 = std::min<int64_t>(x1, t.box.x2);
        if (x0 < x1) GDIX_PaintRun(t, paint, int(y), int(x0), int(x1));
        return;
    }
    GDIX_ClipRow(t, int(y), x0, x1, [&](int a, int b) { GDIX_PaintRun(t, paint, int(y), a, b); });
}

void GDIX_FillRegion(GdiTarget& t, const pixman_region32_t* rgn, const GdiPaint& paint) {
    int count = 0;
    const pixman_box32_t* rects = pixman_region32_rectangles(const_cast<pixman_region32_t*>(rgn), &count);
    for (int i = 0; i < count; ++i) {
        const int y1 = std::max(rects[i].y1, t.box.y1), y2 = std::min(rects[i].y2, t.box.y2);
        for (int y = y1; y < y2; ++y) GDIX_PaintSpan(t, paint, y, rects[i].x1, rects[i].x2);
    }
}

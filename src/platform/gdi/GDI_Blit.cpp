// Block transfers: BitBlt and PatBlt with any ternary code, SetDIBitsToDevice for 1, 4, 8, 24
// and 32 bits per pixel, and single pixels.
#include "platform/gdi/GDI_Internal.h"

#include <algorithm>
#include <cstring>

// Ternary code bits: bit (4 P + 2 S + D) of the code's truth table gives the result.
static uint32_t _GDI_Ternary(unsigned table, uint32_t p, uint32_t s, uint32_t d) {
    // Each set bit k of the table adds one term that is 1 where P, S and D equal the bits of k,
    // and the terms are ORed for all 32 bits at once. Table 0x66 has bits 1, 2, 5 and 6 set: k = 1
    // gives ~p & ~s & d, k = 2 gives ~p & s & ~d, and 5 and 6 repeat them with p, so the result is
    // s ^ d.
    uint32_t r = 0;
    for (unsigned k = 0; k < 8; ++k)
        if (table & (1u << k)) r |= ((k & 4) ? p : ~p) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
    // The complements set the top byte too; pixels keep it zero, so it is cut off here.
    return r & 0xFFFFFFu;
}

// Compares the table entries that differ only in S (k and k + 2 for k = 0, 1, 4, 5); a difference
// means S matters. 0xCC gives 0x33 and is true, 0xF0 gives 0 and is false.
static bool _GDI_UsesSource(unsigned table) { return ((table >> 2) ^ table) & 0x33; }
// The same test for P, comparing entry k with k + 4 for k = 0 to 3.
static bool _GDI_UsesPattern(unsigned table) { return ((table >> 4) ^ table) & 0x0F; }

// Combines n pixels of one row: dest[i] = code(P at (x + i, y), src[i], dest[i]).
static void _GDI_CombineRow(unsigned table, uint32_t* dest, const uint32_t* src, const GdiPaint* pattern, int64_t x,
                            int64_t y, int n, bool mono) {
    // The common codes get direct loops; the rest go through the truth table pixel by pixel.
    switch (table) {
    case 0xCC:
        // src points into the caller's own copy of the source, so the two ranges cannot overlap
        // even when a surface is copied onto itself.
        std::memcpy(dest, src, size_t(n) * sizeof(uint32_t));
        return;
    case 0x00: std::fill(dest, dest + n, 0u); return;
    case 0xFF: std::fill(dest, dest + n, mono ? 0xFFFFFFu : 0xFFFFFFu); return;
    case 0x55:
        for (int i = 0; i < n; ++i) dest[i] = ~dest[i] & 0xFFFFFFu;
        return;
    case 0x88:
        for (int i = 0; i < n; ++i) dest[i] &= src[i];
        return;
    case 0xEE:
        for (int i = 0; i < n; ++i) dest[i] |= src[i];
        return;
    case 0x66:
        for (int i = 0; i < n; ++i) dest[i] ^= src[i];
        return;
    default: break;
    }
    // 0xF0 depends on P, so the caller has passed a pattern here; testing the code first keeps
    // other codes, which may have a null pattern, from reading it.
    if (table == 0xF0 && pattern->solid) {
        std::fill(dest, dest + n, mono ? GDIX_ToMono(pattern->colour) : pattern->colour);
        return;
    }
    for (int i = 0; i < n; ++i) {
        // An operand the code does not use may be null. Zero stands in for it, and the result is
        // the same for any value because the table has equal entries for both states of that
        // operand.
        uint32_t p = pattern ? GDIX_PaintAt(*pattern, x + i, y) : 0;
        if (mono) p = GDIX_ToMono(p);
        dest[i] = _GDI_Ternary(table, p, src ? src[i] : 0, dest[i]);
    }
}

static BOOL _GDI_Blt(HDC hdest, int x, int y, int width, int height, HDC hsrc, int xSrc, int ySrc, DWORD rop) {
    GdiDc* dc = GDIX_Dc(hdest);
    GdiTarget t;
    if (!dc || !GDIX_MakeTarget(dc, t)) return FALSE;
    // The truth table sits in bits 16 to 23 of the raster code; SRCCOPY, 0x00CC0020, gives 0xCC.
    const unsigned table = (rop >> 16) & 0xFF;
    const bool useSource = _GDI_UsesSource(table), usePattern = _GDI_UsesPattern(table);
    GdiDc* src = nullptr;
    const GDI_Surface* srcSurface = nullptr;
    // The source DC is looked up only when the code reads S, so hsrc is ignored for a code such as
    // PATCOPY.
    if (useSource) {
        src = GDIX_Dc(hsrc);
        srcSurface = src ? GDIX_DcSurface(src) : nullptr;
        if (!srcSurface) return FALSE;
    }
    GdiPaint pattern;
    // A brush that yields no paint counts as success with nothing drawn, unlike the missing DC or
    // source above.
    if (usePattern && !GDIX_BrushPaint(dc, GDIX_Brush(dc->brush), R2_COPYPEN, true, pattern)) return TRUE;
    if (width <= 0 || height <= 0 || t.empty()) return TRUE;
    // The destination area, cut to the surface, the clip extents and (with a source) to where
    // the source has pixels.
    int64_t x0 = std::max<int64_t>(x, t.box.x1), x1 = std::min<int64_t>(int64_t(x) + width, t.box.x2);
    // The sums are done in 64 bits, as y + height may exceed the range of int.
    int64_t y0 = std::max<int64_t>(y, t.box.y1), y1 = std::min<int64_t>(int64_t(y) + height, t.box.y2);
    // Adding dxs or dys to a destination coordinate gives the source coordinate.
    const int64_t dxs = int64_t(xSrc) - x, dys = int64_t(ySrc) - y;
    if (srcSurface) {
        // With x = 10, xSrc = -5 and a source 20 wide, dxs is -15, so columns are kept from 15 up
        // to but not including 35. Destination pixels without a source pixel stay untouched.
        x0 = std::max<int64_t>(x0, -dxs);
        x1 = std::min<int64_t>(x1, srcSurface->width - dxs);
        y0 = std::max<int64_t>(y0, -dys);
        y1 = std::min<int64_t>(y1, srcSurface->height - dys);
    }
    if (x0 >= x1 || y0 >= y1) return TRUE;
    const bool monoDest = t.surface->bitsPixel == 1;
    const int w = int(x1 - x0), h = int(y1 - y0);
    // Source pixels in the destination's form: mono to colour takes the destination's text (0)
    // and background (1) colours; colour to mono makes the source's background colour white.
    std::vector<uint32_t> source;
    if (srcSurface) {
        // The whole source area is copied before the first destination row is written. Source and
        // destination may be the same surface with overlapping areas, and combining directly would
        // then read pixels already changed.
        source.resize(size_t(w) * size_t(h));
        const bool monoSrc = srcSurface->bitsPixel == 1;
        const uint32_t text = GDIX_ResolveColour(dc, dc->textColour), bk = GDIX_ResolveColour(dc, dc->bkColour);
        // Resolved through the source DC, because its background colour and palette can differ
        // from the destination's.
        const uint32_t srcBk = GDIX_ResolveColour(src, src->bkColour);
        for (int row = 0; row < h; ++row) {
            const uint32_t* in = srcSurface->pixels.data() + size_t(y0 + row + dys) * size_t(srcSurface->width) + size_t(x0 + dxs);
            uint32_t* out = source.data() + size_t(row) * size_t(w);
            if (monoSrc && !monoDest)
                for (int i = 0; i < w; ++i) out[i] = in[i] ? bk : text;
            else if (!monoSrc && monoDest)
                for (int i = 0; i < w; ++i) out[i] = in[i] == srcBk ? 0xFFFFFFu : 0u;
            else
                std::memcpy(out, in, size_t(w) * sizeof(uint32_t));
        }
    }
    for (int row = 0; row < h; ++row) {
        const int64_t yy = y0 + row;
        uint32_t* destRow = t.surface->pixels.data() + size_t(yy) * size_t(t.surface->width);
        const uint32_t* srcRow = srcSurface ? source.data() + size_t(row) * size_t(w) : nullptr;
        // The callback gets spans [a, b) in destination columns. The copied row starts at x0,
        // hence a - x0, while the pattern takes the absolute a and yy so that clipping does not
        // shift it.
        GDIX_ClipRow(t, int(yy), x0, x1, [&](int a, int b) {
            _GDI_CombineRow(table, destRow + a, srcRow ? srcRow + (a - x0) : nullptr, usePattern ? &pattern : nullptr, a,
                            yy, b - a, monoDest);
        });
    }
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
    return _GDI_Blt(dest, x, y, width, height, src, xSrc, ySrc, rop);
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    // No source DC exists in this call, so a code that reads S is turned away first; 0xCC fails,
    // while 0xF0, 0x5A and 0x55 go on.
    if (_GDI_UsesSource((rop >> 16) & 0xFF)) return FALSE;
    return _GDI_Blt(hdc, x, y, width, height, nullptr, 0, 0, rop);
}

// ---- device-independent bitmaps --------------------------------------------------------------

// Largest DIB side accepted.
static constexpr LONG kMaxDibSide = 1 << 20;

// Works out which rows are present, cuts them to the target, then decodes each visible pixel
// straight into the surface. Returns the number of rows present in the DIB and the supplied band,
// or 0 when an argument is rejected.
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT colourUse) {
    GdiDc* dc = GDIX_Dc(hdc);
    GdiTarget t;
    if (!dc || !bits || !info || !GDIX_MakeTarget(dc, t)) return 0;
    const BITMAPINFOHEADER& hdr = info->bmiHeader;
    const unsigned bpp = hdr.biBitCount;
    // Headers larger than BITMAPINFOHEADER are accepted; the colour table is found through biSize,
    // not through the size of the struct.
    if (hdr.biSize < sizeof(BITMAPINFOHEADER) || hdr.biPlanes != 1 || hdr.biCompression != BI_RGB) return 0;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return 0;
    if (colourUse != DIB_RGB_COLORS && colourUse != DIB_PAL_COLORS) return 0;
    if (hdr.biWidth <= 0 || hdr.biWidth > kMaxDibSide || hdr.biHeight == 0 || hdr.biHeight < -kMaxDibSide ||
        hdr.biHeight > kMaxDibSide)
        return 0;
    const int64_t dibW = hdr.biWidth, dibH = hdr.biHeight < 0 ? -int64_t(hdr.biHeight) : hdr.biHeight;
    const bool topDown = hdr.biHeight < 0;
    // Stored rows are padded to 4 bytes: 3 pixels at 24 bits are 72 bits, rounded up to 96, so 12
    // bytes.
    const size_t stride = ((size_t(dibW) * bpp + 31) / 32) * 4;
    // Colour table: RGBQUADs, or 16-bit indexes into the selected palette.
    std::vector<uint32_t> table;
    if (bpp <= 8) {
        const size_t full = size_t(1) << bpp;
        const size_t used = hdr.biClrUsed ? std::min<size_t>(hdr.biClrUsed, full) : full;
        // The table has an entry for each value a pixel can hold, so lookups need no range check.
        // With 4 bits and biClrUsed = 3, values 3 to 15 come out black.
        table.assign(full, 0);
        const BYTE* colours = reinterpret_cast<const BYTE*>(info) + hdr.biSize;
        const GdiPalette* palette = GDIX_DcPalette(dc);
        for (size_t i = 0; i < used; ++i) {
            if (colourUse == DIB_RGB_COLORS) {
                const BYTE* q = colours + i * 4;
                table[i] = (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
            } else {
                WORD index;
                // Copied bytewise, since the table need not be aligned for a WORD.
                std::memcpy(&index, colours + i * 2, 2);
                // An index beyond the palette leaves its entry black.
                if (index < palette->entries.size()) {
                    const PALETTEENTRY& e = palette->entries[index];
                    table[i] = (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
                }
            }
        }
    }
    const bool monoDest = t.surface->bitsPixel == 1;
    const BYTE* data = static_cast<const BYTE*>(bits);
    // Destination row j shows the DIB row fromTop = base + j (counted from the top; a bottom-up
    // DIB's origin is its lower left). Rows present are those inside the DIB and inside the band
    // of stored rows [startScan, startScan + scanLines); all of it is worked out as index ranges,
    // so a huge height costs nothing beyond the visible rows.
    const int64_t base = topDown ? int64_t(ySrc) : dibH - int64_t(ySrc) - int64_t(height);
    // Example, bottom-up: dibH = 10, ySrc = 2, height = 5 give base = 3. With startScan = 4 and
    // scanLines = 4 the band is rows 2 to 5 from the top, so jLo = 0 and jHi = 3: destination rows
    // 0, 1, 2 show stored rows 6, 5, 4.
    const int64_t bandLo = topDown ? int64_t(startScan) : dibH - int64_t(startScan) - int64_t(scanLines);
    const int64_t bandHi = topDown ? int64_t(startScan) + int64_t(scanLines) : dibH - int64_t(startScan);
    const int64_t jLo = std::max({int64_t(0), -base, bandLo - base});
    const int64_t jHi = std::min({int64_t(height), dibH - base, bandHi - base});
    // Counted before the cut to the target box, so rows hidden by clipping are still included.
    const int rowsSet = jHi > jLo ? int(std::min<int64_t>(jHi - jLo, INT32_MAX)) : 0;
    const int64_t firstRow = std::max<int64_t>(jLo, int64_t(t.box.y1) - yDest);
    const int64_t lastRow = std::min<int64_t>(jHi, int64_t(t.box.y2) - yDest);
    for (int64_t j = firstRow; j < lastRow; ++j) {
        const int64_t fromTop = base + j;
        const int64_t stored = topDown ? fromTop : dibH - 1 - fromTop;
        const int64_t yy = int64_t(yDest) + j;
        // bits holds only the band, its first row being startScan; the limits on j keep the
        // difference from going negative.
        const BYTE* row = data + size_t(stored - startScan) * stride;
        // Destination columns whose source column exists.
        const int64_t x0 = std::max<int64_t>(xDest, int64_t(xDest) - xSrc);
        // With xDest = 10, xSrc = 4, width = 20 and dibW = 16 the end is min(30, 22) = 22, so the
        // last column, 21, reads source column 15.
        const int64_t x1 = std::min<int64_t>(int64_t(xDest) + int64_t(width), int64_t(xDest) - xSrc + dibW);
        uint32_t* destRow = t.surface->pixels.data() + size_t(yy) * size_t(t.surface->width);
        GDIX_ClipRow(t, int(yy), x0, x1, [&](int a, int b) {
            for (int X = a; X < b; ++X) {
                const size_t sx = size_t(int64_t(X) - xDest + xSrc);
                uint32_t v;
                switch (bpp) {
                // The leftmost pixel is the highest bit: sx = 10 reads byte 1, shifted right by 5.
                case 1: v = table[(row[sx >> 3] >> (7 - (sx & 7))) & 1]; break;
                // Even columns are in the high half of the byte, odd ones in the low half.
                case 4: v = table[(row[sx >> 1] >> ((sx & 1) ? 0 : 4)) & 0xF]; break;
                case 8: v = table[row[sx]]; break;
                // Bytes are stored blue, green, red; the 32-bit case has a fourth byte that is
                // ignored.
                case 24: v = (uint32_t(row[sx * 3 + 2]) << 16) | (uint32_t(row[sx * 3 + 1]) << 8) | row[sx * 3]; break;
                default: v = (uint32_t(row[sx * 4 + 2]) << 16) | (uint32_t(row[sx * 4 + 1]) << 8) | row[sx * 4]; break;
                }
                destRow[X] = monoDest ? GDIX_ToMono(v) : v;
            }
        });
    }
    return rowsSet;
}

// Has three uses: without bits and with biBitCount 0 it describes the bitmap; without bits but
// with a depth it fills in the header and returns the height; with bits it also writes the rows
// asked for.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT startScan, UINT scanLines, void* bits, BITMAPINFO* info, UINT colourUse) {
    GdiBitmap* object = GDIX_Bitmap(bitmap);
    if (!GDIX_Dc(hdc) || !object || !info || colourUse != DIB_RGB_COLORS) return 0;
    BITMAPINFOHEADER& hdr = info->bmiHeader;
    if (hdr.biSize < sizeof(BITMAPINFOHEADER)) return 0;
    const GDI_Surface& surface = object->surface;
    if (!bits && hdr.biBitCount == 0) {
        // Asked for the bitmap's own format.
        hdr.biWidth = surface.width;
        hdr.biHeight = surface.height;
        hdr.biPlanes = 1;
        hdr.biBitCount = WORD(surface.bitsPixel);
        hdr.biCompression = BI_RGB;
        hdr.biSizeImage = DWORD(((size_t(surface.width) * surface.bitsPixel + 31) / 32) * 4 * size_t(surface.height));
        hdr.biClrUsed = 0;
        return 1;
    }
    const unsigned bpp = hdr.biBitCount;
    if (bpp != 1 && bpp != 24 && bpp != 32) return 0;
    // Must be read before biHeight is overwritten below; the caller's sign chooses the row order,
    // while its width and height are replaced by the bitmap's.
    const bool topDown = hdr.biHeight < 0;
    hdr.biWidth = surface.width;
    hdr.biHeight = topDown ? -surface.height : surface.height;
    hdr.biPlanes = 1;
    hdr.biCompression = BI_RGB;
    const size_t stride = ((size_t(surface.width) * bpp + 31) / 32) * 4;
    hdr.biSizeImage = DWORD(stride * size_t(surface.height));
    if (bpp == 1) {
        // At 1 bit the caller's info needs room for two RGBQUADs after the header, even when bits
        // is null.
        RGBQUAD* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(info) + hdr.biSize);
        table[0] = RGBQUAD{0, 0, 0, 0};
        table[1] = RGBQUAD{255, 255, 255, 0};
        hdr.biClrUsed = 2;
    }
    if (!bits) return int(surface.height);
    const int64_t height = surface.height;
    // A startScan past the end makes first equal last, so nothing is written and 0 is returned.
    const int64_t first = std::min<int64_t>(startScan, height);
    const int64_t last = std::min<int64_t>(int64_t(startScan) + scanLines, height);
    BYTE* out = static_cast<BYTE*>(bits);
    for (int64_t stored = first; stored < last; ++stored) {
        const int64_t y = topDown ? stored : height - 1 - stored;
        const uint32_t* in = surface.pixels.data() + size_t(y) * size_t(surface.width);
        BYTE* row = out + size_t(stored - first) * stride;
        // Clears the padding and the fourth byte of 32-bit pixels, and gives the 1-bit case zeros
        // to set bits in.
        std::memset(row, 0, stride);
        for (int x = 0; x < surface.width; ++x) {
            const uint32_t v = in[x];
            if (bpp == 1) {
                if (GDIX_ToMono(v)) row[x >> 3] |= BYTE(0x80 >> (x & 7));
            } else {
                BYTE* p = row + size_t(x) * (bpp / 8);
                p[0] = BYTE(v);
                p[1] = BYTE(v >> 8);
                p[2] = BYTE(v >> 16);
            }
        }
    }
    return int(last - first);
}

// ---- pixels ------------------------------------------------------------------------------------

// Whether a pixel may be read or written through the DC.
static bool _GDI_Visible(GdiDc* dc, const GdiTarget& t, int x, int y) {
    // The box excludes its right and lower edges. This test comes first and also guards the pixel
    // index the callers compute.
    if (x < t.box.x1 || x >= t.box.x2 || y < t.box.y1 || y >= t.box.y2) return false;
    return !dc->hasClip || pixman_region32_contains_point(&dc->clip, x, y, nullptr);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    GdiDc* dc = GDIX_Dc(hdc);
    GdiTarget t;
    // A pixel outside the box or clip region gives the same CLR_INVALID as a bad DC.
    if (!dc || !GDIX_MakeTarget(dc, t) || !_GDI_Visible(dc, t, x, y)) return CLR_INVALID;
    return GDIX_ColourRef(t.surface->pixels[size_t(y) * size_t(t.surface->width) + size_t(x)]);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour) {
    GdiDc* dc = GDIX_Dc(hdc);
    GdiTarget t;
    if (!dc || !GDIX_MakeTarget(dc, t) || !_GDI_Visible(dc, t, x, y)) return CLR_INVALID;
    uint32_t v = GDIX_ResolveColour(dc, colour);
    if (t.surface->bitsPixel == 1) v = GDIX_ToMono(v);
    t.surface->pixels[size_t(y) * size_t(t.surface->width) + size_t(x)] = v;
    // Returns the colour stored, which can differ from the one asked for after palette lookup or
    // reduction to mono.
    return GDIX_ColourRef(v);
}

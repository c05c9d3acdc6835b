// Pens, brushes, bitmaps and palettes: making them and the calls on palettes themselves.
#include "platform/gdi/GDI_Internal.h"

#include <algorithm>
#include <cstring>

// Widest pen accepted; wider requests fail instead of making huge outlines.
static constexpr int kMaxPenWidth = 1 << 16;
// Most entries of a logical palette.
static constexpr UINT kMaxPaletteEntries = 1024;
// Most entries of a PS_USERSTYLE dash list.
static constexpr DWORD kMaxUserStyles = 16;

// Turns caller parameters into pen, brush, bitmap and palette objects and hands them out as
// handles. The creators refuse bad arguments, get a fresh object with its kind stamped from
// _GDI_New, fill it through the raw pointer that comes back, and last move the unique_ptr into
// GDIX_AddObject, whose result is the handle. Until that move the holder owns the object, so an
// early return frees it. The palette calls go the other way, from handle to object, and change or
// read its entry list in place.
template <class T>
static T* _GDI_New(std::unique_ptr<T>& holder, GdiKind kind) {
    holder = std::make_unique<T>();
    holder->kind = kind;
    return holder.get();
}

// The dash lengths of the standard styles, in pixels, for one-pixel pens.
static std::vector<DWORD> _GDI_StandardDashes(DWORD style) {
    switch (style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    case PS_ALTERNATE: return {1, 1};
    // Solid, null and inside-frame pens land here; an empty list means there are no dashes.
    default: return {};
    }
}

HPEN CreatePen(int style, int width, COLORREF colour) {
    // The standard styles run without a gap from PS_SOLID to PS_INSIDEFRAME, so a range check is
    // enough. PS_USERSTYLE and PS_ALTERNATE lie above it and are only reachable through
    // ExtCreatePen.
    if (style < int(PS_SOLID) || style > int(PS_INSIDEFRAME) || width > kMaxPenWidth) return nullptr;
    std::unique_ptr<GdiPen> holder;
    GdiPen* pen = _GDI_New(holder, GdiKind::Pen);
    pen->style = DWORD(style);
    pen->isNull = style == int(PS_NULL);
    pen->colour = colour;
    // Negative widths become 0, which like 1 takes the thin branch below and keeps its dashes.
    pen->width = std::max(width, 0);
    if (pen->width > 1) {
        // Wide pens of CreatePen are solid with round caps and joins whatever the style.
        pen->geometric = true;
        // PS_NULL has to survive the change to solid, so that style still agrees with isNull.
        pen->style = pen->isNull ? PS_NULL : PS_SOLID;
    } else {
        pen->dashes = _GDI_StandardDashes(pen->style);
    }
    return static_cast<HPEN>(GDIX_AddObject(std::move(holder)));
}

// Splits the style word into type, line style, cap and join, checks each against the others,
// settles the dash list, and only then allocates. The brush supplies just its style, for the
// check, and its colour.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles) {
    if (!brush) return nullptr;
    const DWORD type = style & PS_TYPE_MASK, kind = style & PS_STYLE_MASK;
    const DWORD cap = style & PS_ENDCAP_MASK, join = style & PS_JOIN_MASK;
    if (type != PS_COSMETIC && type != PS_GEOMETRIC) return nullptr;
    if (kind > PS_ALTERNATE || cap > PS_ENDCAP_FLAT || join > PS_JOIN_MITER) return nullptr;
    // The width is compared unsigned, so a huge DWORD is refused here before the cast to int
    // further down. PS_ALTERNATE is accepted for cosmetic pens only.
    if (type == PS_GEOMETRIC && (kind == PS_ALTERNATE || width > DWORD(kMaxPenWidth))) return nullptr;
    if (type == PS_COSMETIC && width > 1) return nullptr;
    // Only solid pen brushes are drawn; a hollow brush would make an invisible pen, so the call
    // fails and callers take their CreatePen fall-back, which draws.
    if (brush->lbStyle != BS_SOLID && kind != PS_NULL) return nullptr;
    std::vector<DWORD> dashes;
    if (kind == PS_USERSTYLE) {
        if (styleCount == 0 || styleCount > kMaxUserStyles || !styles) return nullptr;
        dashes.assign(styles, styles + styleCount);
        // Summed in 64 bits because 16 DWORD lengths can overflow 32. A list of only zeros is
        // refused, as a pattern of no length would never advance; single zeros among other lengths
        // pass.
        uint64_t total = 0;
        for (DWORD d : dashes) total += d;
        if (total == 0 || total > (uint64_t(1) << 31)) return nullptr;
    } else if (styleCount != 0) {
        // A dash count is only accepted together with PS_USERSTYLE.
        return nullptr;
    } else {
        dashes = _GDI_StandardDashes(kind);
        // The standard lengths are meant for one-pixel pens, so wide ones scale them: PS_DASH at
        // width 3 becomes 54, 18. The width limit keeps the product far inside a DWORD.
        // Caller-supplied lengths are stored unscaled.
        if (type == PS_GEOMETRIC && width > 1)
            for (DWORD& d : dashes) d *= width;
    }
    std::unique_ptr<GdiPen> holder;
    GdiPen* pen = _GDI_New(holder, GdiKind::Pen);
    pen->isExt = true;
    pen->isNull = kind == PS_NULL;
    pen->geometric = type == PS_GEOMETRIC;
    pen->width = int(width);
    pen->colour = brush->lbColor;
    pen->style = kind;
    pen->cap = cap;
    pen->join = join;
    pen->dashes = std::move(dashes);
    return static_cast<HPEN>(GDIX_AddObject(std::move(holder)));
}

// Common end of the brush creators. The pattern pointer is only read during the call: its surface
// is assigned into the brush's own, and the brush keeps no bitmap handle.
static HBRUSH _GDI_AddBrush(UINT style, COLORREF colour, int hatch, const GDI_Surface* pattern) {
    std::unique_ptr<GdiBrush> holder;
    GdiBrush* brush = _GDI_New(holder, GdiKind::Brush);
    brush->style = style;
    brush->colour = colour;
    brush->hatch = hatch;
    if (pattern) brush->pattern = *pattern;
    return static_cast<HBRUSH>(GDIX_AddObject(std::move(holder)));
}

HBRUSH CreateSolidBrush(COLORREF colour) { return _GDI_AddBrush(BS_SOLID, colour, 0, nullptr); }

HBRUSH CreateHatchBrush(int hatch, COLORREF colour) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
    return _GDI_AddBrush(BS_HATCHED, colour, hatch, nullptr);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    GdiBitmap* source = GDIX_Bitmap(bitmap);
    // Painting takes coordinates modulo the pattern's width and height, so a surface without
    // pixels must not become a pattern.
    if (!source || source->surface.width <= 0 || source->surface.height <= 0) return nullptr;
    return _GDI_AddBrush(BS_PATTERN, 0, 0, &source->surface);
}

// ---- bitmaps ---------------------------------------------------------------------------------

static HBITMAP _GDI_AddBitmap(int width, int height, int bitsPixel, GDI_DeviceKind kind) {
    std::unique_ptr<GdiBitmap> holder;
    GdiBitmap* bitmap = _GDI_New(holder, GdiKind::Bitmap);
    // A nonzero result means the surface could not be set up; the holder then frees the bitmap and
    // no handle is made.
    if (GDI_InitSurface(bitmap->surface, width, height, kind, 0) != 0) return nullptr;
    bitmap->surface.bitsPixel = bitsPixel;
    return static_cast<HBITMAP>(GDIX_AddObject(std::move(holder)));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    GdiDc* dc = GDIX_Dc(hdc);
    if (!dc || width < 0 || height < 0) return nullptr;
    // A zero dimension is not an error: it gives a 1x1 monochrome bitmap, so callers still get a
    // handle they can select and delete.
    if (width == 0 || height == 0) return _GDI_AddBitmap(1, 1, 1, GDI_DEVICE_TRUECOLOUR);
    // Always colour, even for a fresh memory DC that still holds its monochrome bitmap.
    return _GDI_AddBitmap(width, height, 32, dc->devKind == GDI_DEVICE_MONO ? GDI_DEVICE_TRUECOLOUR : dc->devKind);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (width < 0 || height < 0 || planes != 1) return nullptr;
    if (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32) return nullptr;
    if (width == 0 || height == 0) return _GDI_AddBitmap(1, 1, 1, GDI_DEVICE_TRUECOLOUR);
    // 24-bit input is stored as 32 bits per pixel; only 1-bit bitmaps keep their depth.
    HBITMAP handle = _GDI_AddBitmap(width, height, bitsPerPixel == 1 ? 1 : 32, GDI_DEVICE_TRUECOLOUR);
    GdiBitmap* bitmap = GDIX_Bitmap(handle);
    // Covers two cases: a failed creation, where handle is null, and a caller without initial
    // bits, who gets the surface as GDI_InitSurface left it.
    if (!bitmap || !bits) return handle;
    // Rows are 2-byte aligned, top row first.
    const size_t stride = ((size_t(width) * bitsPerPixel + 15) / 16) * 2;
    const BYTE* src = static_cast<const BYTE*>(bits);
    for (int y = 0; y < height; ++y) {
        const BYTE* row = src + size_t(y) * stride;
        uint32_t* out = bitmap->surface.pixels.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            // In 1-bit rows the leftmost pixel is the top bit: x = 10 reads byte 1 with mask 0x20.
            // The deeper formats hold blue, green, red in that order and are packed as 0x00RRGGBB;
            // the fourth byte of 32-bit input is dropped.
            if (bitsPerPixel == 1)
                out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 0x00FFFFFFu : 0u;
            else if (bitsPerPixel == 24)
                out[x] = (uint32_t(row[x * 3 + 2]) << 16) | (uint32_t(row[x * 3 + 1]) << 8) | row[x * 3];
            else
                out[x] = (uint32_t(row[x * 4 + 2]) << 16) | (uint32_t(row[x * 4 + 1]) << 8) | row[x * 4];
        }
    }
    return handle;
}

// ---- palettes --------------------------------------------------------------------------------

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    if (!palette || palette->palVersion != 0x300) return nullptr;
    if (palette->palNumEntries == 0 || palette->palNumEntries > kMaxPaletteEntries) return nullptr;
    std::unique_ptr<GdiPalette> holder;
    GdiPalette* object = _GDI_New(holder, GdiKind::Palette);
    const PALETTEENTRY* first = &palette->palPalEntry[0];
    // LOGPALETTE declares one entry but is followed by palNumEntries of them, so the caller's
    // block must really be that long. The entries are copied.
    object->entries.assign(first, first + palette->palNumEntries);
    return static_cast<HPALETTE>(GDIX_AddObject(std::move(holder)));
}

BOOL ResizePalette(HPALETTE palette, UINT entries) {
    GdiPalette* object = GDIX_Palette(palette);
    // Stock palettes are shared, so neither this call nor SetPaletteEntries changes them.
    if (!object || object->stock || entries == 0 || entries > kMaxPaletteEntries) return FALSE;
    // Growing appends black entries with zero flags; shrinking drops the tail.
    object->entries.resize(entries, PALETTEENTRY{0, 0, 0, 0});
    return TRUE;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour) {
    GdiPalette* object = GDIX_Palette(palette);
    if (!object || object->entries.empty()) return CLR_INVALID;
    return GDIX_NearestIndex(object->entries, GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
    GdiPalette* object = GDIX_Palette(palette);
    if (!object) return 0;
    // A null buffer asks for the size, whatever start and count are.
    if (!entries) return UINT(object->entries.size());
    if (start >= object->entries.size()) return 0;
    // The check on start comes first, so this unsigned subtraction cannot wrap. With 16 entries,
    // start 10 and count 20, n is 6.
    const UINT n = std::min<UINT>(count, UINT(object->entries.size()) - start);
    std::memcpy(entries, object->entries.data() + start, n * sizeof(PALETTEENTRY));
    return n;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
    GdiPalette* object = GDIX_Palette(palette);
    if (!object || object->stock || !entries || start >= object->entries.size()) return 0;
    // Writes are cut at the current end and never grow the palette; the return value tells how
    // many entries were taken.
    const UINT n = std::min<UINT>(count, UINT(object->entries.size()) - start);
    std::memcpy(object->entries.data() + start, entries, n * sizeof(PALETTEENTRY));
    return n;
}

BOOL UnrealizeObject(HGDIOBJ obj) {
    // The answer rests on the object's kind alone.
    const GdiKind kind = GDIX_KindOf(obj);
    return kind == GdiKind::Palette || kind == GdiKind::Brush;
}

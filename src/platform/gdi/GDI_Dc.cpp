// Device contexts: window, screen, memory and surface DCs, their state, object selection,
// device capabilities and the palette side of a DC.
#include "platform/gdi/GDI_Internal.h"

namespace {

// Returns a reference, so the setter assigns through it and readers see the current hook. It stays
// null until one is set, and callers test for that.
GDI_WindowSurfaceFn& _GDI_WindowHook() {
    static GDI_WindowSurfaceFn hook = nullptr;
    return hook;
}

GDI_FlushFn& _GDI_FlushHook() {
    static GDI_FlushFn hook = nullptr;
    return hook;
}

}  // namespace

void GDI_SetWindowSurfaceHook(GDI_WindowSurfaceFn hook) { _GDI_WindowHook() = hook; }

void GDI_SetFlushHook(GDI_FlushFn hook) { _GDI_FlushHook() = hook; }

BOOL GdiFlush() {
    // The hook is optional; the call reports success either way.
    if (_GDI_FlushHook()) _GDI_FlushHook()();
    return TRUE;
}

// The surface is looked up on each call and not kept in the DC, so a new window surface or a newly
// selected bitmap takes effect at once. Null means no window hook, a hook that gave nothing, or a
// bitmap handle that no longer resolves; callers must check.
GDI_Surface* GDIX_DcSurface(GdiDc* dc) {
    switch (dc->dcKind) {
    case GdiDcKind::Window: return _GDI_WindowHook() ? _GDI_WindowHook()(dc->hwnd) : nullptr;
    case GdiDcKind::Screen: return GDI_GetScreenSurface();
    case GdiDcKind::Surface: return dc->extSurface;
    case GdiDcKind::Memory: {
        GdiBitmap* bitmap = GDIX_Bitmap(dc->bitmap);
        return bitmap ? &bitmap->surface : nullptr;
    }
    }
    return nullptr;
}

// Falls back to the stock palette when none is selected or the selected handle no longer resolves.
// Callers use the result without a null test, so the stock palette has to exist.
GdiPalette* GDIX_DcPalette(GdiDc* dc) {
    GdiPalette* palette = GDIX_Palette(dc->palette);
    return palette ? palette : GDIX_Palette(GDIX_Stock(DEFAULT_PALETTE));
}

// Takes the smallest sum of squared channel differences. With black and white as entries, grey 128
// is 49152 from black and 48387 from white, so white wins. An empty list also returns 0, so
// callers must check for that before indexing.
UINT GDIX_NearestIndex(const std::vector<PALETTEENTRY>& entries, int r, int g, int b) {
    UINT best = 0;
    int64_t bestDistance = INT64_MAX;
    for (size_t i = 0; i < entries.size(); ++i) {
        const int64_t dr = entries[i].peRed - r, dg = entries[i].peGreen - g, db = entries[i].peBlue - b;
        const int64_t distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {  // strict: the first minimum wins
            bestDistance = distance;
            best = UINT(i);
        }
    }
    return best;
}

uint32_t GDIX_ResolveColour(GdiDc* dc, COLORREF colour) {
    // The top byte tells the kind of COLORREF: 1 is a palette index, 2 an RGB value to be matched
    // to the palette, and the rest go to the plain conversion at the end.
    const unsigned form = colour >> 24;
    if (form == 0x01) {
        const GdiPalette* palette = GDIX_DcPalette(dc);
        const size_t index = colour & 0xFFFF;
        if (palette->entries.empty()) return 0;
        // An index past the end uses entry 0.
        const PALETTEENTRY& e = palette->entries[index < palette->entries.size() ? index : 0];
        // Pixels hold red in bits 16 to 23 and blue in the low byte, the reverse of a COLORREF.
        return (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
    }
    // Matching applies only to palette devices; elsewhere, or with an empty palette, the value is
    // converted as plain RGB.
    if (form == 0x02 && dc->devKind == GDI_DEVICE_PALETTE) {
        const GdiPalette* palette = GDIX_DcPalette(dc);
        if (!palette->entries.empty()) {
            const PALETTEENTRY& e = palette->entries[GDIX_NearestIndex(
                palette->entries, GetRValue(colour), GetGValue(colour), GetBValue(colour))];
            return (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
        }
    }
    return GDIX_Xrgb(colour);
}

// ---- making and releasing DCs ---------------------------------------------------------------

static void _GDI_Select(HGDIOBJ obj) {
    // Counts how many times the object is selected in DCs. Each call needs a matching
    // _GDI_Unselect, and a handle of no known kind is ignored.
    if (GdiKind kind = GDIX_KindOf(obj); kind != GdiKind::None) GDIX_Find(obj, kind)->selectCount++;
}

static void _GDI_Unselect(HGDIOBJ obj) {
    if (GdiKind kind = GDIX_KindOf(obj); kind != GdiKind::None) {
        GdiObject* object = GDIX_Find(obj, kind);
        // The count stops at zero, so an extra release cannot make it negative.
        if (object->selectCount > 0) object->selectCount--;
    }
}

// Makes a DC with the stock pen and brush already counted as selected, so that _GDI_FreeDc can
// release them like any others. The caller fills in the window, surface or bitmap.
static HDC _GDI_NewDc(GdiDcKind kind, GDI_DeviceKind devKind) {
    auto dc = std::make_unique<GdiDc>();
    dc->kind = GdiKind::Dc;
    dc->dcKind = kind;
    dc->devKind = devKind;
    dc->pen = static_cast<HPEN>(GDIX_Stock(BLACK_PEN));
    dc->brush = static_cast<HBRUSH>(GDIX_Stock(WHITE_BRUSH));
    _GDI_Select(dc->pen);
    _GDI_Select(dc->brush);
    // Ownership moves to the object table, which is why callers look the DC up again by its
    // handle.
    return static_cast<HDC>(GDIX_AddObject(std::move(dc)));
}

// Gives back the selections before the DC is removed. Clearing the bitmap's owner lets another
// memory DC select it; removal comes last because dc is read until then.
static void _GDI_FreeDc(HDC hdc, GdiDc* dc) {
    _GDI_Unselect(dc->pen);
    _GDI_Unselect(dc->brush);
    _GDI_Unselect(dc->palette);
    if (GdiBitmap* bitmap = GDIX_Bitmap(dc->bitmap)) {
        _GDI_Unselect(dc->bitmap);
        if (bitmap->owner == hdc) bitmap->owner = nullptr;
    }
    GDIX_RemoveObject(hdc);
}

// A null window gives a screen DC. Each call makes a new DC that must go back through ReleaseDC,
// since DeleteDC refuses both kinds made here.
HDC GetDC(HWND hwnd) {
    if (!hwnd) return _GDI_NewDc(GdiDcKind::Screen, GDI_GetScreenSurface()->kind);
    if (!_GDI_WindowHook()) return nullptr;
    GDI_Surface* surface = _GDI_WindowHook()(hwnd);
    if (!surface) return nullptr;
    HDC hdc = _GDI_NewDc(GdiDcKind::Window, surface->kind);
    if (GdiDc* dc = GDIX_Dc(hdc)) dc->hwnd = hwnd;
    return hdc;
}

int ReleaseDC(HWND hwnd, HDC hdc) {
    GdiDc* dc = GDIX_Dc(hdc);
    if (!dc) return 0;
    // A window DC is released only with the window it was made for; on a mismatch the call returns
    // 0 and the DC stays alive.
    const bool fromGetDC = (dc->dcKind == GdiDcKind::Window && dc->hwnd == hwnd) ||
                           (dc->dcKind == GdiDcKind::Screen && (!hwnd || hwnd == dc->hwnd));
    if (!fromGetDC) return 0;
    _GDI_FreeDc(hdc, dc);
    return 1;
}

HWND WindowFromDC(HDC hdc) {
    GdiDc* dc = GDIX_Dc(hdc);
    return dc && dc->dcKind == GdiDcKind::Window ? dc->hwnd : nullptr;
}

HDC GDI_CreateSurfaceDC(GDI_Surface* surface) {
    if (!surface) return nullptr;
    HDC hdc = _GDI_NewDc(GdiDcKind::Surface, surface->kind);
    // Only the pointer is kept, so the surface must outlive the DC.
    if (GdiDc* dc = GDIX_Dc(hdc)) dc->extSurface = surface;
    return hdc;
}

HDC CreateCompatibleDC(HDC hdc) {
    // The screen supplies the device kind and size unless a reference DC is given; a handle that
    // is not a DC fails.
    GDI_DeviceKind devKind = GDI_GetScreenSurface()->kind;
    int width = GDI_GetScreenSurface()->width, height = GDI_GetScreenSurface()->height;
    if (hdc) {
        GdiDc* ref = GDIX_Dc(hdc);
        if (!ref) return nullptr;
        devKind = ref->devKind;
        // A memory DC passes on the device size it inherited, not the size of its selected bitmap,
        // so a chain of compatible DCs keeps reporting the original device.
        if (ref->dcKind == GdiDcKind::Memory) {
            width = ref->devWidth;
            height = ref->devHeight;
        } else if (GDI_Surface* surface = GDIX_DcSurface(ref)) {
            width = surface->width;
            height = surface->height;
        }
    }
    HDC memory = _GDI_NewDc(GdiDcKind::Memory, devKind);
    GdiDc* dc = GDIX_Dc(memory);
    if (!dc) return nullptr;
    dc->devWidth = width;
    dc->devHeight = height;
    // A new memory DC starts with the stock bitmap, so it has something to draw on before the
    // caller selects its own.
    dc->bitmap = GDIX_StockBitmap();
    _GDI_Select(dc->bitmap);
    return memory;
}

BOOL DeleteDC(HDC hdc) {
    GdiDc* dc = GDIX_Dc(hdc);
    if (!dc || dc->dcKind == GdiDcKind::Window || dc->dcKind == GdiDcKind::Screen) return FALSE;
    _GDI_FreeDc(hdc, dc);
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
    GdiDc* dc = GDIX_Dc(hdc);
    if (!dc) return 0;
    int width = dc->devWidth, height = dc->devHeight;
    // Other kinds report the current size of their surface, or 0 without one; only memory DCs use
    // the stored size.
    if (dc->dcKind != GdiDcKind::Memory) {
        const GDI_Surface* surface = GDIX_DcSurface(dc);
        width = surface ? surface->width : 0;
        height = surface ? surface->height : 0;
    }
    const bool palette = dc->devKind == GDI_DEVICE_PALETTE, mono = dc->devKind == GDI_DEVICE_MONO;
    switch (index) {
    case DRIVERVERSION: return 0x400;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // 254 / 960 turns pixels into millimetres: 1920 pixels are 20 inches, or 508 mm. The division
    // rounds down, so 800 gives 211.
    case HORZSIZE: return width * 254 / 960;   // 96 pixels per inch
    case VERTSIZE: return height * 254 / 960;
    case HORZRES: return width;
    case VERTRES: return height;
    case BITSPIXEL: return mono ? 1 : palette ? 8 : 32;
    case PLANES: return 1;
    case NUMBRUSHES: return -1;
    case NUMPENS: return -1;
    case NUMCOLORS: return mono ? 2 : palette ? 20 : -1;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | (palette ? RC_PALETTE : 0);
    case LOGPIXELSX: return 96;
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return palette ? 256 : 0;
    case NUMRESERVED: return palette ? 20 : 0;
    case COLORRES: return palette ? 18 : 24;
    default: return 0;
    }
}

// ---- selection -------------------------------------------------------------------------------

template <class Handle>
static Handle _GDI_Swap(Handle& slot, HGDIOBJ obj) {
    Handle previous = slot;
    // The new object is counted before the old one is released, so selecting the same object again
    // never takes its count through zero.
    _GDI_Select(obj);
    _GDI_Unselect(previous);
    slot = static_cast<Handle>(obj);
    return previous;
}

// The kind of the handle picks the slot, and the old handle is returned for the caller to restore
// later. Palettes end in the default case with null; they go through SelectPalette.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
    GdiDc* dc = GDIX_Dc(hdc);
    if (!dc) return nullptr;
    switch (GDIX_KindOf(obj)) {
    case GdiKind::Pen: return _GDI_Swap(dc->pen, obj);
    case GdiKind::Brush: return _GDI_Swap(dc->brush, obj);
    case GdiKind::Bitmap: {
        // A bitmap belongs to at most one memory DC at a time (stock bitmaps excepted).
        GdiBitmap* bitmap = GDIX_Bitmap(obj);
        if (dc->dcKind != GdiDcKind::Memory) return nullptr;
        // Refused before anything changes: a bitmap held by another DC gives null, and this DC
        // keeps its own bitmap.
        if (!bitmap->stock && bitmap->owner && bitmap->owner != hdc) return nullptr;
        // The old owner is cleared before the new one is set. When the same bitmap is selected
        // again both are one object, and the reverse order would leave it without an owner.
        if (GdiBitmap* previous = GDIX_Bitmap(dc->bitmap); previous && previous->owner == hdc)
            previous->owner = nullptr;
        if (!bitmap->stock) bitmap->owner = hdc;
        return _GDI_Swap(dc->bitmap, obj);
    }
    case GdiKind::Region:
        // For a region the result is the status from SelectClipRgn cast to a handle, not an object
        // to select back.
        return reinterpret_cast<HGDIOBJ>(intptr_t(SelectClipRgn(hdc, static_cast<HRGN>(obj))));
    default: return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    GdiDc* dc = GDIX_Dc(hdc);
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_PEN: return dc->pen;
    case OBJ_BRUSH: return dc->brush;
    case OBJ_BITMAP: return dc->bitmap;
    case OBJ_PAL: return GDIX_Palette(dc->palette) ? static_cast<HGDIOBJ>(dc->palette) : GDIX_Stock(DEFAULT_PALETTE);
    default: return nullptr;
    }
}

// ---- state -----------------------------------------------------------------------------------

int SetROP2(HDC hdc, int rop2) {
    GdiDc* dc = GDIX_Dc(hdc);
    // Valid modes start at 1, so a return of 0 can only mean failure.
    if (!dc || rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
    const int previous = dc->rop2;
    dc->rop2 = rop2;
    return previous;
}

int GetROP2(HDC hdc) {
    GdiDc* dc = GDIX_Dc(hdc);
    return dc ? dc->rop2 : 0;
}

int SetPolyFillMode(HDC hdc, int mode) {
    GdiDc* dc = GDIX_Dc(hdc);
    if (!dc || (mode != ALTERNATE && mode != WINDING)) return 0;
    const int previous = dc->fillMode;
    dc->fillMode = mode;
    return previous;
}

int GetPolyFillMode(HDC hdc) {
    GdiDc* dc = GDIX_Dc(hdc);
    return dc ? dc->fillMode : 0;
}

int SetBkMode(HDC hdc, int mode) {
    GdiDc* dc = GDIX_Dc(hdc);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int previous = dc->bkMode;
    dc->bkMode = mode;
    return previous;
}

int GetBkMode(HDC hdc) {
    GdiDc* dc = GDIX_Dc(hdc);
    return dc ? dc->bkMode : 0;
}

COLORREF SetBkColor(HDC hdc, COLORREF colour) {
    GdiDc* dc = GDIX_Dc(hdc);
    // CLR_INVALID is never stored, so getting it back always means failure.
    if (!dc || colour == CLR_INVALID) return CLR_INVALID;
    const COLORREF previous = dc->bkColour;
    // Kept as given and resolved when drawing, so a palette index follows a later change of
    // palette.
    dc->bkColour = colour;
    return previous;
}

COLORREF GetBkColor(HDC hdc) {
    GdiDc* dc = GDIX_Dc(hdc);
    return dc ? dc->bkColour : CLR_INVALID;
}

COLORREF SetTextColor(HDC hdc, COLORREF colour) {
    GdiDc* dc = GDIX_Dc(hdc);
    if (!dc || colour == CLR_INVALID) return CLR_INVALID;
    const COLORREF previous = dc->textColour;
    dc->textColour = colour;
    return previous;
}

COLORREF GetTextColor(HDC hdc) {
    GdiDc* dc = GDIX_Dc(hdc);
    return dc ? dc->textColour : CLR_INVALID;
}

int SetMapMode(HDC hdc, int mode) {
    GdiDc* dc = GDIX_Dc(hdc);
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    const int previous = dc->mapMode;
    dc->mapMode = mode;
    return previous;
}

int GetMapMode(HDC hdc) {
    GdiDc* dc = GDIX_Dc(hdc);
    return dc ? dc->mapMode : 0;
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old) {
    GdiDc* dc = GDIX_Dc(hdc);
    if (!dc) return FALSE;
    // Saved before the update, so the caller gets the old origin.
    if (old) *old = dc->brushOrg;
    dc->brushOrg = POINT{x, y};
    return TRUE;
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
    GdiDc* dc = GDIX_Dc(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->pos;
    dc->pos = POINT{x, y};
    // Moving the position starts the dash pattern afresh for the next line.
    dc->dashPhase = 0;
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* out) {
    GdiDc* dc = GDIX_Dc(hdc);
    if (!dc || !out) return FALSE;
    *out = dc->pos;
    return TRUE;
}

// ---- palettes in a DC ------------------------------------------------------------------------

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL) {
    GdiDc* dc = GDIX_Dc(hdc);
    // A bad palette handle leaves the DC unchanged; the last argument is ignored.
    if (!dc || !GDIX_Palette(palette)) return nullptr;
    // With no valid palette selected, the stock one is reported as the previous, giving the caller
    // a handle it can select back.
    HPALETTE previous = GDIX_Palette(dc->palette) ? dc->palette : static_cast<HPALETTE>(GDIX_Stock(DEFAULT_PALETTE));
    _GDI_Unselect(dc->palette);
    dc->palette = palette;
    _GDI_Select(palette);
    return previous;
}

UINT RealizePalette(HDC hdc) {
    GdiDc* dc = GDIX_Dc(hdc);
    // Failure is GDI_ERROR because 0 is a possible count for an empty palette.
    if (!dc) return GDI_ERROR;
    // Colours resolve through the selected palette at drawing time, so realizing maps every entry.
    return UINT(GDIX_DcPalette(dc)->entries.size());
}

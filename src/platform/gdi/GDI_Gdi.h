// The raster core of the platform layer: device contexts, pens, brushes, bitmaps, regions and
// palettes with the Win32 GDI names, argument meanings and constant values the system's code
// relies on, drawing aliased and pixel-exact onto 32-bit XRGB surfaces.
//
// Every handle is generation-checked: a stale, released, deleted or wrong-typed handle makes the
// call fail (0 / NULL / CLR_INVALID / GDI_ERROR as the call answers failure) and changes nothing.
// Coordinates are device pixels (map modes are stored, not applied).
#pragma once

#include "platform/gdi/PLT_Types.h"

// ---- binary raster operations (SetROP2) --------------------------------------------------
constexpr int R2_BLACK = 1;         // 0
constexpr int R2_NOTMERGEPEN = 2;   // not (P or D)
constexpr int R2_MASKNOTPEN = 3;    // not P and D
constexpr int R2_NOTCOPYPEN = 4;    // not P
constexpr int R2_MASKPENNOT = 5;    // P and not D
constexpr int R2_NOT = 6;           // not D
constexpr int R2_XORPEN = 7;        // P xor D
constexpr int R2_NOTMASKPEN = 8;    // not (P and D)
constexpr int R2_MASKPEN = 9;       // P and D
constexpr int R2_NOTXORPEN = 10;    // not (P xor D)
constexpr int R2_NOP = 11;          // D
constexpr int R2_MERGENOTPEN = 12;  // not P or D
constexpr int R2_COPYPEN = 13;      // P
constexpr int R2_MERGEPENNOT = 14;  // P or not D
constexpr int R2_MERGEPEN = 15;     // P or D
constexpr int R2_WHITE = 16;        // 1

// ---- ternary raster operations (BitBlt, PatBlt) ------------------------------------------
constexpr DWORD SRCCOPY = 0x00CC0020;      // S
constexpr DWORD SRCPAINT = 0x00EE0086;     // S or D
constexpr DWORD SRCAND = 0x008800C6;       // S and D
constexpr DWORD SRCINVERT = 0x00660046;    // S xor D
constexpr DWORD SRCERASE = 0x00440328;     // S and not D
constexpr DWORD NOTSRCCOPY = 0x00330008;   // not S
constexpr DWORD NOTSRCERASE = 0x001100A6;  // not (S or D)
constexpr DWORD MERGECOPY = 0x00C000CA;    // P and S
constexpr DWORD MERGEPAINT = 0x00BB0226;   // not S or D
constexpr DWORD PATCOPY = 0x00F00021;      // P
constexpr DWORD PATPAINT = 0x00FB0A09;     // P or not S or D
constexpr DWORD PATINVERT = 0x005A0049;    // P xor D
constexpr DWORD DSTINVERT = 0x00550009;    // not D
constexpr DWORD BLACKNESS = 0x00000042;    // 0
constexpr DWORD WHITENESS = 0x00FF0062;    // 1

// ---- DC modes ------------------------------------------------------------------------------
constexpr int ALTERNATE = 1;     // polygon fill mode: even-odd
constexpr int WINDING = 2;       // polygon fill mode: non-zero
constexpr int TRANSPARENT = 1;   // background mode: gaps left alone
constexpr int OPAQUE = 2;        // background mode: gaps painted with the background colour
constexpr int MM_TEXT = 1;       // map mode: device pixels
constexpr int MM_LOMETRIC = 2;   // map mode (stored only)
constexpr int MM_HIMETRIC = 3;   // map mode (stored only)
constexpr int MM_LOENGLISH = 4;  // map mode (stored only)
constexpr int MM_HIENGLISH = 5;  // map mode (stored only)
constexpr int MM_TWIPS = 6;      // map mode (stored only)
constexpr int MM_ISOTROPIC = 7;  // map mode (stored only)
constexpr int MM_ANISOTROPIC = 8;  // map mode (stored only)

// ---- pens ------------------------------------------------------------------------------------
constexpr DWORD PS_SOLID = 0;           // continuous line
constexpr DWORD PS_DASH = 1;            // dashes
constexpr DWORD PS_DOT = 2;             // dots
constexpr DWORD PS_DASHDOT = 3;         // dash, dot
constexpr DWORD PS_DASHDOTDOT = 4;      // dash, dot, dot
constexpr DWORD PS_NULL = 5;            // draws nothing
constexpr DWORD PS_INSIDEFRAME = 6;     // drawn as solid
constexpr DWORD PS_USERSTYLE = 7;       // dash lengths given to ExtCreatePen
constexpr DWORD PS_ALTERNATE = 8;       // every other pixel (cosmetic only)
constexpr DWORD PS_STYLE_MASK = 0x0000000F;    // style bits
constexpr DWORD PS_ENDCAP_ROUND = 0x00000000;  // round ends
constexpr DWORD PS_ENDCAP_SQUARE = 0x00000100; // square ends reaching half the width beyond
constexpr DWORD PS_ENDCAP_FLAT = 0x00000200;   // ends cut at the end points
constexpr DWORD PS_ENDCAP_MASK = 0x00000F00;   // end cap bits
constexpr DWORD PS_JOIN_ROUND = 0x00000000;    // round joins
constexpr DWORD PS_JOIN_BEVEL = 0x00001000;    // bevelled joins
constexpr DWORD PS_JOIN_MITER = 0x00002000;    // mitred joins (bevelled beyond the mitre limit)
constexpr DWORD PS_JOIN_MASK = 0x0000F000;     // join bits
constexpr DWORD PS_COSMETIC = 0x00000000;      // one-pixel pen
constexpr DWORD PS_GEOMETRIC = 0x00010000;     // pen of a width in pixels
constexpr DWORD PS_TYPE_MASK = 0x000F0000;     // pen type bits

// ---- brushes ---------------------------------------------------------------------------------
constexpr UINT BS_SOLID = 0;       // one colour
constexpr UINT BS_NULL = 1;        // paints nothing
constexpr UINT BS_HOLLOW = 1;      // same as BS_NULL
constexpr UINT BS_HATCHED = 2;     // hatch style in lbHatch
constexpr UINT BS_PATTERN = 3;     // bitmap handle in lbHatch
constexpr int HS_HORIZONTAL = 0;   // -----
constexpr int HS_VERTICAL = 1;     // |||||
constexpr int HS_FDIAGONAL = 2;    // \\\\\ (down to the right)
constexpr int HS_BDIAGONAL = 3;    // ///// (up to the right)
constexpr int HS_CROSS = 4;        // +++++
constexpr int HS_DIAGCROSS = 5;    // xxxxx

// ---- stock objects -------------------------------------------------------------------------
constexpr int WHITE_BRUSH = 0;      // solid white
constexpr int LTGRAY_BRUSH = 1;     // solid 0xC0C0C0
constexpr int GRAY_BRUSH = 2;       // solid 0x808080
constexpr int DKGRAY_BRUSH = 3;     // solid 0x404040
constexpr int BLACK_BRUSH = 4;      // solid black
constexpr int NULL_BRUSH = 5;       // paints nothing
constexpr int HOLLOW_BRUSH = 5;     // same as NULL_BRUSH
constexpr int WHITE_PEN = 6;        // cosmetic white
constexpr int BLACK_PEN = 7;        // cosmetic black
constexpr int NULL_PEN = 8;         // draws nothing
constexpr int DEFAULT_PALETTE = 15; // the 20 static colours

// ---- object types (GetObjectType) ------------------------------------------------------------
constexpr DWORD OBJ_PEN = 1;      // pen
constexpr DWORD OBJ_BRUSH = 2;    // brush
constexpr DWORD OBJ_DC = 3;       // window, screen or surface DC
constexpr DWORD OBJ_PAL = 5;      // palette
constexpr DWORD OBJ_BITMAP = 7;   // bitmap
constexpr DWORD OBJ_REGION = 8;   // region
constexpr DWORD OBJ_MEMDC = 10;   // memory DC
constexpr DWORD OBJ_EXTPEN = 11;  // pen made by ExtCreatePen

// ---- regions ---------------------------------------------------------------------------------
constexpr int RGN_ERROR = 0;      // failure of a region call
constexpr int NULLREGION = 1;     // the region is empty
constexpr int SIMPLEREGION = 2;   // the region is one rectangle
constexpr int COMPLEXREGION = 3;  // the region is more than one rectangle
constexpr int RGN_AND = 1;        // intersection
constexpr int RGN_OR = 2;         // union
constexpr int RGN_XOR = 3;        // symmetric difference
constexpr int RGN_DIFF = 4;       // first minus second
constexpr int RGN_COPY = 5;       // copy of the first

// ---- device-independent bitmaps ----------------------------------------------------------
constexpr DWORD BI_RGB = 0;        // uncompressed rows
constexpr UINT DIB_RGB_COLORS = 0; // colour table of RGBQUAD
constexpr UINT DIB_PAL_COLORS = 1; // colour table of 16-bit indexes into the selected palette

// ---- PolyDraw point kinds ----------------------------------------------------------------
constexpr BYTE PT_CLOSEFIGURE = 1;  // flag: close the figure after this point
constexpr BYTE PT_LINETO = 2;       // line to the point
constexpr BYTE PT_BEZIERTO = 4;     // Bezier control point (not supported: the call fails)
constexpr BYTE PT_MOVETO = 6;       // start a figure at the point

// ---- palette entry flags -------------------------------------------------------------------
constexpr BYTE PC_RESERVED = 0x01;    // entry for palette animation
constexpr BYTE PC_EXPLICIT = 0x02;    // entry is a hardware index
constexpr BYTE PC_NOCOLLAPSE = 0x04;  // entry gets its own system entry

// ---- GetDeviceCaps -------------------------------------------------------------------------
constexpr int DRIVERVERSION = 0;  // driver version
constexpr int TECHNOLOGY = 2;     // DT_RASDISPLAY
constexpr int HORZSIZE = 4;       // width in millimetres
constexpr int VERTSIZE = 6;       // height in millimetres
constexpr int HORZRES = 8;        // width in pixels
constexpr int VERTRES = 10;       // height in pixels
constexpr int BITSPIXEL = 12;     // bits per pixel
constexpr int PLANES = 14;        // colour planes (1)
constexpr int NUMBRUSHES = 16;    // device brushes (-1)
constexpr int NUMPENS = 18;       // device pens (-1)
constexpr int NUMCOLORS = 24;     // -1 on true colour, reserved colours on a palette device
constexpr int RASTERCAPS = 38;    // RC_ bits
constexpr int LOGPIXELSX = 88;    // pixels per logical inch, across
constexpr int LOGPIXELSY = 90;    // pixels per logical inch, down
constexpr int SIZEPALETTE = 104;  // system palette entries (0 without a palette)
constexpr int NUMRESERVED = 106;  // reserved system palette entries
constexpr int COLORRES = 108;     // colour resolution in bits
constexpr int DT_RASDISPLAY = 1;  // TECHNOLOGY of a raster display
constexpr int RC_BITBLT = 0x0001;      // BitBlt
constexpr int RC_BITMAP64 = 0x0008;    // bitmaps above 64 KB
constexpr int RC_DI_BITMAP = 0x0080;   // device-independent bitmaps
constexpr int RC_PALETTE = 0x0100;     // palette device
constexpr int RC_DIBTODEV = 0x0200;    // SetDIBitsToDevice

// ---- special answers -----------------------------------------------------------------------
constexpr UINT GDI_ERROR = 0xFFFFFFFFu;  // failure of palette and object calls

// ---- records -------------------------------------------------------------------------------
// Brush description for ExtCreatePen.
struct LOGBRUSH {
    UINT lbStyle;       // BS_ value
    COLORREF lbColor;   // colour of solid and hatched brushes
    uintptr_t lbHatch;  // HS_ value, or the HBITMAP of a pattern brush
};
// One colour of a logical palette.
struct PALETTEENTRY {
    BYTE peRed;    // red 0..255
    BYTE peGreen;  // green 0..255
    BYTE peBlue;   // blue 0..255
    BYTE peFlags;  // PC_ flags
};
// A logical palette; palPalEntry holds palNumEntries entries (allocated beyond the record).
struct LOGPALETTE {
    WORD palVersion;              // 0x300
    WORD palNumEntries;           // entry count
    PALETTEENTRY palPalEntry[1];  // first entry
};
// One colour of a DIB colour table.
struct RGBQUAD {
    BYTE rgbBlue;      // blue
    BYTE rgbGreen;     // green
    BYTE rgbRed;       // red
    BYTE rgbReserved;  // 0
};
// The 40-byte header of a device-independent bitmap.
struct BITMAPINFOHEADER {
    DWORD biSize;          // 40 (larger headers are accepted; the colour table follows biSize bytes)
    LONG biWidth;          // width in pixels
    LONG biHeight;         // height; negative for top-down rows
    WORD biPlanes;         // 1
    WORD biBitCount;       // 1, 8, 24 or 32
    DWORD biCompression;   // BI_RGB
    DWORD biSizeImage;     // may be 0
    LONG biXPelsPerMeter;  // not read
    LONG biYPelsPerMeter;  // not read
    DWORD biClrUsed;       // colour-table entries, 0 for all 2^bits
    DWORD biClrImportant;  // not read
};
// A DIB header followed by its colour table.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;  // header
    RGBQUAD bmiColors[1];        // first colour-table entry
};
// Description of a bitmap (GetObjectA).
struct BITMAP {
    LONG bmType;        // 0
    LONG bmWidth;       // width in pixels
    LONG bmHeight;      // height in pixels
    LONG bmWidthBytes;  // bytes per row (2-byte aligned)
    WORD bmPlanes;      // 1
    WORD bmBitsPixel;   // 1 or 32
    LPVOID bmBits;      // NULL
};

static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER must be 40 bytes");
static_assert(sizeof(RGBQUAD) == 4 && sizeof(PALETTEENTRY) == 4, "colour records are 4 bytes");

// ---- device contexts -------------------------------------------------------------------------
// The DC of a window's client surface (asks the window module), or of the screen for NULL.
HDC GetDC(HWND hwnd);
// Gives back a DC from GetDC; 1 when released, 0 for a DC that GetDC did not give.
int ReleaseDC(HWND hwnd, HDC hdc);
// The window of a window DC; NULL for any other DC.
HWND WindowFromDC(HDC hdc);
// What was drawn reaches the screen now: the windows are shown through the flush hook (the user
// module's presenter) when one is installed, else nothing happens. Always TRUE.
BOOL GdiFlush();
// A memory DC of the kind of hdc (the screen for NULL), holding a 1x1 monochrome bitmap.
HDC CreateCompatibleDC(HDC hdc);
// Deletes a memory DC or a surface DC; selected objects become free to delete.
BOOL DeleteDC(HDC hdc);
// A device capability (HORZRES, NUMCOLORS, RASTERCAPS ...); 0 for an unknown index or bad DC.
int GetDeviceCaps(HDC hdc, int index);
// Selects a pen, brush or bitmap (answers the previous one) or a region (answers its complexity).
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
// Deletes a pen, brush, bitmap, region or palette; FALSE for a selected pen, brush or bitmap.
BOOL DeleteObject(HGDIOBJ obj);
// A stock object (never deleted).
HGDIOBJ GetStockObject(int index);
// OBJ_ type of a handle, 0 for a bad handle.
DWORD GetObjectType(HGDIOBJ obj);
// The object of type OBJ_PEN, OBJ_BRUSH, OBJ_BITMAP or OBJ_PAL selected in the DC.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
// Fills a BITMAP for a bitmap, or a WORD entry count for a palette; answers the bytes written.
int GetObjectA(HGDIOBJ obj, int size, LPVOID out);

// ---- DC state --------------------------------------------------------------------------------
// Sets the mix mode; answers the previous one, 0 on failure.
int SetROP2(HDC hdc, int rop2);
// The mix mode, 0 on failure.
int GetROP2(HDC hdc);
// Sets ALTERNATE or WINDING; answers the previous mode, 0 on failure.
int SetPolyFillMode(HDC hdc, int mode);
// The polygon fill mode, 0 on failure.
int GetPolyFillMode(HDC hdc);
// Sets TRANSPARENT or OPAQUE; answers the previous mode, 0 on failure.
int SetBkMode(HDC hdc, int mode);
// The background mode, 0 on failure.
int GetBkMode(HDC hdc);
// Sets the background colour; answers the previous one, CLR_INVALID on failure.
COLORREF SetBkColor(HDC hdc, COLORREF colour);
// The background colour, CLR_INVALID on failure.
COLORREF GetBkColor(HDC hdc);
// Sets the text colour; answers the previous one, CLR_INVALID on failure.
COLORREF SetTextColor(HDC hdc, COLORREF colour);
// The text colour, CLR_INVALID on failure.
COLORREF GetTextColor(HDC hdc);
// Stores a map mode (coordinates stay device pixels); answers the previous one, 0 on failure.
int SetMapMode(HDC hdc, int mode);
// The stored map mode, 0 on failure.
int GetMapMode(HDC hdc);
// Sets the brush origin (patterns are aligned to it); the old one goes to old when given.
BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old);
// Moves the current position; the old one goes to old when given.
BOOL MoveToEx(HDC hdc, int x, int y, POINT* old);
// The current position.
BOOL GetCurrentPositionEx(HDC hdc, POINT* out);

// ---- pens and brushes ------------------------------------------------------------------------
// A pen: width 0 or 1 is cosmetic (styles apply), wider is solid with round caps and joins.
HPEN CreatePen(int style, int width, COLORREF colour);
// A cosmetic or geometric pen with caps, joins and PS_USERSTYLE dashes; the brush must be solid.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);
// A solid brush.
HBRUSH CreateSolidBrush(COLORREF colour);
// A hatch brush of an HS_ style in a colour.
HBRUSH CreateHatchBrush(int hatch, COLORREF colour);
// A pattern brush of a copy of a bitmap (1-bpp: 0 takes the text colour, 1 the background).
HBRUSH CreatePatternBrush(HBITMAP bitmap);

// ---- bitmaps and pixels ----------------------------------------------------------------------
// A 32-bit colour bitmap, black; a 1x1 monochrome bitmap for a zero size.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// A bitmap of 1, 24 or 32 bits per pixel (24 is kept as 32); bits (optional) holds rows padded
// to 2 bytes, top row first: an 8 x 8 one-bit bitmap reads 16 bytes (8 WORDs, low byte first).
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// Copies DIB rows to the DC (SRCCOPY, clipped); answers the scan lines set, 0 on failure.
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
                      UINT colourUse);
// Copies bitmap rows out as a DIB of 1 (black and white table), 24 or 32 bits per pixel, rows
// 4-byte aligned, bottom-up unless biHeight is negative; with bits NULL only fills in the header.
// Answers the scan lines copied, 0 on failure.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT startScan, UINT scanLines, void* bits, BITMAPINFO* info, UINT colourUse);
// Combines source, pattern (the destination's brush) and destination by a ternary code.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
// Combines the destination's brush and the destination by a ternary code.
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
// The colour of a pixel; CLR_INVALID outside the surface or the clip region.
COLORREF GetPixel(HDC hdc, int x, int y);
// Sets a pixel (ignores the mix mode); answers the colour set, CLR_INVALID when outside.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour);

// ---- primitives ------------------------------------------------------------------------------
// A line from the current position to (x, y), which becomes the current position; (x, y) itself
// is left out, and a styled pen's phase runs on from the previous LineTo (MoveToEx restarts it).
BOOL LineTo(HDC hdc, int x, int y);
// Connected lines through the points, the last point left out, each pixel mixed once; the
// current position is not used.
BOOL Polyline(HDC hdc, const POINT* points, int count);
// Several polylines in one call.
BOOL PolyPolyline(HDC hdc, const POINT* points, const DWORD* counts, DWORD polylines);
// A polygon filled by the fill mode and outlined (closed automatically); the fill leaves out the
// outline's pixels, so every pixel is mixed once.
BOOL Polygon(HDC hdc, const POINT* points, int count);
// A rectangle: the fill is [l, r-1) x [t, b-1), a pen's border runs on l..r-1, t..b-1.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
// An ellipse: the fill is CreateEllipticRgn(l, t, r-1, b-1), a pen's outline spans l..r-1, t..b-1.
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
// An elliptical arc, counter-clockwise from the start radial to the end radial.
BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
// An arc closed through the centre and filled.
BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
// Fills [left, right) x [top, bottom) with a brush (PATCOPY, the mix mode is not used).
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
// Fills a region with a brush under the mix mode.
BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush);
// Fills a region with the selected brush under the mix mode.
BOOL PaintRgn(HDC hdc, HRGN region);
// Lines by point kinds (PT_MOVETO, PT_LINETO, PT_CLOSEFIGURE); FALSE, nothing drawn, for Beziers.
BOOL PolyDraw(HDC hdc, const POINT* points, const BYTE* types, int count);

// ---- regions ---------------------------------------------------------------------------------
// The rectangle [left, right) x [top, bottom).
HRGN CreateRectRgn(int left, int top, int right, int bottom);
// Exactly the pixels a Polygon fill of the points covers under the fill mode.
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
// Exactly the pixels a PolyPolygon fill covers under the fill mode.
HRGN CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygons, int fillMode);
// The pixels whose centres lie inside the ellipse inscribed in [left, right) x [top, bottom).
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
// dest = a op b (RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF; RGN_COPY copies a); answers the complexity.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
// Moves a region; answers its complexity.
int OffsetRgn(HRGN region, int dx, int dy);
// Whether pixel (x, y) is in the region.
BOOL PtInRegion(HRGN region, int x, int y);
// Whether any pixel of [left, right) x [top, bottom) is in the region.
BOOL RectInRegion(HRGN region, const RECT* rect);
// The bounding box; answers the complexity (NULLREGION with an empty box).
int GetRgnBox(HRGN region, RECT* box);
// Whether two regions hold the same pixels.
BOOL EqualRgn(HRGN a, HRGN b);
// Clips the DC to a copy of the region (NULL removes the clip); answers the complexity.
int SelectClipRgn(HDC hdc, HRGN region);
// Combines the clip with the region (RGN_COPY with NULL removes it); answers the complexity.
int ExtSelectClipRgn(HDC hdc, HRGN region, int mode);
// Intersects the clip with [left, right) x [top, bottom); answers the complexity.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
// The box of the drawable area (surface and clip); answers the complexity.
int GetClipBox(HDC hdc, RECT* box);

// ---- palettes --------------------------------------------------------------------------------
// A logical palette of palNumEntries entries (1 to 1024).
HPALETTE CreatePalette(const LOGPALETTE* palette);
// Selects a palette into the DC; answers the previous one (the default palette at first).
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground);
// Maps the selected palette; answers the entries mapped, GDI_ERROR on failure.
UINT RealizePalette(HDC hdc);
// Resets a palette's mapping or a brush's origin; TRUE for a valid palette or brush.
BOOL UnrealizeObject(HGDIOBJ obj);
// Changes the entry count; new entries are black.
BOOL ResizePalette(HPALETTE palette, UINT entries);
// The index of the entry nearest the colour (first minimum of the squared distance).
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour);
// Copies entries out; with entries NULL answers the entry count.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
// Replaces entries; answers how many were set.
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);

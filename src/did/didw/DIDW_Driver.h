// The drawing layer's GDI driver: it fills the driver slots of a DidDevice and draws through the
// platform raster core into a window, a memory bitmap, the off-screen bitmap or a pixmap. This
// header holds the driver record, the pixmap record, the shared palette and every operation.
// Answers follow the drawing layer: 1 success, 0 failure.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "did/draw/DID_Device.h"
#include "did/draw/DID_Records.h"
#include "did/draw/DID_Transform.h"
#include "platform/gdi/GDI_Gdi.h"

struct FontRecord;

// Scratch capacity the driver starts with (it grows with the primitive).
constexpr int DIDW_SCRATCH_POINTS = 2048;
// Entries of the shared logical palette.
constexpr int DIDW_PALETTE_CAPACITY = 16;
// Palette indexes below this are never released.
constexpr int DIDW_PERMANENT_COLORS = 8;
// Hatch styles of the hatch table (index 1 to 7).
constexpr int DIDW_HATCH_COUNT = 7;
// Words of a tile's cell-data record.
constexpr int DIDW_CELL_DATA_WORDS = 23;

// One colour entry of the shared palette's pool.
struct DidwColorEntry {
    DidwColorEntry* next;  // next entry in use, or next free entry
    int32_t useCount;      // devices' uses of the entry
    int32_t paletteIndex;  // position in the logical palette
    COLORREF color;        // plain RGB of the entry
    int32_t releasable;    // 1: goes back to the free list at its last release
};

// One colour of a device's colour map as the device draws it.
struct DidwDeviceColor {
    int32_t useCount;       // 1 while the device holds it
    DidwColorEntry* entry;  // the palette entry, null under direct colour
    COLORREF color;         // the colour the index is drawn with
};

// One hatch of the hatch table.
struct DidwHatch {
    int32_t style;   // HS_ style, or 7 for the driver's own checkerboard
    HBITMAP bitmap;  // 8 x 8 monochrome bitmap of the hatch
};

// The driver's state of one device.
struct DidwDriverRecord {
    int32_t imageDepthLimit;      // 8: deeper images are converted before drawing
    HDC currentDC;                // where every drawing operation goes
    HDC memoryDC;                 // DIDW_CreateMemoryDC's DC
    HWND secondWindow;            // window given to DIDW_SetWindow
    HBITMAP offscreenBitmap;      // bitmap of the off-screen drawing
    HDC secondWindowDC;           // DC of the second window
    HDC offscreenDC;              // memory DC of the off-screen drawing
    int32_t offscreenWidth;       // 0 when there is no off-screen bitmap
    int32_t offscreenHeight;
    int32_t penSet;               // the pen in the DC strokes
    int32_t brushSet;             // the brush in the DC fills
    COLORREF background;          // colour of erasing, clearing and new pixmaps
    COLORREF currentColor;        // colour of the last pen or brush made
    ColorMap* colorMap;           // the device colour map, made on first use
    int32_t colorMapLoaded;       // 1 once the palette's colours are in the colour map
    std::vector<DidwDeviceColor> deviceColors;  // one per colour-map index, in order
    DidwHatch hatches[DIDW_HATCH_COUNT];        // the hatch table
    int32_t paletteSize;          // 2 on a two-colour device, else 256
    DWORD endCaps[10];            // entry 0 is the one used
    DWORD joins[10];              // entry 0 is the one used
    HDC baseDC;                   // DC given at open or attached later
    std::vector<POINT> scratch;   // device points of one driver call
    std::vector<BYTE> kinds;      // PolyDraw kinds of the scratch points
    HWND window;                  // window given at open
    HDC secondDC;                 // DC of target kind 5, released at close
    bool directColor;             // the device has no hardware palette: colours are plain RGB
};

// The DC block of a pixmap.
struct DidwPixmapBlock {
    HDC memoryDC;    // the pixmap's DC
    HBITMAP bitmap;  // its bitmap
};

// A pixmap of the driver: fill patterns, drawing targets and animation frames.
struct DidPixmap {
    HDC memoryDC;            // the pixmap's DC
    float x, y;              // device position (rounded first x and second y at creation)
    float width, height;     // size in pixels
    DidwPixmapBlock* block;  // GDI objects; a pixmap without a block draws nothing
};

// ---- opening, record and palette ----
// Opens the driver on a device drawing into dc (window may be null for a memory surface).
int DIDW_Open(DidDevice* device, HWND window, HDC dc, COLORREF background, int ignored, int maxColors);
// Slot 12: releases everything the driver holds for the device and frees its record.
int DIDW_Close(DidDevice* device);
// Slot 17: the shared palette handle, made on demand.
int DIDW_GetPalette(DidDevice* device, void** paletteOut);
// Slot 18: selects and realizes the palette in the current DC.
int DIDW_RealizePalette(DidDevice* device);
// Slot 37: unrealizes and deletes the palette handle (it is made again on demand).
int DIDW_DeletePalette(DidDevice* device);
// Slot 40: makes and loads the device colour map and stores it in the device.
int DIDW_DeviceColorMap(DidDevice* device);
// Slot 43: the device's current matrix.
int DIDW_GetTransform(DidDevice* device, DidMatrix* matrixOut);
// The COLORREF of a colour (palette-relative while a palette handle exists); also the current colour.
int DIDW_ColorRef(DidDevice* device, const ColorEntry* colour, COLORREF* out);
// The driver record of a device, or null.
DidwDriverRecord* DIDW_Record(const DidDevice* device);
// The driver record, or null with error 4006 (no driver record) set for the caller to answer.
DidwDriverRecord* DIDW_NeedRecord(const DidDevice* device);
// The driver's rounding: nearest integer, halves toward zero. Inline: every point of every
// primitive goes through it twice.
inline int DIDW_Round(double x)
{
    if (!std::isfinite(x)) return 0;
    // Far outside any surface; keeps the conversion defined.
    if (x > 1e9) return 1000000000;
    if (x < -1e9) return -1000000000;
    const double t = std::trunc(x);
    if (x >= 0) return static_cast<int>(t + 1 < x + 0.5 ? t + 1 : t);
    return static_cast<int>(t - 1 > x - 0.5 ? t - 1 : t);
}
// A world point through the matrix and the driver's rounding.
inline POINT DIDW_ToDevice(const DidMatrix& m, double x, double y)
{
    return POINT{DIDW_Round(double(m.a) * x + double(m.c) * y + m.e), DIDW_Round(double(m.b) * x + double(m.d) * y + m.f)};
}
// A world point through the device's current matrix and the driver's rounding.
inline POINT DIDW_ToDevice(const DidDevice* device, double x, double y)
{
    return DIDW_ToDevice(DID_CurrentMatrix(device), x, y);
}

// Palette internals.
DidwColorEntry* DIDW_AllocColor(DidDevice* device, COLORREF rgb);          // entry for a colour, or null
void DIDW_ReleaseColor(DidwColorEntry* entry);                            // drops one use
int DIDW_InitPalette(DidwDriverRecord* record);                            // entry pool at first open
int DIDW_SetupPaletteArrays(DidDevice* device);                            // block, pool and arrays
int DIDW_BuildPalette(DidDevice* device);                                  // palette of a device's colour map
void DIDW_FreePalette();                                                   // frees the shared state
int DIDW_GetColorCube(DidDevice* device, ColorMap** out);                  // the device colour map made
int DIDW_PaletteIndexOfRGB(COLORREF rgb, int* indexOut);                   // exact match: 0, else 9006
COLORREF DIDW_PaletteRGB(int paletteIndex);                                // one entry of the handle, 0 without
void DIDW_CountDevice();                                                   // one more open device
void DIDW_UncountDevice();                                                 // one fewer; frees with the last
int DIDW_CreateColorMap(DidDevice* device);                                // the colour map of the device
int DIDW_LoadColorMap(DidDevice* device);                                  // palette colours into it
void DIDW_ReleaseColorMap(DidDevice* device);                              // drops one load at close
#ifdef KARVELIN_TEST_SEAMS
int DIDW_OpenDeviceCount();                                                // open devices
int DIDW_PaletteEntryCount();                                              // entries of the palette block
HPALETTE DIDW_PaletteHandle();                                             // the handle or null
int DIDW_ColorUseCount(int paletteIndex);                                  // uses of an entry
#endif

// ---- pens, fills, hatches, targets and clipping ----
int DIDW_SetPenRGB(DidDevice* device, const ColorEntry* colour, int zero);   // slot 32
int DIDW_SetPenColor(DidDevice* device, const ColorEntry* colour);           // slot 33
int DIDW_OverrideColor(DidDevice* device, const ColorEntry* colour, COLORREF* out);  // target and override rules
int DIDW_SetDrawingMode(HDC dc, int mode);                                   // mode 0 to 15 to SetROP2
int DIDW_SetFillAttributes(DidDevice* device, const LineAttributes* line, const FillAttributes* fill,
                           int drawingMode, DidPixmap* pattern);             // slot 34
int DIDW_SetBackground(DidDevice* device, int red, int green, int blue, int flag);  // slot 26
int DIDW_AttachDC(DidDevice* device, void* dc, int mode);                    // slot 29
int DIDW_SelectTarget(DidDevice* device, void* pixmap, int kind);            // slot 30
int DIDW_ClipRect(DidDevice* device, float x1, float y1, float x2, float y2);  // slot 27
int DIDW_ClipRects(DidDevice* device, const DidRect* rects, int count);        // slot 28
int DIDW_CreateHatchBitmaps(DidwDriverRecord* record, int count);            // the hatch table
int DIDW_DeletePenBrush(int ignored, HPEN pen, HBRUSH brush);                // deletes what is given
void DIDW_PaintRect(HDC dc, int left, int top, int right, int bottom, COLORREF colour);  // solid, null pen, DC kept
// Puts the stock null pen and brush into a DC and deletes what it held.
void DIDW_ClearDCObjects(HDC dc);

// ---- images, off-screen bitmaps and pixmaps ----
int DIDW_DrawImage(DidDevice* device, RasterImage* image, void* options, int srcX, int srcY, int width,
                   int height, int destX, int destY);                        // slot 41
int DIDW_ReadPixels(DidDevice* device, const DidRect* worldRect, int word, RasterImage** imageOut);  // slot 42
int DIDW_BeginOffscreen(DidDevice* device, DidPair corner1, DidPair corner2, float resolution, float width,
                        float height);                                       // slot 10
int DIDW_EndOffscreen(DidDevice* device);                                    // slot 9
int DIDW_ReleaseDCs(DidDevice* device);                                      // slot 13
int DIDW_CopyOffscreen(DidDevice* source, DidDevice* target, DidPair point, float width, float height);  // slot 38
int DIDW_SetWindow(DidDevice* device, void* window, void* dc, int makeCurrent);  // slot 31
int DIDW_CreatePixmap(DidDevice* device, float x1, float y1, float x2, float y2, DidPixmap** out);  // slot 0
int DIDW_FreePixmap(DidDevice* device, DidPixmap* pixmap);                   // slot 11
int DIDW_CompositePixmaps(DidDevice* device, DidPixmap* background, DidPixmap* object, DidPixmap* objectMask,
                          DidPixmap* second, DidPixmap* secondMask, int word, float dx, float dy);  // slot 1
int DIDW_CreateMemoryDC(DidDevice* device);                                  // slot 35
int DIDW_ReleaseObjects(DidDevice* device);                                  // slot 8
int DIDW_Erase(DidDevice* device);                                           // slot 7
int DIDW_Flush(DidDevice* device);                                           // slot 15
int DIDW_CanDrawImageClass(DidDevice* device, int imageClass);               // slot 23
// Rows of height x rowBytes copied with zero padding to 4-byte rows; empty when memory fails.
std::vector<uint8_t> DIDW_PadRows(const uint8_t* data, uint32_t stride, uint32_t rowBytes, uint32_t height);

// ---- polygons, markers, lines, arcs and cells ----
int DIDW_FillPolygon(DidDevice* device, const DidPoint* points, int count, int kind, int interiorStyle,
                     int edgeVisible, int flag);                             // slot 21
int DIDW_DrawPolygonSet(DidDevice* device, const PolylineData* polyline, int flag);  // slot 20
int DIDW_DrawMarkers(DidDevice* device, const PolymarkerData* markers, float sizeFactor, int flag);  // slot 22
int DIDW_DrawArc(DidDevice* device, const ArcData* arc, int flag);           // slot 2
int DIDW_DrawStrokeText(DidDevice* device, const TextData* text, void* font, const DidMatrix* textMatrix,
                        DidPair origin, int flag);                           // slot 36
int DIDW_FillCells(DidDevice* device, RasterImage* image, float originX, float originY, const float* columnX,
                   const float* columnY, const float* rowX, const float* rowY, int red, int green, int blue,
                   int twoColour);                                           // slot 19
int DIDW_ClearRect(DidDevice* device, DidPair corner1, DidPair corner2);     // slot 14
int DIDW_DrawExtentBox(DidDevice* device, const DidRect* extent);            // slot 3
int DIDW_DrawPointMarks(DidDevice* device, const float* points, int count);  // slot 4
int DIDW_FreeCellData(DidDevice* device, void* cellData);                    // slot 5 (device may be null)
int DIDW_CopyCellData(DidDevice* device, void* cellData, void** copyOut);    // slot 6
int DIDW_PolyDraw(DidwDriverRecord* record, int count);                      // scratch points by kinds
int DIDW_ArcStep(double diameter);                                           // angle step in degrees
// Makes room for count scratch points; false (4019) when memory fails.
bool DIDW_ReserveScratch(DidwDriverRecord* record, size_t count);

// ---- tile arrays ----
int DIDW_DrawTileArray(DidDevice* device, RasterImage* image, float x1, float y1, float x2, float y2,
                       void** cellData, RasterImage** imageFields, ColorEntry* foreground, int word1, int word2,
                       int word3);                                           // slot 24
int DIDW_ConvertTile(DidDevice* device, DidwDriverRecord* record, RasterImage* image, ColorEntry* foreground,
                     void** cellData, RasterImage** imageFields);
int DIDW_ConvertImageForDevice(DidDevice* device, RasterImage** out, RasterImage* image);

// The cell data a tile keeps between drawings: 23 words, all zero when made.
struct DidwCellData {
    int32_t zero0[11];     // words 0 to 10
    float corners[4];      // words 11 to 14: device corners x1, y1, x2, y2 of the scaled image
    int32_t zero1[4];      // words 15 to 18
    int32_t visible[4];    // words 19 to 22: visible rectangle x1, y1, x2, y2 at that time
};
static_assert(sizeof(DidwCellData) == DIDW_CELL_DATA_WORDS * 4, "the cell data holds 23 words");

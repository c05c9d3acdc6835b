// Pixel surfaces of the raster core: what windows, bitmaps and the screen draw into, how the
// window module hands a window's surface to GetDC, and PNG output and input.
//
// A surface holds 32-bit XRGB pixels (0x00RRGGBB), rows top-down with no padding. A monochrome
// surface (1-bpp bitmaps) holds only 0x000000 and 0xFFFFFF.
#pragma once

#include "platform/gdi/GDI_Gdi.h"

#include <vector>

// The kind of device a surface belongs to: what GetDeviceCaps reports for DCs on it and how
// palette-relative colours resolve.
enum GDI_DeviceKind {
    GDI_DEVICE_TRUECOLOUR = 0,  // 32 bits per pixel, no RC_PALETTE, NUMCOLORS -1 (the default)
    GDI_DEVICE_PALETTE = 1,     // 256-entry palette device: RC_PALETTE, PALETTERGB goes to the nearest entry
    GDI_DEVICE_MONO = 2,        // two-colour device: NUMCOLORS 2, BITSPIXEL 1, pixels black or white
};

// A pixel surface.
struct GDI_Surface {
    int32_t width = 0;                    // pixels across
    int32_t height = 0;                   // pixels down
    int32_t bitsPixel = 32;               // 32, or 1 for a monochrome bitmap
    GDI_DeviceKind kind = GDI_DEVICE_TRUECOLOUR;  // device kind for DCs on this surface
    std::vector<uint32_t> pixels;         // width x height XRGB values, top row first
};

// Largest number of pixels one surface may hold (bigger requests fail).
constexpr int64_t GDI_MAX_SURFACE_PIXELS = int64_t(1) << 26;

// Sizes a surface and fills it with one XRGB value; 0 on success, 1 for a bad or too large size.
// A GDI_DEVICE_MONO surface gets bitsPixel 1.
int GDI_InitSurface(GDI_Surface& surface, int width, int height, GDI_DeviceKind kind, uint32_t xrgb);
// Changes a surface's size keeping the top-left pixels (new pixels take xrgb); 0 ok, 1 failure.
int GDI_ResizeSurface(GDI_Surface& surface, int width, int height, uint32_t xrgb);
// The COLORREF of a surface pixel, CLR_INVALID outside.
COLORREF GDI_SurfacePixel(const GDI_Surface& surface, int x, int y);

// A DC that draws on a caller's surface (tests, presenters); the surface must outlive the DC.
// Deleted with DeleteDC.
HDC GDI_CreateSurfaceDC(GDI_Surface* surface);
// The function through which GetDC(hwnd) finds a window's client surface (NULL: no window).
typedef GDI_Surface* (*GDI_WindowSurfaceFn)(HWND hwnd);
// Installs the window module's surface look-up (NULL removes it); a window DC asks it on every
// call, so a destroyed window's DC draws nothing.
void GDI_SetWindowSurfaceHook(GDI_WindowSurfaceFn hook);
// The function GdiFlush calls to show what was drawn (the user module installs its presenter's
// showing; NULL removes it).
typedef void (*GDI_FlushFn)();
void GDI_SetFlushHook(GDI_FlushFn hook);
// The screen surface (GetDC(NULL)); 1024 x 768 true colour until GDI_SetScreen changes it.
GDI_Surface* GDI_GetScreenSurface();
// Re-makes the screen surface; 0 ok, 1 for a bad size.
int GDI_SetScreen(int width, int height, GDI_DeviceKind kind);
// The surface a DC draws on (a window's, a selected bitmap's ...), NULL for a bad DC.
GDI_Surface* GDI_GetDCSurface(HDC hdc);

// Gives row y (0 = top) of a picture being written: its XRGB pixels, or NULL to stop the writing
// with a failure. The row needs to stay valid only until the next call.
typedef const uint32_t* (*GDI_PngRowFn)(void* context, int y);
// Writes a picture of width x height pixels, asked for row by row, as an 8-bit RGB PNG file; 0 ok,
// 1 failure.
int GDI_WritePngRows(int width, int height, GDI_PngRowFn rows, void* context, const char* path);
// Writes a surface as an 8-bit RGB PNG file; 0 ok, 1 failure.
int GDI_WritePng(const GDI_Surface& surface, const char* path);
// Reads a PNG file (any colour type) into a true-colour surface; 0 ok, 1 failure.
int GDI_ReadPng(const char* path, GDI_Surface& out);
// Writes the surface of a DC as PNG; 0 ok, 1 failure.
int GDI_WriteDCPng(HDC hdc, const char* path);

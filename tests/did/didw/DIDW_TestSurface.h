// A drawing device opened by the GDI driver on a memory surface, for pixel tests: world
// coordinates are the surface's pixels (identity matrix, y down) and one clip covers it all.
#pragma once

#include <gtest/gtest.h>

#include "did/didw/DIDW_Driver.h"
#include "did/draw/DID_Records.h"
#include "platform/gdi/GDI_Surface.h"

class DidwSurface {
public:
    explicit DidwSurface(int width = 120, int height = 80, GDI_DeviceKind kind = GDI_DEVICE_TRUECOLOUR,
                         COLORREF background = RGB(255, 255, 255))
    {
        DID_InitTables(nullptr, nullptr);
        GDI_InitSurface(surface, width, height, kind, 0xFFFFFF);
        dc = GDI_CreateSurfaceDC(&surface);
        DID_CreateDevice(&device);
        opened = DIDW_Open(device, nullptr, dc, background, 0, 0);
        device->currentMatrix = DID_MATRIX_WINDOW;
        device->windowMatrix = DidMatrix{};
        device->offscreenBaseMatrix = DidMatrix{};
        device->activeClips = DID_CLIPS_WINDOW_WORLD;
        device->activeClipCount = 1;
        device->windowWorldClips[0] = DidRect{0, 0, float(width), float(height)};
    }
    ~DidwSurface()
    {
        DID_DestroyDevice(device);
        DeleteDC(dc);
    }
    DidwSurface(const DidwSurface&) = delete;
    DidwSurface& operator=(const DidwSurface&) = delete;

    // The driver record.
    DidwDriverRecord* record() const { return DIDW_Record(device); }
    // The colour of a pixel as 0x00BBGGRR.
    COLORREF at(int x, int y) const { return GDI_SurfacePixel(surface, x, y); }
    // Pixels of a colour in [x0, x1) x [y0, y1).
    int count(COLORREF colour, int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += at(x, y) == colour;
        return n;
    }
    // Pixels of a colour on the whole surface.
    int count(COLORREF colour) const { return count(colour, 0, 0, surface.width, surface.height); }

    GDI_Surface surface;
    HDC dc = nullptr;
    DidDevice* device = nullptr;
    int opened = 0;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A line bundle of a type, width (absolute pixels) and colour.
inline LineAttributes DidwLine(int type, float width, ColorEntry* colour)
{
    LineAttributes line{};
    line.lineType = type;
    line.lineWidth = width;
    line.widthMode = 1;
    line.lineColor = colour;
    return line;
}

// A fill bundle of an interior style, colour and edge visibility.
inline FillAttributes DidwFill(int style, ColorEntry* colour, int edgeVisible, int hatch = 0)
{
    FillAttributes fill{};
    fill.interiorStyle = style;
    fill.fillColor = colour;
    fill.edgeVisible = edgeVisible;
    fill.hatchIndex = hatch;
    return fill;
}

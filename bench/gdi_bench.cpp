// Speed of the raster core's span paths: polygon fill (a star, and a polygon of up to a million
// random points), wide polyline, one-pixel polyline, pattern
// fill, 1-bpp DIB blit.
#include "platform/gdi/GDI_Surface.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kSide = 2000;

// A 2000 x 2000 surface with a DC, made once per benchmark.
struct Canvas {
    GDI_Surface surface;
    HDC dc;
    Canvas() {
        GDI_InitSurface(surface, kSide, kSide, GDI_DEVICE_TRUECOLOUR, 0xFFFFFF);
        dc = GDI_CreateSurfaceDC(&surface);
    }
    ~Canvas() { DeleteDC(dc); }
};

// A star of n points over the whole surface, self-crossing.
std::vector<POINT> Star(int points) {
    std::vector<POINT> pts;
    for (int i = 0; i < points; ++i) {
        const double a = 2 * M_PI * (i * (points / 2 - 1)) / points;
        pts.push_back(POINT{LONG(kSide / 2 + 990 * std::cos(a)), LONG(kSide / 2 + 990 * std::sin(a))});
    }
    return pts;
}

void BM_FullSurfaceFill(benchmark::State& state) {
    Canvas c;
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    const RECT all{0, 0, kSide, kSide};
    for (auto _ : state) FillRect(c.dc, &all, brush);
    DeleteObject(brush);
}
BENCHMARK(BM_FullSurfaceFill)->Unit(benchmark::kMillisecond);

void BM_PolygonFill(benchmark::State& state) {
    Canvas c;
    const std::vector<POINT> star = Star(int(state.range(0)));
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    SelectObject(c.dc, GetStockObject(GRAY_BRUSH));
    SetPolyFillMode(c.dc, WINDING);
    for (auto _ : state) Polygon(c.dc, star.data(), int(star.size()));
}
BENCHMARK(BM_PolygonFill)->Arg(5)->Arg(101)->Unit(benchmark::kMillisecond);

// A polygon of n random points over a 600 x 600 surface: each row crosses about n / 3 edges.
void BM_RandomPolygonFill(benchmark::State& state) {
    GDI_Surface surface;
    GDI_InitSurface(surface, 600, 600, GDI_DEVICE_TRUECOLOUR, 0xFFFFFF);
    HDC dc = GDI_CreateSurfaceDC(&surface);
    std::vector<POINT> points(size_t(state.range(0)));
    uint32_t seed = 7;
    for (POINT& p : points) {
        seed = seed * 1103515245u + 12345u;
        p.x = LONG((seed >> 8) % 600);
        seed = seed * 1103515245u + 12345u;
        p.y = LONG((seed >> 8) % 600);
    }
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(GRAY_BRUSH));
    for (auto _ : state) Polygon(dc, points.data(), int(points.size()));
    DeleteDC(dc);
}
BENCHMARK(BM_RandomPolygonFill)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_WidePolyline(benchmark::State& state) {
    Canvas c;
    std::vector<POINT> zigzag;
    for (int i = 0; i < 200; ++i) zigzag.push_back(POINT{10 + i * 10, (i % 2) ? 1900 : 100});
    HPEN pen = CreatePen(PS_SOLID, int(state.range(0)), RGB(0, 0, 0));
    SelectObject(c.dc, pen);
    for (auto _ : state) Polyline(c.dc, zigzag.data(), int(zigzag.size()));
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}
BENCHMARK(BM_WidePolyline)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond);

// 20,000 random points over the surface.
std::vector<POINT> RandomPoints() {
    uint32_t v = 99;
    std::vector<POINT> points(20000);
    for (POINT& p : points) {
        v = v * 1103515245u + 12345u;
        p = POINT{LONG((v >> 4) % kSide), LONG((v >> 16) % kSide)};
    }
    return points;
}

// One-pixel polyline of the random points, with the copy pen (painted as it is walked) and with a
// mixing pen (each pixel mixed once).
void BM_CosmeticPolyline(benchmark::State& state) {
    Canvas c;
    const std::vector<POINT> points = RandomPoints();
    SetROP2(c.dc, int(state.range(0)));
    for (auto _ : state) Polyline(c.dc, points.data(), int(points.size()));
}
BENCHMARK(BM_CosmeticPolyline)->Arg(R2_COPYPEN)->Arg(R2_XORPEN)->Unit(benchmark::kMillisecond);

// The floor for the copy pen: a plain Bresenham loop over the same points, storing each pixel of
// each segment but its last straight into the same surface, with no clipping (every point is on
// the surface).
void BM_PlainBresenhamReference(benchmark::State& state) {
    Canvas c;
    const std::vector<POINT> points = RandomPoints();
    uint32_t* pixels = c.surface.pixels.data();
    const int64_t stride = c.surface.width;
    for (auto _ : state) {
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            int64_t x = points[i].x, y = points[i].y;
            const int64_t dx = std::abs(points[i + 1].x - x), dy = std::abs(points[i + 1].y - y);
            const int64_t sx = points[i + 1].x < x ? -1 : 1, sy = points[i + 1].y < y ? -1 : 1;
            const bool xMajor = dx >= dy;
            const int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
            const int64_t majorStep = xMajor ? sx : sy * stride, minorStep = xMajor ? sy * stride : sx;
            uint32_t* p = pixels + y * stride + x;
            int64_t err = major;
            for (int64_t k = 0; k < major; ++k) {
                *p = 0;
                p += majorStep;
                err += 2 * minor;
                if (err >= 2 * major) {
                    err -= 2 * major;
                    p += minorStep;
                }
            }
        }
        benchmark::DoNotOptimize(pixels);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainBresenhamReference)->Unit(benchmark::kMillisecond);

void BM_PatternFill(benchmark::State& state) {
    Canvas c;
    const WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = state.range(0) ? CreatePatternBrush(bits) : CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 255));
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    SelectObject(c.dc, brush);
    SetBkMode(c.dc, TRANSPARENT);
    for (auto _ : state) Rectangle(c.dc, 0, 0, kSide + 1, kSide + 1);
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
    DeleteObject(bits);
}
BENCHMARK(BM_PatternFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MonoDibBlit(benchmark::State& state) {
    Canvas c;
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } dib{{40, kSide, -kSide, 1, 1, BI_RGB, 0, 0, 0, 2, 0}, {{0, 0, 0, 0}, {255, 255, 255, 0}}};
    const size_t stride = ((kSide + 31) / 32) * 4;
    std::vector<BYTE> bits(stride * kSide);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = BYTE(i * 37);
    for (auto _ : state)
        SetDIBitsToDevice(c.dc, 0, 0, kSide, kSide, 0, 0, 0, kSide, bits.data(), reinterpret_cast<BITMAPINFO*>(&dib),
                          DIB_RGB_COLORS);
}
BENCHMARK(BM_MonoDibBlit)->Unit(benchmark::kMillisecond);

}  // namespace

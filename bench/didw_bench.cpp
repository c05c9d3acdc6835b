// Speed of the drawing layer through the GDI driver: 10,000 mixed primitives (thin, wide and
// dashed polylines, solid and hatched polygons, arcs, pies and markers) into a 2000 x 1500
// memory surface, attribute selection included.
#include "did/didw/DIDW_Driver.h"
#include "did/draw/DID_Draw.h"
#include "platform/gdi/GDI_Surface.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Places random points once, outside the timing, then draws the same list of primitives in every
// pass. The index i alone selects shape, colour and style through remainders, so runs are
// repeatable. Filling in the attribute structures is part of the measured time. Device, DC and
// surface depend on each other and are released in the reverse order of their creation.
constexpr int kWidth = 2000, kHeight = 1500, kPrimitives = 10000;

// A small deterministic generator for positions and sizes.
struct Lcg {
    uint32_t state = 12345;
    float next(float range)
    {
        // Unsigned wrap-around is the modulus. The shift drops the weak low bits and leaves 24,
        // which a float holds exactly, so the fraction stays below 1.
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24) * range;
    }
};

// Primitives point into these arrays, so the scene must outlive the drawing and the vectors must
// not grow during it.
struct Scene {
    ColorEntry colours[4] = {{nullptr, 200, 30, 30}, {nullptr, 30, 160, 40}, {nullptr, 20, 40, 200}, {nullptr, 0, 0, 0}};
    std::vector<DidPoint> points;  // five points per primitive
    std::vector<DidPoint> markerPoints;
};

void BM_MixedPrimitives(benchmark::State& state)
{
    DID_InitTables(nullptr, nullptr);
    GDI_Surface surface;
    GDI_InitSurface(surface, kWidth, kHeight, GDI_DEVICE_TRUECOLOUR, 0xFFFFFF);
    const HDC dc = GDI_CreateSurfaceDC(&surface);
    DidDevice* device = nullptr;
    DID_CreateDevice(&device);
    DIDW_Open(device, nullptr, dc, RGB(255, 255, 255), 0, 0);
    device->windowMatrix = DidMatrix{};
    device->activeClipCount = 1;
    device->windowWorldClips[0] = DidRect{0, 0, float(kWidth), float(kHeight)};

    Scene scene;
    Lcg random;
    scene.points.resize(size_t(kPrimitives) * 5);
    for (int i = 0; i < kPrimitives; ++i) {
        // The start is below 1890 by 1390 and the offsets below 100, so every point lies on the
        // surface; only radii, line widths and marker sizes can reach past its edge.
        const float x = random.next(kWidth - 120) + 10, y = random.next(kHeight - 120) + 10;
        for (int k = 0; k < 5; ++k)
            scene.points[size_t(i) * 5 + size_t(k)] = DidPoint{x + random.next(100), y + random.next(100), 0};
    }
    const DidRect everywhere{0, 0, float(kWidth), float(kHeight)};

    for (auto _ : state) {
        for (int i = 0; i < kPrimitives; ++i) {
            ColorEntry* colour = &scene.colours[i % 4];
            DidPoint* p = &scene.points[size_t(i) * 5];
            // 10,000 primitives give 5,001 polylines, 3,333 arcs and 1,666 marker sets.
            switch (i % 6) {
            case 0:
            case 1:
            case 2: {
                PolylineData line{};
                line.kind = i % 6 == 2 ? 2 : 0;
                line.count = 5;
                line.points = p;
                line.extent = everywhere;
                line.line.lineType = i % 12 < 6 ? 1 : 2;
                // Steps of 5 and 6 share no factor, so the wide lines fall on all three polyline
                // cases.
                line.line.lineWidth = float(i % 5 == 0 ? 6 : 1);
                line.line.widthMode = 1;
                line.line.lineColor = colour;
                // For i = 2, 8, 14, 20 the remainder i % 4 is 2, 0, 2, 0, so the two filled styles
                // alternate, each tied to one colour.
                line.fill.interiorStyle = i % 6 == 2 ? (i % 4 == 0 ? 4 : 2) : 5;
                line.fill.hatchIndex = 1 + i % 7;
                line.fill.fillColor = colour;
                line.fill.edgeVisible = 1;
                DID_DrawPolyline(device, &line, 0, 3, 0, 0);
                break;
            }
            case 3:
            case 4: {
                ArcData arc{};
                arc.geometry.closeType = i % 6 == 4 ? 1 : 0;
                arc.geometry.centre = p[0];
                arc.geometry.firstRadius = arc.geometry.secondRadius = 10 + float(i % 40);
                // Start and end lie a quarter turn apart on the circle around p[0]; the radius
                // runs from 10 to 49.
                arc.geometry.start = DidPoint{p[0].x + arc.geometry.firstRadius, p[0].y, 0};
                arc.geometry.end = DidPoint{p[0].x, p[0].y + arc.geometry.firstRadius, 0};
                arc.extent = everywhere;
                arc.line.lineType = 1;
                arc.line.lineColor = colour;
                arc.fill.interiorStyle = i % 6 == 4 ? 2 : 5;
                arc.fill.fillColor = colour;
                arc.fill.edgeVisible = 1;
                DID_DrawArc(device, &arc, 0, 3, 0, 0);
                break;
            }
            default: {
                PolymarkerData markers{};
                markers.count = 5;
                markers.points = p;
                markers.extent = everywhere;
                // The cases i = 5, 11, 17, 23, 29 take types 1 to 5 in turn.
                markers.marker.markerType = 1 + i % 5;
                markers.marker.markerSize = 12;
                markers.marker.markerColor = colour;
                DID_DrawPolymarker(device, &markers, 1.0f, 0, 3, 0, 0);
                break;
            }
            }
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPrimitives);
    DID_DestroyDevice(device);
    DeleteDC(dc);
}
BENCHMARK(BM_MixedPrimitives)->Unit(benchmark::kMillisecond);

}  // namespace

// Line-heavy rendering: a generated binary drawing of about 10 MB (polylines of 16 points with
// colour changes, some filled polygons, some restricted text) drawn at the viewer's default
// 600 x 600; and the raster core alone stroking one long one-pixel polyline with the copy pen and
// with a mixing pen (which keeps each pixel mixed once).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "VIEW_Viewer.h"
#include "did/draw/DID_Transform.h"
#include "cgmrt/CGMW_Writer.h"
#include "platform/gdi/GDI_Surface.h"
#include "toolkit/ZI_Display.h"
#include "toolkit/ZI_Toolkit.h"

namespace {

namespace fs = std::filesystem;

CgmPoint P(int32_t x, int32_t y)
{
    CgmPoint p{};
    p.x.integer = x;
    p.y.integer = y;
    return p;
}

// 140,000 polylines of 16 points in a square of 0..30000, a colour change every fourth, a filled
// polygon every 50th primitive and a short restricted text every 500th.
std::string LineHeavyDrawing()
{
    static const std::string path = [] {
        const std::string file = (fs::temp_directory_path() / "karvelin_line_bench_10mb.cgm").string();
        std::mt19937 random(2718);
        std::uniform_int_distribution<int32_t> coordinate(0, 30000), step(-900, 900);
        CGMW_Init(nullptr, nullptr);
        const int slot = CGMW_Open(file.c_str(), CGM_ENCODING_BINARY);
        if (slot < 0) return std::string();
        CGMW_Select(slot);
        int failed = CGMW_StringElement(CGM_ELEM_BEGMF, "lines") || CGMW_IntegerElement(CGM_ELEM_MFVERSION, 1) ||
                     CGMW_StringElement(CGM_ELEM_BEGPIC, "lines") || CGMW_ModeElement(CGM_ELEM_COLRMODE, 1) ||
                     CGMW_NoParamElement(CGM_ELEM_BEGPICBODY) || CGMW_IntStyle(1);
        for (int i = 0; i < 140000 && !failed; ++i) {
            if (i % 4 == 0) {
                CgmColour colour{};
                colour.direct = 1;
                colour.red = (i * 37) % 200;
                colour.green = (i * 91) % 200;
                colour.blue = (i * 53) % 200;
                failed = CGMW_ColourElement(i % 200 == 0 ? CGM_ELEM_FILLCOLR : CGM_ELEM_LINECOLR, &colour);
            }
            std::vector<CgmPoint> points;
            int32_t x = coordinate(random), y = coordinate(random);
            const bool polygon = i % 50 == 49;
            for (int k = 0; k < (polygon ? 5 : 16); ++k) {
                points.push_back(P(x, y));
                x = std::clamp(x + step(random), 0, 30000);
                y = std::clamp(y + step(random), 0, 30000);
            }
            const CgmPointList list{static_cast<int32_t>(points.size()), 0, points.data()};
            failed = failed || CGMW_PointList(polygon ? CGM_ELEM_POLYGON : CGM_ELEM_LINE, &list);
            if (i % 500 == 0 && !failed) {
                CgmRestrTextParams text{};
                text.width.integer = 3000;
                text.height.integer = 400;
                text.position = P(x, y);
                text.finalFlag = 1;
                text.text = "Valve 12";
                failed = CGMW_RestrText(&text);
            }
        }
        failed = failed || CGMW_NoParamElement(CGM_ELEM_ENDPIC) || CGMW_NoParamElement(CGM_ELEM_ENDMF);
        const int closed = CGMW_Close(slot);
        CGMW_CloseAll();
        return failed || closed ? std::string() : file;
    }();
    return path;
}

void BM_DrawLineHeavy600(benchmark::State& state)
{
    const std::string path = LineHeavyDrawing();
    ViewSession session;
    if (path.empty() || VIEW_Open(&session, VIEW_DEFAULT_WIDTH, VIEW_DEFAULT_HEIGHT) != 0 ||
        VIEW_LoadFile(&session, path.c_str()) != 0) {
        VIEW_Close(&session);
        state.SkipWithError("the drawing did not load");
        return;
    }
    VIEW_FitToDrawing(&session);
    for (auto _ : state) {
        session.window->displayFlags |= ZI_FLAG_VIEW_CHANGED;
        DID_SetBackground(session.device, 255, 255, 255, 1);
        benchmark::DoNotOptimize(VIEW_Draw(&session));
    }
    std::error_code error;
    state.SetLabel(std::to_string(fs::file_size(path, error) / 1000) + " KB");
    VIEW_Close(&session);
}

// One polyline of state.range(0) random points over a 600 x 600 surface, with the mix mode of
// state.range(1).
void BM_CosmeticPolyline(benchmark::State& state)
{
    GDI_Surface surface;
    GDI_InitSurface(surface, 600, 600, GDI_DEVICE_TRUECOLOUR, 0xFFFFFF);
    HDC dc = GDI_CreateSurfaceDC(&surface);
    std::mt19937 random(99);
    std::uniform_int_distribution<int> coordinate(0, 599);
    std::vector<POINT> points(static_cast<size_t>(state.range(0)));
    for (POINT& p : points) p = POINT{coordinate(random), coordinate(random)};
    SetROP2(dc, int(state.range(1)));
    for (auto _ : state) benchmark::DoNotOptimize(Polyline(dc, points.data(), int(points.size())));
    DeleteDC(dc);
}

}  // namespace

BENCHMARK(BM_DrawLineHeavy600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CosmeticPolyline)->Args({20000, R2_COPYPEN})->Args({20000, R2_XORPEN})->Unit(benchmark::kMillisecond);

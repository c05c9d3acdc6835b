// Display speed: drawing a loaded window through the GDI driver at 2000 x 1500, for the largest
// real sample file and for a generated drawing of 50,000 primitives; and the same with the load;
// a generated line-heavy drawing of about 10 MB at the viewer's default 600 x 600.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

// The viewer's session: the benchmark measures the program's own path.
#include "VIEW_Viewer.h"
#include "did/draw/DID_Transform.h"
#include "toolkit/ZI_Display.h"
#include "toolkit/ZI_Toolkit.h"

#include "BENCH_Drawings.h"
#include "BENCH_TempFiles.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 2000;
constexpr int kHeight = 1500;

// The largest .cgm of the test fixtures and of the shared sample corpus.
std::string LargestSample()
{
    const fs::path data(KARVELIN_TEST_DATA);
    std::string best;
    std::uintmax_t size = 0;
    for (const fs::path& folder : {data / "cgm", data / "arc", data / "cgmw", data / "../../../shared/corpus/cgm"}) {
        std::error_code error;
        if (!fs::exists(folder, error)) continue;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            if (entry.path().extension() != ".cgm") continue;
            const std::uintmax_t s = entry.file_size(error);
            if (!error && s > size) size = s, best = entry.path().string();
        }
    }
    return best;
}

// A binary metafile of 50,000 primitives in a square of 0..30000: 40,000 polylines of two to
// five points and 10,000 filled quadrilaterals, in a few direct colours.
std::string Generated()
{
    static const std::string path = BENCH_WriteDrawing(
        BENCH_TempPath("karvelin_display_bench_50k.cgm").string(), [] {
            std::mt19937 random(12345);
            std::uniform_int_distribution<int32_t> coordinate(0, 30000), step(-400, 400), count(2, 5);
            int failed = 0;
            for (int i = 0; i < 50000 && !failed; ++i) {
                const CgmColour colour = BENCH_Colour(i);
                std::vector<CgmPoint> points;
                int32_t x = coordinate(random), y = coordinate(random);
                const int n = i < 40000 ? count(random) : 4;
                for (int k = 0; k < n; ++k) {
                    points.push_back(BENCH_Point(x, y));
                    x += step(random);
                    y += step(random);
                }
                const CgmPointList list{static_cast<int32_t>(points.size()), 0, points.data()};
                if (i < 40000)
                    failed = CGMW_ColourElement(CGM_ELEM_LINECOLR, &colour) || CGMW_PointList(CGM_ELEM_LINE, &list);
                else
                    failed = CGMW_ColourElement(CGM_ELEM_FILLCOLR, &colour) || CGMW_PointList(CGM_ELEM_POLYGON, &list);
            }
            return failed;
        });
    return path;
}

// The line-heavy drawing of about 10 MB.
std::string LineHeavy()
{
    static const std::string path =
        BENCH_WriteLineHeavy(BENCH_TempPath("karvelin_display_bench_lines_10mb.cgm").string(), 140000);
    return path;
}

// Draws the loaded window once per iteration.
void DrawFile(benchmark::State& state, const std::string& path, int width = kWidth, int height = kHeight)
{
    if (path.empty()) {
        state.SkipWithError("no drawing");
        return;
    }
    ViewSession session;
    if (VIEW_Open(&session, width, height) != 0 || VIEW_LoadFile(&session, path.c_str()) != 0) {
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
    state.SetLabel(fs::path(path).filename().string());
    VIEW_Close(&session);
}

// Opens, loads, fits and draws once per iteration.
void LoadAndDrawFile(benchmark::State& state, const std::string& path)
{
    if (path.empty()) {
        state.SkipWithError("no drawing");
        return;
    }
    for (auto _ : state) {
        ViewSession session;
        const int loaded = VIEW_Open(&session, kWidth, kHeight) == 0 && VIEW_LoadFile(&session, path.c_str()) == 0;
        if (loaded) {
            VIEW_FitToDrawing(&session);
            VIEW_Draw(&session);
        }
        VIEW_Close(&session);
        if (!loaded) {
            state.SkipWithError("the drawing did not load");
            break;
        }
    }
    state.SetLabel(fs::path(path).filename().string());
}

// The program's whole run on a drawing at its default size: open, load, fit, draw, write the PNG.
void RunFile(benchmark::State& state, const std::string& path)
{
    if (path.empty()) {
        state.SkipWithError("no drawing");
        return;
    }
    ViewOptions options;
    options.file = path;
    options.output = BENCH_TempPath("karvelin_display_bench_run.png").string();
    for (auto _ : state) {
        if (VIEW_Run(options) != 0) {
            state.SkipWithError("the run failed");
            break;
        }
    }
    std::error_code error;
    state.counters["png_kB"] = double(fs::file_size(options.output, error)) / 1e3;
    fs::remove(options.output, error);
    state.SetLabel(fs::path(path).filename().string());
}

// Writing the PNG of a drawn window alone.
void WritePngOf(benchmark::State& state, const std::string& path)
{
    ViewSession session;
    if (path.empty() || VIEW_Open(&session, kWidth, kHeight) != 0 || VIEW_LoadFile(&session, path.c_str()) != 0) {
        VIEW_Close(&session);
        state.SkipWithError("the drawing did not load");
        return;
    }
    VIEW_FitToDrawing(&session);
    VIEW_Draw(&session);
    const std::string output = BENCH_TempPath("karvelin_display_bench_write.png").string();
    for (auto _ : state) {
        if (VIEW_WritePng(&session, output.c_str()) != 0) {
            state.SkipWithError("the PNG was not written");
            break;
        }
    }
    std::error_code error;
    state.counters["png_kB"] = double(fs::file_size(output, error)) / 1e3;
    fs::remove(output, error);
    state.SetLabel(fs::path(path).filename().string());
    VIEW_Close(&session);
}

void BM_RunLargestSample(benchmark::State& state) { RunFile(state, LargestSample()); }
void BM_WritePngLargestSample(benchmark::State& state) { WritePngOf(state, LargestSample()); }
void BM_WritePngGenerated50k(benchmark::State& state) { WritePngOf(state, Generated()); }

BENCHMARK(BM_RunLargestSample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePngLargestSample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePngGenerated50k)->Unit(benchmark::kMillisecond);

void BM_DrawLargestSample(benchmark::State& state) { DrawFile(state, LargestSample()); }
void BM_DrawGenerated50k(benchmark::State& state) { DrawFile(state, Generated()); }
// At the viewer's default size, where one-pixel lines are most of the work.
void BM_DrawLineHeavy600(benchmark::State& state) { DrawFile(state, LineHeavy(), VIEW_DEFAULT_WIDTH, VIEW_DEFAULT_HEIGHT); }
void BM_LoadAndDrawLargestSample(benchmark::State& state) { LoadAndDrawFile(state, LargestSample()); }
void BM_LoadAndDrawGenerated50k(benchmark::State& state) { LoadAndDrawFile(state, Generated()); }

BENCHMARK(BM_DrawLargestSample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawGenerated50k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawLineHeavy600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndDrawLargestSample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndDrawGenerated50k)->Unit(benchmark::kMillisecond);

}  // namespace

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

#include "cgmrt/CGMW_Writer.h"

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

CgmPoint P(int32_t x, int32_t y)
{
    CgmPoint p{};
    p.x.integer = x;
    p.y.integer = y;
    return p;
}

// Writes a binary one-picture metafile in direct colour (interior style solid) whose body the
// caller writes; the path, or empty when the writer failed.
std::string WriteDrawing(const std::string& file, const std::function<int()>& body)
{
    CGMW_Init(nullptr, nullptr);
    const int slot = CGMW_Open(file.c_str(), CGM_ENCODING_BINARY);
    if (slot < 0) return std::string();
    CGMW_Select(slot);
    const int failed = CGMW_StringElement(CGM_ELEM_BEGMF, "bench") || CGMW_IntegerElement(CGM_ELEM_MFVERSION, 1) ||
                       CGMW_StringElement(CGM_ELEM_BEGPIC, "bench") || CGMW_ModeElement(CGM_ELEM_COLRMODE, 1) ||
                       CGMW_NoParamElement(CGM_ELEM_BEGPICBODY) || CGMW_IntStyle(1) || body() ||
                       CGMW_NoParamElement(CGM_ELEM_ENDPIC) || CGMW_NoParamElement(CGM_ELEM_ENDMF);
    const int closed = CGMW_Close(slot);
    CGMW_CloseAll();
    return failed || closed ? std::string() : file;
}

CgmColour Colour(int i)
{
    CgmColour colour{};
    colour.direct = 1;
    colour.red = (i * 37) % 200;
    colour.green = (i * 91) % 200;
    colour.blue = (i * 53) % 200;
    return colour;
}

// A binary metafile of 50,000 primitives in a square of 0..30000: 40,000 polylines of two to
// five points and 10,000 filled quadrilaterals, in a few direct colours.
std::string Generated()
{
    static const std::string path = WriteDrawing(
        (fs::temp_directory_path() / "karvelin_display_bench_50k.cgm").string(), [] {
            std::mt19937 random(12345);
            std::uniform_int_distribution<int32_t> coordinate(0, 30000), step(-400, 400), count(2, 5);
            int failed = 0;
            for (int i = 0; i < 50000 && !failed; ++i) {
                const CgmColour colour = Colour(i);
                std::vector<CgmPoint> points;
                int32_t x = coordinate(random), y = coordinate(random);
                const int n = i < 40000 ? count(random) : 4;
                for (int k = 0; k < n; ++k) {
                    points.push_back(P(x, y));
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

// A line-heavy binary metafile of about 10 MB: 140,000 polylines of 16 points in a square of
// 0..30000, a colour change every fourth, a filled polygon every 50th primitive and a short
// restricted text every 500th.
std::string LineHeavy()
{
    static const std::string path = WriteDrawing(
        (fs::temp_directory_path() / "karvelin_display_bench_lines_10mb.cgm").string(), [] {
            std::mt19937 random(2718);
            std::uniform_int_distribution<int32_t> coordinate(0, 30000), step(-900, 900);
            int failed = 0;
            for (int i = 0; i < 140000 && !failed; ++i) {
                const CgmColour colour = Colour(i);
                if (i % 4 == 0)
                    failed = CGMW_ColourElement(i % 200 == 0 ? CGM_ELEM_FILLCOLR : CGM_ELEM_LINECOLR, &colour);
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
                    const CgmRestrTextParams text{{3000}, {400}, P(x, y), 1, "Valve 12"};
                    failed = CGMW_RestrText(&text);
                }
            }
            return failed;
        });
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
    options.output = (fs::temp_directory_path() / "karvelin_display_bench_run.png").string();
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
    const std::string output = (fs::temp_directory_path() / "karvelin_display_bench_write.png").string();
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

// Loading speed of the metafile kernel: a generated drawing of 50,000 primitives (polylines,
// polygons, markers, restricted texts, circles, with colour and width changes) in each encoding,
// and the largest sample file of the shared corpus, each loaded into a fresh sheet.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cgmrt/CGMW_Writer.h"
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/kernel/ZLK_Kernel.h"

namespace {

constexpr int kPrimitives = 50000;

CgmPoint Pt(int32_t x, int32_t y)
{
    CgmPoint p{};
    p.x.integer = x;
    p.y.integer = y;
    return p;
}

// Writes the drawing once per encoding; the path, or empty on failure.
std::string Generate(int encoding)
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              (encoding == CGM_ENCODING_BINARY ? "zlk_bench_binary.cgm" : "zlk_bench_text.cgm"))
                                 .string();
    CGMW_Init(nullptr, nullptr);
    const int slot = CGMW_Open(path.c_str(), encoding);
    if (slot < 0) return "";
    CGMW_Select(slot);
    int failed = CGMW_StringElement(CGM_ELEM_BEGMF, "bench") || CGMW_IntegerElement(CGM_ELEM_MFVERSION, 4) ||
                 CGMW_StringElement(CGM_ELEM_BEGPIC, "p") || CGMW_NoParamElement(CGM_ELEM_BEGPICBODY);
    for (int i = 0; i < kPrimitives && !failed; ++i) {
        std::vector<CgmPoint> points;
        for (int k = 0; k < 8; ++k) points.push_back(Pt((i * 7 + k * 13) & 0x7FFF, (i * 11 + k * 5) & 0x7FFF));
        const CgmPointList list{8, 0, points.data()};
        switch (i % 6) {
        case 0: failed = CGMW_PointList(CGM_ELEM_LINE, &list); break;
        case 1: failed = CGMW_PointList(CGM_ELEM_POLYGON, &list); break;
        case 2: failed = CGMW_PointList(CGM_ELEM_MARKER, &list); break;
        case 3: {
            CgmRestrTextParams t{};
            t.width.integer = 400;
            t.height.integer = 40;
            t.position = points[0];
            t.finalFlag = 1;
            t.text = "label text";
            failed = CGMW_RestrText(&t);
            break;
        }
        case 4: {
            CgmCircleParams c{};
            c.centre = points[1];
            c.radius.integer = 50 + i % 100;
            failed = CGMW_Circle(&c);
            break;
        }
        default: {
            CgmColour colour{};
            colour.index = 1 + i % 7;
            failed = CGMW_ColourElement(CGM_ELEM_LINECOLR, &colour) || CGMW_PointList(CGM_ELEM_LINE, &list);
            break;
        }
        }
    }
    failed = failed || CGMW_NoParamElement(CGM_ELEM_ENDPIC) || CGMW_NoParamElement(CGM_ELEM_ENDMF);
    const int closed = CGMW_Close(slot);
    CGMW_CloseAll();
    return failed || closed ? "" : path;
}

// Loads the file into a fresh sheet per iteration.
void LoadInto(benchmark::State& state, const std::string& path)
{
    if (path.empty() || !std::filesystem::exists(path)) {
        state.SkipWithError("no file");
        return;
    }
    if (ZI_ToolkitOpen("runtime", 0) != ZI_OK) {
        state.SkipWithError("no toolkit");
        return;
    }
    ZI_Window* window = nullptr;
    ZI_NewWindow(&window);
    int32_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ZI_SheetProperties p{};
        p.sheetType = ZI_SHEET_OVERLAY;
        p.scale = 1.0f;
        ZI_Sheet* sheet = nullptr;
        ZI_CreateSheet(window, nullptr, &p, &sheet);
        state.ResumeTiming();
        if (ZLK_LoadFile(sheet, path.c_str(), nullptr, nullptr) != 0) state.SkipWithError("load failed");
        state.PauseTiming();
        objects = sheet ? sheet->objects.count : 0;
        ZI_DestroyObject(sheet);
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
    ZI_ToolkitClose();
}

void BM_LoadBinary(benchmark::State& state)
{
    static const std::string path = Generate(CGM_ENCODING_BINARY);
    LoadInto(state, path);
}

void BM_LoadClearText(benchmark::State& state)
{
    static const std::string path = Generate(CGM_ENCODING_CLEAR_TEXT);
    LoadInto(state, path);
}

// The largest metafile of the shared corpus, or empty when the corpus is not beside the checkout.
std::string LargestSample()
{
    const std::filesystem::path folder = std::filesystem::path(KARVELIN_CORPUS) / "cgm";
    std::string largest;
    std::uintmax_t size = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".cgm") continue;
        if (entry.file_size(ec) > size) {
            size = entry.file_size(ec);
            largest = entry.path().string();
        }
    }
    return largest;
}

// The largest file of the shared corpus, read where it lies; registered only when it is there.
const bool largestSampleRegistered = [] {
    const std::string path = LargestSample();
    if (path.empty()) {
        std::fprintf(stderr, "BM_LoadLargestSample not run: no sample files in %s/cgm\n", KARVELIN_CORPUS);
        return false;
    }
    benchmark::RegisterBenchmark("BM_LoadLargestSample",
                                 [path](benchmark::State& state) { LoadInto(state, path); })
        ->Unit(benchmark::kMillisecond);
    return true;
}();

BENCHMARK(BM_LoadBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadClearText)->Unit(benchmark::kMillisecond);

} // namespace

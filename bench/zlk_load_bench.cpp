// Loading speed of the metafile kernel: a generated drawing of 50,000 primitives (polylines,
// polygons, markers, restricted texts, circles, with colour and width changes) in each encoding,
// line-heavy binary drawings of 1, 10 and 100 MB, and the largest sample file of the shared
// corpus, each loaded into a fresh sheet. Every load also reports the heap it needed per byte of
// file: the peak while loading and what the loaded sheet keeps.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BENCH_Drawings.h"
#include "cgmrt/CGMW_Writer.h"
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/kernel/ZLK_Kernel.h"
#include "BENCH_TempFiles.h"

// ---- heap accounting ----
// This program's malloc family counts the bytes of every live block (its usable size and the
// allocator's word ahead of it) around the C library's own allocator, so that a load's peak is
// measured exactly, whoever allocates: the toolkit's pools, the drawing layer or the reader.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<int64_t> heapInUse{0};
std::atomic<int64_t> heapPeak{0};

int64_t BlockBytes(void* block)
{
    return block ? int64_t(malloc_usable_size(block) + sizeof(size_t)) : 0;
}

void* Counted(void* block)
{
    const int64_t now = heapInUse.fetch_add(BlockBytes(block), std::memory_order_relaxed) + BlockBytes(block);
    int64_t peak = heapPeak.load(std::memory_order_relaxed);
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {}
    return block;
}

} // namespace

extern "C" {
void* malloc(size_t size) { return Counted(__libc_malloc(size)); }
void* calloc(size_t count, size_t size) { return Counted(__libc_calloc(count, size)); }
void free(void* block)
{
    heapInUse.fetch_sub(BlockBytes(block), std::memory_order_relaxed);
    __libc_free(block);
}
void* realloc(void* block, size_t size)
{
    const int64_t before = BlockBytes(block);
    void* moved = __libc_realloc(block, size);
    if (!moved && size) return nullptr;  // the old block stays
    heapInUse.fetch_sub(before, std::memory_order_relaxed);
    return Counted(moved);
}
void* memalign(size_t alignment, size_t size) { return Counted(__libc_memalign(alignment, size)); }
void* aligned_alloc(size_t alignment, size_t size) { return Counted(__libc_memalign(alignment, size)); }
int posix_memalign(void** block, size_t alignment, size_t size)
{
    void* made = __libc_memalign(alignment, size);
    if (!made) return ENOMEM;
    *block = Counted(made);
    return 0;
}
}

namespace {

constexpr int kPrimitives = 50000;

// Writes the drawing once per encoding; the path, or empty on failure.
std::string Generate(int encoding)
{
    const std::string path =
        BENCH_TempPath(encoding == CGM_ENCODING_BINARY ? "zlk_bench_binary.cgm" : "zlk_bench_text.cgm").string();
    CGMW_Init(nullptr, nullptr);
    const int slot = CGMW_Open(path.c_str(), encoding);
    if (slot < 0) return "";
    CGMW_Select(slot);
    int failed = CGMW_StringElement(CGM_ELEM_BEGMF, "bench") || CGMW_IntegerElement(CGM_ELEM_MFVERSION, 4) ||
                 CGMW_StringElement(CGM_ELEM_BEGPIC, "p") || CGMW_NoParamElement(CGM_ELEM_BEGPICBODY);
    for (int i = 0; i < kPrimitives && !failed; ++i) {
        std::vector<CgmPoint> points;
        for (int k = 0; k < 8; ++k) points.push_back(BENCH_Point((i * 7 + k * 13) & 0x7FFF, (i * 11 + k * 5) & 0x7FFF));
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
    int64_t peak = 0, kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ZI_SheetProperties p{};
        p.sheetType = ZI_SHEET_OVERLAY;
        p.scale = 1.0f;
        ZI_Sheet* sheet = nullptr;
        ZI_CreateSheet(window, nullptr, &p, &sheet);
        const int64_t before = heapInUse.load();
        heapPeak.store(before);
        state.ResumeTiming();
        if (ZLK_LoadFile(sheet, path.c_str(), nullptr, nullptr) != 0) state.SkipWithError("load failed");
        state.PauseTiming();
        peak = heapPeak.load() - before;
        kept = heapInUse.load() - before;
        objects = sheet ? sheet->objects.count : 0;
        ZI_DestroyObject(sheet);
        state.ResumeTiming();
    }
    const double fileBytes = double(std::filesystem::file_size(path));
    state.counters["objects"] = objects;
    state.counters["peak_per_file_byte"] = double(peak) / fileBytes;
    state.counters["kept_per_file_byte"] = double(kept) / fileBytes;
    state.counters["peak_MB"] = double(peak) / 1e6;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fileBytes));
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

// Line-heavy binary drawings of about 1, 10 and 100 MB (the argument), written once each.
void BM_LoadLineHeavy(benchmark::State& state)
{
    const int megabytes = int(state.range(0));
    const std::string file = BENCH_TempPath("zlk_bench_lines_" + std::to_string(megabytes) + "mb.cgm").string();
    static std::vector<std::string> written;
    if (std::find(written.begin(), written.end(), file) == written.end()) {
        if (BENCH_WriteLineHeavy(file, megabytes * 14000).empty()) {
            state.SkipWithError("the drawing was not written");
            return;
        }
        written.push_back(file);
    }
    LoadInto(state, file);
}

BENCHMARK(BM_LoadBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLineHeavy)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadClearText)->Unit(benchmark::kMillisecond);

} // namespace

// Writing the 100,000-element metafile of the reader's benchmark (bench/cgm_read_bench.cpp)
// through the CGM writer, in the binary and the clear-text encoding. Reports bytes written per
// second and the file size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cgmrt/CGMW_Writer.h"
#include "BENCH_TempFiles.h"

namespace {

constexpr int kElements = 100000;

CgmPoint Point(int32_t x, int32_t y) {
    CgmPoint p{};
    p.x.integer = x;
    p.y.integer = y;
    return p;
}

// Writes the reader benchmark's drawing: element i is a line of 8 points, a polygon of 6, a
// text, a line colour or a line width, with the same coordinates. The writer has no TEXT
// element, so the texts are RESTRTEXT of the same string. Answers the elements written, or -1.
int WriteDrawing(const std::string& path, int encoding) {
    CGMW_Init(nullptr, nullptr);
    const int slot = CGMW_Open(path.c_str(), encoding);
    if (slot < 0 || CGMW_Select(slot) != 0) return -1;
    int written = 0;
    auto ok = [&](int result) {
        if (result == 0) ++written;
        return result == 0;
    };
    bool good = ok(CGMW_StringElement(CGM_ELEM_BEGMF, "bench")) && ok(CGMW_StringElement(CGM_ELEM_BEGPIC, "p")) &&
                ok(CGMW_NoParamElement(CGM_ELEM_BEGPICBODY));
    CgmPoint points[8];
    auto fill = [&](int n, int i) {
        for (int k = 0; k < n; ++k) points[k] = Point((i * 7 + k * 13) & 0x7FFF, (i * 11 + k * 5) & 0x7FFF);
    };
    for (int i = 0; good && i < kElements - 5; ++i) {
        switch (i % 5) {
        case 0: {
            fill(8, i);
            const CgmPointList list{8, 0, points};
            good = ok(CGMW_PointList(CGM_ELEM_LINE, &list));
            break;
        }
        case 1: {
            fill(6, i);
            const CgmPointList list{6, 0, points};
            good = ok(CGMW_PointList(CGM_ELEM_POLYGON, &list));
            break;
        }
        case 2: {
            fill(1, i);
            CgmRestrTextParams text{{}, {}, points[0], 1, "label text "};
            text.width.integer = 800;
            text.height.integer = 90;
            good = ok(CGMW_RestrText(&text));
            break;
        }
        case 3: {
            const CgmColour colour{0, {i & 0xFF}, 0, 0};
            good = ok(CGMW_ColourElement(CGM_ELEM_LINECOLR, &colour));
            break;
        }
        default: {
            CgmWidthParams width{1, 1, {}};
            width.value.real = 1.5;
            good = ok(CGMW_WidthElement(CGM_ELEM_LINEWIDTH, &width));
            break;
        }
        }
    }
    good = good && ok(CGMW_NoParamElement(CGM_ELEM_ENDPIC)) && ok(CGMW_NoParamElement(CGM_ELEM_ENDMF));
    const int closed = CGMW_Close(slot);
    CGMW_CloseAll();
    return good && closed == 0 ? written : -1;
}

void BM_WriteMetafile(benchmark::State& state) {
    const int encoding = static_cast<int>(state.range(0));
    const std::string path = BENCH_TempPath("cgm_write_bench_" + std::to_string(encoding) + ".cgm").string();
    for (auto _ : state) {
        const int written = WriteDrawing(path, encoding);
        if (written != kElements) {
            state.SkipWithError("the writer failed");
            break;
        }
    }
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (!error) {
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
        state.counters["file_bytes"] = static_cast<double>(size);
    }
    std::filesystem::remove(path, error);
}

BENCHMARK(BM_WriteMetafile)->Arg(CGM_ENCODING_BINARY)->Arg(CGM_ENCODING_CLEAR_TEXT)->Unit(benchmark::kMillisecond);

} // namespace

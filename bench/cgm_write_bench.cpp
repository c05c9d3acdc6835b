// Writing a 100,000-element metafile through the CGM writer, in the binary and the clear-text
// encoding: the same mix of attributes and primitives a saved drawing holds (colours, widths,
// polylines, polygons, rectangles, circles and texts). Reports bytes written per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cgmrt/CGMW_Writer.h"

namespace {

constexpr int kElements = 100000;

CgmPoint Point(int32_t x, int32_t y) {
    CgmPoint p{};
    p.x.integer = x;
    p.y.integer = y;
    return p;
}

// Writes the whole metafile; answers the number of elements written, or -1.
int WriteDrawing(const std::string& path, int encoding) {
    CGMW_Init(nullptr, nullptr);
    const int slot = CGMW_Open(path.c_str(), encoding);
    if (slot < 0 || CGMW_Select(slot) != 0) return -1;
    const bool binary = encoding == CGM_ENCODING_BINARY;
    int written = 0;
    auto ok = [&](int result) {
        if (result == 0) ++written;
        return result == 0;
    };
    const CgmPoint extent[2] = {Point(0, 0), Point(32000, 32000)};
    bool good = ok(CGMW_StringElement(CGM_ELEM_BEGMF, "bench")) && ok(CGMW_IntegerElement(CGM_ELEM_MFVERSION, 1)) &&
                ok(binary ? CGMW_IntegerPrec(CGM_ELEM_VDCINTEGERPREC, 16, 0)
                          : CGMW_IntegerPrec(CGM_ELEM_VDCINTEGERPREC, -32767, 32767)) &&
                ok(CGMW_VdcRectangle(CGM_ELEM_VDCEXT, extent)) && ok(CGMW_StringElement(CGM_ELEM_BEGPIC, "Pelmorth-Picture")) &&
                ok(CGMW_NoParamElement(CGM_ELEM_BEGPICBODY));
    CgmPoint line[8];
    CgmPoint polygon[6];
    for (int i = 0; good && written < kElements - 2; ++i) {
        const int32_t x = (i * 37) % 30000;
        const int32_t y = (i * 91) % 30000;
        switch (i % 6) {
        case 0: {
            const CgmColour colour{0, {i % 200}, 0, 0};
            good = ok(CGMW_ColourElement(CGM_ELEM_LINECOLR, &colour));
            break;
        }
        case 1: {
            for (int k = 0; k < 8; ++k) line[k] = Point(x + 10 * k, y + (k % 2) * 25);
            const CgmPointList list{8, 0, line};
            good = ok(CGMW_PointList(CGM_ELEM_LINE, &list));
            break;
        }
        case 2: {
            for (int k = 0; k < 6; ++k) polygon[k] = Point(x + 40 * (k % 3), y + 40 * (k / 3));
            const CgmPointList list{6, 0, polygon};
            good = ok(CGMW_PointList(CGM_ELEM_POLYGON, &list));
            break;
        }
        case 3: {
            const CgmPoint corners[2] = {Point(x, y), Point(x + 500, y + 300)};
            good = ok(CGMW_VdcRectangle(CGM_ELEM_RECT, corners));
            break;
        }
        case 4: {
            CgmCircleParams circle{Point(x, y), {}};
            circle.radius.integer = 120;
            good = ok(CGMW_Circle(&circle));
            break;
        }
        default: {
            const std::string text = "label " + std::to_string(i);
            CgmRestrTextParams params{{}, {}, Point(x, y), 1, text.c_str()};
            params.width.integer = 800;
            params.height.integer = 90;
            good = ok(CGMW_RestrText(&params));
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
    const std::string path =
        (std::filesystem::temp_directory_path() / ("cgm_write_bench_" + std::to_string(encoding) + ".cgm")).string();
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

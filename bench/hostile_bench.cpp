// Hostile drawings through the viewer's whole path at 600 x 600, load and draw once per
// iteration: a long polyline, deep nesting of unknown structures, many distinct direct colours,
// a long pattern table, run-length cell arrays (one the load refuses, one drawn by sampling) and
// text blocks of thousands of lines.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "../tests/support/HOSTILE_Drawings.h"
#include "VIEW_Viewer.h"
#include "BENCH_TempFiles.h"

namespace {

void LoadAndDraw(benchmark::State& state, hostile::Shape shape)
{
    const int32_t size = int32_t(state.range(0));
    const std::string path = BENCH_TempPath("karvelin_hostile_bench_" + std::to_string(int(shape)) + ".cgm").string();
    if (hostile::Write(path, shape, size) != 0) {
        state.SkipWithError("the drawing was not written");
        return;
    }
    for (auto _ : state) {
        ViewSession session;
        if (VIEW_Open(&session, VIEW_DEFAULT_WIDTH, VIEW_DEFAULT_HEIGHT) == 0 &&
            VIEW_LoadFile(&session, path.c_str()) == 0) {
            VIEW_FitToDrawing(&session);
            VIEW_Draw(&session);
        }
        VIEW_Close(&session);
    }
}

void BM_LongPolyline(benchmark::State& state) { LoadAndDraw(state, hostile::kLongPolyline); }
void BM_NestedStructures(benchmark::State& state) { LoadAndDraw(state, hostile::kNestedStructures); }
void BM_DirectColours(benchmark::State& state) { LoadAndDraw(state, hostile::kDirectColours); }
void BM_PatternTable(benchmark::State& state) { LoadAndDraw(state, hostile::kPatternTable); }
void BM_RunLengthCells(benchmark::State& state) { LoadAndDraw(state, hostile::kRunLengthCells); }
void BM_TextBlock(benchmark::State& state) { LoadAndDraw(state, hostile::kTextBlock); }

}  // namespace

BENCHMARK(BM_LongPolyline)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedStructures)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectColours)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatternTable)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunLengthCells)->Arg(8000)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextBlock)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

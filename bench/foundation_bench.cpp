// Speed of the foundation pieces that run per object or per point: polyline reduction (sketch
// tool, outline tracer), block pools (object records), name-table lookups (font and colour names).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/GEO_Geometry.h"
#include "foundation/NTAB_NameTable.h"
#include "foundation/POOL_Pool.h"

// A wobbly freehand stroke of n points.
static std::vector<GeoIntPoint> _Stroke(int n)
{
    std::vector<GeoIntPoint> points(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        points[i] = {i * 3, static_cast<int32_t>(200 * std::sin(i * 0.01) + (i % 7) - 3)};
    return points;
}

static void BM_ReducePolyline(benchmark::State& state)
{
    const std::vector<GeoIntPoint> stroke = _Stroke(static_cast<int>(state.range(0)));
    std::vector<GeoIntPoint> work;
    for (auto _ : state) {
        work = stroke;
        benchmark::DoNotOptimize(GEO_ReducePolyline(work.data(), static_cast<int>(work.size()), 4));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReducePolyline)->Arg(1000)->Arg(100000);

static void BM_PoolAllocFree(benchmark::State& state)
{
    BlockPool* pool = nullptr;
    POOL_Create(&pool, 1024, 96);
    std::vector<void*> blocks(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        for (void*& block : blocks)
            POOL_Alloc(pool, &block);
        for (void* block : blocks)
            POOL_Free(pool, block);
    }
    POOL_Destroy(pool);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PoolAllocFree)->Arg(10000);

static void BM_NameTableFind(benchmark::State& state)
{
    NameTable* table = NTAB_Create();
    std::vector<std::string> keys;
    for (int i = 0; i < state.range(0); ++i)
        keys.push_back("name_" + std::to_string(i));
    for (const std::string& key : keys)
        NTAB_Add(table, key.c_str(), nullptr);
    size_t next = 0;
    for (auto _ : state) {
        // A few names used again and again, as colour and font lookups do.
        benchmark::DoNotOptimize(NTAB_Find(table, keys[next % 4].c_str()));
        ++next;
    }
    NTAB_Destroy(table, nullptr, nullptr);
}
BENCHMARK(BM_NameTableFind)->Arg(200);

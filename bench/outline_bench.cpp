// The contour tracer on grey images of increasing size: discs on a background, a checkerboard of
// single pixels (the most boundaries an image can hold) and one-pixel stripes (the longest walks).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "image/OUTL_Outline.h"

namespace {

// Builds a synthetic grey image and times the tracer on it. Each registered benchmark passes its
// pattern to the shared runner, which draws the image before the timed loop and destroys it
// afterwards. An iteration traces the image, counts the linked contours and frees the chain, so
// all three are in the measured time.
enum Pattern { kDiscs, kCheckerboard, kStripes };

RasterImage* MakeImage(int size, Pattern pattern)
{
    RasterImage* image = nullptr;
    const AttrPair allocate[] = {{IMG_ATTR_ALLOCATE, 1}};
    IMG_Create(&image, &IMG_FormatGrey, uint32_t(size), uint32_t(size), allocate, 1);
    uint8_t* data = IMG_GetData(image);
    const uint32_t stride = IMG_GetStride(image);
    std::mt19937 random(7);
    // Flat triples of centre x, centre y and radius: size 256 gives 32 discs with radii from 3 to
    // 14. Braces evaluate left to right, so the fixed seed repeats the same discs.
    std::vector<int> discs;
    for (int i = 0; i < size / 8; ++i) discs.insert(discs.end(), {int(random() % size), int(random() % size), 3 + int(random() % 12)});
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t v = 0;
            if (pattern == kCheckerboard) v = ((x + y) & 1) ? 255 : 0;
            if (pattern == kStripes) v = (x & 1) ? 255 : 0;
            for (size_t d = 0; pattern == kDiscs && d < discs.size(); d += 3) {
                const int dx = x - discs[d], dy = y - discs[d + 1];
                // Squared distances avoid a root; with radius 3, offset (3, 0) gives 9 and is
                // inside, (3, 1) gives 10 and is not.
                if (dx * dx + dy * dy <= discs[d + 2] * discs[d + 2]) v = 255;
            }
            data[size_t(y) * stride + size_t(x)] = v;
        }
    return image;
}

void Trace(benchmark::State& state, Pattern pattern)
{
    const int size = int(state.range(0));
    RasterImage* image = MakeImage(size, pattern);
    int64_t boundaries = 0;
    for (auto _ : state) {
        ContourPointArray* first = nullptr;
        OUTL_TraceContours(image, nullptr, nullptr, &first);
        // Restarts per iteration so that the counter reports one image's contours, not a sum over
        // iterations.
        boundaries = 0;
        for (ContourPointArray* c = first; c; c = c->next) ++boundaries;
        OUTL_FreeContourChain(first);
    }
    state.counters["boundaries"] = double(boundaries);
    // Items are pixels: 65,536 per iteration at size 256.
    state.SetItemsProcessed(state.iterations() * int64_t(size) * size);
    IMG_Destroy(image);
}

void BM_TraceDiscs(benchmark::State& state) { Trace(state, kDiscs); }
void BM_TraceCheckerboard(benchmark::State& state) { Trace(state, kCheckerboard); }
void BM_TraceStripes(benchmark::State& state) { Trace(state, kStripes); }

}  // namespace

BENCHMARK(BM_TraceDiscs)->Arg(256)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceCheckerboard)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceStripes)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
